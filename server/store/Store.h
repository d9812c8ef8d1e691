#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace updraft::server {

// The SHA-256 digest of a bearer token (32 raw bytes). Tokens themselves are never stored.
using TokenHash = std::string;

struct Account {
    int64_t id = 0;
    std::string name;
    bool nameChosen = false; // the player replaced the generated name (that first choice is free)
    int changedName = 0;     // 1 once the one rename after that has been used
    std::string pushId;
    bool hasProgress = false;
    bool banned = false;
    // Set by accountForToken only: when that token was issued and when a request last refreshed
    // its use (touchToken; 0 when never).
    int64_t tokenIssuedAt = 0;
    int64_t tokenUsedAt = 0;
};

// One row of a board, best first.
struct BoardRow {
    int64_t accountId = 0;
    std::string name;
    int64_t score = 0;
};

struct ConfigEntry {
    std::string key;
    std::string value;
};

// The all-time board's period; a weekly board's period is the Unix time of its week's start.
constexpr int64_t allTimePeriod = 0;

enum class Replace { FromBackend, FromLocal };

// The proof that came with a sign-in, once verified. `publicKey` empty: the platform vouched for
// the player and there is nothing to pin. Otherwise the first proof of an identity pins its key
// and every later proof of that identity must carry the same one.
struct IdentityKey {
    std::string scheme;
    std::string publicKey;
};

enum class RetrieveOutcome {
    Found,
    NotFound,   // no account is tied to the identity
    KeyRefused, // the identity's pinned key is not the one proved (or no proof came and one is pinned)
};

struct RetrieveResult {
    RetrieveOutcome outcome = RetrieveOutcome::NotFound;
    Account account;
};

// Who sent an association: a client that does not say (older games), the game on its own (a
// try in the background, which must never cost the player their progress), or the player
// answering the question which progress to keep.
enum class AssociationOrigin { Unstated, Automatic, Player };

// Ties a game-services identity to the caller's account. When the identity belongs to
// another account that holds progress, the request is refused and the player is asked which
// progress to keep. The player's answer resolves it: FromBackend switches the caller to the
// identity's account, FromLocal moves the identity to the caller's account. An automatic try
// never resolves it. A request of unstated origin is resolved the older way: the first is
// refused and remembered for `promptSeconds`, and a repeat within that time is taken as the
// answer.
struct AssociationRequest {
    int64_t accountId = 0;
    std::string platform;
    std::string platformId;
    std::string name; // empty: the account keeps its name
    Replace replace = Replace::FromBackend;
    AssociationOrigin origin = AssociationOrigin::Unstated;
    std::optional<IdentityKey> proof; // nullopt: an unproved request (allowed only for old clients)
    TokenHash newToken;               // issued for the account the caller ends up with
    int64_t now = 0;
    int64_t promptSeconds = 0;
};

enum class AssociationOutcome {
    Associated,         // the identity is now tied to the caller's account
    SwitchedToExisting, // the caller takes over the account the identity was tied to
    Conflict,           // refused: the player must choose; nothing changed but the reminder
    KeyRefused,         // refused: the identity's pinned key does not match; nothing changed
};

struct AssociationResult {
    AssociationOutcome outcome = AssociationOutcome::Conflict;
    Account account; // the account the caller ends up with
};

enum class RenameOutcome { Renamed, Unchanged, AlreadyRenamed };

struct RenameResult {
    RenameOutcome outcome = RenameOutcome::Unchanged;
    Account account;
};

enum class SignedWrite { Stored, Replayed, Implausible };

// How fast scores can grow: an account's score cannot exceed its previous submission (0 before
// the first) plus what the fastest balloon climbs in the time since (since the account's
// creation before the first), plus `slackSeconds` of climbing for requests that overtook
// each other on the way. The slack is spent once, not granted again at every submission: the
// store keeps how far ahead of the pace the account's scores are (in seconds of climbing), a
// score may take it up to the slack, and the time a later score leaves unclimbed pays it back.
struct ScoreRule {
    double pointsPerSecond = 0; // 0: no limit
    int64_t slackSeconds = 0;
};

struct ScorePaceCheck {
    bool plausible = true;
    int64_t allowed = 0;   // the highest value the rule allows now
    double aheadAfter = 0; // seconds ahead of the pace once the score is stored
};

// The rule for a score of `value` after `previous`, `elapsedSeconds` after it, with the account
// `aheadSeconds` ahead of the pace so far.
inline ScorePaceCheck checkScorePace(const ScoreRule& rule, int64_t previous, int64_t value, int64_t elapsedSeconds,
                                     double aheadSeconds) {
    double elapsed = static_cast<double>(elapsedSeconds > 0 ? elapsedSeconds : 0);
    double room = elapsed + static_cast<double>(rule.slackSeconds) - aheadSeconds;
    double allowed = static_cast<double>(previous) + (room > 0 ? room : 0) * rule.pointsPerSecond;
    ScorePaceCheck check;
    check.allowed = allowed >= 9e18 ? INT64_MAX : static_cast<int64_t>(allowed);
    check.plausible = value <= check.allowed;
    double after = aheadSeconds + static_cast<double>(value - previous) / rule.pointsPerSecond - elapsed;
    check.aheadAfter = after > 0 ? after : 0;
    return check;
}

