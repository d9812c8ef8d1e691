#pragma once

#include "server/api/HttpServer.h"
#include "server/store/SqliteStore.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace updraft::server {

// What updraft-server was asked to do.
struct CommandLine {
    SqliteStore::Options store;
    HttpServer::Options http;
    std::string signingKeyFile; // empty: $UPDRAFT_SERVER_SIGNING_KEY or the local default
    int failedAuthLimit = 30;
    // Admin commands: applied to the database, then the program ends without serving.
    std::vector<std::pair<std::string, std::string>> setConfig;
    std::vector<std::string> removeConfig;
    std::string configFile; // a JSON object of key/value strings
    bool listConfig = false;
    bool help = false;

    bool isAdminCommand() const {
        return !setConfig.empty() || !removeConfig.empty() || !configFile.empty() || listConfig;
    }
};

// The signing key the game's default "enc_str" setting holds; a deployment sets its own.
inline constexpr const char *localSigningKey = "updraft-local-sign-0001";

// Parses argv; nullopt with `error` set on a bad flag or value.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string> &arguments, std::string &error);
std::string usage();

} // namespace updraft::server
