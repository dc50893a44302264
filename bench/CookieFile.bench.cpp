// Reading a cookie file of n lines, each for a domain of its own, as the HTTP worker does before its first
// transfer: the time per line should stay flat as n grows.
#include "engine/network/HttpCookie.h"

#include <benchmark/benchmark.h>
#include <unistd.h> // Required for: close()

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{

std::string writeCookieFile(int64_t lines)
{
    char path[] = "/tmp/cookie-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0)
        close(fd);
    std::ofstream out(path, std::ios::binary);
    for (int64_t i = 0; i < lines; ++i)
        out << "site" << i << ".example\tFALSE\t/\tFALSE\t0\tsid\tvalue" << i << "\n";
    return path;
}

void readCookieFile(benchmark::State& state)
{
    const std::string path = writeCookieFile(state.range(0));
    size_t comparisons = 0;
    for (auto _ : state)
    {
        engine::network::HttpCookie jar(path);
        benchmark::DoNotOptimize(jar.getCookies().size());
        comparisons = jar.getDomainComparisons();
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Flat as n grows when each line is found by the index, about n / 2 when the look-up walks the jar.
    state.counters["comparisons_per_line"] = static_cast<double>(comparisons) / static_cast<double>(state.range(0));
}

} // namespace

BENCHMARK(readCookieFile)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
