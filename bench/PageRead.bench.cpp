// The time from a received page to its title and blocks, for the maker's home page and the recommended-apps page
// that the local content server serves: 50 reads each, reported as their median and 95th percentile. Each read
// starts the page reader (beside this executable), hands it the page and waits for its answer; beside them, the
// start of a process that does nothing.
#include "game/screens/web/PageReader.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{

std::string pageFile(const char* relative)
{
    std::ifstream file(std::string(PAGES_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// CPU time (user and system) of this process's ended and reaped children, in microseconds.
double childrenCpuMicroseconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

double percentile95(const std::vector<double>& values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
}

void BM_PageRead(benchmark::State& state, const char* relative)
{
    const std::string html = pageFile(relative);
    if (html.empty())
    {
        state.SkipWithError("the page file cannot be read");
        return;
    }
    const double childCpuBefore = childrenCpuMicroseconds();
    for (auto _ : state)
    {
        PageReader reader(html, "http://127.0.0.1:8080/");
        if (reader.wait() != PageReader::State::Read)
        {
            state.SkipWithError(reader.getFailure().c_str());
            return;
        }
        benchmark::DoNotOptimize(reader.getPage());
    }
    // The reader's own CPU time, which a busy machine does not stretch as it does the wall time.
    state.counters["reader_cpu_us"] = childrenCpuMicroseconds() - childCpuBefore;
}

// The floor under a read: starting a process that does nothing (/bin/true) and waiting for its end, on the same
// machine at the same moment.
void BM_ProcessStartFloor(benchmark::State& state)
{
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    for (auto _ : state)
    {
        pid_t child = 0;
        if (posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0)
        {
            state.SkipWithError("/bin/true cannot be started");
            return;
        }
        waitpid(child, nullptr, 0);
    }
}

BENCHMARK(BM_ProcessStartFloor)
    ->Iterations(1)
    ->Repetitions(50)
    ->ComputeStatistics("p95", percentile95)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PageRead, homepage, "index.html")
    ->Iterations(1)
    ->Repetitions(50)
    ->ComputeStatistics("p95", percentile95)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PageRead, recommended_apps, "recommendapps/game/iOS/index.html")
    ->Iterations(1)
    ->Repetitions(50)
    ->ComputeStatistics("p95", percentile95)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
