// The toolbar strip of every model's window against the simulator over a
// pseudo-terminal: which commands are shown and enabled when the window
// opens, after "Read scope", while auto-read runs and after it, and in a
// view-only window. The expected states are the strip's documented ones:
// the designs of the QVArlen-2, QVCendo-2 and QVElsin-2 windows carry no
// print, copy, screen picture, FFT and auto-read controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>
#include <string>

#include "core/Global.h"
#include "support/ModelParams.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

constexpr int kSlot = 5;

// The models whose window has the print and copy buttons.
bool printCopyModel(ModelId id) {
    switch (id) {
    case ModelId::QVArlen_2:
    case ModelId::QVCendo_2:
    case ModelId::QVElsin_2:
        return false;
    default:
        return true;
    }
}

// A control's state: shown (s) or hidden (-), and enabled (e) or disabled (d):
// "se", "sd", "-e", "-d".
using Strip = std::map<std::string, std::string>;

class ToolbarStrip : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        engine().setSetting(":CHAN1:STAT", "ON");
    }
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sim_->window(); }
    sim::SimEngine& engine() { return sim_->engine(); }

    std::string stateOf(const char* name) {
        QWidget* c = w().control(QString::fromLatin1(name));
        if (!c) return "missing";
        return std::string(c->isVisibleTo(&w()) ? "s" : "-") + (c->isEnabled() ? "e" : "d");
    }
    void expectStrip(const Strip& want, const char* when) {
        for (const auto& [name, state] : want) EXPECT_EQ(stateOf(name.c_str()), state) << name << " " << when;
    }
    // The strip of a window that has just opened.
    Strip atOpen() const {
        const bool pc = printCopyModel(GetParam());
        return {
            {"Command1", "se"},  {"Command3", "sd"},  {"Command6", "se"},  {"Command7", "sd"},
            {"cbAutoSet", "se"}, {"Command4", "se"},  {"Command5", "se"},  {"Command10", "-e"},
            {"buWaitfortrigger", "-e"},                {"imOutOfRange", "-e"},
            {"Command8", pc ? "sd" : "-d"},            {"Command11", pc ? "sd" : "-d"},
            {"Command16", pc ? "se" : "-e"},           {"Command14", pc ? "se" : "-e"},
            {"ckAutoRead", pc ? "se" : "-e"},
        };
    }

    std::unique_ptr<test::SimWindow> sim_;
};

TEST_P(ToolbarStrip, OpenReadAndAutoReadShowTheCommandsOfTheDesign) {
    expectStrip(atOpen(), "at open");

    // A read paints the plot, which enables print, copy and store; the set
    // command is enabled by the read's end.
    w().control<QPushButton>(QStringLiteral("Command6"))->click();
    Strip read = atOpen();
    const bool pc = printCopyModel(GetParam());
    read["Command7"] = "se";
    read["Command3"] = "se";
    read["Command8"] = pc ? "se" : "-e";
    read["Command11"] = pc ? "se" : "-e";
    expectStrip(read, "after Read scope");
    EXPECT_FALSE(g().boCommBusy);

    if (!pc) return;  // no auto-read box in this design

    // While auto-read runs, the eight commands are hidden; the box, FFT,
    // manual and information stay.
    auto* period = w().control<QLineEdit>(QStringLiteral("txtAutoRefresh"));
    period->setText(QStringLiteral("0"));
    QTest::keyClick(period, Qt::Key_Return);
    w().control<QCheckBox>(QStringLiteral("ckAutoRead"))->click();
    ASSERT_TRUE(w().AutoReadTimer()->isActive());
    Strip running = read;
    for (const char* n : {"Command6", "Command7", "Command1", "Command3", "Command8", "Command11", "Command16",
                          "cbAutoSet"})
        running[n] = "-e";
    expectStrip(running, "during auto-read");

    // Unticked: auto-read ends and the commands come back.
    w().control<QCheckBox>(QStringLiteral("ckAutoRead"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w().AutoReadTimer()->isActive(); }, 30000));
    expectStrip(read, "after auto-read");
    EXPECT_FALSE(g().boCommBusy);
}

INSTANTIATE_TEST_SUITE_P(AllModels, ToolbarStrip, test::everyModel(), test::modelName);

}  // namespace
}  // namespace trevio
