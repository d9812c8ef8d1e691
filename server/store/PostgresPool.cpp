/*
 * Lends out at most a fixed number of connections: a caller waits for a slot, then gets an idle
 * connection or opens one, and the lease returns it on destruction, which wakes one waiter.
 */
#include "PostgresPool.h"

namespace updraft::server {

PostgresPool::PostgresPool(std::string u, int size, std::chrono::milliseconds w)
    : url(std::move(u)), capacity(size < 1 ? 1 : size), wait(w) {}

PostgresPool::Lease PostgresPool::lease() {
    std::unique_lock guard(lock);
    if (!returned.wait_for(guard, wait, [&] { return lent < capacity; }))
        throw PostgresError("PostgreSQL: no free connection within " + std::to_string(wait.count()) + " ms", "");
    ++lent;
    if (!idle.empty()) {
        auto connection = std::move(idle.back());
        idle.pop_back();
        return Lease(*this, std::move(connection));
    }
    // The slot is already counted in lent, so connecting without the lock cannot exceed the
    // capacity.
    guard.unlock();
    try {
        return Lease(*this, std::make_unique<PostgresConnection>(url));
    } catch (...) {
        guard.lock();
        --lent;
        returned.notify_one();
        throw;
    }
}

void PostgresPool::giveBack(std::unique_ptr<PostgresConnection> connection) {
    std::lock_guard guard(lock);
    --lent;
    if (connection && connection->healthy()) idle.push_back(std::move(connection));
    returned.notify_one();
}

} // namespace updraft::server
