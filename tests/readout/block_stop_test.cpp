// A block that trickles in, one byte every few milliseconds within the byte
// gap, through "Read scope" and "BMP" of a real window over the serial line,
// loopback TCP and the test D2XX library: the window's wait button shows
// while the block is slow, and its click ends the read at once; the window
// keeps its traces and stays usable, and the button is hidden again.
#include <algorithm>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/Global.h"
#include "link/Connection.h"
#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/InterfaceInstrument.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"
#include "window/WindowActions.h"
#include "window/WindowParts.h"

namespace trevio::test {
namespace {

using namespace std::chrono_literals;
constexpr int kSlot = 3;

// The byte gap is the program's own, long: only the button can end the
// read soon.
class BlockStop : public SimWindowTest {
protected:
    BlockStop() : SimWindowTest(kSlot, 5000ms, 5000ms) {}
    QPushButton* button(const char* name) { return w().control<QPushButton>(QString::fromLatin1(name)); }
    QPushButton* waitButton() { return button("buWaitfortrigger"); }

    // How often the instrument has been asked `query` so far.
    int asked(const QByteArray& query) {
        const std::vector<QByteArray> lines = engine().receivedLines();
        return int(std::count(lines.begin(), lines.end(), query));
    }
    // Clicks `command` and, once the wait button shows while the block that
    // `query` asks for is being read (the button also shows while the
    // window waits for the acquisition), clicks the wait button with the
    // mouse. Returns how long the read ran after that click (ms), or -1 when
    // the button never showed.
    qint64 readAndStop(const char* command, const QByteArray& query) {
        qint64 clickedAt = -1;
        QElapsedTimer clock;
        clock.start();
        bool polling = true;
        const int before = asked(query);
        std::function<void()> poll = [&] {
            if (!polling) return;
            if (waitButton()->isVisible() && asked(query) > before) {
                clickedAt = clock.elapsed();
                QTest::mouseClick(waitButton(), Qt::LeftButton);
                return;
            }
            QTimer::singleShot(20, &w(), poll);
        };
        QTimer::singleShot(20, &w(), poll);
        QTest::mouseClick(button(command), Qt::LeftButton);
        polling = false;
        return clickedAt < 0 ? -1 : clock.elapsed() - clickedAt;
    }
};

// "Read scope" whose channel 1 block trickles: the wait button ends it, and
// once the instrument has sent the rest the next read is whole.
TEST_P(BlockStop, TheWaitButtonEndsATricklingTraceBlock) {
    engine().traces().setRecordLength(400);
    engine().setSetting(":CHAN1:STAT", "ON");
    button("Command6")->click();
    ASSERT_EQ(reportedText(ui()), QString());
    const std::vector<int16_t> before = w().parts().traces().iInstData_Signal_A;
    ASSERT_FALSE(before.empty());
    // One byte every 5 ms from byte 30 on: the block takes about two
    // seconds, the byte gap five.
    spoilBlocks(engine(), "trickle=30:5,for=CH1,count=1");
    engine().traces().setRecordLength(300);
    const qint64 after = readAndStop("Command6", ":TRAC:DATA?");
    ASSERT_GE(after, 0) << "the wait button never showed during the read";
    // Ended at once, well within the byte gap.
    EXPECT_LT(after, 1000);
    EXPECT_FALSE(waitButton()->isVisible());
    EXPECT_TRUE(connection().boWaitForData);
    EXPECT_FALSE(connection().boLinkOpen);
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(w().parts().actions()->readout().boReading);
    // The user's stop is no failure to report; the old trace stays.
    EXPECT_EQ(ui().messages().size(), 0u) << reportedText(ui()).toStdString();
    EXPECT_TRUE(w().parts().traces().iInstData_Signal_A == before);
    EXPECT_TRUE(button("Command6")->isEnabled());
    // The window reads again. Over the serial line it first waits out what
    // the instrument still sends of the ended block, and writes that down
    // once; the other links dropped the rest with their close.
    ui().clear();
    clearErrorLog();
    button("Command6")->click();
    EXPECT_TRUE(ui().messages().isEmpty()) << reportedText(ui()).toStdString();
    const QStringList entries = errorLogEntries();
    EXPECT_LE(entries.size(), GetParam() == Interface::Serial ? 1 : 0) << errorLogText().toStdString();
    for (const QString& e : entries)
        EXPECT_TRUE(e.contains(QStringLiteral("kept sending after a reply or block had ended early"))) << e.toStdString();
    EXPECT_EQ(w().settings().lSignal_A_Datencount, 300);
}

// The screen picture ("BMP") trickles: the wait button ends it; no file is
// put in place.
TEST_P(BlockStop, TheWaitButtonEndsATricklingScreenPicture) {
    spoilBlocks(engine(), "trickle=30:5,for=HCOP,count=1");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.bmp"));
    ui().answerFile(path);
    const qint64 after = readAndStop("Command16", ":HCOP:DATA?");
    ASSERT_GE(after, 0) << "the wait button never showed during the read";
    EXPECT_LT(after, 1500);
    EXPECT_FALSE(waitButton()->isVisible());
    EXPECT_FALSE(connection().boLinkOpen);
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(QFile::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Interfaces, BlockStop,
                         ::testing::Values(Interface::Serial, Interface::Ethernet, Interface::Usb),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

}  // namespace
}  // namespace trevio::test
