// Where the block of a trace goes: a channel's sample vector, a row of the
// reference or math table, the pod's logic channels, or nowhere. Each store
// keeps count + 3 elements from the header's count on and drops whatever
// the reader hands over beyond them; a channel's or a logic channel's
// buffer is count + 3 elements long once the sink is gone, however the
// block ended.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "readout/BlockReader.h"
#include "readout/TraceData.h"

namespace trevio {

// A channel or the sum trace: one byte per element.
class ChannelSink : public BlockSink {
public:
    ChannelSink(std::vector<int16_t>& samples, int32_t& count) : samples_(samples), count_(count) {}
    ~ChannelSink() override { finish(); }
    bool begin(int64_t n) override;
    void store(int64_t at, const char* b, int64_t n) override;
    // Whatever the block brought, the buffer is as long as its count says,
    // with zeros after the samples that came.
    void finish() override;

private:
    std::vector<int16_t>& samples_;
    int32_t& count_;
    int64_t size_ = 0;    // the elements the buffer holds once the block is in
    int64_t stored_ = 0;  // the elements the block has written
};

// A reference or math row: the table as wide as its longest trace needs.
// counts holds the count of every row (index 0 belongs to none).
class TableSink : public BlockSink {
public:
    TableSink(SampleTable& table, std::vector<int32_t*> counts, int row)
        : table_(table), counts_(std::move(counts)), row_(row) {}
    bool begin(int64_t n) override;
    void store(int64_t at, const char* b, int64_t n) override;

private:
    SampleTable& table_;
    std::vector<int32_t*> counts_;
    int row_;
};

// One logic channel of the pod: its count and its samples.
struct PodTarget {
    int32_t* count;
    std::vector<uint8_t>* samples;
};

// The pod: bit k of each byte is logic channel k's state. Without a logic
// channel the block has nowhere to go.
class PodSink : public BlockSink {
public:
    explicit PodSink(std::vector<PodTarget> channels) : channels_(std::move(channels)) {}
    ~PodSink() override { finish(); }
    bool begin(int64_t n) override;
    void store(int64_t at, const char* b, int64_t n) override;
    void finish() override;

private:
    std::vector<PodTarget> channels_;
    int64_t size_ = 0;
    int64_t stored_ = 0;
};

// A trace without a store of its own: the block is not taken.
class NoSink : public BlockSink {
public:
    bool begin(int64_t) override { return false; }
    void store(int64_t, const char*, int64_t) override {}
};

}  // namespace trevio
