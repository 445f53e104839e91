// A long trace read over USB keeps the window's event loop running while the
// block streams in, as the serial and TCP reads do: a QVDarvo window reads a
// channel of 100,000 samples from the test D2XX library over a slow bus
// (256 bytes a read, each read lasting 1 ms, the data always waiting), and a
// timer of the program fires while the block is partly read; the trace
// arrives whole and nothing is reported.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "core/Global.h"
#include "SimEngine.h"
#include "SimTraces.h"
#include "support/ErrorLogFile.h"
#include "support/SimWindow.h"
#include "support/TestD2xx.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

constexpr int kSlot = 2;
constexpr int kSamples = 100000;
// "#6100000", the samples, LF CR.
constexpr int kBlockBytes = 8 + kSamples + 2;

class UsbReadEvents : public test::TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Usb, ModelId::QVDarvo, kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        sim::SimEngine& e = sim_->engine();
        e.traces().setRecordLength(kSamples);
        e.setSetting(":CHAN1:STAT", "ON");
        e.setSetting(":CHAN2:STAT", "OFF");
        e.setSetting(":ADD:STAT", "OFF");
        e.setSetting(":POD1:STAT", "OFF");
    }
    void TearDown() override {
        test::TestD2xx::instance().setTransfer(0, 0);
        sim_.reset();
        TrevioTest::TearDown();
    }
    std::unique_ptr<test::SimWindow> sim_;
};

TEST_F(UsbReadEvents, TimerFiresWhileTheBlockStreamsIn) {
    test::TestD2xx& d2xx = test::TestD2xx::instance();
    const int device = 0;
    int ticksInsideBlock = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Bytes of the block still queued, but not all of them: the reader
        // has taken part of it and not yet the rest.
        const int pending = d2xx.info(device, TREVIO_D2XX_INFO_PENDING);
        if (pending > 1000 && pending < kBlockBytes - 1000) ++ticksInsideBlock;
    });
    d2xx.setTransfer(256, 1);
    timer.start();
    sim_->window().control<QPushButton>(QStringLiteral("Command6"))->click();
    timer.stop();
    d2xx.setTransfer(0, 0);

    EXPECT_GT(ticksInsideBlock, 0);
    EXPECT_EQ(sim_->window().settings().lSignal_A_Datencount, kSamples);
    EXPECT_EQ(sim_->window().parts().traces().iInstData_Signal_A.size(), std::size_t(kSamples) + 3);
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_FALSE(g().boCommBusy);
}

}  // namespace
}  // namespace trevio
