#include "core/OffThreadRelease.h"

#include <QThreadPool>

namespace trevio::detail {

void runRelease(std::function<void()> release) {
    // The global pool waits for its work before the application ends, so
    // nothing handed to it is lost to a leak check.
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool) {
        release();
        return;
    }
    pool->start(std::move(release));
}

}  // namespace trevio::detail
