#pragma once

#include <cstdint>
#include <functional>

namespace updraft::test {

// Kills a writer process with SIGKILL at random moments, round after round. In each round a
// forked child runs `writer`, which saves forever and calls `reported(value)` after each save
// has returned; the parent reads up to a random number of those reports, on odd rounds waits a
// random fraction of a save longer (to land inside one), kills the child and calls
// `check(round, lastReported)` (-1 when nothing was reported yet).
void runSigkillRounds(int rounds, uint32_t seed, int maxReports,
                      const std::function<void(const std::function<void(int32_t)>& reported)>& writer,
                      const std::function<void(int round, int32_t lastReported)>& check);

} // namespace updraft::test
