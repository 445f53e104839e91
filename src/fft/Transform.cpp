#include "fft/Transform.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace trevio::fft {

namespace {

bool fits(int32_t L, std::span<const double> in, std::span<double> out) {
    return L >= 1 && in.size() > std::size_t(L) && out.size() > std::size_t(L);
}

// realout(rev(i)) := Realin(i), ImagOut(rev(i)) := Imagein(i) for the
// 2^bits indices. Long records go tile by tile: an index is split into its
// high, middle and low bits, whose reversal puts the low bits on top and the
// high ones at the bottom, so that a tile of 32 high by 32 low values reads
// and writes runs of neighbouring elements that stay in the cache.
void bitReversedCopy(uint8_t bits, std::span<const double> reIn, std::span<const double> imIn,
                     std::span<double> reOut, std::span<double> imOut) {
    constexpr uint8_t kTileBits = 5;
    if (bits < 2 * kTileBits + 2) {
        for (int32_t i = 0; i < (int32_t(1) << bits); ++i) {
            const std::size_t j = std::size_t(fncReverseBits(i, bits));
            reOut[j] = reIn[std::size_t(i)];
            imOut[j] = imIn[std::size_t(i)];
        }
        return;
    }
    constexpr std::size_t tile = std::size_t(1) << kTileBits;
    const uint8_t midBits = uint8_t(bits - 2 * kTileBits);
    std::size_t rev[tile];
    for (std::size_t k = 0; k < tile; ++k) rev[k] = std::size_t(fncReverseBits(int32_t(k), kTileBits));
    const std::size_t highShift = kTileBits + midBits;
    for (std::size_t mid = 0; mid < (std::size_t(1) << midBits); ++mid) {
        const std::size_t rm = std::size_t(fncReverseBits(int32_t(mid), midBits)) << kTileBits;
        for (std::size_t hi = 0; hi < tile; ++hi) {
            const std::size_t in = (hi << highShift) | (mid << kTileBits);
            const std::size_t outLow = rm | rev[hi];
            for (std::size_t lo = 0; lo < tile; ++lo) {
                const std::size_t out = (rev[lo] << highShift) | outLow;
                reOut[out] = reIn[in | lo];
                imOut[out] = imIn[in | lo];
            }
        }
    }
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

bool subFourierTransform(int32_t NumSamples, std::span<const double> Realin, std::span<const double> Imagein,
                         std::span<double> realout, std::span<double> ImagOut, std::span<double> vector,
                         double& MaxVector, int32_t& MaxVectorIndex, bool InverseTransform) {
    if (NumSamples < 2 || !fncIsPowerOfTwo(NumSamples) || NumSamples > kMaxTransformLength) return false;
    const std::size_t n = std::size_t(NumSamples);
    if (Realin.size() < n || Imagein.size() < n || realout.size() < n || ImagOut.size() < n || vector.size() < n)
        return false;
    bitReversedCopy(fncNumberOfBitsNeeded(NumSamples), Realin, Imagein, realout, ImagOut);
    const double numerator = InverseTransform ? -kTwoPi : kTwoPi;
    // One stage: the butterflies of blocks of blockSize over [from, to).
    auto stage = [&](std::size_t blockSize, std::size_t from, std::size_t to) {
        const std::size_t blockEnd = blockSize / 2;
        const double delta = numerator / double(blockSize);
        const double s = std::sin(delta * 0.5);
        const double alpha = 2 * s * s;
        const double beta = std::sin(delta);
        double* re = realout.data();
        double* im = ImagOut.data();
        for (std::size_t start = from; start < to; start += blockSize) {
            double ar = 1, ai = 0;
            for (std::size_t j = start; j < start + blockEnd; ++j) {
                const std::size_t k = j + blockEnd;
                const double tr = ar * re[k] - ai * im[k];
                const double ti = ai * re[k] + ar * im[k];
                re[k] = re[j] - tr;
                im[k] = im[j] - ti;
                re[j] += tr;
                im[j] += ti;
                const double ar0 = ar;
                ar = ar - (alpha * ar + beta * ai);
                ai = ai - (alpha * ai - beta * ar0);
            }
        }
    };
    // The small blocks stage after stage within pieces that stay in the
    // cache, then the large ones over the whole array: every butterfly is
    // the same as in stage order, each block being independent of the others.
    constexpr std::size_t kPiece = std::size_t(1) << 12;
    const std::size_t piece = std::min(n, kPiece);
    for (std::size_t from = 0; from < n; from += piece)
        for (std::size_t blockSize = 2; blockSize <= piece; blockSize <<= 1) stage(blockSize, from, from + piece);
    for (std::size_t blockSize = piece << 1; blockSize <= n; blockSize <<= 1) stage(blockSize, 0, n);
    if (InverseTransform) {
        for (std::size_t i = 0; i < n; ++i) {
            realout[i] /= double(NumSamples);
            ImagOut[i] /= double(NumSamples);
        }
    }
    const double root2 = std::sqrt(2.0);
    MaxVector = 0;
    MaxVectorIndex = 0;
    for (std::size_t i = 0; i < n / 2; ++i) {
        vector[i] = std::sqrt(realout[i] * realout[i] + ImagOut[i] * ImagOut[i]) / root2;
        if (i >= 1 && vector[i] > MaxVector) {
            MaxVector = vector[i];
            MaxVectorIndex = int32_t(i);
        }
    }
    return true;
}

int32_t fncTransformLength(int64_t N) {
    if (N > kMaxTransformLength) return 0;
    return int32_t(std::bit_ceil(uint64_t(std::max<int64_t>(N, 2))));
}

bool applyWindowFunctionAndFft(WindowFunction function, std::span<const double> signal, double dc, int32_t nfft,
                               Spectrum& out) {
    if (!fncIsPowerOfTwo(nfft) || nfft > kMaxTransformLength || std::size_t(nfft) < signal.size()) return false;
    const std::size_t n = std::size_t(nfft);
    std::vector<double> windowed(n, 0.0);
    const int32_t L = int32_t(signal.size()) - 1;
    const std::span<double> head(windowed.data(), signal.size());
    switch (function) {
    case WindowFunction::Hanning: subHanning(L, signal, dc, head); break;
    case WindowFunction::Welch: subWelch(L, signal, dc, head); break;
    case WindowFunction::Blackman: subBlackman(L, signal, dc, head); break;
    case WindowFunction::Rectangle: std::copy(signal.begin(), signal.end(), windowed.begin()); break;
    }
    Spectrum s;
    s.magnitude.assign(n, 0.0);
    s.realOut.assign(n, 0.0);
    s.imagOut.assign(n, 0.0);
    // The imaginary input is all zeros, as the output is before the
    // transform: the one array serves as both (a zero moved is a zero).
    if (!subFourierTransform(nfft, windowed, s.imagOut, s.realOut, s.imagOut, s.magnitude, s.peak, s.peakBin, false))
        return false;
    s.magnitude[0] = 0;
    out = std::move(s);
    return true;
}

}  // namespace trevio::fft
