#include "SqliteStore.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace updraft::server {
namespace {

constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    name_chosen INTEGER NOT NULL DEFAULT 0,
    changed_name INTEGER NOT NULL DEFAULT 0,
    push_id TEXT NOT NULL DEFAULT '',
    progress TEXT,
    progress_saved_at INTEGER,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
    id INTEGER PRIMARY KEY,
    hash BLOB NOT NULL UNIQUE,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS tokens_by_account ON tokens(account_id, id);
CREATE TABLE IF NOT EXISTS identities (
    platform TEXT NOT NULL,
    platform_id TEXT NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    PRIMARY KEY (platform, platform_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS identities_by_account ON identities(account_id, platform);
CREATE TABLE IF NOT EXISTS association_prompts (
    account_id INTEGER NOT NULL,
    platform TEXT NOT NULL,
    platform_id TEXT NOT NULL,
    expires_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, platform, platform_id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS scores (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    mode TEXT NOT NULL,
    value INTEGER NOT NULL,
    submitted_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS best_scores (
    mode TEXT NOT NULL,
    period INTEGER NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    value INTEGER NOT NULL,
    reached INTEGER NOT NULL,
    PRIMARY KEY (mode, period, account_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS best_scores_ranked ON best_scores(mode, period, value DESC, reached);
CREATE TABLE IF NOT EXISTS used_signatures (
    account_id INTEGER NOT NULL,
    signature TEXT NOT NULL,
    seen_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, signature)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS used_signatures_by_age ON used_signatures(seen_at);
CREATE TABLE IF NOT EXISTS config (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS scores_by_account ON scores(account_id, id);
CREATE TABLE IF NOT EXISTS identity_keys (
    platform TEXT NOT NULL,
    platform_id TEXT NOT NULL,
    scheme TEXT NOT NULL,
    public_key BLOB NOT NULL,
    pinned_at INTEGER NOT NULL,
    PRIMARY KEY (platform, platform_id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS bans (account_id INTEGER PRIMARY KEY, banned_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS analytics_batches (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    device TEXT NOT NULL,
    batch INTEGER NOT NULL,
    received_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, device, batch)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS analytics_events (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    device TEXT NOT NULL,
    batch INTEGER NOT NULL,
    time TEXT NOT NULL,
    service TEXT NOT NULL,
    event TEXT NOT NULL,
    line TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS analytics_events_by_name ON analytics_events(service, event, id);
CREATE INDEX IF NOT EXISTS analytics_batches_by_time ON analytics_batches(received_at);
CREATE TABLE IF NOT EXISTS score_pace (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
    ahead_ms INTEGER NOT NULL
);
)sql";

// How many analytics events are held at most, from the index alone (see analyticsEventsHeld): two
// lookups, as one SELECT of both max(id) and min(id) would read the whole table in SQLite.
constexpr const char* analyticsEventsSpan =
    "SELECT coalesce((SELECT max(id) FROM analytics_events) - (SELECT min(id) FROM analytics_events) + 1, 0)";

// The order of these columns is what accountFrom reads by position, so both change together. The
// text expects the accounts table under the alias `a` and ends with a space, ready for a FROM
// clause. Progress that is an empty string counts as none.
constexpr const char* accountColumns =
    "SELECT a.id, a.name, a.name_chosen, a.changed_name, a.push_id, "
    "a.progress IS NOT NULL AND a.progress <> '', EXISTS (SELECT 1 FROM bans WHERE account_id = a.id) ";

// The pacing values a new store starts with; an admin changes them with --set-config or a file.
constexpr std::pair<const char*, const char*> defaultConfig[] = {
    {"show_ads", "5"},
    {"show_ads_time_seconds", "120"},
    {"show_ads_non_skippable", "2"},
    {"show_ads_skippable", "10"},
};

// Needs a row already stepped to, from a query that starts with accountColumns.
Account accountFrom(SqliteStatement& row) {
    Account account;
    account.id = row.integer(0);
    account.name = row.text(1);
    account.nameChosen = row.integer(2) != 0;
    account.changedName = static_cast<int>(row.integer(3));
    account.pushId = row.text(4);
    account.hasProgress = row.integer(5) != 0;
    account.banned = row.integer(6) != 0;
    return account;
}

} // namespace

// A reader connection borrowed from the pool for one call.
class SqliteStore::ReadLease {
public:
    ReadLease(SqliteStore& s, std::unique_ptr<SqliteConnection> c) : store(s), connection(std::move(c)) {}
    // Moving empties the source's pointer, so only the last holder gives the connection back.
    ReadLease(ReadLease&&) = default;
    // A query made on the lease must be declared after it: locals are destroyed in reverse, so the
    // statement is rewound before another thread can borrow the connection.
    ~ReadLease() {
        if (!connection) return;
        std::lock_guard guard(store.poolLock);
        store.idleReaders.push_back(std::move(connection));
    }
    SqliteConnection& operator*() { return *connection; }

private:
    SqliteStore& store;
    std::unique_ptr<SqliteConnection> connection;
};

SqliteStore::SqliteStore(Options opts) : options(std::move(opts)) {
    std::error_code error;
    if (std::filesystem::exists(options.file, error) && std::filesystem::file_size(options.file, error) == 0 &&
        !error && !options.createIfEmpty)
        throw std::runtime_error(options.file.string() +
                                 " is an empty file, not a store (a lost or truncated database?); start with "
                                 "--create-store to make a new store in it");
    // The file holds every player's progress and token digests: its owner alone reads it (SQLite
    // gives its log and shared-memory files the same permissions).
    if (int made = ::open(options.file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); made >= 0)
        ::close(made);
    else
        std::filesystem::permissions(options.file,
                                     std::filesystem::perms::group_all | std::filesystem::perms::others_all,
                                     std::filesystem::perm_options::remove, error);
    writer = openConnection(false);
    if (struct stat opened{}; ::stat(options.file.c_str(), &opened) == 0) {
        openedDevice = opened.st_dev;
        openedInode = opened.st_ino;
    }
    checkIntegrity();
    refuseForeignFile();
    createSchema();
    writerThread = std::thread([this] { writeBatches(); });
    answerThread = std::thread([this] { answerWrites(); });
    checkpointThread = std::thread([this] { checkpointPeriodically(); });
    // With Durability::Full every commit flushes the log itself: nothing is left to hand over
    // early (measured flat out: 8,500 and 9,000 writes a second with it, no better without).
    if (options.writeBackEvery.count() > 0 && options.durability == Durability::Normal) {
        // The log exists by now: the schema was written through it.
        databaseFile.descriptor = ::open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
        logFile.descriptor = ::open((options.file.string() + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
        writeBackThread = std::thread([this] { writeBackPeriodically(); });
    }
}

SqliteStore::OpenFile::~OpenFile() {
    if (descriptor >= 0) ::close(descriptor);
}

void SqliteStore::checkpointPeriodically() {
    // A passive checkpoint copies what the log holds back into the file without blocking the
    // writer or the readers. The log starts over from its beginning only once all of it is
    // copied, which never happens while the writer appends as fast as the copy goes: once the
    // copy is close behind, the writer copies the rest between two batches (see writeBatches),
    // so that the log stays small and a page is found in it quickly.
    std::unique_ptr<SqliteConnection> connection = openConnection(false);
    // The lock guards `stopping` and is held throughout except during the checkpoint itself, so
    // that enqueue() is not held up by disk work.
    std::unique_lock guard(queueLock);
    bool behind = false;
    int lastCopiedPages = 0;
    while (!stopping) {
        if (!behind) checkpointWake.wait_for(guard, std::chrono::milliseconds(100));
        if (stopping) break;
        guard.unlock();
        behind = false;
        try {
            SqliteConnection::CheckpointProgress progress = connection->checkpointPassive();
            // Pages of the log not yet in the file. For example, a log of 1,200 pages with 1,150
            // copied leaves 50; if walRestartPages is 1,000, the log is long enough to ask the
            // writer for the rest, provided 50 is within the catch-up limit.
            int left = progress.logPages - progress.copiedPages;
            // The writer's copy holds up the writes of one batch for the pages left and two disk
            // flushes: wait for a short rest, unless the log is twice as long as it should be.
            int catchUp = progress.logPages >= 2 * options.walRestartPages ? longCatchUpPages : shortCatchUpPages;
            if (progress.logPages >= options.walRestartPages && left <= catchUp) walCatchUpWanted = true;
            // Far behind: copy on at once rather than a tenth of a second later.
            behind = left > shortCatchUpPages && progress.copiedPages > lastCopiedPages;
            // Remembered so that the loop hurries on only while the copy advances. If a reader's
            // old snapshot holds it at the same page, the next round waits the usual 100 ms
            // instead of spinning.
            lastCopiedPages = progress.copiedPages;
        } catch (const std::exception&) {
            // A busy or failing checkpoint is tried again next time; writes do not depend on it.
        }
        guard.lock();
    }
}

void SqliteStore::writeBackPeriodically() {
    // Left alone, the kernel keeps written pages in memory until minutes have passed or
    // gigabytes are waiting; a flush that must wait for the disk (a checkpoint's, or the
    // writer's as the log starts over) then writes all of them at once.
    std::unique_lock guard(queueLock);
    // Counts batches to notice an idle store: without a commit since the last round there is
    // nothing new to push out.
    uint64_t batchesSeen = batches;
    while (!stopping) {
        checkpointWake.wait_for(guard, options.writeBackEvery);
        // `continue` goes back to the loop's condition, which ends the thread when the store is
        // stopping.
        if (stopping || batches == batchesSeen) continue;
        batchesSeen = batches;
        guard.unlock();
#ifdef __linux__
        // Starts the writes and waits for none of them.
        for (int descriptor : {databaseFile.descriptor, logFile.descriptor})
            if (descriptor >= 0) ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
        guard.lock();
    }
}

void SqliteStore::catchUpCheckpoint() {
    // Taking the flag and clearing it is one step, so a request the checkpoint thread makes during
    // the copy below is kept for the next batch.
    if (!walCatchUpWanted.exchange(false)) return;
    try {
        // Runs on the writer thread between transactions, so nothing is appended to the log
        // meanwhile and the copy can reach its end. SQLite then restarts the log at a later write,
        // once no reader still needs it.
        writer->checkpointPassive();
        ++walCatchUps;
    } catch (const std::exception&) {
        // The checkpoint thread goes on copying; the log starts over another time.
    }
}

// Threads are stopped in the direction the work flows. The writer drains its queue before it ends,
// and only then is the answer thread told to stop, so a write accepted before the close still gets
// its answer.
SqliteStore::~SqliteStore() {
    {
        std::lock_guard guard(queueLock);
        // Set under the lock that the waiting threads hold while they test it; otherwise a thread
        // could test, miss the wake-up and go to sleep.
        stopping = true;
    }
    queued.notify_all();
    checkpointWake.notify_all();
    writerThread.join();
    {
        std::lock_guard guard(answerLock);
        // Must come after the writer has been joined: set earlier, the answer thread could find
        // its list empty and leave while the last batch was still committing, and those callers
        // would sleep forever.
        answersStopping = true;
    }
    answersReady.notify_one();
    answerThread.join();
    checkpointThread.join();
    if (writeBackThread.joinable()) writeBackThread.join();
    // What the log still holds goes into the file before the store closes.
    try {
        // By now the worker threads are gone and the writer connection can be used from here.
        // TRUNCATE copies the whole log and cuts it to zero bytes.
        writer->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const std::exception&) {
        // The log stays; the next start reads it, nothing is lost.
    }
}

// Blocks until the work has been committed or has failed. It must not be called from inside
// another write's work: that runs on the writer thread, which would then wait for itself.
void SqliteStore::enqueue(const std::function<void(SqliteConnection&)>& work) {
    // Lives on the caller's stack while the queue, the batch and the answer list hold pointers to
    // it. That holds together only because this function does not return before `done` is set.
    PendingWrite pending{work};
    {
        std::lock_guard guard(queueLock);
        if (stopping) throw std::runtime_error("the store is closing");
        queue.push_back(&pending);
    }
    queued.notify_one();
    std::unique_lock guard(answerLock);
    pending.finished.wait(guard, [&] { return pending.done; });
    // An error caught on the writer thread is thrown again here, in the thread that asked for the
    // write.
    if (pending.failure) std::rethrow_exception(pending.failure);
}

void SqliteStore::writeBatches() {
    std::vector<PendingWrite*> batch;
    while (true) {
        {
            std::unique_lock guard(queueLock);
            queued.wait(guard, [&] { return stopping || !queue.empty(); });
            // An empty queue here means the store is stopping. While writes remain, the loop goes
            // on even after `stopping` is set.
            if (queue.empty()) return;
            // Writes that arrive while the previous batch commits join the next one; with a
            // wait, the writer also holds the batch open that long for more.
            if (options.batchWait.count() > 0 && queue.size() < options.batchSize)
                queued.wait_for(guard, options.batchWait,
                                [&] { return stopping || queue.size() >= options.batchSize; });
            // With a batchSize of 64 and 100 writes waiting, this round takes the oldest 64 and
            // the next finds the other 36 at once. Taking from the front keeps the writes in order
            // of arrival.
            size_t take = std::min(queue.size(), options.batchSize);
            batch.assign(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(take));
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(take));
        }
        commitBatch(batch);
        // Comes after the commit and before the callers are woken, so a player whose score has
        // been answered does not read a cached board from before it.
        passBoardChanges();
        // The callers are woken by a thread of their own: a wake-up is a system call per
        // caller, which the writer would otherwise spend instead of committing the next batch.
        {
            std::lock_guard guard(answerLock);
            // Appended rather than assigned, since the answer thread may not have collected the
            // previous batch yet.
            answers.insert(answers.end(), batch.begin(), batch.end());
        }
        answersReady.notify_one();
        // Comes last, so the callers of this batch do not wait for the copy.
        catchUpCheckpoint();
    }
}

void SqliteStore::passBoardChanges() {
    // Another process (an admin command) committed since the last batch: any board may differ.
    int64_t version = 0;
    try {
        // SQLite moves data_version only for commits made by other connections. The writer's own
        // changes are therefore invisible here and travel in raisedBests and changesEveryBoard.
        auto row = writer->query("PRAGMA data_version");
        version = row->step() ? row->integer(0) : 0;
    } catch (const std::exception&) {
        // When the version can't be read, a number that differs from the last one makes the cache
        // drop its boards rather than risk serving old ones.
        version = dataVersion + 1;
    }
    if (version != dataVersion || changesEveryBoard) boardCache.everythingChanged();
    dataVersion = version;
    // Applied after the possible full reset above, and then emptied, so that the next batch
    // reports only its own changes.
    for (const RaisedBest& raised : raisedBests)
        boardCache.scoreRaised(raised.mode, raised.period, raised.accountId, raised.value);
    raisedBests.clear();
    changesEveryBoard = false;
}

void SqliteStore::answerWrites() {
    std::vector<PendingWrite*> committed;
    std::unique_lock guard(answerLock);
    while (true) {
        answersReady.wait(guard, [&] { return answersStopping || !answers.empty(); });
        // Reached with an empty list only when stopping, so answers still listed are delivered
        // first.
        if (answers.empty()) return;
        // Swapping takes the whole list in one step and leaves an empty one, so the writer can add
        // the next batch while these callers are being woken.
        committed.swap(answers);
        // Each caller is woken alone, the lock released in between, so that a woken caller
        // does not wait for the rest of the batch to be woken.
        for (PendingWrite* pending : committed) {
            pending->done = true;
            // Notified while the lock is held: once it is released the caller may return, and
            // `pending`, which lives on its stack, is gone. Nothing below touches it again.
            pending->finished.notify_one();
            guard.unlock();
            guard.lock();
        }
        committed.clear();
    }
}

// One call's work may run twice, so it must take its decisions from the database and its
// arguments. Anything it records outside the connection, such as raisedBests, has to be dropped
// when the first run is undone.
void SqliteStore::commitBatch(const std::vector<PendingWrite*>& batch) {
    // A savepoint for each write copies every page the write changes that an earlier write of
    // the batch changed too, to be able to undo it alone: most of a write's cost once batches
    // are large. Almost no write needs that, so a batch runs first without them; only when a
    // write gives up after changing rows is the batch rolled back and run again with them.
    if (runBatch(batch, false)) return;
    ++rerunBatches;
    // The result needs no check: a savepoint asks for the undo of the transaction only when
    // savepoints are deferred, which they are not in this run.
    runBatch(batch, true);
}

// False means only that the batch was rolled back and must run again with savepoints. A batch that
// failed also gives true, with the error stored in its writes.
bool SqliteStore::runBatch(const std::vector<PendingWrite*>& batch, bool savepoints) {
    // One transaction for the batch, and no write answered before the commit that makes it
    // durable.
    writer->deferSavepoints(!savepoints);
    try {
        SqliteTransaction transaction(*writer);
        for (PendingWrite* pending : batch) {
            // Clears what an earlier run without savepoints may have stored; a write that failed
            // then gets a new verdict.
            pending->failure = nullptr;
            try {
                pending->work(*writer);
            } catch (...) {
                // One write's exception does not end the batch. If it had changed rows, its
                // savepoint either undid them or, when deferred, has raised the flag tested below.
                pending->failure = std::current_exception();
            }
            // Some errors (a full disk, I/O) make SQLite roll the whole transaction back: the
            // writes before this one are gone as well, and must not be answered as done.
            if (!writer->inTransaction()) throw std::runtime_error("the batch was rolled back: a write failed");
            if (writer->undoWanted()) {
                // The transaction's rollback takes the batch's board changes with it.
                raisedBests.clear();
                changesEveryBoard = false;
                writer->deferSavepoints(false);
                // Leaving the scope destroys the uncommitted transaction, which rolls back every
                // write of the batch.
                return false;
            }
        }
        transaction.commit();
        ++batches;
    } catch (...) {
        std::exception_ptr failure = std::current_exception();
        // Writes that failed by themselves keep their own error. The others, including those not
        // reached yet and those that had seemed to succeed, get the batch's error, because none of
        // their changes was kept.
        for (PendingWrite* pending : batch)
            if (!pending->failure) pending->failure = failure;
    }
    writer->deferSavepoints(false);
    return true;
}

void SqliteStore::checkIntegrity() {
    // A damaged file must not look like an empty store: every player would get a new account.
    std::string verdict;
    try {
        // quick_check answers a single row "ok" for a sound file and otherwise describes the
        // damage. It skips comparing indexes with their tables, which keeps a start quicker than
        // the full check.
        auto row = writer->query("PRAGMA quick_check");
        verdict = row->step() ? row->text(0) : "no answer";
    } catch (const std::exception& e) {
        // A file too damaged to query throws instead of answering; its message becomes the
        // verdict, so both cases end in the same refusal below.
        verdict = e.what();
    }
    if (verdict != "ok")
        throw std::runtime_error(options.file.string() + " fails its integrity check (" + verdict +
                                 "); restore a backup");
}

std::unique_ptr<SqliteConnection> SqliteStore::openConnection(bool readOnly) const {
    auto connection = std::make_unique<SqliteConnection>(options.file, false);
    if (!readOnly) {
        // With a write-ahead log, readers keep their snapshot while the writer appends, so reads
        // and batches do not block each other.
        connection->exec("PRAGMA journal_mode=WAL");
        // FULL flushes the log at every commit. NORMAL leaves the flush to checkpoints: a power
        // cut can cost the latest commits but does not corrupt the file.
        connection->exec(options.durability == Durability::Full ? "PRAGMA synchronous=FULL"
                                                                : "PRAGMA synchronous=NORMAL");
        // SQLite leaves foreign keys unenforced unless each connection asks; without this the
        // REFERENCES clauses in the schema would have no effect.
        connection->exec("PRAGMA foreign_keys=ON");
        // The pages a batch changes and the index pages every write passes through stay in
        // memory; the rest comes from the operating system's cache. A larger cache made each
        // commit slower (the writer alone, measured: 16,000 to 22,000 writes a second with
        // 8 MiB, 12,000 to 18,000 with 64 MiB).
        connection->exec("PRAGMA cache_size=-8192");
        // A write's savepoint keeps the pages it changes that the batch had changed before it,
        // to undo that write alone: in memory, rather than in a temporary file that every
        // write of a batch appends to and that the kernel must allocate blocks for.
        connection->exec("PRAGMA temp_store=MEMORY");
        // Checkpoints run on a thread of their own (see checkpointPeriodically), not inside
        // the writer's commits.
        connection->exec("PRAGMA wal_autocheckpoint=0");
    } else {
        // Makes SQLite refuse statements that would change the database, so a write sent to a
        // reader by mistake fails instead of going round the queue.
        connection->exec("PRAGMA query_only=1");
    }
    return connection;
}

// A file that already holds tables but none of ours is another program's database, given by
// mistake: adopting it would add our tables beside its own and serve an empty store.
void SqliteStore::refuseForeignFile() {
    bool hasTables = writer->query("SELECT 1 FROM sqlite_master WHERE type = 'table' LIMIT 1")->step();
    if (!hasTables) return;
    bool ours = writer->query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'meta'")->step() &&
                writer->query("SELECT 1 FROM meta WHERE key = 'schema_version'")->step();
    if (!ours)
        throw std::runtime_error(options.file.string() +
                                 " is not an updraft-server store (it holds another program's tables); give "
                                 "--database a file of its own");
}

void SqliteStore::createSchema() {
    SqliteTransaction transaction(*writer);
    writer->exec(schema);
    // Columns added after the first release: a store made before lacks them.
    bool hasUsedAt = false;
    {
        auto column = writer->query("SELECT 1 FROM pragma_table_info('tokens') WHERE name = 'used_at'");
        hasUsedAt = column->step();
    }
    if (!hasUsedAt) writer->exec("ALTER TABLE tokens ADD COLUMN used_at INTEGER");
    bool seeded = false;
    {
        auto row = writer->query("SELECT value FROM meta WHERE key = 'config_seeded'");
        seeded = row->step();
    }
    if (!seeded) {
        for (const auto& [key, value] : defaultConfig)
            writer->query("INSERT OR IGNORE INTO config(key, value) VALUES (?1, ?2)")
                ->bind(1, key)
                .bind(2, value)
                .run();
        writer->query("INSERT INTO meta(key, value) VALUES ('config_seeded', '1')")->run();
        writer->query("INSERT OR REPLACE INTO meta(key, value) VALUES ('schema_version', '1')")->run();
    }
    transaction.commit();
}

// Takes the connection returned last, or opens one if none is idle. Nothing here limits the
// number, so the pool grows to as many connections as have been in use at one time.
SqliteStore::ReadLease SqliteStore::reader() {
    {
        std::lock_guard guard(poolLock);
        if (!idleReaders.empty()) {
            auto connection = std::move(idleReaders.back());
            idleReaders.pop_back();
            return ReadLease(*this, std::move(connection));
        }
    }
    // Opened after the pool's lock is released, so a slow open does not hold up other readers.
    return ReadLease(*this, openConnection(true));
}

// Reads through the connection it is given. On the writer it therefore sees the changes the
// current write has made but not yet committed. An unknown id gives no account.
std::optional<Account> SqliteStore::loadAccount(SqliteConnection& c, int64_t accountId) {
    static const std::string sql = std::string(accountColumns) + "FROM accounts a WHERE a.id = ?1";
    auto row = c.query(sql.c_str());
    row->bind(1, accountId);
    if (!row->step()) return std::nullopt;
    return accountFrom(*row);
}

void SqliteStore::addToken(SqliteConnection& c, int64_t accountId, const TokenHash& token, int64_t now) {
    c.query("INSERT INTO tokens(hash, account_id, created_at) VALUES (?1, ?2, ?3)")
        ->bindBlob(1, token)
        .bind(2, accountId)
        .bind(3, now)
        .run();
    c.query("DELETE FROM tokens WHERE account_id = ?1 AND id NOT IN (SELECT id FROM tokens WHERE account_id = ?1 "
            "ORDER BY used_at IS NOT NULL DESC, used_at DESC, id DESC LIMIT ?2)")
        ->bind(1, accountId)
        .bind(2, maxLiveTokens)
        .run();
}

Account SqliteStore::createAccount(const std::string& name, const TokenHash& token, int64_t now) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        c.query("INSERT INTO accounts(name, created_at) VALUES (?1, ?2)")->bind(1, name).bind(2, now).run();
        // Read before addToken, whose own insert would replace the last id.
        int64_t id = c.lastInsertId();
        addToken(c, id, token, now);
        change.commit();
        // Filled in from the arguments rather than read back; the remaining fields keep their
        // defaults, as a new account has no progress, push id or ban.
        Account account;
        account.id = id;
        account.name = name;
        return account;
    });
}

std::optional<Account> SqliteStore::accountForToken(const TokenHash& token) {
    ReadLease lease = reader();
    static const std::string sql = std::string(accountColumns) +
                                   ", t.created_at, coalesce(t.used_at, 0) "
                                   "FROM tokens t JOIN accounts a ON a.id = t.account_id WHERE t.hash = ?1";
    auto row = (*lease).query(sql.c_str());
    row->bindBlob(1, token);
    if (!row->step()) return std::nullopt;
    Account account = accountFrom(*row);
    account.tokenIssuedAt = row->integer(7);
    account.tokenUsedAt = row->integer(8);
    return account;
}

bool SqliteStore::touchToken(const TokenHash& token, int64_t now) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        c.query("UPDATE tokens SET used_at = ?2 WHERE hash = ?1")->bindBlob(1, token).bind(2, now).run();
        bool touched = c.changes() > 0;
        change.commit();
        return touched;
    });
}

// Compares the offered proof with the key pinned to the identity. With scheme S and key K pinned,
// a proof of S and K matches, S with another key is refused, and so is no proof at all. An
// identity without a pin is Unpinned whatever was offered, and the caller chooses whether to pin.
SqliteStore::KeyCheck SqliteStore::checkKey(SqliteConnection& c, const std::string& platform,
                                            const std::string& platformId, const std::optional<IdentityKey>& proof) {
    auto row = c.query("SELECT scheme, public_key FROM identity_keys WHERE platform = ?1 AND platform_id = ?2");
    row->bind(1, platform).bind(2, platformId);
    if (!row->step()) return KeyCheck::Unpinned;
    if (!proof) return KeyCheck::Refused;
    // A platform that vouches for its players needs no pin; a pinned identity keeps its key.
    if (proof->publicKey.empty()) return KeyCheck::Matches;
    return row->text(0) == proof->scheme && row->text(1) == proof->publicKey ? KeyCheck::Matches : KeyCheck::Refused;
}

void SqliteStore::pinKey(SqliteConnection& c, const std::string& platform, const std::string& platformId,
                         const IdentityKey& key, int64_t now) {
    // An empty key stands for a platform's own word, so there is nothing to pin. Storing it would
    // turn the identity into a pinned one that no later key could match.
    if (key.publicKey.empty()) return;
    // The first key stays: a second pin for the same identity changes nothing and raises no error.
    c.query("INSERT INTO identity_keys(platform, platform_id, scheme, public_key, pinned_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT DO NOTHING")
        ->bind(1, platform)
        .bind(2, platformId)
        .bind(3, key.scheme)
        .bindBlob(4, key.publicKey)
        .bind(5, now)
        .run();
}

// Signs a returning player in by platform identity and adds a token; the account's earlier tokens
// remain valid. The lookup, the key check, a first pin and the new token are one write, so two
// requests cannot both pin a first key.
RetrieveResult SqliteStore::retrieve(const std::string& platform, const std::string& platformId,
                                     const std::optional<IdentityKey>& proof, const TokenHash& token, int64_t now) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        RetrieveResult result;
        int64_t accountId = 0;
        {
            auto row = c.query("SELECT account_id FROM identities WHERE platform = ?1 AND platform_id = ?2");
            row->bind(1, platform).bind(2, platformId);
            // No account is tied to this identity. Returning without commit() costs nothing here,
            // since no row has changed yet.
            if (!row->step()) return result;
            accountId = row->integer(0);
        }
        KeyCheck check = checkKey(c, platform, platformId, proof);
        if (check == KeyCheck::Refused) {
            result.outcome = RetrieveOutcome::KeyRefused;
            // Returns before addToken, so a refused proof gains no token.
            return result;
        }
        // An identity tied before proofs existed takes the key of its first proof.
        if (check == KeyCheck::Unpinned && proof) pinKey(c, platform, platformId, *proof, now);
        addToken(c, accountId, token, now);
        std::optional<Account> account = loadAccount(c, accountId);
        if (!account) throw std::runtime_error("retrieve: the account vanished");
        change.commit();
        result.outcome = RetrieveOutcome::Found;
        result.account = *account;
        return result;
    });
}

// Points the identity at the requesting account and gives that account the new token. If account 7
// holds identity `a` of a platform and now ties `b`, the row for `a` is deleted and `b` points to
// 7, even if it pointed to another account before.
void SqliteStore::tieIdentity(SqliteConnection& c, const AssociationRequest& request) {
    // An account holds at most one identity of each platform.
    c.query("DELETE FROM identities WHERE account_id = ?1 AND platform = ?2 AND platform_id <> ?3")
        ->bind(1, request.accountId)
        .bind(2, request.platform)
        .bind(3, request.platformId)
        .run();
    c.query("INSERT INTO identities(platform, platform_id, account_id) VALUES (?1, ?2, ?3) "
            "ON CONFLICT(platform, platform_id) DO UPDATE SET account_id = excluded.account_id")
        ->bind(1, request.platform)
        .bind(2, request.platformId)
        .bind(3, request.accountId)
        .run();
    // The name offered is taken only while the player has not chosen one. It then counts as
    // chosen, but does not use up the later change that rename() allows.
    if (!request.name.empty())
        c.query("UPDATE accounts SET name = ?2, name_chosen = 1 WHERE id = ?1 AND name_chosen = 0")
            ->bind(1, request.accountId)
            .bind(2, request.name)
            .run();
    addToken(c, request.accountId, request.newToken, request.now);
}

AssociationResult SqliteStore::associate(const AssociationRequest& request) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        changesEveryBoard = true;
        AssociationResult result;
        KeyCheck check = checkKey(c, request.platform, request.platformId, request.proof);
        if (check == KeyCheck::Refused) {
            result.outcome = AssociationOutcome::KeyRefused;
            return result;
        }
        std::optional<int64_t> owner;
        {
            auto row = c.query("SELECT account_id FROM identities WHERE platform = ?1 AND platform_id = ?2");
            row->bind(1, request.platform).bind(2, request.platformId);
            if (row->step()) owner = row->integer(0);
        }
        std::optional<Account> ownerAccount;
        if (owner && *owner != request.accountId) ownerAccount = loadAccount(c, *owner);

        if (!ownerAccount || !ownerAccount->hasProgress) {
            tieIdentity(c, request);
            result.outcome = AssociationOutcome::Associated;
        } else {
            bool asked = request.origin == AssociationOrigin::Player;
            if (request.origin == AssociationOrigin::Unstated) {
                auto row = c.query("SELECT expires_at FROM association_prompts "
                                   "WHERE account_id = ?1 AND platform = ?2 AND platform_id = ?3");
                row->bind(1, request.accountId).bind(2, request.platform).bind(3, request.platformId);
                asked = row->step() && row->integer(0) > request.now;
            }
            if (request.origin == AssociationOrigin::Automatic) {
                result.outcome = AssociationOutcome::Conflict;
            } else if (!asked) {
                c.query("INSERT OR REPLACE INTO association_prompts(account_id, platform, platform_id, "
                        "expires_at) "
                        "VALUES (?1, ?2, ?3, ?4)")
                    ->bind(1, request.accountId)
                    .bind(2, request.platform)
                    .bind(3, request.platformId)
                    .bind(4, request.now + request.promptSeconds)
                    .run();
                result.outcome = AssociationOutcome::Conflict;
            } else {
                c.query("DELETE FROM association_prompts WHERE account_id = ?1 AND platform = ?2 AND "
                        "platform_id = ?3")
                    ->bind(1, request.accountId)
                    .bind(2, request.platform)
                    .bind(3, request.platformId)
                    .run();
                if (request.replace == Replace::FromBackend) {
                    addToken(c, ownerAccount->id, request.newToken, request.now);
                    result.outcome = AssociationOutcome::SwitchedToExisting;
                } else {
                    tieIdentity(c, request);
                    result.outcome = AssociationOutcome::Associated;
                }
            }
        }
        if (result.outcome != AssociationOutcome::Conflict && check == KeyCheck::Unpinned && request.proof)
            pinKey(c, request.platform, request.platformId, *request.proof, request.now);
        int64_t endsWith =
            result.outcome == AssociationOutcome::SwitchedToExisting ? ownerAccount->id : request.accountId;
        std::optional<Account> account = loadAccount(c, endsWith);
        if (!account) throw std::runtime_error("associate: the account vanished");
        result.account = *account;
        change.commit();
        return result;
    });
}

