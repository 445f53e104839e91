#include "display/columns/ColumnRuns.h"

#include <limits>
#include <vector>

namespace trevio::ColumnRuns {

namespace {

// The kernels take the samples a block at a time: the loops inside a block
// have a fixed length and no exit, which the compiler turns into vector
// instructions; a block with a sample that ends the scan is taken again one
// sample at a time. Both element types are compared as 16-bit values.
constexpr int64_t kBlock = 64;
constexpr int64_t kShortBlock = 16, kLongBlock = 512;
// The pairs the pair scan takes in one block.
constexpr int64_t kPairBlock = 64;
// The blocks of pairs the pair scan passes over together where it may.
constexpr int64_t kSkipBlocks = 8;
// The widest value range whose pairs are taken apart one value at a time.
constexpr int kReachLimit = 1 << 14;

int16_t code(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

template <typename T>
Extremes extremesOf(const T* p, int64_t i, int64_t end) {
    int16_t mn = std::numeric_limits<int16_t>::max(), mx = std::numeric_limits<int16_t>::min();
    for (int64_t k = i; k < end; ++k) {
        const int16_t v = p[k];
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    }
    return {mn, mx};
}

template <typename T>
BandScan scanBandOf(const T* p, int64_t i, int64_t end, const ValueBand& band) {
    const int16_t lo = code(band.lo), hi = code(band.hi);
    int16_t mn = std::numeric_limits<int16_t>::max(), mx = std::numeric_limits<int16_t>::min();
    if (band.lo <= band.hi) {
        // Blocks that double while the samples stay in the band, back to
        // the shortest at a block that leaves it: short stretches between
        // trips beyond a level cost little, long ones fold the lanes seldom.
        int64_t length = kShortBlock;
        for (;;) {
            if (i + length > end) {
                if (length == kShortBlock) break;
                length = kShortBlock;
                continue;
            }
            // The block leaves the band when its least or greatest does.
            int16_t bmn = std::numeric_limits<int16_t>::max(), bmx = std::numeric_limits<int16_t>::min();
            for (int64_t k = i; k < i + length; ++k) {
                const int16_t v = p[k];
                bmn = std::min(bmn, v);
                bmx = std::max(bmx, v);
            }
            if (bmn < lo || bmx > hi) {
                if (length == kShortBlock) break;
                length = kShortBlock;
                continue;
            }
            mn = std::min(mn, bmn);
            mx = std::max(mx, bmx);
            i += length;
            length = std::min(2 * length, kLongBlock);
        }
    }
    int rmn = mn, rmx = mx;
    for (; i < end; ++i) {
        const int v = p[i];
        if (!band.holds(v)) break;
        rmn = std::min(rmn, v);
        rmx = std::max(rmx, v);
    }
    return {i, rmn, rmx};
}

template <typename T>
int64_t findInBandOf(const T* p, int64_t i, int64_t end, const ValueBand& band) {
    if (band.lo > band.hi) return end;
    const int16_t lo = code(band.lo), hi = code(band.hi);
    for (; i + kBlock <= end; i += kBlock) {
        int16_t in = 0;
        for (int64_t k = i; k < i + kBlock; ++k) {
            const int16_t v = p[k];
            in |= int16_t(v >= lo) & int16_t(v <= hi);
        }
        if (in) break;
    }
    for (; i < end; ++i)
        if (band.holds(p[i])) break;
    return i;
}

// The least |w − v| of a value v beyond the upper level (outside belowTop)
// and a value w beyond the lower one (outside aboveBottom); 0 when they
// share a value.
int leastJump(const ClipBands& clip) {
    constexpr int kLeast = std::numeric_limits<int16_t>::min(), kGreatest = std::numeric_limits<int16_t>::max();
    struct Range {
        int lo, hi;
    };
    // The codes outside a band: up to two ranges.
    const auto outside = [&](const ValueBand& b, Range* out) {
        if (b.lo > b.hi) {
            out[0] = {kLeast, kGreatest};
            return 1;
        }
        int n = 0;
        if (b.lo > kLeast) out[n++] = {kLeast, b.lo - 1};
        if (b.hi < kGreatest) out[n++] = {b.hi + 1, kGreatest};
        return n;
    };
    Range up[2], down[2];
    const int nu = outside(clip.belowTop, up), nd = outside(clip.aboveBottom, down);
    int least = std::numeric_limits<int>::max();
    for (int a = 0; a < nu; ++a)
        for (int b = 0; b < nd; ++b) {
            const int gap = std::max(up[a].lo - down[b].hi, down[b].lo - up[a].hi);
            least = std::min(least, std::max(gap, 0));
        }
    return least;
}

template <typename T>
bool wholeColumnOf(const T* p, int64_t i, int64_t k, const ClipBands& clip, int& least, int& greatest) {
    if (k <= i || !clip.between.holds(p[k - 1])) return false;
    // A value lies beyond the upper level when it is outside belowTop, beyond
    // the lower one when outside aboveBottom (an empty band: every value).
    const int16_t tLo = code(clip.belowTop.lo), tHi = code(clip.belowTop.hi);
    const int16_t bLo = code(clip.aboveBottom.lo), bHi = code(clip.aboveBottom.hi);
    const bool noneBelowTop = clip.belowTop.lo > clip.belowTop.hi;
    const bool noneAboveBottom = clip.aboveBottom.lo > clip.aboveBottom.hi;
    const auto above = [&](int16_t v) { return int16_t(noneBelowTop | (v < tLo) | (v > tHi)); };
    const auto below = [&](int16_t v) { return int16_t(noneAboveBottom | (v < bLo) | (v > bHi)); };
    // The least distance between a value beyond one level and one beyond
    // the other: samples closer together than that make no such step.
    const int reach = leastJump(clip);
    int16_t mn = p[i], mx = mn, jump = 0;
    int64_t j = i;
    // Sample j against sample j + 1, for j up to k − 2: a block's steps are
    // looked at only when its values are that far apart.
    for (; j + kLongBlock + 1 <= k; j += kLongBlock) {
        int16_t bmn = p[j + kLongBlock], bmx = bmn;
        for (int64_t m = j; m < j + kLongBlock; ++m) {
            const int16_t v = p[m];
            bmn = std::min(bmn, v);
            bmx = std::max(bmx, v);
        }
        mn = std::min(mn, bmn);
        mx = std::max(mx, bmx);
        if (int(bmx) - int(bmn) < reach) continue;
        for (int64_t m = j; m < j + kLongBlock; ++m) {
            const int16_t v = p[m], w = p[m + 1];
            jump |= int16_t((above(v) & below(w)) | (below(v) & above(w)));
        }
        if (jump) return false;
    }
    for (; j < k; ++j) {
        const int16_t v = p[j];
        mn = std::min(mn, v);
        mx = std::max(mx, v);
        if (j + 1 < k) {
            const int16_t w = p[j + 1];
            if ((above(v) & below(w)) | (below(v) & above(w))) return false;
        }
    }
    least = mn;
    greatest = mx;
    return true;
}

// The steps between neighbouring values v and v + 1 (v − base below 256)
// as a set of 256 bits, four words.
constexpr int kStepSet = 256;
struct Steps {
    uint64_t w[4];
};

// below[n]: the steps under n, 0 .. n − 1 (n up to 256).
const Steps* stepsBelow() {
    static const std::vector<Steps> below = [] {
        std::vector<Steps> t(kStepSet + 1);
        for (int n = 0; n <= kStepSet; ++n)
            for (int w = 0; w < 4; ++w) {
                const int bits = std::clamp(n - 64 * w, 0, 64);
                t[std::size_t(n)].w[w] = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
            }
        return t;
    }();
    return below.data();
}

// The pair scan over values base .. base + 256 at most: the ranges, as
// drawn, join when together they cover every step between their least and
// greatest value (a range lo .. hi covers the steps lo .. hi − 1, so that
// ranges which only meet leave the step between them open). While the steps
// between the least and greatest so far are all covered, a block of pairs
// inside the band adds nothing when it lies between them, and covers the
// steps of its own least .. greatest when each of its pairs shares a value
// with the one before it (the first with the last pair before the block,
// a pair drawn).
template <typename T>
PairScan joinedBySteps(const T* p, int64_t i, int64_t end, const ValueBand& band, int base,
                       std::vector<ValueGap>* gaps) {
    const Steps* const below = stepsBelow();
    const int edgeLo = band.lo - 1, edgeHi = band.hi + 1;
    // The steps covered, and the values of ranges of one value (below the
    // 256th above base, the greatest there can be).
    uint64_t covered[4] = {0, 0, 0, 0}, points[4] = {0, 0, 0, 0};
    const auto cover = [&](int lo, int hi) {
        const Steps& h = below[hi - base];
        const Steps& l = below[lo - base];
        for (int w = 0; w < 4; ++w) covered[w] |= h.w[w] & ~l.w[w];
    };
    const auto point = [&](int v) {
        const unsigned k = unsigned(v - base);
        if (k < unsigned(kStepSet)) points[k / 64] |= uint64_t(1) << (k % 64);
    };
    int least = std::numeric_limits<int>::max(), greatest = std::numeric_limits<int>::min();
    bool whole = true;  // every step from least to greatest covered
    int lastX = std::numeric_limits<int>::min(), lastY = 0;  // the last pair taken one by one
    const int64_t pairs = (end - i) / 2;
    int16_t lo[kPairBlock + 1], hi[kPairBlock + 1];
    int64_t retryAt = 0;
    for (int64_t j = 0; j < pairs; j += kPairBlock) {
        // Long stretches inside the covered values: several blocks looked at
        // together (after a stretch that was not, block by block to its end).
        while (j >= retryAt && whole && least <= greatest && j + kSkipBlocks * kPairBlock <= pairs) {
            const T* const q = p + i + 2 * j;
            int16_t mn = std::numeric_limits<int16_t>::max(), mx = std::numeric_limits<int16_t>::min();
            for (int64_t k = 0; k < 2 * kSkipBlocks * kPairBlock; ++k) {
                mn = std::min<int16_t>(mn, q[k]);
                mx = std::max<int16_t>(mx, q[k]);
            }
            if (!(band.holds(mn) && band.holds(mx) && mn >= least && mx <= greatest)) {
                retryAt = j + kSkipBlocks * kPairBlock;
                break;
            }
            j += kSkipBlocks * kPairBlock;
        }
        if (j >= pairs) break;
        const int64_t n = std::min(kPairBlock, pairs - j);
        const T* const b = p + i + 2 * j;
        if (whole && n == kPairBlock) {
            int16_t mn = std::numeric_limits<int16_t>::max(), mx = std::numeric_limits<int16_t>::min();
            for (int64_t k = 0; k < 2 * kPairBlock; ++k) {
                mn = std::min<int16_t>(mn, b[k]);
                mx = std::max<int16_t>(mx, b[k]);
            }
            // The pair before the block (or the block's first), which must
            // be drawn itself to join the block to the pairs before it.
            const T* const before = j > 0 ? b - 2 : b;
            const bool inBand = band.holds(mn) && band.holds(mx);
            if (inBand && mn >= least && mx <= greatest) continue;
            if (inBand && (band.holds(before[0]) || band.holds(before[1]))) {
                lo[0] = std::min<int16_t>(before[0], before[1]);
                hi[0] = std::max<int16_t>(before[0], before[1]);
                for (int64_t k = 0; k < kPairBlock; ++k) {
                    lo[k + 1] = std::min<int16_t>(b[2 * k], b[2 * k + 1]);
                    hi[k + 1] = std::max<int16_t>(b[2 * k], b[2 * k + 1]);
                }
                int16_t apart = 0;
                for (int64_t k = 0; k < kPairBlock; ++k)
                    apart |= int16_t(lo[k + 1] > hi[k]) | int16_t(lo[k] > hi[k + 1]);
                if (apart == 0) {
                    least = std::min<int>(least, mn);
                    greatest = std::max<int>(greatest, mx);
                    cover(least, greatest);
                    continue;
                }
            }
        }
        // Pairs between the least and greatest before the block, when all
        // steps between those are covered, add nothing.
        const int inLo = whole ? least : 1, inHi = whole ? greatest : 0;
        for (int64_t k = 0; k < n; ++k) {
            const int x = b[2 * k], y = b[2 * k + 1];
            // Nor does a pair as the one before it; a pair with neither
            // value in the band draws nothing.
            if ((x >= inLo && x <= inHi && y >= inLo && y <= inHi) || (x == lastX && y == lastY) ||
                (!band.holds(x) && !band.holds(y)))
                continue;
            lastX = x;
            lastY = y;
            const int l = std::clamp(std::min(x, y), edgeLo, edgeHi), h = std::clamp(std::max(x, y), edgeLo, edgeHi);
            cover(l, h);
            if (l == h) point(l);
            least = std::min(least, l);
            greatest = std::max(greatest, h);
        }
        if (least <= greatest) {
            const Steps& h = below[greatest - base];
            const Steps& l = below[least - base];
            uint64_t open = 0;
            for (int w = 0; w < 4; ++w) open |= (h.w[w] & ~l.w[w]) & ~covered[w];
            whole = open == 0;
        }
    }
    if (least > greatest) return {0, 0, false, false};
    if (whole) return {least, greatest, true, true};
    if (!gaps) return {0, 0, false, true};
    // The runs of open steps (step v open: the values v and v + 1 held by
    // no one range), each ending at a value held by a range of its own.
    const auto bit = [&](const uint64_t* set, int v) { return ((set[(v - base) / 64] >> ((v - base) % 64)) & 1) != 0; };
    for (int v = least; v < greatest; ++v) {
        if (bit(covered, v)) continue;
        const int from = v++;
        while (v < greatest && !bit(covered, v) && !bit(points, v)) ++v;
        gaps->push_back({from, v});
        --v;
    }
    return {least, greatest, false, true, true};
}

template <typename T>
PairScan scanPairsOf(const T* p, int64_t i, int64_t end, const ValueBand& band, std::vector<ValueGap>* gaps) {
    if (gaps) gaps->clear();
    if (band.lo > band.hi) return {0, 0, false, false};
    {
        // Values over at most 256 steps, held at the band's edges.
        const Extremes e = extremesOf(p, i, end);
        const int base = std::clamp(e.least, band.lo - 1, band.hi + 1);
        if (std::clamp(e.greatest, band.lo - 1, band.hi + 1) - base <= kStepSet)
            return joinedBySteps(p, i, end, band, base, gaps);
    }
    int16_t mn = std::min<int16_t>(p[i], p[i + 1]), mx = std::max<int16_t>(p[i], p[i + 1]);
    int16_t apart = 0;
    // Pair j against pair j + 1, a block of pairs at a time: their least and
    // greatest values first (lo[0], hi[0]: the last pair of the block
    // before), then each against the one before it.
    const int64_t pairs = (end - i) / 2;
    int64_t j = 0;
    int16_t lo[kPairBlock + 1], hi[kPairBlock + 1];
    lo[0] = mn;
    hi[0] = mx;
    for (; j + kPairBlock < pairs; j += kPairBlock) {
        const T* b = p + i + 2 * (j + 1);
        for (int64_t k = 0; k < kPairBlock; ++k) {
            const int16_t x = b[2 * k], y = b[2 * k + 1];
            lo[k + 1] = std::min(x, y);
            hi[k + 1] = std::max(x, y);
        }
        for (int64_t k = 0; k < kPairBlock; ++k) {
            apart |= int16_t(lo[k + 1] > hi[k]) | int16_t(lo[k] > hi[k + 1]);
            mn = std::min(mn, lo[k + 1]);
            mx = std::max(mx, hi[k + 1]);
        }
        lo[0] = lo[kPairBlock];
        hi[0] = hi[kPairBlock];
    }
    for (int64_t m = i + 2 * j; m + 3 < end; m += 2) {
        const int16_t a = p[m], b = p[m + 1], c = p[m + 2], d = p[m + 3];
        const int16_t lo1 = std::min(a, b), hi1 = std::max(a, b), lo2 = std::min(c, d), hi2 = std::max(c, d);
        apart |= int16_t(lo2 > hi1) | int16_t(lo1 > hi2);
        mn = std::min(mn, lo2);
        mx = std::max(mx, hi2);
    }
    const bool inBand = band.holds(mn) && band.holds(mx);
    if (apart == 0 && inBand) return {mn, mx, true, true};
    if (band.lo > band.hi) return {0, 0, false, false};
    // The ranges as drawn, each value beyond the band at the band's edge
    // beyond it: they join when, taken by their least value, each begins
    // inside the ones before it. reach[v − base]: the greatest value of the
    // ranges that begin at v.
    const int edgeLo = band.lo - 1, edgeHi = band.hi + 1;
    const auto drawnPair = [&](int a, int b) { return band.holds(a) || band.holds(b); };
    int base = std::clamp<int>(mn, edgeLo, edgeHi), top = std::clamp<int>(mx, edgeLo, edgeHi);
    if (top - base + 1 > kReachLimit) {
        // The range of the drawn pairs alone.
        base = std::numeric_limits<int>::max();
        top = std::numeric_limits<int>::min();
        for (int64_t m = i; m + 1 < end; m += 2) {
            const int a = p[m], b = p[m + 1];
            if (!drawnPair(a, b)) continue;
            base = std::min(base, std::clamp(std::min(a, b), edgeLo, edgeHi));
            top = std::max(top, std::clamp(std::max(a, b), edgeLo, edgeHi));
        }
        if (top < base) return {0, 0, false, false};
    }
    if (top - base <= kStepSet) return joinedBySteps(p, i, end, band, base, gaps);
    const int span = top - base + 1;
    if (span > kReachLimit) return {0, 0, false, true};
    constexpr int kNone = std::numeric_limits<int>::min();
    // Many pairs over few values: the pairs go to kLanes tables in turn (a
    // table entry a pair raises is seldom the one the pair before raised,
    // which would wait for it), read together at the end.
    constexpr int kLanes = 4;
    const int lanes = (end - i) / 2 >= int64_t(8) * kLanes * span ? kLanes : 1;
    thread_local std::vector<int> reach;
    reach.assign(std::size_t(span) * std::size_t(lanes), kNone);
    int* const table = reach.data();
    bool drawn = false;
    int64_t q = 0, m = i;
    if (inBand && lanes == kLanes) {
        // Every pair lies in the band: each is drawn as it stands.
        const auto put = [&](int64_t k, int lane) {
            const int a = p[k], b = p[k + 1];
            int& r = table[std::size_t(std::min(a, b) - base) * kLanes + std::size_t(lane)];
            r = std::max(r, std::max(a, b));
        };
        for (; m + 2 * kLanes <= end; m += 2 * kLanes)
            for (int lane = 0; lane < kLanes; ++lane) put(m + 2 * lane, lane);
        drawn = m > i;
    }
    for (; m + 1 < end; m += 2) {
        const int a = p[m], b = p[m + 1];
        // A pair with neither value in the band draws nothing.
        if (!drawnPair(a, b)) continue;
        drawn = true;
        int& r = table[std::size_t(std::clamp(std::min(a, b), edgeLo, edgeHi) - base) * std::size_t(lanes) +
                       std::size_t(q++ & (lanes - 1))];
        r = std::max(r, std::clamp(std::max(a, b), edgeLo, edgeHi));
    }
    if (!drawn) return {0, 0, false, false};
    int least = kNone, covered = kNone;
    for (int v = 0; v < span; ++v) {
        int r = table[std::size_t(v) * std::size_t(lanes)];
        for (int l = 1; l < lanes; ++l) r = std::max(r, table[std::size_t(v) * std::size_t(lanes) + std::size_t(l)]);
        if (r == kNone) continue;
        if (least == kNone) {
            least = v + base;
        } else if (v + base > covered) {
            if (!gaps) return {0, 0, false, true};
            gaps->push_back({covered, v + base});
        }
        covered = std::max(covered, r);
    }
    if (gaps && !gaps->empty()) return {least, covered, false, true, true};
    return {least, covered, true, true};
}

}  // namespace

int64_t firstChange(const int16_t* a, const int16_t* b, int64_t from, int64_t n) {
    int64_t k = from;
    for (; k + kBlock <= n; k += kBlock) {
        int16_t changed = 0;
        for (int64_t m = k; m < k + kBlock; ++m) changed |= int16_t(a[m] != a[m - 1]) | int16_t(b[m] != b[m - 1]);
        if (changed) break;
    }
    for (; k < n; ++k)
        if (a[k] != a[k - 1] || b[k] != b[k - 1]) return k;
    return n;
}

Extremes extremes(const SampleView& s, int64_t i, int64_t end) {
    return s.i16 ? extremesOf(s.i16, i, end) : extremesOf(s.u8, i, end);
}

BandScan scanBand(const SampleView& s, int64_t i, int64_t end, const ValueBand& band) {
    return s.i16 ? scanBandOf(s.i16, i, end, band) : scanBandOf(s.u8, i, end, band);
}

int64_t findInBand(const SampleView& s, int64_t i, int64_t end, const ValueBand& band) {
    return s.i16 ? findInBandOf(s.i16, i, end, band) : findInBandOf(s.u8, i, end, band);
}

bool wholeColumn(const SampleView& s, int64_t i, int64_t k, const ClipBands& clip, int& least, int& greatest) {
    return s.i16 ? wholeColumnOf(s.i16, i, k, clip, least, greatest) : wholeColumnOf(s.u8, i, k, clip, least, greatest);
}

PairScan scanPairs(const SampleView& s, int64_t i, int64_t end, const ValueBand& band, std::vector<ValueGap>* gaps) {
    return s.i16 ? scanPairsOf(s.i16, i, end, band, gaps) : scanPairsOf(s.u8, i, end, band, gaps);
}

}  // namespace trevio::ColumnRuns
