#include "readout/TraceData.h"

#include <algorithm>

namespace trevio {

void SampleTable::resizeKeeping(int64_t width) {
    if (width == width_) return;
    std::vector<int16_t> cells(static_cast<std::size_t>(rows_ * width), 0);
    const int64_t keep = std::min(width, width_);
    for (int r = 0; r < rows_; ++r)
        std::copy_n(cells_.begin() + r * width_, keep, cells.begin() + r * width);
    cells_.swap(cells);
    width_ = width;
}

}  // namespace trevio
