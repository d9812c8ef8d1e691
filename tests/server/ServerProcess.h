#pragma once

#include "ServerFixture.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace updraft::server::test {

std::string serverBinary();
std::string timeNow();

// The real updraft-server binary on a free loopback port. Its standard output (the access log)
// is collected; its standard error is kept for the test to read.
class ServerProcess {
public:
    // How its output is taken: read all along (WithErrors: its standard error too, into the
    // same lines), or (Stalled) both into one pipe that nobody reads after the "listening"
    // line, as a stuck log collector would.
    enum class Output { Read, WithErrors, Stalled };
    // `openFileLimit`: the process's open-file limit, soft and hard (0: this process's own).
    explicit ServerProcess(std::vector<std::string> arguments, Output output = Output::Read, int openFileLimit = 0);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Ends the process as a crash would: no chance to flush or close anything.
    void killHard();
    // SIGTERM; the wait status once it has ended.
    int stopGently();
    void signal(int number);
    // The wait status once it ends by itself within `limit`; -1 if it is still running then.
    int waitForExit(std::chrono::milliseconds limit);
    bool running();
    std::vector<std::string> outputLines();
    // CPU seconds the process has used so far (user and system).
    double cpuSeconds() const;
    // Resident memory in bytes (VmRSS), 0 once it has ended.
    size_t residentBytes() const;

    int port = 0;

private:
    pid_t pid = -1;
    int outputFd = -1;
    FILE* stalledOutput = nullptr;
    std::thread reader;
    std::mutex lock;
    std::vector<std::string> lines;
};

// Runs the binary to its end (admin commands, refused starts): its exit code and its output.
struct Finished {
    int exitCode = -1;
    std::string output; // standard output and standard error together
};
Finished runServer(const std::vector<std::string>& arguments, std::chrono::seconds limit = std::chrono::seconds(20));

// A POST to the server on `port`, form fields joined as given.
Answer call(int port, const std::string& path, const std::map<std::string, std::string>& fields,
            const std::string& token = {});

// A raw TCP connection to a loopback port, for bytes no HTTP client would send.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool send(const std::string& bytes);
    // What arrives within `limit`: until a whole response is in, the peer closes, or it goes
    // quiet for 100 ms after data.
    std::string receive(std::chrono::milliseconds limit = std::chrono::milliseconds(2000));
    // True once the server has closed the connection (a read returns 0 or fails) within `limit`.
    bool closedByPeer(std::chrono::milliseconds limit);
    int fd() const { return socket; }

private:
    int socket = -1;
};

// The status code of the first response in `bytes` (0 if there is none).
int statusOf(const std::string& bytes);
// Every status code of the responses in `bytes`, in order.
std::vector<int> statusesOf(const std::string& bytes);

} // namespace updraft::server::test
