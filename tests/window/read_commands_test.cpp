// The window's read commands against the simulator over a pseudo-terminal:
// "Reset" re-arms the acquisition and ends like "Read scope" (traces drawn,
// link closed, buttons and busy flag back); the hidden frame-rate test reads
// and paints 50 frames and reports the time, or does nothing in the QVBorla
// window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>

#include <memory>

#include "core/Global.h"
#include "link/Connection.h"
#include "display/plot/PlotPicture.h"
#include "link/SerialPort.h"
#include "support/ErrorLogFile.h"
#include "support/SimWindow.h"
#include "support/ModelParams.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"
#include "window/WindowLink.h"

namespace trevio {
namespace {

using namespace std::chrono_literals;
constexpr int kSlot = 5;

class ReadCommands : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), kSlot, folder());
        ASSERT_TRUE(sim_->ready());
    }
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sim_->window(); }
    sim::SimEngine& engine() { return sim_->engine(); }
    QPushButton* button(const char* name) { return w().control<QPushButton>(QString::fromLatin1(name)); }
    // The lines the instrument received since the last call.
    QList<QByteArray> wire() {
        const std::vector<QByteArray> got = engine().receivedLines();
        const QList<QByteArray> lines(got.begin(), got.end());
        engine().clearLog();
        return lines;
    }
    // True when the plot box holds nothing but its background.
    bool blank() {
        const QImage& image = w().plot()->picture();
        const QRgb background = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                if (image.pixel(x, y) != background) return false;
        return true;
    }
    // The state every read command leaves: link closed (the key lock given
    // back last), the instrument command buttons enabled, no busy flag.
    void expectCommandEnded(const QList<QByteArray>& lines) {
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.count(":SYST:LOCK OFF"), 1);
        EXPECT_FALSE(w().boLinkOpen());
        for (const char* n : {"Command6", "Command7", "cbAutoSet"}) EXPECT_TRUE(button(n)->isEnabled()) << n;
        EXPECT_FALSE(g().boCommBusy);
    }

private:
    std::unique_ptr<test::SimWindow> sim_;
};

// Models with the single-acquisition trigger mode.
class ResetCommand : public ReadCommands {};

TEST_P(ResetCommand, ResetRearmsTheAcquisitionAndShowsTheNewRead) {
    engine().setSetting(":TRIG:A:MODE", "SING");
    button("Command6")->click();
    wire();
    ASSERT_TRUE(button("cbReset")->isEnabled());
    // The plot box emptied, to see the plot drawn again.
    w().plot()->clearPicture();

    button("cbReset")->click();
    const QList<QByteArray> lines = wire();
    // The re-arm goes out before the read of the settings and traces.
    const qsizetype run = lines.indexOf(":ACQ:STAT RUN");
    ASSERT_GE(run, 0);
    const qsizetype data = lines.indexOf(":TRAC:DATA?");
    ASSERT_GT(data, run);
    EXPECT_FALSE(blank());
    expectCommandEnded(lines);
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    EXPECT_TRUE(ui().messages().isEmpty());

    // Another trigger mode disables the button again.
    engine().setSetting(":TRIG:A:MODE", "AUTO");
    button("Command6")->click();
    EXPECT_FALSE(button("cbReset")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Models, ResetCommand, ::testing::Values(ModelId::QVDarvo, ModelId::QVBorla_2),
                         test::modelName);

class FrameRateTest : public ReadCommands {};

TEST_P(FrameRateTest, FiftyFramesAreReadPaintedAndTimed) {
    engine().setSetting(":CHAN1:STAT", "ON");
    for (const char* key : {":CHAN2:STAT", ":ADD:STAT", ":POD1:STAT", ":REF3:STAT", ":MATH2:STAT"})
        engine().setSetting(key, "OFF");
    button("Command10")->click();
    const QList<QByteArray> lines = wire();
    if (!model(GetParam()).frameRateTest) {
        // The QVBorla window's button does nothing.
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_TRUE(ui().messages().isEmpty());
        return;
    }
    // The first read, then 50 frames: a stop and a restart and the channel's
    // whole exchange with its preamble each.
    EXPECT_EQ(lines.count(":TRAC:DATA?"), 51);
    EXPECT_EQ(lines.count(":TRAC:SOUR CH1"), 51);
    EXPECT_GE(lines.count(":ACQ:STAT STOP"), 51);
    const auto messages = ui().messages();
    ASSERT_EQ(messages.size(), 1);
    static const QRegularExpression text(
        QStringLiteral(R"(^Gesamtzeit für 50 Bilder=  \d+(\.\d+)?(e[-+]\d+)?s Bilder pro sec =  \d+(\.\d+)?(e[-+]\d+)?$)"));
    EXPECT_TRUE(text.match(messages.front().text).hasMatch()) << messages.front().text.toStdString();
    EXPECT_TRUE(w().boSignalPainted);
    // Only "Read scope" was held back meanwhile; the link is closed after.
    EXPECT_TRUE(button("Command6")->isEnabled());
    EXPECT_EQ(lines.count(":SYST:LOCK OFF"), 1);
    EXPECT_FALSE(w().boLinkOpen());
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Models, FrameRateTest, ::testing::Values(ModelId::QVDarvo, ModelId::QVBorla),
                         test::modelName);

}  // namespace
}  // namespace trevio
