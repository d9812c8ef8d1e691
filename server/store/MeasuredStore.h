#pragma once

#include "server/http/ServerMetrics.h"
#include "server/store/Store.h"

#include <atomic>
#include <chrono>

namespace updraft::server {

// A Store that times every call of the store beneath it into a histogram, and remembers when one
// failed: readiness (canWrite) stays false for `failureMemory` after a call that players made
// failed, so that a probe which happens to succeed does not call ready a store whose writes and
// reads fail (a full disk, damaged pages) while players keep meeting it. Short: once the load
// balancer sends nobody, the probe alone decides, and a database back from a restart is
// taken back within a second or two.
class MeasuredStore : public Store {
public:
    MeasuredStore(Store& inner, LatencyHistogram& seconds,
                  std::chrono::milliseconds failureMemory = std::chrono::seconds(1))
        : inner(inner), seconds(seconds), failureMemory(failureMemory) {}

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

private:
    // Declared without a known return type, so it can be called only where its definition has been
    // seen, which is in the .cpp file.
    template <class Call>
    auto timed(Call call);

    Store& inner;
    LatencyHistogram& seconds;
    std::chrono::milliseconds failureMemory;
    std::atomic<int64_t> lastFailure{0}; // steady-clock nanoseconds; 0: none yet
};

} // namespace updraft::server
