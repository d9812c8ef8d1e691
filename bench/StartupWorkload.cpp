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
#include <vector>

extern char** environ;

// The `startup` workload: the built game started headless on a fresh data folder until it has
// drawn nothing but run its first frame of "Game3" and quit (`updraft --headless --frames 1`),
// eleven times; the median is the start-up a player waits through, plus the quick teardown.
// Goal: under 200 ms.
namespace updraft::bench {
namespace {

int runStartup() {
    // Headless needs no display and no sound device; a caller's own choice is kept.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "updraft-bench-startup";
    std::string game = UPDRAFT_GAME_BINARY, dataDir = data.string();
    std::string headless = "--headless", frames = "--frames", one = "1", dataFlag = "--data-dir";
    char* argv[] = {game.data(), headless.data(), frames.data(), one.data(), dataFlag.data(), dataDir.data(), nullptr};

    std::vector<double> starts;
    for (int round = 0; round < 11; ++round) {
        std::filesystem::remove_all(data);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        auto begin = std::chrono::steady_clock::now();
        pid_t child = 0;
        int failed = posix_spawn(&child, game.c_str(), &quiet, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&quiet);
        int status = 0;
        if (failed != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "startup: %s --headless --frames 1 failed\n", game.c_str());
            return 1;
        }
        starts.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    std::filesystem::remove_all(data);
    std::sort(starts.begin(), starts.end());
    std::printf("startup to the first Game3 frame (process start to exit after it): median %.1f ms, best %.1f ms "
                "over %zu starts (goal: under 200 ms)\n",
                starts[starts.size() / 2], starts.front(), starts.size());
    return 0;
}

RegisterWorkload startup("startup", "the game started headless until its first Game3 frame, eleven times", runStartup);

} // namespace
} // namespace updraft::bench