struct ScoreWrite {
    SignedWrite outcome = SignedWrite::Stored;
    int64_t allowed = 0; // the highest value the rule allowed (for Implausible)
};

// One analytics record a device uploaded: the line as the game wrote it (a JSON object) and
// the members the report selects by.
struct AnalyticsRecord {
    std::string time;    // "time" of the line, as sent
    std::string service; // "events", "engine" or "attribution"
    std::string event;   // "event" of the line; empty when it has none
    std::string line;
};

// A batch of records from one device. A device numbers its batches and sends a batch again,
// with the same number and records, until it has the server's answer.
struct AnalyticsBatch {
    int64_t accountId = 0;
    std::string device;
    int64_t batch = 0;
    std::vector<AnalyticsRecord> records;
    int64_t now = 0;
    int64_t eventCap = 0; // the events the store may hold with this batch's (0: no cap)
};

// How much longer a batch's number is kept than its events (see removeAnalyticsBefore).
constexpr int64_t analyticsBatchGraceSeconds = 86400;

enum class BatchWrite {
    Stored,
    AlreadyStored,
    Full, // a new batch that would take the store past `eventCap`: nothing changed
};

// Everything updraft-server keeps. Implementations are safe to call from many threads at once,
// and a call that returned has made its change durable (it survives the server's death).
class Store {
public:
    virtual ~Store() = default;

    // A new anonymous account with its first token.
    virtual Account createAccount(const std::string& name, const TokenHash& token, int64_t now) = 0;
    virtual std::optional<Account> accountForToken(const TokenHash& token) = 0;
    // Notes that `token` was used at `now` (false when it is not a live token).
    virtual bool touchToken(const TokenHash& token, int64_t now) = 0;
    // Live tokens an account keeps: issuing one more ends the one least recently used, those
    // never used first (a sign-in nobody went on with), so the devices in use stay signed in.
    static constexpr int maxLiveTokens = 20;
    // The account tied to an identity, which gets `token` as a new token; empty if none is tied.
    // With `proof` nullopt the request carried no proof; `token` is only stored when Found.
    virtual RetrieveResult retrieve(const std::string& platform, const std::string& platformId,
                                    const std::optional<IdentityKey>& proof, const TokenHash& token, int64_t now) = 0;
    virtual AssociationResult associate(const AssociationRequest& request) = 0;
    virtual RenameResult rename(int64_t accountId, const std::string& name) = 0;
    virtual void setPushId(int64_t accountId, const std::string& pushId) = 0;

    // Signed writes: Replayed (and nothing changed) when this account already sent this signature.
    // Implausible (and nothing changed) when `value` breaks `rule`.
    virtual ScoreWrite submitScore(int64_t accountId, const std::string& mode, int64_t value, int64_t weekStart,
                                   const std::string& signature, int64_t now, const ScoreRule& rule) = 0;
    virtual SignedWrite saveProgress(int64_t accountId, const std::string& progress, const std::string& signature,
                                     int64_t now) = 0;

    // Best score per account for `mode` in `period`: higher first; of equal scores, the one
    // reached first ranks first.
    virtual std::vector<BoardRow> topScores(const std::string& mode, int64_t period, int limit) = 0;
    virtual std::optional<std::string> progress(int64_t accountId) = 0;

    virtual std::vector<ConfigEntry> config() = 0;
    virtual void setConfig(const std::string& key, const std::string& value) = 0;
    virtual bool removeConfig(const std::string& key) = 0;

    // Moderation. Each answers whether there was anything to change.
    virtual int removeScores(int64_t accountId) = 0; // every score of the account, from every board
    virtual bool setBanned(int64_t accountId, bool banned, int64_t now) = 0;
    virtual int revokeTokens(int64_t accountId) = 0;
    virtual bool unlinkIdentity(const std::string& platform, const std::string& platformId) = 0;

    // Stores the batch's records, unless this account's device sent a batch of this number
    // before or the store is full (then nothing changes).
    virtual BatchWrite addAnalyticsBatch(const AnalyticsBatch& batch) = 0;
    // The stored lines of `service` whose "event" is `event`, in the order they were stored.
    virtual std::vector<std::string> analyticsLines(const std::string& service, const std::string& event) = 0;
    // How many analytics events are stored, at most: the span of their ids, which costs two index
    // lookups however large the table (a count would read it all); gaps left by rolled-back
    // writes make it a little high, never low.
    virtual int64_t analyticsEventsHeld() = 0;
    // Removes up to `limit` of the oldest events whose batch arrived before `receivedBefore`, and
    // up to `limit` of the batch numbers received a day before that (kept a day longer, so that
    // no event outlives its batch's row and escapes removal); answers how many rows went. Only the
    // `limit` oldest events are looked at, so a pass costs the same on any table and holds the
    // writer briefly; call it again while it answers `limit` or more.
    virtual int removeAnalyticsBefore(int64_t receivedBefore, int limit) = 0;

    // True when a write reaches the database now (readiness).
    virtual bool canWrite() = 0;
};

} // namespace updraft::server
