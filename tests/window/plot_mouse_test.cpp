// The plot box's mouse in the windows of the two-channel design, the one
// with four logic channels and the one without logic, after "Read scope" on
// the simulator over a pseudo-terminal: a cursor dragged with the left
// button follows the pointer and leaves the picture a fresh paint would
// give; a rubber band in the zoom strip chooses the zoom window; the pointer
// shows what a press would do; a click on the title strip edits the title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

#include "core/Global.h"
#include "display/plot/PlotPicture.h"
#include "display/canvas/RecordingCanvas.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

constexpr int kSlot = 5;
// Plot units of the screen page: x from -50 to 4950, y from 2533 down to -26.
constexpr double kPageLeft = -50, kPageWidth = 5000, kPageTop = 2533, kPageHeight = 2559;
// Heights inside the regions.
constexpr double kSignalY = 1000, kStripY = 2200, kTitleY = 2480;

class PlotMouseWindow : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        g().iLanguageOffset = 2000;
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        // A plot box 1000 pixels wide: five plot units to a pixel.
        w().resize(1012, 700);
        QApplication::processEvents();
        ASSERT_EQ(box()->width(), 1000);
        engine().setSetting(":CHAN1:STAT", "ON");
        engine().setSetting(":CHAN2:STAT", "ON");
        w().control<QPushButton>(QStringLiteral("Command6"))->click();
        ASSERT_TRUE(w().boGraphPainted);
        ASSERT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
        // The pointer rests over the info column; a movement to where the
        // last test left it would not be reported.
        moveTo(4900, 0);
        moveTo(4850, 0);
    }
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }

    InstrumentWindow& w() { return sim_->window(); }
    sim::SimEngine& engine() { return sim_->engine(); }
    PlotPicture* box() { return w().plot(); }
    SettingsRecord& rec() { return w().settings(); }

    // The pixel of the box at a point in plot units.
    QPoint at(double x, double y) {
        return {int(std::floor((x - kPageLeft) * box()->width() / kPageWidth)),
                int(std::floor((kPageTop - y) * box()->height() / kPageHeight))};
    }
    void press(double x, double y) { QTest::mousePress(box(), Qt::LeftButton, {}, at(x, y)); }
    void moveTo(double x, double y) { QTest::mouseMove(box(), at(x, y)); }
    void release(double x, double y) { QTest::mouseRelease(box(), Qt::LeftButton, {}, at(x, y)); }
    void drag(double fromX, double fromY, double toX, double toY) {
        press(fromX, fromY);
        moveTo((fromX + toX) / 2, (fromY + toY) / 2);
        moveTo(toX, toY);
        release(toX, toY);
    }
    QImage picture() { return box()->picture().copy(); }
    // The picture a fresh paint of the whole plot gives now.
    QImage repainted() {
        w().parts().plot().paintScreen();
        return picture();
    }
    Qt::CursorShape pointerOver(double x, double y) {
        moveTo(x, y);
        return box()->cursor().shape();
    }
    bool magnifier() const { return GetParam() != ModelId::QVFosca; }

private:
    std::unique_ptr<test::SimWindow> sim_;
};

