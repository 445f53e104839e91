// The transform gives the numbers it gave before its loops were made fast,
// within 1e-9 of each value: bins of three lengths (the short path of the
// bit reversal, the pieces that stay in the cache, the longest transform),
// the peak and its bin, and a value of the inverse transform, each saved
// from the straightforward stage-by-stage transform with the factors
// advanced by the trigonometric recurrence.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "fft/Transform.h"

namespace trevio::fft {
namespace {

struct Bin {
    int32_t k;
    double re, im;
};

struct Saved {
    int32_t n;
    double peak;
    int32_t peakBin;
    std::vector<Bin> bins;
    std::complex<double> inverseAt3;  // the inverse of the spectrum at index 3
};

// x(i) = sin(0.0123 i) + cos(0.377 i + 1) / 2 + sin(2.5 i) / 8 + i·sin(0.0071 i + 0.3) / 4
const Saved kSaved[] = {
    {1024, 353.49623356845439, 2, {{0, -1.5052389152067629, 23.703468994501534}, {1, -81.381369939411286, 95.412735268939883}, {2, 26.196570783597458, 499.23232464790033}, {3, 9.0315363779567281, -7.157634141263495}, {5, 4.1630145360006967, -2.6963118377483903}, {17, -0.098186775332654824, -1.0136688935745484}, {100, 1.7797667925978018, 1.605235534608392}, {255, 0.61347862401339848, 0.29644176038294345}, {511, 0.0051709252797209615, -0.083088124436848432}, {600, -0.92150235091662069, 0.043828465340616241}, {1000, -3.0097729225015177, 0.88804089965199717}, {1023, 78.39227163133009, 92.358598684450868}}, {-0.1115377512676525, 0.078950075125834518}},
    {8192, 2871.9756438816539, 16, {{0, -0.020161495867871082, 45.424106550838147}, {8, -76.963556717872564, 192.009439146435}, {16, 488.39511211821389, 4032.1158729081581}, {24, 6.3912912019620096, -30.528518306299659}, {40, 2.9605524962281238, -11.632818343515517}, {136, -0.84402060529988943, -2.8762344046296793}, {800, 1.8637215858160414, 0.71308366106056509}, {2040, 0.45944715890728632, 0.051093617193417595}, {4088, -0.18226247345933189, -0.081035174654559228}, {4800, -1.1435392361053753, -0.090611501093432301}, {8000, -3.7083329999985377, 1.9315409409502924}, {8184, 78.348405838767718, 167.36300461137273}}, {-0.11153775126765311, 0.07895007512583492}},
    {1048576, 317717.72621794144, 2053, {{0, 107.81130933140292, 1.0885952087207735}, {1024, 223.98949509447993, -47.140164025012879}, {2048, 23417.847661630367, -16817.664522565341}, {3072, -96.514973949321544, 92.935516771535376}, {5120, -25.661846088953737, 36.817798993329703}, {17408, -2.4733066211038981, 9.1940458296822811}, {102400, 0.093641828433734753, 1.9044520906085478}, {261120, 0.39898707267961708, 0.68338978313267251}, {523264, 0.4147403670206522, 0.084076801009477009}, {614400, 0.27948534038215223, 0.35909362227489006}, {1024000, 1.0536263231013483, -6.2456443294005979}, {1047552, 62.64588687671781, 55.24615926906317}}, {-0.11153775126766205, 0.078950075125832658}},
};

bool near(std::complex<double> got, std::complex<double> want) { return std::abs(got - want) <= 1e-9 * std::abs(want); }

TEST(TransformSavedValues, BinsPeakAndInverseAreThoseOfTheStageByStageTransform) {
    for (const Saved& s : kSaved) {
        SCOPED_TRACE(s.n);
        const std::size_t n = std::size_t(s.n);
        std::vector<double> re(n), im(n), outRe(n), outIm(n), mag(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double x = double(i);
            re[i] = std::sin(0.0123 * x) + 0.5 * std::cos(0.377 * x + 1) + 0.125 * std::sin(2.5 * x);
            im[i] = 0.25 * std::sin(0.0071 * x + 0.3);
        }
        double peak = 0;
        int32_t bin = 0;
        ASSERT_TRUE(subFourierTransform(s.n, re, im, outRe, outIm, mag, peak, bin, false));
        EXPECT_EQ(bin, s.peakBin);
        EXPECT_NEAR(peak, s.peak, 1e-9 * s.peak);
        for (const Bin& b : s.bins) {
            const std::complex<double> got(outRe[std::size_t(b.k)], outIm[std::size_t(b.k)]);
            EXPECT_TRUE(near(got, {b.re, b.im})) << "bin " << b.k << ": " << got << " for (" << b.re << "," << b.im << ")";
        }
        std::vector<double> backRe(n), backIm(n), backMag(n);
        ASSERT_TRUE(subFourierTransform(s.n, outRe, outIm, backRe, backIm, backMag, peak, bin, true));
        EXPECT_TRUE(near({backRe[3], backIm[3]}, s.inverseAt3)) << backRe[3] << "," << backIm[3];
    }
}

}  // namespace
}  // namespace trevio::fft
