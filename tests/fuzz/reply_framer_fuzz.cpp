// The reply framing of the serial and USB readers on arbitrary bytes: the
// reply never holds an LF, never grows past what was fed, and does not
// depend on how the bytes were split across reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "link/Transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype count = static_cast<qsizetype>(size - 1);
    const qsizetype split = count == 0 ? 0 : data[0] % (count + 1);

    trevio::ReplyFramer whole;
    const qsizetype usedWhole = whole.feed(bytes, count);

    trevio::ReplyFramer pieces;
    qsizetype used = pieces.feed(bytes, split);
    if (!pieces.complete()) used += pieces.feed(bytes + split, count - split);

    if (usedWhole != used || whole.complete() != pieces.complete() || whole.text() != pieces.text()) std::abort();
    if (whole.text().contains('\n') || whole.text().size() > usedWhole) std::abort();
    if (whole.complete() && (usedWhole < 2 || bytes[usedWhole - 1] != '\r' || bytes[usedWhole - 2] != '\n')) {
        std::abort();
    }
    return 0;
}
