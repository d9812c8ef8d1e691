/*
 * Forks a writer each round, reads its reports through a pipe, kills it and then lets the caller
 * check what it left behind. The seed fixes the report counts and delays, but not the exact point
 * where a kill lands.
 */
#include "SigkillRounds.h"

#include <csignal>
#include <random>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace updraft::test {

void runSigkillRounds(int rounds, uint32_t seed, int maxReports,
                      const std::function<void(const std::function<void(int32_t)>& reported)>& writer,
                      const std::function<void(int round, int32_t lastReported)>& check) {
    std::mt19937 random(seed);
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid_t child = fork();
        if (child < 0) throw std::runtime_error("fork failed");
        if (child == 0) {
            close(fds[0]);
            writer([&](int32_t value) {
                if (write(fds[1], &value, sizeof value) != sizeof value) _exit(1);
            });
            // _exit skips the exit handlers and buffered output the child inherited from the
            // parent.
            _exit(0);
        }
        // With the parent's write end closed, read() returns 0 if the child ends early instead of
        // blocking forever.
        close(fds[1]);
        int32_t last = -1, value;
        int reports = std::uniform_int_distribution<int>(0, maxReports)(random);
        for (int n = 0; n < reports && read(fds[0], &value, sizeof value) == sizeof value; ++n) last = value;
        if (round % 2) usleep(std::uniform_int_distribution<useconds_t>(0, 2000)(random));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(fds[0]);
        // The child is reaped by now, but it may have saved values newer than `last` before it
        // died.
        check(round, last);
    }
}

} // namespace updraft::test
