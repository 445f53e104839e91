// The spectrum computation of the FFT window as plain functions: the three
// window functions, the radix-2 decimation-in-time transform with its
// bit-reversal helpers, and the one step that weights a trace, pads it with
// zeros to the transform length and reduces it to a magnitude spectrum with
// its peak. Nothing here draws, asks or logs.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace trevio::fft {

// 2π as the window functions and the transform write it.
inline constexpr double kTwoPi = 6.28318530717958;
// The longest transform: 2^24 points, the longest record a trace holds.
inline constexpr int32_t kMaxTransformLength = 1 << 24;
// From this transform length on the FFT window computes its spectra off the
// event loop when the command that asks for them lets it (WorkerJob: its
// owner's hand-off, its own spectrum tab): shorter ones take no time worth a
// worker thread.
inline constexpr int32_t kOffEventLoopLength = 1 << 18;

// The window functions of the window-function buttons (the entry's
// bFftWindowFunction).
enum class WindowFunction : uint8_t { Rectangle = 0, Hanning = 1, Welch = 2, Blackman = 3 };

// The window functions write dRealOut(0..lNumSamples) from
// dRealin(0..lNumSamples) with the mean dDc taken off every sample; both
// spans must hold lNumSamples + 1 values and may be the same array. An
// lNumSamples below 1 writes nothing.
//   Hanning:  x·(1 − cos(a·i)), a = 2π / L: twice the Hann weight.
//   Welch:    x·(1 − ((i − L/2) / (L/2))²)·1.479.
//   Blackman: x·(0.42 − 0.5·cos(a·i) + 0.08·cos(2a·i)) / 0.42.
void subHanning(int32_t lNumSamples, std::span<const double> dRealin, double dDc, std::span<double> dRealOut);
void subWelch(int32_t lNumSamples, std::span<const double> dRealin, double dDc, std::span<double> dRealOut);
void subBlackman(int32_t lNumSamples, std::span<const double> dRealin, double dDc, std::span<double> dRealOut);

// True when X ≥ 2 has a single bit set.
bool fncIsPowerOfTwo(int32_t X);
// The position of the lowest set bit among bits 0..30; 0 when none is set.
uint8_t fncNumberOfBitsNeeded(int32_t PowerOfTwo);
// The lowest NumBits bits of Index in reverse order.
int32_t fncReverseBits(int32_t Index, uint8_t NumBits);
// Index / N for the lower half, −(N − Index) / N above it, 0 from N on.
double fncFrequencyOfIndex(int32_t NumberOfSamples, int32_t Index);

// Transforms Realin + i·Imagein (NumSamples values) into realout + i·ImagOut
// with X(k) = Σ x(n)·e^(+2πi·nk/N) (divided by N for the inverse), writes
// |X(k)| / √2 of bins 0..N/2 − 1 into vector, and the largest of bins 1 up
// (the lowest on a tie) into MaxVector and MaxVectorIndex; 0 and 0 when no
// bin is above 0. Every span must hold NumSamples values. A length that is
// below 2, not a power of two or above 2^24 is refused: false, nothing
// written.
bool subFourierTransform(int32_t NumSamples, std::span<const double> Realin, std::span<const double> Imagein,
                         std::span<double> realout, std::span<double> ImagOut, std::span<double> vector,
                         double& MaxVector, int32_t& MaxVectorIndex, bool InverseTransform);

// Keeps the transform's tables (the factors of its stages: 256 MB for 2^24
// points) for the transforms of up to the length its owner asks for, so that
// they are made once for all of them. Tables live while a keeper needs them
// and go with the last keeper that does, or when it asks for less; a
// transform run without a keeper makes the table it needs and lets it go.
class TransformTables {
public:
    TransformTables() = default;
    ~TransformTables();
    TransformTables(const TransformTables&) = delete;
    TransformTables& operator=(const TransformTables&) = delete;
    // The owner's transforms from now on have up to `length` points (0: none).
    void keepFor(int32_t length);

private:
    int32_t length_ = 0;
};

// The length of the transform table kept now; 0 when none is.
int32_t keptTableLength();

// The transform length of N samples: the smallest power of two not below N
// (at least 2); 0 above 2^24.
int32_t fncTransformLength(int64_t N);

// One trace's spectrum.
struct Spectrum {
    std::vector<double> magnitude;  // NFFT values: bins 0..NFFT/2 − 1, bin 0 held 0, the rest 0
    std::vector<double> realOut;    // the complex spectrum of the transform
    std::vector<double> imagOut;
    double peak = 0;
    int32_t peakBin = 0;
};
// Gives the pages of a long spectrum's blocks back in slices
// (core/OffThreadRelease), before it is freed.
void releasePages(Spectrum& s);

// Weights the N samples of signal (mean dc) with the window function, pads
// them with zeros to nfft and transforms them. False, with the spectrum
// untouched, when nfft is not a transform length the transform takes or is
// below N, or when stop, set from another thread, asks the work to end: it
// is looked at between the passes over the values (the weighting, each
// stage of the transform, the magnitudes), so that a long transform whose
// window has closed ends within one pass.
bool applyWindowFunctionAndFft(WindowFunction function, std::span<const double> signal, double dc, int32_t nfft,
                               Spectrum& out, const std::atomic<bool>* stop = nullptr);

}  // namespace trevio::fft
