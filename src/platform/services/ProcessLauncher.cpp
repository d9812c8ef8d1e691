/*
 * Starts programs from PATH without a shell and reports their exit status later. launch() stores
 * each child with its callback in children; poll() and waitAll() collect ended ones through
 * reap(), so callbacks run only inside those two calls. Without them ended children stay
 * uncollected.
 */
#include "ProcessLauncher.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace updraft {

std::optional<std::filesystem::path> ProcessLauncher::findOnPath(const std::string& program) {
    if (program.empty() || program.find('/') != std::string::npos) return std::nullopt;
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::string folders = path;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        // By convention an empty entry, as in "/bin::/usr/bin", means the current folder; it is
        // skipped, so that folder is not searched.
        if (folder.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / program;
        std::error_code ec;
        // The file test is needed because X_OK also succeeds on folders that can be entered.
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::string ProcessLauncher::launch(const std::vector<std::string>& argv, OnExit onExit) {
    if (argv.empty()) return "no program given";
    auto program = findOnPath(argv[0]);
    if (!program) return argv[0] + " was not found on PATH";

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads end of file at once instead of sharing this process's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program->c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so rc is used, not errno.
    if (rc != 0) return "cannot start " + program->string() + ": " + std::strerror(rc);
    children.push_back({pid, std::move(onExit)});
    return {};
}

void ProcessLauncher::reap(bool wait) {
    // OnExit may launch again: collect the ended children first, then call them back.
    std::vector<std::pair<OnExit, int>> ended;
    for (auto it = children.begin(); it != children.end();) {
        int status = 0;
        pid_t done;
        do {
            done = ::waitpid(it->pid, &status, wait ? 0 : WNOHANG);
        } while (done < 0 && errno == EINTR);
        // Zero comes only from a WNOHANG call and means the child is still running.
        if (done == 0) {
            ++it;
            continue;
        }
        // An exit with code 3 gives 3. A child ended by a signal, or a failed waitpid, gives -1
        // and is removed as well, so waitAll() cannot loop on it forever.
        int exitStatus = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ended.emplace_back(std::move(it->onExit), exitStatus);
        it = children.erase(it);
    }
    for (auto& [onExit, exitStatus] : ended)
        if (onExit) onExit(exitStatus);
}

void ProcessLauncher::poll() {
    if (!children.empty()) reap(false);
}

// Repeats because a callback may launch another child, which is then waited for too.
void ProcessLauncher::waitAll() {
    while (!children.empty()) reap(true);
}

} // namespace updraft
