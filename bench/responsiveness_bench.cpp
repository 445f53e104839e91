// How long the window's event loop goes without running while the window
// works: a 10 ms heartbeat timer runs during each command, and the longest
// gap between two heartbeats (and from the start of the command to the first
// one, and from the last one to its end) is reported in ms, with that gap
// over the 100 ms a user still takes for an instant answer (gap_over_goal:
// at most 1 when the window never freezes longer) and the command's time
// beside it. Two channels of 1 M, 4 M and 16 M samples per trace; the short
// mode takes 1 M alone.
//
// ReadScope: "Read scope" from the simulator over the test D2XX library, its
// first paint included (read_gap_ms).
//
// ViewFft: "View FFT" of a record read over loopback TCP, in a running
// workspace (fft_gap_ms), the transform's time beside it (fft_ms), and the
// repaints of the spectrum that two clicks on its display modes (A − B, then
// A and B) make (fft_repaint_gap_ms); other window functions chosen on the
// FFT window's settings tab, each shown when its spectrum tab comes to the
// front (fft_function_gap_ms, fft_function_ms per change); the close of the
// FFT window that shows the spectra, until it is gone (fft_close_gap_ms);
// "View FFT" once more in a new FFT window, closed as soon as its transform
// runs (fft_close_running_gap_ms), with the time from that close until "View
// FFT" has ended and the window's commands are back (fft_close_running_ms)
// and the most the resident size grows meanwhile (fft_close_running_peak_MB).
//
// FftClose: the close of an FFT window that shows the spectra of two
// channels of 16 M samples (the short mode: 1 M), 40 times (the short mode:
// twice), each after a "View FFT" of its own; the heartbeat runs from each
// close until the memory the window held has gone back to the system, the
// window's thread mapping and unmapping a paint buffer of the workspace's
// size at every tick meanwhile, as the paint of a large picture does (each a
// wait for the kernel's lock on the address space). The longest gap over
// all closes (fft_close_gap_ms) and the closes with a gap over the goal
// (closes_over_goal), against the longest gap of the same heartbeat, paint
// buffers and all, over as long a time in which the window does nothing
// (fft_idle_gap_ms): close_over_idle.
//
// SaveLoad: the Save and the Load of a record read over loopback TCP, through
// the window's Save and Load buttons (save_gap_ms, load_gap_ms), and the Save
// of the same record as a table (csv_gap_ms), with the most the table's save
// adds to the resident size over the bytes of the two channels' samples
// (csv_peak_over_samples).
//
// OpenStored: "Open" of the stored measurement root on a measurement of that
// record, in a running workspace (open_gap_ms).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <sys/mman.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/Global.h"
#include "core/OffThreadRelease.h"
#include "core/ProgramFolder.h"
#include "core/WindowPlacement.h"
#include "fft/frmFFTchart.h"
#include "core/UiServices.h"
#include "link/Connection.h"
#include "model/ModelDescription.h"
#include "PeakMemory.h"
#include "QtBenchMain.h"
#include "SimEngine.h"
#include "SimInstrument.h"
#include "SimTraces.h"
#include "support/ScriptedUi.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/Workspace.h"
#include "window/InstrumentWindow.h"
#include "workspace/Framework.h"
#include "workspace/WindowLists.h"

