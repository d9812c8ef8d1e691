#pragma once

#include "server/store/BoardCache.h"
#include "server/store/SqliteDatabase.h"
#include "server/store/Store.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace updraft::server {

// The embedded store: one SQLite file in WAL mode. Writes queue for one writer thread, which
// commits them in batches (group commit): one transaction for all the writes waiting, so a
// burst of writes costs one commit instead of one each. Reads use a pool of connections of
// their own and never wait for a write.
//
// Durability: every write is committed before its call returns: a call waits for the commit
// of its batch, and a failed commit fails every write in the batch. With Durability::Normal a
// commit reaches the operating system before the answer, so it survives the server being
// killed (SIGKILL included); Durability::Full also waits for the disk, so it survives a
// power cut as well, at the price of one flush per write.
class SqliteStore : public Store {
public:
    enum class Durability { Normal, Full };

    struct Options {
        std::filesystem::path file;
        Durability durability = Durability::Normal;
        // Signatures are kept this long to refuse replays (longer than the accepted time window).
        int64_t signatureRetentionSeconds = 900;
        // A file that exists but is empty is refused unless this is set (then it becomes a new
        // store); a missing file is always created.
        bool createIfEmpty = false;
        // Writes committed together at most; 1 commits each write alone.
        size_t batchSize = 256;
        // How long the writer holds a batch open for more writes once one is waiting; 0 takes
        // only the writes queued meanwhile, and adds no wait to a write that comes alone.
        std::chrono::microseconds batchWait{0};
        // A log at least this long (in pages, 4 GiB) is started over from its beginning as soon
        // as the checkpoints have caught up with it. Each start costs the writer a pause (the
        // end of the log copied, and both files flushed: 50 to 200 ms while the disk is busy),
        // so rarely (measured at a fixed 10,000 writes a second for a minute: p99 83 ms with a
        // 1 GiB log, 31 ms with this one). The log keeps its length on disk until the store
        // closes.
        int walRestartPages = 1048576;
        // How often the log and the file that the writes and checkpoints have changed are
        // handed to the disk, without waiting for it (0: left to the kernel, which holds them
        // for minutes). The flushes that must wait, a checkpoint's and the log's start over,
        // then find little left to write (measured: the start over's pause 50 to 60 ms
        // instead of 95 to 160 ms at 10,000 writes a second).
        std::chrono::milliseconds writeBackEvery{10};
        // Readiness (canWrite) fails while the store's disk has less than this left: the WAL
        // and the file grow on every write, and a write that finds the disk full fails.
        uint64_t minFreeBytes = 16u * 1024u * 1024u;
        // Runs between a board's read and its caching, on the reading thread (tests commit a
        // write there to check that a board read before it is not kept).
        std::function<void()> afterBoardRead;
    };

    explicit SqliteStore(Options options);
    ~SqliteStore() override;

    Account createAccount(const std::string& name, const TokenHash& token, int64_t now) override;
    std::optional<Account> accountForToken(const TokenHash& token) override;
    bool touchToken(const TokenHash& token, int64_t now) override;
    RetrieveResult retrieve(const std::string& platform, const std::string& platformId,
                            const std::optional<IdentityKey>& proof, const TokenHash& token, int64_t now) override;
    AssociationResult associate(const AssociationRequest& request) override;
    RenameResult rename(int64_t accountId, const std::string& name) override;
    void setPushId(int64_t accountId, const std::string& pushId) override;
    ScoreWrite submitScore(int64_t accountId, const std::string& mode, int64_t value, int64_t weekStart,
                           const std::string& signature, int64_t now, const ScoreRule& rule) override;
    SignedWrite saveProgress(int64_t accountId, const std::string& progress, const std::string& signature,
                             int64_t now) override;
    std::vector<BoardRow> topScores(const std::string& mode, int64_t period, int limit) override;
    std::optional<std::string> progress(int64_t accountId) override;
    std::vector<ConfigEntry> config() override;
    void setConfig(const std::string& key, const std::string& value) override;
    bool removeConfig(const std::string& key) override;
    int removeScores(int64_t accountId) override;
    bool setBanned(int64_t accountId, bool banned, int64_t now) override;
    int revokeTokens(int64_t accountId) override;
    bool unlinkIdentity(const std::string& platform, const std::string& platformId) override;
    BatchWrite addAnalyticsBatch(const AnalyticsBatch& batch) override;
    std::vector<std::string> analyticsLines(const std::string& service, const std::string& event) override;
    int64_t analyticsEventsHeld() override;
    int removeAnalyticsBefore(int64_t receivedBefore, int limit) override;
    bool canWrite() override;

    // A consistent copy of the whole store in `target` (which must not exist), taken while the
    // server keeps serving.
    void backup(const std::filesystem::path& target);

    // The journal mode in effect ("wal").
    std::string journalMode();
    // Batches committed so far (each holds one write or more).
    uint64_t batchesCommitted() const { return batches.load(); }
    // Batches rolled back and run again with a savepoint for each write, because one write
    // gave up after changing rows.
    uint64_t batchesRunAgain() const { return rerunBatches.load(); }
    // Times the writer copied the end of the log into the file so that the log could start over.
    uint64_t logCatchUps() const { return walCatchUps.load(); }
    // Boards read from the database rather than served from the cache.
    uint64_t boardsRead() const { return boardReads.load(); }

