/*
 * Keeps accounts, tokens, identities, scores, analytics and limiter counts in PostgreSQL. The
 * constructor brings the schema up to date; after that the data methods borrow a pool connection,
 * run prepared statements on it and return it when the lease ends. Steps that must succeed
 * together run in a transaction declared after the lease, so an early return or an exception rolls
 * back before the connection goes back to the pool. Private helpers take the caller's connection
 * and so join its transaction. Several servers may share the database, so races over data are
 * settled there, by row locks, advisory locks and unique keys.
 */
#include "PostgresStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace updraft::server {
namespace {

// One step of the schema's history. Versions must run 1, 2, 3 and so on without a gap, in array
// order: migrate() takes the number of entries for the newest known version and applies entries in
// the order they stand. The text may hold several statements, since it goes through exec() without
// values.
struct Migration {
    int version;
    const char* sql;
};

// Each version's changes, in order. A released version is never edited: a change is a new one.
constexpr Migration migrations[] = {
    {1, R"sql(
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE accounts (
    id BIGSERIAL PRIMARY KEY,
    name TEXT NOT NULL,
    name_chosen BOOLEAN NOT NULL DEFAULT false,
    changed_name INTEGER NOT NULL DEFAULT 0,
    push_id TEXT NOT NULL DEFAULT '',
    progress TEXT,
    progress_saved_at BIGINT,
    created_at BIGINT NOT NULL
);
CREATE TABLE tokens (
    id BIGSERIAL PRIMARY KEY,
    hash BYTEA NOT NULL UNIQUE,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    created_at BIGINT NOT NULL
);
CREATE INDEX tokens_by_account ON tokens(account_id, id);
CREATE TABLE identities (
    platform TEXT NOT NULL,
    platform_id TEXT NOT NULL,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    PRIMARY KEY (platform, platform_id)
);
CREATE INDEX identities_by_account ON identities(account_id, platform);
CREATE TABLE association_prompts (
    account_id BIGINT NOT NULL,
    platform TEXT NOT NULL,
    platform_id TEXT NOT NULL,
    expires_at BIGINT NOT NULL,
    PRIMARY KEY (account_id, platform, platform_id)
);
CREATE TABLE scores (
    id BIGSERIAL PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    mode TEXT NOT NULL,
    value BIGINT NOT NULL,
    submitted_at BIGINT NOT NULL
);
CREATE INDEX scores_by_account ON scores(account_id, id);
CREATE TABLE best_scores (
    mode TEXT NOT NULL,
    period BIGINT NOT NULL,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    value BIGINT NOT NULL,
    reached BIGINT NOT NULL,
    PRIMARY KEY (mode, period, account_id)
);
CREATE INDEX best_scores_ranked ON best_scores(mode, period, value DESC, reached);
CREATE TABLE used_signatures (
    account_id BIGINT NOT NULL,
    signature TEXT NOT NULL,
    seen_at BIGINT NOT NULL,
    PRIMARY KEY (account_id, signature)
);
CREATE INDEX used_signatures_by_age ON used_signatures(seen_at);
CREATE TABLE config (key TEXT PRIMARY KEY, value TEXT NOT NULL);
INSERT INTO config(key, value) VALUES
    ('show_ads', '5'), ('show_ads_time_seconds', '120'),
    ('show_ads_non_skippable', '2'), ('show_ads_skippable', '10');
CREATE TABLE identity_keys (
    platform TEXT NOT NULL,
    platform_id TEXT NOT NULL,
    scheme TEXT NOT NULL,
    public_key BYTEA NOT NULL,
    pinned_at BIGINT NOT NULL,
    PRIMARY KEY (platform, platform_id)
);
CREATE TABLE bans (account_id BIGINT PRIMARY KEY, banned_at BIGINT NOT NULL);
)sql"},
    {2, R"sql(
CREATE TABLE limiter_windows (
    key TEXT NOT NULL,
    window_start BIGINT NOT NULL,
    count INTEGER NOT NULL,
    expires_at BIGINT NOT NULL,
    PRIMARY KEY (key, window_start)
);
CREATE INDEX limiter_windows_by_expiry ON limiter_windows(expires_at);
)sql"},
    // The limiters' counts need no durability: a crash that loses them (PostgreSQL empties an
    // unlogged table in its recovery) only starts every window afresh. Unlogged, counting a
    // request writes no WAL and its commit waits for no disk flush.
    {3, R"sql(
ALTER TABLE limiter_windows SET UNLOGGED;
)sql"},
    // A score submission in one call (one round trip instead of five): the account's row lock
    // orders its submissions whichever server takes them; the score rule is checked against
    // its previous score; the signature is taken, and only if it was new is the score recorded
    // and each board's best raised (an equal score keeps its earlier place). Outcome 0 stored,
    // 1 replayed, 2 implausible; `allowed` is the highest value the rule allowed (null: no rule).
    {4, R"sql(
CREATE FUNCTION submit_score(p_account BIGINT, p_mode TEXT, p_value BIGINT, p_signature TEXT, p_now BIGINT,
                             p_week BIGINT, p_points_per_second FLOAT8, p_slack BIGINT,
                             OUT outcome INTEGER, OUT allowed FLOAT8)
LANGUAGE plpgsql AS $$
DECLARE
    created BIGINT;
    previous BIGINT;
    since BIGINT;
    score_id BIGINT;
BEGIN
    SELECT created_at INTO created FROM accounts WHERE id = p_account FOR UPDATE;
    allowed := NULL;
    IF p_points_per_second > 0 THEN
        SELECT value, submitted_at INTO previous, since FROM scores WHERE account_id = p_account
            ORDER BY id DESC LIMIT 1;
        previous := coalesce(previous, 0);
        since := coalesce(since, 0);
        IF since = 0 THEN
            since := coalesce(created, p_now);
        END IF;
        allowed := previous + (greatest(0, p_now - since) + p_slack) * p_points_per_second;
        IF p_value > allowed THEN
            outcome := 2;
            RETURN;
        END IF;
    END IF;
    INSERT INTO used_signatures(account_id, signature, seen_at) VALUES (p_account, p_signature, p_now)
        ON CONFLICT DO NOTHING;
    IF NOT FOUND THEN
        outcome := 1;
        RETURN;
    END IF;
    INSERT INTO scores(account_id, mode, value, submitted_at) VALUES (p_account, p_mode, p_value, p_now)
        RETURNING id INTO score_id;
    INSERT INTO best_scores(mode, period, account_id, value, reached)
        SELECT p_mode, period, p_account, p_value, score_id FROM (SELECT DISTINCT unnest(ARRAY[0, p_week]) AS period) p
        ON CONFLICT (mode, period, account_id) DO UPDATE SET value = excluded.value, reached = excluded.reached
        WHERE excluded.value > best_scores.value;
    outcome := 0;
END
$$;
)sql"},
    {5, R"sql(
CREATE TABLE analytics_batches (
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    device TEXT NOT NULL,
    batch BIGINT NOT NULL,
    received_at BIGINT NOT NULL,
    PRIMARY KEY (account_id, device, batch)
);
CREATE TABLE analytics_events (
    id BIGSERIAL PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    device TEXT NOT NULL,
    batch BIGINT NOT NULL,
    time TEXT NOT NULL,
    service TEXT NOT NULL,
    event TEXT NOT NULL,
    line TEXT NOT NULL
);
CREATE INDEX analytics_events_by_name ON analytics_events(service, event, id);
)sql"},
    // The score rule's slack is spent once: how far ahead of the pace an account's scores are is
    // kept, a score may take it up to the slack, and unclimbed time pays it back.
    {6, R"sql(
CREATE TABLE score_pace (
    account_id BIGINT PRIMARY KEY REFERENCES accounts(id),
    ahead FLOAT8 NOT NULL
);
CREATE OR REPLACE FUNCTION submit_score(p_account BIGINT, p_mode TEXT, p_value BIGINT, p_signature TEXT, p_now BIGINT,
                                        p_week BIGINT, p_points_per_second FLOAT8, p_slack BIGINT,
                                        OUT outcome INTEGER, OUT allowed FLOAT8)
LANGUAGE plpgsql AS $$
DECLARE
    created BIGINT;
    previous BIGINT;
    since BIGINT;
    elapsed FLOAT8;
    ahead_before FLOAT8;
    score_id BIGINT;
BEGIN
    SELECT created_at INTO created FROM accounts WHERE id = p_account FOR UPDATE;
    allowed := NULL;
    IF p_points_per_second > 0 THEN
        SELECT value, submitted_at INTO previous, since FROM scores WHERE account_id = p_account
            ORDER BY id DESC LIMIT 1;
        previous := coalesce(previous, 0);
        since := coalesce(since, 0);
        IF since = 0 THEN
            since := coalesce(created, p_now);
        END IF;
        SELECT ahead INTO ahead_before FROM score_pace WHERE account_id = p_account;
        ahead_before := coalesce(ahead_before, 0);
        elapsed := greatest(0, p_now - since);
        allowed := floor(previous + greatest(0, elapsed + p_slack - ahead_before) * p_points_per_second);
        IF p_value > allowed THEN
            outcome := 2;
            RETURN;
        END IF;
    END IF;
    INSERT INTO used_signatures(account_id, signature, seen_at) VALUES (p_account, p_signature, p_now)
        ON CONFLICT DO NOTHING;
    IF NOT FOUND THEN
        outcome := 1;
        RETURN;
    END IF;
    INSERT INTO scores(account_id, mode, value, submitted_at) VALUES (p_account, p_mode, p_value, p_now)
        RETURNING id INTO score_id;
    IF p_points_per_second > 0 THEN
        INSERT INTO score_pace(account_id, ahead)
            VALUES (p_account, greatest(0, ahead_before + (p_value - previous) / p_points_per_second - elapsed))
            ON CONFLICT (account_id) DO UPDATE SET ahead = excluded.ahead;
    END IF;
    INSERT INTO best_scores(mode, period, account_id, value, reached)
        SELECT p_mode, period, p_account, p_value, score_id FROM (SELECT DISTINCT unnest(ARRAY[0, p_week]) AS period) p
        ON CONFLICT (mode, period, account_id) DO UPDATE SET value = excluded.value, reached = excluded.reached
        WHERE excluded.value > best_scores.value;
    outcome := 0;
END
$$;
)sql"},
    // Expired analytics batches are removed oldest first, a bounded piece at a time.
    {7, R"sql(
CREATE INDEX analytics_batches_by_time ON analytics_batches(received_at);
)sql"},
    // Tokens note their last use: the lifetime runs from it, and an account's least recently
    // used token is the one ended when it holds too many.
    {8, R"sql(
ALTER TABLE tokens ADD COLUMN used_at BIGINT;
)sql"},
};

// Any constant of the application's own: servers starting together queue on it.
constexpr const char* migrationLock = "SELECT pg_advisory_xact_lock(7305551)";

// How many analytics events are held at most, from the index alone (see analyticsEventsHeld): two
// lookups, as one SELECT of both max(id) and min(id) would read the whole table in SQLite.
constexpr const char* analyticsEventsSpan =
    "SELECT coalesce((SELECT max(id) FROM analytics_events) - (SELECT min(id) FROM analytics_events) + 1, 0)";

// accountFrom() reads these by position, 0 to 6, so the two change together. A query using them
// has to name the accounts table `a`. accountForToken() appends its own columns, which therefore
// start at 7; a column added here would shift them.
constexpr const char* accountColumns =
    "SELECT a.id, a.name, a.name_chosen, a.changed_name, a.push_id, "
    "a.progress IS NOT NULL AND a.progress <> '', EXISTS (SELECT 1 FROM bans WHERE account_id = a.id) ";

// The name comes from a subquery per row, not a join: for a join the planner puts a cache of
// accounts in front of the accounts' index, sized for every row of the board rather than for
// the few the limit keeps, and making that cache cost 2.5 ms a read (0.15 ms without it).
// The limit is part of the text, one prepared statement per limit: as a parameter, its plan
// for any limit looks dearer than the plan for the limit given, so PostgreSQL planned the
// statement again on every read (`perf`: the planner on top of the database's profile).
std::string topScoresQuery(int limit) {
    // Banned accounts are left out before the limit counts, so they take no place: with bests of
    // 900 (banned), 800 and 700, a limit of 2 gives 800 and 700. `reached` holds the id of the
    // score row, so of two equal scores the one recorded first ranks higher. A negative limit
    // becomes 0, because PostgreSQL refuses a negative LIMIT.
    return "SELECT b.account_id, (SELECT a.name FROM accounts a WHERE a.id = b.account_id), b.value "
           "FROM best_scores b WHERE b.mode = $1 AND b.period = $2 "
           "AND NOT EXISTS (SELECT 1 FROM bans WHERE account_id = b.account_id) "
           "ORDER BY b.value DESC, b.reached LIMIT " +
           std::to_string(std::max(0, limit));
}

// Reads row 0 of a query that starts with accountColumns. The caller checks first that there is a
// row. The token times are not among these columns; only accountForToken() fills them in.
Account accountFrom(const PostgresResult& row) {
    Account account;
    account.id = row.integer(0, 0);
    account.name = row.text(0, 1);
    account.nameChosen = row.boolean(0, 2);
    account.changedName = static_cast<int>(row.integer(0, 3));
    account.pushId = row.text(0, 4);
    account.hasProgress = row.boolean(0, 5);
    account.banned = row.boolean(0, 6);
    return account;
}

// For the BYTEA columns (token hashes and public keys). Sent as text, the raw bytes would be
// parsed as PostgreSQL's written form of a bytea, where a backslash or a zero byte does not stand
// for itself.
PostgresValue bytes(const std::string& raw) { return PostgresValue::binary(raw); }

} // namespace