// A player may choose a name once and change it once. From a generated name, "Ann" is Renamed and
// sets name_chosen, "Bob" is Renamed and sets changed_name, and "Cy" is then AlreadyRenamed.
RenameResult SqliteStore::rename(int64_t accountId, const std::string& name) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        changesEveryBoard = true;
        std::optional<Account> account = loadAccount(c, accountId);
        if (!account) throw std::runtime_error("rename: no such account");
        RenameResult result;
        // Tested first, so repeating the current name never uses up the change. It does count as
        // choosing: a player who confirms a generated name has one change left.
        if (account->name == name) {
            result.outcome = RenameOutcome::Unchanged;
            c.query("UPDATE accounts SET name_chosen = 1 WHERE id = ?1")->bind(1, accountId).run();
        } else if (!account->nameChosen) {
            result.outcome = RenameOutcome::Renamed;
            c.query("UPDATE accounts SET name = ?2, name_chosen = 1 WHERE id = ?1")
                ->bind(1, accountId)
                .bind(2, name)
                .run();
        } else if (account->changedName == 0) {
            result.outcome = RenameOutcome::Renamed;
            c.query("UPDATE accounts SET name = ?2, changed_name = 1 WHERE id = ?1")
                ->bind(1, accountId)
                .bind(2, name)
                .run();
        } else {
            result.outcome = RenameOutcome::AlreadyRenamed;
        }
        // Read again to return the stored state. The account was found at the start of this same
        // transaction, so it is still there.
        result.account = *loadAccount(c, accountId);
        change.commit();
        return result;
    });
}

