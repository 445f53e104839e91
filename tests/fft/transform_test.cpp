// The spectrum computation: the transform against a plain DFT, the scale of
// a bin, the window functions' means and the bit helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "fft/Transform.h"

namespace trevio::fft {
namespace {

// X(k) = Σ x(n)·e^(+2πi·nk/N), summed directly.
std::vector<std::complex<double>> naiveDft(const std::vector<double>& re, const std::vector<double>& im) {
    const std::size_t n = re.size();
    std::vector<std::complex<double>> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0;
        for (std::size_t j = 0; j < n; ++j) {
            // The product is reduced modulo n before it becomes an angle, so cosine and sine get
            // arguments below 2π and keep their accuracy: for n = 4096 and j = k = 4095 the
            // product 16769025 reduces to 1.
            const double a = 2 * std::numbers::pi * double((j * k) % n) / double(n);
            sum += std::complex<double>(re[j], im[j]) * std::complex<double>(std::cos(a), std::sin(a));
        }
        out[k] = sum;
    }
    return out;
}

// Owns the output arrays of one call. The -1 defaults lie outside what a magnitude or a bin index
// can be, so a value the transform did not write stands out.
struct Result {
    std::vector<double> re, im, mag;
    double peak = -1;
    int32_t bin = -1;
    bool ok = false;
};

// Sizes the output arrays to the input before the call, because the transform writes into them and
// cannot make them grow. An empty imag stands for a real signal; otherwise it must hold as many
// values as in.
Result transform(const std::vector<double>& in, const std::vector<double>& imag = {}, bool inverse = false) {
    Result r;
    const std::size_t n = in.size();
    r.re.assign(n, 0);
    r.im.assign(n, 0);
    r.mag.assign(n, 0);
    const std::vector<double> zero(n, 0.0);
    r.ok = subFourierTransform(int32_t(n), in, imag.empty() ? zero : imag, r.re, r.im, r.mag, r.peak, r.bin, inverse);
    return r;
}

// Twelve lengths from 2 to 4096 are compared. The plain DFT takes n² steps, about 16.8 million for
// the last, which is why longer lengths have a test without it.
TEST(Transform, MatchesPlainDftOnRandomDataAndKeepsParseval) {
    // The generator has a set seed, so a failure shows up again with the same numbers.
    std::mt19937 gen(17);
    std::uniform_real_distribution<double> d(-1, 1);
    for (int32_t n = 2; n <= 4096; n *= 2) {
        SCOPED_TRACE(n);
        std::vector<double> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n));
        for (auto& v : re) v = d(gen);
        for (auto& v : im) v = d(gen);
        const Result r = transform(re, im);
        ASSERT_TRUE(r.ok);
        const auto want = naiveDft(re, im);
        double worst = 0, scale = 0, energyIn = 0, energyOut = 0;
        for (std::size_t k = 0; k < re.size(); ++k) {
            worst = std::max(worst, std::abs(std::complex<double>(r.re[k], r.im[k]) - want[k]));
            scale = std::max(scale, std::abs(want[k]));
            energyIn += re[k] * re[k] + im[k] * im[k];
            energyOut += r.re[k] * r.re[k] + r.im[k] * r.im[k];
        }
        // The error is taken relative to the largest bin, since bin values grow with n and a set
        // absolute limit would mean something else at each length.
        EXPECT_LT(worst / scale, 1e-9);
        // The forward transform is not scaled, so the energy over the bins is n times that over
        // the samples; dividing by n makes the two comparable. The tolerance is relative to the
        // energy for the same reason.
        EXPECT_NEAR(energyOut / n, energyIn, 1e-9 * energyIn);
        // The inverse gives the input back.
        const Result back = transform(r.re, r.im, true);
        // No division by n stands here, so the inverse must apply it itself. Without it a length
        // of 8 would give eight times the input.
        for (std::size_t k = 0; k < re.size(); ++k) ASSERT_NEAR(back.re[k], re[k], 1e-9);
    }
}

// At 2^20 points a plain DFT would need about 10^12 steps, so accuracy is judged by the round trip
// and by a cosine whose spectrum is known in advance.
TEST(Transform, LongTransformsGiveTheirInputBackAndPlaceABinExactly) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> d(-1, 1);
    for (int32_t n : {1 << 13, 1 << 16, 1 << 20}) {
        SCOPED_TRACE(n);
        std::vector<double> re(static_cast<std::size_t>(n));
        for (auto& v : re) v = d(gen);
        const Result r = transform(re);
        const Result back = transform(r.re, r.im, true);
        double worst = 0;
        for (std::size_t k = 0; k < re.size(); ++k) worst = std::max(worst, std::abs(back.re[k] - re[k]));
        EXPECT_LT(worst, 1e-9);
        // A cosine on bin 777 of n: n / (2√2) there and nearly nothing elsewhere.
        std::vector<double> c(static_cast<std::size_t>(n));
        for (int32_t i = 0; i < n; ++i) c[std::size_t(i)] = std::cos(2 * std::numbers::pi * 777.0 * i / n);
        const Result rc = transform(c);
        EXPECT_EQ(rc.bin, 777);
        // The cosine puts n/2 into bin 777 and as much into its mirror bin; the magnitude is that
        // value over √2. For n = 8192 this is 4096 / 1.41421 = 2896.3.
        EXPECT_NEAR(rc.peak, n / (2 * std::sqrt(2.0)), 1e-6 * n);
        EXPECT_NEAR(rc.mag[778], 0, 1e-6 * n);
    }
}

