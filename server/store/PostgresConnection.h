#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct pg_conn;
struct pg_result;

namespace updraft::server {

// A failed statement or a lost connection. `sqlState` is PostgreSQL's five-character code
// (empty when the connection itself failed).
class PostgresError : public std::runtime_error {
public:
    PostgresError(const std::string& message, std::string sqlState)
        : std::runtime_error(message), sqlState(std::move(sqlState)) {}
    std::string sqlState;
};

// One bound value. Text and numbers go as text; bytes go in binary, exactly as they are.
struct PostgresValue {
    PostgresValue(int64_t number) : bytes(std::to_string(number)) {}
    PostgresValue(int number) : bytes(std::to_string(number)) {}
    PostgresValue(std::string_view text) : bytes(text) {}
    PostgresValue(const std::string& text) : bytes(text) {}
    PostgresValue(const char* text) : bytes(text) {}
    static PostgresValue binary(std::string_view raw) {
        PostgresValue value(raw);
        value.isBinary = true;
        return value;
    }

    std::string bytes;
    bool isBinary = false;
};

// The rows of one statement, read as text.
class PostgresResult {
public:
    explicit PostgresResult(pg_result* result) : result(result) {}
    ~PostgresResult();
    PostgresResult(PostgresResult&& other) noexcept : result(other.result) { other.result = nullptr; }
    PostgresResult(const PostgresResult&) = delete;
    PostgresResult& operator=(const PostgresResult&) = delete;

    int rows() const;
    // Rows inserted, updated or deleted.
    int affected() const;
    std::string text(int row, int column) const;
    int64_t integer(int row, int column) const;
    bool boolean(int row, int column) const;
    bool isNull(int row, int column) const;

private:
    pg_result* result;
};

// One connection, used by one thread at a time. Every statement with values is prepared once
// per connection and then only executed; values are only ever bound, never spliced into SQL.
class PostgresConnection {
public:
    explicit PostgresConnection(const std::string& url);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Runs fixed SQL (schema, transaction control), several statements at once allowed. Never
    // give it outside input.
    void exec(const char* sql);
    // Runs a prepared statement with these values ($1, $2, ... in order).
    PostgresResult run(const char* sql, std::initializer_list<PostgresValue> values = {});
    // False once the connection to the server is lost.
    bool healthy() const;

private:
    pg_conn* connection = nullptr;
    std::map<std::string, std::string, std::less<>> prepared; // SQL text -> statement name
};

// BEGIN ... COMMIT; rolls back when left without commit().
class PostgresTransaction {
public:
    explicit PostgresTransaction(PostgresConnection& connection);
    ~PostgresTransaction();
    PostgresTransaction(const PostgresTransaction&) = delete;
    PostgresTransaction& operator=(const PostgresTransaction&) = delete;
    void commit();

private:
    PostgresConnection& connection;
    bool open = true;
};

} // namespace updraft::server
