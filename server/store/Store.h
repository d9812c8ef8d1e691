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

// Ties a game-services identity to the caller's account. When the identity belongs to
// another account that holds progress, the first request is refused and remembered for
// `promptSeconds`; a repeat within that time resolves it: FromBackend switches the caller to
// the identity's account, FromLocal moves the identity to the caller's account.
struct AssociationRequest {
    int64_t accountId = 0;
    std::string platform;
    std::string platformId;
    std::string name; // empty: the account keeps its name
    Replace replace = Replace::FromBackend;
    TokenHash newToken; // issued for the account the caller ends up with
    int64_t now = 0;
    int64_t promptSeconds = 0;
};

enum class AssociationOutcome {
    Associated,         // the identity is now tied to the caller's account
    SwitchedToExisting, // the caller takes over the account the identity was tied to
    Conflict,           // refused: the player must choose; nothing changed but the reminder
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

enum class SignedWrite { Stored, Replayed };

// Everything updraft-server keeps. Implementations are safe to call from many threads at once,
// and a call that returned has made its change durable (it survives the server's death).
class Store {
public:
    virtual ~Store() = default;

    // A new anonymous account with its first token.
    virtual Account createAccount(const std::string &name, const TokenHash &token, int64_t now) = 0;
    virtual std::optional<Account> accountForToken(const TokenHash &token) = 0;
    // The account tied to an identity, which gets `token` as a new token; empty if none is tied.
    virtual std::optional<Account> retrieve(const std::string &platform, const std::string &platformId,
                                            const TokenHash &token, int64_t now) = 0;
    virtual AssociationResult associate(const AssociationRequest &request) = 0;
    virtual RenameResult rename(int64_t accountId, const std::string &name) = 0;
    virtual void setPushId(int64_t accountId, const std::string &pushId) = 0;

    // Signed writes: Replayed (and nothing changed) when this account already sent this signature.
    virtual SignedWrite submitScore(int64_t accountId, const std::string &mode, int64_t value,
                                    int64_t weekStart, const std::string &signature, int64_t now) = 0;
    virtual SignedWrite saveProgress(int64_t accountId, const std::string &progress,
                                     const std::string &signature, int64_t now) = 0;

    // Best score per account for `mode` in `period`: higher first; of equal scores, the one
    // reached first ranks first.
    virtual std::vector<BoardRow> topScores(const std::string &mode, int64_t period, int limit) = 0;
    virtual std::optional<std::string> progress(int64_t accountId) = 0;

    virtual std::vector<ConfigEntry> config() = 0;
    virtual void setConfig(const std::string &key, const std::string &value) = 0;
    virtual bool removeConfig(const std::string &key) = 0;
};

} // namespace updraft::server