void SqliteStore::setPushId(int64_t accountId, const std::string& pushId) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        c.query("UPDATE accounts SET push_id = ?2 WHERE id = ?1")->bind(1, accountId).bind(2, pushId).run();
        change.commit();
    });
}

// Records a signature and tells whether it is new for this account. Since old rows are pruned, a
// repeat is recognised only as long as its row is kept.
bool SqliteStore::rememberSignature(SqliteConnection& c, int64_t accountId, const std::string& signature, int64_t now) {
    // Prunes at most once in 60 seconds, so that most writes do not pay for it. With a retention
    // of 900 and now at 10,000, rows seen before 9,100 are deleted.
    if (now - lastSignaturePrune >= 60) {
        c.query("DELETE FROM used_signatures WHERE seen_at < ?1")
            ->bind(1, now - options.signatureRetentionSeconds)
            .run();
        lastSignaturePrune = now;
    }
    c.query("INSERT INTO used_signatures(account_id, signature, seen_at) VALUES (?1, ?2, ?3) ON CONFLICT DO "
            "NOTHING")
        ->bind(1, accountId)
        .bind(2, signature)
        .bind(3, now)
        .run();
    // A conflicting insert does nothing and reports 0 changed rows, which marks the signature as
    // already used.
    return c.changes() == 1;
}