namespace {

using namespace trevio;
using namespace std::chrono_literals;

constexpr ModelId kModel = ModelId::QVDarvo;
constexpr int kEntry = 1;
constexpr double kGoalMs = 100;

// The heartbeat: the longest time between two of its ticks while it runs.
class Heartbeat {
public:
    Heartbeat() {
        timer_.setInterval(10);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    // Also runs eachTick at every tick (none: nothing).
    void setEachTick(std::function<void()> eachTick) { eachTick_ = std::move(eachTick); }
    // Runs work with the heartbeat going; the longest gap in ms.
    double during(const std::function<void()>& work, double* tookMs) {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
        work();
        tick();
        timer_.stop();
        if (tookMs) *tookMs = double(clock_.nsecsElapsed()) / 1e6;
        return double(longest_) / 1e6;
    }

private:
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        if (eachTick_) eachTick_();
    }
    QTimer timer_;
    std::function<void()> eachTick_;
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
};

// The program's state made afresh with the scripted user interface, whose
// messages and file answers the benchmarks read and give.
ScriptedUi* freshProgram() {
    resetGlobal();
    subBuildColorSchemes();
    auto scripted = std::make_unique<ScriptedUi>();
    ScriptedUi* ui = scripted.get();
    setUiServices(std::move(scripted));
    test::setTestProgramFolder(programFolder());
    return ui;
}

// The simulator with channels 1 and 2 on, every other trace off, and
// records of the given length made once.
void twoChannels(sim::SimEngine& e, int samples) {
    e.traces().setRecordLength(samples);
    for (const char* k : {":CHAN1:STAT", ":CHAN2:STAT"}) e.setSetting(k, "ON");
    for (const char* k : {":ADD:STAT", ":POD1:STAT"}) e.setSetting(k, "OFF");
    for (int n = 1; n <= 9; ++n) e.setSetting(":REF" + QByteArray::number(n) + ":STAT", "OFF");
    for (int n = 1; n <= 5; ++n) e.setSetting(":MATH" + QByteArray::number(n) + ":STAT", "OFF");
    bench::servePreparedTraces(e, {QByteArrayLiteral("CH1"), QByteArrayLiteral("CH2")});
}

// The window of scope readied for a benchmark: its link's time limits,
// the instrument's two channels of the given length, the window at its
// size. False, with the benchmark skipped, when the window does not reach
// the instrument.
bool twoChannelWindow(benchmark::State& state, test::SimWindow& scope, int samples, std::chrono::milliseconds limit,
                      const char* unreached) {
    if (!scope.ready()) {
        state.SkipWithError(unreached);
        return false;
    }
    scope.connection().setTimeouts({limit, limit});
    twoChannels(scope.engine(), samples);
    scope.window().resize(900, 650);
    QApplication::processEvents();
    return true;
}

// The counters of a command's longest gap (name_gap_ms) and its time per
// iteration (name_ms) when the benchmark did its work, else its error.
void reportGap(benchmark::State& state, bool ok, const char* failure, const std::string& name, double gap,
               double took) {
    if (!ok) {
        state.SkipWithError(failure);
        return;
    }
    state.counters[name + "_gap_ms"] = gap;
    state.counters[name + "_ms"] = took / double(state.iterations());
    state.counters["gap_over_goal"] = gap / kGoalMs;
}

// The workspace started with a new project; nullptr, with the benchmark
// skipped, when it does not start.
std::unique_ptr<Framework> runningWorkspace(benchmark::State& state) {
    std::unique_ptr<Framework> fw = test::startWorkspace(programFolder(), QSize(1200, 900));
    if (!fw) state.SkipWithError("the workspace does not start");
    return fw;
}

// 1 M, 4 M and 16 M samples per trace; the short mode takes 1 M alone.
void recordSizes(benchmark::internal::Benchmark* b) {
    b->Arg(1 << 20);
    if (!bench::shortMode()) b->Arg(1 << 22)->Arg(1 << 24);
}

// ReadScope: the same heartbeat during "Read scope" of two channels of 1 M,
// 4 M and 16 M samples per trace over the test D2XX library (read_gap_ms,
// per size), the first paint of the traces included; the read's time
// beside it (read_ms). The short mode takes the smallest size alone.
void ReadScope(benchmark::State& state) {
    const int samples = int(state.range(0));
    ScriptedUi* ui = freshProgram();
    // The driver's link in the program folder, made again for this window.
    QFile::remove(QDir(programFolder()).filePath(QStringLiteral("libQVD2XX.so")));
    test::SimWindow scope(test::Interface::Usb, kModel, kEntry, programFolder());
    if (!twoChannelWindow(state, scope, samples, 5000ms, "the window does not reach the test USB device")) return;
    InstrumentWindow& w = scope.window();
    auto read = [&] { w.control<QPushButton>(QStringLiteral("Command6"))->click(); };
    auto readWhole = [&] {
        return w.settings().lSignal_A_Datencount == samples && w.settings().lSignal_B_Datencount == samples &&
               ui->messages().isEmpty();
    };
    // A first read makes the window's buffers; the measured ones find them.
    read();
    bool ok = readWhole();
    Heartbeat beat;
    double gap = 0, took = 0;
    for (auto _ : state) {
        double ms = 0;
        gap = std::max(gap, beat.during(read, &ms));
        took += ms;
        ok = ok && readWhole();
    }
    reportGap(state, ok, "the read did not bring both traces, or reported a failure", "read", gap, took);
}
BENCHMARK(ReadScope)
    ->Apply(recordSizes)
    ->Iterations(bench::repeats(3))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Closes the FFT window and runs the event loop until it is gone.
void closeFftWindow(frmFFTchart* f) {
    const QPointer<frmFFTchart> open(f);
    QEventLoop loop;
    QObject::connect(f, &QObject::destroyed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (QWidget* frame = windowFrame(f)) frame->close();
    else f->close();
    if (open) loop.exec();
}

// Runs the event loop until the release thread has given back all it was
// handed.
void untilReleased() {
    QEventLoop loop;
    std::thread waiter([&loop] {
        waitForReleases();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    waiter.join();
}

// Runs work on the instrument window of the entry over loopback TCP in a
// running workspace, with its tree node, after a "Read scope" of two
// channels of the given length; then closes the window and ends the
// workspace. True when the read brought both traces, the work did its part
// and no message was shown; else the benchmark is skipped with failure.
bool inWorkspace(benchmark::State& state, int samples, const char* failure,
                 const std::function<bool(InstrumentWindow&)>& work) {
    ScriptedUi* ui = freshProgram();
    std::unique_ptr<Framework> fw = runningWorkspace(state);
    if (!fw) return false;
    bool ok = false;
    {
        test::SimWindow scope(test::Interface::Ethernet, kModel, kEntry, programFolder());
        if (!scope.ready()) {
            state.SkipWithError("the window does not reach the simulator over TCP");
            return false;
        }
        scope.connection().setTimeouts({60000ms, 60000ms});
        const QString key = QStringLiteral("%1inst%2").arg(kEntry).arg(model(kModel).tag);
        g().InstrumentList[kEntry].sKey = key;
        fw->addTreeNode(kInstrumentRootKey, key, QStringLiteral("%1 scope").arg(kEntry), kPicWindow);
        twoChannels(scope.engine(), samples);
        InstrumentWindow& w = scope.window();
        w.control<QPushButton>(QStringLiteral("Command6"))->click();
        ok = w.settings().lSignal_A_Datencount == samples && w.settings().lSignal_B_Datencount == samples;
        ok = work(w) && ok && ui->messages().isEmpty();
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    test::endWorkspace(fw);
    if (!ok) state.SkipWithError(failure);
    return ok;
}

// "View FFT" in the window; its FFT window when it shows the spectra of
// records of that length, else nullptr.
frmFFTchart* viewFft(InstrumentWindow& w, int samples) {
    w.control<QPushButton>(QStringLiteral("Command14"))->click();
    auto* f = qobject_cast<frmFFTchart*>(g().InstrumentList[kEntry].FftWindowSlot.oWindow.data());
    return f && f->boFftComputed && f->lFftValueQuantity == samples - 1 && f->dFftPeakA > 0 ? f : nullptr;
}

void clickTab(frmFFTchart& f, int index) {
    QTabBar* bar = f.SSTab1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Another window function chosen on the FFT window's settings tab, then its
// spectrum tab brought to the front, until the spectra of that function are
// shown; false when they are not.
bool chooseWindowFunction(frmFFTchart& f, const InstrumentWindow& w, int index) {
    clickTab(f, 1);
    QTest::mouseClick(f.fenster[std::size_t(index)], Qt::LeftButton);
    clickTab(f, 0);
    return test::waitFor([&] { return f.showsSpectraOf(w.settings(), w.parts().traces(), false, kEntry); }, 600000) &&
           int(f.windowFunction()) == index;
}

void ViewFft(benchmark::State& state) {
    const int samples = int(state.range(0));
    double gap = 0, took = 0, repaintGap = 0, functionGap = 0, functionMs = 0, closeGap = 0, runningGap = 0,
           runningMs = 0;
    int changes = 0;
    qint64 runningPeak = -1;
    // The instrument over loopback TCP: the transform is what is measured.
    const bool done = inWorkspace(
        state, samples, "View FFT did not show the spectra, reported a failure, or a closed FFT window stayed",
        [&](InstrumentWindow& w) {
            bool ok = true;
            Heartbeat beat;
            for (auto _ : state) {
                double ms = 0;
                frmFFTchart* f = nullptr;
                gap = std::max(gap, beat.during([&] { f = viewFft(w, samples); }, &ms));
                took += ms;
                ok = ok && f;
                if (f) {
                    repaintGap = std::max(repaintGap, beat.during([&] {
                        f->Option1[3]->click();
                        f->Option1[2]->click();
                    }, nullptr));
                    // Welch, Blackman, the rectangle and Hanning again (the
                    // short mode: Welch alone).
                    for (const int function : {2, 3, 0, 1}) {
                        if (changes > 0 && bench::shortMode()) break;
                        functionGap = std::max(functionGap, beat.during([&] {
                            ok = chooseWindowFunction(*f, w, function) && ok;
                        }, &ms));
                        functionMs += ms;
                        ++changes;
                    }
                    closeGap = std::max(closeGap, beat.during([&] { closeFftWindow(f); }, nullptr));
                }
                // A new FFT window closed as soon as its transform runs.
                QElapsedTimer sinceClose;
                QPointer<frmFFTchart> closed;
                QTimer closer;
                closer.setInterval(1);
                QObject::connect(&closer, &QTimer::timeout, [&] {
                    auto* running = qobject_cast<frmFFTchart*>(g().InstrumentList[kEntry].FftWindowSlot.oWindow.data());
                    if (!running || !running->computing()) return;
                    closer.stop();
                    closed = running;
                    sinceClose.start();
                    if (QWidget* frame = windowFrame(running)) frame->close();
                });
                runningPeak = std::max(runningPeak, bench::addedPeakBytes([&] {
                    runningGap = std::max(runningGap, beat.during([&] {
                        closer.start();
                        w.control<QPushButton>(QStringLiteral("Command14"))->click();
                        if (sinceClose.isValid()) runningMs += double(sinceClose.nsecsElapsed()) / 1e6;
                        if (closed) closeFftWindow(closed);
                    }, nullptr));
                }));
                ok = ok && sinceClose.isValid() && !closed && w.control<QPushButton>(QStringLiteral("Command6"))->isEnabled();
            }
            return ok;
        });
    if (!done) return;
    state.counters["fft_gap_ms"] = gap;
    state.counters["fft_ms"] = took / double(state.iterations());
    state.counters["fft_repaint_gap_ms"] = repaintGap;
    state.counters["fft_function_gap_ms"] = functionGap;
    state.counters["fft_function_ms"] = changes > 0 ? functionMs / changes : 0;
    state.counters["fft_close_gap_ms"] = closeGap;
    state.counters["fft_close_running_gap_ms"] = runningGap;
    state.counters["fft_close_running_ms"] = runningMs / double(state.iterations());
    if (runningPeak >= 0) state.counters["fft_close_running_peak_MB"] = double(runningPeak) / 1e6;
    state.counters["gap_over_goal"] = std::max({gap, repaintGap, functionGap, closeGap, runningGap}) / kGoalMs;
}
BENCHMARK(ViewFft)
    ->Apply(recordSizes)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A paint buffer of the workspace's size (1200 x 900 pixels of 4 bytes),
// mapped, written and unmapped as a large picture's is.
void paintBuffer() {
    constexpr std::size_t bytes = std::size_t(1200) * 900 * 4;
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    static_cast<volatile char*>(p)[0] = 1;
    ::munmap(p, bytes);
}

void FftClose(benchmark::State& state) {
    const int samples = int(state.range(0));
    const int closes = bench::sized(40, 2);
    double longest = 0, idle = 0, closing = 0;
    int overGoal = 0;
    const bool done =
        inWorkspace(state, samples, "View FFT did not show the spectra, or reported a failure", [&](InstrumentWindow& w) {
            Heartbeat beat;
            beat.setEachTick(paintBuffer);
            for (auto _ : state) {
                for (int i = 0; i < closes; ++i) {
                    frmFFTchart* f = viewFft(w, samples);
                    if (!f) return false;
                    untilReleased();
                    double ms = 0;
                    const double gap = beat.during([&] {
                        closeFftWindow(f);
                        untilReleased();
                    }, &ms);
                    closing += ms;
                    longest = std::max(longest, gap);
                    overGoal += gap > kGoalMs;
                }
                // As long again with nothing to do.
                idle = beat.during([&] {
                    QEventLoop loop;
                    QTimer::singleShot(std::max(1, int(closing)), &loop, &QEventLoop::quit);
                    loop.exec();
                }, nullptr);
            }
            return true;
        });
    if (!done) return;
    state.counters["closes"] = closes;
    state.counters["fft_close_gap_ms"] = longest;
    state.counters["closes_over_goal"] = overGoal;
    state.counters["fft_idle_gap_ms"] = idle;
    state.counters["close_over_idle"] = idle > 0 ? longest / idle : 0;
    state.counters["gap_over_goal"] = longest / kGoalMs;
}
BENCHMARK(FftClose)
    ->Arg(bench::sized(1 << 24, 1 << 20))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// SaveLoad: the same heartbeat during the Save and the Load of two channels
// of 1 M, 4 M and 16 M samples (the short mode takes 1 M alone), read before
// over loopback TCP: the longest gap of each command (save_gap_ms,
// load_gap_ms) and its time (save_ms, load_ms).
void SaveLoad(benchmark::State& state) {
    const int samples = int(state.range(0));
    ScriptedUi* ui = freshProgram();
    test::SimWindow scope(test::Interface::Ethernet, kModel, kEntry, programFolder());
    // The read before is not measured: time limits no long record overruns.
    if (!twoChannelWindow(state, scope, samples, 60000ms, "the window does not reach the simulator over TCP")) return;
    InstrumentWindow& w = scope.window();
    w.control<QPushButton>(QStringLiteral("Command6"))->click();
    bool ok = w.settings().lSignal_A_Datencount == samples && w.settings().lSignal_B_Datencount == samples;
    const int16_t lastB = ok ? w.parts().traces().iInstData_Signal_B[std::size_t(samples)] : 0;

    const QString file = QDir(programFolder()).filePath(QStringLiteral("beat.mes"));
    QDir folder(programFolder());
    Heartbeat beat;
    double saveGap = 0, loadGap = 0, saveMs = 0, loadMs = 0;
    for (auto _ : state) {
        double ms = 0;
        for (const QString& old : folder.entryList({QStringLiteral("beat*.mes")})) folder.remove(old);
        ui->answerFile(file);
        saveGap = std::max(saveGap, beat.during([&] { w.control<QPushButton>(QStringLiteral("Command3"))->click(); }, &ms));
        saveMs += ms;
        // The window adds the model's name to the file name.
        const QStringList written = folder.entryList({QStringLiteral("beat*.mes")});
        ok = ok && written.size() == 1;
        ui->answerFile(written.isEmpty() ? file : folder.filePath(written.front()));
        loadGap = std::max(loadGap, beat.during([&] { w.control<QPushButton>(QStringLiteral("Command1"))->click(); }, &ms));
        loadMs += ms;
        ok = ok && w.settings().lSignal_B_Datencount == samples &&
             w.parts().traces().iInstData_Signal_B[std::size_t(samples)] == lastB;
        ok = ok && ui->messages().isEmpty();
    }
    for (const QString& old : folder.entryList({QStringLiteral("beat*.mes")})) folder.remove(old);

    // The same record as a table: the header and one line of the time and
    // the two channels' volts per sample.
    const QString table = QDir(programFolder()).filePath(QStringLiteral("beat.csv"));
    double csvGap = 0, csvMs = 0;
    ui->answerFile(table);
    const qint64 csvPeak = bench::addedPeakBytes([&] {
        csvGap = beat.during([&] { w.control<QPushButton>(QStringLiteral("Command3"))->click(); }, &csvMs);
    });
    const QStringList tables = folder.entryList({QStringLiteral("beat*.csv")});
    ok = ok && tables.size() == 1 && QFileInfo(folder.filePath(tables.value(0))).size() > qint64(samples) * 20 &&
         ui->messages().isEmpty();
    for (const QString& old : folder.entryList({QStringLiteral("beat*.csv")})) folder.remove(old);
    if (!ok) {
        state.SkipWithError("Save or Load did not do its work, or reported a failure");
        return;
    }
    const double n = double(state.iterations());
    state.counters["save_gap_ms"] = saveGap;
    state.counters["load_gap_ms"] = loadGap;
    state.counters["save_ms"] = saveMs / n;
    state.counters["load_ms"] = loadMs / n;
    state.counters["csv_gap_ms"] = csvGap;
    state.counters["csv_ms"] = csvMs;
    if (csvPeak >= 0) state.counters["csv_peak_over_samples"] = double(csvPeak) / (2.0 * 2.0 * double(samples));
    state.counters["gap_over_goal"] = std::max({saveGap, loadGap, csvGap}) / kGoalMs;
}
BENCHMARK(SaveLoad)
    ->Apply(recordSizes)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// OpenStored: the same heartbeat during "Open" of the stored measurement
// root on a measurement of two channels of 1 M, 4 M and 16 M samples (the
// short mode takes 1 M alone), saved before by the window that read them
// over loopback TCP: the longest gap while the file is expanded and its
// view-only window loaded (open_gap_ms), and the open's time (open_ms).
void OpenStored(benchmark::State& state) {
    const int samples = int(state.range(0));
    ScriptedUi* ui = freshProgram();
    const QString file = QDir(programFolder()).filePath(QStringLiteral("stored_QVDarvo.mes"));
    QFile::remove(file);
    {
        // The measurement made before the workspace is there.
        test::SimWindow scope(test::Interface::Ethernet, kModel, kEntry, programFolder());
        if (!twoChannelWindow(state, scope, samples, 60000ms, "the window does not reach the simulator over TCP"))
            return;
        InstrumentWindow& w = scope.window();
        w.control<QPushButton>(QStringLiteral("Command6"))->click();
        ui->answerFile(QDir(programFolder()).filePath(QStringLiteral("stored.mes")));
        w.control<QPushButton>(QStringLiteral("Command3"))->click();
    }
    bool ok = QFile::exists(file) && ui->messages().isEmpty();
    registerInstrumentWindows();
    std::unique_ptr<Framework> fw = runningWorkspace(state);
    if (!fw) return;
    Heartbeat beat;
    double gap = 0, took = 0;
    for (auto _ : state) {
        ui->answerFile(file);
        double ms = 0;
        gap = std::max(gap, beat.during([&] { fw->menuItem(QStringLiteral("ctmOpen"))->trigger(); }, &ms));
        took += ms;
        MeasListEntry& e = g().MeasurementList[1];
        auto* shown = qobject_cast<InstrumentWindow*>(e.oWindow.data());
        ok = ok && shown && shown->settings().lSignal_B_Datencount == samples && ui->messages().isEmpty();
        fw->unloadWindow(e.oWindow);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QFile::remove(file);
    test::endWorkspace(fw);
    reportGap(state, ok, "Open did not show the stored measurement, or reported a failure", "open", gap, took);
}
BENCHMARK(OpenStored)
    ->Apply(recordSizes)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void registerNothing() {}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerNothing); }
