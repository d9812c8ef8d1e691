/*
 * Starts the real server binary as a child process and talks to it over loopback. The constructor
 * returns once the server has announced its port on the output pipe; a thread then collects the
 * remaining lines, under a lock shared with whoever asks for them. The functions that stop the
 * server and reap it reset the process id, which tells the destructor that nothing is left to
 * kill. Programs expected to end by themselves are run to their exit by a separate function.
 * Requests go through an HTTP client, or as raw bytes on a socket when a test must control what is
 * sent and when.
 */
#include "ServerProcess.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace updraft::server::test {

std::string serverBinary() { return UPDRAFT_SERVER_BINARY; }

std::string timeNow() {
    return std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// With Output::Read the server's standard error is left alone and its first line of output must be
// the announcement. Otherwise both streams share the pipe, and lines before the announcement are
// kept. An `openFileLimit` of 0 or less leaves the limit as inherited.
ServerProcess::ServerProcess(std::vector<std::string> arguments, Output how, int openFileLimit) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (how != Output::Read) posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    // If the child kept the read end, its own copy would keep the pipe alive, and its writes would
    // block instead of failing once the test has gone.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string binary = serverBinary();
    arguments.insert(arguments.begin(), binary);
    if (openFileLimit > 0) { // prlimit sets the limit, soft and hard, and runs the server under it
        std::string limit = "--nofile=" + std::to_string(openFileLimit) + ":" + std::to_string(openFileLimit);
        // With a limit of 64 the command becomes "/usr/bin/prlimit --nofile=64:64 -- server
        // arguments". prlimit replaces itself with the server, so `pid` is the server's and
        // signals reach it directly.
        arguments.insert(arguments.begin(), {"/usr/bin/prlimit", limit, "--"});
        binary = "/usr/bin/prlimit";
    }
    std::vector<char*> argv;
    // These pointers lead into the strings of `arguments`, which must not change until the spawn
    // is done.
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + binary);
    posix_spawn_file_actions_destroy(&actions);
    // The end of the output is seen only when no write end is open. With this copy left open,
    // fgets would wait forever on a server that has exited.
    close(out[1]);
    outputFd = out[0];
    FILE* output = fdopen(outputFd, "r");
    char line[512] = {};
    std::string text;
    while (true) {
        // The pipe ended before any announcement. The child is reaped here, since the destructor
        // will not run.
        if (!fgets(line, sizeof line, output)) {
            fclose(output);
            outputFd = -1;
            waitpid(pid, nullptr, 0);
            pid = -1;
            throw std::runtime_error("the server printed nothing (it refused to start)");
        }
        text = line;
        if (text.find("listening on") != std::string::npos) break;
        // With its standard error, what the server says before it listens is kept too.
        if (how == Output::Read) {
            // No destructor runs for a constructor that throws: the server must not outlive it.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
            fclose(output);
            throw std::runtime_error("unexpected first line: " + text);
        }
        lines.push_back(text);
    }
    // With port 0 the system chooses the port, so it is known only from this line: from one ending
    // in ":40123", stoi takes 40123 and stops at the newline.
    port = std::stoi(text.substr(text.rfind(':') + 1));
    if (how == Output::Stalled) {
        stalledOutput = output; // kept open, never read: the pipe fills
        return;
    }
    // The rest of standard output is the access log: read it so the pipe never fills.
    reader = std::thread([this, output] {
        char buffer[1024];
        // Each entry keeps its newline, and a line longer than 1023 bytes is split over several
        // entries. The wait for input happens outside the lock, so outputLines is not held up by a
        // quiet server.
        while (fgets(buffer, sizeof buffer, output)) {
            std::lock_guard guard(lock);
            lines.emplace_back(buffer);
        }
        fclose(output);
    });
}

double ServerProcess::cpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is 3rd, utime 14th, stime 15th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    // Counting starts at 3 because the first field after the parenthesis is the state. With 100
    // ticks a second, a utime of 150 and an stime of 50 give 2.0 seconds.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

size_t ServerProcess::residentBytes() const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The number's leading blanks are skipped by stoull: "VmRSS: 2048 kB" gives 2097152 bytes.
    // Without such a line the result is 0.
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6)) * 1024; // given in kB
    return 0;
}

// The order matters: the reader sees the end of the pipe only after the server is dead, so joining
// first would hang. A stalled output has no reader and is closed here.
ServerProcess::~ServerProcess() {
    // A pid of -1 means already reaped; passed to kill, it would address every process the user
    // may signal.
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (reader.joinable()) reader.join();
    if (stalledOutput) fclose(stalledOutput);
}

// Gives the server no chance to finish or flush anything. The process must not have been reaped
// yet.
void ServerProcess::killHard() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Waits without a limit for the server to end. The result is the raw wait status, to be read with
// WIFEXITED and WEXITSTATUS, and not an exit code.
int ServerProcess::stopGently() {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return status;
}

