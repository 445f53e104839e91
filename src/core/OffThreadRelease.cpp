#include "core/OffThreadRelease.h"

#include <QThreadPool>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace trevio {

namespace {

std::atomic<ReleaseRunner> releaseRunner{nullptr};
std::atomic<SliceRelease> sliceRelease{nullptr};

// The release thread: a pool of one, so that two releases never give pages
// back at once. It waits for its work when the program ends, so nothing
// handed to it is lost to a leak check.
struct ReleaseThread : QThreadPool {
    ReleaseThread() { setMaxThreadCount(1); }
};
QThreadPool& releaseThread() {
    static ReleaseThread one;
    return one;
}

std::uintptr_t pageSize() {
    static const std::uintptr_t size = [] {
        const long s = ::sysconf(_SC_PAGESIZE);
        return s > 0 ? std::uintptr_t(s) : std::uintptr_t(4096);
    }();
    return size;
}

}  // namespace

SliceRelease setSliceRelease(SliceRelease release) { return sliceRelease.exchange(release); }

void giveSliceBack(void* at, std::size_t bytes) { ::madvise(at, bytes, MADV_DONTNEED); }

void releasePages(void* begin, std::size_t bytes) {
    if (!begin || bytes < kReleaseSlice) return;
    const std::uintptr_t page = pageSize();
    std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~(page - 1);
    while (from < to) {
        const std::uintptr_t end = std::min(to, (from / kReleaseSlice + 1) * kReleaseSlice);
        const SliceRelease release = sliceRelease.load();
        (release ? release : &giveSliceBack)(reinterpret_cast<void*>(from), std::size_t(end - from));
        from = end;
    }
}

ReleaseRunner setReleaseRunner(ReleaseRunner runner) { return releaseRunner.exchange(runner); }

void detail::runRelease(std::function<void()> release) {
    if (const ReleaseRunner runner = releaseRunner.load()) {
        runner(std::move(release));
        return;
    }
    releaseThread().start(std::move(release));
}

void waitForReleases() { releaseThread().waitForDone(); }

}  // namespace trevio
