// The time from a received page to its title and blocks, for the maker's home page and the recommended-apps page
// that the local content server serves: 50 reads each, reported as their median and 95th percentile. Each read
// starts the page reader (beside this executable), hands it the page and waits for its answer.
#include "game/screens/web/PageReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string pageFile(const char* relative)
{
    std::ifstream file(std::string(PAGES_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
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
}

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