TEST(Transform, CosineAndSineOnBinFiveOfSixtyFour) {
    std::vector<double> cosine(64), sine(64);
    for (int i = 0; i < 64; ++i) {
        cosine[std::size_t(i)] = std::cos(2 * std::numbers::pi * 5 * i / 64);
        sine[std::size_t(i)] = std::sin(2 * std::numbers::pi * 5 * i / 64);
    }
    const Result c = transform(cosine);
    // Half of 64 samples gives 32 in the bin, and 32 / √2 = 22.627.
    EXPECT_NEAR(c.mag[5], 22.627, 0.001);
    EXPECT_NEAR(c.peak, 22.627, 0.001);
    EXPECT_EQ(c.bin, 5);
    // The loop stops below 32 because the cosine's mirror image belongs to bin 64 - 5 = 59, in the
    // upper half.
    for (int k = 0; k < 32; ++k)
        if (k != 5) { EXPECT_NEAR(c.mag[std::size_t(k)], 0, 1e-9) << k; }
    const Result s = transform(sine);
    EXPECT_NEAR(s.re[5], 0, 1e-9);
    // The sign tells the direction of the exponent: with e^(+2πi·nk/N) the sine sums sin² to +32
    // in the imaginary part, while a negative exponent would give -32.
    EXPECT_NEAR(s.im[5], 32, 1e-9);
}

TEST(Transform, PeakTiesAndEmptySpectra) {
    // An impulse has the same magnitude in every bin: bin 1 is the peak.
    std::vector<double> impulse(32, 0.0);
    // A single 1 at sample 0 makes X(k) = 1 in each bin, so the magnitudes tie at 1/√2. The lowest
    // bin after bin 0 must win the tie.
    impulse[0] = 1;
    const Result i = transform(impulse);
    EXPECT_EQ(i.bin, 1);
    EXPECT_DOUBLE_EQ(i.peak, 1 / std::sqrt(2.0));
    // Nothing above 0: peak 0 at bin 0.
    const Result z = transform(std::vector<double>(16, 0.0));
    // Result starts peak and bin at -1, so these zeros show that a successful call writes both
    // even when no bin rises above 0.
    EXPECT_EQ(z.peak, 0);
    EXPECT_EQ(z.bin, 0);
}

TEST(Transform, RefusesLengthsItCannotTake) {
    for (int32_t n : {0, 1, 3, 6, 1000, (1 << 20) + 1}) {
        // At least one element is allocated, so length 0 is still tried with arrays that are not
        // empty and the refusal has to come from n itself.
        std::vector<double> v(std::size_t(std::max(n, 1)), 1.0), o(v.size()), o2(v.size()), m(v.size());
        // Values the transform would not give here: finding 7 and 9 again after the call proves
        // that a refusal leaves peak and bin untouched.
        double peak = 7;
        int32_t bin = 9;
        EXPECT_FALSE(subFourierTransform(n, v, v, o, o2, m, peak, bin, false)) << n;
        EXPECT_EQ(peak, 7);
        EXPECT_EQ(bin, 9);
    }
    // 2^25 points are past the longest transform (refused before the arrays
    // are looked at, so these need not be that long).
    std::vector<double> big(16, 0.0), o(big.size()), o2(big.size()), m(big.size());
    double peak = 0;
    int32_t bin = 0;
    EXPECT_FALSE(subFourierTransform(1 << 25, big, big, o, o2, m, peak, bin, false));
}

TEST(Transform, WindowMeansOnOnes) {
    const std::vector<double> ones(1024, 1.0);
    std::vector<double> out(1024);
    // Captures out by reference, so it averages whatever the last window function wrote.
    auto mean = [&] {
        double s = 0;
        for (double v : out) s += v;
        return s / double(out.size());
    };
    struct Case {
        void (*fn)(int32_t, std::span<const double>, double, std::span<double>);
        double want;
    };
    // The first argument is the last index, 1023, not the count 1024. For a raised cosine running
    // from 0 up to 2 and back, the cosine is 1 at both ends, so the weights sum to 1024 - 1 = 1023
    // and the mean is 1023 / 1024 = 0.99902.
    for (const Case& c : {Case{subHanning, 0.999}, Case{subWelch, 0.985}, Case{subBlackman, 0.999}}) {
        c.fn(1023, ones, 0, out);
        EXPECT_NEAR(mean(), c.want, 0.0005);
    }
    // The rectangle is a plain copy: mean 1.
    Spectrum s;
    // Bin 0 is the sum of the windowed samples, so 1024 there means a mean of 1.
    ASSERT_TRUE(applyWindowFunctionAndFft(WindowFunction::Rectangle, ones, 0, 1024, s));
    EXPECT_NEAR(s.realOut[0], 1024, 1e-9);
}

