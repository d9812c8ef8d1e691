/*
 * Chooses between two kinds of benchmark from the command line: the first `--workload` ends in a
 * return before Google Benchmark is initialised, and without one all arguments go to that library.
 */
#include "Workload.h"

#include "platform/core/Log.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace updraft::bench {
std::vector<Workload>& workloads() {
    // Local to the function, so the list is built on first use, even by a static object's
    // constructor in another file.
    static std::vector<Workload> list;
    return list;
}
} // namespace updraft::bench

// Google Benchmark cases by default; `--workload NAME` runs one plain workload instead.
int main(int argc, char** argv) {
    using namespace updraft::bench;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--workload") != 0) continue;
        // No name lists the workloads and returns 0; an unknown one lists them and returns 2.
        const char* name = i + 1 < argc ? argv[i + 1] : "list";
        for (auto& w : workloads())
            if (w.name == name) return w.run();
        std::printf("workloads:\n");
        for (auto& w : workloads()) std::printf("  %-16s %s\n", w.name.c_str(), w.description.c_str());
        return std::strcmp(name, "list") == 0 ? 0 : 2;
    }
    updraft::Log::setDebugEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
