/*
 * Turns the server's command-line words into one CommandLine value, or into a single message
 * saying why they can't be used. The parser walks the arguments once from left to right; two small
 * lambdas fetch a flag's value and read it as a number, and each branch stores the result in the
 * options. Rules that involve two flags are tested after the walk, so the order in which flags are
 * given doesn't matter to them. Nothing is opened, started or changed here: admin commands are
 * only recorded for the caller. The help text is a separate literal that no code ties to the
 * parser, so a new flag, limit or default has to be written in both.
 */
#include "CommandLine.h"

#include "server/api/FieldRules.h"

#include <algorithm>
#include <chrono>

namespace updraft::server {

// The text is a raw string literal, so line breaks, quotes and indentation come out exactly as
// typed. It begins right after the opening parenthesis to avoid a blank first line. A closing
// parenthesis directly followed by a double quote would end the literal early, so the help must
// not contain that pair.
std::string usage() {
    return R"(usage: updraft-server [flags]

Serves the game service API. Plain HTTP on loopback unless a certificate and key are given.

  --database FILE        SQLite file of the store (created if missing; default server.sqlite);
                         a damaged or empty file is refused
  --create-store         make a new store in an existing empty file
  --store KIND           sqlite (default): one server on one file; postgres: several servers
                         share one PostgreSQL database (accounts, scores, replay memory, limits)
  --database-url URL     the PostgreSQL database (libpq form, e.g. postgresql://user@host/db);
                         without it $UPDRAFT_SERVER_DATABASE_URL, which keeps a password out of
                         the process list
  --database-connections N
                         connections this server keeps to PostgreSQL (default 16)
  --host ADDRESS         address to listen on (default 127.0.0.1)
  --port N               port to listen on; 0 picks a free one (default 8787)
  --cert FILE --key FILE serve HTTPS with this PEM certificate chain and private key
  --signing-key-file F   file whose first line is the request signing key; without it the key
                         is $UPDRAFT_SERVER_SIGNING_KEY, else the game's local default
  --promo-dir DIR        serve the promotion folder DIR read-only under /promo/ (the list of
                         promoted games, global.json, and <game>/video/ and <game>/image/)
  --web-root DIR         serve the game's web build in DIR (its updraft.html at /, its other
                         files by name, X.br or X.gz beside X when the browser takes them); its
                         page learns the signing key from GET /api/v1/web/config
  --threads N            event-loop threads that serve every connection (default 4)
  --write-threads N      threads for the requests that may wait for a write, and with
                         --store postgres for every request that reads it too (default 64)
  --header-timeout S     seconds a request may take to arrive once it starts (default 10)
  --idle-timeout S       seconds a kept-alive connection may wait for its next request (default 30)
  --write-timeout S      seconds an answer may go without a byte taken by its client (default 10)
  --max-connections-per-address N
                         connections one address (an IPv6 /64) may hold open (default 256;
                         trusted proxies are exempt)
  --max-connections N    connections open at once in all (default 20000)
  --trusted-proxy ADDR   a load balancer whose X-Forwarded-For names the client (repeatable)
  --drain-seconds S      on SIGTERM, how long requests in progress may take to finish (default 10)
  --no-access-log        no line per request on standard output
  --durability MODE      normal: an answered write survives the server being killed (default);
                         full: it also survives a power cut, at one disk flush per write
  --batch-size N         SQLite: writes committed together at most (group commit; default 256,
                         1 commits each write alone)
  --batch-wait-us N      SQLite: microseconds the writer holds a batch open for more writes once
                         one waits (default 0: only the writes queued meanwhile join it)
  --failed-auth-limit N  failed authentications (unknown tokens, bad identity proofs) per address,
                         and bad signatures per account, in a minute before 429 (default 30)
  --signup-limit N       anonymous accounts per address and hour (default 60)
  --score-limit N        scores per account and minute (default 12)
  --analytics-address-limit N
                         analytics batches per address and minute (default 60)
  --analytics-event-cap N
                         analytics events the store holds at most; past it new batches are
                         refused with 507 and the game sends them again later (default 5000000,
                         0: no cap)
  --analytics-retention-days N
                         remove analytics events received more than N days ago (default 90,
                         0: keep them)
  --progress-limit N     progress saves per account and minute (default 30)
  --signin-identity-limit N
                         sign-ins (account retrievals with a valid proof) per identity and hour
                         (default 20)
  --signin-address-limit N
                         sign-ins per address and hour (default 300)
  --token-lifetime-days N
                         a token not used for N days is refused and its device signs in again
                         (default 180)
  --accept-unproved-identities
                         let sign-ins without "identity_proof" through (old clients; anyone who
                         knows a player's platform id can then take an unpinned identity over)
  --desktop-proof-platforms LIST
                         the "platform" values a desktop (ed25519) proof may claim, comma-separated
                         (default: any)
  --help                 this text

Admin commands (change the database and exit; safe while a server runs on it):
  --set-config KEY=VALUE set a remote configuration value (repeatable)
  --remove-config KEY    remove one (repeatable)
  --config-file FILE     set every key of a JSON object of strings
  --list-config          print the configuration
  --remove-scores ID     remove every score of account ID from every board (repeatable)
  --ban ID, --unban ID   ban an account (its tokens are refused, its scores hidden) or lift it
  --revoke-tokens ID     end every sign-in of account ID (its devices sign in again)
  --unlink PLATFORM:ID   untie an identity from its account and forget its pinned key
  --backup FILE          write a consistent copy of the store to FILE (a new file)
  --report               print where the uploaded runs ended: per level and obstacle, the runs
                         that ended there, their median score and median longest press
  --report-svg FILE      --report, and the same as an SVG bar chart in FILE

On start the server prints "updraft-server listening on URL" on standard output.
)";
}

// Returns the options, or nullopt with `error` set to a message for the user. Parsing stops at the
// first problem, and the partly filled options are dropped with it. On success `error` is left
// untouched, so the returned optional is what tells the two cases apart. A repeated flag replaces
// its earlier value, except where the option is a list, which grows: two --ban flags ban two
// accounts.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
    CommandLine line;
    // Set before the loop so that --database simply overwrites it; the help text names the same
    // default.
    line.store.file = "server.sqlite";
    for (size_t i = 0; i < arguments.size(); ++i) {
        // A reference to the element, not a lookup through `i`: it still names the flag after
        // value() has moved `i` on to the flag's value, which the comparisons and messages below
        // rely on.
        const std::string& flag = arguments[i];
        // Takes the next argument as the flag's value and advances `i`, so the loop doesn't read
        // that value as a flag. Each call uses up one argument, so a branch must call it, or
        // number(), just once. The value is taken as it stands, even if it starts with dashes: in
        // "--host --port" the host becomes "--port".
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                error = flag + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };
        // Fetches a value through value() and reads it with `max` as the upper limit. Either
        // failure leaves a message: "--port" at the end gives "--port needs a value", and "--port
        // 70000" gives "--port needs a number up to 65535". Zero is not refused here, so branches
        // that can't use it test for it themselves.
        auto number = [&](int64_t max) -> std::optional<int64_t> {
            auto text = value();
            if (!text) return std::nullopt;
            auto parsed = parseDigits(*text, max);
            if (!parsed) error = flag + " needs a number up to " + std::to_string(max);
            return parsed;
        };
        if (flag == "--help" || flag == "-h") {
            // The walk goes on after --help, so a bad argument elsewhere on the line still makes
            // the whole parse fail.
            line.help = true;
        } else if (flag == "--report") {
            line.report = true;
        } else if (flag == "--list-config") {
            line.listConfig = true;
        } else if (flag == "--create-store") {
            line.store.createIfEmpty = true;
        } else if (flag == "--accept-unproved-identities") {
            line.acceptUnprovedIdentities = true;
        } else if (flag == "--remove-scores" || flag == "--ban" || flag == "--unban" || flag == "--revoke-tokens") {
            // INT64_C makes the shift a 64-bit one; shifting a plain 32-bit int by 53 would be
            // undefined. The conditional below picks one of four lists of the same type, so it
            // yields the member itself and push_back changes `line`, not a copy.
            auto n = number(INT64_C(1) << 53);
            if (!n) return std::nullopt;
            (flag == "--remove-scores" ? line.removeScores
             : flag == "--ban"         ? line.ban
             : flag == "--unban"       ? line.unban
                                       : line.revokeTokens)
                .push_back(*n);
        } else if (flag == "--unlink" || flag == "--backup" || flag == "--desktop-proof-platforms" ||
                   flag == "--report-svg") {
            // The value is fetched once for the whole group, then the one `if` that matches the
            // flag stores it.
            auto text = value();
            if (!text) return std::nullopt;
            if (flag == "--backup") line.backupFile = *text;
            if (flag == "--report-svg") {
                // Asking for the chart implies the printed report, so --report need not be given
                // as well.
                line.report = true;
                line.reportSvg = *text;
            }
            if (flag == "--desktop-proof-platforms") {
                // Splits at commas. For "a,bc" (size 4) the first round takes "a" and moves
                // `start` to 2, the second takes "bc" and moves it to 5, which ends the loop. The
                // `<=` matters for a trailing comma: "a," gives a second round with `start` equal
                // to the size, so the empty name reaches isWord instead of being dropped
                // unnoticed.
                for (size_t start = 0; start <= text->size();) {
                    // After the last comma find returns npos, the largest size_t, and min turns
                    // that into the end of the text.
                    size_t end = std::min(text->find(',', start), text->size());
                    std::string platform = text->substr(start, end - start);
                    if (!isWord(platform, 16)) {
                        error = "--desktop-proof-platforms takes platform names separated by commas";
                        return std::nullopt;
                    }
                    line.desktopProofPlatforms.push_back(platform);
                    start = end + 1;
                }
            }
            if (flag == "--unlink") {
                // Split at the first colon, so later colons stay in the id: "game:a:b" is checked
                // as platform "game" and id "a:b".
                size_t colon = text->find(':');
                // The npos test has to come first: npos + 1 wraps to 0, and the id check would
                // then be given the whole text.
                if (colon == std::string::npos || !isWord(text->substr(0, colon), 16) ||
                    !isPrintableId(text->substr(colon + 1), 128)) {
                    error = "--unlink needs PLATFORM:PLATFORM_ID";
                    return std::nullopt;
                }
                line.unlink.emplace_back(text->substr(0, colon), text->substr(colon + 1));
            }
        } else if (flag == "--database" || flag == "--host" || flag == "--cert" || flag == "--key" ||
                   flag == "--signing-key-file" || flag == "--durability" || flag == "--set-config" ||
                   flag == "--remove-config" || flag == "--config-file" || flag == "--promo-dir" ||
                   flag == "--web-root") {
            // File and folder names are only stored here; whether they exist or can be read is not
            // looked at during parsing.
            auto text = value();
            if (!text) return std::nullopt;
            if (flag == "--database") line.store.file = *text;
            if (flag == "--host") line.http.host = *text;
            if (flag == "--cert") line.http.certificateFile = *text;
            if (flag == "--key") line.http.keyFile = *text;
            if (flag == "--signing-key-file") line.signingKeyFile = *text;
            if (flag == "--config-file") line.configFile = *text;
            if (flag == "--promo-dir") line.promoDir = *text;
            if (flag == "--web-root") line.webRoot = *text;
            if (flag == "--remove-config") line.removeConfig.push_back(*text);
            if (flag == "--durability") {
                // Both words are checked before the conversion below, which would otherwise turn
                // any misspelling into Normal.
                if (*text != "normal" && *text != "full") {
                    error = "--durability is normal or full";
                    return std::nullopt;
                }
                line.store.durability =
                    *text == "full" ? SqliteStore::Durability::Full : SqliteStore::Durability::Normal;
            }
            if (flag == "--set-config") {
                // Only the first equals sign separates, so "a=b=c" sets key "a" to "b=c". "a=" is
                // accepted and sets an empty value, while "=b" is refused because it has no key.
                size_t equals = text->find('=');
                if (equals == std::string::npos || equals == 0) {
                    error = "--set-config needs KEY=VALUE";
                    return std::nullopt;
                }
                line.setConfig.emplace_back(text->substr(0, equals), text->substr(equals + 1));
            }
        } else if (flag == "--port") {
            // Zero is let through on purpose of the flag: the help defines it as picking a free
            // port.
            auto n = number(65535);
            if (!n) return std::nullopt;
            line.http.port = static_cast<int>(*n);
        } else if (flag == "--threads" || flag == "--write-threads") {
            auto n = number(256);
            // Zero threads is refused along with unreadable numbers. The message set here replaces
            // the one from number(), which names only the upper limit.
            if (!n || *n == 0) {
                error = flag + " needs a number from 1 to 256";
                return std::nullopt;
            }
            (flag == "--threads" ? line.http.threads : line.http.writeThreads) = static_cast<size_t>(*n);
        } else if (flag == "--header-timeout" || flag == "--idle-timeout" || flag == "--write-timeout" ||
                   flag == "--drain-seconds") {
            // One limit serves all four durations, and 3600 fits an int, so the cast below loses
            // nothing.
            auto n = number(3600);
            if (!n || *n == 0) {
                error = flag + " needs a number of seconds from 1 to 3600";
                return std::nullopt;
            }
            (flag == "--header-timeout"  ? line.http.headerTimeoutSeconds
             : flag == "--idle-timeout"  ? line.http.idleTimeoutSeconds
             : flag == "--write-timeout" ? line.http.writeTimeoutSeconds
                                         : line.http.drainSeconds) = static_cast<int>(*n);
        } else if (flag == "--max-connections-per-address" || flag == "--max-connections") {
            auto n = number(1000000);
            if (!n || *n == 0) {
                error = flag + " needs a number from 1 to 1000000";
                return std::nullopt;
            }
            (flag == "--max-connections" ? line.http.maxConnections : line.http.maxConnectionsPerAddress) =
                static_cast<size_t>(*n);
        } else if (flag == "--trusted-proxy") {
            auto text = value();
            if (!text) return std::nullopt;
            if (text->empty() || text->find_first_not_of("0123456789abcdefABCDEF.:") != std::string::npos) {
                error = "--trusted-proxy needs an IP address";
                return std::nullopt;
            }
            line.http.trustedProxies.push_back(*text);
        } else if (flag == "--no-access-log") {
            line.accessLog = false;
        } else if (flag == "--failed-auth-limit" || flag == "--signup-limit" || flag == "--score-limit") {
            // Unlike the thread and connection counts, these limits accept 0 and pass it on
            // unchanged. The maximum keeps the value well inside an int.
            auto n = number(1000000);
            if (!n) return std::nullopt;
            (flag == "--failed-auth-limit" ? line.failedAuthLimit
             : flag == "--signup-limit"    ? line.signupLimit
                                           : line.scoreLimit) = static_cast<int>(*n);
        } else if (flag == "--analytics-address-limit" || flag == "--progress-limit") {
            auto n = number(1000000);
            if (!n) return std::nullopt;
            (flag == "--progress-limit" ? line.progressLimit : line.analyticsAddressLimit) = static_cast<int>(*n);
        } else if (flag == "--analytics-event-cap") {
            // Stored without a cast to int, as 2^40 is beyond 32 bits. Zero must stay acceptable:
            // the help gives it the meaning "no cap".
            auto n = number(INT64_C(1) << 40);
            if (!n) return std::nullopt;
            line.analyticsEventCap = *n;
        } else if (flag == "--analytics-retention-days") {
            // Zero passes here too, as the documented way to keep events for good.
            auto n = number(100000);
            if (!n) return std::nullopt;
            line.analyticsRetentionDays = *n;
        } else if (flag == "--token-lifetime-days") {
            auto n = number(36500);
            if (!n || *n == 0) {
                error = flag + " needs a number of days from 1 to 36500";
                return std::nullopt;
            }
            line.tokenLifetimeDays = static_cast<int>(*n);
        } else if (flag == "--signin-identity-limit" || flag == "--signin-address-limit") {
            auto n = number(1000000);
            if (!n) return std::nullopt;
            (flag == "--signin-identity-limit" ? line.signinIdentityLimit : line.signinAddressLimit) =
                static_cast<int>(*n);
        } else if (flag == "--store" || flag == "--database-url") {
            auto text = value();
            if (!text) return std::nullopt;
            if (flag == "--database-url") line.postgres.url = *text;
            if (flag == "--store") {
                // Checked against both names first, since the conversion below treats every word
                // other than "postgres" as SQLite.
                if (*text != "sqlite" && *text != "postgres") {
                    error = "--store is sqlite or postgres";
                    return std::nullopt;
                }
                line.storeKind = *text == "postgres" ? StoreKind::Postgres : StoreKind::Sqlite;
            }
        } else if (flag == "--batch-size") {
            auto n = number(100000);
            // The smallest batch is 1, which commits each write alone; a batch of 0 is refused.
            if (!n || *n == 0) {
                error = flag + " needs a number from 1 to 100000";
                return std::nullopt;
            }
            line.store.batchSize = static_cast<size_t>(*n);
        } else if (flag == "--batch-wait-us") {
            // The upper limit of 1000000 microseconds lets a batch be held open for at most one
            // second. Zero is valid and is the documented default.
            auto n = number(1000000);
            if (!n) return std::nullopt;
            line.store.batchWait = std::chrono::microseconds(*n);
        } else if (flag == "--database-connections") {
            auto n = number(1000);
            if (!n || *n == 0) {
                error = flag + " needs a number from 1 to 1000";
                return std::nullopt;
            }
            line.postgres.connections = static_cast<int>(*n);
        } else {
            // Every argument that is not a flag's value ends up here unless it matches a flag
            // exactly. That includes bare words, as there are no positional arguments, and the
            // joined form "--port=8080", because a value must be an argument of its own.
            error = "unknown flag " + flag + " (see --help)";
            return std::nullopt;
        }
    }
    // These checks wait until all arguments are read, so "--backup F --store postgres" and the
    // reverse order are refused alike.
    if (line.storeKind == StoreKind::Postgres && !line.backupFile.empty()) {
        error = "--backup copies the SQLite store; back PostgreSQL up with pg_dump";
        return std::nullopt;
    }
    // Refuses a URL that the SQLite store would never use. Only the flag is seen here; the
    // environment variable named in the help is not consulted by this function.
    if (line.storeKind == StoreKind::Sqlite && !line.postgres.url.empty()) {
        error = "--database-url needs --store postgres";
        return std::nullopt;
    }
    // Comparing the two empty() results is an exclusive or: it is true when exactly one of the
    // files was named. Both named or neither named passes.
    if (line.http.certificateFile.empty() != line.http.keyFile.empty()) {
        error = "--cert and --key go together";
        return std::nullopt;
    }
    return line;
}

} // namespace updraft::server
