/*
 * Fills the display buffers from the raw samples one to one and writes the matching display counts
 * into the settings record. Single traces have a vector each, while reference and math traces are
 * rows of a shared table, which needs its width settled before a row is written. The sample counts
 * and raw data must be in place before the call.
 */
#include "display/Reduction.h"

#include <algorithm>
#include <span>

namespace trevio {

namespace {

// The buffer is zeroed at count + 3 elements before copying, so short raw data leaves zeros and
// longer data is cut. A count of 1000 with 1000 raw samples gives 1003 elements, the last three 0;
// a negative count gives three elements and a display count of 0.
template <typename To, typename From>
void copyTrace(bool shown, int32_t count, int32_t& zoomCount, const std::vector<From>& raw, std::vector<To>& display) {
    if (!shown) return;
    const std::size_t n = std::size_t(std::max(count, 0));
    zoomCount = int32_t(n);
    display.assign(n + 3, To(0));
    const std::size_t have = std::min(n + 3, raw.size());
    for (std::size_t k = 0; k < have; ++k) display[k] = To(raw[k]);
}

void copyRows(std::span<TraceRecord> records, const SampleTable& raw, SampleTable& display) {
    const int rows = int(records.size());
    // Starting from the present width means the table never shrinks, which keeps the samples of
    // hidden rows whole.
    int64_t width = display.width();
    for (int n = 1; n < rows; ++n) {
        const TraceRecord& t = records[std::size_t(n)];
        if (t.boViewSignal) width = std::max<int64_t>(width, int64_t(std::max(t.lSignal_Datencount, 0)) + 3);
    }
    display.resizeKeeping(width);
    for (int n = 1; n < rows; ++n) {
        TraceRecord& t = records[std::size_t(n)];
        if (!t.boViewSignal) continue;
        t.lSignal_ZoomDatencount = std::max(t.lSignal_Datencount, 0);
        // The whole width is written to clear what a longer earlier trace left: with width 1003
        // and count 500, cells 0 to 502 are copied as far as raw data reaches and 503 to 1002
        // become 0.
        for (int64_t k = 0; k < width; ++k)
            display.at(n, k) = k < raw.width() && k < int64_t(t.lSignal_ZoomDatencount) + 3 ? raw.at(n, k) : int16_t(0);
    }
}

}  // namespace

void copyToDisplayBuffers(SettingsRecord& r, TraceData& d) {
    copyTrace(r.boViewSignal_A, r.lSignal_A_Datencount, r.lSignal_A_ZoomDatencount, d.iInstData_Signal_A, d.iZoomData_Signal_A);
    copyTrace(r.boViewSignal_B, r.lSignal_B_Datencount, r.lSignal_B_ZoomDatencount, d.iInstData_Signal_B, d.iZoomData_Signal_B);
    copyTrace(r.boViewSignal_ADD1, r.lSignal_ADD1_Datencount, r.lSignal_ADD1_ZoomDatencount, d.iInstData_Signal_ADD1,
              d.bZoomData_Signal_ADD1);
    copyTrace(r.boViewSignal_C, r.lSignal_C_Datencount, r.lSignal_C_ZoomDatencount, d.bInstData_Signal_C, d.bZoomData_Signal_C);
    copyTrace(r.boViewSignal_D, r.lSignal_D_Datencount, r.lSignal_D_ZoomDatencount, d.bInstData_Signal_D, d.bZoomData_Signal_D);
    copyTrace(r.boViewSignal_E, r.lSignal_E_Datencount, r.lSignal_E_ZoomDatencount, d.bInstData_Signal_E, d.bZoomData_Signal_E);
    copyTrace(r.boViewSignal_F, r.lSignal_F_Datencount, r.lSignal_F_ZoomDatencount, d.bInstData_Signal_F, d.bZoomData_Signal_F);
    copyRows(r.Ref, d.iInstData_Ref, d.iZoomData_Ref);
    copyRows(r.Math, d.iInstData_Math, d.iZoomData_Math);
}

}  // namespace trevio
