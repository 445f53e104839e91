// The waits of the serial and USB reads: between two polls of the port or
// device the event loop runs, so that the program stays responsive while a
// reply is slow (menus open, timers fire, a window can be closed), and a
// close of the waiting window (cancelWaits) or the destruction of the
// transport ends the read at the next poll.
#pragma once

#include <QTimer>
#include <chrono>
#include <memory>

#include "core/UiServices.h"
#include "core/Waits.h"

class QObject;

namespace trevio {

class ReadPoll {
public:
    // owner: the window whose close ends the read (none: only the
    // transport's destruction does); alive: the transport's token.
    ReadPoll(QObject* owner, std::shared_ptr<bool> alive);
    ReadPoll(const ReadPoll&) = delete;
    ReadPoll& operator=(const ReadPoll&) = delete;

    // Runs the pending events when a poll interval has passed since a read
    // of this thread last ran them (or always, with force). False: end the
    // read now.
    bool events(bool force = false);
    // Sleeps in the event loop until an event comes (at most one tick), then
    // runs the pending events. False: end the read now.
    bool idle();
    // The transport was destroyed meanwhile: nothing of it may be touched.
    bool gone() const { return !*alive_; }
    // The window closed or went away meanwhile.
    bool cancelled() const { return scope_.cancelled(); }

    // Longest time between two runs of the event loop while bytes stream in.
    static constexpr int kEventIntervalMs = 10;
    // The tick of an idle wait (the longest sleep before the device is polled again).
    static constexpr int kTickMs = 2;

private:
    bool check() const { return !gone() && !cancelled(); }

    WaitScope scope_;
    std::shared_ptr<bool> alive_;
    QTimer tick_;
};

// The clock of a read's time limits: it stops while the user holds a box or
// a dialog open that a handler run by the read's event loop opened (Save's
// "This window is busy", another window's file dialog): that time is the
// user's, not the instrument's silence, and the limits do not count it. A
// window's thread that is only busy (a slow handler, a repaint) counts as
// silence. What the instrument sent meanwhile is taken by the next read,
// before a limit is judged.
class SilenceClock {
public:
    using Clock = std::chrono::steady_clock;
    Clock::time_point now() const { return Clock::now() - held_.held(); }
    // The time on this clock since `from` (a time point of this clock).
    std::chrono::milliseconds since(Clock::time_point from) const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now() - from);
    }

private:
    HeldTime held_;
};

}  // namespace trevio
