// The sample-scan kernels of the column road against a plain scan sample by
// sample: stretches of many lengths (not a multiple of any vector width,
// one sample, one pair), extremes and band crossings at either end and in
// the middle, 16-bit samples and bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "display/columns/ColumnRuns.h"
#include "display/canvas/PainterCanvas.h"
#include "display/canvas/PlotLayout.h"
#include "display/columns/TraceCache.h"
#include "display/columns/TraceRenderer.h"
#include "support/PlotCalls.h"

namespace trevio {
namespace {

// A trace's samples held as 16-bit elements or as bytes.
struct Samples {
    bool bytes;
    std::vector<int16_t> i16;
    std::vector<uint8_t> u8;
    SampleView view() const { return bytes ? SampleView::of(u8) : SampleView::of(i16); }
    int at(std::size_t k) const { return bytes ? u8[k] : i16[k]; }
    std::size_t size() const { return bytes ? u8.size() : i16.size(); }
};

enum class Shape { Noise, Wide, ExtremesAtEnds, SpikeFirst, SpikeMiddle, SpikeLast, Flat };

// n samples around 128 after `offset` leading ones, in the element type.
Samples make(bool bytes, Shape shape, int n, int offset, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(100, 156), wide(bytes ? 0 : -32768, bytes ? 255 : 32767);
    std::vector<int> v(std::size_t(n + offset));
    for (int& x : v) x = shape == Shape::Wide ? wide(random) : shape == Shape::Flat ? 128 : noise(random);
    const int low = bytes ? 0 : -30000, high = bytes ? 255 : 30000;
    if (n > 0) {
        int* s = v.data() + offset;
        switch (shape) {
        case Shape::ExtremesAtEnds: s[0] = low, s[n - 1] = high; break;
        case Shape::SpikeFirst: s[0] = high; break;
        case Shape::SpikeMiddle: s[n / 2] = low; break;
        case Shape::SpikeLast: s[n - 1] = high; break;
        default: break;
        }
    }
    Samples out{bytes, {}, {}};
    for (int x : v) bytes ? out.u8.push_back(uint8_t(x)) : out.i16.push_back(int16_t(x));
    return out;
}

const ValueBand kBands[] = {{1, 0}, {110, 150}, {-32768, 140}, {120, 32767}, {0, 255}, {-32768, 32767}};

struct Stretch {
    bool bytes;
    Shape shape;
    int n, offset;
};

std::vector<Stretch> stretches() {
    std::vector<Stretch> out;
    for (bool bytes : {false, true})
        for (Shape shape : {Shape::Noise, Shape::Wide, Shape::ExtremesAtEnds, Shape::SpikeFirst, Shape::SpikeMiddle,
                            Shape::SpikeLast, Shape::Flat})
            for (int n : {1, 2, 3, 7, 8, 15, 16, 17, 63, 64, 65, 66, 127, 129, 200, 1001})
                for (int offset : {0, 1, 5}) out.push_back({bytes, shape, n, offset});
    return out;
}

std::string name(const Stretch& c) {
    return std::string(c.bytes ? "u8" : "i16") + " shape " + std::to_string(int(c.shape)) + " n " +
           std::to_string(c.n) + " from " + std::to_string(c.offset);
}

TEST(ColumnRuns, ExtremesAndBandScansGiveWhatAPlainScanGives) {
    unsigned seed = 1;
    for (const Stretch& c : stretches()) {
        const Samples s = make(c.bytes, c.shape, c.n, c.offset, seed++);
        const int64_t i = c.offset, end = c.offset + c.n;
        SCOPED_TRACE(name(c));
        int least = s.at(std::size_t(i)), greatest = least;
        for (int64_t k = i; k < end; ++k) least = std::min(least, s.at(std::size_t(k))), greatest = std::max(greatest, s.at(std::size_t(k)));
        const ColumnRuns::Extremes e = ColumnRuns::extremes(s.view(), i, end);
        EXPECT_EQ(e.least, least);
        EXPECT_EQ(e.greatest, greatest);
        for (const ValueBand& band : kBands) {
            SCOPED_TRACE(testing::Message() << "band " << band.lo << ".." << band.hi);
            int64_t stop = i, in = i;
            int mn = INT32_MAX, mx = INT32_MIN;
            for (; stop < end && band.holds(s.at(std::size_t(stop))); ++stop)
                mn = std::min(mn, s.at(std::size_t(stop))), mx = std::max(mx, s.at(std::size_t(stop)));
            while (in < end && !band.holds(s.at(std::size_t(in)))) ++in;
            const ColumnRuns::BandScan scan = ColumnRuns::scanBand(s.view(), i, end, band);
            EXPECT_EQ(scan.stop, stop);
            if (stop > i) {
                EXPECT_EQ(scan.least, mn);
                EXPECT_EQ(scan.greatest, mx);
            }
            EXPECT_EQ(ColumnRuns::findInBand(s.view(), i, end, band), in);
        }
    }
}

TEST(ColumnRuns, WholeColumnGivesWhatAPlainScanGives) {
    // Clip bands as a region's levels leave them: the values below the upper
    // level, above the lower one, and between (some of them empty).
    const auto clipOf = [](ValueBand belowTop, ValueBand aboveBottom) {
        return ClipBands{0, 0, belowTop, aboveBottom,
                         ValueBand{std::max(belowTop.lo, aboveBottom.lo), std::min(belowTop.hi, aboveBottom.hi)}};
    };
    const ClipBands clips[] = {clipOf({-32768, 150}, {110, 32767}), clipOf({-32768, 140}, {125, 32767}),
                               clipOf({-32768, 32767}, {-32768, 32767}), clipOf({1, 0}, {120, 32767}),
                               clipOf({-32768, 130}, {1, 0}), clipOf({-32768, 255}, {0, 32767})};
    unsigned seed = 100;
    for (const Stretch& c : stretches()) {
        const Samples s = make(c.bytes, c.shape, c.n, c.offset, seed++);
        const int64_t i = c.offset, k = c.offset + c.n;
        SCOPED_TRACE(name(c));
        for (const ClipBands& clip : clips) {
            const auto above = [&](int v) { return !clip.belowTop.holds(v); };
            const auto below = [&](int v) { return !clip.aboveBottom.holds(v); };
            bool whole = clip.between.holds(s.at(std::size_t(k - 1)));
            int mn = s.at(std::size_t(i)), mx = mn;
            for (int64_t j = i; j < k; ++j) {
                const int v = s.at(std::size_t(j));
                mn = std::min(mn, v), mx = std::max(mx, v);
                if (j + 1 < k) {
                    const int w = s.at(std::size_t(j + 1));
                    if ((above(v) && below(w)) || (below(v) && above(w))) whole = false;
                }
            }
            int least = 0, greatest = 0;
            EXPECT_EQ(ColumnRuns::wholeColumn(s.view(), i, k, clip, least, greatest), whole);
            if (whole) {
                EXPECT_EQ(least, mn);
                EXPECT_EQ(greatest, mx);
            }
        }
    }
}

// Long columns of quiet samples between the levels with one step that may go
// straight from beyond one level to beyond the other, placed at either end,
// across the kernel's block edges or inside a block; the step's two values
// just far enough apart for it, or one code short; both orientations of the
// levels, and levels that leave no value between them.
TEST(ColumnRuns, WholeColumnFindsAStepAcrossBothLevelsAnywhereInALongColumn) {
    struct Levels {
        ValueBand belowTop, aboveBottom;
        int beyondTop, beyondBottom;  // the nearest values beyond each level
    };
    const Levels levels[] = {{{-32768, 150}, {110, 32767}, 151, 109},
                             {{100, 32767}, {-32768, 160}, 99, 161},
                             {{-32768, 130}, {131, 32767}, 131, 130}};
    const auto clipOf = [](ValueBand belowTop, ValueBand aboveBottom) {
        return ClipBands{0, 0, belowTop, aboveBottom,
                         ValueBand{std::max(belowTop.lo, aboveBottom.lo), std::min(belowTop.hi, aboveBottom.hi)}};
    };
    unsigned seed = 1700;
    for (const bool bytes : {false, true})
        for (const Levels& l : levels)
            for (const int n : {600, 1025, 1537, 5000})
                for (const int at : {-1, 0, 510, 511, 512, 513, 1023, 1024, n / 2, n - 3, n - 2})
                    for (const int shortBy : {0, 1})
                        for (const bool down : {false, true}) {
                            if (at >= n - 1) continue;
                            const ClipBands clip = clipOf(l.belowTop, l.aboveBottom);
                            std::mt19937 random(seed++);
                            const int middle = clip.between.lo <= clip.between.hi
                                                   ? (clip.between.lo + clip.between.hi) / 2
                                                   : 130;
                            std::uniform_int_distribution<int> quiet(middle - 3, middle + 3);
                            std::vector<int> v(static_cast<std::size_t>(n));
                            for (int& x : v) x = quiet(random);
                            if (at >= 0) {
                                // The step, one code short of it when asked.
                                int a = l.beyondTop, b = l.beyondBottom;
                                (l.beyondTop > l.beyondBottom ? a : b) -= shortBy;
                                if (down) std::swap(a, b);
                                v[std::size_t(at)] = a;
                                v[std::size_t(at + 1)] = b;
                            }
                            Samples s{bytes, {}, {}};
                            for (int x : v) bytes ? s.u8.push_back(uint8_t(x)) : s.i16.push_back(int16_t(x));
                            SCOPED_TRACE(testing::Message() << (bytes ? "u8" : "i16") << " levels "
                                                            << l.beyondTop << "/" << l.beyondBottom << " n " << n
                                                            << " at " << at << " short " << shortBy << " down "
                                                            << down);
                            const auto above = [&](int x) { return !clip.belowTop.holds(x); };
                            const auto below = [&](int x) { return !clip.aboveBottom.holds(x); };
                            bool whole = clip.between.holds(v.back());
                            for (int j = 0; j + 1 < n; ++j)
                                if ((above(v[j]) && below(v[j + 1])) || (below(v[j]) && above(v[j + 1])))
                                    whole = false;
                            int least = 0, greatest = 0;
                            EXPECT_EQ(ColumnRuns::wholeColumn(s.view(), 0, n, clip, least, greatest), whole);
                            if (whole) {
                                EXPECT_EQ(least, *std::min_element(v.begin(), v.end()));
                                EXPECT_EQ(greatest, *std::max_element(v.begin(), v.end()));
                            }
                        }
}

// Pairs whose ranges join, meet without a shared value, or lie apart, in
// any order, inside a band, held at its edges or left out: the kernel
// against the drawn ranges' overlaps taken two at a time.
TEST(ColumnRuns, PairScanGivesWhetherThePairsJoin) {
    unsigned seed = 200;
    for (const Stretch& c : stretches()) {
        for (const int spread : {0, 1, 3, 40}) {
            Samples s = make(c.bytes, c.shape, c.n + (c.n % 2), c.offset, seed++);
            const int64_t i = c.offset, end = c.offset + c.n + (c.n % 2);
            // Each pair's second value a little past its first (either way
            // round), or anywhere with the widest spread.
            std::mt19937 random(seed);
            std::uniform_int_distribution<int> by(-spread, spread);
            for (int64_t m = i; m + 1 < end; m += 2) {
                const int v = std::clamp(s.at(std::size_t(m)) + by(random), c.bytes ? 0 : -32768, c.bytes ? 255 : 32767);
                c.bytes ? void(s.u8[std::size_t(m + 1)] = uint8_t(v)) : void(s.i16[std::size_t(m + 1)] = int16_t(v));
            }
            SCOPED_TRACE(testing::Message() << name(c) << " spread " << spread);
            for (const ValueBand& band : kBands) {
                SCOPED_TRACE(testing::Message() << "band " << band.lo << ".." << band.hi);
                // The drawn ranges: values beyond the band at its edge, pairs
                // with neither value in it left out.
                struct Range {
                    int lo, hi;
                };
                std::vector<Range> ranges;
                for (int64_t m = i; m + 1 < end; m += 2) {
                    const int a = s.at(std::size_t(m)), b = s.at(std::size_t(m + 1));
                    if (!band.holds(a) && !band.holds(b)) continue;
                    const auto held = [&](int v) { return std::clamp(v, band.lo - 1, band.hi + 1); };
                    ranges.push_back({held(std::min(a, b)), held(std::max(a, b))});
                }
                const ColumnRuns::PairScan scan = ColumnRuns::scanPairs(s.view(), i, end, band);
                EXPECT_EQ(scan.drawn, !ranges.empty());
                if (ranges.empty()) continue;
                // The ranges reached from the first through shared values.
                std::vector<bool> reached(ranges.size(), false);
                reached[0] = true;
                for (bool grew = true; grew;) {
                    grew = false;
                    for (std::size_t a = 0; a < ranges.size(); ++a)
                        for (std::size_t b = 0; b < ranges.size(); ++b)
                            if (reached[a] && !reached[b] && ranges[a].lo <= ranges[b].hi &&
                                ranges[b].lo <= ranges[a].hi)
                                reached[b] = grew = true;
                }
                int least = ranges[0].lo, greatest = ranges[0].hi;
                for (const Range& r : ranges) least = std::min(least, r.lo), greatest = std::max(greatest, r.hi);
                const bool joined = std::all_of(reached.begin(), reached.end(), [](bool b) { return b; });
                // Ranges of more than 16,384 values may count as not joined.
                if (greatest - least >= 16383 && !scan.joined) continue;
                EXPECT_EQ(scan.joined, joined);
                if (joined) {
                    EXPECT_EQ(scan.least, least);
                    EXPECT_EQ(scan.greatest, greatest);
                }
            }
        }
    }
}

// Long stretches of many pairs over few values, as a device column of a long
// min/max record holds: pairs all inside the band or some beyond it, joined,
// with one gap in the values (two clusters), or with one pair standing
// apart; against the ranges swept in order of their least value.
TEST(ColumnRuns, PairScanOfManyPairsOverFewValues) {
    unsigned seed = 900;
    for (const bool bytes : {false, true})
        for (const int n : {4000, 20002, 100000})
            for (const int form : {0, 1, 2})
                for (const ValueBand band : {ValueBand{0, 255}, ValueBand{110, 150}}) {
                    SCOPED_TRACE(testing::Message() << (bytes ? "u8" : "i16") << " n " << n << " form " << form
                                                    << " band " << band.lo << ".." << band.hi);
                    std::mt19937 random(seed++);
                    std::uniform_int_distribution<int> centre(100, 156), by(0, 6);
                    Samples s{bytes, {}, {}};
                    for (int k = 0; k < n; k += 2) {
                        int lo = centre(random);
                        // Two clusters: nothing between 126 and 131.
                        if (form == 1) lo = lo < 128 ? std::min(lo, 120) : std::max(lo, 131);
                        int hi = lo + by(random);
                        if (form == 1 && lo <= 120) hi = std::min(hi, 125);
                        // One pair far from the others.
                        if (form == 2 && k == n / 4 * 2) lo = hi = 200;
                        for (const int v : {lo, hi}) bytes ? s.u8.push_back(uint8_t(v)) : s.i16.push_back(int16_t(v));
                    }
                    std::vector<std::pair<int, int>> ranges;
                    for (int k = 0; k + 1 < n; k += 2) {
                        const int a = s.at(std::size_t(k)), b = s.at(std::size_t(k + 1));
                        if (!band.holds(a) && !band.holds(b)) continue;
                        const auto held = [&](int v) { return std::clamp(v, band.lo - 1, band.hi + 1); };
                        ranges.push_back({held(std::min(a, b)), held(std::max(a, b))});
                    }
                    std::sort(ranges.begin(), ranges.end());
                    bool joined = true;
                    int covered = ranges.front().second;
                    for (const auto& [lo, hi] : ranges) {
                        if (lo > covered) joined = false;
                        covered = std::max(covered, hi);
                    }
                    const ColumnRuns::PairScan scan = ColumnRuns::scanPairs(s.view(), 0, n, band);
                    EXPECT_TRUE(scan.drawn);
                    EXPECT_EQ(scan.joined, joined);
                    EXPECT_EQ(joined, form == 0 || (form == 2 && band.hi < 200));
                    if (joined) {
                        EXPECT_EQ(scan.least, ranges.front().first);
                        EXPECT_EQ(scan.greatest, covered);
                    }
                }
}

// The gaps between drawn ranges that do not join, against the ranges swept
// in order of their least value: pairs over a few values, just over and
// under 256, thousands, and the whole 16-bit range (int16 extremes
// included), in blocks of pairs that share values, chain along a slope, or
// jump; every stretch length from one pair up.
TEST(ColumnRuns, PairScanListsTheGapsBetweenRangesApart) {
    unsigned seed = 1300;
    struct Form {
        int width, step, jumpEvery;
    };
    // width: the values a pair's centre wanders over; step: how far a
    // pair's centre moves from the one before (0: anywhere in the width).
    const Form forms[] = {{20, 0, 0},    {250, 3, 0},    {256, 0, 0},    {257, 0, 0},   {300, 1, 50},
                          {4000, 2, 97}, {16000, 5, 0},  {65535, 0, 0},  {40, 1, 7},    {255, 9, 0}};
    for (const bool bytes : {false, true})
        for (const Form& form : forms)
            for (const int pairs : {1, 2, 3, 63, 64, 65, 129, 700, 5000})
                for (const ValueBand band : {ValueBand{-32768, 32767}, ValueBand{100, 180}, ValueBand{0, 255}}) {
                    if (bytes && form.width > 256) continue;
                    SCOPED_TRACE(testing::Message() << (bytes ? "u8" : "i16") << " width " << form.width << " step "
                                                    << form.step << " pairs " << pairs << " band " << band.lo << ".."
                                                    << band.hi);
                    std::mt19937 random(seed++);
                    const int low = bytes ? 0 : form.width >= 65535 ? -32768 : 100, high = low + form.width;
                    std::uniform_int_distribution<int> anywhere(low, high), by(0, 3), coin(0, 1);
                    Samples s{bytes, {}, {}};
                    int centre = low;
                    for (int k = 0; k < pairs; ++k) {
                        centre = form.step == 0 ? anywhere(random) : centre + form.step;
                        if (centre > high) centre = low;
                        int v = centre;
                        if (form.jumpEvery && k % form.jumpEvery == 0) v = std::min(high, v + 60);
                        const int a = std::clamp(v, bytes ? 0 : -32768, bytes ? 255 : 32767);
                        const int b = std::clamp(v + by(random), bytes ? 0 : -32768, bytes ? 255 : 32767);
                        for (const int x : coin(random) ? std::array<int, 2>{a, b} : std::array<int, 2>{b, a})
                            bytes ? s.u8.push_back(uint8_t(x)) : s.i16.push_back(int16_t(x));
                    }
                    std::vector<std::pair<int, int>> ranges;
                    for (int k = 0; k < pairs; ++k) {
                        const int a = s.at(std::size_t(2 * k)), b = s.at(std::size_t(2 * k + 1));
                        if (!band.holds(a) && !band.holds(b)) continue;
                        const auto held = [&](int v) { return std::clamp(v, band.lo - 1, band.hi + 1); };
                        ranges.push_back({held(std::min(a, b)), held(std::max(a, b))});
                    }
                    std::vector<ColumnRuns::ValueGap> gaps{{7, 8}};
                    const ColumnRuns::PairScan scan = ColumnRuns::scanPairs(s.view(), 0, 2 * pairs, band, &gaps);
                    EXPECT_EQ(scan.drawn, !ranges.empty());
                    if (ranges.empty()) {
                        EXPECT_TRUE(gaps.empty());
                        continue;
                    }
                    std::sort(ranges.begin(), ranges.end());
                    std::vector<std::pair<int, int>> want;
                    int covered = ranges.front().second;
                    for (const auto& [lo, hi] : ranges) {
                        if (lo > covered) want.push_back({covered, lo});
                        covered = std::max(covered, hi);
                    }
                    const int least = ranges.front().first, greatest = covered;
                    if (greatest - least >= 16384 && !scan.joined && !scan.gapsListed) continue;
                    EXPECT_EQ(scan.joined, want.empty());
                    EXPECT_EQ(scan.gapsListed, !want.empty());
                    EXPECT_EQ(scan.least, least);
                    EXPECT_EQ(scan.greatest, greatest);
                    std::vector<std::pair<int, int>> got;
                    for (const ColumnRuns::ValueGap& g : gaps) got.push_back({g.below, g.above});
                    EXPECT_EQ(got, want);
                }
}

// A pair left out (neither value in the band) whose range spans the band
// joins nothing: a block of pairs that share values with it but lie apart
// from all pairs drawn before stays apart from them.
TEST(ColumnRuns, PairScanJoinsNothingThroughAPairLeftOut) {
    for (const int blocks : {1, 2, 5})
        for (const int leftOutAt : {63, 64, 127, 128}) {
            std::vector<int16_t> s;
            for (int k = 0; k <= leftOutAt + 64 * blocks; ++k) {
                const std::array<int16_t, 2> pair = k == leftOutAt ? std::array<int16_t, 2>{50, 250}
                                                    : k <= leftOutAt ? std::array<int16_t, 2>{110, 112}
                                                                     : std::array<int16_t, 2>{150, 151};
                s.insert(s.end(), pair.begin(), pair.end());
            }
            SCOPED_TRACE(testing::Message() << blocks << " " << leftOutAt);
            std::vector<ColumnRuns::ValueGap> gaps;
            const ColumnRuns::PairScan scan =
                ColumnRuns::scanPairs(SampleView::of(s), 0, int64_t(s.size()), ValueBand{100, 180}, &gaps);
            EXPECT_TRUE(scan.drawn);
            EXPECT_FALSE(scan.joined);
            ASSERT_EQ(gaps.size(), 1u);
            EXPECT_EQ(gaps[0].below, 112);
            EXPECT_EQ(gaps[0].above, 150);
        }
}

// The first sample of the next device column, for columns of one sample,
// of many, and a stretch that ends inside a column.
TEST(ColumnRuns, ColumnEndIsTheFirstPointOfTheNextColumn) {
    for (const double perSample : {1.0, 0.999, 0.25, 0.001, 3.0}) {
        const auto txOf = [&](int64_t k) { return 0.3 + double(k) * perSample; };
        for (int64_t from : {0, 1, 17, 999}) {
            for (int64_t last : {from, from + 1, from + 5, int64_t(5000)}) {
                if (last < from) continue;
                const double hi = std::floor(txOf(from)) + 1;
                int64_t want = from + 1;
                while (want <= last && txOf(want) < hi) ++want;
                for (int64_t guess : {from, from + 1, from + 3, from + 4000}) {
                    SCOPED_TRACE(testing::Message() << perSample << " " << from << " " << last << " " << guess);
                    EXPECT_EQ(ColumnRuns::columnEnd(txOf, from, guess, last, hi), want);
                }
            }
        }
    }
}

// The boxes of pairs that lie in the device column of their first: none
// when a box reaches the next column, one, many, and all up to the last.
TEST(ColumnRuns, PairsOfColumnEndWithTheLastBoxInsideTheColumn) {
    for (const double perSample : {1.0, 0.6, 0.25, 0.001, 3.0})
        for (const int64_t i : {0, 2, 18, 1000})
            for (const int64_t end : {i, i + 2, i + 10, int64_t(6000)}) {
                const auto txOf = [&](int64_t k) { return 0.3 + double(k) * perSample; };
                const double hi = std::floor(txOf(i)) + 1;
                int64_t want = i;
                while (want <= end && txOf(want + 2) < hi) want += 2;
                SCOPED_TRACE(testing::Message() << perSample << " " << i << " " << end);
                double perPair = 0;
                EXPECT_EQ(ColumnRuns::pairsOfColumn(txOf, i, end, perPair), want);
                EXPECT_EQ(ColumnRuns::pairsOfColumn(txOf, i, end, perPair), want);
            }
}

// Runs of repeated sample pairs of the X/Y figure ending at either end, in
// the middle, in one channel or the other, or not at all.
TEST(ColumnRuns, FirstChangeIsTheFirstPairThatDiffersFromTheOneBefore) {
    for (const int n : {2, 3, 8, 9, 64, 65, 66, 130, 1000})
        for (const int from : {1, 2, 7})
            for (const int at : {-1, 0, 1, n / 2, n - 2, n - 1})
                for (const bool inB : {false, true}) {
                    if (from >= n) continue;
                    std::vector<int16_t> a(std::size_t(n), 7), b(std::size_t(n), -3);
                    if (at >= 0) (inB ? b : a)[std::size_t(at)] = 8;
                    int64_t want = from;
                    while (want < n && a[std::size_t(want)] == a[std::size_t(want - 1)] &&
                           b[std::size_t(want)] == b[std::size_t(want - 1)])
                        ++want;
                    SCOPED_TRACE(testing::Message() << n << " " << from << " " << at << " " << inB);
                    EXPECT_EQ(ColumnRuns::firstChange(a.data(), b.data(), from, n), want);
                }
}

// ---------------------------------------------------------------- kept drawings

TraceDrawingKey keyOf(const void* samples, uint64_t generation, float step) {
    TraceDrawingKey k;
    k.samples = samples;
    k.size = 100;
    k.generation = generation;
    k.placing.step = step;
    return k;
}

TraceDrawing drawingOf(float x) {
    TraceDrawing d;
    const float xs[] = {x, x + 1}, ys[] = {0, 1};
    d.pointRun(xs, ys);
    return d;
}

// A cache gives the drawing kept under an equal key only; it keeps the two
// latest keys, and a drawing of a newer generation of samples drops those
// of older ones.
TEST(TraceCache, GivesTheDrawingOfAnEqualKeyOnly) {
    const int16_t a[1] = {}, b[1] = {};
    TraceCache cache;
    EXPECT_EQ(cache.find(keyOf(a, 1, 1)), nullptr);
    cache.keep(keyOf(a, 1, 1), drawingOf(1));
    EXPECT_NE(cache.find(keyOf(a, 1, 1)), nullptr);
    EXPECT_EQ(cache.find(keyOf(b, 1, 1)), nullptr);
    EXPECT_EQ(cache.find(keyOf(a, 2, 1)), nullptr);
    EXPECT_EQ(cache.find(keyOf(a, 1, 2)), nullptr);
    cache.keep(keyOf(a, 1, 2), drawingOf(2));
    EXPECT_NE(cache.find(keyOf(a, 1, 1)), nullptr);  // the latest used again
    cache.keep(keyOf(a, 1, 3), drawingOf(3));
    EXPECT_NE(cache.find(keyOf(a, 1, 1)), nullptr);
    EXPECT_NE(cache.find(keyOf(a, 1, 3)), nullptr);
    EXPECT_EQ(cache.find(keyOf(a, 1, 2)), nullptr);
    cache.keep(keyOf(a, 2, 1), drawingOf(4));
    EXPECT_NE(cache.find(keyOf(a, 2, 1)), nullptr);
    EXPECT_EQ(cache.find(keyOf(a, 1, 1)), nullptr);
    EXPECT_EQ(cache.find(keyOf(a, 1, 3)), nullptr);
}

// The signal area of a long trace drawn with a cache on a raster target:
// the repaint draws what was kept, without reading the samples (a sample
// changed behind the cache's back does not show), until the samples are
// marked changed; a trace drawn without a cache reads its samples every
// time. Lines and min/max records.
TEST(TraceCache, RepaintDrawsTheKeptDrawingUntilTheSamplesChange) {
    for (const bool minMax : {false, true}) {
        SCOPED_TRACE(minMax ? "min/max" : "line");
        const int n = 1 << 20;
        std::vector<int16_t> samples(std::size_t(n) + 3, 128);
        for (int k = 0; k < n; ++k) samples[std::size_t(k)] = int16_t(128 + (k / 5000) % 40);
        if (minMax)
            for (int k = 0; k + 1 < n; k += 2) samples[std::size_t(k)] = int16_t(samples[std::size_t(k)] - 3);
        TraceView view = channelOneView(SampleView::of(samples), n);
        view.record.boSignal_DatenMinMax = minMax;
        view.color = 0x0000FF00;
        PaintParams context;
        context.dTimebase_A = 1e-3;
        PlotLayout layout = computePlotLayout();
        const auto draw = [&](TraceCache* cache) {
            view.cache = cache;
            ImageCanvas c(QSize(613, 444), 0x00FFFFFF);
            c.Scale(-50, 2533, 4950, -26);
            EXPECT_FALSE(drawTrace(c, TraceForm::SignalArea, view, context, layout));
            return c.image().copy();
        };
        TraceCache cache;
        const QImage first = draw(&cache);
        EXPECT_EQ(draw(&cache), first);
        // A spike far above the others, inside the area, in the middle of
        // the record.
        for (int k = n / 2; k < n / 2 + 8; ++k) samples[std::size_t(k)] = 215;
        const QImage spiked = draw(nullptr);
        EXPECT_NE(spiked, first);
        EXPECT_EQ(draw(&cache), first);
        samplesChanged();
        EXPECT_EQ(draw(&cache), spiked);
        EXPECT_EQ(draw(&cache), spiked);
    }
}

}  // namespace
}  // namespace trevio