// The schema is migrated before the constructor returns, so no other method can meet a missing
// table. When the database cannot be reached or is newer than this server, the exception leaves
// the constructor and there is no store.
PostgresStore::PostgresStore(Options opts)
    : options(std::move(opts)), pool(options.url, options.connections, options.connectionWait) {
    migrate();
}

// All pending versions are applied in one transaction. PostgreSQL rolls back schema changes like
// any others, so a failing step leaves the database at the version it had, and the next start
// begins again from there.
void PostgresStore::migrate() {
    auto c = pool.lease();
    PostgresTransaction transaction(*c);
    // Taken before the version is read: a server that had to wait here then reads the version the
    // other one committed and finds nothing left to apply. The lock is tied to the transaction, so
    // commit and rollback both release it.
    c->exec(migrationLock);
    c->exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT "
            "NOT NULL)");
    // An empty table has no maximum; coalesce makes that version 0, from which every migration
    // runs.
    int64_t current = c->run("SELECT coalesce(max(version), 0) FROM schema_migrations").integer(0, 0);
    int64_t known = std::size(migrations);
    // An older server must not work on a schema it does not know. With eight migrations known
    // here, a database at version 9 stops the start.
    if (current > known)
        throw std::runtime_error("the database's schema is at version " + std::to_string(current) +
                                 ", newer than this server's " + std::to_string(known) +
                                 "; run a newer updraft-server");
    for (const Migration& migration : migrations) {
        // A database at version 5 skips the first five entries and runs 6, 7 and 8, noting each in
        // schema_migrations as it goes.
        if (migration.version <= current) continue;
        c->exec(migration.sql);
        c->run("INSERT INTO schema_migrations(version, applied_at) VALUES ($1, extract(epoch FROM now())::bigint)",
               {migration.version});
    }
    transaction.commit();
}

