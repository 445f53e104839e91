// The X/Y view of the windows against the simulator in its X/Y display over a
// pseudo-terminal: "Read scope" shows channel 1 against channel 2 (an
// ellipse, channel 2 being a sine ahead of channel 1) with both channels'
// lines in the info column, whatever the zoom window; a resize and a colour
// switch paint the X/Y view again, and so does every auto-read tick; "Print"
// leaves it on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "core/Global.h"
#include "display/canvas/PainterCanvas.h"
#include "display/plot/PlotPicture.h"
#include "display/canvas/RecordingCanvas.h"
#include "link/SerialPort.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/PdfPages.h"
#include "support/PlotCalls.h"
#include "support/PlotTraces.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/WindowSetup.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

constexpr int kSlot = 5;

class XyWindow : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT"}) sim_->engine().setSetting(key, "ON");
        sim_->engine().setSetting(":DISP:FORM", "XY");
        w().resize(900, 650);
        QApplication::processEvents();
    }
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }

    InstrumentWindow& w() { return sim_->window(); }
    void readScope() { w().control<QPushButton>(QStringLiteral("Command6"))->click(); }
    QImage shown() { return w().plot()->picture().convertToFormat(QImage::Format_RGB32); }
    // The X/Y or Y/T plot of the window's data painted afresh on an image of
    // the plot box's size.
    QImage painted(bool xy) {
        ImageCanvas c(w().plot()->picture().size(), w().plot()->canvas().BackColor());
        if (xy) w().parts().plot().subPaintXYGrafik(c, false);
        else w().parts().plot().subPaintGrafik(c, false);
        return c.image().convertToFormat(QImage::Format_RGB32);
    }
    void useScheme(int index, ColorValue base) {
        ColorScheme& s = g().ColorSchemeTable[std::size_t(index)];
        s.sName = QStringLiteral("Bench %1").arg(index);
        for (int k = 0; k < kColorSlotsUsed; ++k) s.lScreenColor[std::size_t(k)] = ColorValue(base + k * 0x0A0B03);
        g().iColorScheme = int16_t(index);
    }

private:
    std::unique_ptr<test::SimWindow> sim_;
};

// The X/Y figure of the window's data: every sample pair, channel 1 across
// and channel 2 up, in the Signal 1 colour inside the signal area, an
// ellipse; the info column names both channels.
void expectChannelOneAgainstChannelTwo(InstrumentWindow& w) {
    RecordingCanvas rec;
    w.parts().plot().subPaintXYGrafik(rec, false);
    const ColorValue signal1 = w.parts().plot().style().lColor[kColorSignal1];
    std::vector<QPointF> points;
    for (const RecordedCall& c : rec.calls()) {
        if (c.color != signal1) continue;
        // The zoom strip above the area shows channel 1 over time.
        if (c.op == CanvasOp::PointRun)
            for (const QPointF& p : c.points)
                if (p.y() < 2047) points.push_back(p);
        if (c.op == CanvasOp::FilledBox && std::max(c.y1, c.y2) < 2047 && c.x2 - c.x1 < 1000) {
            points.emplace_back(c.x1, c.y1);
            points.emplace_back(c.x2, c.y2);
        }
    }
    ASSERT_GT(points.size(), 500u);
    const auto [left, right] = std::minmax_element(points.begin(), points.end(),
                                                   [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                                 [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    // Both channels swing: the figure is wide and high.
    EXPECT_GT(right->x() - left->x(), 400);
    EXPECT_GT(high->y() - low->y(), 200);
    // An ellipse, not a line: where channel 1 is at its extremes, channel 2
    // is well inside its range (a quarter of it from the edge, for a lead of
    // a sixth of a period).
    const double height = high->y() - low->y();
    for (const QPointF& p : {*left, *right}) {
        EXPECT_GT(p.y() - low->y(), 0.1 * height) << p.x();
        EXPECT_GT(high->y() - p.y(), 0.1 * height) << p.x();
    }
    const QStringList lines = test::textsOf(test::infoLines(rec));
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^CHX:"))).size() == 1) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^CHY:"))).size() == 1) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^Bytes:\\d+"))).size() == 1);
}

TEST_P(XyWindow, ReadScopeShowsChannelOneAgainstChannelTwo) {
    useScheme(6, 0x102030);
    readScope();
    const QStringList entries = test::errorLogEntries();
    ASSERT_TRUE(entries.isEmpty()) << entries.join('\n').toStdString();
    EXPECT_TRUE(ui().messages().isEmpty());
    ASSERT_TRUE(w().settings().boViewSignal_XY);
    EXPECT_TRUE(w().boSignalPainted);
    EXPECT_TRUE(w().boGraphPainted);
    const QImage picture = shown();
    EXPECT_EQ(picture, painted(true));
    EXPECT_NE(picture, painted(false));
    expectChannelOneAgainstChannelTwo(w());
}

