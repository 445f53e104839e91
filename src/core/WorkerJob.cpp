#include "core/WorkerJob.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <exception>
#include <memory>

#include "core/Waits.h"

namespace trevio {

namespace {
int& scopes() {
    static int depth = 0;
    return depth;
}

bool onGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
}  // namespace

WorkerJob::OffEventLoop::OffEventLoop() {
    if (onGuiThread()) ++scopes();
}

WorkerJob::OffEventLoop::~OffEventLoop() {
    if (onGuiThread() && scopes() > 0) --scopes();
}

bool WorkerJob::offEventLoop() { return onGuiThread() && scopes() > 0; }

void WorkerJob::run(const std::function<void()>& work) {
    if (!offEventLoop()) {
        work();
        return;
    }
    // The hourglass stays while the work runs, whatever the events do meanwhile.
    const BusyHold busy;
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Queued to this thread: a job that ends before the loop runs still ends it.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    worker->wait();
    if (failure) std::rethrow_exception(failure);
}

RemovedAtEnd::~RemovedAtEnd() {
    try {
        WorkerJob::run([this] { QFile::remove(path_); });
    } catch (...) {
        QFile::remove(path_);
    }
}

}  // namespace trevio