int64_t SqliteStore::insertScore(SqliteConnection& c, int64_t accountId, const std::string& mode, int64_t value,
                                 int64_t at) {
    c.query("INSERT INTO scores(account_id, mode, value, submitted_at) VALUES (?1, ?2, ?3, ?4)")
        ->bind(1, accountId)
        .bind(2, mode)
        .bind(3, value)
        .bind(4, at)
        .run();
    // raiseBest stores this id as `reached`, where the lower of two ids means the score that came
    // first.
    return c.lastInsertId();
}

bool SqliteStore::raiseBest(SqliteConnection& c, const std::string& mode, int64_t period, int64_t accountId,
                            int64_t value, int64_t reached) {
    // An equal score keeps its earlier place: only a higher one replaces the best.
    c.query("INSERT INTO best_scores(mode, period, account_id, value, reached) VALUES (?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT(mode, period, account_id) DO UPDATE SET value = excluded.value, "
            "reached = excluded.reached WHERE excluded.value > best_scores.value")
        ->bind(1, mode)
        .bind(2, period)
        .bind(3, accountId)
        .bind(4, value)
        .bind(5, reached)
        .run();
    // The WHERE clause makes a lower or equal score change 0 rows. Against a best of 500, another
    // 500 gives false and keeps the old place, while 510 gives true and takes the new `reached`.
    return c.changes() == 1;
}

