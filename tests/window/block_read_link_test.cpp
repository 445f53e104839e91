// A trace block read through "Read scope" of a real window over the serial
// line, loopback TCP and the test D2XX library, while things happen around
// it: a box the user keeps open meanwhile, a refused block whose rest pauses
// or trickles. The read counts only the instrument's silence; the rest of a
// refused block goes before anything else is asked; a long wait for that
// rest offers the wait button; each failure shows one box.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include "core/Global.h"
#include "link/Connection.h"
#include "settings/SettingsRecord.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/InterfaceInstrument.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/When.h"
#include "window/InstrumentWindow.h"

namespace trevio::test {
namespace {

constexpr int kSlot = 6;
constexpr int kRecord = 3000;

const QString kBusy = QStringLiteral("This window is busy. Please wait until its running command has ended, then try again.");

class BlockReadLink : public SimWindowTest {
protected:
    BlockReadLink() : SimWindowTest(kSlot) {}
    void SetUp() override {
        SimWindowTest::SetUp();
        if (HasFatalFailure()) return;
        engine().setSetting(":CHAN1:STAT", "ON");
        engine().traces().setRecordLength(kRecord);
    }
    QPushButton* button(const char* name) { return w().control<QPushButton>(QString::fromLatin1(name)); }
    void readScope() { QTest::mouseClick(button("Command6"), Qt::LeftButton); }
    QStringList boxes() {
        QStringList out;
        for (const auto& m : ui().messages()) out << m.text;
        return out;
    }
};

// The user presses Save while the block comes and reads the busy box for a
// second longer than the byte gap: the block, which the instrument sent
// meanwhile, is read whole after the box, and the window shows it.
TEST_P(BlockReadLink, ABoxHeldOpenDuringTheBlockLeavesTheReadWhole) {
    // Save is offered once a read has filled the window.
    readScope();
    ASSERT_TRUE(boxes().isEmpty()) << reportedText(ui()).toStdString();
    // A pause inside the block (under a tenth of the byte gap) holds the read
    // while Save is pressed.
    spoilBlocks(engine(), "pause=1000:200,for=CH1,count=1");
    QElapsedTimer open;
    When save(asked(engine(), ":TRAC:DATA?"), [&] {
        open.start();
        ui().holdNextMessage([&] { return open.elapsed() > kByteGap.count() + 1000; });
        QTest::mouseClick(button("Command3"), Qt::LeftButton);
    });
    readScope();
    ASSERT_TRUE(save.ran());
    EXPECT_EQ(boxes(), QStringList{kBusy});
    EXPECT_EQ(w().settings().lSignal_A_Datencount, kRecord);
    EXPECT_TRUE(errorLogEntries().isEmpty()) << errorLogText().toStdString();
    EXPECT_FALSE(connection().boLinkOpen);
}

// A block refused at its header whose rest pauses (within a tenth of the byte gap) or
// trickles: the rest goes before the close asks the instrument's error
// list, so none of it is taken for the list; while the wait for the rest
// goes on the window shows its wait button, whose click ends it. One box,
// the refused block's.
TEST_P(BlockReadLink, TheRestOfARefusedBlockGoesBeforeTheCloseAsksAnything) {
    struct Case {
        const char* faults;
        int record;
        bool stop;  // the rest goes on for long: the user ends the wait
    };
    const Case cases[] = {
        {"header=stray-lf,pause=1500:300,for=CH1,count=1", kRecord, false},
        {"header=stray-lf,trickle=40:150,for=CH1,count=1", 300, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.faults);
        engine().traces().setRecordLength(k.record);
        ui().clear();
        clearErrorLog();
        spoilBlocks(engine(), k.faults);
        auto* waitButton = button("buWaitfortrigger");
        // The button also shows while the window waits for the acquisition:
        // the click is the one of the wait for the block's rest.
        const auto blockAsked = asked(engine(), ":TRAC:DATA?");
        When stop([&] { return k.stop && blockAsked() && waitButton->isVisible(); },
                  [&] { QTest::mouseClick(waitButton, Qt::LeftButton); });
        readScope();
        EXPECT_EQ(stop.ran(), k.stop);
        EXPECT_FALSE(waitButton->isVisible());
        const auto m = ui().messages();
        ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
        EXPECT_EQ(m.front().text, QStringLiteral("Read signal data"));
        EXPECT_EQ(m.front().title, QStringLiteral("No valid data received"));
        EXPECT_FALSE(errorLogText().contains(QStringLiteral("Errorlist (Instrument):"))) << errorLogText().toStdString();
        EXPECT_FALSE(connection().boLinkOpen);
        engine().setBlockFaults({});
        if (k.stop) continue;
        // The line is in step: the next read is whole, without a box.
        ui().clear();
        readScope();
        EXPECT_TRUE(boxes().isEmpty()) << reportedText(ui()).toStdString();
        EXPECT_EQ(w().settings().lSignal_A_Datencount, kRecord);
    }
}

INSTANTIATE_TEST_SUITE_P(Interfaces, BlockReadLink,
                         ::testing::Values(Interface::Serial, Interface::Ethernet, Interface::Usb),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

}  // namespace
}  // namespace trevio::test
