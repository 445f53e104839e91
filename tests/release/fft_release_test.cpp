// Long records, spectra and transform tables that an FFT window lets go
// (closed, or given short records after long ones) are given back to the
// system off the window's thread, so that the window never freezes while the
// kernel takes the pages back. The release jobs run here at once, each on a
// thread of its own that ends before the call that handed the job over goes
// on: the order in which the pool may run them too. Which thread freed a
// block is seen by the program's own operator delete, replaced in this test
// program by one that notes the thread of every long block it frees (a
// program of its own, so that the other tests keep the sanitizer's checks
// of new and delete).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <malloc.h>
#include <new>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fft/FftChartFixture.h"
#include "core/OffThreadRelease.h"
#include "core/WorkerJob.h"
#include "fft/Transform.h"

namespace trevio::test {
namespace {

// The blocks freed while a test watches, from blockBytes on, and the first
// thread other than the watcher's that freed one.
struct FreedBlock {
    const void* at = nullptr;
    std::size_t bytes = 0;
    std::thread::id by;
};
std::atomic<bool> watching{false};
std::atomic<std::size_t> blockBytes{0};
std::thread::id watcher;
std::array<FreedBlock, 256> freed;
std::atomic<std::size_t> freedCount{0};
std::atomic<pid_t> otherThread{0};

void noteFree(void* p, std::size_t bytes) {
    if (!p || !watching.load(std::memory_order_relaxed) || bytes < blockBytes.load(std::memory_order_relaxed)) return;
    const std::thread::id by = std::this_thread::get_id();
    pid_t none = 0;
    if (by != watcher) otherThread.compare_exchange_strong(none, ::gettid());
    const std::size_t i = freedCount.fetch_add(1);
    if (i < freed.size()) freed[i] = {p, bytes, by};
}

}  // namespace
}  // namespace trevio::test