ScoreWrite SqliteStore::submitScore(int64_t accountId, const std::string& mode, int64_t value, int64_t weekStart,
                                    const std::string& signature, int64_t now, const ScoreRule& rule) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        ScoreWrite answer;
        std::optional<int64_t> aheadAfterMs;
        if (rule.pointsPerSecond > 0) {
            int64_t previous = 0, since = 0;
            {
                auto row = c.query("SELECT value, submitted_at FROM scores WHERE account_id = ?1 "
                                   "ORDER BY id DESC LIMIT 1");
                row->bind(1, accountId);
                if (row->step()) {
                    previous = row->integer(0);
                    since = row->integer(1);
                }
            }
            if (since == 0) {
                auto row = c.query("SELECT created_at FROM accounts WHERE id = ?1");
                row->bind(1, accountId);
                since = row->step() ? row->integer(0) : now;
            }
            double ahead = 0;
            {
                auto row = c.query("SELECT ahead_ms FROM score_pace WHERE account_id = ?1");
                row->bind(1, accountId);
                if (row->step()) ahead = static_cast<double>(row->integer(0)) / 1000;
            }
            ScorePaceCheck check = checkScorePace(rule, previous, value, now - since, ahead);
            answer.allowed = check.allowed;
            if (!check.plausible) {
                answer.outcome = SignedWrite::Implausible;
                return answer;
            }
            aheadAfterMs = static_cast<int64_t>(check.aheadAfter * 1000 + 0.5);
        }
        if (!rememberSignature(c, accountId, signature, now)) {
            answer.outcome = SignedWrite::Replayed;
            return answer;
        }
        int64_t reached = insertScore(c, accountId, mode, value, now);
        if (aheadAfterMs)
            c.query("INSERT INTO score_pace(account_id, ahead_ms) VALUES (?1, ?2) "
                    "ON CONFLICT(account_id) DO UPDATE SET ahead_ms = excluded.ahead_ms")
                ->bind(1, accountId)
                .bind(2, *aheadAfterMs)
                .run();
        for (int64_t period : {allTimePeriod, weekStart})
            if (raiseBest(c, mode, period, accountId, value, reached))
                raisedBests.push_back({mode, period, accountId, value});
        change.commit();
        return answer;
    });
}

