// The settings write of the reference window (QVDarvo) over Ethernet, to the
// simulator's TCP server on 127.0.0.1, and over USB, to a device of the test
// D2XX library: "Set scope" sends the same commands in the same order as over
// the serial line, on one link that opens, reads back and closes over that
// interface and then stays quiet, and afterwards every control shows the
// value the user left in it. Against an instrument of another model the
// write tells the refusal once, on every interface.
#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>

#include "core/Global.h"
#include "link/Connection.h"
#include "link/EthDiscovery.h"
#include "SimEngine.h"
#include "support/ControlValues.h"
#include "support/ErrorLogFile.h"
#include "support/InterfaceInstrument.h"
#include "support/ReadbackTranscripts.h"
#include "support/TestEnv.h"
#include "support/WriteTranscripts.h"
#include "window/InstrumentWindow.h"
#include "window/WindowLink.h"

namespace trevio::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<QByteArray>;

struct InterfaceCase {
    Interface iface;
    const char* name;
    // The first bytes the instrument receives: the open's identification,
    // the key lock and the error list. Over Ethernet the identification
    // carries the terminator twice: the open gives it one and the connection
    // layer appends another.
    const char* openBytes;
};

void PrintTo(const InterfaceCase& c, std::ostream* os) { *os << c.name; }

const InterfaceCase kInterfaces[] = {
    {Interface::Ethernet, "Ethernet", "*idn?\r\r:SYST:LOCK ON\r:SYST:ELIST?\r"},
    {Interface::Usb, "Usb", "*idn?\r:SYST:LOCK ON\r:SYST:ELIST?\r"},
};

// The close of the reference window's link: the keys unlocked, the
// acquisition started again and the error list read.
const Lines kDarvoClose = {":SYST:LOCK OFF", ":ACQ:STAT RUN", ":SYST:ELIST?"};

class SettingsWriteOverInterface : public TrevioTest, public ::testing::WithParamInterface<InterfaceCase> {
protected:
    static constexpr int kSlot = 1;

    void SetUp() override {
        TrevioTest::SetUp();
        g().boCommBusy = false;
        instrument_ = std::make_unique<InterfaceInstrument>(GetParam().iface, ModelId::QVDarvo, kSlot, folder());
        ASSERT_TRUE(instrument_->ready());
        engine_ = &instrument_->engine();

        auto* w = new InstrumentWindow(model(ModelId::QVDarvo));
        window_ = w;
        w->subFormDataSetup(kSlot);
        w->show();
        ASSERT_NE(w->parts().link(), nullptr);
        if (GetParam().iface == Interface::Usb) {
            ASSERT_EQ(entry().lUSBIndex, 0);
            ASSERT_FALSE(entry().sSerialNo.trimmed().isEmpty());
        }
        // The program's own link limits: no test here waits for one to pass,
        // and a busy machine must not make a slow reply look like a missing one.
        connection().setPollIntervalMs(10);
        // The USB search identified the device; that exchange is not the write's.
        engine_->clearLog();
        opensBefore_ = linksOpenedAtInstrument();
        setControls(*w, kDarvoControls);
        // Code that sets the controls starts no write.
        ASSERT_TRUE(lines().empty());
    }

    void TearDown() override {
        delete window_.data();
        engine_ = nullptr;
        instrument_.reset();
        g().boCommBusy = false;
        TrevioTest::TearDown();
    }

    InstListEntry& entry() { return g().InstrumentList[kSlot]; }
    InstrumentWindow& w() { return *window_; }
    Connection& connection() { return w().parts().link()->connection(); }
    Lines lines() const { return engine_->receivedLines(); }

    // Links the instrument has seen opened: TCP connections accepted, or
    // opens of the USB device.
    int linksOpenedAtInstrument() const { return instrument_->linksOpened(); }
    bool linkOpenAtInstrument() const { return instrument_->linkOpen(); }

    // "Set scope", enabled as after the window's first read.
    void clickSetScope() {
        auto* button = w().control<QPushButton>(QStringLiteral("Command7"));
        ASSERT_NE(button, nullptr);
        button->setEnabled(true);
        button->click();
    }

