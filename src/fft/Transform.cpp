#include "fft/Transform.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace trevio::fft {

namespace {

bool fits(int32_t L, std::span<const double> in, std::span<double> out) {
    return L >= 1 && in.size() > std::size_t(L) && out.size() > std::size_t(L);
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
    const uint8_t bits = fncNumberOfBitsNeeded(NumSamples);
    for (int32_t i = 0; i < NumSamples; ++i) {
        const std::size_t j = std::size_t(fncReverseBits(i, bits));
        realout[j] = Realin[std::size_t(i)];
        ImagOut[j] = Imagein[std::size_t(i)];
    }
    const double numerator = InverseTransform ? -kTwoPi : kTwoPi;
    std::size_t blockEnd = 1;
    for (std::size_t blockSize = 2; blockSize <= n; blockSize <<= 1) {
        const double delta = numerator / double(blockSize);
        const double s = std::sin(delta * 0.5);
        const double alpha = 2 * s * s;
        const double beta = std::sin(delta);
        for (std::size_t start = 0; start < n; start += blockSize) {
            double ar = 1, ai = 0;
            for (std::size_t j = start; j < start + blockEnd; ++j) {
                const std::size_t k = j + blockEnd;
                const double tr = ar * realout[k] - ai * ImagOut[k];
                const double ti = ai * realout[k] + ar * ImagOut[k];
                realout[k] = realout[j] - tr;
                ImagOut[k] = ImagOut[j] - ti;
                realout[j] += tr;
                ImagOut[j] += ti;
                const double ar0 = ar;
                ar = ar - (alpha * ar + beta * ai);
                ai = ai - (alpha * ai - beta * ar0);
            }
        }
        blockEnd = blockSize;
    }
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
    const std::vector<double> imagIn(n, 0.0);
    Spectrum s;
    s.magnitude.assign(n, 0.0);
    s.realOut.assign(n, 0.0);
    s.imagOut.assign(n, 0.0);
    if (!subFourierTransform(nfft, windowed, imagIn, s.realOut, s.imagOut, s.magnitude, s.peak, s.peakBin, false))
        return false;
    s.magnitude[0] = 0;
    out = std::move(s);
    return true;
}

}  // namespace trevio::fft