// The allocation functions of this test program: malloc and free as the
// library's own, and every long block freed noted with its thread.
void* operator new(std::size_t bytes) {
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes ? bytes : 1); }
void operator delete(void* p) noexcept {
    if (p) trevio::test::noteFree(p, ::malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t bytes) noexcept {
    trevio::test::noteFree(p, bytes);
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

namespace trevio::test {
namespace {

constexpr int kLongest = 1 << 24;  // 2 x 16 M samples, the longest records
constexpr std::size_t kRecordBytes = std::size_t(kLongest) * sizeof(double);

// Runs a release job on a thread of its own and waits for its end.
std::atomic<int> jobsRun{0};
void runAtOnce(std::function<void()> job) {
    std::thread([job = std::move(job)]() mutable {
        job();
        job = nullptr;
    }).join();
    ++jobsRun;
}

class ReleaseRunnerTest : public FftChartTest {
protected:
    void SetUp() override {
        FftChartTest::SetUp();
        before_ = setReleaseRunner(&runAtOnce);
    }
    void TearDown() override {
        watching = false;
        setReleaseRunner(before_);
        FftChartTest::TearDown();
    }
    // Notes the blocks of at least `bytes` freed while it runs.
    std::vector<FreedBlock> watch(std::size_t bytes, const std::function<void()>& what) {
        freedCount = 0;
        otherThread = 0;
        blockBytes = bytes;
        watcher = std::this_thread::get_id();
        watching = true;
        what();
        watching = false;
        const std::size_t n = std::min(freedCount.load(), freed.size());
        return std::vector<FreedBlock>(freed.begin(), freed.begin() + std::ptrdiff_t(n));
    }

    ReleaseRunner before_ = nullptr;
};

// An owner that notes the thread that destroys it.
struct Owner {
    std::thread::id* destroyedBy;
    explicit Owner(std::thread::id* by) : destroyedBy(by) {}
    Owner(Owner&& o) noexcept : destroyedBy(std::exchange(o.destroyedBy, nullptr)) {}
    ~Owner() {
        if (destroyedBy) *destroyedBy = std::this_thread::get_id();
    }
};

TEST_F(ReleaseRunnerTest, AJobThatRunsFirstDestroysTheValuesItself) {
    std::thread::id destroyedBy;
    const int jobs = jobsRun;
    releaseOffThread(Owner(&destroyedBy), std::vector<double>(1000, 1.0));
    ASSERT_EQ(jobsRun, jobs + 1);
    EXPECT_NE(destroyedBy, std::thread::id());
    EXPECT_NE(destroyedBy, std::this_thread::get_id());
}

// The program's own road, on the global pool: the values are destroyed there
// once it has run the job, never left behind.
TEST(OffThreadRelease, ThePoolDestroysTheValues) {
    std::thread::id destroyedBy;
    releaseOffThread(Owner(&destroyedBy));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_NE(destroyedBy, std::thread::id());
    EXPECT_NE(destroyedBy, std::this_thread::get_id());
}

enum class LetGo { Closed, ShortRecords };

class FftReleaseTest : public ReleaseRunnerTest, public ::testing::WithParamInterface<LetGo> {};

// An FFT window showing the spectra of 2 x 16 M samples is closed, or given
// records of 1000 samples: every block of its records, spectra and transform
// table goes back to the system off the window's thread. Under the rectangle
// the short records' spectrum has the typed peaks.
TEST_P(FftReleaseTest, LongRecordsSpectraAndTableGoOffTheWindowsThread) {
    w().subGetSignalData(handOff(std::vector<double>(kLongest, 0.25), std::vector<double>(kLongest, -0.5), 1e-9));
    ASSERT_TRUE(w().boFftComputed);
    ASSERT_EQ(w().lFftMaxIndex + 1, kLongest);
    ASSERT_EQ(fft::keptTableLength(), kLongest);
    const std::vector<const void*> owned = {w().dFftSignalA.data(),   w().dFftSignalB.data(), w().dFftSpectrumA.data(),
                                            w().dFftSpectrumB.data(), w().dFftRealOut.data(), w().dFftImagOut.data()};
    for (const void* p : owned) ASSERT_NE(p, nullptr);

    QPointer<frmFFTchart> chart(chart_.get());
    const std::vector<FreedBlock> blocks = watch(kRecordBytes, [&] {
        if (GetParam() == LetGo::Closed) {
            chart_.release()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            w().subGetSignalData(handOff(cosineWithPeak(1024, 100, 2.0), cosineWithPeak(1024, 300, 0.5), 1e-6));
        }
    });

    // The records, the spectra and the complex spectrum: six blocks of
    // 16 M values; the table: 256 MB.
    std::size_t offThread = 0;
    for (const FreedBlock& b : blocks) {
        EXPECT_NE(b.by, std::this_thread::get_id()) << b.bytes << " bytes freed on the window's thread";
        if (b.by != std::this_thread::get_id()) offThread += b.bytes;
    }
    for (const void* p : owned)
        EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(), [&](const FreedBlock& b) { return b.at == p; }));
    EXPECT_GE(offThread, 6 * kRecordBytes + 2 * kRecordBytes);
    if (GetParam() == LetGo::Closed) {
        EXPECT_TRUE(chart.isNull());
        EXPECT_EQ(fft::keptTableLength(), 0);
        return;
    }
    ASSERT_TRUE(w().boFftComputed);
    EXPECT_EQ(w().lFftMaxIndex + 1, 1024);
    EXPECT_EQ(fft::keptTableLength(), 1024);
    EXPECT_EQ(w().lFftPeakBinA, 100);
    EXPECT_NEAR(w().dFftPeakA, 2.0, 1e-9);
    EXPECT_EQ(w().lFftPeakBinB, 300);
    EXPECT_NEAR(w().dFftPeakB, 0.5, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(LetGo, FftReleaseTest, ::testing::Values(LetGo::Closed, LetGo::ShortRecords),
                         [](const ::testing::TestParamInfo<LetGo>& p) {
                             return std::string(p.param == LetGo::Closed ? "Closed" : "GivenShortRecords");
                         });

// "View FFT" of 2 x 16 M samples, the transforms on a worker thread while
// the event loop runs: the window is closed just after they ended, before
// the window took their spectra. What they read and made goes back to the
// system off the window's thread as well.
TEST_F(ReleaseRunnerTest, AWindowClosedAsItsTransformsEndFreesThemOffItsThread) {
    fft::FftInput in = handOff(std::vector<double>(kLongest, 0.25), std::vector<double>(kLongest, -0.5), 1e-9);
    QPointer<frmFFTchart> chart(chart_.release());
    bool closed = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The worker has freed a first block: the window's thread waits
        // here for it to end, and then closes the window.
        const pid_t worker = otherThread;
        if (closed || !chart || !chart->computing() || worker == 0) return;
        const QDeadlineTimer patience(120000);
        while (QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(worker)) && !patience.hasExpired())
            std::this_thread::yield();
        closed = true;
        chart->close();
    });
    const std::vector<FreedBlock> blocks = watch(kRecordBytes, [&] {
        const WorkerJob::OffEventLoop offLoop;
        closer.start(0);
        chart->subGetSignalData(std::move(in));
        closer.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    ASSERT_TRUE(closed);
    EXPECT_TRUE(chart.isNull());
    for (const FreedBlock& b : blocks)
        EXPECT_NE(b.by, std::this_thread::get_id()) << b.bytes << " bytes freed on the window's thread";
    EXPECT_EQ(fft::keptTableLength(), 0);
}

// Two FFT windows share the transform table: one closed lets go only its
// share, and the other keeps its table and spectra.
TEST_F(ReleaseRunnerTest, AnotherWindowKeepsItsTableAndSpectra) {
    constexpr int n = fft::kOffEventLoopLength;
    auto other = std::make_unique<frmFFTchart>();
    other->subFormDataSetup(false, 2);
    other->subGetSignalData(handOff(cosineWithPeak(n, 1000, 3.0), {}, 1e-6, true, false));
    w().subGetSignalData(handOff(cosineWithPeak(n, 2000, 1.0), {}, 1e-6, true, false));
    const std::vector<double> spectrum = other->dFftSpectrumA;
    ASSERT_EQ(fft::keptTableLength(), n);

    chart_.release()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(fft::keptTableLength(), n);
    EXPECT_TRUE(other->dFftSpectrumA == spectrum);
    EXPECT_EQ(other->lFftPeakBinA, 1000);
    other.reset();
    EXPECT_EQ(fft::keptTableLength(), 0);
}

}  // namespace
}  // namespace trevio::test