SignedWrite SqliteStore::saveProgress(int64_t accountId, const std::string& progressJson, const std::string& signature,
                                      int64_t now) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        // The signature and the progress are one write: if saving fails, the signature is undone
        // as well and the client can send the same request again.
        if (!rememberSignature(c, accountId, signature, now)) return SignedWrite::Replayed;
        c.query("UPDATE accounts SET progress = ?2, progress_saved_at = ?3 WHERE id = ?1")
            ->bind(1, accountId)
            .bind(2, progressJson)
            .bind(3, now)
            .run();
        change.commit();
        return SignedWrite::Stored;
    });
}

std::vector<BoardRow> SqliteStore::topScores(const std::string& mode, int64_t period, int limit) {
    // Taken before the read, so the time given to the cache is never later than the data it
    // describes.
    auto now = BoardCache::Clock::now();
    if (auto kept = boardCache.find(mode, period, limit, now)) return std::move(*kept);
    // The cache keeps the longest board it serves and answers shorter ones from it.
    bool keep = limit <= boardCache.depth();
    // Drawn before the query starts and handed in with the rows, so a change reported while the
    // read is running falls between the two.
    BoardCache::Ticket ticket = boardCache.beginRead(mode, period);
    std::vector<BoardRow> rows;
    {
        ReadLease lease = reader();
        // Bans are filtered at read time, so a banned player's scores stay stored and return when
        // the ban is lifted. Equal values are ordered by `reached`, the earlier first.
        auto row = (*lease).query("SELECT b.account_id, a.name, b.value FROM best_scores b "
                                  "JOIN accounts a ON a.id = b.account_id "
                                  "WHERE b.mode = ?1 AND b.period = ?2 "
                                  "AND NOT EXISTS (SELECT 1 FROM bans WHERE account_id = b.account_id) "
                                  "ORDER BY b.value DESC, b.reached LIMIT ?3");
        // With a cache depth of 100, a request for 10 rows reads 100, keeps them all for later
        // calls and answers the first 10. A request for 250 reads 250 and caches none of them.
        row->bind(1, mode).bind(2, period).bind(3, static_cast<int64_t>(keep ? boardCache.depth() : limit));
        while (row->step()) rows.push_back({row->integer(0), row->text(1), row->integer(2)});
    }
    ++boardReads;
    if (!keep) return rows;
    if (options.afterBoardRead) options.afterBoardRead();
    // Copied out before the rows are moved into the cache, and cut to the rows there are when the
    // board is shorter than the limit.
    std::vector<BoardRow> answer(rows.begin(), rows.begin() + std::min<std::ptrdiff_t>(limit, std::ssize(rows)));
    boardCache.install(mode, period, ticket, std::move(rows), now);
    return answer;
}

