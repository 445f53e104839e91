// The sample store of an instrument window: the raw samples of every trace
// as the block readers leave them, plain data without widgets. The counts
// and preambles of the traces live in the window's settings record.
#pragma once

#include <cstdint>
#include <vector>

namespace trevio {

// One sample table for several traces (references 1..9, math traces 1..5):
// a row per trace number (row 0 belongs to none) and one sample dimension,
// as wide as the longest trace read so far needs.
class SampleTable {
public:
    explicit SampleTable(int rows) : rows_(rows) {}
    int rows() const { return rows_; }
    int64_t width() const { return width_; }
    // Changes the sample dimension, keeping what every row holds up to the
    // new width (new cells are 0).
    void resizeKeeping(int64_t width);
    int16_t& at(int row, int64_t i) { return cells_[static_cast<std::size_t>(row * width_ + i)]; }
    int16_t at(int row, int64_t i) const { return cells_[static_cast<std::size_t>(row * width_ + i)]; }
    // The cells of one row, width() of them.
    const int16_t* row(int r) const { return cells_.data() + static_cast<std::size_t>(r * width_); }
    int16_t* row(int r) { return cells_.data() + static_cast<std::size_t>(r * width_); }

private:
    int rows_;
    int64_t width_ = 0;
    std::vector<int16_t> cells_;
};

struct TraceData {
    // Channels 1 and 2 and the sum trace: count + 3 elements, bytes 0..255.
    std::vector<int16_t> iInstData_Signal_A, iInstData_Signal_B, iInstData_Signal_ADD1;
    // Logic channels 1..4 of the pod: count + 3 elements, 0 or 1.
    std::vector<uint8_t> bInstData_Signal_C, bInstData_Signal_D, bInstData_Signal_E, bInstData_Signal_F;
    SampleTable iInstData_Ref{10};
    SampleTable iInstData_Math{6};

    // The display buffers the zoom strip draws: display count + 3 elements
    // per trace; channels 16-bit, the sum and logic traces bytes.
    std::vector<int16_t> iZoomData_Signal_A, iZoomData_Signal_B;
    std::vector<uint8_t> bZoomData_Signal_ADD1;
    std::vector<uint8_t> bZoomData_Signal_C, bZoomData_Signal_D, bZoomData_Signal_E, bZoomData_Signal_F;
    SampleTable iZoomData_Ref{10};
    SampleTable iZoomData_Math{6};
};

}  // namespace trevio