TEST_P(PlotMouseWindow, DraggingCursorAMovesItsLinesMarksAndReadout) {
    ASSERT_EQ(rec().lCursorA_XPos, 100);
    ASSERT_EQ(rec().lCursorB_XPos, 300);
    const QImage before = picture();
    press(105, kSignalY);
    // The first movement with the button held only takes hold of the cursor.
    EXPECT_EQ(rec().lCursorA_XPos, 100);
    EXPECT_EQ(box()->cursor().shape(), Qt::SizeHorCursor);
    moveTo(1000, kSignalY);
    EXPECT_EQ(rec().lCursorA_XPos, 1000);
    moveTo(2000, 500);
    release(2000, 500);
    EXPECT_EQ(rec().lCursorA_XPos, 2000);
    EXPECT_EQ(rec().lCursorB_XPos, 300);
    const QImage dragged = picture();
    EXPECT_NE(dragged, before);
    // Each step took the cursor away and drew it anew: no trace of the old
    // places is left, and the readout is that of the new place.
    EXPECT_EQ(dragged, repainted());
    // Released, the cursor stays where it is.
    moveTo(2500, kSignalY);
    EXPECT_EQ(rec().lCursorA_XPos, 2000);
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_P(PlotMouseWindow, BothCursorsWithinReachTheDragTakesA) {
    drag(300, kSignalY, 115, kSignalY);
    ASSERT_EQ(rec().lCursorB_XPos, 115);
    drag(105, kSignalY, 1500, kSignalY);
    EXPECT_EQ(rec().lCursorA_XPos, 1500);
    EXPECT_EQ(rec().lCursorB_XPos, 115);
    EXPECT_EQ(picture(), repainted());
}

TEST_P(PlotMouseWindow, CursorStopsAtTheEndsOfTheZoomWindow) {
    drag(100, kSignalY, 4600, kSignalY);  // over the info column
    EXPECT_EQ(rec().lCursorA_XPos, 4000);
    drag(4000, kSignalY, -40, kSignalY);  // into the left margin
    EXPECT_EQ(rec().lCursorA_XPos, 0);
    // In a zoom window its ends are the window's: cursor A at 2000 stands
    // in the middle of a window of 1000..3000.
    drag(0, kSignalY, 2000, kSignalY);
    drag(1000, kStripY, 3000, kStripY);
    ASSERT_EQ(rec().lZoom_Start, 1000);
    ASSERT_EQ(rec().lZoom_Stop, 3000);
    drag(2000, kSignalY, 4800, kSignalY);
    EXPECT_EQ(rec().lCursorA_XPos, 3000);
    drag(4000, kSignalY, -40, kSignalY);
    EXPECT_EQ(rec().lCursorA_XPos, 1000);
    EXPECT_EQ(picture(), repainted());
}

TEST_P(PlotMouseWindow, RubberBandChoosesTheZoomWindow) {
    struct Case {
        const char* name;
        double from, to, releaseY;
        int start, stop;
    };
    for (const Case& k : {Case{"short band near the left end", 10, 100, kStripY, 0, 410},
                          Case{"short band near the right end", 3700, 3800, kStripY, 3700, 3999},
                          Case{"right to left", 2500, 1500, kStripY, 1500, 2500},
                          Case{"released over the info column", 3000, 4500, kStripY, 3000, 3999},
                          Case{"from the record's end", 4000, 4200, kStripY, 3599, 3999}}) {
        SCOPED_TRACE(k.name);
        drag(k.from, kStripY, k.to, k.releaseY);
        EXPECT_EQ(rec().lZoom_Start, k.start);
        EXPECT_EQ(rec().lZoom_Stop, k.stop);
        // The whole plot was painted again for the new window.
        EXPECT_EQ(picture(), repainted());
    }
    // A band taken into the signal area stays pending; a movement without a
    // button at the strip's height applies it there.
    press(1000, kStripY);
    moveTo(1200, kStripY);
    moveTo(1600, kSignalY);
    release(1600, kSignalY);
    EXPECT_EQ(rec().lZoom_Start, 3599);
    moveTo(2000, kStripY);
    EXPECT_EQ(rec().lZoom_Start, 1000);
    EXPECT_EQ(rec().lZoom_Stop, 2000);
    EXPECT_EQ(picture(), repainted());
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
}

TEST_P(PlotMouseWindow, PointerShowsWhatAPressWouldDo) {
    EXPECT_EQ(pointerOver(2000, kStripY), magnifier() ? Qt::BitmapCursor : Qt::ArrowCursor);
    EXPECT_EQ(pointerOver(2000, kTitleY), Qt::IBeamCursor);
    EXPECT_EQ(pointerOver(110, kSignalY), Qt::SizeHorCursor);
    EXPECT_EQ(pointerOver(1000, kSignalY), Qt::ArrowCursor);
    EXPECT_EQ(pointerOver(4500, kSignalY), Qt::ArrowCursor);
}

TEST_P(PlotMouseWindow, ClickOnTheTitleEditsIt) {
    const QImage before = picture();
    const QString old = w().parts().plot().sTitle();
    ASSERT_TRUE(old.trimmed().startsWith(QStringLiteral("Signal - ")));
    auto click = [&] {
        moveTo(1000, kTitleY);
        press(1000, kTitleY);
        release(1000, kTitleY);
    };
    // Cancel and an empty answer leave it.
    ui().answerInput(std::nullopt);
    click();
    ui().answerInput(QString());
    click();
    EXPECT_EQ(w().parts().plot().sTitle(), old);
    QList<RecordedDialog> inputs;
    for (const RecordedDialog& d : ui().shown())
        if (d.kind == RecordedDialog::Input) inputs << d;
    ASSERT_EQ(inputs.size(), 2);
    EXPECT_EQ(inputs[0].text, QStringLiteral("Title"));
    EXPECT_EQ(picture(), before);

    // 81 characters keep their first 80.
    const QString long81 = QStringLiteral("Bench A ") + QString(73, QLatin1Char('x'));
    ASSERT_EQ(long81.size(), 81);
    ui().answerInput(long81);
    click();
    EXPECT_EQ(w().parts().plot().sTitle(), long81.left(80));
    // Only the title strip was painted again.
    const QImage after = picture();
    const int titleBottom = at(0, 2444).y();
    const int titleTop = at(0, 2508).y();
    for (int y = 0; y < after.height(); ++y) {
        if (y >= titleTop - 2 && y <= titleBottom + 2) continue;
        ASSERT_EQ(after.copy(0, y, after.width(), 1), before.copy(0, y, before.width(), 1)) << "row " << y;
    }
    EXPECT_NE(after, before);
    RecordingCanvas rec;
    w().parts().plot().subPaintGrafik(rec, false);
    bool shown = false;
    for (const RecordedCall& c : rec.calls())
        if (c.op == CanvasOp::Print && c.text == long81.left(80).trimmed()) shown = true;
    EXPECT_TRUE(shown);

    // A click whose last movement was elsewhere opens nothing.
    const qsizetype dialogs = ui().shown().size();
    moveTo(1000, kSignalY);
    QTest::mouseClick(box(), Qt::LeftButton, {}, at(1000, kSignalY));
    EXPECT_EQ(ui().shown().size(), dialogs);
}

// While one of the window's actions waits with the event loop running, a
// cursor drag goes on, a chosen zoom window is shown only once the action
// has returned, and a click on the title opens no box.
TEST_P(PlotMouseWindow, DuringAWindowActionDragsGoOnAndTheRestWaits) {
    QImage beforeRelease, afterRelease;
    qsizetype dialogs = -1;
    QTimer::singleShot(20, &w(), [&] {
        drag(105, kSignalY, 1500, kSignalY);
        press(1000, kStripY);
        moveTo(1500, kStripY);
        moveTo(2000, kStripY);
        beforeRelease = picture();
        release(2000, kStripY);
        afterRelease = picture();
        moveTo(1000, kTitleY);
        QTest::mouseClick(box(), Qt::LeftButton, {}, at(1000, kTitleY));
        dialogs = ui().shown().size();
    });
    w().waitMs(300, QStringLiteral("test"));
    ASSERT_GE(dialogs, 0);
    EXPECT_EQ(rec().lCursorA_XPos, 1500);
    EXPECT_EQ(rec().lZoom_Start, 1000);
    EXPECT_EQ(rec().lZoom_Stop, 2000);
    EXPECT_EQ(afterRelease, beforeRelease);  // the band still stands
    EXPECT_EQ(dialogs, 0);
    // Once the action has returned the plot shows the new window.
    EXPECT_NE(picture(), afterRelease);
    EXPECT_EQ(picture(), repainted());
}

// With the instrument in X/Y display the readback switches the cursors off,
// and the zoom strip takes no band; the title stays editable.
TEST_P(PlotMouseWindow, XyDisplayIgnoresTheZoomStrip) {
    engine().setSetting(":DISP:FORM", "XY");
    w().control<QPushButton>(QStringLiteral("Command6"))->click();
    ASSERT_TRUE(rec().boViewSignal_XY);
    EXPECT_FALSE(rec().boCursorOn);
    EXPECT_EQ(pointerOver(2000, kStripY), Qt::ArrowCursor);
    drag(1000, kStripY, 3000, kStripY);
    EXPECT_EQ(rec().lZoom_Start, 0);
    EXPECT_EQ(rec().lZoom_Stop, 4000);
    drag(100, kSignalY, 2000, kSignalY);
    EXPECT_EQ(rec().lCursorA_XPos, 100);
    EXPECT_EQ(pointerOver(2000, kTitleY), Qt::IBeamCursor);
}

// A picture of the window after both cursors and a band were dragged, for
// looking at: written as a PNG file into the folder TREVIO_SHOTS_DIR names.
TEST_P(PlotMouseWindow, PictureAfterDraggingBothCursorsAndABand) {
    const QString dir = qEnvironmentVariable("TREVIO_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TREVIO_SHOTS_DIR not set";
    QDir().mkpath(dir);
    // The program's own colour schemes, and a plot box wholly in sight.
    subBuildColorSchemes();
    w().resize(1012, 860);
    QApplication::processEvents();
    w().parts().plot().paintScreen();
    drag(105, kSignalY, 1200, kSignalY);
    drag(300, kSignalY, 2600, kSignalY);
    drag(500, kStripY, 3500, kStripY);
    moveTo(2000, kTitleY);
    QApplication::processEvents();
    const QString file = QStringLiteral("%1/%2_cursors.png").arg(dir, model(GetParam()).tag);
    EXPECT_TRUE(w().grab().save(file)) << file.toStdString();
}

class PlotMouseViewOnly : public test::TrevioTest {};

TEST_F(PlotMouseViewOnly, TitleOfAStoredMeasurementIsNotEditedButCursorsMove) {
    g().boViewOnlyRequest = true;
    InstrumentWindow w(model(ModelId::QVDarvo));
    w.resize(1012, 700);
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.boViewOnly);
    w.parts().plot().paintScreen();
    PlotPicture* box = w.plot();
    auto at = [&](double x, double y) {
        return QPoint(int(std::floor((x - kPageLeft) * box->width() / kPageWidth)),
                      int(std::floor((kPageTop - y) * box->height() / kPageHeight)));
    };
    QTest::mouseMove(box, at(1000, kTitleY));
    EXPECT_EQ(box->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(box, Qt::LeftButton, {}, at(1000, kTitleY));
    EXPECT_TRUE(ui().shown().isEmpty());
    QTest::mousePress(box, Qt::LeftButton, {}, at(100, kSignalY));
    QTest::mouseMove(box, at(700, kSignalY));
    QTest::mouseRelease(box, Qt::LeftButton, {}, at(700, kSignalY));
    EXPECT_EQ(w.settings().lCursorA_XPos, 700);
    g().boViewOnlyRequest = false;
}

INSTANTIATE_TEST_SUITE_P(Models, PlotMouseWindow, ::testing::Values(ModelId::QVDarvo, ModelId::QVFosca, ModelId::QVBorla),
                         test::modelName);

}  // namespace
}  // namespace trevio
