#include "fft/Transform.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>

#include "core/OffThreadRelease.h"

namespace trevio::fft {

namespace {

// Whether the owner of a transform asked it to stop (from its own thread).
inline bool stopAsked(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

bool fits(int32_t L, std::span<const double> in, std::span<double> out) {
    return L >= 1 && in.size() > std::size_t(L) && out.size() > std::size_t(L);
}

// The lowest bits bits of i in reverse order, without a loop.
inline uint32_t reversed(uint32_t i, unsigned bits) {
    i = ((i >> 1) & 0x55555555u) | ((i & 0x55555555u) << 1);
    i = ((i >> 2) & 0x33333333u) | ((i & 0x33333333u) << 2);
    i = ((i >> 4) & 0x0F0F0F0Fu) | ((i & 0x0F0F0F0Fu) << 4);
    i = ((i >> 8) & 0x00FF00FFu) | ((i & 0x00FF00FFu) << 8);
    i = (i >> 16) | (i << 16);
    return bits ? i >> (32 - bits) : 0;
}

// realout(rev(i)) := Realin(i), ImagOut(rev(i)) := Imagein(i) for the
// 2^bits indices. Long records go tile by tile: an index is split into its
// high, middle and low bits, whose reversal puts the low bits on top and the
// high ones at the bottom, so that a tile of 16 high by 16 low values writes
// runs of neighbouring elements and reads from no more rows than stay in
// the cache.
void bitReversedCopy(uint8_t bits, const double* reIn, const double* imIn, double* reOut, double* imOut,
                     const std::atomic<bool>* stop) {
    constexpr uint8_t kTileBits = 4;
    if (bits < 2 * kTileBits) {
        for (uint32_t i = 0; i < (uint32_t(1) << bits); ++i) {
            const uint32_t j = reversed(i, bits);
            reOut[j] = reIn[i];
            imOut[j] = imIn[i];
        }
        return;
    }
    constexpr std::size_t tile = std::size_t(1) << kTileBits;
    const uint8_t midBits = uint8_t(bits - 2 * kTileBits);
    std::size_t rev[tile];
    for (std::size_t k = 0; k < tile; ++k) rev[k] = reversed(uint32_t(k), kTileBits);
    const std::size_t highShift = kTileBits + midBits;
    for (std::size_t mid = 0; mid < (std::size_t(1) << midBits); ++mid) {
        if (stopAsked(stop)) return;
        const std::size_t rm = std::size_t(reversed(uint32_t(mid), midBits)) << kTileBits;
        for (std::size_t hi = 0; hi < tile; ++hi) {
            // The run of outputs (hi, mid, lo) for every lo comes from the
            // inputs (rev(lo), mid, rev(hi)).
            const std::size_t out = (hi << highShift) | rm;
            const std::size_t inLow = (mid << kTileBits) | rev[hi];
            for (std::size_t lo = 0; lo < tile; ++lo) {
                const std::size_t in = (rev[lo] << highShift) | inLow;
                reOut[out | lo] = reIn[in];
                imOut[out | lo] = imIn[in];
            }
        }
    }
}

// The twiddle factors of every stage up to blocks of `size`: for a block of
// m, w(j) = e^(i·2π·j/m) for j < m/2 at index m/2 + j, so that a stage reads
// its factors in a row and a table serves every shorter transform as well.
// The inverse transform takes the conjugates.
struct Twiddles {
    std::size_t size = 0;
    std::vector<double> re, im;
    // A long table's last owner gives its pages back in slices.
    ~Twiddles() {
        trevio::releasePages(re);
        trevio::releasePages(im);
    }
};

// A table for transforms up to n points; none when stop is set meanwhile.
std::shared_ptr<const Twiddles> makeTwiddles(std::size_t n, const std::atomic<bool>* stop) {
    auto t = std::make_shared<Twiddles>();
    t->size = n;
    t->re.assign(n, 1.0);
    t->im.assign(n, 0.0);
    // The factors of the longest blocks; a shorter block's are every
    // (n / m)-th of them: 2π/m·j and 2π/n·(j·n/m) round alike, the divisors
    // being powers of two.
    const std::size_t top = n / 2;
    const double delta = kTwoPi / double(n);
    constexpr std::size_t kStopPiece = std::size_t(1) << 16;
    for (std::size_t j = 0; j < top; ++j) {
        if (j % kStopPiece == 0 && stopAsked(stop)) return nullptr;
        t->re[top + j] = std::cos(delta * double(j));
        t->im[top + j] = std::sin(delta * double(j));
    }
    for (std::size_t m = n / 2; m >= 2; m >>= 1) {
        const std::size_t half = m / 2, step = n / m;
        for (std::size_t j = 0; j < half; ++j) {
            t->re[half + j] = t->re[top + j * step];
            t->im[half + j] = t->im[top + j * step];
        }
    }
    return t;
}

// The tables the keepers need: the one kept serves the longest of their
// lengths, and also every shorter transform. A transform holds the table it
// runs with till it ends, so a table that its keepers let go meanwhile goes
// only then; the latest one made is found again while any transform holds it.
struct TableStore {
    std::mutex lock;
    std::multiset<int32_t> lengths;  // one for each keeper with a length
    std::shared_ptr<const Twiddles> kept;
    std::weak_ptr<const Twiddles> latest;

    std::size_t longestNeeded() const { return lengths.empty() ? 0 : std::size_t(*lengths.rbegin()); }
    // Keeps t when a keeper needs a table that long and none as long is kept.
    void adopt(const std::shared_ptr<const Twiddles>& t) {
        if (t && t->size <= longestNeeded() && (!kept || kept->size < t->size)) kept = t;
    }
    // The kept table when no keeper needs one that long any more; it is
    // freed by the caller, outside the lock.
    std::shared_ptr<const Twiddles> unneeded() {
        if (kept && kept->size > longestNeeded()) return std::move(kept);
        return nullptr;
    }
};

TableStore& tableStore() {
    static TableStore store;
    return store;
}

std::shared_ptr<const Twiddles> twiddlesFor(std::size_t n, const std::atomic<bool>* stop) {
    TableStore& s = tableStore();
    {
        const std::lock_guard<std::mutex> hold(s.lock);
        std::shared_ptr<const Twiddles> t = s.kept && s.kept->size >= n ? s.kept : s.latest.lock();
        if (t && t->size >= n) {
            s.adopt(t);
            return t;
        }
    }
    std::shared_ptr<const Twiddles> made = makeTwiddles(n, stop);
    if (!made) return nullptr;
    const std::lock_guard<std::mutex> hold(s.lock);
    s.latest = made;
    s.adopt(made);
    return made;
}

// The first two stages together, blocks of 2 and of 4, whose factors are 1
// and ±i: each group of four values in place.
template <bool Inverse>
void firstStages(double* __restrict re, double* __restrict im, std::size_t from, std::size_t to) {
    for (std::size_t b = from; b < to; b += 4) {
        const double r0 = re[b] + re[b + 1], i0 = im[b] + im[b + 1];
        const double r1 = re[b] - re[b + 1], i1 = im[b] - im[b + 1];
        const double r2 = re[b + 2] + re[b + 3], i2 = im[b + 2] + im[b + 3];
        const double r3 = re[b + 2] - re[b + 3], i3 = im[b + 2] - im[b + 3];
        // The second value of the second pair turned by +i (forward) or −i.
        const double tr = Inverse ? i3 : -i3, ti = Inverse ? -r3 : r3;
        re[b] = r0 + r2;
        im[b] = i0 + i2;
        re[b + 2] = r0 - r2;
        im[b + 2] = i0 - i2;
        re[b + 1] = r1 + tr;
        im[b + 1] = i1 + ti;
        re[b + 3] = r1 - tr;
        im[b + 3] = i1 - ti;
    }
}

// One radix-2 butterfly: a and b become a + w·b and a − w·b, w = c + i·s.
struct Butterfly {
    double sumR, sumI, diffR, diffI;
};
inline Butterfly butterfly(double c, double s, double ar, double ai, double br, double bi) {
    const double tr = c * br - s * bi;
    const double ti = s * br + c * bi;
    return {ar + tr, ai + ti, ar - tr, ai - ti};
}

// The butterflies of one block: its two halves of half values and the
// stage's factors, each in a row.
template <bool Inverse>
inline void butterflies(double* __restrict r0, double* __restrict i0, double* __restrict r1, double* __restrict i1,
                        const double* __restrict wr, const double* __restrict wi, std::size_t half) {
    for (std::size_t j = 0; j < half; ++j) {
        const Butterfly x = butterfly(wr[j], Inverse ? -wi[j] : wi[j], r0[j], i0[j], r1[j], i1[j]);
        r0[j] = x.sumR;
        i0[j] = x.sumI;
        r1[j] = x.diffR;
        i1[j] = x.diffI;
    }
}

// Two stages in one pass, blocks of m and then of 2m, over [from, to): a
// block of 2m in quarters q0 .. q3 of h = m/2 values; the stage of m joins
// q0 with q1 and q2 with q3 by its factors w_m(j), the stage of 2m then q0
// with q2 by w_2m(j) and q1 with q3 by w_2m(h + j). The same butterflies as
// stage after stage, each value loaded and stored once for both.
template <bool Inverse>
inline void twoStagesOfBlock(double* __restrict r0, double* __restrict i0, double* __restrict r1,
                             double* __restrict i1, double* __restrict r2, double* __restrict i2,
                             double* __restrict r3, double* __restrict i3, const double* __restrict wr,
                             const double* __restrict wi, const double* __restrict vr,
                             const double* __restrict vi, std::size_t h) {
    for (std::size_t j = 0; j < h; ++j) {
        const double c = wr[j], s = Inverse ? -wi[j] : wi[j];
        const Butterfly a = butterfly(c, s, r0[j], i0[j], r1[j], i1[j]);
        const Butterfly b = butterfly(c, s, r2[j], i2[j], r3[j], i3[j]);
        const Butterfly x = butterfly(vr[j], Inverse ? -vi[j] : vi[j], a.sumR, a.sumI, b.sumR, b.sumI);
        const Butterfly y = butterfly(vr[h + j], Inverse ? -vi[h + j] : vi[h + j], a.diffR, a.diffI, b.diffR, b.diffI);
        r0[j] = x.sumR;
        i0[j] = x.sumI;
        r2[j] = x.diffR;
        i2[j] = x.diffI;
        r1[j] = y.sumR;
        i1[j] = y.sumI;
        r3[j] = y.diffR;
        i3[j] = y.diffI;
    }
}

// Three stages in one pass, blocks of m, 2m and 4m, over a block of 4m at
// r, i in eighths q0 .. q7 of h = m/2 values: the stage of m joins q0 with
// q1, q2 with q3 and so on by w_m(j); that of 2m q0 with q2 and q4 with q6
// by w_2m(j), q1 with q3 and q5 with q7 by w_2m(h + j); that of 4m q0 .. q3
// with q4 .. q7 by w_4m(j), w_4m(h + j), w_4m(2h + j), w_4m(3h + j).
template <bool Inverse>
inline void threeStagesOfBlock(double* __restrict r, double* __restrict i, const Twiddles& t, std::size_t h) {
    const double* __restrict w1r = t.re.data() + h;
    const double* __restrict w1i = t.im.data() + h;
    const double* __restrict w2r = t.re.data() + 2 * h;
    const double* __restrict w2i = t.im.data() + 2 * h;
    const double* __restrict w4r = t.re.data() + 4 * h;
    const double* __restrict w4i = t.im.data() + 4 * h;
    auto w = [](const double* wr, const double* wi, std::size_t k, double& c, double& s) {
        c = wr[k];
        s = Inverse ? -wi[k] : wi[k];
    };
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC ivdep
#endif
    for (std::size_t j = 0; j < h; ++j) {
        double c, s;
        w(w1r, w1i, j, c, s);
        const Butterfly a0 = butterfly(c, s, r[j], i[j], r[h + j], i[h + j]);
        const Butterfly a1 = butterfly(c, s, r[2 * h + j], i[2 * h + j], r[3 * h + j], i[3 * h + j]);
        const Butterfly a2 = butterfly(c, s, r[4 * h + j], i[4 * h + j], r[5 * h + j], i[5 * h + j]);
        const Butterfly a3 = butterfly(c, s, r[6 * h + j], i[6 * h + j], r[7 * h + j], i[7 * h + j]);
        w(w2r, w2i, j, c, s);
        const Butterfly b0 = butterfly(c, s, a0.sumR, a0.sumI, a1.sumR, a1.sumI);
        const Butterfly b2 = butterfly(c, s, a2.sumR, a2.sumI, a3.sumR, a3.sumI);
        w(w2r, w2i, h + j, c, s);
        const Butterfly b1 = butterfly(c, s, a0.diffR, a0.diffI, a1.diffR, a1.diffI);
        const Butterfly b3 = butterfly(c, s, a2.diffR, a2.diffI, a3.diffR, a3.diffI);
        // b0 holds q0 and q2, b1 q1 and q3, b2 q4 and q6, b3 q5 and q7.
        w(w4r, w4i, j, c, s);
        const Butterfly x0 = butterfly(c, s, b0.sumR, b0.sumI, b2.sumR, b2.sumI);
        w(w4r, w4i, h + j, c, s);
        const Butterfly x1 = butterfly(c, s, b1.sumR, b1.sumI, b3.sumR, b3.sumI);
        w(w4r, w4i, 2 * h + j, c, s);
        const Butterfly x2 = butterfly(c, s, b0.diffR, b0.diffI, b2.diffR, b2.diffI);
        w(w4r, w4i, 3 * h + j, c, s);
        const Butterfly x3 = butterfly(c, s, b1.diffR, b1.diffI, b3.diffR, b3.diffI);
        r[j] = x0.sumR, i[j] = x0.sumI, r[4 * h + j] = x0.diffR, i[4 * h + j] = x0.diffI;
        r[h + j] = x1.sumR, i[h + j] = x1.sumI, r[5 * h + j] = x1.diffR, i[5 * h + j] = x1.diffI;
        r[2 * h + j] = x2.sumR, i[2 * h + j] = x2.sumI, r[6 * h + j] = x2.diffR, i[6 * h + j] = x2.diffI;
        r[3 * h + j] = x3.sumR, i[3 * h + j] = x3.sumI, r[7 * h + j] = x3.diffR, i[7 * h + j] = x3.diffI;
    }
}

// The stages of blocks of m, 2m, ... up to `last` over [from, to): three at
// a time while three are left and their eighths fill a vector, else two,
// else the last alone.
template <bool Inverse>
void stagesFrom(double* re, double* im, std::size_t from, std::size_t to, std::size_t m, std::size_t last,
                const Twiddles& t, const std::atomic<bool>* stop) {
    for (; m <= last; m <<= 1) {
        if (stopAsked(stop)) return;
        const std::size_t h = m / 2;
        if (4 * m <= last && h >= 8) {
            for (std::size_t start = from; start < to; start += 4 * m)
                threeStagesOfBlock<Inverse>(re + start, im + start, t, h);
            m <<= 2;
            continue;
        }
        if (2 * m > last) {
            const double* wr = t.re.data() + h;
            const double* wi = t.im.data() + h;
            for (std::size_t start = from; start < to; start += m)
                butterflies<Inverse>(re + start, im + start, re + start + h, im + start + h, wr, wi, h);
            continue;
        }
        const double* wr = t.re.data() + h;
        const double* wi = t.im.data() + h;
        const double* vr = t.re.data() + m;
        const double* vi = t.im.data() + m;
        for (std::size_t start = from; start < to; start += 2 * m) {
            double* r = re + start;
            double* i = im + start;
            twoStagesOfBlock<Inverse>(r, i, r + h, i + h, r + 2 * h, i + 2 * h, r + 3 * h, i + 3 * h, wr, wi, vr,
                                      vi, h);
        }
        m <<= 1;
    }
}

// Every stage of an n-point transform of the bit-reversed values in place:
// the small blocks stage after stage within pieces that stay in the cache,
// then the large ones over the whole array. Every butterfly is the same as
// in stage order, each block being independent of the others.
template <bool Inverse>
void stages(double* re, double* im, std::size_t n, const Twiddles& t, const std::atomic<bool>* stop) {
    if (n == 2) {
        const double r = re[0] - re[1], i = im[0] - im[1];
        re[0] += re[1];
        im[0] += im[1];
        re[1] = r;
        im[1] = i;
        return;
    }
    constexpr std::size_t kPiece = std::size_t(1) << 12;
    const std::size_t piece = std::min(n, kPiece);
    for (std::size_t from = 0; from < n; from += piece) {
        firstStages<Inverse>(re, im, from, from + piece);
        stagesFrom<Inverse>(re, im, from, from + piece, 8, piece, t, stop);
    }
    stagesFrom<Inverse>(re, im, 0, n, piece << 1, n, t, stop);
}

// The work of one transform on checked arguments: the bit-reversed copy,
// the stages, the inverse's scale and the magnitudes of bins 0 .. n/2 − 1.
struct Work {
    std::size_t n;
    uint8_t bits;
    bool inverse;
    const double *reIn, *imIn;
    double *re, *im, *mag;
    const Twiddles* twiddles;
    double* peak;
    int32_t* peakBin;
    // Looked at between the passes over the values; the work is given up
    // once it is set.
    const std::atomic<bool>* stop;
};

// The largest of mag[1 .. count) and the lowest bin that holds it; 0 and 0
// when none is above 0. The maximum first, in eight lanes that the
// compiler turns into vector code, then the bin.
inline void findPeak(const double* __restrict mag, std::size_t count, double& peak, int32_t& bin) {
    constexpr std::size_t kLanes = 8;
    double lane[kLanes] = {};
    std::size_t i = 1;
    for (; i + kLanes <= count; i += kLanes)
        for (std::size_t k = 0; k < kLanes; ++k) lane[k] = mag[i + k] > lane[k] ? mag[i + k] : lane[k];
    double top = 0;
    for (; i < count; ++i) top = mag[i] > top ? mag[i] : top;
    for (const double v : lane) top = v > top ? v : top;
    peak = 0;
    bin = 0;
    if (!(top > 0)) return;
    for (i = 1; mag[i] != top; ++i) {
    }
    peak = top;
    bin = int32_t(i);
}

template <bool Inverse>
inline void compute(const Work& w) {
    bitReversedCopy(w.bits, w.reIn, w.imIn, w.re, w.im, w.stop);
    if (stopAsked(w.stop)) return;
    stages<Inverse>(w.re, w.im, w.n, *w.twiddles, w.stop);
    if (stopAsked(w.stop)) return;
    double* __restrict re = w.re;
    double* __restrict im = w.im;
    double* __restrict mag = w.mag;
    if (Inverse) {
        const double n = double(w.n);
        for (std::size_t i = 0; i < w.n; ++i) {
            re[i] /= n;
            im[i] /= n;
        }
    }
    // |X| / √2 as √(|X|² / 2): halving is exact, and one root is all.
    for (std::size_t i = 0; i < w.n / 2; ++i) mag[i] = std::sqrt(0.5 * (re[i] * re[i] + im[i] * im[i]));
    findPeak(mag, w.n / 2, *w.peak, *w.peakBin);
}

// The same code for each kind of vector unit: the loops above are written
// so that the compiler turns them into vector code, as wide as the
// processor that runs it offers; the numbers differ from one to the other
// only in their last bits.
void computePlain(const Work& w) { w.inverse ? compute<true>(w) : compute<false>(w); }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2,fma"), flatten)) void computeAvx2(const Work& w) {
    w.inverse ? compute<true>(w) : compute<false>(w);
}
__attribute__((target("avx512f,avx512dq,avx2,fma"), flatten)) void computeAvx512(const Work& w) {
    w.inverse ? compute<true>(w) : compute<false>(w);
}
#endif

using ComputeFn = void (*)(const Work&);

ComputeFn computeForThisProcessor() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")) return computeAvx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return computeAvx2;
#endif
    return computePlain;
}

}  // namespace

