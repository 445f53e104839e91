// Long records, spectra and transform tables that an FFT window lets go
// (closed, given short records after long ones, or replaced by the spectra
// of another window function) are given back to the system off the
// window's thread, so that the window never freezes while the kernel takes
// the pages back; and a long block gives its pages back in slices of 4 MB at
// most before it is freed, so that an allocation of the window's thread
// never waits long for the kernel's lock on the address space, one release
// after the other. The release jobs run here at once, each on a thread of its
// own that ends before the call that handed the job over goes on: the order
// in which the release thread may run them too. Which thread freed a block
// is seen by the program's own operator delete, replaced in this test
// program by one that notes the thread of every long block it frees (a
// program of its own, so that the other tests keep the sanitizer's checks
// of new and delete); the slices by the release's own seam, which notes
// each one and gives it back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <malloc.h>
#include <mutex>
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
// thread other than the watcher's that freed one; the slices given back
// meanwhile. Both in the order they came (seq).
struct FreedBlock {
    const void* at = nullptr;
    std::size_t bytes = 0;
    std::thread::id by;
    std::size_t seq = 0;
};
struct GivenSlice {
    std::uintptr_t at = 0;
    std::size_t bytes = 0;
    std::thread::id by;
    std::size_t seq = 0;
};
std::atomic<bool> watching{false};
std::atomic<std::size_t> blockBytes{0};
std::thread::id watcher;
std::array<FreedBlock, 256> freed;
std::atomic<std::size_t> freedCount{0};
std::array<GivenSlice, 8192> slices;
std::atomic<std::size_t> sliceCount{0};
std::atomic<std::size_t> seqs{0};
std::atomic<pid_t> otherThread{0};
// The slices being given back at this moment, and the most at once.
std::atomic<int> slicing{0};
std::atomic<int> mostAtOnce{0};
// Called as each slice starts, before it is given back (none: nothing).
std::function<void()> onSlice;

void noteFree(void* p, std::size_t bytes) {
    if (!p || !watching.load(std::memory_order_relaxed) || bytes < blockBytes.load(std::memory_order_relaxed)) return;
    const std::thread::id by = std::this_thread::get_id();
    pid_t none = 0;
    if (by != watcher) otherThread.compare_exchange_strong(none, ::gettid());
    const std::size_t i = freedCount.fetch_add(1);
    if (i < freed.size()) freed[i] = {p, bytes, by, seqs.fetch_add(1)};
}

void noteSlice(void* at, std::size_t bytes) {
    const int now = slicing.fetch_add(1) + 1;
    for (int most = mostAtOnce.load(); now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
    }
    if (watching.load(std::memory_order_relaxed)) {
        if (onSlice) onSlice();
        const std::size_t i = sliceCount.fetch_add(1);
        if (i < slices.size())
            slices[i] = {reinterpret_cast<std::uintptr_t>(at), bytes, std::this_thread::get_id(), seqs.fetch_add(1)};
    }
    giveSliceBack(at, bytes);
    slicing.fetch_sub(1);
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
// The most one slice may give back: a short hold of the kernel's lock.
constexpr std::size_t kLongestSlice = std::size_t(4) << 20;
constexpr std::uintptr_t kPage = 4096;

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
        sliceBefore_ = setSliceRelease(&noteSlice);
    }
    void TearDown() override {
        watching = false;
        setReleaseRunner(before_);
        FftChartTest::TearDown();
        waitForReleases();
        setSliceRelease(sliceBefore_);
        onSlice = nullptr;
    }
    // Notes the blocks of at least `bytes` freed while it runs, and the
    // slices given back meanwhile (slices()).
    std::vector<FreedBlock> watch(std::size_t bytes, const std::function<void()>& what) {
        freedCount = 0;
        sliceCount = 0;
        mostAtOnce = 0;
        otherThread = 0;
        blockBytes = bytes;
        watcher = std::this_thread::get_id();
        watching = true;
        what();
        watching = false;
        const std::size_t n = std::min(freedCount.load(), freed.size());
        return std::vector<FreedBlock>(freed.begin(), freed.begin() + std::ptrdiff_t(n));
    }
    static std::vector<GivenSlice> given() {
        EXPECT_LE(sliceCount.load(), slices.size());
        const std::size_t n = std::min(sliceCount.load(), slices.size());
        return std::vector<GivenSlice>(slices.begin(), slices.begin() + std::ptrdiff_t(n));
    }

    ReleaseRunner before_ = nullptr;
    SliceRelease sliceBefore_ = nullptr;
};