int PostgresStore::schemaVersion() {
    auto c = pool.lease();
    return static_cast<int>(c->run("SELECT coalesce(max(version), 0) FROM schema_migrations").integer(0, 0));
}

// Runs on the caller's connection, so inside a transaction it sees that transaction's own
// uncommitted changes; rename() and associate() rely on this to answer with the account as they
// leave it. Empty when there is no such account.
std::optional<Account> PostgresStore::loadAccount(PostgresConnection& c, int64_t accountId) {
    // Built once and kept, so the text stays the same from call to call and the connection finds
    // its prepared statement again.
    static const std::string sql = std::string(accountColumns) + "FROM accounts a WHERE a.id = $1";
    PostgresResult row = c.run(sql.c_str(), {accountId});
    if (row.rows() == 0) return std::nullopt;
    return accountFrom(row);
}

// Has to run inside the caller's transaction: the insert and the trimming to maxLiveTokens are two
// statements, and a caller that fails afterwards takes both back.
void PostgresStore::addToken(PostgresConnection& c, int64_t accountId, const TokenHash& token, int64_t now) {
    c.run("INSERT INTO tokens(hash, account_id, created_at) VALUES ($1, $2, $3)", {bytes(token), accountId, now});
    c.run("DELETE FROM tokens WHERE account_id = $1 AND id NOT IN (SELECT id FROM tokens WHERE account_id = $1 "
          "ORDER BY used_at IS NOT NULL DESC, used_at DESC, id DESC LIMIT $2)",
          {accountId, int64_t{maxLiveTokens}});
}

Account PostgresStore::createAccount(const std::string& name, const TokenHash& token, int64_t now) {
    auto c = pool.lease();
    // One statement: the account and its token are committed together or not at all.
    PostgresResult row = c->run("WITH made AS (INSERT INTO accounts(name, created_at) VALUES ($1, $2) RETURNING id) "
                                "INSERT INTO tokens(hash, account_id, created_at) SELECT $3, id, $2 FROM made "
                                "RETURNING account_id",
                                {name, now, bytes(token)});
    // Put together from the arguments and the returned id, without reading the row again. The
    // remaining fields keep the defaults of Account.
    Account account;
    account.id = row.integer(0, 0);
    account.name = name;
    return account;
}

// Finds the account by the token's hash and adds the token's own times. It refuses nothing itself:
// a banned account comes back with `banned` set, and an old token with its times, for the caller
// to judge. Empty when no such token is stored, for instance after revokeTokens().
std::optional<Account> PostgresStore::accountForToken(const TokenHash& token) {
    auto c = pool.lease();
    static const std::string sql = std::string(accountColumns) +
                                   ", t.created_at, coalesce(t.used_at, 0) "
                                   "FROM tokens t JOIN accounts a ON a.id = t.account_id WHERE t.hash = $1";
    PostgresResult row = c->run(sql.c_str(), {bytes(token)});
    if (row.rows() == 0) return std::nullopt;
    Account account = accountFrom(row);
    account.tokenIssuedAt = row.integer(0, 7);
    // 0 stands for a token that was never used, whose used_at is still null.
    account.tokenUsedAt = row.integer(0, 8);
    return account;
}

// False when the token no longer exists, for instance when it was revoked between the lookup and
// this call. Nothing is inserted then, so a late touch cannot bring a token back.
bool PostgresStore::touchToken(const TokenHash& token, int64_t now) {
    auto c = pool.lease();
    return c->run("UPDATE tokens SET used_at = $2 WHERE hash = $1", {bytes(token), now}).affected() > 0;
}