std::optional<std::string> SqliteStore::progress(int64_t accountId) {
    ReadLease lease = reader();
    auto row = (*lease).query("SELECT progress FROM accounts WHERE id = ?1");
    row->bind(1, accountId);
    // An unknown account and one that never saved progress give the same empty answer.
    if (!row->step() || row->isNull(0)) return std::nullopt;
    return row->text(0);
}

std::vector<ConfigEntry> SqliteStore::config() {
    ReadLease lease = reader();
    auto row = (*lease).query("SELECT key, value FROM config ORDER BY key");
    std::vector<ConfigEntry> entries;
    while (row->step()) entries.push_back({row->text(0), row->text(1)});
    return entries;
}

void SqliteStore::setConfig(const std::string& key, const std::string& value) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        // Writes to the table directly; the marker set in createSchema keeps a later start from
        // putting the defaults back over it.
        c.query("INSERT INTO config(key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
                "excluded.value")
            ->bind(1, key)
            .bind(2, value)
            .run();
        change.commit();
    });
}

bool SqliteStore::removeConfig(const std::string& key) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        c.query("DELETE FROM config WHERE key = ?1")->bind(1, key).run();
        // False when there was no such key; that is not an error.
        bool removed = c.changes() > 0;
        change.commit();
        return removed;
    });
}

int SqliteStore::removeScores(int64_t accountId) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        changesEveryBoard = true;
        c.query("DELETE FROM scores WHERE account_id = ?1")->bind(1, accountId).run();
        int removed = c.changes();
        c.query("DELETE FROM best_scores WHERE account_id = ?1")->bind(1, accountId).run();
        removed = std::max(removed, c.changes());
        c.query("DELETE FROM score_pace WHERE account_id = ?1")->bind(1, accountId).run();
        change.commit();
        return removed;
    });
}

bool SqliteStore::setBanned(int64_t accountId, bool banned, int64_t now) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        // Board reads leave out banned accounts, so a ban or its end can change every board the
        // account appears on.
        changesEveryBoard = true;
        if (!loadAccount(c, accountId)) return false;
        if (banned)
            c.query("INSERT INTO bans(account_id, banned_at) VALUES (?1, ?2) ON CONFLICT DO NOTHING")
                ->bind(1, accountId)
                .bind(2, now)
                .run();
        else
            c.query("DELETE FROM bans WHERE account_id = ?1")->bind(1, accountId).run();
        // True only if the state changed: banning a banned account keeps the first banned_at and
        // gives false, as does lifting a ban that isn't there.
        bool changed = c.changes() > 0;
        change.commit();
        return changed;
    });
}

int SqliteStore::revokeTokens(int64_t accountId) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        // Only the tokens go. Identities stay tied, so the player can get a new token through
        // retrieve().
        c.query("DELETE FROM tokens WHERE account_id = ?1")->bind(1, accountId).run();
        int revoked = c.changes();
        change.commit();
        return revoked;
    });
}

bool SqliteStore::unlinkIdentity(const std::string& platform, const std::string& platformId) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        c.query("DELETE FROM identities WHERE platform = ?1 AND platform_id = ?2")
            ->bind(1, platform)
            .bind(2, platformId)
            .run();
        // Read before the next DELETE, which overwrites the count.
        bool unlinked = c.changes() > 0;
        // The pinned key goes as well; otherwise the identity could later be tied only by a proof
        // with the old key.
        c.query("DELETE FROM identity_keys WHERE platform = ?1 AND platform_id = ?2")
            ->bind(1, platform)
            .bind(2, platformId)
            .run();
        unlinked = unlinked || c.changes() > 0;
        change.commit();
        return unlinked;
    });
}