TEST(Transform, WindowsWorkInPlace) {
    std::vector<double> w(101, 1.0);
    // Input and output are the same array, so a sample may not be read again once its place is
    // written. 101 elements go with a last index of 100, which puts the top of the window exactly
    // at 50.
    subHanning(100, w, 0, w);
    EXPECT_NEAR(w[0], 0, 1e-12);
    EXPECT_NEAR(w[50], 2, 1e-12);
    EXPECT_NEAR(w[100], 0, 1e-12);
}

TEST(Transform, DcTraceGivesZeroSpectrumWithEveryWindow) {
    const std::vector<double> dc(100, 0.75);
    for (auto f : {WindowFunction::Hanning, WindowFunction::Welch, WindowFunction::Blackman}) {
        Spectrum s;
        // The level must come off the 100 samples before the window is applied and must not come
        // off the 28 padding places, or those would hold -0.75 and fill the spectrum. As 0.75 is
        // exact in binary, the differences are exactly 0.
        ASSERT_TRUE(applyWindowFunctionAndFft(f, dc, 0.75, 128, s));
        EXPECT_EQ(s.peak, 0);
        EXPECT_EQ(s.peakBin, 0);
        for (double v : s.magnitude) ASSERT_NEAR(v, 0, 1e-12);
    }
}

TEST(Transform, PaddingAndLengths) {
    struct Case {
        int64_t n;
        int32_t nfft;
    };
    // The length is the smallest power of two not below the sample count, so 1024 stays and 1025
    // goes to 2048. Above 2^24 samples the answer is 0.
    for (const Case& c : {Case{1024, 1024}, Case{1025, 2048}, Case{2000, 2048}, Case{2048, 2048}, Case{2049, 4096},
                          Case{3, 4}, Case{1 << 20, 1 << 20}, Case{(1 << 20) + 1, 1 << 21},
                          Case{1 << 24, 1 << 24}, Case{(1 << 24) + 1, 0}})
        EXPECT_EQ(fncTransformLength(c.n), c.nfft) << c.n;
    // 1025 samples are padded with zeros to 2048: the spectrum has 2048 places
    // and a rectangle's bin 0 sums the samples alone.
    Spectrum s;
    ASSERT_TRUE(applyWindowFunctionAndFft(WindowFunction::Rectangle, std::vector<double>(1025, 1.0), 0, 2048, s));
    EXPECT_EQ(s.magnitude.size(), 2048u);
    EXPECT_NEAR(s.realOut[0], 1025, 1e-9);
    // The magnitude of bin 0 is 0 although realOut[0] holds 1025: the constant part is left out of
    // the magnitudes, as is the mirrored half from bin 1024 on.
    EXPECT_EQ(s.magnitude[0], 0);
    for (std::size_t k = 1024; k < 2048; ++k) ASSERT_EQ(s.magnitude[k], 0);
    // A length below the samples, or not a power of two, is refused.
    EXPECT_FALSE(applyWindowFunctionAndFft(WindowFunction::Rectangle, std::vector<double>(1025, 1.0), 0, 1024, s));
    EXPECT_FALSE(applyWindowFunctionAndFft(WindowFunction::Rectangle, std::vector<double>(10, 1.0), 0, 24, s));
}

TEST(Transform, BitHelpers) {
    EXPECT_FALSE(fncIsPowerOfTwo(0));
    // 1 is 2^0 but does not count here, in line with the transform, which refuses a length of 1.
    EXPECT_FALSE(fncIsPowerOfTwo(1));
    EXPECT_TRUE(fncIsPowerOfTwo(2));
    EXPECT_FALSE(fncIsPowerOfTwo(-8));
    EXPECT_FALSE(fncIsPowerOfTwo(12));
    // With three bits, 001 turns into 100 (4) and 110 into 011 (3).
    EXPECT_EQ(fncReverseBits(1, 3), 4);
    EXPECT_EQ(fncReverseBits(6, 3), 3);
    EXPECT_EQ(fncNumberOfBitsNeeded(65536), 16);
    EXPECT_EQ(fncNumberOfBitsNeeded(131072), 17);
    EXPECT_EQ(fncNumberOfBitsNeeded(1 << 20), 20);
    EXPECT_EQ(fncNumberOfBitsNeeded(0), 0);
    EXPECT_DOUBLE_EQ(fncFrequencyOfIndex(8, 4), 0.5);
    // Indexes past the middle are negative frequencies: (5 - 8) / 8 = -0.375. Index 8 lies outside
    // the 8 bins and gives 0.
    EXPECT_DOUBLE_EQ(fncFrequencyOfIndex(8, 5), -0.375);
    EXPECT_DOUBLE_EQ(fncFrequencyOfIndex(8, 8), 0);
}

}  // namespace
}  // namespace trevio::fft