// Compares a proof with the key pinned to an identity. Unpinned means that no key is stored yet,
// whether or not there is a proof; what follows from that is left to the caller. It only reads,
// and the pinning itself is done by pinKey().
PostgresStore::KeyCheck PostgresStore::checkKey(PostgresConnection& c, const std::string& platform,
                                                const std::string& platformId,
                                                const std::optional<IdentityKey>& proof) {
    // The comparison is made in the database, so the stored key never travels here. Without a
    // proof the bound scheme and key are placeholders, and the comparison's result is not looked
    // at.
    PostgresResult row = c.run(
        "SELECT scheme = $3 AND public_key = $4 FROM identity_keys "
        "WHERE platform = $1 AND platform_id = $2",
        {platform, platformId, proof ? proof->scheme : std::string(), bytes(proof ? proof->publicKey : std::string())});
    if (row.rows() == 0) return KeyCheck::Unpinned;
    // Once a key is pinned, a request that brings no proof at all is refused too; otherwise
    // leaving the proof out would get past the pin.
    if (!proof) return KeyCheck::Refused;
    // A platform that vouches for its players needs no pin; a pinned identity keeps its key.
    if (proof->publicKey.empty()) return KeyCheck::Matches;
    return row.boolean(0, 0) ? KeyCheck::Matches : KeyCheck::Refused;
}

void PostgresStore::pinKey(PostgresConnection& c, const std::string& platform, const std::string& platformId,
                           const IdentityKey& key, int64_t now) {
    // A proof without a key of its own leaves the identity unpinned, so a later proof that has one
    // can still pin it. An existing pin is never overwritten: of two first proofs arriving
    // together, the one stored first stays.
    if (key.publicKey.empty()) return;
    c.run("INSERT INTO identity_keys(platform, platform_id, scheme, public_key, pinned_at) "
          "VALUES ($1, $2, $3, $4, $5) ON CONFLICT DO NOTHING",
          {platform, platformId, key.scheme, bytes(key.publicKey), now});
}

// Signs a device in to the account its platform identity is tied to, by adding a new token to that
// account. Key check, pin and token share one transaction, so a refusal or an exception leaves
// nothing behind.
RetrieveResult PostgresStore::retrieve(const std::string& platform, const std::string& platformId,
                                       const std::optional<IdentityKey>& proof, const TokenHash& token, int64_t now) {
    auto c = pool.lease();
    PostgresTransaction transaction(*c);
    RetrieveResult result;
    // FOR UPDATE holds the identity's row until the transaction ends, so the identity cannot be
    // moved to another account or unlinked between this lookup and the new token.
    PostgresResult owner = c->run("SELECT account_id FROM identities WHERE platform = $1 AND platform_id = $2 "
                                  "FOR UPDATE",
                                  {platform, platformId});
    // An identity nobody has tied is not an error: the result goes back with its defaults, and no
    // account is created.
    if (owner.rows() == 0) return result;
    int64_t accountId = owner.integer(0, 0);
    KeyCheck check = checkKey(*c, platform, platformId, proof);
    if (check == KeyCheck::Refused) {
        result.outcome = RetrieveOutcome::KeyRefused;
        return result;
    }
    // An identity tied before proofs existed takes the key of its first proof.
    if (check == KeyCheck::Unpinned && proof) pinKey(*c, platform, platformId, *proof, now);
    addToken(*c, accountId, token, now);
    std::optional<Account> account = loadAccount(*c, accountId);
    if (!account) throw std::runtime_error("retrieve: the account vanished");
    transaction.commit();
    result.outcome = RetrieveOutcome::Found;
    result.account = *account;
    return result;
}

// Ties the identity to the requesting account and gives that account its new token. The steps are
// separate statements, so it needs the transaction that associate() holds.
void PostgresStore::tieIdentity(PostgresConnection& c, const AssociationRequest& request) {
    // An account holds at most one identity of each platform.
    c.run("DELETE FROM identities WHERE account_id = $1 AND platform = $2 AND platform_id <> $3",
          {request.accountId, request.platform, request.platformId});
    // The primary key allows one row per identity, so for an identity that belongs to another
    // account the insert turns into an update that moves it. The other account itself, with its
    // scores and progress, stays as it is.
    c.run("INSERT INTO identities(platform, platform_id, account_id) VALUES ($1, $2, $3) "
          "ON CONFLICT (platform, platform_id) DO UPDATE SET account_id = excluded.account_id",
          {request.platform, request.platformId, request.accountId});
    // The name sent along fills in only a name the player has not chosen yet. Doing so marks it as
    // chosen, so a later different name counts as the one change that rename() allows.
    if (!request.name.empty())
        c.run("UPDATE accounts SET name = $2, name_chosen = true WHERE id = $1 AND NOT name_chosen",
              {request.accountId, request.name});
    // The token goes to the requesting account here; when the player switches to the existing
    // account instead, associate() adds it to that one and does not call this method.
    addToken(c, request.accountId, request.newToken, request.now);
}