void subHanning(int32_t lNumSamples, std::span<const double> dRealin, double dDc, std::span<double> dRealOut) {
    if (!fits(lNumSamples, dRealin, dRealOut)) return;
    const double a = kTwoPi / lNumSamples;
    for (int32_t i = 0; i <= lNumSamples; ++i) {
        const double x = dRealin[std::size_t(i)] - dDc;
        dRealOut[std::size_t(i)] = x * (1 - std::cos(a * i));
    }
}

void subWelch(int32_t lNumSamples, std::span<const double> dRealin, double dDc, std::span<double> dRealOut) {
    if (!fits(lNumSamples, dRealin, dRealOut)) return;
    const double h = lNumSamples * 0.5;
    for (int32_t i = 0; i <= lNumSamples; ++i) {
        const double x = dRealin[std::size_t(i)] - dDc;
        const double r = (i - h) / h;
        dRealOut[std::size_t(i)] = x * (1 - r * r) * 1.479;
    }
}

void subBlackman(int32_t lNumSamples, std::span<const double> dRealin, double dDc, std::span<double> dRealOut) {
    if (!fits(lNumSamples, dRealin, dRealOut)) return;
    const double a = kTwoPi / lNumSamples;
    const double a2 = a + a;
    for (int32_t i = 0; i <= lNumSamples; ++i) {
        const double x = dRealin[std::size_t(i)] - dDc;
        dRealOut[std::size_t(i)] = x * (0.42 - 0.5 * std::cos(a * i) + 0.08 * std::cos(a2 * i)) / 0.42;
    }
}

