// The spectrum drawn by device columns against its recorded calls with every
// bin's segment drawn on its own: random spectra (noise, peaks, stretches of
// zeros and of equal bins, values that are not numbers) in every trace and
// scale, from a few bins a column to thousands, zoomed or not, and a
// spectrum of 2^23 bins.
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "display/canvas/PainterCanvas.h"
#include "display/canvas/RecordingCanvas.h"
#include "display/plot/SpectrumPlot.h"
#include "support/PlotCalls.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

class SpectrumColumnsTest : public test::TrevioTest {};

// The pixels that differ between the run drawn on an image and its recording
// replayed segment by segment, on a page like the FFT window's: bins
// 0 .. half across, full scale fs high.
// With twice, the run is drawn a second time lower down at another scale,
// taking the columns the first found, as a paint's zoom strip and signal
// area share them.
int differingPixels(QSize size, const SpectrumValues& v, const SpectrumHeights& h, const SpectrumRun& run,
                    int32_t half, double top, int pen = 2, bool twice = false) {
    SpectrumRun lower = run;
    lower.top = run.top / 3;
    lower.f = run.f / 4;
    SpectrumColumnMemo memo;
    ImageCanvas drawn(size);
    drawn.Scale(-half / 80.0, top * 1.25, half * 1.2, -top * 0.02);
    drawn.setDrawWidth(pen);
    drawSpectrumRun(drawn, v, h, run, &memo);
    if (twice) drawSpectrumRun(drawn, v, h, lower, &memo);
    RecordingCanvas recording{QSizeF(size)};
    recording.Scale(-half / 80.0, top * 1.25, half * 1.2, -top * 0.02);
    recording.setDrawWidth(pen);
    drawSpectrumRun(recording, v, h, run);
    if (twice) drawSpectrumRun(recording, v, h, lower);
    ImageCanvas replayed(size);
    replayWithSegments(replayed, recording.calls());
    return pixelsApart(drawn.image(), replayed.image());
}

TEST_F(SpectrumColumnsTest, RandomSpectraGiveThePixelsOfTheirBins) {
    const QSize size(70, 50);
    constexpr SpectrumTrace kTraces[] = {SpectrumTrace::A, SpectrumTrace::B, SpectrumTrace::AminusB,
                                         SpectrumTrace::BminusA};
    for (int seed = 0; seed < 480; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random{unsigned(seed)};
        const int32_t half = std::array{40, 700, 5000, 60000}[std::size_t(seed % 4)];
        const int form = (seed / 4) % 4;
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<double> a(std::size_t(half) * 2, 0.0), b(a.size(), 0.0);
        for (int32_t k = 0; k <= half; ++k) {
            double x = unit(random), y = unit(random);
            if (form == 1) {  // peaks over a low floor
                x = random() % 50 == 0 ? 2 * x : 1e-4 * x;
                y = random() % 70 == 0 ? 2 * y : 1e-5 * y;
            } else if (form == 2) {  // stretches of zeros and of one value
                x = (k / 97) % 3 == 0 ? 0.0 : (k / 31) % 2 ? 0.5 : x;
                y = (k / 53) % 2 ? 0.0 : y * 1e-12;
            } else if (form == 3 && random() % 400 == 0) {  // values that are no numbers
                x = random() % 2 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
            }
            a[std::size_t(k)] = x;
            b[std::size_t(k)] = y;
        }
        a[0] = b[0] = 0;
        const SpectrumValues v{a, b};
        const SpectrumHeights h{kTraces[std::size_t((seed / 16) % 4)], (seed / 64) % 2 == 1, 2.2};
        SpectrumRun run;
        run.color = 0x000000FF;
        run.f = 100;
        run.from = 0;
        run.to = half;
        if (seed % 3 == 1) {
            // The signal area of a zoom: bins start .. stop across the width.
            run.from = int32_t(random() % uint32_t(half / 2));
            run.to = run.from + 10 + int32_t(random() % uint32_t(half - run.from - 10));
            run.x0 = run.from;
            run.s = float(half) / (float(run.to) - float(run.from));
        } else if (seed % 3 == 2) {
            // The zoom strip above the signal area, a scale of its own.
            run.top = 220;
            run.f = 43 / 2.2;
        }
        // Records and log entries of the values that are not numbers are the
        // same on both roads; only the pixels count here.
        ASSERT_EQ(differingPixels(size, v, h, run, half, 270, 1 + seed % 2, seed % 5 < 2), 0);
    }
}

TEST_F(SpectrumColumnsTest, ASpectrumOf2To23BinsGivesThePixelsOfItsBins) {
    const int32_t half = (1 << 23) - 1;
    std::mt19937 random{23};
    std::exponential_distribution<double> noise(1e3);
    std::vector<double> a(std::size_t(half) + 1), b(a.size());
    for (int32_t k = 1; k <= half; ++k) {
        a[std::size_t(k)] = noise(random) + (k % 400000 == 0 ? 2.0 : 0.0);
        b[std::size_t(k)] = k % 1000 < 3 ? 0.0 : noise(random);
    }
    struct Case {
        SpectrumTrace trace;
        bool log;
    };
    for (const Case& c : {Case{SpectrumTrace::A, false}, Case{SpectrumTrace::BminusA, true}}) {
        SCOPED_TRACE(c.log);
        SpectrumRun run;
        run.color = 0x00FF0000;
        run.f = 100;
        run.to = half;
        EXPECT_EQ(differingPixels(QSize(800, 300), {a, b}, {c.trace, c.log, 2.2}, run, half, 220, 1, c.log), 0);
    }
}

}  // namespace
}  // namespace trevio
