// An instrument window bound to a simulated instrument for a test: the
// instrument on one interface (InterfaceInstrument) for the window's list
// entry, the window made, bound to that entry and shown, its link's
// time-outs the program's own. The serial settle wait is short while it lives.
#pragma once

#include <gtest/gtest.h>

#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

#include "link/Transport.h"
#include "model/ModelDescription.h"
#include "support/InterfaceInstrument.h"
#include "support/TestEnv.h"

namespace trevio {
class Connection;
class Framework;
class InstrumentWindow;
}

namespace trevio::test {

// Spoils the instrument's next blocks as the faults text says
// ("cut=200,for=CH1"); a text the simulator does not take fails the test.
void spoilBlocks(sim::SimEngine& engine, const QByteArray& faults);

// From the (n+1)-th trace source selected on, the instrument misbehaves as
// faults say (the first n trace exchanges go through).
void faultsAfterSources(sim::SimEngine& engine, int n, sim::SimFaults faults);

// Chooses tab `index` of the window's tab set with a mouse click on its
// tab, and lets the events of the change run; a tab not shown, or one the
// click does not choose, fails the test (call it in ASSERT_NO_FATAL_FAILURE).
void chooseTab(InstrumentWindow& window, int index);

// Starts auto-read of the window as the user does (the period 0 typed,
// "Auto" ticked) and lets its first tick run; the program is then busy. A
// failure fails the test (call it in ASSERT_NO_FATAL_FAILURE).
void startAutoRead(InstrumentWindow& window);

class SimWindow {
public:
    // A serial instrument is on COM port comPort of the program folder.
    SimWindow(Interface iface, ModelId model, int slot, const QString& folder, int comPort = 2);
    ~SimWindow();
    SimWindow(const SimWindow&) = delete;
    SimWindow& operator=(const SimWindow&) = delete;

    // The instrument answers and the window has its link.
    bool ready() const;
    InstrumentWindow& window() { return *window_; }
    Connection& connection();
    sim::SimEngine& engine() { return instrument_->engine(); }
    InterfaceInstrument& instrument() { return *instrument_; }

private:
    std::unique_ptr<InterfaceInstrument> instrument_;
    QPointer<InstrumentWindow> window_;
};

// A test of a QVDarvo window on list entry `slot`, its instrument on the
// interface of the test's parameter, the link's byte gap and total limit
// the program's own or as given.
class SimWindowTest : public TrevioTest, public ::testing::WithParamInterface<Interface> {
protected:
    explicit SimWindowTest(int slot) : SimWindowTest(slot, kByteGap, kTotal) {}
    SimWindowTest(int slot, std::chrono::milliseconds byteGap, std::chrono::milliseconds total)
        : slot_(slot), byteGap_(byteGap), total_(total) {}
    // The program's own limits.
    static constexpr std::chrono::milliseconds kByteGap = TransportTimeouts{}.byteGap;
    static constexpr std::chrono::milliseconds kTotal = TransportTimeouts{}.total;
    void SetUp() override;
    void TearDown() override;
    InstrumentWindow& w() { return sim_->window(); }
    Connection& connection() { return sim_->connection(); }
    sim::SimEngine& engine() { return sim_->engine(); }

    std::unique_ptr<SimWindow> sim_;

private:
    int slot_;
    std::chrono::milliseconds byteGap_, total_;
};

// A test of one simulated instrument's window that the test's SetUp makes
// (sim_); the window and its instrument go at the test's end.
class OneWindowTest : public TrevioTest {
protected:
    void TearDown() override;
    InstrumentWindow& w() { return sim_->window(); }
    // Clicks the window's button of that name and lets its events run.
    void click(const char* button);

    std::unique_ptr<SimWindow> sim_;
};

// A test of one simulated instrument's window in a started workspace (where
// the FFT window opens), as the tree's New command leaves it: the list entry
// keyed for the window's model and its node under the instrument root.
class WorkspaceWindowTest : public TrevioTest {
protected:
    // Starts the workspace and the window on list entry slot; a failure fails
    // the test (call it inside ASSERT_NO_FATAL_FAILURE).
    void openWindow(Interface iface, ModelId model, int slot);
    // Starts the workspace and a QVDarvo window over loopback TCP whose
    // instrument shows channels 1 and 2 alone, records of recordLength
    // samples, after a "Read scope"; the entry's FFT window function Hanning.
    // A failure fails the test (call it inside ASSERT_NO_FATAL_FAILURE).
    void openTwoChannelWindow(int slot, int recordLength);
    void TearDown() override;
    InstrumentWindow& w() { return sim_->window(); }
    sim::SimEngine& engine() { return sim_->engine(); }
    // Clicks the window's button of that name and lets its events run.
    void click(const char* name);

    std::unique_ptr<Framework> fw_;
    std::unique_ptr<SimWindow> sim_;
};

}  // namespace trevio::test
