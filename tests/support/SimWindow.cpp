/*
 * Builds an instrument window against a simulated instrument and drives it through its widgets.
 * SimWindow's constructor brings up the instrument, then the window on its list entry, then the
 * link's limits, and stops early when the instrument or the link is missing, so ready() has to be
 * asked before the window or connection is used. The fixtures hold a SimWindow in sim_ and drop it
 * before the base tear-down. An ASSERT in the free functions returns from that function alone, so
 * a caller must wrap the call to stop too.
 */
#include "support/SimWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "SimBlockFaults.h"
#include "SimTraces.h"

#include "core/Global.h"
#include "link/Connection.h"
#include "link/SerialPort.h"
#include "window/InstrumentWindow.h"
#include "window/WindowLink.h"
#include "support/Workspace.h"
#include "workspace/Framework.h"
#include "workspace/WindowLists.h"

namespace trevio::test {

using namespace std::chrono_literals;

void spoilBlocks(sim::SimEngine& engine, const QByteArray& faults) {
    sim::SimBlockFaults f;
    QString error;
    ASSERT_TRUE(sim::parseBlockFaults(faults, &f, &error)) << error.toStdString();
    engine.setBlockFaults(f);
}

void faultsAfterSources(sim::SimEngine& engine, int n, sim::SimFaults faults) {
    // Held by shared_ptr, the count outlives this call and stays one count for all copies of the
    // handler.
    auto seen = std::make_shared<int>(0);
    engine.addCommand(":TRACe:SOURce", [seen, n, faults](sim::SimEngine& e, const sim::SimCommand& c)
                                           -> std::optional<sim::SimReply> {
        e.traces().setSource(c.argument);
        // Equality sets the faults just once: with n = 2 the third selection sets them, after its
        // own source is in place, and later selections leave them alone.
        if (++*seen == n + 1) e.setFaults(faults);
        return std::nullopt;
    });
}

void chooseTab(InstrumentWindow& window, int index) {
    QTabBar* bar = window.tabs()->tabBar();
    ASSERT_TRUE(window.tabs()->isTabVisible(index));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QApplication::processEvents();
    ASSERT_EQ(window.tabs()->currentIndex(), index);
}

void startAutoRead(InstrumentWindow& window) {
    auto* period = window.control<QLineEdit>(QStringLiteral("txtAutoRefresh"));
    period->setText(QStringLiteral("0"));
    // setText alone emits neither returnPressed nor editingFinished; the Return key does.
    QTest::keyClick(period, Qt::Key_Return);
    window.control<QCheckBox>(QStringLiteral("ckAutoRead"))->click();
    ASSERT_TRUE(window.AutoReadTimer()->isActive());
    int ticks = 0;
    const auto c = QObject::connect(window.AutoReadTimer(), &QTimer::timeout, [&] { ++ticks; });
    const bool ticked = waitFor([&] { return ticks >= 1; });
    // The lambda refers to the local ticks, so it is disconnected before the ASSERT below can
    // return.
    QObject::disconnect(c);
    ASSERT_TRUE(ticked);
    ASSERT_TRUE(g().boCommBusy);
}

SimWindow::SimWindow(Interface iface, ModelId id, int slot, const QString& folder, int comPort) {
    setSerialSettleMs(10);
    g().boCommBusy = false;
    instrument_ = std::make_unique<InterfaceInstrument>(iface, id, slot, folder, comPort);
    if (!instrument_->ready()) return;
    window_ = new InstrumentWindow(model(id));
    window_->subFormDataSetup(slot);
    window_->show();
    if (!window_->parts().link()) return;
    // The program's own limits: a busy machine may hold the simulator back
    // for a second or more, and a shorter limit would then run out on an
    // instrument that answers.
    connection().setTimeouts(TransportTimeouts{});
    connection().setPollIntervalMs(10);
    engine().clearLog();
}

// The window goes while its instrument still exists. The QPointer is null if the window was
// deleted already, and deleting null does nothing. The settle wait becomes 300 ms, whatever it was
// before construction.
SimWindow::~SimWindow() {
    delete window_.data();
    instrument_.reset();
    setSerialSettleMs(300);
}

bool SimWindow::ready() const { return instrument_->ready() && window_ && window_->parts().link(); }

Connection& SimWindow::connection() { return window_->parts().link()->connection(); }

void SimWindowTest::SetUp() {
    TrevioTest::SetUp();
    sim_ = std::make_unique<SimWindow>(GetParam(), ModelId::QVDarvo, slot_, folder());
    ASSERT_TRUE(sim_->ready());
    // Replaces the limits the SimWindow constructor set, so it has to come after it.
    connection().setTimeouts({byteGap_, total_});
}

void SimWindowTest::TearDown() {
    sim_.reset();
    TrevioTest::TearDown();
}

void OneWindowTest::TearDown() {
    sim_.reset();
    TrevioTest::TearDown();
}

void OneWindowTest::click(const char* button) {
    w().control<QPushButton>(QString::fromLatin1(button))->click();
    QApplication::processEvents();
}

void WorkspaceWindowTest::openWindow(Interface iface, ModelId id, int slot) {
    fw_ = startWorkspace(folder());
    ASSERT_TRUE(fw_);
    sim_ = std::make_unique<SimWindow>(iface, id, slot, folder());
    ASSERT_TRUE(sim_->ready());
    const QString key = QStringLiteral("%1inst%2").arg(slot).arg(model(id).tag);
    // The list entry and the tree node carry the same key; slot 1 with tag QVDarvo gives
    // 1instQVDarvo.
    g().InstrumentList[std::size_t(slot)].sKey = key;
    fw_->addTreeNode(kInstrumentRootKey, key, QStringLiteral("%1 scope").arg(slot), kPicWindow);
}

void WorkspaceWindowTest::openTwoChannelWindow(int slot, int recordLength) {
    ASSERT_NO_FATAL_FAILURE(openWindow(Interface::Ethernet, ModelId::QVDarvo, slot));
    g().InstrumentList[std::size_t(slot)].bFftWindowFunction = 1;
    engine().setSetting(":CHAN1:STAT", "ON");
    engine().setSetting(":CHAN2:STAT", "ON");
    // These signals go off before the click, so that the read finds channels 1 and 2 alone; the
    // ASSERT after it shows that the record length arrived.
    for (const char* k : {":ADD:STAT", ":POD1:STAT", ":REF3:STAT", ":MATH2:STAT"}) engine().setSetting(k, "OFF");
    engine().traces().setRecordLength(recordLength);
    click("Command6");
    ASSERT_EQ(w().settings().lSignal_A_Datencount, recordLength);
}

void WorkspaceWindowTest::TearDown() {
    sim_.reset();
    endWorkspace(fw_);
    TrevioTest::TearDown();
}

void WorkspaceWindowTest::click(const char* name) {
    w().control<QPushButton>(QString::fromLatin1(name))->click();
    QApplication::processEvents();
}

}  // namespace trevio::test
