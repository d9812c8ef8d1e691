#include "server/api/RateLimiter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace updraft::server;

namespace {

// Failed authentications from distinct addresses, each a new key, with `state.range(0)` other
// keys already live in the same window: an attacker rotating addresses must not make every
// call pay for every key held. Goal: the same cost per call at 1,000 and at 100,000 live keys.
void BM_RateLimiterNewKeyAmongLiveOnes(benchmark::State& state) {
    RateLimiter limiter(5, 60);
    const int live = static_cast<int>(state.range(0));
    for (int i = 0; i < live; ++i) limiter.record("10.0." + std::to_string(i), 1000);
    std::vector<std::string> keys;
    for (int i = 0; i < 4096; ++i) keys.push_back("192.168." + std::to_string(i));
    size_t next = 0;
    for (auto _ : state) {
        limiter.record(keys[next++ & 4095], 1001);
        benchmark::DoNotOptimize(limiter.isBlocked(keys[next & 4095], 1001));
    }
}
BENCHMARK(BM_RateLimiterNewKeyAmongLiveOnes)->Arg(1000)->Arg(20000)->Arg(100000);

} // namespace