    // Fills the store for load tests: `players` accounts with random best scores built from
    // `scores` submissions spread over them, this week and earlier. The first `tokens.size()`
    // accounts get the given tokens (their hashes are stored).
    void seedForLoad(int players, int scores, const std::vector<TokenHash>& tokenHashes, int64_t weekStart, int64_t now,
                     uint64_t seed);

private:
    class ReadLease;
    struct PendingWrite {
        const std::function<void(SqliteConnection&)>& work;
        std::exception_ptr failure;
        bool done = false;
        std::condition_variable finished;
    };

    // Runs `work` on the writer's connection in the next batch and returns its result once
    // that batch is committed; its exception (or the batch's) is thrown here.
    template <class Work>
    auto write(Work work) {
        using Result = std::invoke_result_t<Work&, SqliteConnection&>;
        if constexpr (std::is_void_v<Result>) {
            enqueue([&](SqliteConnection& c) { work(c); });
        } else {
            std::optional<Result> result;
            enqueue([&](SqliteConnection& c) { result.emplace(work(c)); });
            return std::move(*result);
        }
    }
    void enqueue(const std::function<void(SqliteConnection&)>& work);
    void writeBatches();
    void answerWrites();
    void commitBatch(const std::vector<PendingWrite*>& batch);
    // Answers false when a write could not be undone alone and the batch must run again, with
    // a savepoint for each write.
    bool runBatch(const std::vector<PendingWrite*>& batch, bool savepoints);
    void checkpointPeriodically();
    void writeBackPeriodically();
    void catchUpCheckpoint();

    std::unique_ptr<SqliteConnection> openConnection(bool readOnly) const;
    void checkIntegrity();
    void refuseForeignFile();
    // The file at the store's path is still the one opened (not moved away or replaced).
    bool isStillTheOpenedFile() const;
    void createSchema();
    enum class KeyCheck { Matches, Unpinned, Refused };
    KeyCheck checkKey(SqliteConnection& c, const std::string& platform, const std::string& platformId,
                      const std::optional<IdentityKey>& proof);
    void pinKey(SqliteConnection& c, const std::string& platform, const std::string& platformId, const IdentityKey& key,
                int64_t now);
    ReadLease reader();
    std::optional<Account> loadAccount(SqliteConnection& c, int64_t accountId);
    void addToken(SqliteConnection& c, int64_t accountId, const TokenHash& token, int64_t now);
    bool rememberSignature(SqliteConnection& c, int64_t accountId, const std::string& signature, int64_t now);
    void tieIdentity(SqliteConnection& c, const AssociationRequest& request);
    // Records one score and returns its id, which orders equal scores by who reached them first.
    static int64_t insertScore(SqliteConnection& c, int64_t accountId, const std::string& mode, int64_t value,
                               int64_t at);
    // Answers whether the best score rose.
    static bool raiseBest(SqliteConnection& c, const std::string& mode, int64_t period, int64_t accountId,
                          int64_t value, int64_t reached);
    // Tells the board cache what the batch just committed may have changed.
    void passBoardChanges();

    Options options;
    // The files handed to the disk by writeBackPeriodically, open for as long as the store.
    // Closing any descriptor of a file drops every lock this process holds on it, SQLite's
    // included, so these close only after the connections below: members go in reverse order.
    struct OpenFile {
        int descriptor = -1;
        OpenFile() = default;
        OpenFile(const OpenFile&) = delete;
        OpenFile& operator=(const OpenFile&) = delete;
        ~OpenFile();
    };
    OpenFile databaseFile, logFile;
    // The file's identity when the store opened it (device and inode).
    uint64_t openedDevice = 0, openedInode = 0;
    std::unique_ptr<SqliteConnection> writer; // used by the writer thread only, once it runs
    int64_t lastSignaturePrune = 0;
    std::mutex queueLock;
    std::condition_variable queued;
    std::condition_variable checkpointWake;
    std::vector<PendingWrite*> queue;
    bool stopping = false;
    std::atomic<uint64_t> batches{0};
    std::atomic<uint64_t> rerunBatches{0};
    std::thread writerThread;
    std::thread checkpointThread;
    std::thread writeBackThread;
    // Committed writes whose callers are still to be woken, and the thread that wakes them.
    std::mutex answerLock;
    std::condition_variable answersReady;
    std::vector<PendingWrite*> answers;
    bool answersStopping = false;
    std::thread answerThread;
    // Pages of log the writer copies itself at most, between two batches (more once the log is
    // twice its length).
    static constexpr int shortCatchUpPages = 256;
    static constexpr int longCatchUpPages = 2048;
    std::atomic<bool> walCatchUpWanted{false};
    std::atomic<uint64_t> walCatchUps{0};

    std::mutex poolLock;
    std::vector<std::unique_ptr<SqliteConnection>> idleReaders;

    BoardCache boardCache;
    std::atomic<uint64_t> boardReads{0};
    // What the batch being written did to boards (the writer thread's own).
    struct RaisedBest {
        std::string mode;
        int64_t period = 0;
        int64_t accountId = 0;
        int64_t value = 0;
    };
    std::vector<RaisedBest> raisedBests;
    bool changesEveryBoard = false;
    int64_t dataVersion = 0;
};

} // namespace updraft::server
