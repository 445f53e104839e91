// The line variant of a trace drawn by device columns, on many short random
// traces: jumps past both clip levels, trips beyond one level that come back
// in the same column or later, steps and smooth stretches, from a few
// samples a column to hundreds, zoomed or not, against its recorded calls
// with every segment drawn on its own.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "display/canvas/PainterCanvas.h"
#include "display/canvas/PlotLayout.h"
#include "display/canvas/RecordingCanvas.h"
#include "display/columns/TraceRenderer.h"
#include "support/PlotCalls.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

class TraceColumnsTest : public test::TrevioTest {};

TEST_F(TraceColumnsTest, RandomLineTracesGiveThePixelsOfTheirSegments) {
    const QSize size(60, 40);
    for (int seed = 0; seed < 600; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random{unsigned(seed)};
        const int n = std::array{50, 400, 3000, 20000}[std::size_t(seed % 4)];
        const int form = (seed / 4) % 3;
        std::uniform_int_distribution<int> code(0, 255);
        std::vector<int16_t> v(std::size_t(n) + 3, 128);
        for (int k = 0; k < n; ++k) {
            int c = 128;
            if (form == 0) c = random() % 3 == 0 ? code(random) : (k ? v[std::size_t(k - 1)] : 128);  // steps
            else if (form == 1) c = code(random);                                                   // noise
            else c = int(std::lround(128 + 100 * std::sin(k * 0.01))) + int(random() % 30) - 15;     // crests
            v[std::size_t(k)] = int16_t(std::clamp(c, 0, 255));
        }
        TraceView t = channelOneView(SampleView::of(v), n);
        t.color = 0x000000FF;
        PaintParams context;
        context.dTimebase_A = 1e-3;
        if (seed % 7 == 3) {
            context.lZoom_Start = 1000 + seed % 500;
            context.lZoom_Stop = 2000 + seed % 900;
        }
        PlotLayout layout = computePlotLayout();
        ImageCanvas drawn(size);
        drawn.Scale(-50, 2533, 4950, -26);
        drawTrace(drawn, TraceForm::SignalArea, t, context, layout);
        RecordingCanvas recording{QSizeF(size)};
        recording.Scale(-50, 2533, 4950, -26);
        drawTrace(recording, TraceForm::SignalArea, t, context, layout);
        ImageCanvas replayed(size);
        replayWithSegments(replayed, recording.calls());
        ASSERT_EQ(pixelsApart(drawn.image(), replayed.image()), 0);
    }
}

}  // namespace
}  // namespace trevio
