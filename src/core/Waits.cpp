// The busy pointer and the waits of the module Global.
#include "core/Waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "core/DebugLog.h"
#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/UiServices.h"

namespace trevio {

namespace {
// Number of living BusyHold objects. The count is not synchronised, so holds belong on one thread.
int& busyHolds() {
    static int holds = 0;
    return holds;
}
}  // namespace

void subBusyOn() { ui().setBusyCursor(true); }

void subBusyOff() {
    if (busyHolds() > 0) return;  // an operation holds the hourglass to its end
    ui().setBusyCursor(false);
}

BusyHold::BusyHold() {
    ++busyHolds();
    ui().setBusyCursor(true);
}

BusyHold::~BusyHold() {
    // Only the step from 1 to 0 gives back the arrow; a nested hold that ends takes 2 to 1 and
    // leaves the pointer busy.
    if (--busyHolds() == 0) ui().setBusyCursor(false);
}

// ---- waits ---------------------------------------------------------------

namespace {

// The cancel state of one running wait or one WaitScope. loop is set only while waitLoop runs it.
struct WaitFrame {
    QObject* owner = nullptr;  // only compared, never dereferenced
    QEventLoop* loop = nullptr;
    bool cancelled = false;
};

// Frames of the running waits and living scopes. The pointers are not owned; a WaitRegistration
// takes each one out before its frame is destroyed.
std::vector<WaitFrame*>& waitFrames() {
    static std::vector<WaitFrame*> frames;
    return frames;
}

// The flag is set as well as the loop quit, because a frame whose loop is not running has nothing
// to quit and would lose the cancel.
void cancelFrame(WaitFrame* frame) {
    frame->cancelled = true;
    if (frame->loop) frame->loop->quit();
}

// Registers a frame for the time of one wait.
class WaitRegistration {
public:
    explicit WaitRegistration(WaitFrame* frame) : frame_(frame) { waitFrames().push_back(frame); }
    ~WaitRegistration() {
        auto& frames = waitFrames();
        // Erased by value, not popped from the end, so registrations may end in an order other
        // than the reverse of their start.
        frames.erase(std::remove(frames.begin(), frames.end(), frame_), frames.end());
    }
    WaitRegistration(const WaitRegistration&) = delete;
    WaitRegistration& operator=(const WaitRegistration&) = delete;

private:
    WaitFrame* frame_;
};

bool waitLoop(long lMs, QObject* owner) {
    QElapsedTimer clock;
    clock.start();
    WaitFrame frame;
    frame.owner = owner;
    // Declared after frame and so destroyed before it: the list holds no pointer to a dead frame,
    // whichever return is taken.
    WaitRegistration registration(&frame);
    QPointer<QObject> guard(owner);
    QMetaObject::Connection ownerGone;
    if (owner) {
        // The lambda refers to the local frame, so the connection must not outlive this call.
        // Disconnect below cuts it on each way out, an exception included.
        ownerGone = QObject::connect(owner, &QObject::destroyed, [&frame] { cancelFrame(&frame); });
    }
    struct Disconnect {
        QMetaObject::Connection& c;
        ~Disconnect() { QObject::disconnect(c); }
    } disconnect{ownerGone};

    if (!QCoreApplication::instance()) {
        // No event loop to run: sleep the time away.
        std::this_thread::sleep_for(std::chrono::milliseconds(lMs));
        return true;
    }
    while (!frame.cancelled && clock.elapsed() < lMs) {
        QEventLoop loop;
        frame.loop = &loop;
        bool timedOut = false;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        // The cap keeps the delay within an int. A wait longer than 2^30 ms (about 12 days) takes
        // several rounds of the outer loop, each with the time still left.
        timer.start(static_cast<int>(std::clamp<qint64>(lMs - clock.elapsed(), 0, 1 << 30)));
        loop.exec();
        frame.loop = nullptr;
        // Leaving the loop without the timer, without a cancel and before the
        // time means the application is quitting its loops: end the wait.
        if (!timedOut && !frame.cancelled && clock.elapsed() < lMs) return false;
    }
    if (owner && !guard) return false;
    return !frame.cancelled;
}

}  // namespace

void cancelWaits(QObject* owner) {
    // Copy: quitting a loop does not run it, but keep the walk independent of the list.
    const std::vector<WaitFrame*> frames = waitFrames();
    for (WaitFrame* frame : frames) {
        if (!owner || frame->owner == owner) cancelFrame(frame);
    }
}

// registration must stay below frame: it is built with the frame's address and destroyed before
// the frame.
struct WaitScope::State {
    WaitFrame frame;
    WaitRegistration registration{&frame};
    QPointer<QObject> guard;
    bool hadOwner = false;
};

WaitScope::WaitScope(QObject* owner) : state_(std::make_unique<State>()) {
    state_->frame.owner = owner;
    state_->guard = owner;
    // An empty guard alone cannot tell a destroyed owner from none given, so this is remembered
    // separately.
    state_->hadOwner = owner != nullptr;
}

// Defined here because unique_ptr needs the complete State to delete it.
WaitScope::~WaitScope() = default;

bool WaitScope::cancelled() const { return state_->frame.cancelled || (state_->hadOwner && !state_->guard); }

bool subWaitMs(long lMs, const QString& sText, QObject* owner) {
    if (lMs < 1) return true;
    // Filled in the handlers and logged after them. No exception of the wait reaches the caller;
    // it gets the same false as for a cancelled wait.
    std::pair<int, QString> failure;
    try {
        if (g().boDebugInfo) {
            subViewDebugInfo(QStringLiteral("************************************") + sText +
                                 QStringLiteral(" :     Wait x ms: "),
                             QString::number(lMs), true);
        }
        return waitLoop(lMs, owner);
    } catch (const std::exception& e) {
        failure = describeException(e);
    } catch (...) {
        failure = {51, QStringLiteral("Internal error")};
    }
    subErrorLog(QStringLiteral("Error in procedure subWaitMs of Formular KelvoGlobal"),
                QString::number(failure.first) + QStringLiteral(" -> ") + failure.second, QStringLiteral("-"),
                true);
    return false;
}

}  // namespace trevio
