// What a window hands to its FFT window: the refusals (message 909), the
// common sample grid, the volts, the means and the time step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fft/FftInput.h"

namespace trevio::fft {
namespace {

// A trace of the given raw samples, converted as volts = (r − 0 − 0) × inc.
struct Trace {
    bool shown = false;
    std::vector<int16_t> raw;
    double inc = 1;
    // Set apart from raw so that a case can claim more samples than it supplies.
    int32_t count = -1;  // -1: the number of samples
};

struct Window {
    SettingsRecord r;
    TraceData t;
};

// Traces left at their default come out hidden and empty, so a test names just those it needs. The
// lambda writes through references, which lets one body fill the differently named fields of both
// channels and the sum.
Window window(const Trace& a, const Trace& b, const Trace& sum = {}) {
    Window w;
    auto set = [](const Trace& tr, bool& shown, int32_t& count, double& inc, std::vector<int16_t>& buf) {
        shown = tr.shown;
        count = tr.count >= 0 ? tr.count : int32_t(tr.raw.size());
        inc = tr.inc;
        buf = tr.raw;
        // Three spare zeros make the buffer longer than the count, so the count must decide where
        // the samples end. An empty trace still gets a buffer of 3, and 10 samples with a count of
        // 50 still run past their 13 places.
        buf.resize(tr.raw.size() + 3, 0);
    };
    set(a, w.r.boViewSignal_A, w.r.lSignal_A_Datencount, w.r.dSignal_A_YIncrement, w.t.iInstData_Signal_A);
    set(b, w.r.boViewSignal_B, w.r.lSignal_B_Datencount, w.r.dSignal_B_YIncrement, w.t.iInstData_Signal_B);
    set(sum, w.r.boViewSignal_ADD1, w.r.lSignal_ADD1_Datencount, w.r.dSignal_ADD1_YIncrement,
        w.t.iInstData_Signal_ADD1);
    // Time base A at 0.001 is what the time step test relies on when it switches A on without
    // setting a value.
    w.r.boTimebaseAOn = true;
    w.r.dTimebase_A = 0.001;
    return w;
}

// Each sample equals its own index, so an expected value reads directly as the source index taken.
// This holds up to 32767, the int16_t limit.
std::vector<int16_t> ramp(int n) {
    std::vector<int16_t> v(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) v[std::size_t(i)] = int16_t(i);
    return v;
}

TEST(FftRefusal, NoTraceOrInvalidIncrements) {
    struct Case {
        const char* what;
        bool a, b, sum;
        double incA, incB, incSum;
        bool refused;
    };
    // The channel increments count even while their trace is hidden, with 1e37 itself still
    // accepted. The sum's increment counts just when the sum is shown, and must then be above zero
    // as well as below its upper limit.
    const Case cases[] = {
        {"nothing shown", false, false, false, 1, 1, 1, true},
        {"channel 1", true, false, false, 1, 1, 1, false},
        {"channel 2 alone, channel 1's increment left above 1e37", false, true, false, 2e37, 1, 1, true},
        {"channel 1, hidden channel 2 above 1e37", true, false, false, 1, 1.1e37, 1, true},
        {"increment of exactly 1e37 passes", true, true, false, 1e37, 1e37, 1, false},
        {"sum at 9.91e37", false, false, true, 1, 1, 9.91e37, true},
        {"sum at 9.91e-36 passes", false, false, true, 1, 1, 9.91e-36, false},
        {"sum at 9.91e36 passes", false, false, true, 1, 1, 9.91e36, false},
        {"sum at 0", false, false, true, 1, 1, 0, true},
        {"sum negative", true, false, true, 1, 1, -1, true},
        {"hidden sum at 0 is not tested", true, false, false, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        // A fresh record per case keeps flags and increments from carrying over; no samples are
        // needed, as the refusal is decided from the settings alone.
        SettingsRecord r;
        r.boViewSignal_A = c.a;
        r.boViewSignal_B = c.b;
        r.boViewSignal_ADD1 = c.sum;
        r.dSignal_A_YIncrement = c.incA;
        r.dSignal_B_YIncrement = c.incB;
        r.dSignal_ADD1_YIncrement = c.incSum;
        EXPECT_EQ(fftRefusal(r), c.refused) << c.what;
    }
}

TEST(FftInput, NoUsableRecordIsRefused) {
    struct Case {
        const char* what;
        Window w;
    };
    Window past = window({true, ramp(10), 1, 50}, {});
    const Case cases[] = {
        {"two samples", window({true, ramp(2)}, {})},
        {"shown trace without samples", window({true, {}}, {})},
        {"count past the buffer", past},
        {"past 2^24 samples", window({true, std::vector<int16_t>((1 << 24) + 1, 1)}, {})},
        {"only hidden traces hold samples", window({false, ramp(100)}, {false, ramp(100)}, {true, {}})},
    };
    for (const Case& c : cases) EXPECT_FALSE(buildFftInput(c.w.r, c.w.t, false, 1)) << c.what;
    // 2^24 samples, the longest record, are taken.
    const Window big = window({true, std::vector<int16_t>(1 << 24, 1)}, {});
    // One sample fewer than the refused case above, which pins the limit from both sides.
    const auto longest = buildFftInput(big.r, big.t, false, 1);
    ASSERT_TRUE(longest);
    // lValueQuantity holds the last index, not the number of samples.
    EXPECT_EQ(longest->lValueQuantity, (1 << 24) - 1);
}

TEST(FftInput, SamplesOnTheLongestShownGrid) {
    struct Case {
        const char* what;
        Window w;
        std::vector<double> a, b;
        bool hasA, hasB;
    };
    // With n samples on N places, output i takes sample i × (n − 1) / (N − 1), a half going to the
    // even neighbour. For 3 samples on 5 places the positions are 0, 0.5, 1, 1.5 and 2, which give
    // samples 0, 0, 1, 2 and 2. N comes from the shown traces; a hidden one does not lengthen the
    // grid.
    const Case cases[] = {
        {"channel 1 of 2 samples, channel 2 of 5: i = 2 gives 0.5, which rounds to 0",
         window({true, {0, 1}}, {true, ramp(5)}), {0, 0, 0, 1, 1}, {0, 1, 2, 3, 4}, true, true},
        {"3 samples on 5 places", window({true, {10, 11, 12}}, {true, ramp(5)}), {10, 10, 11, 12, 12},
         {0, 1, 2, 3, 4}, true, true},
        {"channel 2 alone: place A all zero", window({false, ramp(3)}, {true, {4, 5, 6}}), {0, 0, 0}, {4, 5, 6},
         false, true},
        {"sum replaces channel 1, whose count still sets N", window({true, ramp(6)}, {}, {true, {7, 8, 9}}),
         {7, 7, 8, 8, 9, 9}, {0, 0, 0, 0, 0, 0}, true, false},
        {"sum alone", window({}, {}, {true, {1, 2, 3, 4}}), {1, 2, 3, 4}, {0, 0, 0, 0}, true, false},
        {"a shown trace without samples is left out", window({true, {}}, {true, {2, 4, 6}}), {0, 0, 0},
         {2, 4, 6}, false, true},
        {"a count past the buffer is left out", window({true, ramp(3), 1, 99}, {true, {1, 2, 3}}), {0, 0, 0},
         {1, 2, 3}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto in = buildFftInput(c.w.r, c.w.t, false, 1);
        ASSERT_TRUE(in);
        EXPECT_EQ(in->lValueQuantity, int32_t(c.a.size()) - 1);
        // Exact comparison works because the increments are 1 and small whole numbers are exact in
        // a double.
        EXPECT_EQ(in->dSignalA, c.a);
        EXPECT_EQ(in->dSignalB, c.b);
        EXPECT_EQ(in->boViewSignalA, c.hasA);
        EXPECT_EQ(in->boViewSignalB, c.hasB);
    }
}

TEST(FftInput, LongerRecordsTakeTheNearestSample) {
    // 2000 and 4000 samples: output i of the shorter takes (1999 / 3999) × i.
    Window w = window({true, ramp(2000)}, {true, ramp(4000)});
    const auto in = buildFftInput(w.r, w.t, false, 1);
    ASSERT_TRUE(in);
    ASSERT_EQ(in->lValueQuantity, 3999);
    // The factor is 0.499875, just under a half: i = 3 gives 1.4996 and takes sample 1, while i =
    // 3998 gives 1998.5001 and takes 1999. A factor of exactly 0.5 would not end on the last
    // sample.
    const int checks[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {3998, 1999}, {3999, 1999}};
    for (const auto& c : checks) EXPECT_EQ(in->dSignalA[std::size_t(c[0])], c[1]) << c[0];
}

TEST(FftInput, VoltsMeansAndTimeStep) {
    Window w = window({true, {1, 2, 3}}, {});
    const auto mean = buildFftInput(w.r, w.t, false, 1);
    ASSERT_TRUE(mean);
    EXPECT_DOUBLE_EQ(mean->dSignalA_DC, 2);
    EXPECT_DOUBLE_EQ(mean->dSignalB_DC, 0);

    // volts = ((r − YResolution × YPos) − YReference) × YIncrement + YOrigin
    w = window({true, {100, 100, 100, 100}}, {});
    // Every term is nonzero, so a dropped or misplaced one changes the result: 100 − 25 × 2 − 10 =
    // 40, times 0.01 is 0.4, plus 0.5 is 0.9 V. The samples are all equal, so the mean is 0.9 too.
    w.r.iSignal_A_YResolution = 25;
    w.r.dSignal_A_YPos = 2;
    w.r.iSignal_A_YReference = 10;
    w.r.dSignal_A_YIncrement = 0.01;
    w.r.dSignal_A_YOrigin = 0.5;
    const auto v = buildFftInput(w.r, w.t, true, 3);
    ASSERT_TRUE(v);
    EXPECT_NEAR(v->dSignalA[0], (100 - 50 - 10) * 0.01 + 0.5, 1e-12);
    EXPECT_NEAR(v->dSignalA_DC, 0.9, 1e-12);
    EXPECT_TRUE(v->boIsMeasurement);
    EXPECT_EQ(v->iListIndex, 3);

    struct Case {
        bool aOn, bOn;
        double want;
    };
    // 2000 samples: the time of ten divisions over them.
    for (const Case& c : {Case{true, true, 0.000005}, Case{false, true, 0.00005}, Case{false, false, 0}}) {
        // Time base A wins when both are on: 10 × 0.001 / 2000 = 0.000005. B alone gives 10 × 0.01
        // / 2000 = 0.00005. With neither on the step is 0, yet the record is still handed over.
        Window t = window({true, ramp(2000)}, {});
        t.r.boTimebaseAOn = c.aOn;
        t.r.boTimebaseBOn = c.bOn;
        t.r.dTimebase_B = 0.01;
        const auto in = buildFftInput(t.r, t.t, false, 1);
        ASSERT_TRUE(in);
        EXPECT_NEAR(in->dTimestep, c.want, 1e-18);
        EXPECT_EQ(in->lValueQuantity, 1999);
    }
}

}  // namespace
}  // namespace trevio::fft
