#pragma once

#include <functional>
#include <string>
#include <vector>

namespace updraft::bench {

// A plain workload: runs a fixed scenario and prints its own figures (one line each).
// Run with `updraft-bench --workload NAME`; `--workload list` names them all.
struct Workload {
    std::string name;
    std::string description;
    std::function<int()> run; // exit code
};

std::vector<Workload>& workloads();

struct RegisterWorkload {
    RegisterWorkload(std::string name, std::string description, std::function<int()> run) {
        workloads().push_back({std::move(name), std::move(description), std::move(run)});
    }
};

} // namespace updraft::bench
