// A store that cannot be trusted or written never gets served from.
#include "IdentityProofs.h"
#include "ServerProcess.h"

#include "server/CommandLine.h"
#include "server/store/MeasuredStore.h"
#include "server/store/SqliteDatabase.h"
#include "server/store/SqliteStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

namespace updraft::server::test {
namespace {

// Gives back the result word of the answer, so callers can compare it with "success" directly.
std::string signedScore(int port, const std::string& token, const std::string& value) {
    std::map<std::string, std::string> fields{{"mode", "single"}, {"value", value}, {"time", timeNow()}};
    fields["hash"] = signatureOf(fields, localSigningKey);
    return call(port, "/api/v1/user/score", fields, token).body["result"];
}

// The score of the top row, or an empty string when the board has no rows, so that a comparison
// fails without indexing an empty list.
std::string bestScore(int port, const std::string& token) {
    Answer board = call(port, "/api/v1/score/getTopByMode",
                        {{"mode", "single"}, {"type", "total"}, {"location", "world"}, {"limit", "5"}}, token);
    return board.body["data"]["users"].empty() ? "" : board.body["data"]["users"][0]["score"].get<std::string>();
}

class StoreFaults : public ::testing::Test {
protected:
    // Has to stay above database, whose initializer uses it: members are initialized in the order
    // of their declaration.
    updraft::test::TempDir folder;
    std::string database = (folder / "server.sqlite").string();

