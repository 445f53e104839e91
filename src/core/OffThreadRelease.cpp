#include "core/OffThreadRelease.h"

#include <QThreadPool>

#include <atomic>

namespace trevio {

namespace {
std::atomic<ReleaseRunner> releaseRunner{nullptr};
}  // namespace

ReleaseRunner setReleaseRunner(ReleaseRunner runner) { return releaseRunner.exchange(runner); }

void detail::runRelease(std::function<void()> release) {
    if (const ReleaseRunner runner = releaseRunner.load()) {
        runner(std::move(release));
        return;
    }
    // The global pool waits for its work before the application ends, so
    // nothing handed to it is lost to a leak check.
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool) {
        release();
        return;
    }
    pool->start(std::move(release));
}

}  // namespace trevio
