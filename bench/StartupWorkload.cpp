#include "Workload.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// The `startup` workload: the built game started headless on a fresh data folder
// (`updraft --headless --scene Game3 --frames 1 --verbose`), eleven times, each timed from the
// spawn to the log line that ends its first frame; the median is the start-up a player waits
// through. Goal: under 200 ms.
namespace updraft::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Runs the game once; the milliseconds from the spawn to its "first frame done" line, or a
// negative value when it failed.
double oneStart(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_adddup2(&output, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&output, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&output, pipeEnds[0]);
    auto begin = Clock::now();
    pid_t child = 0;
    int failed = posix_spawn(&child, argv[0], &output, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&output);
    close(pipeEnds[1]);
    double ms = -1;
    std::string seen;
    char buffer[4096];
    for (ssize_t got; !failed && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        seen.append(buffer, static_cast<size_t>(got));
        if (ms < 0 && seen.find("first frame done") != std::string::npos)
            ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    }
    close(pipeEnds[0]);
    int status = 0;
    if (failed || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return ms;
}

int runStartup() {
    // Headless needs no display and no sound device; a caller's own choice is kept.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "updraft-bench-startup";
    std::vector<double> starts;
    for (int round = 0; round < 11; ++round) {
        std::filesystem::remove_all(data);
        double ms = oneStart({UPDRAFT_GAME_BINARY, "--headless", "--scene", "Game3", "--frames", "1", "--verbose",
                              "--data-dir", data.string()});
        if (ms < 0) {
            std::fprintf(stderr, "startup: %s --headless --scene Game3 --frames 1 failed\n", UPDRAFT_GAME_BINARY);
            return 1;
        }
        starts.push_back(ms);
    }
    std::filesystem::remove_all(data);
    std::sort(starts.begin(), starts.end());
    std::printf("startup to the first Game3 frame (process start to the end of its first frame): median %.1f ms, "
                "best %.1f ms over %zu starts (goal: under 200 ms)\n",
                starts[starts.size() / 2], starts.front(), starts.size());
    return 0;
}

RegisterWorkload startup("startup", "the game started headless until its first Game3 frame, eleven times", runStartup);

} // namespace
} // namespace updraft::bench