bool fncIsPowerOfTwo(int32_t X) { return X >= 2 && (X & (X - 1)) == 0; }

uint8_t fncNumberOfBitsNeeded(int32_t PowerOfTwo) {
    for (uint8_t i = 0; i <= 30; ++i)
        if (PowerOfTwo & (int32_t(1) << i)) return i;
    return 0;
}

int32_t fncReverseBits(int32_t Index, uint8_t NumBits) {
    int32_t rev = 0;
    int32_t copy = Index;
    for (uint8_t i = 0; i < NumBits; ++i) {
        rev = (rev << 1) | (copy & 1);
        copy /= 2;
    }
    return rev;
}

double fncFrequencyOfIndex(int32_t NumberOfSamples, int32_t Index) {
    if (Index >= NumberOfSamples) return 0;
    if (Index <= NumberOfSamples / 2) return double(Index) / double(NumberOfSamples);
    return -double(NumberOfSamples - Index) / double(NumberOfSamples);
}

namespace {

// subFourierTransform, given up (false) once stop is set.
bool runTransform(int32_t NumSamples, std::span<const double> Realin, std::span<const double> Imagein,
               std::span<double> realout, std::span<double> ImagOut, std::span<double> vector, double& MaxVector,
               int32_t& MaxVectorIndex, bool InverseTransform, const std::atomic<bool>* stop) {
    if (NumSamples < 2 || !fncIsPowerOfTwo(NumSamples) || NumSamples > kMaxTransformLength) return false;
    const std::size_t n = std::size_t(NumSamples);
    if (Realin.size() < n || Imagein.size() < n || realout.size() < n || ImagOut.size() < n || vector.size() < n)
        return false;
    std::shared_ptr<const Twiddles> twiddles = twiddlesFor(n, stop);
    if (!twiddles) return false;
    static const ComputeFn computeHere = computeForThisProcessor();
    computeHere({n, fncNumberOfBitsNeeded(NumSamples), InverseTransform, Realin.data(), Imagein.data(),
                 realout.data(), ImagOut.data(), vector.data(), twiddles.get(), &MaxVector, &MaxVectorIndex, stop});
    // A long table may have been let go by its keepers meanwhile, this
    // share being its last (a short transform on the window's thread finds
    // a long one again while another transform holds it): it goes back to
    // the system off this thread.
    if (twiddles->size >= std::size_t(kOffEventLoopLength)) releaseOffThread(std::move(twiddles));
    // Once asked, the flag stays set: a transform it cut short is never
    // taken for a whole one.
    return !stopAsked(stop);
}

}  // namespace