    // A store with one account that has a score, left behind by a server that ended.
    std::string storeWithAScore() {
        ServerProcess server({"--database", database, "--port", "0"});
        std::string token = call(server.port, "/api/v1/anonymous", {}).body["data"]["token"];
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_EQ(signedScore(server.port, token, "321"), "success");
        // Waits for the process to end, so the file is no longer in use when a test reads or
        // damages it.
        EXPECT_EQ(server.stopGently(), 0);
        return token;
    }
};

TEST_F(StoreFaults, anEmptyFileIsRefusedUnlessAskedToMakeANewStore) {
    // Opening and closing the stream leaves a file of zero bytes, which is a different case from a
    // file that does not exist.
    std::ofstream(database).close();
    Finished refused = runServer({"--database", database, "--port", "0"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("--create-store"), std::string::npos) << refused.output;
    // The same empty file is accepted once the flag the refusal named is given.
    ServerProcess created({"--database", database, "--port", "0", "--create-store"});
    EXPECT_EQ(call(created.port, "/api/v1/anonymous", {}).body["result"], "success");
}

TEST_F(StoreFaults, aDamagedFileIsRefusedAndLeftAsItWas) {
    storeWithAScore();
    std::string original;
    {
        std::ifstream in(database, std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The second case overwrites bytes 4096 to 6143, so the file must be long enough for that
    // range to lie inside it.
    ASSERT_GT(original.size(), 8192u);
    struct Case {
        size_t at;
        size_t length;
        const char* why;
    } cases[] = {
        {0, 100, "the header overwritten"},
        {4096, 2048, "a page in the middle overwritten"},
    };
    for (const auto& c : cases) {
        // Each case starts from the intact bytes, so the damage of one does not add to the next.
        std::string damaged = original;
        // Only the low byte of the pattern is kept: the byte at 0 becomes 0xa5 and the byte at 1
        // becomes 0x80 (0xa5 ^ 37). The result depends on the position alone, so each run damages
        // the file in the same way.
        for (size_t i = c.at; i < c.at + c.length && i < damaged.size(); ++i)
            damaged[i] = static_cast<char>(0xa5 ^ (i * 37));
        {
            // The block closes the stream, which puts the damaged bytes in the file before the
            // server opens it.
            std::ofstream out(database, std::ios::binary | std::ios::trunc);
            out << damaged;
        }
        Finished refused = runServer({"--database", database, "--port", "0"});
        EXPECT_EQ(refused.exitCode, 1) << c.why << ": " << refused.output;
        EXPECT_EQ(refused.output.find("listening"), std::string::npos) << c.why;
        std::ifstream in(database, std::ios::binary);
        // Compared byte for byte with the damaged content: a refused start must not repair,
        // truncate or rewrite anything.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged) << c.why << ": left untouched";
    }
}

TEST_F(StoreFaults, aStoreThatCannotWriteIsRefusedAtStart) {
    storeWithAScore();
    // SQLite reads this as a URI, and mode=ro opens the file read-only. The store itself is sound,
    // so the refusal is about writing and not about damage.
    Finished refused = runServer({"--database", "file:" + database + "?mode=ro", "--port", "0"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("cannot write"), std::string::npos) << refused.output;
}

// A store whose writes fail from some moment on (a disk that filled up while serving).
class FailingWrites : public MeasuredStore {
public:
    using MeasuredStore::MeasuredStore;
    bool canWrite() override { return false; }
};

// Both GameApi objects stand on one working store and are called without a socket, so the
// wrapper's answer to canWrite() is what separates 503 from 200.
TEST(Readiness, failsWhenTheStoreCannotWriteWhileHealthStaysUp) {
    updraft::test::TempDir folder;
    SqliteStore store({.file = folder / "server.sqlite"});
    // The wrapper's constructor asks for a histogram; nothing here reads it.
    LatencyHistogram unused;
    FailingWrites failing(store, unused);
    GameApi api(failing, {.signingKey = "k"});
    EXPECT_EQ(api.handle({.method = "GET", .path = "/readyz"}).status, 503);
    EXPECT_EQ(api.handle({.method = "GET", .path = "/healthz"}).status, 200);
    GameApi healthy(store, {.signingKey = "k"});
    EXPECT_EQ(healthy.handle({.method = "GET", .path = "/readyz"}).status, 200);
}

TEST_F(StoreFaults, anOnlineBackupHoldsWhatWasAnsweredAndServesOnItsOwn) {
    ServerProcess server({"--database", database, "--port", "0"});
    std::string token = call(server.port, "/api/v1/anonymous", {}).body["data"]["token"];
    ASSERT_EQ(signedScore(server.port, token, "654"), "success");
    std::string backup = (folder / "backup.sqlite").string();
    // A second process makes the copy while the first still has the database open.
    Finished made = runServer({"--database", database, "--backup", backup});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    // The target exists since the run above, so the same command now has to fail.
    EXPECT_EQ(runServer({"--database", database, "--backup", backup}).exitCode, 1) << "never over a file";
    // Written after the backup and higher than 654, so it would be the best score below if the
    // copy were tied to the live file.
    EXPECT_EQ(signedScore(server.port, token, "655"), "success") << "the server served on meanwhile";

    ServerProcess restored({"--database", backup, "--port", "0"});
    // The token was issued before the backup, so it works on the restored server too.
    EXPECT_EQ(bestScore(restored.port, token), "654");
}

// Opens a new connection for each question. If no response arrives, the status is 0, which matches
// neither 200 nor 503.
int readyStatus(int port) {
    RawConnection ready(port);
    ready.send("GET /readyz HTTP/1.1\r\nHost: x\r\n\r\n");
    return statusOf(ready.receive());
}

// Readiness names what players meet: the store's file moved away (writes would go into a file
// nobody reads again) is not ready.
TEST_F(StoreFaults, readinessFailsOnceTheDatabaseFileIsMovedAway) {
    ServerProcess server({"--database", database, "--port", "0"});
    EXPECT_EQ(readyStatus(server.port), 200);
    // A rename does not disturb a file that is already open, so the server could still write
    // through its handle. Readiness has to notice that the path no longer leads to the file.
    std::filesystem::rename(database, database + ".moved");
    EXPECT_EQ(readyStatus(server.port), 503);
    std::filesystem::rename(database + ".moved", database);
    // Recovery needs no restart.
    EXPECT_EQ(readyStatus(server.port), 200) << "the same file back in its place";
}

// A store call that failed a player keeps readiness down a moment, whatever a probe finds.
TEST(Readiness, aFailedCallKeepsTheStoreUnreadyForAMoment) {
    updraft::test::TempDir folder;
    // Its boards cannot be read (damaged pages) while a small write still goes through.
    struct DamagedBoards : SqliteStore {
        using SqliteStore::SqliteStore;
        // Stands in for a damaged table: this read fails while the rest of the store works as
        // usual.
        std::vector<BoardRow> topScores(const std::string&, int64_t, int) override {
            throw std::runtime_error("database disk image is malformed");
        }
    } store({.file = folder / "server.sqlite"});
    LatencyHistogram seconds;
    // The last argument is how long a failure counts: 300 ms here, so that the test can outwait
    // it.
    MeasuredStore measured(store, seconds, std::chrono::milliseconds(300));
    EXPECT_TRUE(measured.canWrite());
    // The wrapper lets the exception through to the caller and also remembers that the call
    // failed.
    EXPECT_THROW(measured.topScores("single", 0, 25), std::exception);
    EXPECT_FALSE(measured.canWrite()) << "just after a failed call";
    // 100 ms longer than the period given above, so it has surely passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(measured.canWrite()) << "the probe decides again";
}

// On a disk with less than the store's margin left, the server is not ready, and a start on it
// is refused (a tmpfs of 24 MiB, filled by a file).
TEST(Readiness, aNearlyFullDiskIsNotReadyAndAStartOnItIsRefused) {
    updraft::test::TempDir folder;
    const auto disk = folder / "disk";
    std::filesystem::create_directories(disk);
    if (std::system(("mount -t tmpfs -o size=24m tmpfs '" + disk.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "skipped: a tmpfs cannot be mounted here (needs root)";
    // Its destructor also runs when a fatal assertion leaves the test early. Declared after
    // folder, it unmounts before the folder is deleted; -l detaches the disk even if something
    // still uses it.
    struct Unmount {
        std::string at;
        ~Unmount() { std::system(("umount -l '" + at + "'").c_str()); }
    } unmount{disk.string()};
    // Rewrites the filler from the start, so the argument is its total size in MiB and not an
    // addition to what was there.
    auto fill = [&](size_t megabytes) {
        std::ofstream filler(disk / "filler", std::ios::binary | std::ios::trunc);
        std::string block(1024 * 1024, 'x');
        for (size_t i = 0; i < megabytes; ++i) filler << block;
    };
    {
        ServerProcess server({"--database", (disk / "server.sqlite").string(), "--port", "0"});
        EXPECT_EQ(readyStatus(server.port), 200);
        // 24 MiB less 14 leaves at most 10, below the 16 that readiness needs. Without the filler,
        // the small store leaves more than 16.
        fill(14);
        int ready = 0;
        // Adds one for each answer of 200. Ten questions in a row must add up to 0, so readiness
        // may not flicker.
        for (int i = 0; i < 10; ++i) ready += readyStatus(server.port) == 200;
        EXPECT_EQ(ready, 0) << "under 16 MiB left: never ready";
        std::filesystem::remove(disk / "filler");
        EXPECT_EQ(readyStatus(server.port), 200) << "room again";
        // Filled again before the server ends, so that the next start meets the nearly full disk.
        fill(14);
    }
    Finished refused = runServer({"--database", (disk / "other.sqlite").string(), "--port", "0"});
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find("cannot write"), std::string::npos) << refused.output;
}

// The key every copy of the game ships with is public: a server that others can reach (over
// HTTPS, or plain HTTP on an address other than loopback) refuses to start with it.
TEST(StoreStart, aServerOthersCanReachWithTheGamesPublicSigningKeyRefusesToStart) {
    updraft::test::TempDir folder;
    const std::string database = (folder / "s.sqlite").string();
    // The first case names certificate files that are never made, yet the refusal is still about
    // the signing key.
    const std::vector<std::string> reachable[] = {
        {"--database", database, "--port", "0", "--cert", (folder / "c.pem").string(), "--key",
         (folder / "k.pem").string()},
        {"--database", database, "--port", "0", "--host", "0.0.0.0"},
        {"--database", database, "--port", "0", "--host", "::"},
    };
    for (const auto& arguments : reachable) {
        Finished refused = runServer(arguments);
        // Code 2 sets this refusal apart from the stores refused with 1 in the tests above.
        // Element 5 is what differs between the cases: the certificate path, or the host.
        EXPECT_EQ(refused.exitCode, 2) << arguments[5];
        EXPECT_NE(refused.output.find("needs its own signing key"), std::string::npos) << refused.output;
    }
    EXPECT_FALSE(std::filesystem::exists(database)) << "refused before any store is made";
    std::ofstream(folder / "key") << "a-deployment-key-0043\n";
    // The same reachable address as in the second case, so the key file is what makes the
    // difference.
    ServerProcess ownKey(
        {"--database", database, "--port", "0", "--host", "0.0.0.0", "--signing-key-file", (folder / "key").string()});
    EXPECT_GT(ownKey.port, 0) << "with a key of its own it starts";
}

// The store's file holds every player's progress and tokens' digests: only its owner reads it.
TEST(StoreStart, theDatabaseFileIsMadeReadableByItsOwnerOnly) {
    updraft::test::TempDir folder;
    ServerProcess server({"--database", (folder / "server.sqlite").string(), "--port", "0"});
    // Creates an account, so that the store has been written to before the permissions are read.
    call(server.port, "/api/v1/anonymous", {});
    for (const char* name : {"server.sqlite", "server.sqlite-wal"}) {
        // The log file need not exist at this moment, so a missing one is passed over.
        if (!std::filesystem::exists(folder / name)) continue;
        auto permissions = std::filesystem::status(folder / name).permissions();
        // The mask keeps the permission bits alone. They must equal owner read and write exactly
        // (0600), so an extra execute bit would fail as well.
        EXPECT_EQ(permissions & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;
    }
}

// A SQLite file of something else given by mistake is refused, not adopted as an empty store.
TEST(StoreStart, aDatabaseFileOfAnotherProgramIsRefused) {
    updraft::test::TempDir folder;
    const auto foreign = folder / "other.sqlite";
    {
        // The block closes this connection before the server is started on the file.
        SqliteConnection other(foreign, false);
        other.exec(
            "CREATE TABLE invoices (id INTEGER PRIMARY KEY, total INTEGER); INSERT INTO invoices VALUES (1, 5);");
    }
    Finished refused = runServer({"--database", foreign.string(), "--port", "0"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("is not an updraft-server store"), std::string::npos) << refused.output;
    SqliteConnection after(foreign, true);
    // step() returns false when there is no row, so the refused start has not created the store's
    // accounts table.
    EXPECT_FALSE(after.query("SELECT name FROM sqlite_master WHERE name = 'accounts'")->step())
        << "nothing of ours was written into it";
}

} // namespace
} // namespace updraft::server::test
