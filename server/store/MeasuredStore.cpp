/*
 * Forwards each store call through timed(), which records how long the call took in a histogram
 * and notes the moment of a call that threw. Results and exceptions of the wrapped store reach the
 * caller unchanged. canWrite() stands apart: it is not timed, and it reads the failure moment the
 * other methods leave behind before it asks the wrapped store. That moment is one atomic number,
 * so the methods share it without a lock.
 */
#include "MeasuredStore.h"

#include <chrono>
#include <exception>

namespace updraft::server {

template <class Call>
auto MeasuredStore::timed(Call call) {
    // The measuring sits in a destructor so that one piece of code covers a normal return, a void
    // call and an exception on its way out.
    struct Stopwatch {
        LatencyHistogram& into;
        std::atomic<int64_t>& lastFailure;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        // Compared with the count at the end instead of with zero, so that a call made while
        // another exception is already unwinding is not taken for a failure: 1 at the start and 1
        // at the end is a success, 1 and then 2 a failure.
        int unwinding = std::uncaught_exceptions();
        ~Stopwatch() {
            auto end = std::chrono::steady_clock::now();
            into.observe(std::chrono::duration<double>(end - start).count());
            if (std::uncaught_exceptions() > unwinding) // the call threw: the store failed a player
                lastFailure = std::chrono::duration_cast<std::chrono::nanoseconds>(end.time_since_epoch()).count();
        }
    } stopwatch{seconds, lastFailure};
    // The stopwatch is destroyed after the result is made, so the whole call is inside the
    // measured time. Returning the call's value directly also compiles when the call returns
    // nothing.
    return call();
}

Account MeasuredStore::createAccount(const std::string& name, const TokenHash& token, int64_t now) {
    return timed([&] { return inner.createAccount(name, token, now); });
}
std::optional<Account> MeasuredStore::accountForToken(const TokenHash& token) {
    return timed([&] { return inner.accountForToken(token); });
}
bool MeasuredStore::touchToken(const TokenHash& token, int64_t now) {
    return timed([&] { return inner.touchToken(token, now); });
}
RetrieveResult MeasuredStore::retrieve(const std::string& platform, const std::string& platformId,
                                       const std::optional<IdentityKey>& proof, const TokenHash& token, int64_t now) {
    return timed([&] { return inner.retrieve(platform, platformId, proof, token, now); });
}
AssociationResult MeasuredStore::associate(const AssociationRequest& request) {
    return timed([&] { return inner.associate(request); });
}
RenameResult MeasuredStore::rename(int64_t accountId, const std::string& name) {
    return timed([&] { return inner.rename(accountId, name); });
}
void MeasuredStore::setPushId(int64_t accountId, const std::string& pushId) {
    timed([&] { inner.setPushId(accountId, pushId); });
}
ScoreWrite MeasuredStore::submitScore(int64_t accountId, const std::string& mode, int64_t value, int64_t weekStart,
                                      const std::string& signature, int64_t now, const ScoreRule& rule) {
    return timed([&] { return inner.submitScore(accountId, mode, value, weekStart, signature, now, rule); });
}
SignedWrite MeasuredStore::saveProgress(int64_t accountId, const std::string& progress, const std::string& signature,
                                        int64_t now) {
    return timed([&] { return inner.saveProgress(accountId, progress, signature, now); });
}
std::vector<BoardRow> MeasuredStore::topScores(const std::string& mode, int64_t period, int limit) {
    return timed([&] { return inner.topScores(mode, period, limit); });
}
std::optional<std::string> MeasuredStore::progress(int64_t accountId) {
    return timed([&] { return inner.progress(accountId); });
}
std::vector<ConfigEntry> MeasuredStore::config() {
    return timed([&] { return inner.config(); });
}
void MeasuredStore::setConfig(const std::string& key, const std::string& value) {
    timed([&] { inner.setConfig(key, value); });
}
bool MeasuredStore::removeConfig(const std::string& key) {
    return timed([&] { return inner.removeConfig(key); });
}
int MeasuredStore::removeScores(int64_t accountId) {
    return timed([&] { return inner.removeScores(accountId); });
}
bool MeasuredStore::setBanned(int64_t accountId, bool banned, int64_t now) {
    return timed([&] { return inner.setBanned(accountId, banned, now); });
}
int MeasuredStore::revokeTokens(int64_t accountId) {
    return timed([&] { return inner.revokeTokens(accountId); });
}
bool MeasuredStore::unlinkIdentity(const std::string& platform, const std::string& platformId) {
    return timed([&] { return inner.unlinkIdentity(platform, platformId); });
}
BatchWrite MeasuredStore::addAnalyticsBatch(const AnalyticsBatch& batch) {
    return timed([&] { return inner.addAnalyticsBatch(batch); });
}
std::vector<std::string> MeasuredStore::analyticsLines(const std::string& service, const std::string& event) {
    return timed([&] { return inner.analyticsLines(service, event); });
}
int64_t MeasuredStore::analyticsEventsHeld() {
    return timed([&] { return inner.analyticsEventsHeld(); });
}
int MeasuredStore::removeAnalyticsBefore(int64_t receivedBefore, int limit) {
    return timed([&] { return inner.removeAnalyticsBefore(receivedBefore, limit); });
}
bool MeasuredStore::canWrite() {
    int64_t failed = lastFailure.load();
    auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                   .count();
    // Within failureMemory of the last failure the wrapped store is not even asked. With the
    // default of one second, a failure 400 ms ago answers false here, and one exactly 1000 ms ago
    // goes on to the probe.
    if (failed != 0 && now - failed < std::chrono::nanoseconds(failureMemory).count()) return false;
    bool ready = false;
    // A probe that throws counts as not ready. It does not touch lastFailure, so failing probes
    // never lengthen the wait that a failed call started.
    try {
        ready = inner.canWrite();
    } catch (const std::exception&) {
    }
    return ready;
}

} // namespace updraft::server