// Every block freed gave back its pages first, all but the part pages at
// its ends: slices of at most kLongestSlice within it, given since the last
// block freed at its place, by the thread that then freed it.
void expectFreedInSlices(const std::vector<FreedBlock>& blocks, const std::vector<GivenSlice>& given) {
    for (const GivenSlice& s : given) EXPECT_LE(s.bytes, kLongestSlice);
    for (const FreedBlock& b : blocks) {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(b.at);
        const std::uintptr_t from = (at + kPage - 1) / kPage * kPage, to = (at + b.bytes) / kPage * kPage;
        std::size_t since = 0;
        for (const FreedBlock& o : blocks) {
            const std::uintptr_t oat = reinterpret_cast<std::uintptr_t>(o.at);
            if (o.seq < b.seq && oat < at + b.bytes && at < oat + o.bytes) since = std::max(since, o.seq + 1);
        }
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> in;
        for (const GivenSlice& s : given)
            if (s.seq >= since && s.seq < b.seq && s.at >= from && s.at + s.bytes <= to) {
                in.emplace_back(s.at, s.at + s.bytes);
                EXPECT_EQ(s.by, b.by) << "a slice of a block given back by another thread than the one that freed it";
            }
        std::sort(in.begin(), in.end());
        std::uintptr_t covered = from;
        for (const auto& [f, t] : in)
            if (f <= covered) covered = std::max(covered, t);
        EXPECT_EQ(covered, to) << b.bytes << " bytes freed with " << (to - covered) << " of them not given back in slices";
    }
}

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

// The program's own road, on its one release thread: the values are
// destroyed there once it has run the job, never left behind.
TEST(OffThreadRelease, TheReleaseThreadDestroysTheValues) {
    std::thread::id destroyedBy;
    releaseOffThread(Owner(&destroyedBy));
    waitForReleases();
    EXPECT_NE(destroyedBy, std::thread::id());
    EXPECT_NE(destroyedBy, std::this_thread::get_id());
}

// The whole pages inside a block go back in slices that end on multiples
// of 4 MB, in order, nothing outside the block and nothing of a block
// shorter than one slice; what a slice held reads as zeros afterwards.
TEST(ReleasePages, GivesTheWholePagesInsideInSlices) {
    static std::vector<std::pair<std::uintptr_t, std::size_t>> noted;
    waitForReleases();
    const SliceRelease before = setSliceRelease([](void* at, std::size_t bytes) {
        noted.emplace_back(reinterpret_cast<std::uintptr_t>(at), bytes);
        giveSliceBack(at, bytes);
    });
    constexpr std::size_t kMB = std::size_t(1) << 20;
    std::vector<char> memory(24 * kMB, 'x');
    const std::uintptr_t base = (reinterpret_cast<std::uintptr_t>(memory.data()) + kLongestSlice - 1) /
                                kLongestSlice * kLongestSlice;
    struct Case {
        const char* name;
        std::uintptr_t at;
        std::size_t bytes;
        std::vector<std::pair<std::uintptr_t, std::size_t>> slices;  // from base
    };
    const Case cases[] = {
        {"3 MB: shorter than a slice", base, 3 * kMB, {}},
        {"4 MB from a slice's start", base, 4 * kMB, {{0, 4 * kMB}}},
        {"10 MB from 100 bytes past a slice's start",
         base + 100,
         10 * kMB,
         {{kPage, 4 * kMB - kPage}, {4 * kMB, 4 * kMB}, {8 * kMB, 2 * kMB}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        noted.clear();
        std::fill(memory.begin(), memory.end(), 'x');
        releasePages(reinterpret_cast<void*>(c.at), c.bytes);
        std::vector<std::pair<std::uintptr_t, std::size_t>> expected;
        for (const auto& [from, bytes] : c.slices) expected.emplace_back(base + from, bytes);
        EXPECT_EQ(noted, expected);
        for (const auto& [at, bytes] : noted) EXPECT_EQ(reinterpret_cast<const char*>(at)[bytes - 1], 0);
    }
    // The last block's part pages at its ends are kept.
    EXPECT_EQ(reinterpret_cast<const char*>(base)[kPage - 1], 'x');
    EXPECT_EQ(reinterpret_cast<const char*>(base)[10 * kMB], 'x');
    EXPECT_EQ(reinterpret_cast<const char*>(base)[10 * kMB - 1], 0);
    setSliceRelease(before);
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
    expectFreedInSlices(blocks, given());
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
    expectFreedInSlices(blocks, given());
    EXPECT_EQ(fft::keptTableLength(), 0);
}

// Another window function chosen on the settings tab of an FFT window that
// shows the spectra of 2 x 16 M samples under the rectangle, then the
// spectrum tab brought to the front: the transforms run off the window's
// thread, and what they leave (the weighted records, the spectra they
// replace, the first trace's complex spectrum) goes back to the system
// there, in slices. The spectra are those of the Hanning window: the
// records' constant values (their means) weigh nothing.
TEST_F(ReleaseRunnerTest, AWindowFunctionChangeTransformsOffTheWindowsThread) {
    w().subGetSignalData(handOff(cosineWithPeak(kLongest, 4096, 2.0), std::vector<double>(kLongest, -0.5), 1e-9));
    ASSERT_TRUE(w().boFftComputed);
    ASSERT_EQ(w().lFftPeakBinA, 4096);
    clickFftTab(w(), 1);
    QTest::mouseClick(w().fenster[1], Qt::LeftButton);
    ASSERT_EQ(w().windowFunction(), fft::WindowFunction::Hanning);
    bool computingSeen = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] { computingSeen = computingSeen || w().computing(); });
    look.start(0);
    bool ended = false;
    const std::vector<FreedBlock> blocks = watch(kRecordBytes, [&] {
        clickFftTab(w(), 0);
        // Until the spectrum is Hanning's: bin 4095 beside the peak lifted.
        ended = waitFor([&] { return !w().computing() && w().dFftSpectrumA[4095] > 0.5; }, 300000);
    });
    look.stop();

    ASSERT_TRUE(ended);
    EXPECT_TRUE(computingSeen);
    ASSERT_EQ(w().SSTab1->currentIndex(), 0);
    ASSERT_TRUE(w().boFftComputed);
    EXPECT_FALSE(w().computing());
    // The two weighted records, the four replaced blocks (two spectra, the
    // complex spectrum) and the first trace's new complex spectrum.
    EXPECT_GE(blocks.size(), 2u + 4u + 2u);
    for (const FreedBlock& b : blocks)
        EXPECT_NE(b.by, std::this_thread::get_id()) << b.bytes << " bytes freed on the window's thread";
    expectFreedInSlices(blocks, given());
    // Hanning spreads the cosine's peak over its two neighbours, each half
    // as high: the peak 2.0 on bin 4096 stays there, and the constant
    // record B is weighted to nothing.
    EXPECT_EQ(w().lFftPeakBinA, 4096);
    EXPECT_NEAR(w().dFftPeakA, 2.0, 1e-4);
    EXPECT_NEAR(w().dFftSpectrumA[4095], 1.0, 1e-4);
    EXPECT_NEAR(w().dFftSpectrumA[4097], 1.0, 1e-4);
    EXPECT_LT(w().dFftPeakB, 1e-6);
}