// Ties an identity to an account, or reports a conflict when it already belongs to another account
// that has progress. An unstated origin is settled over two calls: the first records a prompt and
// answers Conflict, and a repeat before the prompt expires counts as the player's answer. A
// conflict is committed like a success, since the prompt has to outlast this call.
AssociationResult PostgresStore::associate(const AssociationRequest& request) {
    auto c = pool.lease();
    PostgresTransaction transaction(*c);
    // One association of an identity at a time, across every server, whether or not it is tied yet.
    c->run("SELECT pg_advisory_xact_lock(hashtextextended($1 || ':' || $2, 0))",
           {request.platform, request.platformId});
    AssociationResult result;
    // Checked after the lock is held, so that two first associations of one identity cannot both
    // find it unpinned and go on with different keys.
    KeyCheck check = checkKey(*c, request.platform, request.platformId, request.proof);
    if (check == KeyCheck::Refused) {
        result.outcome = AssociationOutcome::KeyRefused;
        return result;
    }
    std::optional<int64_t> owner;
    {
        PostgresResult row = c->run("SELECT account_id FROM identities WHERE platform = $1 AND platform_id = $2",
                                    {request.platform, request.platformId});
        if (row.rows() > 0) owner = row.integer(0, 0);
    }
    std::optional<Account> ownerAccount;
    // Loaded only when the identity belongs to somebody else. No owner and the requester as owner
    // both leave this empty, and the identity is then tied without a question.
    if (owner && *owner != request.accountId) ownerAccount = loadAccount(*c, *owner);

    // An owner without progress has nothing saved to lose, so the identity moves over without
    // asking.
    if (!ownerAccount || !ownerAccount->hasProgress) {
        tieIdentity(*c, request);
        result.outcome = AssociationOutcome::Associated;
    } else {
        // A player who decided explicitly needs no earlier prompt.
        bool asked = request.origin == AssociationOrigin::Player;
        if (request.origin == AssociationOrigin::Unstated) {
            PostgresResult prompt = c->run("SELECT expires_at FROM association_prompts "
                                           "WHERE account_id = $1 AND platform = $2 AND platform_id = $3",
                                           {request.accountId, request.platform, request.platformId});
            // The prompt must still be running. Asked at 1000 with promptSeconds of 300, it
            // expires at 1300: a repeat at 1299 counts as the answer, one at 1300 is asked again.
            asked = prompt.rows() > 0 && prompt.integer(0, 0) > request.now;
        }
        // An automatic attempt reports the conflict without recording a prompt. If it recorded
        // one, the next unstated request would pass for an answer to a question the player never
        // saw.
        if (request.origin == AssociationOrigin::Automatic) {
            result.outcome = AssociationOutcome::Conflict;
        } else if (!asked) {
            // One row per account and identity; asking again only moves the expiry on.
            c->run("INSERT INTO association_prompts(account_id, platform, platform_id, expires_at) "
                   "VALUES ($1, $2, $3, $4) ON CONFLICT (account_id, platform, platform_id) "
                   "DO UPDATE SET expires_at = excluded.expires_at",
                   {request.accountId, request.platform, request.platformId, request.now + request.promptSeconds});
            result.outcome = AssociationOutcome::Conflict;
        } else {
            // The answer uses the prompt up, so a later conflict over the same identity has to be
            // asked anew.
            c->run("DELETE FROM association_prompts WHERE account_id = $1 AND platform = $2 AND platform_id = $3",
                   {request.accountId, request.platform, request.platformId});
            // The player keeps the account the identity already belongs to: the identity is not
            // moved, and the new token opens that account. In the other branch the identity moves
            // to the requesting account, and the progress stored there is the one that goes on.
            if (request.replace == Replace::FromBackend) {
                addToken(*c, ownerAccount->id, request.newToken, request.now);
                result.outcome = AssociationOutcome::SwitchedToExisting;
            } else {
                tieIdentity(*c, request);
                result.outcome = AssociationOutcome::Associated;
            }
        }
    }
    // Pinned only once the association goes through. After a conflict nothing is decided yet, and
    // a key pinned then would bind an identity that still belongs to the other account.
    if (result.outcome != AssociationOutcome::Conflict && check == KeyCheck::Unpinned && request.proof)
        pinKey(*c, request.platform, request.platformId, *request.proof, request.now);
    // The answer describes the account the device ends up with: the existing owner after a switch,
    // otherwise the requester, also after a conflict.
    int64_t endsWith = result.outcome == AssociationOutcome::SwitchedToExisting ? ownerAccount->id : request.accountId;
    std::optional<Account> account = loadAccount(*c, endsWith);
    if (!account) throw std::runtime_error("associate: the account vanished");
    result.account = *account;
    transaction.commit();
    return result;
}

// A player may choose a name once and change it once. From a given name, "Ada" is the choice,
// "Bea" after it the change (changed_name becomes 1), and "Cleo" is then answered with
// AlreadyRenamed and leaves "Bea" in place.
RenameResult PostgresStore::rename(int64_t accountId, const std::string& name) {
    auto c = pool.lease();
    PostgresTransaction transaction(*c);
    // Locks the account's row before it is read. Without the lock two renames at once could both
    // read changed_name as 0 and both go through.
    c->run("SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE", {accountId});
    std::optional<Account> account = loadAccount(*c, accountId);
    if (!account) throw std::runtime_error("rename: no such account");
    RenameResult result;
    if (account->name == name) {
        result.outcome = RenameOutcome::Unchanged;
        // Asking for the name one already has accepts it as chosen. It does not use up the one
        // change, but the next different name will.
        c->run("UPDATE accounts SET name_chosen = true WHERE id = $1", {accountId});
    } else if (!account->nameChosen) {
        result.outcome = RenameOutcome::Renamed;
        c->run("UPDATE accounts SET name = $2, name_chosen = true WHERE id = $1", {accountId, name});
    } else if (account->changedName == 0) {
        result.outcome = RenameOutcome::Renamed;
        c->run("UPDATE accounts SET name = $2, changed_name = 1 WHERE id = $1", {accountId, name});
    } else {
        result.outcome = RenameOutcome::AlreadyRenamed;
    }
    // Read again after the update, inside the same transaction, so the answer carries the new name
    // and flags. The row is locked and was found above, so there is an account to dereference.
    result.account = *loadAccount(*c, accountId);
    transaction.commit();
    return result;
}

void PostgresStore::setPushId(int64_t accountId, const std::string& pushId) {
    auto c = pool.lease();
    c->run("UPDATE accounts SET push_id = $2 WHERE id = $1", {accountId, pushId});
}

// Deletes signatures older than the retention time, at most once a minute in this process. The
// shorter the retention, the sooner an old signed request would be accepted again.
void PostgresStore::pruneSignatures(PostgresConnection& c, int64_t now) {
    int64_t pruned = lastSignaturePrune.load();
    // Of several threads that find the minute over, the exchange lets one through, and the others
    // go on without waiting. After a prune at 1000, a call at 1059 does nothing and one at 1060
    // prunes.
    if (now - pruned >= 60 && lastSignaturePrune.compare_exchange_strong(pruned, now))
        c.run("DELETE FROM used_signatures WHERE seen_at < $1", {now - options.signatureRetentionSeconds});
}

// True when the signature is new for this account. The primary key decides: a second insert of the
// same signature waits for the first one's transaction, then changes no row if that committed and
// succeeds if it rolled back.
bool PostgresStore::rememberSignature(PostgresConnection& c, int64_t accountId, const std::string& signature,
                                      int64_t now) {
    pruneSignatures(c, now);
    return c.run("INSERT INTO used_signatures(account_id, signature, seen_at) VALUES ($1, $2, $3) "
                 "ON CONFLICT DO NOTHING",
                 {accountId, signature, now})
               .affected() == 1;
}