// The zoom window plays no part in this view: the strip carries no mask and
// the figure is the same.
TEST_P(XyWindow, ZoomWindowLeavesTheViewAlone) {
    readScope();
    ASSERT_TRUE(w().boSignalPainted);
    const QImage whole = shown();
    w().settings().lZoom_Start = 1000;
    w().settings().lZoom_Stop = 2000;
    w().parts().plot().paintShownView();
    const QImage zoomed = shown();
    ASSERT_EQ(whole.size(), zoomed.size());
    // Only the signal area's division lines move; the strip and the figure
    // stay. Compare the zoom strip's rows.
    const int stripTop = int((2533 - 2444) * whole.height() / 2559.0) + 2;
    const int stripBottom = int((2533 - 2047) * whole.height() / 2559.0) - 2;
    for (int y = stripTop; y < stripBottom; ++y)
        for (int x = 0; x < whole.width(); ++x) ASSERT_EQ(whole.pixel(x, y), zoomed.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(w().settings().lZoom_Start, 1000);
    EXPECT_EQ(w().settings().lZoom_Stop, 2000);
}

TEST_P(XyWindow, ResizeAndColourSwitchPaintTheXyViewAgain) {
    useScheme(6, 0x102030);
    readScope();
    ASSERT_TRUE(w().boSignalPainted);
    const QSize before = w().plot()->picture().size();
    w().resize(1100, 760);
    QApplication::processEvents();
    ASSERT_NE(w().plot()->picture().size(), before);
    EXPECT_EQ(shown(), painted(true));

    useScheme(7, 0x405060);
    w().subChange_Color();
    const QImage after = shown();
    EXPECT_EQ(after, painted(true));
    // The new scheme's Signal 1 colour is the figure's.
    const ColorValue c = w().parts().plot().style().lColor[kColorSignal1];
    EXPECT_EQ(c, ColorValue(0x405060 + kColorSignal1 * 0x0A0B03));
    const QRgb want = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    int figure = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) figure += (after.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    EXPECT_GT(figure, 100);
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// Each auto-read tick paints the X/Y view.
TEST_P(XyWindow, AutoReadTicksPaintTheXyView) {
    auto* period = w().control<QLineEdit>(QStringLiteral("txtAutoRefresh"));
    period->setText(QStringLiteral("0"));
    QTest::keyClick(period, Qt::Key_Return);
    auto* box = w().control<QCheckBox>(QStringLiteral("ckAutoRead"));
    box->click();
    ASSERT_TRUE(w().AutoReadTimer()->isActive());
    w().plot()->clearPicture();
    int fired = 0;
    const auto c = QObject::connect(w().AutoReadTimer(), &QTimer::timeout, [&] { ++fired; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired >= 2; }, 30000));
    QObject::disconnect(c);
    EXPECT_EQ(shown(), painted(true));
    box->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w().AutoReadTimer()->isActive(); }, 30000));
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
}

// Print draws the Y/T plot onto paper; the screen keeps the X/Y view and its
// pens.
TEST_P(XyWindow, PrintLeavesTheXyViewOnTheScreen) {
    readScope();
    const QImage before = shown();
    const PaintStyle screen = w().parts().plot().style();
    g().bPrnOrientation = 2;
    g().boPrnTwoPages = false;
    g().boPrnSettings = true;
    g().boPrnNotes = false;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("print.pdf"));
    ui().answerFile(path);
    w().control<QPushButton>(QStringLiteral("Command8"))->click();
    const auto pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(pages[0].width, pages[0].height);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(w().parts().plot().style().bWidthTrace, 1);
    EXPECT_EQ(w().parts().plot().style().lColor, screen.lColor);
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Models, XyWindow, ::testing::Values(ModelId::QVDarvo, ModelId::QVFosca, ModelId::QVBorla,
                                                             ModelId::QVArlen_2),
                         test::modelName);

// The simulator program as a user starts it for the X/Y display,
// "trevio-sim --model QVBorla --xy --link <program folder>/COM3": the first
// "Read scope" of a QVBorla window on COM port 3 shows the ellipse.
class XyFromTheSimulatorProgram : public test::TrevioTest {
protected:
    void TearDown() override {
        if (sim_.state() != QProcess::NotRunning) {
            sim_.terminate();
            if (!sim_.waitForFinished(5000)) sim_.kill();
        }
        setSerialSettleMs(300);
        TrevioTest::TearDown();
    }
    QProcess sim_;
};

TEST_F(XyFromTheSimulatorProgram, FirstReadScopeShowsTheEllipse) {
    const QString com3 = QDir(folder()).filePath(QStringLiteral("COM3"));
    sim_.setProgram(QStringLiteral(TREVIO_SIM_PROGRAM));
    sim_.setArguments({QStringLiteral("--model"), QStringLiteral("QVBorla"), QStringLiteral("--xy"),
                       QStringLiteral("--link"), com3});
    sim_.start();
    QString out;
    while (!out.contains(QStringLiteral("link ")) && sim_.waitForReadyRead(5000))
        out += QString::fromLocal8Bit(sim_.readAllStandardOutput());
    ASSERT_TRUE(QFileInfo(com3).isSymLink()) << out.toStdString();

    setSerialSettleMs(10);
    g().InstrumentList[kSlot] = InstListEntry{};
    test::serialWindowEntry(kSlot, 3);
    InstrumentWindow w(model(ModelId::QVBorla));
    w.subFormDataSetup(kSlot);
    w.show();
    w.resize(900, 650);
    QApplication::processEvents();
    w.control<QPushButton>(QStringLiteral("Command6"))->click();
    const QStringList entries = test::errorLogEntries();
    ASSERT_TRUE(entries.isEmpty()) << entries.join('\n').toStdString();
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    ASSERT_TRUE(w.settings().boViewSignal_XY);
    EXPECT_TRUE(w.settings().boViewSignal_B);
    EXPECT_TRUE(w.boSignalPainted);
    expectChannelOneAgainstChannelTwo(w);
}

}  // namespace
}  // namespace trevio
