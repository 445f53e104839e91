// The sample store of an instrument window: the raw samples of every trace
// as the block readers leave them, plain data without widgets. The counts
// and preambles of the traces live in the window's settings record.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace trevio {

// One sample table for several traces (references 1..9, math traces 1..5):
// a row per trace number (row 0 belongs to none) and one sample dimension,
// as wide as the longest trace read so far needs. A row takes memory only
// once something is written into it: a row that holds nothing reads as
// zeros, so one long trace does not make every other row as long.
class SampleTable {
public:
    explicit SampleTable(int rows) : rows_(static_cast<std::size_t>(rows)) {}
    int rows() const { return static_cast<int>(rows_.size()); }
    int64_t width() const { return width_; }
    // Changes the sample dimension, keeping what every row holds up to the
    // new width (new cells are 0).
    void resizeKeeping(int64_t width);
    // A cell to write: its row takes its memory now.
    int16_t& at(int row, int64_t i) { return held(row)[i]; }
    int16_t at(int row, int64_t i) const {
        const std::vector<int16_t>& v = rows_[static_cast<std::size_t>(row)];
        return v.empty() ? int16_t(0) : v[static_cast<std::size_t>(i)];
    }
    // Writes one cell; a 0 into a row that holds nothing leaves the row so.
    void set(int row, int64_t i, int16_t value) {
        if (value != 0 || holds(row)) at(row, i) = value;
    }
    // The cells of one row, width() of them (to write: the row takes its memory).
    const int16_t* row(int r) const;
    int16_t* row(int r) { return held(r); }
    // True once row r has memory of its own.
    bool holds(int r) const { return !rows_[static_cast<std::size_t>(r)].empty(); }
    // Row r holds nothing again (reads as zeros).
    void release(int r) { std::vector<int16_t>().swap(rows_[static_cast<std::size_t>(r)]); }
    // The cells of row r moved out (empty when it held nothing); the row
    // then holds nothing.
    std::vector<int16_t> takeRow(int r) { return std::exchange(rows_[static_cast<std::size_t>(r)], {}); }
    // Row r takes the cells given, width() of them (none: it holds nothing).
    void putRow(int r, std::vector<int16_t>&& cells);
    // The cells the table keeps in memory: width() for every row that holds.
    int64_t heldCells() const;

private:
    int16_t* held(int r);

    std::vector<std::vector<int16_t>> rows_;
    int64_t width_ = 0;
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

    // The generation of the raw samples of every trace (A, B, ADD1, C..F,
    // reference rows 0..9, math rows 0..5; TraceRow.h reads and sets them).
    // A trace's generation changes whenever its samples change (a read or
    // a load that brings other samples, the reduction putting its pairs in
    // order, a clear) and stays while they stay what they were. Generations
    // are unique over the program's run, so that samples moved or copied
    // into another store keep theirs; 0 for samples no read or load gave.
    static constexpr int kTraceSlots = 7 + 10 + 6;
    std::array<uint64_t, kTraceSlots> generations{};
};

}  // namespace trevio