// The submit_score function in the database does the checking and storing. Worked through with a
// last score of 1000, 60 seconds since it, slack 30, 10 seconds already ahead and 5 points per
// second: allowed is 1000 + (60 + 30 - 10) * 5 = 1400. Storing 1400 leaves the account 10 + 400 /
// 5 - 60 = 30 seconds ahead, so the slack is used up.
ScoreWrite PostgresStore::submitScore(int64_t accountId, const std::string& mode, int64_t value, int64_t weekStart,
                                      const std::string& signature, int64_t now, const ScoreRule& rule) {
    auto c = pool.lease();
    pruneSignatures(*c, now);
    char pointsPerSecond[32];
    // 17 significant digits bring a double through text and back unchanged; fewer could shift the
    // limit the rule allows. A rate of 0 or less switches the rule off in the function.
    std::snprintf(pointsPerSecond, sizeof pointsPerSecond, "%.17g", rule.pointsPerSecond);
    // One statement, its own transaction: committed (and on disk) before it returns.
    PostgresResult result = c->run(
        "SELECT outcome, allowed FROM submit_score($1::bigint, $2::text, $3::bigint, $4::text, $5::bigint, "
        "$6::bigint, $7::float8, $8::bigint)",
        {accountId, mode, value, signature, now, weekStart, std::string_view(pointsPerSecond), rule.slackSeconds});
    ScoreWrite write;
    // Null means that no rule was applied, and write.allowed then keeps its default.
    if (!result.isNull(0, 1)) {
        double allowed = std::strtod(result.text(0, 1).c_str(), nullptr);
        // Converting a double beyond the range of int64_t is undefined, so a huge allowance is
        // capped. The bound of 9e18 lies a little below the largest int64_t, about 9.22e18, and so
        // is not touched by rounding.
        write.allowed = allowed >= 9e18 ? INT64_MAX : static_cast<int64_t>(allowed);
    }
    // The numbers are those the SQL function sets; a new outcome there needs a case here. An
    // unknown one throws, so that it cannot pass for a stored score.
    switch (result.integer(0, 0)) {
    case 0: write.outcome = SignedWrite::Stored; break;
    case 1: write.outcome = SignedWrite::Replayed; break;
    case 2: write.outcome = SignedWrite::Implausible; break;
    default: throw std::runtime_error("submit_score: an outcome this server does not know");
    }
    return write;
}

SignedWrite PostgresStore::saveProgress(int64_t accountId, const std::string& progressJson,
                                        const std::string& signature, int64_t now) {
    auto c = pool.lease();
    PostgresTransaction transaction(*c);
    // The signature and the progress are committed together. If the update fails, the signature is
    // rolled back with it, and the same request can be sent again without being taken for a
    // replay.
    if (!rememberSignature(*c, accountId, signature, now)) return SignedWrite::Replayed;
    c->run("UPDATE accounts SET progress = $2, progress_saved_at = $3 WHERE id = $1", {accountId, progressJson, now});
    transaction.commit();
    return SignedWrite::Stored;
}

// Rows come in rank order, best first, and may be fewer than the limit. The names are read with
// them, so a renamed player shows the new name on the next read.
std::vector<BoardRow> PostgresStore::topScores(const std::string& mode, int64_t period, int limit) {
    auto c = pool.lease();
    PostgresResult rows = c->run(topScoresQuery(limit).c_str(), {mode, period});
    std::vector<BoardRow> board;
    for (int i = 0; i < rows.rows(); ++i) board.push_back({rows.integer(i, 0), rows.text(i, 1), rows.integer(i, 2)});
    return board;
}

// Returns the planner's plan for the query topScores() runs, one line per row. Both build it with
// topScoresQuery(), so the plan belongs to the real text; EXPLAIN alone does not execute it.
std::string PostgresStore::explainTopScores(const std::string& mode, int64_t period, int limit) {
    auto c = pool.lease();
    // The planner chooses by table statistics. Right after a bulk load they may be missing or
    // stale, and the plan would then say little about a running server.
    c->exec("ANALYZE best_scores; ANALYZE accounts; ANALYZE bans");
    PostgresResult rows = c->run(("EXPLAIN " + topScoresQuery(limit)).c_str(), {mode, period});
    std::string plan;
    for (int i = 0; i < rows.rows(); ++i) plan += rows.text(i, 0) + "\n";
    return plan;
}

std::optional<std::string> PostgresStore::progress(int64_t accountId) {
    auto c = pool.lease();
    PostgresResult row = c->run("SELECT progress FROM accounts WHERE id = $1", {accountId});
    // An unknown account and an account that has never saved both answer with nothing; a caller
    // cannot tell them apart here.
    if (row.rows() == 0 || row.isNull(0, 0)) return std::nullopt;
    return row.text(0, 0);
}

std::vector<ConfigEntry> PostgresStore::config() {
    auto c = pool.lease();
    PostgresResult rows = c->run("SELECT key, value FROM config ORDER BY key");
    std::vector<ConfigEntry> entries;
    for (int i = 0; i < rows.rows(); ++i) entries.push_back({rows.text(i, 0), rows.text(i, 1)});
    return entries;
}

void PostgresStore::setConfig(const std::string& key, const std::string& value) {
    auto c = pool.lease();
    c->run("INSERT INTO config(key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
           {key, value});
}

// False when there was no such key. The initial settings are inserted by migration 1 only, so a
// removed one does not come back at the next start.
bool PostgresStore::removeConfig(const std::string& key) {
    auto c = pool.lease();
    return c->run("DELETE FROM config WHERE key = $1", {key}).affected() > 0;
}

// Clears the score history, the board entries and the pace together. With no score left,
// submit_score measures the next one from 0 points and from the account's creation. Used
// signatures stay, so an old submission sent again is still a replay for as long as its signature
// is kept.
int PostgresStore::removeScores(int64_t accountId) {
    auto c = pool.lease();
    PostgresTransaction transaction(*c);
    int removed = c->run("DELETE FROM scores WHERE account_id = $1", {accountId}).affected();
    // Both tables hold the same scores, so the counts are not added up: 5 recorded scores with 2
    // board entries answer 5. If only board entries are left, their number is answered, and 0
    // means there was nothing to remove.
    removed = std::max(removed, c->run("DELETE FROM best_scores WHERE account_id = $1", {accountId}).affected());
    c->run("DELETE FROM score_pace WHERE account_id = $1", {accountId});
    transaction.commit();
    return removed;
}

