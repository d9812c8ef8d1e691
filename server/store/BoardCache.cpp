#include "BoardCache.h"

#include <algorithm>

namespace updraft::server {

std::optional<std::vector<BoardRow>> BoardCache::find(const std::string& mode, int64_t period, int limit,
                                                      Clock::time_point now) {
    if (limit > options.depth) return std::nullopt;
    std::lock_guard guard(lock);
    auto found = boards.find(Key(mode, period));
    if (found == boards.end()) return std::nullopt;
    const Board& board = found->second;
    if (!board.hasRows || board.rowsGeneration != board.generation || now - board.readAt >= options.freshFor)
        return std::nullopt;
    size_t count = std::min(board.rows.size(), static_cast<size_t>(limit));
    return std::vector<BoardRow>(board.rows.begin(), board.rows.begin() + static_cast<std::ptrdiff_t>(count));
}

BoardCache::Ticket BoardCache::beginRead(const std::string& mode, int64_t period) {
    std::lock_guard guard(lock);
    auto found = boards.find(Key(mode, period));
    if (found == boards.end()) {
        if (boards.size() >= options.boardsLimit) boards.clear();
        found = boards.emplace(Key(mode, period), Board{.generation = ++lastGeneration}).first;
    }
    return {found->second.generation};
}

bool BoardCache::install(const std::string& mode, int64_t period, Ticket ticket, std::vector<BoardRow> rows,
                         Clock::time_point readAt) {
    std::lock_guard guard(lock);
    auto found = boards.find(Key(mode, period));
    // Dropped meanwhile (too many boards), or a commit may have changed the board after the
    // read's snapshot: the rows may be older than a write already answered.
    if (found == boards.end() || found->second.generation != ticket.generation) return false;
    Board& board = found->second;
    board.hasRows = true;
    board.rowsGeneration = ticket.generation;
    board.readAt = readAt;
    board.rows = std::move(rows);
    return true;
}

bool BoardCache::mayChange(const Board& board, int64_t accountId, int64_t value) const {
    // Without valid rows nothing tells what the board holds, and a read may be in flight.
    if (!board.hasRows || board.rowsGeneration != board.generation) return true;
    // A board shorter than the depth takes any new row.
    if (board.rows.size() < static_cast<size_t>(options.depth)) return true;
    // A player on the board moves up; a score as high as the lowest kept row could take its
    // place (a later equal score ranks below it, but nothing is lost by keeping this simple).
    if (value >= board.rows.back().score) return true;
    return std::any_of(board.rows.begin(), board.rows.end(),
                       [&](const BoardRow& row) { return row.accountId == accountId; });
}

void BoardCache::scoreRaised(const std::string& mode, int64_t period, int64_t accountId, int64_t value) {
    std::lock_guard guard(lock);
    auto found = boards.find(Key(mode, period));
    // A board nobody read since it was dropped has no ticket in flight and nothing kept.
    if (found == boards.end()) return;
    if (mayChange(found->second, accountId, value)) found->second.generation = ++lastGeneration;
}

void BoardCache::everythingChanged() {
    std::lock_guard guard(lock);
    for (auto& [key, board] : boards) board.generation = ++lastGeneration;
}

} // namespace updraft::server