    // The whole wire of the write of the controls as the user left them.
    static Lines expectedWire() {
        const Lines commands(std::begin(kDarvoCommands), std::end(kDarvoCommands));
        return writeWire(kLinkOpenLines, true, commands, transcriptLines(kDarvoDigital), kDarvoClose);
    }

    QPointer<InstrumentWindow> window_;
    std::unique_ptr<InterfaceInstrument> instrument_;
    sim::SimEngine* engine_ = nullptr;
    int opensBefore_ = 0;
};

TEST_P(SettingsWriteOverInterface, SetScopeSendsEveryRowInOrderThenReadsBackAndCloses) {
    clickSetScope();
    EXPECT_FALSE(connection().boLinkOpen);
    // The instrument sees its link closed; a quiet spell after it shows that
    // nothing more follows the close.
    EXPECT_TRUE(waitFor([&] { return !linkOpenAtInstrument(); }));
    waitFor([] { return false; }, 150);
    EXPECT_EQ(lines(), expectedWire());
    EXPECT_TRUE(engine_->receivedBytes().startsWith(GetParam().openBytes))
        << engine_->receivedBytes().left(64).toStdString();
    // One link carries the whole write, readback and close included.
    EXPECT_EQ(linksOpenedAtInstrument() - opensBefore_, 1);
    EXPECT_FALSE(engine_->keysLocked());
    EXPECT_FALSE(connection().boOutOfRange);
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(w().boSendingSettings);
    EXPECT_TRUE(w().boSettingsSent);
    EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    EXPECT_TRUE(errorLogText().isEmpty()) << errorLogText().toStdString();
}

// After "Set scope" the write's refresh shows in every control what the
// instrument took: the value the user left there.
TEST_P(SettingsWriteOverInterface, AfterTheWriteEveryControlShowsWhatTheInstrumentHolds) {
    clickSetScope();
    EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    expectControlsShow(w(), kDarvoControls, shownAfterWrite(ModelId::QVDarvo));
    // The refresh sent nothing of its own.
    EXPECT_EQ(lines(), expectedWire());
}

INSTANTIATE_TEST_SUITE_P(QVDarvo, SettingsWriteOverInterface, ::testing::ValuesIn(kInterfaces),
                         [](const auto& info) { return std::string(info.param.name); });

// "Set scope" against an instrument that names another model, on every
// interface: the link's open refuses it and tells so in one box, and no
// setting goes out.
class SetScopeAgainstAnotherModel : public SettingsWriteOverInterface {};

TEST_P(SetScopeAgainstAnotherModel, OneBoxAndNoSettingSent) {
    QList<QByteArray> fields = engine_->identification().split(',');
    ASSERT_GE(fields.size(), 5);
    fields[1] = "QVZento";
    const QByteArray other = fields.join(',');
    engine_->addCommand("*IDN?", [other](sim::SimEngine&, const sim::SimCommand&) -> std::optional<sim::SimReply> {
        return sim::SimReply(other);
    });
    clickSetScope();
    EXPECT_EQ(ui().messages().size(), 1) << [&] {
        QStringList texts;
        for (const auto& m : ui().messages()) texts << m.text;
        return texts.join(QStringLiteral(" | ")).toStdString();
    }();
    const Lines wire = lines();
    for (const char* command : kDarvoCommands)
        EXPECT_EQ(std::count(wire.begin(), wire.end(), QByteArray(command)), 0) << command;
    EXPECT_FALSE(connection().boLinkOpen);
    EXPECT_FALSE(w().boSettingsSent);
    EXPECT_FALSE(w().boSendingSettings);
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_TRUE(w().control<QPushButton>(QStringLiteral("Command7"))->isEnabled());
}

const InterfaceCase kEveryInterface[] = {
    {Interface::Serial, "Serial", ""},
    {Interface::Ethernet, "Ethernet", ""},
    {Interface::Usb, "Usb", ""},
};

INSTANTIATE_TEST_SUITE_P(QVDarvo, SetScopeAgainstAnotherModel, ::testing::ValuesIn(kEveryInterface),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trevio::test