bool subFourierTransform(int32_t NumSamples, std::span<const double> Realin, std::span<const double> Imagein,
                         std::span<double> realout, std::span<double> ImagOut, std::span<double> vector,
                         double& MaxVector, int32_t& MaxVectorIndex, bool InverseTransform) {
    return runTransform(NumSamples, Realin, Imagein, realout, ImagOut, vector, MaxVector, MaxVectorIndex,
                     InverseTransform, nullptr);
}

TransformTables::~TransformTables() { keepFor(0); }

void TransformTables::keepFor(int32_t length) {
    length = std::clamp(length, int32_t(0), kMaxTransformLength);
    TableStore& s = tableStore();
    std::shared_ptr<const Twiddles> unneeded, latest;
    {
        const std::lock_guard<std::mutex> hold(s.lock);
        if (length_ > 0) s.lengths.erase(s.lengths.find(length_));
        length_ = length;
        if (length_ > 0) s.lengths.insert(length_);
        unneeded = s.unneeded();
        latest = s.latest.lock();
        s.adopt(latest);
    }
    // A long transform's table (256 MB at 2^24 points) goes back to the
    // system off the caller's thread, the window's: the one let go, and the
    // latest one, whose last share this is when the transform that held it
    // ended meanwhile.
    for (std::shared_ptr<const Twiddles>* t : {&unneeded, &latest})
        if (*t && (*t)->size >= std::size_t(kOffEventLoopLength)) releaseOffThread(std::move(*t));
}

