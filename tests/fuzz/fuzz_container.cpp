// Expands outside bytes as a compressed container and compresses them again:
// no input may crash, allocate beyond the container's ceiling, or fail to
// round-trip.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "files/Container.h"

using namespace trevio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray expanded;
    if (expandContainer(input, expanded) == ContainerStatus::Ok) {
        int32_t stored = 0;
        std::memcpy(&stored, data, 4);
        // The stored length is little-endian; the targets are little-endian too.
        if (expanded.size() != qsizetype(stored) + 1) std::abort();
        if (expanded.size() > qsizetype(size - 4) * kDeflateMaxRatio) std::abort();
    }
    QByteArray container;
    if (compressContainer(input, container) == ContainerStatus::Ok) {
        QByteArray back;
        if (expandContainer(container, back) != ContainerStatus::Ok || back != input) std::abort();
    }
    return 0;
}
