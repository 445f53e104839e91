#include "link/ReadPoll.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace trevio {

ReadPoll::ReadPoll(QObject* owner, std::shared_ptr<bool> alive) : scope_(owner), alive_(std::move(alive)) {
    sinceEvents_.start();
    tick_.setInterval(kTickMs);
}

bool ReadPoll::events(bool force) {
    if (!force && sinceEvents_.elapsed() < kEventIntervalMs) return check();
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    sinceEvents_.restart();
    return check();
}

bool ReadPoll::idle() {
    if (QCoreApplication::instance()) {
        // The tick bounds the sleep; any other event ends it earlier.
        if (!tick_.isActive()) tick_.start();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        sinceEvents_.restart();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
    }
    return check();
}

}  // namespace trevio
