// The program's start until its workspace window is shown, against a bare
// Qt program that shows an empty MDI window (bare/bare_mdi_window.cpp,
// linked with Qt Widgets alone). Both run as processes of their own on Qt's
// offscreen platform, timed from the start of the process until it reports
// its window shown: the window exposed and the events that its showing
// queued handled (ShownReport.h). The workspace is this benchmark started
// again with --workspace-child, which runs the program's start as main()
// does, in a temporary program folder of its own with the first-start
// marker in place and a private instance lock.
// Reports the median of each (workspace_ms, bare_ms) over alternating starts
// and their ratio (workspace_over_bare, goal at most 1.5).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchMode.h"
#include "ShownReport.h"
#include "core/ProgramFolder.h"
#include "workspace/ProgramStart.h"

extern char** environ;

namespace {

using namespace trevio;

constexpr char kChildFlag[] = "--workspace-child";

int workspaceChild(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevio"));
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    QFile marker(QDir(folder.path()).filePath(kFirstStartMarker));
    if (!marker.open(QIODevice::WriteOnly)) return 1;
    marker.close();
    setProgramFolderOverride(folder.path());
    setInstanceLockPath(QDir(folder.path()).filePath(QStringLiteral("instance.lock")));
    const std::unique_ptr<Framework> workspace = startProgram();
    if (!workspace) return 1;
    const int rc = bench::reportShown(*workspace);
    workspace->close();
    return rc;
}

// Starts the workspace (this program again) or the bare program; the
// milliseconds until it reported its window shown, or a negative number
// when it did not.
double timedStart(bool workspace) {
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
    char bare[] = TREVIO_BARE_MDI_WINDOW;
    char flag[sizeof kChildFlag];
    std::memcpy(flag, kChildFlag, sizeof kChildFlag);
    char* program = workspace ? self : bare;
    char* args[] = {program, workspace ? flag : nullptr, nullptr};
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    double ms = -1;
    if (spawned == 0) {
        std::string got;
        char buf[64];
        pollfd p{out[0], POLLIN, 0};
        while (got.find(bench::kShownLine) == std::string::npos && ::poll(&p, 1, 30000) == 1) {
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, std::size_t(n));
        }
        if (got.find(bench::kShownLine) != std::string::npos)
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ms = -1;
    }
    ::close(out[0]);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void WorkspaceShown(benchmark::State& state) {
    std::vector<double> workspace, bare;
    for (auto _ : state) {
        for (int k = 0; k < bench::repeats(9); ++k) {
            const double b = timedStart(false), w = timedStart(true);
            if (b < 0 || w < 0) {
                state.SkipWithError(b < 0 ? "the bare program showed no window" : "the workspace was not shown");
                return;
            }
            bare.push_back(b);
            workspace.push_back(w);
        }
    }
    state.counters["workspace_ms"] = median(workspace);
    state.counters["bare_ms"] = median(bare);
    state.counters["workspace_over_bare"] = median(workspace) / median(bare);
}
BENCHMARK(WorkspaceShown)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], kChildFlag) == 0) return workspaceChild(argc, argv);
    return trevio::bench::runBenchmarks(argc, argv);
}