int32_t keptTableLength() {
    TableStore& s = tableStore();
    const std::lock_guard<std::mutex> hold(s.lock);
    return s.kept ? int32_t(s.kept->size) : 0;
}

int32_t fncTransformLength(int64_t N) {
    if (N > kMaxTransformLength) return 0;
    return int32_t(std::bit_ceil(uint64_t(std::max<int64_t>(N, 2))));
}

bool applyWindowFunctionAndFft(WindowFunction function, std::span<const double> signal, double dc, int32_t nfft,
                               Spectrum& out, const std::atomic<bool>* stop) {
    if (!fncIsPowerOfTwo(nfft) || nfft > kMaxTransformLength || std::size_t(nfft) < signal.size()) return false;
    if (stopAsked(stop)) return false;
    const std::size_t n = std::size_t(nfft);
    std::vector<double> windowed(n, 0.0);
    Spectrum s;
    const bool done = [&] {
        const int32_t L = int32_t(signal.size()) - 1;
        const std::span<double> head(windowed.data(), signal.size());
        switch (function) {
        case WindowFunction::Hanning: subHanning(L, signal, dc, head); break;
        case WindowFunction::Welch: subWelch(L, signal, dc, head); break;
        case WindowFunction::Blackman: subBlackman(L, signal, dc, head); break;
        case WindowFunction::Rectangle: std::copy(signal.begin(), signal.end(), windowed.begin()); break;
        }
        if (stopAsked(stop)) return false;
        s.magnitude.assign(n, 0.0);
        s.realOut.assign(n, 0.0);
        s.imagOut.assign(n, 0.0);
        // The imaginary input is all zeros, as the output is before the
        // transform: the one array serves as both (a zero moved is a zero).
        return runTransform(nfft, windowed, s.imagOut, s.realOut, s.imagOut, s.magnitude, s.peak, s.peakBin, false,
                            stop);
    }();
    // What the work made and leaves goes back in slices, here on the
    // thread that transforms.
    freeInSlices(windowed);
    if (!done) {
        freeInSlices(s);
        return false;
    }
    s.magnitude[0] = 0;
    out = std::move(s);
    return true;
}

void releasePages(Spectrum& s) {
    trevio::releasePages(s.magnitude);
    trevio::releasePages(s.realOut);
    trevio::releasePages(s.imagOut);
}

}  // namespace trevio::fft
