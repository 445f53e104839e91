// The mouse on the spectrum: taking and dragging the cursors within their
// grab tolerance and clamps, zoom bands in the zoom strip, and editing the
// title, with the events a user's mouse sends to Picture1.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QDir>
#include <QTest>

#include "FftChartFixture.h"

namespace trevio::test {
namespace {

class FftMouseTest : public FftChartTest {
protected:
    void SetUp() override {
        FftChartTest::SetUp();
        // Wide enough that every bin has a pixel of its own.
        w().resize(1500, 1000);
        QApplication::processEvents();
        std::vector<double> a(2048, 0.0);
        addCosine(a, 300, 2.0);
        w().subGetSignalData(handOff(a, {}, 1e-6, true, false));
        QApplication::processEvents();
        ASSERT_EQ(w().lFftHalf, 1023);
        ASSERT_GE(w().Picture1->width(), 1300);
    }
    // The pixel whose logical x rounds to x, and a pixel at height y.
    QPoint at(double x, double y) {
        const Canvas& c = w().Picture1->canvas();
        const QSizeF d = c.deviceSize();
        auto lx = [&](int px) { return c.ScaleLeft() + (px + 0.5) * c.ScaleWidth() / d.width(); };
        int best = 0;
        for (int px = 0; px < int(d.width()); ++px)
            if (std::abs(lx(px) - x) < std::abs(lx(best) - x)) best = px;
        const int py = int((y - c.ScaleTop()) / c.ScaleHeight() * d.height());
        return {best, py};
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), w().Picture1->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w().Picture1, &e);
    }
    void press(QPoint p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void dragTo(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void moveTo(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void release(QPoint p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    // A drag from x0 to x1 at height y.
    void drag(double x0, double x1, double y) {
        press(at(x0, y));
        dragTo(at(x0, y));
        dragTo(at(x1, y));
        release(at(x1, y));
    }
    double signalY() { return w().lFftFullScale / 2.0; }
    double zoomY() { return w().plot().layout().ZoomStrip.lTop + w().plot().layout().ZoomStrip.lHeight / 2.0; }
};

TEST_F(FftMouseTest, CursorsAreTakenWithinTheirToleranceAndClamped) {
    EXPECT_EQ(w().plot().cursors().position(false), 50);
    EXPECT_EQ(w().plot().cursors().position(true), 100);
    // Within 5.115 units of cursor 1: taken and dragged.
    drag(53, 200, signalY());
    EXPECT_EQ(w().plot().cursors().position(false), 200);
    EXPECT_EQ(w().plot().mouse().bDragCursorA, 0);
    // Farther away: nothing taken.
    drag(208, 400, signalY());
    EXPECT_EQ(w().plot().cursors().position(false), 200);
    EXPECT_EQ(w().plot().cursors().position(true), 100);
    // Cursor 2 to the left edge stops at bin 1, cursor 1 past the right end
    // at the last bin.
    drag(97, -5, signalY());
    EXPECT_EQ(w().plot().cursors().position(true), 1);
    drag(200, 1100, signalY());
    EXPECT_EQ(w().plot().cursors().position(false), 1023);
    // Level with the zoom strip a cursor is not taken.
    drag(1023, 700, zoomY() + 100);
    EXPECT_EQ(w().plot().cursors().position(false), 1023);
}

TEST_F(FftMouseTest, BothCursorsOnOneBin) {
    drag(100, 50, signalY());
    ASSERT_EQ(w().plot().cursors().position(true), 50);
    paint();
    const QStringList t = texts();
    EXPECT_TRUE(t.contains("df:-")) << t.join('|').toStdString();
    EXPECT_TRUE(t.contains("Div A:0V"));
}

TEST_F(FftMouseTest, ZoomBands) {
    struct Case {
        double from, to;
        int start, stop;
    };
    // A band narrower than a tenth of the strip (102 bins) zooms to a tenth;
    // ends within 5.115 of the edges go to the edges; the right end stops
    // one bin short of the last.
    const Case cases[] = {{300, 320, 300, 402}, {3, 500, 0, 500}, {600, 1020, 600, 1022}, {800, 350, 350, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        drag(c.from, c.to, zoomY());
        EXPECT_EQ(w().plot().mouse().bDragZoom, 0);
        // The whole strip is unzoomed again before the next band.
        EXPECT_EQ(w().lFftStart, c.start);
        EXPECT_EQ(w().lFftStop, c.stop);
        // The repaint marks the zoomed bins in the strip with the mask.
        RecordingCanvas& r = paint();
        const QStringList all = r.describeAll();
        const qsizetype mask = all.indexOf(QStringLiteral("DrawMode 10"));
        ASSERT_GE(mask, 0);
        EXPECT_TRUE(all[mask + 1].startsWith(QStringLiteral("FilledBox %1 %2 %3").arg(c.start).arg(w().plot().layout().ZoomStrip.lTop).arg(c.stop)))
            << all[mask + 1].toStdString();
    }
    // A shorter hand-off cuts the zoom to its spectrum: the whole of it, no
    // mask, and the cursors on bins it has.
    w().subGetSignalData(handOff(cosineWithPeak(512, 30, 1.0), {}, 1e-6, true, false));
    EXPECT_EQ(w().lFftStart, 0);
    EXPECT_EQ(w().lFftStop, 255);
    EXPECT_LE(w().plot().cursors().position(false), 255);
    // The first not-xor drawing is then the cursors', not a mask.
    const QStringList all = paint().describeAll();
    const qsizetype first = all.indexOf(QStringLiteral("DrawMode 10"));
    ASSERT_GE(first, 0);
    EXPECT_FALSE(all[first + 1].startsWith(QStringLiteral("FilledBox")));
}

TEST_F(FftMouseTest, InAZoomACursorStopsAtTheZoomedBins) {
    drag(50, 400, signalY());
    ASSERT_EQ(w().plot().cursors().position(false), 400);
    drag(200, 1020, zoomY());
    ASSERT_EQ(w().lFftStart, 200);
    ASSERT_EQ(w().lFftStop, 1022);
    // Bin 400 now stands at (400 − 200) × 1023 / 822.
    EXPECT_EQ(w().plot().screenA(), 249);
    drag(249, -50, signalY());
    EXPECT_EQ(w().plot().cursors().position(false), 200);
    // Cursor 2 at bin 100 lies left of the zoom: only its mark in the strip.
    paint();
    EXPECT_TRUE(rec_->describe({CanvasOp::Line}).filter(QStringLiteral("Line 100 ")).size() >= 1);
}

TEST_F(FftMouseTest, BandDrawnTwiceGivesThePixelsBack) {
    const QImage before = w().Picture1->picture().copy();
    press(at(300, zoomY()));
    dragTo(at(300, zoomY()));
    dragTo(at(350, zoomY()));  // the band 300..350 drawn
    EXPECT_NE(w().Picture1->picture(), before);
    dragTo(at(300, zoomY()));  // erased, then 300..300 drawn
    dragTo(at(350, zoomY()));
    dragTo(at(300, zoomY()));
    // Moving out of the strip with the button held leaves the band; the
    // pixels under a band drawn twice come back: 300..300 drawn now differs
    // from the picture only in that one column.
    const QImage now = w().Picture1->picture();
    int differing = 0;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (now.pixel(x, y) != before.pixel(x, y) && std::abs(x - at(300, zoomY()).x()) > 1) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_F(FftMouseTest, TitleIsEditedWhereTheMouseIsOverIt) {
    const double titleY = w().plot().layout().TitleStrip.lTop + w().plot().layout().TitleStrip.lHeight / 2.0;
    const QString old = w().plot().sTitle();
    // A click on the spectrum outside the title: nothing.
    moveTo(at(500, signalY()));
    QTest::mouseClick(w().Picture1, Qt::LeftButton, Qt::NoModifier, at(500, signalY()));
    EXPECT_TRUE(ui().shown().isEmpty());
    struct Case {
        std::optional<QString> answer;
        QString title;
    };
    const QString hundred(100, QLatin1Char('x'));
    const Case cases[] = {{QStringLiteral("Spectrum of CH1"), QStringLiteral("Spectrum of CH1")},
                          {QString(), QStringLiteral("Spectrum of CH1")},
                          {std::nullopt, QStringLiteral("Spectrum of CH1")},
                          {hundred, QString(80, QLatin1Char('x'))}};
    for (const Case& c : cases) {
        ui().clear();
        ui().answerInput(c.answer);
        moveTo(at(400, titleY));
        EXPECT_EQ(w().Picture1->cursor().shape(), Qt::IBeamCursor);
        QTest::mouseClick(w().Picture1, Qt::LeftButton, Qt::NoModifier, at(400, titleY));
        ASSERT_EQ(ui().shown().size(), 1);
        EXPECT_EQ(ui().shown()[0].kind, RecordedDialog::Input);
        EXPECT_EQ(ui().shown()[0].text, QStringLiteral("Title"));
        EXPECT_EQ(w().plot().sTitle(), c.title);
    }
    EXPECT_NE(old, w().plot().sTitle());
    paint();
    EXPECT_TRUE(texts().contains(QString(80, QLatin1Char('x'))));
}

// A picture of a zoomed spectrum with both cursors dragged into the zoom,
// into the folder TREVIO_SHOTS_DIR names; skipped when it is not set.
TEST_F(FftMouseTest, ZoomedScreenshot) {
    const QString dir = qEnvironmentVariable("TREVIO_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TREVIO_SHOTS_DIR not set";
    drag(50, 280, signalY());
    drag(97, 330, signalY());
    drag(250, 350, zoomY());
    QApplication::processEvents();
    EXPECT_TRUE(w().grab().save(dir + "/fft_zoomed_cursors.png"));
}

}  // namespace
}  // namespace trevio::test
