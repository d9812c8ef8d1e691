#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace updraft::test {

// What a program printed and how it ended.
struct Finished {
    int status = -1; // the exit status; -1 when it was killed or did not end in time
    std::string output;
};

// Runs a program to its end (at most `timeoutSeconds`), with these variables added to this
// process's environment, and keeps its standard output. It starts in `workingDirectory`
// (empty: this process's).
Finished runProgram(const std::string& binary, const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment = {}, int timeoutSeconds = 120,
                    const std::filesystem::path& workingDirectory = {});

// A free TCP port on loopback, as the system hands one out.
int freeLoopbackPort();

// The real updraft-server on loopback, on `port`, keeping its store in `database`.
class ServerProgram {
public:
    // `extraArguments` go after the database and the port ("--promo-dir", DIR).
    ServerProgram(std::filesystem::path database, int port, std::vector<std::string> extraArguments = {});
    ~ServerProgram();
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    // Ends it as a shutdown would and waits for it.
    void stop();

private:
    pid_t pid = -1;
    int port;
};

} // namespace updraft::test
