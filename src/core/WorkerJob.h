// Long file work (building, reading and compressing a measurement database)
// done on a worker thread while the window's event loop keeps running.
// Whoever holds the commands for the work (a window's busy state, the FFT
// window while it applies another window function, the workspace while it
// opens a stored measurement) opens an OffEventLoop scope
// on the GUI thread; inside it the steps
// that call WorkerJob::run hand their work to a worker thread and run the
// event loop until it has ended; the result, and any exception the work
// raised, come back on the calling thread, so every log entry and message
// is made there, in the same order as without a worker. Outside such a
// scope, off the GUI thread, or without an application, the work runs in
// place.
#pragma once

#include <QString>
#include <functional>
#include <utility>

namespace trevio {

class WorkerJob {
public:
    // Allows the steps of one window command to run off the event loop
    // while it lives (scopes nest).
    class OffEventLoop {
    public:
        OffEventLoop();
        ~OffEventLoop();
        OffEventLoop(const OffEventLoop&) = delete;
        OffEventLoop& operator=(const OffEventLoop&) = delete;
    };

    // Runs work to its end, on a worker thread inside an OffEventLoop scope;
    // an exception of the work is raised again here. The work must touch
    // nothing that the GUI thread's events may touch meanwhile.
    static void run(const std::function<void()>& work);
    // True while an OffEventLoop scope lives.
    static bool offEventLoop();
};

// A private file of a command removed when the command has ended, however
// it ended; off the event loop inside an OffEventLoop scope, for a large
// file takes its time to go.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(QString path) : path_(std::move(path)) {}
    ~RemovedAtEnd();
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    QString path_;
};

}  // namespace trevio
