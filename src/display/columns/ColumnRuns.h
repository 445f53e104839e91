// The column road of long traces: a trace of many samples per device column
// reaches a raster target as what each column needs for its pixels (the
// first, last, least and greatest sample of the column's stretch), found by
// sample-scan kernels that take a whole stretch in one pass. The kernels
// work on 16-bit samples and on bytes read as 0..255; they give what a plain
// scan sample by sample gives.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace trevio {

// The samples of one trace: 16-bit elements, or bytes read as 0..255.
struct SampleView {
    const int16_t* i16 = nullptr;
    const uint8_t* u8 = nullptr;
    int64_t size = 0;

    static SampleView of(const std::vector<int16_t>& v) { return {v.data(), nullptr, int64_t(v.size())}; }
    static SampleView of(const std::vector<uint8_t>& v) { return {nullptr, v.data(), int64_t(v.size())}; }
    int at(int64_t k) const { return i16 ? i16[k] : u8[k]; }
};

// A range of sample values lo .. hi (empty when lo > hi), within the 16-bit
// codes or the empty {1, 0}.
struct ValueBand {
    int lo = 1, hi = 0;
    bool holds(int v) const { return v >= lo && v <= hi; }
};

// The sample values on either side of a region's two clip levels: below the
// upper one, above the lower one, and between them.
struct ClipBands {
    float top, bottom;
    ValueBand belowTop, aboveBottom, between;
};

namespace ColumnRuns {

// The least and greatest sample of s[i .. end) (end > i).
struct Extremes {
    int least, greatest;
};
Extremes extremes(const SampleView& s, int64_t i, int64_t end);

// The first k in [i, end) whose sample lies outside the band (end when
// none), with the least and greatest sample of s[i .. k) (meaningful when
// k > i).
struct BandScan {
    int64_t stop;
    int least, greatest;
};
BandScan scanBand(const SampleView& s, int64_t i, int64_t end, const ValueBand& band);

// The first k in [i, end) whose sample lies inside the band (end when none).
int64_t findInBand(const SampleView& s, int64_t i, int64_t end, const ValueBand& band);

// Whether the samples s[i .. k) of one device column can be taken as one:
// its last sample between the clip levels and no step straight from beyond
// one level to beyond the other, so that every trip beyond a level comes
// back between them inside the column. Gives their least and greatest.
bool wholeColumn(const SampleView& s, int64_t i, int64_t k, const ClipBands& clip, int& least, int& greatest);

// The (minimum, maximum) pairs s[i], s[i + 1], s[i + 2], … up to end (end −
// i even and > 0) as a region with clip levels draws them: a value beyond
// the band (the values between the levels) at the band's edge beyond it,
// lo − 1 or hi + 1, which stand for the level there, and a pair with neither
// value in the band left out. Gives whether any pair is drawn, whether the
// ranges of the drawn pairs are together the one range least .. greatest,
// each joined to the others by values they share (ranges that only meet, as
// 3 .. 5 and 6 .. 8, do not join; pairs over more than 16,384 values that
// are not each joined to the next may count as not joined), and then least
// and greatest.
//
// With gaps, ranges that do not join over at most 16,384 values are listed
// apart: gaps then holds, in order of value, each run of values no drawn
// range holds between least and greatest as the values held either side of
// it (below, above), least and greatest are those of the drawn ranges and
// gapsListed is set.
struct ValueGap {
    int below, above;
};
struct PairScan {
    int least, greatest;
    bool joined, drawn;
    bool gapsListed = false;
};
PairScan scanPairs(const SampleView& s, int64_t i, int64_t end, const ValueBand& band,
                   std::vector<ValueGap>* gaps = nullptr);

// The first k in [from, n) whose sample pair (a[k], b[k]) differs from the
// pair before it, or n; from is 1 or more.
int64_t firstChange(const int16_t* a, const int16_t* b, int64_t from, int64_t n);

// The first k in (from, last] with txOf(k) >= hi, or last + 1, for a txOf
// that grows with k and with txOf(from) < hi: from the guess outward in
// growing steps, then halving the interval. The points from .. k − 1 are
// those of the device column below hi.
template <typename TxOf>
int64_t columnEnd(const TxOf& txOf, int64_t from, int64_t guess, int64_t last, double hi) {
    int64_t below = from, above = last + 1;  // txOf(below) < hi; above: txOf >= hi or past last
    guess = std::clamp<int64_t>(guess, from + 1, last + 1);
    if (guess <= last && txOf(guess) < hi) {
        below = guess;
        for (int64_t step = 1; below + step <= last; step *= 2) {
            if (txOf(below + step) >= hi) {
                above = below + step;
                break;
            }
            below += step;
        }
    } else {
        above = guess;
        for (int64_t step = 1; above - step > from; step *= 2) {
            if (txOf(above - step) < hi) {
                below = above - step;
                break;
            }
            above -= step;
        }
    }
    while (above - below > 1) {
        const int64_t mid = below + (above - below) / 2;
        (txOf(mid) >= hi ? above : below) = mid;
    }
    return above;
}

// The boxes of (minimum, maximum) pairs i, i + 2, … up to end, box k from
// x(k) to x(k + 2), that begin and end in the device column of txOf(i) (a
// txOf that grows with k): the first pair after them. perPair: device
// columns per box, found on the first call when 0 and kept for the next.
template <typename TxOf>
int64_t pairsOfColumn(const TxOf& txOf, int64_t i, int64_t end, double& perPair) {
    // Box i + 2m ends at x(i + 2m + 2); the boxes 0 .. m − 1 end inside.
    const auto txAt = [&](int64_t m) { return txOf(i + 2 * m); };
    const int64_t boxesLeft = (end - i) / 2 + 1;
    const double tx = txAt(0), hi = std::floor(tx) + 1;
    if (perPair == 0) perPair = std::max(1e-12, (txOf(end + 2) - tx) / double(boxesLeft));
    const int64_t m = columnEnd(txAt, 0, int64_t((hi - tx) / perPair), boxesLeft, hi) - 1;
    return i + 2 * m;
}

}  // namespace ColumnRuns

}  // namespace trevio
