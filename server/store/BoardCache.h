#pragma once

#include "server/store/Store.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace updraft::server {

// Boards as last read, kept for as long as no committed write could have changed them (and at
// most `freshFor`, so that changes made by another process show within that time). Each board
// (mode and period) has a generation; the writer moves it on, after a commit and before the
// commit's writes are answered, when a raised best score may reach the board's kept rows.
//
// A read that races a commit is never kept: a reader takes a ticket (the board's generation)
// before it reads and hands it back with the rows; rows whose board moved on since the ticket
// was taken are dropped, and a kept copy is served only while its board is still at the
// generation it was read at.
//
// Safe to call from many threads at once.
class BoardCache {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        // Rows kept per board: the longest board served from the cache.
        int depth = 100;
        std::chrono::milliseconds freshFor{1000};
        // Boards kept at most (all are dropped when a new one would pass it).
        size_t boardsLimit = 1000;
    };

    struct Ticket {
        uint64_t generation = 0;
    };

    BoardCache() : BoardCache(Options{}) {}
    explicit BoardCache(Options options) : options(options) {}

    int depth() const { return options.depth; }

    // The first `limit` rows of the board, when a fresh copy is kept.
    std::optional<std::vector<BoardRow>> find(const std::string& mode, int64_t period, int limit,
                                              Clock::time_point now);
    // Taken right before the board is read from the store.
    Ticket beginRead(const std::string& mode, int64_t period);
    // Keeps the board's first `depth()` rows, read after `ticket` was taken at `readAt`, unless
    // its board moved on meanwhile. Answers whether they were kept.
    bool install(const std::string& mode, int64_t period, Ticket ticket, std::vector<BoardRow> rows,
                 Clock::time_point readAt);

    // The writer's side, once a batch is committed: `accountId`'s best score on this board
    // rose to `value`.
    void scoreRaised(const std::string& mode, int64_t period, int64_t accountId, int64_t value);
    // A change that may touch any board: names, bans, removed scores, another process's writes.
    void everythingChanged();

private:
    struct Board {
        uint64_t generation = 0;
        bool hasRows = false;
        uint64_t rowsGeneration = 0;
        Clock::time_point readAt;
        std::vector<BoardRow> rows;
    };
    using Key = std::pair<std::string, int64_t>;

    bool mayChange(const Board& board, int64_t accountId, int64_t value) const;

    Options options;
    std::mutex lock;
    std::map<Key, Board, std::less<>> boards;
    // Generations are drawn from one counter, so a board dropped and met again never repeats
    // a generation that a ticket in flight could hold.
    uint64_t lastGeneration = 0;
};

} // namespace updraft::server
