// Auto-read of an instrument window: the "Auto" box starts it with one read
// of everything; in digital mode the window's timer then reads the traces
// again at the period of the period box and repaints the plot, until the box
// is unticked: that ends it at once, or, when a tick is reading then, as
// soon as that tick has finished. While it runs
// the setting tabs and the commands that would use the link are hidden, the
// instrument's keys stay locked and the busy flag stays set. The box's click
// (ckAutoRead_Click) enters the read by the window actions' one road; the
// start runs inside it as its command.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace trevio {

class PartWindow;
class WindowActions;
class ConnectionLink;
class TraceReadout;

class AutoRead : public QObject {
public:
    AutoRead(PartWindow& window, WindowActions& actions, ConnectionLink& link, TraceReadout& readout);

    // The box's click by the user.
    void ckAutoRead_Click();
    // One timer tick.
    void AutoReadTimer_Timer();
    // The period box: Enter, and leaving the box.
    void txtAutoRefresh_KeyDown();
    void txtAutoRefresh_LostFocus();

    // Auto-read runs: the timer is on.
    bool running() const { return running_; }
    // The period of a stored or typed number of seconds, in milliseconds:
    // the seconds bounded to the lowest period and 5000, 0 giving 500 ms.
    static int intervalMs(double seconds);

protected:
    // Leaving the period box.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The start, inside the read's stages: the keys locked, the first read
    // of everything shown and, in digital mode, the timer on.
    void start();
    // Timer off, the user interface back, the keys unlocked, the busy flag
    // given back and the link closed.
    void end();
    void setPeriod(double seconds);
    void showPeriod();

    QPointer<PartWindow> w_;
    WindowActions& actions_;
    ConnectionLink& link_;
    TraceReadout& readout_;
    bool running_ = false;
    // A failed tick of this run has shown its box: later failures are only
    // logged until a tick reads again.
    bool failureShown_ = false;
    // Enter in the period box is being handled (its error box may be open).
    bool enterRuns_ = false;
};

}  // namespace trevio
