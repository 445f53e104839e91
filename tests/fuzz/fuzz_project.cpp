// Reads outside bytes as a project file: no input may crash or index out of
// range, every value of a free entry lies in its range, and what was read
// writes and reads back unchanged.
#include <cstdint>
#include <cstdlib>

#include "files/FixedRecord.h"
#include "workspace/ProjectFile.h"

using namespace trevio;

namespace {

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// A free entry (or slot) holds only values in their ranges: a later New
// command inherits them. An entry in use keeps what the file stored, so
// that it is written back unchanged; the workspace refuses it when it
// makes its window.
void checkSlot(const WindowSlot& s) {
    if (blank(s.sKey) && s.bWindowState > 2) std::abort();
}

void checkCommon(const ListEntryCommon& e) {
    checkSlot(e.FftWindowSlot);
    checkSlot(e.ReserveWindowSlot);
    if (!blank(e.sKey)) return;
    if (e.bWindowState > 2) std::abort();
    if (blank(e.FftWindowSlot.sKey) && (e.bFftWindowFunction > 3 || e.bFftOption > 1)) std::abort();
}

void checkRanges(const ProjectData& d) {
    if (d.measCount < 0 || d.measCount > kProjectRecords || d.instCount < 0 || d.instCount > kProjectRecords)
        std::abort();
    for (const auto& e : d.MeasurementList) checkCommon(e);
    for (const auto& e : d.InstrumentList) {
        checkCommon(e);
        if (blank(e.sKey) && (e.bInterfaceMode > 2 || e.bComPort >= kComPorts || e.lUSBIndex < 0 ||
                              e.lUSBIndex >= kUsbDevices))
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
    // The fixed image, followed by the appendix only when a text needs it.
    if (written.size() < kProjectFileSize || (written.size() > kProjectFileSize && !written.endsWith(kTextAppendixMark))) std::abort();
    const ProjectReadResult second = fncProjectFromBytes(written);
    if (second.status != ProjectReadResult::Ok) std::abort();
    if (fncProjectToBytes(second.data) != written) std::abort();
    return 0;
}
