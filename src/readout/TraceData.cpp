#include "readout/TraceData.h"

#include <algorithm>
#include <cstdlib>

#include "readout/TraceKinds.h"

namespace trevio {

namespace {

// Zeros for the rows that hold nothing, as many as the widest table the
// record limit allows: taken from the system untouched, they take no memory
// of their own.
const int16_t* zeroCells() {
    static const int16_t* const zeros =
        static_cast<const int16_t*>(std::calloc(static_cast<std::size_t>(kTraceCountLimit + 3), sizeof(int16_t)));
    return zeros;
}

}  // namespace

void SampleTable::resizeKeeping(int64_t width) {
    if (width == width_) return;
    for (std::vector<int16_t>& v : rows_) {
        if (v.empty()) continue;
        v.resize(static_cast<std::size_t>(width), 0);
        if (width < width_) v.shrink_to_fit();
    }
    width_ = width;
}

const int16_t* SampleTable::row(int r) const {
    const std::vector<int16_t>& v = rows_[static_cast<std::size_t>(r)];
    if (!v.empty() || width_ == 0) return v.data();
    if (width_ <= kTraceCountLimit + 3 && zeroCells()) return zeroCells();
    // Wider than any trace may be: the row gets zeros of its own.
    return const_cast<SampleTable*>(this)->held(r);
}

int16_t* SampleTable::held(int r) {
    std::vector<int16_t>& v = rows_[static_cast<std::size_t>(r)];
    if (v.empty() && width_ > 0) v.assign(static_cast<std::size_t>(width_), 0);
    return v.data();
}

void SampleTable::putRow(int r, std::vector<int16_t>&& cells) {
    std::vector<int16_t>& v = rows_[static_cast<std::size_t>(r)];
    v = std::move(cells);
    if (!v.empty()) v.resize(static_cast<std::size_t>(width_), 0);
}

int64_t SampleTable::heldCells() const {
    int64_t n = 0;
    for (const std::vector<int16_t>& v : rows_) n += static_cast<int64_t>(v.size());
    return n;
}

}  // namespace trevio
