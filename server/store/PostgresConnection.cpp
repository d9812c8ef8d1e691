/*
 * Wraps libpq so that failed statements surface as PostgresError, with the SQLSTATE when the
 * database gave one. A connection prepares each SQL text at its first run() and executes it by
 * name from then on; rows come back in a PostgresResult, which frees them and converts their text
 * form on request. A transaction begins when it is constructed and rolls back on destruction
 * unless commit() was called.
 */
#include "PostgresConnection.h"

#include <cstdlib>
#include <libpq-fe.h>
#include <vector>

namespace updraft::server {
namespace {

// `result` may be null, as when connecting fails: the message then comes from the connection and
// the SQLSTATE is empty.
PostgresError errorOf(PGconn* connection, PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // The primary message only: the detail can quote the values of a row (token digests,
    // signatures), and these messages reach the log.
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary ? primary : PQerrorMessage(connection);
    // A lost or refused connection's message runs over several lines; the log keeps one a line.
    if (size_t end = message.find('\n'); end != std::string::npos && !primary) message.resize(end);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return PostgresError("PostgreSQL: " + message, state ? state : "");
}

void check(PGconn* connection, PGresult* result) {
    ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    // Built before the result is cleared, because the error's fields are read out of that result.
    PostgresError error = errorOf(connection, result);
    PQclear(result);
    throw error;
}

} // namespace

PostgresResult::~PostgresResult() { PQclear(result); }

int PostgresResult::rows() const { return PQntuples(result); }

// libpq gives the count as text, and an empty one for statements that have no count, which reads
// as 0.
int PostgresResult::affected() const {
    const char* count = PQcmdTuples(result);
    return count && *count ? std::atoi(count) : 0;
}

// The explicit length keeps zero bytes inside a value. A NULL reads as an empty string, so
// isNull() must tell the two apart.
std::string PostgresResult::text(int row, int column) const {
    return std::string(PQgetvalue(result, row, column), static_cast<size_t>(PQgetlength(result, row, column)));
}

int64_t PostgresResult::integer(int row, int column) const {
    return std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
}

bool PostgresResult::boolean(int row, int column) const { return PQgetvalue(result, row, column)[0] == 't'; }

bool PostgresResult::isNull(int row, int column) const { return PQgetisnull(result, row, column) != 0; }

PostgresConnection::PostgresConnection(const std::string& url) {
    connection = PQconnectdb(url.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        PostgresError error = errorOf(connection, nullptr);
        // libpq hands out a connection object even on failure, and the destructor does not run
        // when a constructor throws, so it is released here.
        PQfinish(connection);
        connection = nullptr;
        throw error;
    }
    // An answered write must be on the database's disk, whatever the server's default says.
    exec("SET synchronous_commit = on; SET client_min_messages = warning");
}

PostgresConnection::~PostgresConnection() { PQfinish(connection); }

bool PostgresConnection::healthy() const { return PQstatus(connection) == CONNECTION_OK; }

void PostgresConnection::exec(const char* sql) { check(connection, PQexec(connection, sql)); }

PostgresResult PostgresConnection::run(const char* sql, std::initializer_list<PostgresValue> values) {
    // Prepared statements belong to one connection, so the names s1, s2 and so on need to be
    // unique only within it.
    auto known = prepared.find(std::string_view(sql));
    if (known == prepared.end()) {
        std::string name = std::string("s").append(std::to_string(prepared.size() + 1));
        check(connection, PQprepare(connection, name.c_str(), sql, 0, nullptr));
        known = prepared.emplace(sql, name).first;
    }
    std::vector<const char*> bytes;
    std::vector<int> lengths, formats;
    for (const PostgresValue& value : values) {
        bytes.push_back(value.bytes.data());
        lengths.push_back(static_cast<int>(value.bytes.size()));
        formats.push_back(value.isBinary ? 1 : 0);
    }
    // The final 0 asks for results as text, which integer() and boolean() rely on.
    PGresult* result = PQexecPrepared(connection, known->second.c_str(), static_cast<int>(values.size()), bytes.data(),
                                      lengths.data(), formats.data(), 0);
    check(connection, result);
    return PostgresResult(result);
}

PostgresTransaction::PostgresTransaction(PostgresConnection& c) : connection(c) { connection.exec("BEGIN"); }

PostgresTransaction::~PostgresTransaction() {
    if (!open) return;
    try {
        connection.exec("ROLLBACK");
    } catch (const PostgresError&) {
        // A lost connection has rolled back by itself.
    }
}

void PostgresTransaction::commit() {
    // Cleared first, so a COMMIT that throws is not followed by a ROLLBACK from the destructor.
    open = false;
    connection.exec("COMMIT");
}

} // namespace updraft::server
