// The spectrum's cursors taken on the lines the user sees: each cursor's
// line found in the painted picture of the FFT window, pressed on with the
// mouse and dragged, at the window sizes of common screens; the cursor under
// the line moves, its line and its readout with it, the other stays.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTest>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "FftChartFixture.h"
#include "core/ValueText.h"

namespace trevio::test {
namespace {

struct WindowSize {
    int width, height;
};
void PrintTo(const WindowSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

// The pixel columns of the two cursors' lines in a picture.
struct DrawnCursors {
    int a = -1, b = -1;
};

class FftCursorLineTest : public FftChartTest, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override {
        FftChartTest::SetUp();
        // The frequencies as an English system writes them.
        setFormatLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        w().resize(GetParam().width, GetParam().height);
        QApplication::processEvents();
        // 256 samples 1/25.6 kHz apart: 127 bins 100 Hz apart; cursor 1 on
        // bin 50 (5 kHz), cursor 2 on bin 100 (10 kHz), the peak on bin 20,
        // away from both.
        w().subGetSignalData(handOff(cosineWithPeak(256, 20, 1.0), {}, 1.0 / 25600, true, false));
        QApplication::processEvents();
        ASSERT_EQ(w().lFftHalf, 127);
        ASSERT_EQ(w().plot().cursors().position(false), 50);
        ASSERT_EQ(w().plot().cursors().position(true), 100);
    }
    void TearDown() override {
        resetFormatLocale();
        FftChartTest::TearDown();
    }

    // The cursors' lines as the picture shows them in the margin below the
    // signal area, where nothing else is drawn: cursor A's line runs on
    // through it, cursor B's shows there as two short lines, one to each
    // side of its own.
    DrawnCursors drawn() {
        const QImage img = w().Picture1->picture().copy();
        const int y = img.height() - 2;
        const QRgb background = img.pixel(0, y);
        struct Run {
            int from, to;
        };
        std::vector<Run> runs;
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) == background) continue;
            if (!runs.empty() && runs.back().to == x - 1) runs.back().to = x;
            else runs.push_back({x, x});
        }
        // The two closest runs of one width are B's pair, the run left over
        // is A's line.
        std::optional<std::size_t> pair;
        const auto gap = [&](std::size_t i) { return runs[i + 1].from - runs[i].to; };
        for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
            if (runs[i].to - runs[i].from != runs[i + 1].to - runs[i + 1].from) continue;
            if (!pair || gap(i) < gap(*pair)) pair = i;
        }
        DrawnCursors d;
        if (!pair) return d;
        d.b = (runs[*pair].from + runs[*pair + 1].to) / 2;
        runs.erase(runs.begin() + std::ptrdiff_t(*pair), runs.begin() + std::ptrdiff_t(*pair) + 2);
        if (runs.size() == 1) d.a = (runs[0].from + runs[0].to) / 2;
        return d;
    }
    // The pixel row through the middle of the signal area.
    int signalRow() {
        const Canvas& c = w().Picture1->canvas();
        const double y = w().lFftFullScale / 2.0;
        return int((y - c.ScaleTop()) / c.ScaleHeight() * w().Picture1->height());
    }
    // A user's quick drag along that row from pixel column x0 to x1:
    // pressed there, the first move with the button held already half-way,
    // the next at the end, and released there. The cursor is the one
    // pressed on, wherever the first move lands.
    void drag(int x0, int x1) {
        const int y = signalRow();
        QTest::mouseMove(w().Picture1, {x0, y});
        QTest::mousePress(w().Picture1, Qt::LeftButton, {}, {x0, y});
        QTest::mouseMove(w().Picture1, {(x0 + x1) / 2, y});
        QTest::mouseMove(w().Picture1, {x1, y});
        QTest::mouseRelease(w().Picture1, Qt::LeftButton, {}, {x1, y});
    }
    // The readout's frequency line under "Cursor 1:" or "Cursor 2:".
    QString readoutFrequency(const QString& heading) {
        paint();
        const QStringList t = texts();
        const qsizetype at = t.indexOf(heading);
        return at >= 0 && at + 1 < t.size() ? t[at + 1] : QString();
    }
};

TEST_P(FftCursorLineTest, EachCursorIsTakenOnItsDrawnLine) {
    const DrawnCursors before = drawn();
    ASSERT_GE(before.a, 0);
    ASSERT_GT(before.b, before.a);
    // 50 bins between the lines: every bin has pixels of its own.
    const double perBin = (before.b - before.a) / 50.0;
    ASSERT_GT(perBin, 3);
    EXPECT_EQ(readoutFrequency(QStringLiteral("Cursor 1:")), QStringLiteral("5.0kHz"));
    EXPECT_EQ(readoutFrequency(QStringLiteral("Cursor 2:")), QStringLiteral("10.0kHz"));

    // A's line 20 bins to the right: cursor 1 goes to bin 70 (7 kHz), its
    // line with the mouse; cursor 2 stays.
    drag(before.a, before.a + int(std::lround(20 * perBin)));
    EXPECT_EQ(w().plot().cursors().position(false), 70);
    EXPECT_EQ(w().plot().cursors().position(true), 100);
    const DrawnCursors afterA = drawn();
    EXPECT_NEAR(afterA.a, before.a + 20 * perBin, 1.5);
    EXPECT_EQ(afterA.b, before.b);
    EXPECT_EQ(readoutFrequency(QStringLiteral("Cursor 1:")), QStringLiteral("7.0kHz"));
    EXPECT_EQ(readoutFrequency(QStringLiteral("Cursor 2:")), QStringLiteral("10.0kHz"));

    // B's line 60 bins to the left, past A's: cursor 2 goes to bin 40
    // (4 kHz); cursor 1 stays.
    drag(afterA.b, afterA.b - int(std::lround(60 * perBin)));
    EXPECT_EQ(w().plot().cursors().position(false), 70);
    EXPECT_EQ(w().plot().cursors().position(true), 40);
    const DrawnCursors afterB = drawn();
    EXPECT_EQ(afterB.a, afterA.a);
    EXPECT_NEAR(afterB.b, before.b - 60 * perBin, 1.5);
    EXPECT_EQ(readoutFrequency(QStringLiteral("Cursor 1:")), QStringLiteral("7.0kHz"));
    EXPECT_EQ(readoutFrequency(QStringLiteral("Cursor 2:")), QStringLiteral("4.0kHz"));
}

INSTANTIATE_TEST_SUITE_P(Screens, FftCursorLineTest,
                         ::testing::Values(WindowSize{1024, 768}, WindowSize{1600, 1000}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace trevio::test
