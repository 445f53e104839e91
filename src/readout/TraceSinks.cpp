#include "readout/TraceSinks.h"

#include <algorithm>

namespace trevio {

namespace {

// How many of n bytes from index at fit into size elements.
int64_t fitting(int64_t at, int64_t n, int64_t size) { return at < 0 || at >= size ? 0 : std::min(n, size - at); }

// The bytes as unsigned samples, in one pass that the compiler turns into
// vector code.
template <typename T>
void widen(const char* b, int64_t n, T* out) {
    const auto* u = reinterpret_cast<const uint8_t*>(b);
    for (int64_t i = 0; i < n; ++i) out[i] = static_cast<T>(u[i]);
}

// Makes v count + 3 elements long for a block of count samples. A buffer
// of exactly that room is kept as it is, without the zeros that the block
// is about to overwrite: only the three after the samples are cleared.
// Any other is made anew, so that a shorter record after a long one keeps
// no room of the long one.
template <typename T>
void makeRoom(std::vector<T>& v, int64_t count) {
    const auto size = static_cast<std::size_t>(count + 3);
    if (v.capacity() != size) {
        std::vector<T>(size, T(0)).swap(v);
        return;
    }
    v.resize(size);
    std::fill(v.end() - 3, v.end(), T(0));
}

}  // namespace

bool ChannelSink::begin(int64_t n) {
    count_ = static_cast<int32_t>(n);
    makeRoom(samples_, n);
    return true;
}

void ChannelSink::store(int64_t at, const char* b, int64_t n) {
    const int64_t m = fitting(at, n, static_cast<int64_t>(samples_.size()));
    if (m > 0) widen(b, m, samples_.data() + at);
}

bool TableSink::begin(int64_t n) {
    *counts_[static_cast<std::size_t>(row_)] = static_cast<int32_t>(n);
    int64_t widest = 0;
    for (std::size_t i = 1; i < counts_.size(); ++i) widest = std::max<int64_t>(widest, *counts_[i]);
    table_.resizeKeeping(widest + 3);
    return true;
}

void TableSink::store(int64_t at, const char* b, int64_t n) {
    const int64_t m = fitting(at, n, table_.width());
    if (m > 0) widen(b, m, table_.row(row_) + at);
}

bool PodSink::begin(int64_t n) {
    for (PodTarget& c : channels_) {
        *c.count = static_cast<int32_t>(n);
        makeRoom(*c.samples, n);
    }
    return !channels_.empty();
}

void PodSink::store(int64_t at, const char* b, int64_t n) {
    for (std::size_t k = 0; k < channels_.size(); ++k) {
        std::vector<uint8_t>& s = *channels_[k].samples;
        const int64_t m = fitting(at, n, static_cast<int64_t>(s.size()));
        if (m <= 0) continue;
        const auto* u = reinterpret_cast<const uint8_t*>(b);
        uint8_t* out = s.data() + at;
        for (int64_t i = 0; i < m; ++i) out[i] = (u[i] >> k) & 1;
    }
}

}  // namespace trevio
