#include "link/ReadPoll.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <thread>

namespace trevio {

namespace {

// When a read of this thread last ran the event loop. A block read is made
// of many short reads, each with a poll of its own: the interval counts
// across them, so that a stream that never pauses still lets the events
// run every kEventIntervalMs.
QElapsedTimer& sinceEvents() {
    thread_local QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock;
}

}  // namespace

ReadPoll::ReadPoll(QObject* owner, std::shared_ptr<bool> alive) : scope_(owner), alive_(std::move(alive)) {
    tick_.setInterval(kTickMs);
}

bool ReadPoll::events(bool force) {
    if (!force && sinceEvents().elapsed() < kEventIntervalMs) return check();
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    sinceEvents().restart();
    return check();
}

bool ReadPoll::idle() {
    if (QCoreApplication::instance()) {
        // The tick bounds the sleep; any other event ends it earlier.
        if (!tick_.isActive()) tick_.start();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        sinceEvents().restart();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
    }
    return check();
}

}  // namespace trevio