BatchWrite SqliteStore::addAnalyticsBatch(const AnalyticsBatch& batch) {
    return write([&](SqliteConnection& c) {
        SqliteSavepoint change(c);
        c.query("INSERT OR IGNORE INTO analytics_batches(account_id, device, batch, received_at) "
                "VALUES (?1, ?2, ?3, ?4)")
            ->bind(1, batch.accountId)
            .bind(2, batch.device)
            .bind(3, batch.batch)
            .bind(4, batch.now)
            .run();
        if (c.changes() == 0) return BatchWrite::AlreadyStored;
        if (batch.eventCap > 0) {
            auto held = c.query(analyticsEventsSpan);
            if (held->step() && held->integer(0) + static_cast<int64_t>(batch.records.size()) > batch.eventCap)
                return BatchWrite::Full;
        }
        for (const AnalyticsRecord& record : batch.records)
            c.query("INSERT INTO analytics_events(account_id, device, batch, time, service, event, line) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
                ->bind(1, batch.accountId)
                .bind(2, batch.device)
                .bind(3, batch.batch)
                .bind(4, record.time)
                .bind(5, record.service)
                .bind(6, record.event)
                .bind(7, record.line)
                .run();
        change.commit();
        return BatchWrite::Stored;
    });
}

std::vector<std::string> SqliteStore::analyticsLines(const std::string& service, const std::string& event) {
    std::vector<std::string> lines;
    ReadLease lease = reader();
    // The id follows the order of insertion, so lines come back as they were stored and not sorted
    // by their own time.
    auto row = (*lease).query("SELECT line FROM analytics_events WHERE service = ?1 AND event = ?2 ORDER BY id");
    row->bind(1, service).bind(2, event);
    while (row->step()) lines.push_back(row->text(0));
    return lines;
}

int64_t SqliteStore::analyticsEventsHeld() {
    ReadLease lease = reader();
    auto row = (*lease).query(analyticsEventsSpan);
    return row->step() ? row->integer(0) : 0;
}

int SqliteStore::removeAnalyticsBefore(int64_t receivedBefore, int limit) {
    return write([&](SqliteConnection& c) {
        c.query("DELETE FROM analytics_events WHERE id IN (SELECT e.id FROM (SELECT id, account_id, device, batch "
                "FROM analytics_events ORDER BY id LIMIT ?2) e JOIN analytics_batches b ON b.account_id = "
                "e.account_id AND b.device = e.device AND b.batch = e.batch WHERE b.received_at < ?1)")
            ->bind(1, receivedBefore)
            .bind(2, static_cast<int64_t>(limit))
            .run();
        int removed = c.changes();
        c.query("DELETE FROM analytics_batches WHERE (account_id, device, batch) IN (SELECT account_id, device, "
                "batch FROM analytics_batches WHERE received_at < ?1 ORDER BY received_at LIMIT ?2)")
            ->bind(1, receivedBefore - analyticsBatchGraceSeconds)
            .bind(2, static_cast<int64_t>(limit))
            .run();
        return removed + c.changes();
    });
}

bool SqliteStore::isStillTheOpenedFile() const {
    struct stat now {};
    return ::stat(options.file.c_str(), &now) == 0 && now.st_dev == openedDevice && now.st_ino == openedInode;
}

// Ready when a write reaches the store now, the file at its path is the one it writes (a file
// moved away or replaced would take writes nobody reads again), and its disk has room left: a
// small write can fit in log pages already on disk while the writes players make fail.
bool SqliteStore::canWrite() {
    if (!isStillTheOpenedFile()) return false;
    if (struct statvfs disk{};
        ::statvfs(options.file.parent_path().empty() ? "." : options.file.parent_path().c_str(), &disk) == 0 &&
        static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize < options.minFreeBytes)
        return false;
    try {
        write([&](SqliteConnection& c) {
            c.query("INSERT INTO meta(key, value) VALUES ('ready_check', '1') "
                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
                ->run();
        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void SqliteStore::backup(const std::filesystem::path& target) {
    // Refuses an existing target, so an earlier backup is not overwritten.
    if (std::filesystem::exists(target)) throw std::runtime_error(target.string() + " exists already");
    // One read transaction on a connection of its own: the copy is the store as it was at one
    // moment, and writers go on meanwhile.
    SqliteConnection connection(options.file, false);
    connection.query("VACUUM INTO ?1")->bind(1, target.string()).run();
}

std::string SqliteStore::journalMode() {
    // Goes through the queue to ask the writer's own connection, which only the writer thread may
    // use.
    return write([&](SqliteConnection& c) {
        auto row = c.query("PRAGMA journal_mode");
        return row->step() ? row->text(0) : std::string();
    });
}

// Fills the store in one write, so other writes wait until it is done. `players` must be at least
// 1, as the range 0 to players - 1 would otherwise be invalid.
void SqliteStore::seedForLoad(int players, int scores, const std::vector<TokenHash>& tokenHashes, int64_t weekStart,
                              int64_t now, uint64_t seed) {
    return write([&](SqliteConnection& c) {
        std::mt19937_64 random(seed);
        std::uniform_int_distribution<int64_t> scoreOf(1, 100000);
        std::uniform_int_distribution<int> playerOf(0, players - 1);
        SqliteSavepoint change(c);
        changesEveryBoard = true;
        int64_t firstId = 0;
        for (int i = 0; i < players; ++i) {
            c.query("INSERT INTO accounts(name, name_chosen, created_at) VALUES (?1, 1, ?2)")
                ->bind(1, "Pilot " + std::to_string(100000 + i))
                .bind(2, now)
                .run();
            // The rest of the function computes ids from this one. The accounts are inserted one
            // after another in a single transaction, so player i gets firstId + i.
            if (i == 0) firstId = c.lastInsertId();
        }
        // Token i belongs to player i; hashes beyond the number of players are ignored.
        for (size_t i = 0; i < tokenHashes.size() && i < static_cast<size_t>(players); ++i)
            c.query("INSERT INTO tokens(hash, account_id, created_at) VALUES (?1, ?2, ?3)")
                ->bindBlob(1, tokenHashes[i])
                .bind(2, firstId + static_cast<int64_t>(i))
                .bind(3, now)
                .run();
        for (int i = 0; i < scores; ++i) {
            int64_t account = firstId + playerOf(random);
            int64_t value = scoreOf(random);
            // Every fourth score falls in the current week, one minute after its start. The other
            // three of four are dated a day before it and count for the previous week's board.
            bool thisWeek = i % 4 == 0;
            int64_t at = thisWeek ? weekStart + 60 : weekStart - 86400;
            int64_t reached = insertScore(c, account, "single", value, at);
            // The results of raiseBest are not collected, since changesEveryBoard already makes
            // the cache drop its boards after this batch.
            for (int64_t period : {allTimePeriod, thisWeek ? weekStart : weekStart - 7 * 86400})
                raiseBest(c, "single", period, account, value, reached);
        }
        change.commit();
    });
}

} // namespace updraft::server
