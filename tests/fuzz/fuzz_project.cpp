// Reads outside bytes as a project file: no input may crash or index out of
// range, every value kept lies in its range, and what was read writes and
// reads back unchanged.
#include <cstdint>
#include <cstdlib>

#include "workspace/ProjectFile.h"

using namespace trevio;

namespace {

void checkRanges(const ProjectData& d) {
    if (d.measCount < 0 || d.measCount > kProjectRecords || d.instCount < 0 || d.instCount > kProjectRecords)
        std::abort();
    for (const auto& e : d.MeasurementList) {
        if (e.bWindowState > 2 || e.FftWindowSlot.bWindowState > 2 || e.ReserveWindowSlot.bWindowState > 2 ||
            e.bFftWindowFunction > 3 || e.bFftOption > 1)
            std::abort();
    }
    for (const auto& e : d.InstrumentList) {
        if (e.bWindowState > 2 || e.FftWindowSlot.bWindowState > 2 || e.ReserveWindowSlot.bWindowState > 2 ||
            e.bFftWindowFunction > 3 || e.bFftOption > 1 || e.bInterfaceMode > 2 || e.bComPort >= kComPorts ||
            e.lUSBIndex < 0 || e.lUSBIndex >= kUsbDevices)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const ProjectReadResult first = fncProjectFromBytes(input);
    if (first.status == ProjectReadResult::NotAProject) return 0;
    checkRanges(first.data);
    const QByteArray written = fncProjectToBytes(first.data);
    if (written.size() != kProjectFileSize) std::abort();
    const ProjectReadResult second = fncProjectFromBytes(written);
    if (second.status != ProjectReadResult::Ok) std::abort();
    if (fncProjectToBytes(second.data) != written) std::abort();
    return 0;
}
