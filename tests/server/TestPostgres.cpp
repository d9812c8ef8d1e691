/*
 * Runs a throwaway PostgreSQL cluster for the tests by calling the installed server programs. The
 * first call of shared() finds the programs, makes a temporary folder, and has start() create the
 * cluster and restart() bring it up; later calls return the same instance. Every outside program
 * goes through runAsOwner, which drops to "nobody" under root, so the files in the folder belong
 * to the user that needs them. newDatabase() then gives each caller a database of its own on that
 * one server.
 */
#include "TestPostgres.h"

#include "server/store/PostgresConnection.h"

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves the declaration to the program; it passes the tests' environment on to the programs
// started below.
extern char** environ;

namespace updraft::server::test {
namespace {

// All three are needed: initdb and pg_ctl are called here, and pg_ctl starts postgres.
bool hasServerPrograms(const std::filesystem::path& dir) {
    return std::filesystem::exists(dir / "initdb") && std::filesystem::exists(dir / "pg_ctl") &&
           std::filesystem::exists(dir / "postgres");
}

// Debian keeps the server's programs out of PATH, in one folder per major version.
std::filesystem::path findBinaries() {
    if (const char* path = std::getenv("PATH")) {
        std::string list = path;
        for (size_t start = 0; start <= list.size();) {
            // The last entry has no colon after it, so find gives npos and min cuts it to the
            // length. With "a:b" the loop takes "a" from 0 to 1 and "b" from 2 to 3, then stops at
            // start 4.
            size_t end = std::min(list.find(':', start), list.size());
            std::filesystem::path dir = list.substr(start, end - start);
            if (!dir.empty() && hasServerPrograms(dir)) return dir;
            start = end + 1;
        }
    }
    std::filesystem::path best;
    std::error_code error;
    // With an error_code a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        std::filesystem::path dir = entry.path() / "bin";
        if (hasServerPrograms(dir) && (best.empty() || dir > best)) best = dir;
    }
    return best;
}

std::unique_ptr<TestPostgres> instance;

} // namespace

TestPostgres* TestPostgres::shared(std::string& why) {
    if (instance) return instance.get();
    std::filesystem::path binaries = findBinaries();
    if (binaries.empty()) {
        why = "PostgreSQL is not installed (no initdb in PATH or /usr/lib/postgresql/*/bin); "
              "scripts/setup installs it";
        return nullptr;
    }
    if (geteuid() == 0 && !std::filesystem::exists("/usr/sbin/runuser") && !std::filesystem::exists("/sbin/runuser")) {
        why = "the tests run as root and runuser is missing, so PostgreSQL cannot run unprivileged";
        return nullptr;
    }
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char pattern[] = "/tmp/updraft-pg-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a folder for PostgreSQL");
    instance.reset(new TestPostgres(binaries, pattern));
    instance->start();
    // Stopped when the test program ends, however many tests used it.
    std::atexit([] { instance.reset(); });
    return instance.get();
}

TestPostgres::TestPostgres(std::filesystem::path b, std::filesystem::path f)
    : binaries(std::move(b)), folder(std::move(f)) {}

// Runs a command without a shell, so arguments need no quoting, and waits for it. Gives its exit
// code, or -1 when it could not be started or was ended by a signal.
int TestPostgres::runAsOwner(const std::vector<std::string>& command, const std::filesystem::path& log) {
    std::vector<std::string> arguments;
    // The "--" ends runuser's own options, so that -D and the like reach the command.
    if (geteuid() == 0)
        arguments = {std::filesystem::exists("/usr/sbin/runuser") ? "/usr/sbin/runuser" : "/sbin/runuser", "-u",
                     "nobody", "--"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    std::vector<char*> argv;
    // These point into the strings of arguments, which must not change until the spawn is done.
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child: stdout has to be the log before stderr is copied
    // from it. Appending lets several commands share one log.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void TestPostgres::start() {
    // The cluster belongs to the user that runs it; PostgreSQL refuses to run as root.
    if (geteuid() == 0) {
        // mkdtemp makes a folder that only its creator may enter, which under root would shut the
        // server out.
        passwd* nobody = getpwnam("nobody");
        if (!nobody || chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            throw std::runtime_error("cannot give " + folder.string() + " to nobody");
    }
    // runAsOwner opens the log before runuser changes the user, so under root it would be created
    // as root's and pg_ctl, run as nobody, could not write to it. Touching it as the owner first
    // avoids that.
    std::filesystem::path log = folder / "server.log";
    // The log is written by the cluster's owner.
    int made = runAsOwner({"touch", log.string()}, "/dev/null");
    if (made != 0) throw std::runtime_error("cannot write in " + folder.string());
    // The superuser's name has to match the one in urlOf(). Nothing is synced to disk, as the
    // cluster is thrown away.
    if (runAsOwner({(binaries / "initdb").string(), "-D", (folder / "data").string(), "-A", "trust", "-U", "updraft",
                    "-E", "UTF8", "--locale=C", "--no-sync"},
                   log) != 0)
        throw std::runtime_error("initdb failed; see " + log.string());
    restart();
}

void TestPostgres::restart() {
    std::filesystem::path log = folder / "server.log";
    std::filesystem::path data = folder / "data";
    // On the first start there is no pid file and nothing to stop. An immediate stop skips the
    // orderly shutdown, so the next start has to recover from the log as after a crash.
    if (std::filesystem::exists(data / "postmaster.pid"))
        runAsOwner({(binaries / "pg_ctl").string(), "-D", data.string(), "-m", "immediate", "-w", "stop"}, log);
    // Only a socket in the folder: nothing else on the machine can reach it, and no port is taken.
    std::string settings = "-k " + folder.string() + " -c listen_addresses= -c fsync=off -c max_connections=300";
    // -w returns only once the server is up, for at most 60 seconds, so callers can connect
    // straight away.
    if (runAsOwner({(binaries / "pg_ctl").string(), "-D", data.string(), "-l", log.string(), "-w", "-t", "60", "-o",
                    settings, "start"},
                   log) != 0)
        throw std::runtime_error("PostgreSQL did not start; see " + log.string());
}

// Stops the server before its folder is deleted. Output goes to /dev/null because the log is in
// that folder, and the error_code keeps a failed removal from throwing out of a destructor.
TestPostgres::~TestPostgres() {
    std::filesystem::path data = folder / "data";
    runAsOwner({(binaries / "pg_ctl").string(), "-D", data.string(), "-m", "immediate", "-w", "stop"}, "/dev/null");
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

// A host that begins with a slash is taken by libpq as the folder of the server's socket.
std::string TestPostgres::urlOf(const std::string& database) const {
    return "host=" + folder.string() + " user=updraft dbname=" + database;
}

std::string TestPostgres::newDatabase() {
    std::string name = "test_" + std::to_string(++databases);
    // CREATE DATABASE needs a connection to a database that exists already; initdb makes
    // "postgres".
    PostgresConnection admin(urlOf("postgres"));
    admin.exec(("CREATE DATABASE " + name).c_str());
    return urlOf(name);
}

} // namespace updraft::server::test
