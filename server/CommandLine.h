#pragma once

#include "server/http/HttpServer.h"
#include "server/store/PostgresStore.h"
#include "server/store/SqliteStore.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace updraft::server {

// What updraft-server was asked to do.
enum class StoreKind { Sqlite, Postgres };

struct CommandLine {
    StoreKind storeKind = StoreKind::Sqlite;
    SqliteStore::Options store;
    PostgresStore::Options postgres; // with --store postgres
    HttpServer::Options http;
    std::string signingKeyFile; // empty: $UPDRAFT_SERVER_SIGNING_KEY or the local default
    std::string promoDir;       // the promotion folder served under /promo/; empty: none
    std::string webRoot;        // the game's web build served at /; empty: none
    int failedAuthLimit = 30;
    int signupLimit = 60;
    int scoreLimit = 12;
    int analyticsAddressLimit = 60;
    int64_t analyticsEventCap = 5000000; // 0: no cap
    int64_t analyticsRetentionDays = 90; // 0: kept for ever
    int progressLimit = 30;
    int signinIdentityLimit = 20;
    int signinAddressLimit = 300;
    int tokenLifetimeDays = 180;
    bool acceptUnprovedIdentities = false;
    bool accessLog = true;
    std::vector<std::string> desktopProofPlatforms; // empty: any platform
    // Admin commands: applied to the database, then the program ends without serving.
    std::vector<std::pair<std::string, std::string>> setConfig;
    std::vector<std::string> removeConfig;
    std::string configFile; // a JSON object of key/value strings
    bool listConfig = false;
    std::vector<int64_t> removeScores;
    std::vector<int64_t> ban;
    std::vector<int64_t> unban;
    std::vector<int64_t> revokeTokens;
    std::vector<std::pair<std::string, std::string>> unlink; // platform, platform id
    std::string backupFile;
    bool report = false;   // where runs ended, per level and obstacle, on standard output
    std::string reportSvg; // the same as an SVG chart in this file (implies report)
    bool help = false;

    bool isAdminCommand() const {
        return !setConfig.empty() || !removeConfig.empty() || !configFile.empty() || listConfig ||
               !removeScores.empty() || !ban.empty() || !unban.empty() || !revokeTokens.empty() || !unlink.empty() ||
               !backupFile.empty() || report;
    }
};

// The signing key the game's default "enc_str" setting holds; a deployment sets its own.
inline constexpr const char* localSigningKey = "updraft-local-sign-0001";

// Parses argv; nullopt with `error` set on a bad flag or value.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments, std::string& error);
std::string usage();

} // namespace updraft::server
