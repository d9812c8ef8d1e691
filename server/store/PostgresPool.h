#pragma once

#include "server/store/PostgresConnection.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace updraft::server {

// A fixed number of connections to one database, lent to one caller at a time. A connection
// found broken when it comes back is dropped, and the next caller who needs one opens a new
// one: a database restart costs the calls in flight, not the server.
class PostgresPool {
public:
    class Lease {
    public:
        Lease(PostgresPool& pool, std::unique_ptr<PostgresConnection> connection)
            : pool(pool), connection(std::move(connection)) {}
        Lease(Lease&&) = default;
        ~Lease() {
            if (connection) pool.giveBack(std::move(connection));
        }
        PostgresConnection& operator*() { return *connection; }
        PostgresConnection* operator->() { return connection.get(); }

    private:
        PostgresPool& pool;
        std::unique_ptr<PostgresConnection> connection;
    };

    // `wait`: how long a caller waits for a free connection before the call fails.
    PostgresPool(std::string url, int size, std::chrono::milliseconds wait);

    Lease lease();
    int size() const { return capacity; }

private:
    void giveBack(std::unique_ptr<PostgresConnection> connection);

    std::string url;
    int capacity;
    std::chrono::milliseconds wait;
    std::mutex lock;
    std::condition_variable returned;
    std::vector<std::unique_ptr<PostgresConnection>> idle;
    int lent = 0;
};

} // namespace updraft::server