// Two FFT windows closed one after the other: their releases give their
// pages back one after the other, all on the one release thread, never two
// slices at once. The first slice waits until the second window has gone,
// so that a release that could run beside it would be seen doing so.
TEST_F(ReleaseRunnerTest, ReleasesGiveTheirPagesBackOneAfterTheOther) {
    constexpr int n = 1 << 20;  // blocks of 8 MB: two slices each at least
    setReleaseRunner(nullptr);
    waitForReleases();
    auto other = std::make_unique<frmFFTchart>();
    other->subFormDataSetup(false, 2);
    other->subGetSignalData(handOff(cosineWithPeak(n, 1000, 3.0), cosineWithPeak(n, 50, 1.0), 1e-6));
    w().subGetSignalData(handOff(cosineWithPeak(n, 2000, 1.0), cosineWithPeak(n, 60, 1.0), 1e-6));
    ASSERT_TRUE(other->boFftComputed);
    ASSERT_TRUE(w().boFftComputed);

    std::mutex lock;
    std::condition_variable changed;
    bool bothGone = false;
    onSlice = [&] {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, std::chrono::minutes(2), [&] { return bothGone; });
    };
    const std::vector<FreedBlock> blocks = watch(std::size_t(n) * sizeof(double), [&] {
        chart_.reset();
        other.reset();
        {
            const std::lock_guard<std::mutex> hold(lock);
            bothGone = true;
        }
        changed.notify_all();
        waitForReleases();
    });
    const std::vector<GivenSlice> seen = given();
    // Two windows' records, spectra and complex spectra, and their table.
    EXPECT_GE(seen.size(), std::size_t(2 * 6 * 2 + 2 * 2));
    EXPECT_EQ(mostAtOnce.load(), 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.front().by, std::this_thread::get_id());
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [&](const GivenSlice& s) { return s.by != seen.front().by; }), 0)
        << "slices given back by more than one thread";
    expectFreedInSlices(blocks, seen);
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
