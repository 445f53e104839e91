// The two modes of every benchmark and their common main. The full mode
// measures; the short mode (TREVIO_BENCH_SHORT=1, as ./test runs each
// benchmark) does the same work once on the smallest size, to show that the
// benchmark still runs through, and judges no time. Either way the program
// ends with an error when a benchmark reported one (SkipWithError), so that
// a benchmark whose checks no longer hold is seen at once.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace trevio::bench {

inline bool shortMode() {
    static const bool on = [] {
        const char* v = std::getenv("TREVIO_BENCH_SHORT");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

// A size or count: the full one, or the small one in the short mode.
template <typename T>
T sized(T full, T small) {
    return shortMode() ? small : full;
}

// How often a measured step repeats: once in the short mode.
inline int repeats(int full) { return shortMode() ? 1 : full; }

// The console report, counting the runs that ended with an error.
class ErrorCountingReporter : public benchmark::ConsoleReporter {
public:
    ErrorCountingReporter() : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred) {
                ++errors;
                std::fprintf(stderr, "benchmark %s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
            }
        benchmark::ConsoleReporter::ReportRuns(runs);
    }
    int errors = 0;
};

// Runs the registered benchmarks; 1 when one reported an error or none ran.
inline int runBenchmarks(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    // Benchmarks that leave their iterations to the library run one.
    static char oneIteration[] = "--benchmark_min_time=0";
    if (shortMode()) args.insert(args.begin() + (argc > 0 ? 1 : 0), oneIteration);
    int n = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    ErrorCountingReporter reporter;
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (ran == 0) std::fprintf(stderr, "no benchmark ran\n");
    return reporter.errors > 0 || ran == 0 ? 1 : 0;
}

}  // namespace trevio::bench
