#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace updraft {

// Starts the desktop's helper programs (the link opener, the notification sender) without a
// shell: the program is looked up on PATH and every argument goes to it as it is. Children are
// reaped by poll(), which the service registry calls every frame; a child still running when
// the launcher goes is left to finish on its own.
class ProcessLauncher {
public:
    // exitStatus: the child's exit code, or -1 when it was killed by a signal.
    using OnExit = std::function<void(int exitStatus)>;

    ProcessLauncher() = default;
    ProcessLauncher(const ProcessLauncher&) = delete;
    ProcessLauncher& operator=(const ProcessLauncher&) = delete;

    // Starts argv[0] (found on PATH) with the rest as its arguments, standard input from
    // /dev/null. Returns an empty string when it started, else why not.
    std::string launch(const std::vector<std::string>& argv, OnExit onExit = {});
    // Reaps the children that have ended and runs their OnExit, without waiting.
    void poll();
    // Waits until every child has ended (tests and tools only: an opener may wait on its browser).
    void waitAll();
    size_t runningCount() const { return children.size(); }

    // The executable file named `program` in the folders of PATH (empty entries, meaning the
    // current folder, are skipped); none when there is no such file.
    static std::optional<std::filesystem::path> findOnPath(const std::string& program);

private:
    struct Child {
        pid_t pid;
        OnExit onExit;
    };
    void reap(bool wait);

    std::vector<Child> children;
};

} // namespace updraft
