// Reads outside bytes as the settings file into a private state: no input
// may crash, every value kept lies in its range, and the state writes and
// reads back unchanged.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "files/FixedRecord.h"
#include "workspace/IniFile.h"

using namespace trevio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    auto state = std::make_unique<Global>();
    fncIniFromBytes(input, *state);
    if ((state->iLanguageOffset != 1000 && state->iLanguageOffset != 2000) || state->iColorScheme < 1 ||
        state->iColorScheme >= kColorSchemes || state->bPrnOrientation < 1 || state->bPrnOrientation > 2)
        std::abort();
    const QByteArray written = fncIniToBytes(*state);
    // The fixed image, followed by the appendix only when a text needs it.
    if (written.size() < kIniFileSize || (written.size() > kIniFileSize && !written.endsWith(kTextAppendixMark))) std::abort();
    auto again = std::make_unique<Global>();
    const IniReadResult r = fncIniFromBytes(written, *again);
    if (!r.headerOk || !r.complete || !r.rejected.isEmpty()) std::abort();
    if (fncIniToBytes(*again) != written) std::abort();
    return 0;
}
