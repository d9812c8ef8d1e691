/*
 * Wraps one SQLite handle in RAII types: the connection prepares each SQL text once and lends the
 * statement out as a query that rewinds it after use. Failed calls become exceptions carrying
 * SQLite's message. Transactions and savepoints undo themselves in their destructors unless
 * commit() ran. With savepoints deferred, a savepoint only compares the connection's change
 * counter and raises a flag, and whoever owns the transaction must read that flag before
 * committing.
 */
#include "SqliteDatabase.h"

#include <sqlite3.h>

#include <stdexcept>

namespace updraft::server {
namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* database, std::string_view sql) : db(database) {
    // The persistent flag tells SQLite that the statement will be kept for long, which fits the
    // connection's cache.
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement); }

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(statement, index, value) != SQLITE_OK) fail(db, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's text may go away
    // before step().
    if (sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, std::string_view bytes) {
    if (sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(db, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    if (sqlite3_bind_null(statement, index) != SQLITE_OK) fail(db, "bind");
    return *this;
}

bool SqliteStatement::step() {
    int code = sqlite3_step(statement);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    fail(db, "step");
}

void SqliteStatement::run() {
    while (step()) {
    }
}

int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(statement, column); }

std::string SqliteStatement::text(int column) const {
    // The text is fetched before its size: the fetch may convert the value, and the size must be
    // that of the converted form. NULL comes back as an empty string, so callers that care ask
    // isNull().
    const auto* bytes = sqlite3_column_text(statement, column);
    int size = sqlite3_column_bytes(statement, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string();
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(statement, column) == SQLITE_NULL; }

void SqliteStatement::reset() {
    // The result is ignored because a reset only repeats the error step() has already reported.
    // Resetting alone would keep the old bindings, hence the second call.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

SqliteConnection::SqliteConnection(const std::filesystem::path& file, bool readOnly) {
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX |
                SQLITE_OPEN_URI;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. SQLite usually
        // gives a handle even when opening fails, and it must be closed too.
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    sqlite3_extended_result_codes(db, 1);
    // A statement that meets another connection's lock retries for up to 5,000 ms before it fails
    // as busy.
    sqlite3_busy_timeout(db, 5000);
}

SqliteConnection::~SqliteConnection() {
    // Statements are finalized first, since sqlite3_close refuses to close a handle that still has
    // some.
    cache.clear();
    sqlite3_close(db);
}

void SqliteConnection::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(std::string("sql: ") + message);
    }
}

// Two live queries with the same text would share one statement, and the end of either would
// rewind the other.
SqliteQuery SqliteConnection::query(const char* sql) {
    auto it = cache.find(std::string_view(sql));
    if (it == cache.end()) it = cache.emplace(sql, std::make_unique<SqliteStatement>(db, sql)).first;
    return SqliteQuery(*it->second);
}

int64_t SqliteConnection::lastInsertId() const { return sqlite3_last_insert_rowid(db); }

int SqliteConnection::changes() const { return sqlite3_changes(db); }

// IMMEDIATE takes the write lock at the start, so a rival writer is met here and not halfway
// through the work.
SqliteTransaction::SqliteTransaction(SqliteConnection& c) : connection(c) { connection.exec("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
    if (!open) return;
    try {
        connection.exec("ROLLBACK");
    } catch (const std::exception&) {
        // The transaction is gone already (SQLite rolled it back itself after an error).
    }
}

void SqliteTransaction::commit() {
    connection.exec("COMMIT");
    // Reached only when COMMIT succeeded; if it threw, the destructor still attempts the rollback.
    open = false;
}

int64_t SqliteConnection::totalChanges() const { return sqlite3_total_changes64(db); }

void SqliteConnection::deferSavepoints(bool defer) {
    deferred = defer;
    // Each change of mode also drops an old request for undo, so the next run starts without one.
    wantsUndo = false;
}

bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(db) == 0; }

SqliteConnection::CheckpointProgress SqliteConnection::checkpointPassive() {
    CheckpointProgress progress;
    int code =
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &progress.logPages, &progress.copiedPages);
    // Busy is a normal outcome here: the progress made so far is still worth reporting.
    if (code != SQLITE_OK && code != SQLITE_BUSY) fail(db, "checkpoint");
    return progress;
}

// Prepared once per connection: a write in a batch opens and closes one, so parsing them each
// time would cost the writer more than some of the writes themselves.
SqliteSavepoint::SqliteSavepoint(SqliteConnection& c) : connection(c), deferred(c.savepointsDeferred()) {
    if (deferred)
        changesBefore = connection.totalChanges();
    else
        connection.query("SAVEPOINT one_write")->run();
}

SqliteSavepoint::~SqliteSavepoint() {
    if (!open) return;
    if (deferred) {
        // A write that changed nothing before it gave up needs no undo: the others stand.
        if (connection.totalChanges() != changesBefore) connection.wantUndo();
        return;
    }
    try {
        connection.query("ROLLBACK TO one_write")->run();
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; RELEASE takes it
        // off.
        connection.query("RELEASE one_write")->run();
    } catch (const std::exception&) {
        // The whole transaction is gone already; the batch notices.
    }
}

void SqliteSavepoint::commit() {
    if (!deferred) connection.query("RELEASE one_write")->run();
    open = false;
}

} // namespace updraft::server
