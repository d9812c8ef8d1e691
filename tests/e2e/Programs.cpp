/*
 * Runs other programs as child processes: either one program to its end with its standard output
 * captured, or a server that stays up in the background. Both start through the same spawn helper,
 * which builds the environment and points standard output at a given descriptor. A captured run
 * reads a pipe until it closes or the deadline passes. The server writes to a log file instead,
 * and its constructor polls that log until the address appears. The server object owns its
 * process, which ends at stop or destruction.
 */
#include "Programs.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace updraft::test {
namespace {

// Inherited variables named in `added` are dropped first, so an added PATH is the only PATH the
// child gets, not a second entry beside the old one.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& added) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        if (!added.contains(name)) entries.push_back(text);
    }
    for (const auto& [name, value] : added) entries.push_back(name + "=" + value);
    return entries;
}

// The result points into the strings of `texts`, so these must stay alive and unchanged until the
// spawn call returns. The closing null marks the end of the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

// Starts `binary` with its standard output on `output`; `closed` is closed in the child.
pid_t spawn(const std::string& binary, std::vector<std::string> arguments,
            const std::map<std::string, std::string>& environment, int output, int closed,
            const std::filesystem::path& workingDirectory = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    if (closed >= 0) posix_spawn_file_actions_addclose(&actions, closed);
    if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    arguments.insert(arguments.begin(), binary);
    std::vector<std::string> variables = environmentWith(environment);
    auto argv = pointers(arguments);
    auto envp = pointers(variables);
    pid_t pid = -1;
    // posix_spawn returns its error number directly and does not report through errno.
    int error = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + binary);
    return pid;
}

} // namespace

Finished runProgram(const std::string& binary, const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment, int timeoutSeconds,
                    const std::filesystem::path& workingDirectory) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe");
    pid_t pid = spawn(binary, arguments, environment, ends[1], ends[0], workingDirectory);
    // While this process holds a write end the pipe never reports its end, and the loop below
    // would run until the deadline even after the child had exited.
    close(ends[1]);
    Finished finished;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    char buffer[4096];
    while (true) {
        // Worked out afresh on each pass, so the timeout limits the whole run and not each wait
        // for output.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd readable{ends[0], POLLIN, 0};
        // A timeout or an interrupted wait goes back to the top, where the deadline decides.
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
        ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got <= 0) break;
        finished.output.append(buffer, static_cast<size_t>(got));
    }
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Exit code 3 gives 3; a child ended by a signal, as by the SIGKILL at the deadline, gives -1.
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
}

// The port in `address` stays 0, which lets the system choose a free one at bind; getsockname then
// reads the choice back.
int freeLoopbackPort() {
    int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(socketFd);
        throw std::runtime_error("no free port");
    }
    int port = ntohs(address.sin_port);
    close(socketFd);
    return port;
}

ServerProgram::ServerProgram(std::filesystem::path database, int serverPort, std::vector<std::string> extraArguments)
    : port(serverPort) {
    // Its output goes to a file beside the store, so it never writes into a closed pipe.
    std::filesystem::path log = database.string() + ".log";
    // A restart appends to the log: only what this start printed tells that it listens.
    std::error_code missing;
    // With no log yet this sets `missing`, and the seek below is skipped. With 300 bytes from an
    // earlier start, reading begins at byte 300.
    const auto printedBefore = static_cast<long>(std::filesystem::file_size(log, missing));
    int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (output < 0) throw std::runtime_error("cannot write " + log.string());
    std::vector<std::string> arguments{"--database", database.string(), "--port", std::to_string(port)};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    pid = spawn(UPDRAFT_SERVER_BINARY, arguments, {}, output, -1);
    close(output);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // Opened and read afresh on each pass, so a line caught half written is found whole on a
        // later one.
        FILE* printed = fopen(log.c_str(), "r");
        std::string text;
        if (printed) {
            if (!missing) std::fseek(printed, printedBefore, SEEK_SET);
            char buffer[512];
            size_t got = 0;
            while ((got = fread(buffer, 1, sizeof buffer, printed)) > 0) text.append(buffer, got);
            fclose(printed);
        }
        // Serving once it says where.
        if (text.find("listening on " + url()) != std::string::npos) return;
        // Gives 0 while the server runs. Once it has ended this call also reaps it, so `pid` is
        // cleared and no longer names a process.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            throw std::runtime_error("updraft-server ended at once: " + text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A constructor that throws gets no destructor call, so the child has to be ended here.
    stop();
    throw std::runtime_error("updraft-server did not start");
}

ServerProgram::~ServerProgram() { stop(); }

// Can be called again without effect. The guard matters because kill with 0 or -1 signals a whole
// group of processes. Waiting for the exit means the port and database are no longer held by this
// process when a new server starts on them.
void ServerProgram::stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

} // namespace updraft::test
