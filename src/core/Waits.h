// The busy pointer and the waits that keep the event loop running.
#pragma once

#include <QString>
#include <memory>

class QObject;

namespace trevio {

// Hourglass pointer for the whole application, on and off. They do not
// nest: subBusyOff gives back the arrow whatever was switched on before,
// except while a BusyHold lives.
void subBusyOn();
void subBusyOff();

// Keeps the hourglass for the whole of an operation whose steps switch the
// pointer on and off themselves (an instrument command and its readback,
// through the link's key lock and the acquisition stop): while any hold
// lives, subBusyOff leaves the pointer busy; the last hold to end gives back
// the arrow.
class BusyHold {
public:
    BusyHold();
    ~BusyHold();
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;
};

// Waits lMs milliseconds on the monotonic clock while the event loop runs
// (every window's clicks, timers and socket data are handled meanwhile; the
// thread sleeps in the event loop between events, it does not spin). sText
// names the wait in the debug log. A wait below 1 ms returns at once.
//
// A wait ends early, with the result false, when its owner is destroyed, when
// cancelWaits(owner) is called (a window calls it when it closes), or when
// the application leaves its event loops (quit). A caller that passes an
// owner must return at once on false: the owner may be gone. Waits nest: a
// wait started during another ends first; the outer one then goes on until
// its own time has passed. A wait without owner ends only on time or quit.
bool subWaitMs(long lMs, const QString& sText = QString(), QObject* owner = nullptr);

// Ends every running wait of owner (all waits when owner is nullptr).
void cancelWaits(QObject* owner);

// Marks an operation of owner that waits again and again and runs the event
// loop between its waits as well (a poll loop). A cancelWaits(owner) that
// comes while the operation is not inside one of its waits would end no wait
// and be lost; the scope keeps it: cancelled() is true from the first
// cancelWaits(owner) (or cancelWaits(nullptr)) during the scope on, and when
// the owner was destroyed meanwhile. The operation checks it after each step
// that can run the event loop. A scope without owner is cancelled only by
// cancelWaits(nullptr).
class WaitScope {
public:
    explicit WaitScope(QObject* owner);
    ~WaitScope();
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
    bool cancelled() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace trevio
