// An instrument that goes on sending a block after the program has given it
// up, seen through "Read scope" of a real window over the serial line: the
// next action waits until the line has been quiet for a whole byte gap, works,
// and Error.log says once that the instrument kept sending.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "core/Global.h"
#include "core/Texts.h"
#include "link/Connection.h"
#include "settings/SettingsRecord.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/InterfaceInstrument.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/When.h"
#include "window/InstrumentWindow.h"
#include "window/WindowActions.h"
#include "window/WindowParts.h"
#include "readout/TraceReadout.h"

namespace trevio::test {
namespace {

constexpr int kSlot = 5;

// Bytes of the rest come further apart than the short settle after a silent
// query, but within a tenth of the byte gap (the program's own).
class TricklingInstrument : public SimWindowTest {
protected:
    TricklingInstrument() : SimWindowTest(kSlot) {}
    void readScope() { QTest::mouseClick(w().control<QPushButton>(QStringLiteral("Command6")), Qt::LeftButton); }
};

TEST_P(TricklingInstrument, TheNextActionAfterAnEndedTricklingBlockWorks) {
    engine().setSetting(":CHAN1:STAT", "ON");
    engine().traces().setRecordLength(50);
    // From byte 20 on one byte every 400 ms: the block read reaches its
    // overall limit (about a byte gap) long before the block's end, and the
    // rest goes on for seconds after the read was given up, though for
    // less than the next action's wait for it (ten byte gaps).
    spoilBlocks(engine(), "trickle=20:400,for=CH1,count=1");
    readScope();
    ASSERT_FALSE(connection().boLinkOpen);
    ASSERT_FALSE(w().parts().actions()->readout().boReading);

    // The next action waits the rest out and reads the instrument whole.
    ui().clear();
    clearErrorLog();
    engine().clearLog();
    readScope();
    EXPECT_TRUE(ui().messages().isEmpty()) << reportedText(ui()).toStdString();
    EXPECT_EQ(w().settings().lSignal_A_Datencount, 50);
    const QStringList entries = errorLogEntries();
    ASSERT_EQ(entries.size(), 1) << errorLogText().toStdString();
    EXPECT_TRUE(entries.front().contains(QStringLiteral("The instrument on COM%1 kept sending after a reply or block "
                                                        "had ended early: ")
                                             .arg(connection().entry().bComPort)))
        << entries.front().toStdString();
}

// The instrument trickles on for minutes: the next action's wait for the
// rest shows the window's wait button, whose click ends it without a
// second box for the one failure.
TEST_P(TricklingInstrument, TheWaitForTheRestOffersTheWaitButton) {
    engine().setSetting(":CHAN1:STAT", "ON");
    engine().traces().setRecordLength(2000);
    spoilBlocks(engine(), "trickle=20:150,for=CH1,count=1");
    readScope();
    ASSERT_EQ(ui().messages().size(), 1) << reportedText(ui()).toStdString();
    ASSERT_FALSE(connection().boLinkOpen);

    ui().clear();
    auto* waitButton = w().control<QPushButton>(QStringLiteral("buWaitfortrigger"));
    When stop([&] { return waitButton->isVisible(); }, [&] { QTest::mouseClick(waitButton, Qt::LeftButton); });
    readScope();
    EXPECT_TRUE(stop.ran());
    EXPECT_FALSE(waitButton->isVisible());
    EXPECT_TRUE(ui().messages().isEmpty()) << reportedText(ui()).toStdString();
    EXPECT_FALSE(connection().boLinkOpen);
    EXPECT_FALSE(w().parts().actions()->readout().boReading);
}

INSTANTIATE_TEST_SUITE_P(Serial, TricklingInstrument, ::testing::Values(Interface::Serial),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

}  // namespace
}  // namespace trevio::test
