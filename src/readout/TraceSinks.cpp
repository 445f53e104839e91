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

// Readies v for a block of count samples, to be count + 3 elements long
// once it is complete. A buffer of exactly that room is kept as it is,
// without the zeros that the block is about to overwrite: only the three
// after the samples are cleared. Any other is made anew, so that a shorter
// record after a long one keeps no room of the long one; it then grows
// with the block (grownTo), so that its memory is taken piece by piece as
// the samples arrive, and not all at once before the first.
template <typename T>
void makeRoom(std::vector<T>& v, int64_t count) {
    const auto size = static_cast<std::size_t>(count + 3);
    if (v.capacity() != size) {
        std::vector<T>().swap(v);
        v.reserve(size);
        return;
    }
    v.resize(size);
    std::fill(v.end() - 3, v.end(), T(0));
}

// A block that ended early leaves zeros after the samples it brought, also
// in a buffer kept from an earlier read: the elements from stored up to
// the three after the samples.
template <typename T>
void clearUnstored(std::vector<T>& v, int64_t stored, int64_t size) {
    if (stored < size - 3) std::fill(v.begin() + stored, v.begin() + (size - 3), T(0));
}

// v holds at least n elements.
template <typename T>
T* grownTo(std::vector<T>& v, int64_t n) {
    if (static_cast<int64_t>(v.size()) < n) v.resize(static_cast<std::size_t>(n));
    return v.data();
}

}  // namespace

void ChannelSink::finish() {
    if (size_ <= 0) return;
    grownTo(samples_, size_);
    clearUnstored(samples_, stored_, size_);
}

bool ChannelSink::begin(int64_t n) {
    count_ = static_cast<int32_t>(n);
    size_ = n + 3;
    makeRoom(samples_, n);
    return true;
}

void ChannelSink::store(int64_t at, const char* b, int64_t n) {
    const int64_t m = fitting(at, n, size_);
    if (m <= 0) return;
    widen(b, m, grownTo(samples_, at + m) + at);
    stored_ = std::max(stored_, at + m);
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

void PodSink::finish() {
    if (size_ <= 0) return;
    for (PodTarget& c : channels_) {
        grownTo(*c.samples, size_);
        clearUnstored(*c.samples, stored_, size_);
    }
}

bool PodSink::begin(int64_t n) {
    size_ = n + 3;
    for (PodTarget& c : channels_) {
        *c.count = static_cast<int32_t>(n);
        makeRoom(*c.samples, n);
    }
    return !channels_.empty();
}

void PodSink::store(int64_t at, const char* b, int64_t n) {
    const int64_t m = fitting(at, n, size_);
    if (m <= 0) return;
    const auto* u = reinterpret_cast<const uint8_t*>(b);
    for (std::size_t k = 0; k < channels_.size(); ++k) {
        uint8_t* out = grownTo(*channels_[k].samples, at + m) + at;
        for (int64_t i = 0; i < m; ++i) out[i] = (u[i] >> k) & 1;
    }
    stored_ = std::max(stored_, at + m);
}

}  // namespace trevio