void ServerProcess::signal(int number) { kill(pid, number); }

// Looks every 10 ms and returns the raw wait status. On -1 the time ran out and the pid is kept,
// so the destructor still kills the server.
int ServerProcess::waitForExit(std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// With WNOHANG, waitpid gives 0 only while the child is still running.
bool ServerProcess::running() { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

// Returns a copy, because the reader may append to the list as soon as the lock is released.
std::vector<std::string> ServerProcess::outputLines() {
    std::lock_guard guard(lock);
    return lines;
}

// For starts expected to end by themselves, such as refused ones. Both output streams are
// collected together until they close or `limit` has passed.
Finished runServer(const std::vector<std::string>& arguments, std::chrono::seconds limit) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string binary = serverBinary();
    // A copy, because argv needs writable strings and the binary's own name in front.
    std::vector<std::string> all = arguments;
    all.insert(all.begin(), binary);
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + binary);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    Finished finished;
    auto until = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (true) {
        pollfd ready{out[0], POLLIN, 0};
        // The time left is worked out anew in each round against a fixed deadline, so a server
        // that keeps printing cannot extend it.
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
        if (left <= 0 || poll(&ready, 1, left) <= 0) {
            kill(pid, SIGKILL); // a start that should have been refused is serving
            break;
        }
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        finished.output.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A server ended by a signal, the kill above included, has no exit code and gives -1.
    finished.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
}

// Any HTTP status is returned as an answer; only a request that got none throws.
Answer call(int port, const std::string& path, const std::map<std::string, std::string>& fields,
            const std::string& token) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(5, 0);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    std::string body;
    // The map orders the fields by key, giving for example "name=Ann&time=5". Values are not
    // percent-encoded: raw bytes go out as they are, but "&", "+" or "%" in a value would be read
    // as form syntax.
    for (const auto& [k, v] : fields) body += (body.empty() ? "" : "&") + k + "=" + v;
    auto result = client.Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
    if (!result) throw std::runtime_error("no answer");
    // With exceptions off, a body that is not JSON becomes a discarded value, and the status can
    // still be checked.
    return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
}

RawConnection::RawConnection(int port) {
    socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("connect");
    int one = 1;
    // Without this, small writes may be held back and merged, and a request sent in pieces would
    // not leave as the test wrote it.
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

RawConnection::~RawConnection() {
    if (socket >= 0) close(socket);
}

bool RawConnection::send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // The system may accept only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
        // to a closed connection into an error; SIGPIPE would end the test program.
        ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

namespace {

// True when `bytes` hold at least one whole response (head and Content-Length body).
bool holdsWholeResponse(const std::string& bytes) {
    size_t headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    size_t length = 0;
    size_t at = bytes.find("Content-Length: ");
    // The header counts only inside the head, not in a body that happens to contain it. Without
    // one the length is 0 and the head alone is a whole response. With the head ending at 80 and a
    // length of 5, 89 bytes are needed.
    if (at != std::string::npos && at < headEnd) length = std::stoul(bytes.substr(at + 16));
    return bytes.size() >= headEnd + 4 + length;
}

} // namespace

// Returns whatever has arrived when a response is whole, the peer closes, or the time is up; this
// may be part of a response or nothing.
std::string RawConnection::receive(std::chrono::milliseconds limit) {
    std::string out;
    auto until = std::chrono::steady_clock::now() + limit;
    char buffer[65536];
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // The first byte may take the whole limit; after that, 100 ms of silence ends the wait.
        int wait = out.empty() ? static_cast<int>(left.count()) : std::min(100, static_cast<int>(left.count()));
        pollfd ready{socket, POLLIN, 0};
        if (poll(&ready, 1, wait) <= 0) break;
        ssize_t n = recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
        // An interim 100 response has no body and would count as whole at once, so reading goes on
        // for the final answer.
        if (holdsWholeResponse(out) && !out.starts_with("HTTP/1.1 100 ")) break;
    }
    return out;
}

// Data still arriving is read and dropped, since the close shows only behind it. A reset counts as
// closed too; silence until the limit gives false.
bool RawConnection::closedByPeer(std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{socket, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
        ssize_t n = recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) return true;
    }
}

std::vector<int> statusesOf(const std::string& bytes) {
    std::vector<int> statuses;
    size_t at = 0;
    // Finds each status line in turn, so answers to several requests on one connection come out in
    // order. The prefix is nine characters long, and atoi stops at the blank after the number.
    while ((at = bytes.find("HTTP/1.1 ", at)) != std::string::npos) {
        statuses.push_back(std::atoi(bytes.c_str() + at + 9));
        at += 9;
    }
    return statuses;
}

// 0 means that no status line arrived.
int statusOf(const std::string& bytes) {
    auto statuses = statusesOf(bytes);
    return statuses.empty() ? 0 : statuses.front();
}

} // namespace updraft::server::test
