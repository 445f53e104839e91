// The display buffers of the zoom strip after a reduction: copies of short
// records, joined (minimum, maximum) pairs of long ones, the raw pairs of
// min/max records in ascending order, the reference and math tables sized
// for their longest display count, and what the user is told of damaged data.
#include <gtest/gtest.h>

#include <vector>

#include "display/columns/Reduction.h"
#include "model/ModelDescription.h"
#include "support/ErrorLogFile.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

// A reader leaves three spare elements behind the samples, so a test vector is three longer than
// the sample count handed to the reduction. Code that took the vector's size for the count would
// treat these zeros as samples.
template <typename T>
std::vector<T> withSpare(std::vector<T> samples) {
    samples.resize(samples.size() + 3, T(0));
    return samples;
}

// n samples alternating 10 and 50 (so that every bucket of two or more holds
// both), then the three spare elements a reader leaves.
std::vector<int16_t> alternating(int n) {
    // With n = 0 this is still a vector of three zeros, the form an empty record has here, so the
    // empty case needs no branch of its own.
    std::vector<int16_t> s(std::size_t(n) + 3, 0);
    for (int k = 0; k < n; ++k) s[std::size_t(k)] = k % 2 ? 50 : 10;
    return s;
}

// Samples in buckets of eight, bucket p holding the two values of pairs[p]
// (the last pair's values fill the rest of the 4000 samples).
std::vector<int16_t> bucketsOfEight(const std::vector<std::pair<int16_t, int16_t>>& pairs) {
    // The width of eight follows from the display size the callers ask for: 1000 points are 500
    // pairs, and 4000 samples / 500 pairs = 8 samples a bucket. With another display size the
    // pairs given here would no longer line up with the buckets.
    std::vector<int16_t> s(4003, 0);
    for (int k = 0; k < 4000; ++k) {
        // The index is held at the last pair, so two pairs describe the whole record: samples 0 to
        // 7 take pairs[0], and 8 to 3999 take pairs[1]. The list must not be empty, as size() - 1
        // would then wrap round and the index run past the end.
        const auto& p = pairs[std::min<std::size_t>(std::size_t(k / 8), pairs.size() - 1)];
        s[std::size_t(k)] = k % 2 ? p.second : p.first;
    }
    return s;
}

// Makes channel A a shown trace of the given count. The count is passed apart from the samples
// because the vector also holds the spare elements; the min/max flag is left alone, so a test of
// ordering sets it itself.
void showA(SettingsRecord& r, TraceData& d, std::vector<int16_t> samples, int32_t count) {
    r.boViewSignal_A = true;
    r.lSignal_A_Datencount = count;
    d.iInstData_Signal_A = std::move(samples);
}

// GoogleTest builds a new fixture for each test, so r and d start fresh there. Tests that loop
// over cases mostly declare their own rec and data instead, since display counts and buffers left
// by one case would otherwise reach the next.
class Reduction : public test::TrevioTest {
protected:
    SettingsRecord r;
    TraceData d;
};

// ---------------------------------------------------------------------------
// Copy form and pair form of a single trace.

