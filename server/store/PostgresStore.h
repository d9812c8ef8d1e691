#pragma once

#include "server/store/PostgresPool.h"
#include "server/store/SharedCounters.h"
#include "server/store/Store.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace updraft::server {

// The store for several servers: one PostgreSQL database that they all share. Everything a
// server must agree on with the others lives here: accounts, tokens, scores, the signatures
// already seen, the associations waiting for the player's answer and the limiters' counts.
//
// Durability: every write is committed before its call returns, and each connection insists on
// synchronous commit, so an answered write is on the database's disk.
// The schema is versioned: on start the migrations this build knows and the database has not
// seen yet run in order, under a lock, so servers starting together apply each once.
class PostgresStore : public Store, public SharedCounters {
public:
    struct Options {
        std::string url; // a libpq connection string or postgresql:// URL
        int connections = 16;
        std::chrono::milliseconds connectionWait{5000};
        int64_t signatureRetentionSeconds = 900;
    };

    explicit PostgresStore(Options options);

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

    int64_t windowCount(const std::string& key, int64_t windowStart) override;
    void addToWindow(const std::string& key, int64_t windowStart, int64_t expiresAt) override;
    bool takeFromWindow(const std::string& key, int64_t windowStart, int limit, int64_t expiresAt) override;

    // The schema version the database is at after start.
    int schemaVersion();
    // The plan PostgreSQL picks for reading a board, for checking that an index serves it.
    std::string explainTopScores(const std::string& mode, int64_t period, int limit);

    // Fills the store for load tests, as SqliteStore::seedForLoad does.
    void seedForLoad(int players, int scores, const std::vector<TokenHash>& tokenHashes, int64_t weekStart, int64_t now,
                     uint64_t seed);

private:
    enum class KeyCheck { Matches, Unpinned, Refused };
    void migrate();
    KeyCheck checkKey(PostgresConnection& c, const std::string& platform, const std::string& platformId,
                      const std::optional<IdentityKey>& proof);
    void pinKey(PostgresConnection& c, const std::string& platform, const std::string& platformId,
                const IdentityKey& key, int64_t now);
    std::optional<Account> loadAccount(PostgresConnection& c, int64_t accountId);
    void addToken(PostgresConnection& c, int64_t accountId, const TokenHash& token, int64_t now);
    void pruneSignatures(PostgresConnection& c, int64_t now);
    bool rememberSignature(PostgresConnection& c, int64_t accountId, const std::string& signature, int64_t now);
    void tieIdentity(PostgresConnection& c, const AssociationRequest& request);

    Options options;
    PostgresPool pool;
    std::mutex readinessLock;
    std::unique_ptr<PostgresConnection> readiness; // canWrite's own connection
    std::atomic<int64_t> lastSignaturePrune{0};
    std::atomic<int64_t> lastWindowPrune{0};
};

} // namespace updraft::server
