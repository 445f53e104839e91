// An action run on the test's thread as soon as an event has happened (the
// instrument asked a line, a button shown), from the event loop of whatever
// the test runs meanwhile: a step taken during an exchange at the moment the
// exchange is known to be there, however slow a loaded machine makes the way.
#pragma once

#include <QByteArray>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

#include "SimEngine.h"

namespace trevio::test {

// How often `engine` has been asked `line` so far.
inline int timesAsked(const sim::SimEngine& engine, const QByteArray& line) {
    const std::vector<QByteArray> lines = engine.receivedLines();
    return int(std::count(lines.begin(), lines.end(), line));
}

// The event that `engine` is asked `line` once more than it has been now.
inline std::function<bool()> asked(const sim::SimEngine& engine, const QByteArray& line) {
    const int before = timesAsked(engine, line);
    return [&engine, line, before] { return timesAsked(engine, line) > before; };
}

class When {
public:
    When(std::function<bool()> event, std::function<void()> action)
        : event_(std::move(event)), action_(std::move(action)) {
        poll_.setInterval(1);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (!event_()) return;
            poll_.stop();
            ran_ = true;
            action_();
        });
        poll_.start();
    }
    When(const When&) = delete;
    When& operator=(const When&) = delete;

    // True once the action has run.
    bool ran() const { return ran_; }

private:
    std::function<bool()> event_;
    std::function<void()> action_;
    bool ran_ = false;
    QTimer poll_;
};

}  // namespace trevio::test