TEST_F(Reduction, ShortRecordsAreCopiedAndLongOnesCutIntoBucketPairs) {
    // A record of up to 1000 samples fits the 1000 points and is copied. A longer one gets 500
    // pairs at most, so the bucket is n / 500 rounded up and only whole buckets count: 1001 gives
    // buckets of 3, 333 of them, 666 points and 2 samples left over; 2048 gives buckets of 5, 409
    // of them, 818 points and 3 left over.
    struct Case {
        int n;
        int bucket;      // samples per bucket (0: copy form)
        int zoomCount;   // display points the zoom strip uses
        int spikeIndex;  // a sample of 200 that lands in the first bucket
        int dropped;     // samples of the last, incomplete bucket
    };
    const Case cases[] = {
        {0, 0, 0, -1, 0},
        {1000, 0, 1000, 17, 0},
        {1001, 3, 666, 2, 2},
        {2048, 5, 818, 4, 3},
        {4000, 8, 1000, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        SettingsRecord rec;
        TraceData data;
        std::vector<int16_t> raw = alternating(c.n);
        // The empty record has no sample to replace, hence the index of -1. In the copied record
        // the spike is simply one more value that must arrive at its own place.
        if (c.spikeIndex >= 0) raw[std::size_t(c.spikeIndex)] = 200;
        // The samples of a last, incomplete bucket never reach the display.
        for (int k = c.n - c.dropped; k < c.n; ++k) raw[std::size_t(k)] = 255;
        // raw is passed by value and stays intact here, because the copy form is compared with it
        // further down.
        showA(rec, data, raw, c.n);
        dataZoomReduce(rec, data, 1000, 2);

        EXPECT_EQ(rec.lSignal_A_ZoomDatencount, c.zoomCount);
        const std::vector<int16_t>& z = data.iZoomData_Signal_A;
        // An assertion that ends the test, since the iterator and index arithmetic below relies on
        // this length. The display buffer carries three zero spares behind its points, just as the
        // raw one does.
        ASSERT_EQ(z.size(), std::size_t(c.zoomCount + 3));
        EXPECT_EQ(std::vector<int16_t>(z.end() - 3, z.end()), std::vector<int16_t>(3, 0));
        if (c.bucket == 0) {
            EXPECT_EQ(std::vector<int16_t>(z.begin(), z.begin() + c.n),
                      std::vector<int16_t>(raw.begin(), raw.begin() + c.n));
            continue;
        }
        // The first bucket holds 10, 50 and the spike of 200, so its pair is (10, 200). The next
        // pair (10, 50) overlaps it and needs no joining, which is why the loop can expect plain
        // (10, 50) from pair 1 on. A leftover 255 taken into the last bucket would show there as
        // its maximum.
        EXPECT_EQ(z[0], 10);
        EXPECT_EQ(z[1], 200);
        for (int p = 1; p < c.zoomCount / 2; ++p) {
            EXPECT_EQ(z[std::size_t(2 * p)], 10) << "pair " << p;
            EXPECT_EQ(z[std::size_t(2 * p + 1)], 50) << "pair " << p;
        }
    }
}

// Joining closes the gap between neighbouring pairs that do not overlap, and it is the later pair
// that is widened. Rising: 30 lies above the earlier maximum 20, so (30, 40) is stored as (20,
// 40). Falling: 20 lies below the earlier minimum 30, so (10, 20) is stored as (10, 30).
TEST_F(Reduction, NeighbouringPairsAreJoinedAsStored) {
    struct Case {
        const char* name;
        std::vector<std::pair<int16_t, int16_t>> buckets;
        std::vector<int16_t> stored;  // the first pairs of the display buffer
    };
    // In the last case (25, 28) overlaps the stored (10, 30) and stays as it is. Measured against
    // the bare bucket (10, 20) it would have been widened to (20, 28), so the two readings give
    // different results.
    const Case cases[] = {
        {"rising", {{10, 20}, {30, 40}}, {10, 20, 20, 40}},
        {"falling", {{30, 40}, {10, 20}}, {30, 40, 10, 30}},
        {"overlapping", {{10, 20}, {15, 25}}, {10, 20, 15, 25}},
        // The third bucket meets the second pair as joined (10, 30), not as
        // its bucket (10, 20).
        {"after a joined pair", {{30, 40}, {10, 20}, {25, 28}}, {30, 40, 10, 30, 25, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRecord rec;
        TraceData data;
        showA(rec, data, bucketsOfEight(c.buckets), 4000);
        dataZoomReduce(rec, data, 1000, 2);
        const std::vector<int16_t>& z = data.iZoomData_Signal_A;
        // Only the leading pairs are compared. The buckets behind them repeat the last values
        // given and say nothing new about joining.
        EXPECT_EQ(std::vector<int16_t>(z.begin(), z.begin() + std::ptrdiff_t(c.stored.size())), c.stored);
    }
}

// A constant record must give that constant as both minimum and maximum, which shows up any other
// starting value. With reference 100 and sample 250, a minimum begun at 200 would give (200, 250);
// with samples of -7, a maximum begun at 0 would give (-7, 0).
TEST_F(Reduction, EveryBucketStartsFromItsOwnFirstSample) {
    struct Case {
        int16_t yReference;
        int16_t sample;
        int16_t min, max;
    };
    // Neither twice the Y reference nor 0 enters a bucket's pair.
    const Case cases[] = {{100, 250, 250, 250}, {100, 0, 0, 0}, {-20, -7, -7, -7}, {0, 90, 90, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        SettingsRecord rec;
        TraceData data;
        rec.iSignal_A_YReference = c.yReference;
        showA(rec, data, withSpare(std::vector<int16_t>(4000, c.sample)), 4000);
        dataZoomReduce(rec, data, 1000, 2);
        EXPECT_EQ(data.iZoomData_Signal_A[0], c.min);
        EXPECT_EQ(data.iZoomData_Signal_A[1], c.max);
        // Points 998 and 999 are the pair of the last bucket, number 499, so the rule is checked
        // at both ends of the record.
        EXPECT_EQ(data.iZoomData_Signal_A[998], c.min);
        EXPECT_EQ(data.iZoomData_Signal_A[999], c.max);
    }
}

// A size below two cannot hold even one pair. The sizes tried stand on both sides of the accepted
// range, and each must give the same result as asking for 1000.
TEST_F(Reduction, DisplaySizeBelowTwoOrPastTheRecordLimitCountsAsAThousand) {
    for (int32_t size : {0, 1, -5, 16777217}) {
        SCOPED_TRACE(size);
        SettingsRecord rec;
        TraceData data;
        showA(rec, data, bucketsOfEight({{10, 20}}), 4000);
        dataZoomReduce(rec, data, size, 2);
        // The size actually used is what the record keeps, not the refused one, so a later reader
        // of lZoomDatencount finds a usable number.
        EXPECT_EQ(rec.lZoomDatencount, 1000);
        EXPECT_EQ(rec.lSignal_A_ZoomDatencount, 1000);
        EXPECT_EQ(data.iZoomData_Signal_A.size(), 1003u);
        // Index 999 is the maximum of the last of the 500 pairs, which proves that the buffer is
        // filled to its end and not merely sized.
        EXPECT_EQ(data.iZoomData_Signal_A[999], 20);
    }
}

TEST_F(Reduction, TheRequestedSizeIsKeptInTheRecord) {
    showA(r, d, alternating(1000), 1000);
    dataZoomReduce(r, d, 500, 2);
    EXPECT_EQ(r.lZoomDatencount, 500);
    // 1000 samples for 500 points: buckets of 4, 250 pairs.
    EXPECT_EQ(r.lSignal_A_ZoomDatencount, 500);
}

// ---------------------------------------------------------------------------
// Pair ordering of the raw samples.

TEST_F(Reduction, RawPairsOfMinMaxRecordsAreOrderedAfterTheDisplayIsFilled) {
    // For a single channel the flag for a shown trace governs both steps: a hidden one gets
    // neither a display buffer nor ordered raw pairs. The display column holds the samples as
    // sent, (9, 3), while the raw column holds them ordered, (3, 9), so doing the two steps in the
    // other order would fail the first two cases.
    struct Case {
        const char* name;
        bool shown;
        bool minMax;
        int32_t count;
        std::vector<int16_t> raw;  // with the spare elements
        std::vector<int16_t> rawAfter;
        std::vector<int16_t> display;  // copy form; empty: left as it was
    };
    const Case cases[] = {
        {"min/max record", true, true, 6, {9, 3, 4, 7, 8, 8, 0, 0, 0}, {3, 9, 4, 7, 8, 8, 0, 0, 0},
         {9, 3, 4, 7, 8, 8, 0, 0, 0}},
        // The spare element after an odd record is no sample and stays.
        {"odd count", true, true, 5, {9, 3, 6, 2, 7, 1, 0, 0}, {3, 9, 2, 6, 7, 1, 0, 0}, {9, 3, 6, 2, 7, 0, 0, 0}},
        {"plain record", true, false, 4, {9, 3, 6, 2, 0, 0, 0}, {9, 3, 6, 2, 0, 0, 0}, {9, 3, 6, 2, 0, 0, 0}},
        {"hidden trace", false, true, 4, {9, 3, 6, 2, 0, 0, 0}, {9, 3, 6, 2, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRecord rec;
        TraceData data;
        rec.boViewSignal_B = c.shown;
        rec.boSignal_B_DatenMinMax = c.minMax;
        rec.lSignal_B_Datencount = c.count;
        data.iInstData_Signal_B = c.raw;
        dataZoomReduce(rec, data, 1000, 2);
        // In the odd case the fifth sample, 7, has no partner. Pairing it with the spare 1 behind
        // it would store (1, 7) in the raw data. The display buffer does not copy that spare
        // either: its own three are zeros.
        EXPECT_EQ(data.iInstData_Signal_B, c.rawAfter);
        EXPECT_EQ(data.iZoomData_Signal_B, c.display);
        // An empty display list marks the hidden trace, whose count keeps the 0 the record started
        // with.
        EXPECT_EQ(rec.lSignal_B_ZoomDatencount, c.display.empty() ? 0 : c.count);
    }
}

// The count, not the span's length, bounds the ordering. Among the five bytes (1, 0) is swapped
// and (0, 1) stays, while the last 1 stands alone; were the spare 0 behind it taken as its
// partner, the two would change places.
TEST_F(Reduction, OrderingAnOrderedRecordChangesNothing) {
    std::vector<int16_t> raw = withSpare<int16_t>({1, 2, 5, 5, 0, 7});
    orderPairs(std::span<int16_t>(raw), 6);
    EXPECT_EQ(raw, withSpare<int16_t>({1, 2, 5, 5, 0, 7}));
    std::vector<uint8_t> bytes = withSpare<uint8_t>({1, 0, 0, 1, 1});
    orderPairs(std::span<uint8_t>(bytes), 5);
    EXPECT_EQ(bytes, withSpare<uint8_t>({0, 1, 0, 1, 1}));
}

TEST_F(Reduction, LongMinMaxRecordIsReducedFromTheInstrumentsOrder) {
    // Pairs sent as (max, min): every bucket of eight holds 60 and 20.
    std::vector<int16_t> raw(4003, 0);
    // This is the pair form together with ordering: the display gets (20, 60) from each bucket,
    // and the raw pairs sent as (60, 20) are turned round in place.
    for (int k = 0; k < 4000; ++k) raw[std::size_t(k)] = k % 2 ? 20 : 60;
    showA(r, d, raw, 4000);
    r.boSignal_A_DatenMinMax = true;
    dataZoomReduce(r, d, 1000, 2);
    EXPECT_EQ(d.iZoomData_Signal_A[0], 20);
    EXPECT_EQ(d.iZoomData_Signal_A[1], 60);
    EXPECT_EQ(d.iInstData_Signal_A[0], 20);
    EXPECT_EQ(d.iInstData_Signal_A[1], 60);
    // Elements 3998 and 3999 are the last raw pair, so the ordering must run through the whole
    // record and not stop at the part that was looked at first.
    EXPECT_EQ(d.iInstData_Signal_A[3998], 20);
    EXPECT_EQ(d.iInstData_Signal_A[3999], 60);
}

// ---------------------------------------------------------------------------
// The trace sets of the models.

// A logic channel of 4000 samples: eight 0s, eight 1s, and so on.
std::vector<uint8_t> logicBlocks() {
    // The blocks are as long as the buckets of a 4000-sample record shown in 1000 points, so
    // bucket p is constant: 0 for an even p, 1 for an odd one. Joining alone can then put two
    // different values into a pair.
    std::vector<uint8_t> s(4003, 0);
    for (int k = 0; k < 4000; ++k) s[std::size_t(k)] = (k / 8) % 2 ? 1 : 0;
    return s;
}

TEST_F(Reduction, FourLogicChannelsAreReducedInTheQVFoscaSet) {
    // Pointers to the members let one loop set up the four channels, whose flags and counts are
    // separate fields of the record and not an array.
    bool* shown[] = {&r.boViewSignal_C, &r.boViewSignal_D, &r.boViewSignal_E, &r.boViewSignal_F};
    int32_t* counts[] = {&r.lSignal_C_Datencount, &r.lSignal_D_Datencount, &r.lSignal_E_Datencount,
                         &r.lSignal_F_Datencount};
    for (int k = 0; k < 4; ++k) {
        *shown[k] = true;
        *counts[k] = 4000;
    }
    d.bInstData_Signal_C = d.bInstData_Signal_D = d.bInstData_Signal_E = d.bInstData_Signal_F = logicBlocks();
    // The number of logic channels comes from the model description here, so the test also covers
    // the value the model carries.
    dataZoomReduce(r, d, 1000, model(ModelId::QVFosca).caps.podChannels);

    // Buckets (0, 0), (1, 1), (0, 0), ...: each rising bucket joined down to 0.
    std::vector<uint8_t> expected(1003, 0);
    // Pair p occupies elements 2p and 2p + 1. An odd p, (1, 1) after (0, 0), is joined to (0, 1),
    // so only its second element is 1, first at index 3. The (0, 0) that follows overlaps the
    // joined (0, 1) and is left alone; set against the bare (1, 1) it would have become (0, 1).
    for (int p = 1; p < 500; p += 2) expected[std::size_t(2 * p + 1)] = 1;
    EXPECT_EQ(d.bZoomData_Signal_C, expected);
    EXPECT_EQ(d.bZoomData_Signal_D, expected);
    EXPECT_EQ(d.bZoomData_Signal_E, expected);
    EXPECT_EQ(d.bZoomData_Signal_F, expected);
    EXPECT_EQ(r.lSignal_C_ZoomDatencount, 1000);
    EXPECT_EQ(r.lSignal_D_ZoomDatencount, 1000);
    EXPECT_EQ(r.lSignal_E_ZoomDatencount, 1000);
    EXPECT_EQ(r.lSignal_F_ZoomDatencount, 1000);
}

TEST_F(Reduction, EachLogicChannelFollowsItsOwnFlags) {
    // The sevens and the count of 42 are values this reduction would not produce from the samples
    // below, so finding them afterwards proves that the hidden channels C and D were passed over,
    // not rewritten with equal data.
    const std::vector<uint8_t> earlier = {7, 7, 7, 7};
    d.bZoomData_Signal_C = d.bZoomData_Signal_D = earlier;
    r.lSignal_C_ZoomDatencount = r.lSignal_D_ZoomDatencount = 42;
    r.lSignal_C_Datencount = r.lSignal_D_Datencount = r.lSignal_E_Datencount = r.lSignal_F_Datencount = 4;
    d.bInstData_Signal_C = d.bInstData_Signal_D = d.bInstData_Signal_E = d.bInstData_Signal_F =
        withSpare<uint8_t>({1, 0, 1, 0});
    r.boViewSignal_E = r.boViewSignal_F = true;
    r.boSignal_E_DatenMinMax = true;
    r.boSignal_C_DatenMinMax = true;  // hidden: not ordered
    dataZoomReduce(r, d, 1000, 4);

    // The four channels cover the combinations: C is hidden with min/max data, D hidden and plain,
    // E shown with min/max data, F shown and plain. Only E has its raw pairs ordered, and its
    // display still has the order as sent.
    EXPECT_EQ(d.bZoomData_Signal_C, earlier);
    EXPECT_EQ(d.bZoomData_Signal_D, earlier);
    EXPECT_EQ(r.lSignal_C_ZoomDatencount, 42);
    EXPECT_EQ(r.lSignal_D_ZoomDatencount, 42);
    EXPECT_EQ(d.bZoomData_Signal_E, withSpare<uint8_t>({1, 0, 1, 0}));
    EXPECT_EQ(d.bZoomData_Signal_F, withSpare<uint8_t>({1, 0, 1, 0}));
    EXPECT_EQ(r.lSignal_E_ZoomDatencount, 4);
    EXPECT_EQ(d.bInstData_Signal_C, withSpare<uint8_t>({1, 0, 1, 0}));
    EXPECT_EQ(d.bInstData_Signal_E, withSpare<uint8_t>({0, 1, 0, 1}));
    EXPECT_EQ(d.bInstData_Signal_F, withSpare<uint8_t>({1, 0, 1, 0}));
}

TEST_F(Reduction, OnlyTheLogicChannelsOfTheModelsPodAreTouched) {
    struct Case {
        ModelId id;
        bool cdReduced;
        bool efReduced;
    };
    const Case cases[] = {
        {ModelId::QVBorla, false, false},
        {ModelId::QVDarvo, true, false},
        {ModelId::QVFosca, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(model(c.id).tag.toStdString());
        SettingsRecord rec;
        TraceData data;
        // All seven traces are switched on and filled alike, so the model passed in is the one
        // thing that decides which logic channels are reduced.
        rec.boViewSignal_A = rec.boViewSignal_B = rec.boViewSignal_ADD1 = true;
        rec.lSignal_A_Datencount = rec.lSignal_B_Datencount = rec.lSignal_ADD1_Datencount = 2;
        data.iInstData_Signal_A = data.iInstData_Signal_B = data.iInstData_Signal_ADD1 = withSpare<int16_t>({5, 6});
        rec.boViewSignal_C = rec.boViewSignal_D = rec.boViewSignal_E = rec.boViewSignal_F = true;
        rec.boSignal_C_DatenMinMax = rec.boSignal_E_DatenMinMax = true;
        rec.lSignal_C_Datencount = rec.lSignal_D_Datencount = rec.lSignal_E_Datencount = rec.lSignal_F_Datencount = 2;
        data.bInstData_Signal_C = data.bInstData_Signal_D = data.bInstData_Signal_E = data.bInstData_Signal_F =
            withSpare<uint8_t>({1, 0});

        subDataZoomReduce(model(c.id), rec, data, QStringLiteral("-"), 1000);

        EXPECT_EQ(data.iZoomData_Signal_A, withSpare<int16_t>({5, 6}));
        EXPECT_EQ(data.iZoomData_Signal_B, withSpare<int16_t>({5, 6}));
        // The sum trace has 16-bit raw samples but a display buffer of bytes, unlike channels A
        // and B, so its values are narrowed on the way.
        EXPECT_EQ(data.bZoomData_Signal_ADD1, withSpare<uint8_t>({5, 6}));
        const std::vector<uint8_t> copied = withSpare<uint8_t>({1, 0});
        EXPECT_EQ(data.bZoomData_Signal_C, c.cdReduced ? copied : std::vector<uint8_t>{});
        EXPECT_EQ(data.bZoomData_Signal_D, c.cdReduced ? copied : std::vector<uint8_t>{});
        EXPECT_EQ(rec.lSignal_D_ZoomDatencount, c.cdReduced ? 2 : 0);
        // C and E carry the min/max flag. Their raw pair (1, 0) becomes (0, 1) only where the
        // model has the channel; elsewhere the raw data stay as sent, even though the trace is
        // marked as shown.
        EXPECT_EQ(data.bInstData_Signal_C, c.cdReduced ? withSpare<uint8_t>({0, 1}) : copied);
        EXPECT_EQ(data.bZoomData_Signal_E, c.efReduced ? copied : std::vector<uint8_t>{});
        EXPECT_EQ(data.bZoomData_Signal_F, c.efReduced ? copied : std::vector<uint8_t>{});
        EXPECT_EQ(rec.lSignal_F_ZoomDatencount, c.efReduced ? 2 : 0);
        EXPECT_EQ(data.bInstData_Signal_E, c.efReduced ? withSpare<uint8_t>({0, 1}) : copied);
    }
    // Shown logic traces that a model does not have are passed over silently: they are not treated
    // as damaged data.
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
    EXPECT_TRUE(ui().messages().isEmpty());
}

// ---------------------------------------------------------------------------
// The reference and math tables.

struct TableOf {
    const char* name;
    std::array<TraceRecord, 10>* ref;
    std::array<TraceRecord, 6>* math;
    SampleTable* raw;
    SampleTable* display;
    TraceRecord& at(int n) { return ref ? (*ref)[std::size_t(n)] : (*math)[std::size_t(n)]; }
};

std::vector<TableOf> tablesOf(SettingsRecord& r, TraceData& d) {
    return {{"Ref", &r.Ref, nullptr, &d.iInstData_Ref, &d.iZoomData_Ref},
            {"Math", nullptr, &r.Math, &d.iInstData_Math, &d.iZoomData_Math}};
}

// A hidden table trace differs from a hidden channel: its display row and count stay untouched as
// well, but its raw min/max pairs are put in order all the same.
TEST_F(Reduction, HiddenTableTracesKeepTheirColumnAndGetTheirPairsOrdered) {
    for (TableOf t : tablesOf(r, d)) {
        SCOPED_TRACE(t.name);
        t.raw->resizeKeeping(7);
        const int16_t sent[] = {9, 3, 4, 7, 8, 2};
        for (int k = 0; k < 6; ++k) t.raw->at(3, k) = sent[k];
        TraceRecord& trace = t.at(3);
        trace.boSignal_DatenMinMax = true;
        trace.lSignal_Datencount = 6;
        t.display->resizeKeeping(1003);
        t.display->at(3, 0) = 44;

        // This runs once for each table on the same record and data. In the second round the Ref
        // row is already in order, and ordering it again changes nothing.
        dataZoomReduce(r, d, 1000, 2);

        const int16_t ordered[] = {3, 9, 4, 7, 2, 8};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(t.raw->at(3, k), ordered[k]) << k;
        EXPECT_EQ(t.display->at(3, 0), 44);
        EXPECT_EQ(trace.lSignal_ZoomDatencount, 0);
    }
}

// The display table has one width for all its rows: the larger of the requested 1000 and the
// longest display count kept by a trace, plus three spares. A kept count of 1500 gives 1503. A
// table of 5003 with no such count shrinks to 1003, so the width can go down as well as up.
TEST_F(Reduction, TablesAreAsLongAsTheLongestDisplayCountBefore) {
    struct Case {
        int32_t hiddenZoomCount;  // kept by trace 2 from an earlier load
        int64_t widthBefore;
        int64_t widthAfter;
        std::size_t notes;
    };
    // A count past the record limit (a damaged file's) is not sized for.
    const Case cases[] = {
        {4000, 0, 4003, 0}, {0, 0, 1003, 0}, {0, 5003, 1003, 0}, {1500, 1003, 1503, 0}, {16777217, 1003, 1003, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hiddenZoomCount);
        SettingsRecord rec;
        TraceData data;
        for (TableOf t : tablesOf(rec, data)) {
            t.at(2).lSignal_ZoomDatencount = c.hiddenZoomCount;
            t.display->resizeKeeping(c.widthBefore);
            // Column 1002 is the last one that survives a width of 1003, so the mark of 31 shows
            // that resizing keeps the contents up to the new edge. A table of width 0 has no
            // column to mark.
            if (c.widthBefore) t.display->at(4, 1002) = 31;
        }
        // The same count is set in both tables, so an oversized one is reported twice, once for
        // Ref and once for Math. The count itself is left in the record, as checked below.
        EXPECT_EQ(dataZoomReduce(rec, data, 1000, 2).size(), c.notes);
        for (TableOf t : tablesOf(rec, data)) {
            SCOPED_TRACE(t.name);
            EXPECT_EQ(t.display->width(), c.widthAfter);
            if (c.widthBefore) {
                EXPECT_EQ(t.display->at(4, 1002), 31);
            }
            EXPECT_EQ(t.at(2).lSignal_ZoomDatencount, c.hiddenZoomCount);
        }
    }
}

TEST_F(Reduction, ShownTableTracesAreWrittenOverWithoutClearing) {
    // Both tables are prepared first, then reduced in one call, then checked in a second loop. The
    // display rows are filled with 77 beforehand so that unwritten elements can be told from
    // written ones.
    for (TableOf t : tablesOf(r, d)) {
        SCOPED_TRACE(t.name);
        // Trace 1 of 2048 samples (buckets of 5, 409 pairs), trace 2 of 3.
        t.raw->resizeKeeping(2051);
        for (int k = 0; k < 2048; ++k) t.raw->at(1, k) = k % 2 ? 50 : 10;
        for (int k = 0; k < 3; ++k) t.raw->at(2, k) = int16_t(k + 1);
        t.at(1).boViewSignal = t.at(2).boViewSignal = true;
        t.at(1).lSignal_Datencount = 2048;
        t.at(2).lSignal_Datencount = 3;
        t.display->resizeKeeping(1003);
        for (int row = 1; row <= 2; ++row)
            for (int k = 0; k < 1003; ++k) t.display->at(row, k) = 77;
    }
    dataZoomReduce(r, d, 1000, 2);
    for (TableOf t : tablesOf(r, d)) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.at(1).lSignal_ZoomDatencount, 818);
        EXPECT_EQ(t.display->at(1, 0), 10);
        EXPECT_EQ(t.display->at(1, 817), 50);
        // A table row is overwritten only as far as its display count: elements 0 to 817 are new,
        // and 818 onward keep their 77. Readers must therefore go by lSignal_ZoomDatencount and
        // cannot expect zeros behind the points, as they can in a channel's own buffer.
        EXPECT_EQ(t.display->at(1, 818), 77);
        EXPECT_EQ(t.display->at(1, 1002), 77);
        EXPECT_EQ(t.at(2).lSignal_ZoomDatencount, 3);
        EXPECT_EQ(t.display->at(2, 0), 1);
        EXPECT_EQ(t.display->at(2, 2), 3);
        EXPECT_EQ(t.display->at(2, 3), 77);
    }
}

// ---------------------------------------------------------------------------
// What the user sees of the operation and of damaged data.

TEST_F(Reduction, BusyPointerIsOnlyOnWhileTheOperationRuns) {
    showA(r, d, alternating(4000), 4000);
    subDataZoomReduce(model(ModelId::QVDarvo), r, d, QStringLiteral("-"), 1000);
    EXPECT_FALSE(ui().busy());
    // Two changes are the pointer going on and off again. The final state alone could not tell
    // this from a pointer that was never switched on.
    EXPECT_EQ(ui().busyChanges(), 2);
    EXPECT_EQ(r.lSignal_A_ZoomDatencount, 1000);
}

// The sum trace's display holds bytes, so values are held to 0..255: -3 and -40 become 0, 300 and
// 1000 become 255, and 7 and 9 pass unchanged. However many values are held, the trace makes one
// log entry, in the copy form as in the pair form.
TEST_F(Reduction, SumTraceValuesOutsideAByteAreHeldAndLoggedOnce) {
    struct Case {
        ModelId id;
        int32_t count;
        std::vector<uint8_t> firstPoints;
        const char* window;
    };
    const Case cases[] = {
        {ModelId::QVDarvo, 6, {0, 255, 7, 255, 0, 9}, "frmQVDarvo"},
        // Buckets of eight: (-3, 300) held at (0, 255), then joined pairs.
        {ModelId::QVBorla, 4000, {0, 255, 0, 255}, "frmQVGaldo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // The log and the window's messages outlast a turn of the loop, so both are emptied here;
        // otherwise the second case would count the first one's entry too.
        test::clearErrorLog();
        ui().clear();
        SettingsRecord rec;
        TraceData data;
        rec.boViewSignal_ADD1 = true;
        rec.lSignal_ADD1_Datencount = c.count;
        std::vector<int16_t> raw(std::size_t(c.count) + 3, 0);
        const int16_t start[] = {-3, 300, 7, 1000, -40, 9};
        // The six start values are read only in the short case. The long one alternates -3 and
        // 300, so that each bucket of eight holds both.
        for (std::size_t k = 0; k < raw.size() - 3; ++k) raw[k] = c.count == 6 ? start[k] : (k % 2 ? 300 : -3);
        data.iInstData_Signal_ADD1 = raw;
        showA(rec, data, alternating(4000), 4000);

        subDataZoomReduce(model(c.id), rec, data, QStringLiteral("QV 1.0"), 1000);

        const std::vector<uint8_t>& z = data.bZoomData_Signal_ADD1;
        ASSERT_GE(z.size(), c.firstPoints.size());
        EXPECT_EQ(std::vector<uint8_t>(z.begin(), z.begin() + std::ptrdiff_t(c.firstPoints.size())), c.firstPoints);
        EXPECT_EQ(rec.lSignal_ADD1_ZoomDatencount, c.count == 6 ? 6 : 1000);
        EXPECT_EQ(data.iZoomData_Signal_A.size(), 1003u);  // the other traces go on
        const QStringList entries = test::errorLogEntries();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_TRUE(entries[0].contains(QStringLiteral("Error in procedure subDataZoomReduce of Formular ") +
                                        QLatin1String(c.window) + QStringLiteral(" - Filename: ")));
        EXPECT_TRUE(entries[0].contains(QStringLiteral("6 -> Overflow")));
        EXPECT_TRUE(entries[0].contains(QStringLiteral("ADD1")));
        EXPECT_TRUE(entries[0].contains(QStringLiteral("QV 1.0")));
        EXPECT_TRUE(ui().messages().isEmpty());
        EXPECT_FALSE(ui().busy());
    }
}

// A trace whose count does not fit its samples is skipped as a whole: display buffer, display
// count and raw order stay as they were, even with the min/max flag set. The traces after and
// before it are still reduced.
TEST_F(Reduction, TraceWithoutItsSamplesIsLeftWholeAndLoggedQuietly) {
    const std::vector<int16_t> earlier = {4, 4, 4};
    d.iZoomData_Signal_B = earlier;
    r.lSignal_B_ZoomDatencount = 9;
    r.boViewSignal_B = true;
    r.boSignal_B_DatenMinMax = true;
    r.lSignal_B_Datencount = 5000;  // the file said so; the array holds four
    d.iInstData_Signal_B = {9, 3, 0, 0};
    r.Ref[5].boViewSignal = true;
    r.Ref[5].lSignal_Datencount = -2;
    showA(r, d, alternating(10), 10);

    subDataZoomReduce(model(ModelId::QVDarvo), r, d, QStringLiteral("-"), 1000);

    EXPECT_EQ(d.iZoomData_Signal_B, earlier);
    EXPECT_EQ(r.lSignal_B_ZoomDatencount, 9);
    EXPECT_EQ(d.iInstData_Signal_B, (std::vector<int16_t>{9, 3, 0, 0}));
    EXPECT_EQ(r.Ref[5].lSignal_ZoomDatencount, 0);
    // Channel A is sound and must still be reduced, so a damaged neighbour does not end the
    // operation.
    EXPECT_EQ(r.lSignal_A_ZoomDatencount, 10);
    const QStringList entries = test::errorLogEntries();
    // One entry for each damaged trace, channel B ahead of the reference trace. The size is
    // asserted because both entries are indexed below.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].contains(QStringLiteral("9 -> Subscript out of range")));
    EXPECT_TRUE(entries[0].contains(QStringLiteral("trace B counts 5000 samples")));
    EXPECT_TRUE(entries[1].contains(QStringLiteral("trace Ref5 counts -2 samples")));
    EXPECT_TRUE(ui().messages().isEmpty());
}

}  // namespace
}  // namespace trevio