bool PostgresStore::setBanned(int64_t accountId, bool banned, int64_t now) {
    auto c = pool.lease();
    PostgresTransaction transaction(*c);
    // The bans table has no foreign key to accounts, so without this check an unknown id would get
    // a ban row of its own.
    if (!loadAccount(*c, accountId)) return false;
    // True only if the state really changed. Banning an already banned account answers false and
    // keeps the time of the first ban.
    bool changed = banned ? c->run("INSERT INTO bans(account_id, banned_at) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                                   {accountId, now})
                                    .affected() > 0
                          : c->run("DELETE FROM bans WHERE account_id = $1", {accountId}).affected() > 0;
    transaction.commit();
    return changed;
}

// Ends every session of the account; its identities stay tied, so the player can still get a new
// token through retrieve(). Answers how many tokens there were.
int PostgresStore::revokeTokens(int64_t accountId) {
    auto c = pool.lease();
    return c->run("DELETE FROM tokens WHERE account_id = $1", {accountId}).affected();
}

// Removes the tie and the pinned key together. If the key stayed behind, the identity could later
// be tied again only with the old key; without it, the next proof pins afresh.
bool PostgresStore::unlinkIdentity(const std::string& platform, const std::string& platformId) {
    auto c = pool.lease();
    PostgresTransaction transaction(*c);
    bool unlinked =
        c->run("DELETE FROM identities WHERE platform = $1 AND platform_id = $2", {platform, platformId}).affected() >
        0;
    // The delete stands on the left of the || so that it always runs. With `unlinked` first, a
    // removed tie would cut the expression short and leave the key in place.
    unlinked = c->run("DELETE FROM identity_keys WHERE platform = $1 AND platform_id = $2", {platform, platformId})
                       .affected() > 0 ||
               unlinked;
    transaction.commit();
    return unlinked;
}

// Stores a batch of events once, however often it is sent. The row in analytics_batches is the
// mark of a stored batch and commits together with the events, so a batch is never marked without
// them.
BatchWrite PostgresStore::addAnalyticsBatch(const AnalyticsBatch& batch) {
    auto c = pool.lease();
    PostgresTransaction transaction(*c);
    // A batch number seen before (from any server) is acknowledged and changes nothing.
    if (c->run("INSERT INTO analytics_batches(account_id, device, batch, received_at) VALUES ($1, $2, $3, $4) "
               "ON CONFLICT DO NOTHING",
               {batch.accountId, batch.device, batch.batch, batch.now})
            .affected() == 0)
        return BatchWrite::AlreadyStored;
    // Returning here rolls back the batch's mark as well, so the same batch can be sent again once
    // there is room. With a cap of 1000 and 990 events held, 10 records still fit and 11 answer
    // Full. A cap of 0 or less means no limit.
    if (batch.eventCap > 0 &&
        c->run(analyticsEventsSpan).integer(0, 0) + static_cast<int64_t>(batch.records.size()) > batch.eventCap)
        return BatchWrite::Full;
    // Inserted in the order they were sent: ids rise with it, and analyticsLines() sorts by id.
    for (const AnalyticsRecord& record : batch.records)
        c->run("INSERT INTO analytics_events(account_id, device, batch, time, service, event, line) "
               "VALUES ($1, $2, $3, $4, $5, $6, $7)",
               {batch.accountId, batch.device, batch.batch, record.time, record.service, record.event, record.line});
    transaction.commit();
    return BatchWrite::Stored;
}

std::vector<std::string> PostgresStore::analyticsLines(const std::string& service, const std::string& event) {
    auto c = pool.lease();
    PostgresResult rows =
        c->run("SELECT line FROM analytics_events WHERE service = $1 AND event = $2 ORDER BY id", {service, event});
    std::vector<std::string> lines;
    for (int i = 0; i < rows.rows(); ++i) lines.push_back(rows.text(i, 0));
    return lines;
}

// An upper bound, not a count: the distance from the lowest to the highest id. Ids 5, 6 and 9 give
// 9 - 5 + 1 = 5 for three events, since deleted rows and rolled-back inserts leave gaps. An empty
// table gives 0.
int64_t PostgresStore::analyticsEventsHeld() {
    auto c = pool.lease();
    return c->run(analyticsEventsSpan).integer(0, 0);
}

// Removes one bounded piece per call and answers how many rows went, events and batches together,
// so up to twice the limit. The two deletes commit separately; if the second fails, the events
// removed by the first stay removed.
int PostgresStore::removeAnalyticsBefore(int64_t receivedBefore, int limit) {
    auto c = pool.lease();
    // Looks only at the `limit` events with the lowest ids and deletes those whose batch was
    // received before the given time. The events carry no receipt time of their own, so it comes
    // from the batch row.
    int removed =
        c->run("DELETE FROM analytics_events WHERE id IN (SELECT e.id FROM (SELECT id, account_id, device, batch "
               "FROM analytics_events ORDER BY id LIMIT $2) e JOIN analytics_batches b ON b.account_id = e.account_id "
               "AND b.device = e.device AND b.batch = e.batch WHERE b.received_at < $1)",
               {receivedBefore, static_cast<int64_t>(limit)})
            .affected();
    // Batch rows are kept longer than their events by analyticsBatchGraceSeconds. A batch sent
    // again within that time still meets its mark and is not stored a second time.
    return removed +
           c->run("DELETE FROM analytics_batches WHERE (account_id, device, batch) IN (SELECT account_id, "
                  "device, batch FROM analytics_batches WHERE received_at < $1 ORDER BY received_at LIMIT $2)",
                  {receivedBefore - analyticsBatchGraceSeconds, static_cast<int64_t>(limit)})
               .affected();
}

bool PostgresStore::canWrite() {
    // On a connection of its own, not the pool's, and without writing: a server whose
    // connections are all busy with requests is loaded, not broken, and must stay in the load
    // balancer's rotation; a durable write per check would cost a disk flush several times a
    // second on every server. A database that is down, starting up or read-only (a standby)
    // cannot take writes.
    std::lock_guard guard(readinessLock);
    // The second round is for a connection that broke since the last check. A query that answers
    // false returns at once; only an exception leads to another try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            // A connection from before a database restart fails once; a new one tells the truth.
            if (!readiness || attempt > 0) readiness = std::make_unique<PostgresConnection>(options.url);
            return readiness->run("SELECT NOT pg_is_in_recovery() AND current_setting('transaction_read_only') = 'off'")
                .boolean(0, 0);
        } catch (const std::exception&) {
            // Dropped so that the next round, or the next call after two failures, opens a new
            // connection and does not ask the broken one again.
            readiness.reset();
        }
    }
    return false;
}

