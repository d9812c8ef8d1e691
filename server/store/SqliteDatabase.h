#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace updraft::server {

// A prepared statement. Values are only ever bound, never spliced into SQL text.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binding starts at 1, as in SQL.
    SqliteStatement& bind(int index, int64_t value);
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bindBlob(int index, std::string_view bytes);
    SqliteStatement& bindNull(int index);
    // True while a row is available; false once done. Throws on errors.
    bool step();
    // Runs to completion (a statement without rows).
    void run();
    int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;
    // Clears the bindings and rewinds, ready for reuse.
    void reset();

private:
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
};

// A cached statement in use: rewound when the use ends, so that no half-read query keeps
// holding its snapshot of the database.
class SqliteQuery {
public:
    explicit SqliteQuery(SqliteStatement& s) : statement(s) {}
    ~SqliteQuery() { statement.reset(); }
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;
    SqliteStatement* operator->() { return &statement; }
    SqliteStatement& operator*() { return statement; }

private:
    SqliteStatement& statement;
};

// One connection, used by one thread at a time. Statements are prepared once and kept.
class SqliteConnection {
public:
    SqliteConnection(const std::filesystem::path& file, bool readOnly);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs fixed SQL (schema, pragmas, transaction control). Never give it outside input.
    void exec(const char* sql);
    // The cached statement for this SQL text, ready to bind.
    SqliteQuery query(const char* sql);
    int64_t lastInsertId() const;
    int changes() const;
    // False outside a transaction, and after SQLite rolled one back by itself.
    bool inTransaction() const;
    // A passive checkpoint: copies what it can of the log into the file without waiting for
    // anyone. Answers the log's length and how much of it is now in the file, in pages.
    struct CheckpointProgress {
        int logPages = 0;
        int copiedPages = 0;
    };
    CheckpointProgress checkpointPassive();
    sqlite3* handle() const { return db; }

    // Rows changed by every statement on this connection so far.
    int64_t totalChanges() const;
    // With savepoints deferred, a SqliteSavepoint costs nothing: no write of the transaction
    // can be undone alone, so one that gives up after changing rows says so (undoWanted), and
    // the transaction must be rolled back and run again with savepoints.
    void deferSavepoints(bool defer);
    bool savepointsDeferred() const { return deferred; }
    bool undoWanted() const { return wantsUndo; }
    void wantUndo() { wantsUndo = true; }

private:
    sqlite3* db = nullptr;
    bool deferred = false;
    bool wantsUndo = false;
    std::map<std::string, std::unique_ptr<SqliteStatement>, std::less<>> cache;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back when left without commit().
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void commit();

private:
    SqliteConnection& connection;
    bool open = true;
};

// SAVEPOINT ... RELEASE: one write inside a larger transaction, kept or undone as a whole;
// undone when left without commit(). With the connection's savepoints deferred, it only
// watches: leaving it without commit() after rows changed asks for the transaction's undo.
class SqliteSavepoint {
public:
    explicit SqliteSavepoint(SqliteConnection& connection);
    ~SqliteSavepoint();
    SqliteSavepoint(const SqliteSavepoint&) = delete;
    SqliteSavepoint& operator=(const SqliteSavepoint&) = delete;
    void commit();

private:
    SqliteConnection& connection;
    bool open = true;
    bool deferred = false;
    int64_t changesBefore = 0;
};

} // namespace updraft::server
