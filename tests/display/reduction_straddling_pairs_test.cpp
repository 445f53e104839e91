// A min/max record whose buckets hold an odd number of samples: a raw pair
// then reaches across a bucket's edge, and the display pairs are still
// taken from the samples as the instrument sent them, before its pairs are
// put in order.
#include <gtest/gtest.h>

#include <vector>

#include "display/columns/Reduction.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

// 15 samples as (max, min) pairs and a last single sample; shown in 6
// points they fall into three buckets of five: samples 0-4, 5-9, 10-14.
// The pair (90, 10) at 4 and 5 lies across the first edge.
const std::vector<int16_t> kSent = {50, 40, 60, 45, 90, 10, 55, 50, 52, 48, 70, 20, 58, 57, 56, 0, 0, 0};
// Bucket 0 {50 40 60 45 90}: (40, 90); bucket 1 {10 55 50 52 48}: (10, 55);
// bucket 2 {70 20 58 57 56}: (20, 70). No pair needs joining to the one
// before it.
const std::vector<int16_t> kDisplay = {40, 90, 10, 55, 20, 70};
// Each pair in ascending order; the single last sample and the spare
// elements stay.
const std::vector<int16_t> kOrdered = {40, 50, 45, 60, 10, 90, 50, 55, 48, 52, 20, 70, 57, 58, 56, 0, 0, 0};

class StraddlingPairs : public test::TrevioTest {};

TEST_F(StraddlingPairs, ChannelIsReducedFromTheSentOrderAndThenOrdered) {
    SettingsRecord r;
    TraceData d;
    r.boViewSignal_A = true;
    r.boSignal_A_DatenMinMax = true;
    r.lSignal_A_Datencount = 15;
    d.iInstData_Signal_A = kSent;
    dataZoomReduce(r, d, 6, 2);
    EXPECT_EQ(r.lSignal_A_ZoomDatencount, 6);
    EXPECT_EQ(std::vector<int16_t>(d.iZoomData_Signal_A.begin(), d.iZoomData_Signal_A.begin() + 6), kDisplay);
    EXPECT_EQ(d.iInstData_Signal_A, kOrdered);
}

TEST_F(StraddlingPairs, ReferenceAndMathRowsAreReducedFromTheSentOrderAndThenOrdered) {
    for (const bool reference : {true, false}) {
        SCOPED_TRACE(reference ? "Ref" : "Math");
        SettingsRecord r;
        TraceData d;
        TraceRecord& t = reference ? r.Ref[2] : r.Math[2];
        SampleTable& raw = reference ? d.iInstData_Ref : d.iInstData_Math;
        SampleTable& display = reference ? d.iZoomData_Ref : d.iZoomData_Math;
        t.boViewSignal = true;
        t.boSignal_DatenMinMax = true;
        t.lSignal_Datencount = 15;
        raw.resizeKeeping(int64_t(kSent.size()));
        for (std::size_t k = 0; k < kSent.size(); ++k) raw.at(2, int64_t(k)) = kSent[k];
        dataZoomReduce(r, d, 6, 2);
        EXPECT_EQ(t.lSignal_ZoomDatencount, 6);
        for (std::size_t k = 0; k < kDisplay.size(); ++k) EXPECT_EQ(display.at(2, int64_t(k)), kDisplay[k]) << k;
        for (std::size_t k = 0; k < kOrdered.size(); ++k) EXPECT_EQ(raw.at(2, int64_t(k)), kOrdered[k]) << k;
    }
}

}  // namespace
}  // namespace trevio