int64_t PostgresStore::windowCount(const std::string& key, int64_t windowStart) {
    auto c = pool.lease();
    PostgresResult row =
        c->run("SELECT count FROM limiter_windows WHERE key = $1 AND window_start = $2", {key, windowStart});
    // A window without a row has counted nothing yet. Reading creates no row.
    return row.rows() > 0 ? row.integer(0, 0) : 0;
}

// Counts one event without any limit, so the count may rise past what takeFromWindow() would
// allow. The first event of a window creates the row and sets its expiry; later ones only raise
// the count.
void PostgresStore::addToWindow(const std::string& key, int64_t windowStart, int64_t expiresAt) {
    auto c = pool.lease();
    int64_t pruned = lastWindowPrune.load();
    // Expired windows are swept at most once per 60 seconds of window time in this process, and
    // the thread that wins the exchange does it. takeFromWindow() shares the same mark, so the two
    // do not sweep twice.
    if (windowStart - pruned >= 60 && lastWindowPrune.compare_exchange_strong(pruned, windowStart))
        c->run("DELETE FROM limiter_windows WHERE expires_at < $1", {windowStart});
    c->run("INSERT INTO limiter_windows(key, window_start, count, expires_at) VALUES ($1, $2, 1, $3) "
           "ON CONFLICT (key, window_start) DO UPDATE SET count = limiter_windows.count + 1",
           {key, windowStart, expiresAt});
}

// Counts an event only if the window still has room. With a limit of 3, three calls bring the
// count to 1, 2 and 3 and answer true; on the fourth the WHERE holds the update back, no row is
// returned, and the answer is false with the count still at 3.
bool PostgresStore::takeFromWindow(const std::string& key, int64_t windowStart, int limit, int64_t expiresAt) {
    // The limit is tested only when the row already exists; the first insert of a window would go
    // through even with a limit of 0.
    if (limit <= 0) return false;
    auto c = pool.lease();
    int64_t pruned = lastWindowPrune.load();
    if (windowStart - pruned >= 60 && lastWindowPrune.compare_exchange_strong(pruned, windowStart))
        c->run("DELETE FROM limiter_windows WHERE expires_at < $1", {windowStart});
    // One statement: two servers taking the last event of a window cannot both get it.
    return c->run("INSERT INTO limiter_windows(key, window_start, count, expires_at) VALUES ($1, $2, 1, $4) "
                  "ON CONFLICT (key, window_start) DO UPDATE SET count = limiter_windows.count + 1 "
                  "WHERE limiter_windows.count < $3 RETURNING count",
                  {key, windowStart, limit, expiresAt})
               .rows() > 0;
}

// Fills the database with made-up players and scores for load tests. Everything is built by SQL on
// the server side in one transaction, so a failed run leaves no half-filled tables.
void PostgresStore::seedForLoad(int players, int scores, const std::vector<TokenHash>& tokenHashes, int64_t weekStart,
                                int64_t now, uint64_t seed) {
    auto c = pool.lease();
    PostgresTransaction transaction(*c);
    // setseed takes a number from -1 to 1, so the seed is cut to 32 bits and divided by 2^32,
    // which gives 0 up to just below 1. It applies to this session, so the random() calls below
    // must run on the same connection.
    c->run("SELECT setseed($1::float8 / 4294967296.0)", {static_cast<int64_t>(seed % 4294967296ULL)});
    // Only the lowest new id is returned. What follows takes the accounts to be numbered from it
    // without gaps, so no other accounts should be created meanwhile.
    int64_t firstId = c->run("WITH made AS (INSERT INTO accounts(name, name_chosen, created_at) "
                             "SELECT 'Pilot ' || (100000 + i), true, $2 FROM generate_series(0, $1 - 1) i "
                             "RETURNING id) SELECT min(id) FROM made",
                             {players, now})
                          .integer(0, 0);
    // The first hash belongs to the first account, the second to the next, and so on. Hashes
    // beyond the number of players are ignored, and players beyond the number of hashes get no
    // token.
    for (size_t i = 0; i < tokenHashes.size() && i < static_cast<size_t>(players); ++i)
        addToken(*c, firstId + static_cast<int64_t>(i), tokenHashes[i], now);
    // A quarter of the scores this week, the rest the week before; a best per account and period.
    c->run("CREATE TEMP TABLE seeded ON COMMIT DROP AS "
           "SELECT $1 + floor(random() * $2)::bigint AS account_id, 1 + floor(random() * 100000)::bigint AS value, "
           "i % 4 = 0 AS this_week FROM generate_series(0, $3 - 1) i",
           {firstId, players, scores});
    // Times lie clearly inside their week: with a week starting at 1000000, this week's scores are
    // dated 1000060 and the others a day before the start, 913600.
    c->run("INSERT INTO scores(account_id, mode, value, submitted_at) "
           "SELECT account_id, 'single', value, CASE WHEN this_week THEN $1 + 60 ELSE $1 - 86400 END FROM seeded",
           {weekStart});
    // Each score counts for two boards, the all-time one (period 0) and its week's, where the week
    // before is 604800 seconds earlier. `reached` is 0 for all of them, so seeded players with
    // equal scores have no order among themselves.
    c->run("INSERT INTO best_scores(mode, period, account_id, value, reached) "
           "SELECT 'single', period, account_id, max(value), 0 FROM ("
           "SELECT account_id, value, 0::bigint AS period FROM seeded UNION ALL "
           "SELECT account_id, value, CASE WHEN this_week THEN $1 ELSE $1 - 604800 END FROM seeded) s "
           "GROUP BY period, account_id "
           "ON CONFLICT (mode, period, account_id) DO UPDATE SET value = greatest(best_scores.value, excluded.value)",
           {weekStart});
    transaction.commit();
    // Fresh statistics, so that the first queries of a load test are planned for the filled tables
    // and not for the empty ones.
    c->exec("ANALYZE");
}

} // namespace updraft::server
