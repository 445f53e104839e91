#include "readout/TraceSinks.h"

#include <algorithm>

namespace trevio {

bool ChannelSink::begin(int64_t n) {
    count_ = static_cast<int32_t>(n);
    // Made anew: a shorter record after a long one keeps no room of the long one.
    std::vector<int16_t>(static_cast<std::size_t>(n + 3), 0).swap(samples_);
    return true;
}

void ChannelSink::store(int64_t at, const char* b, int64_t n) {
    for (int64_t i = 0; i < n && at + i < static_cast<int64_t>(samples_.size()); ++i)
        samples_[static_cast<std::size_t>(at + i)] = static_cast<uint8_t>(b[i]);
}

bool TableSink::begin(int64_t n) {
    *counts_[static_cast<std::size_t>(row_)] = static_cast<int32_t>(n);
    int64_t widest = 0;
    for (std::size_t i = 1; i < counts_.size(); ++i) widest = std::max<int64_t>(widest, *counts_[i]);
    table_.resizeKeeping(widest + 3);
    return true;
}

void TableSink::store(int64_t at, const char* b, int64_t n) {
    for (int64_t i = 0; i < n && at + i < table_.width(); ++i)
        table_.at(row_, at + i) = static_cast<uint8_t>(b[i]);
}

bool PodSink::begin(int64_t n) {
    for (PodTarget& c : channels_) {
        *c.count = static_cast<int32_t>(n);
        std::vector<uint8_t>(static_cast<std::size_t>(n + 3), 0).swap(*c.samples);
    }
    return !channels_.empty();
}

void PodSink::store(int64_t at, const char* b, int64_t n) {
    for (std::size_t k = 0; k < channels_.size(); ++k) {
        std::vector<uint8_t>& s = *channels_[k].samples;
        for (int64_t i = 0; i < n && at + i < static_cast<int64_t>(s.size()); ++i)
            s[static_cast<std::size_t>(at + i)] = (static_cast<uint8_t>(b[i]) >> k) & 1;
    }
}

}  // namespace trevio
