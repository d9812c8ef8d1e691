// updraft-server: the backend the game's HTTP client speaks to.
#include "server/CommandLine.h"
#include "server/api/FieldRules.h"
#include "server/api/GameApi.h"
#include "server/api/HttpServer.h"
#include "server/store/SqliteStore.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <thread>

using namespace updraft::server;

namespace {

bool readSigningKey(const CommandLine &line, std::string &key, std::string &error) {
    if (!line.signingKeyFile.empty()) {
        std::ifstream in(line.signingKeyFile);
        if (!in || !std::getline(in, key) || key.empty()) {
            error = "cannot read a signing key from " + line.signingKeyFile;
            return false;
        }
        return true;
    }
    const char *fromEnvironment = std::getenv("UPDRAFT_SERVER_SIGNING_KEY");
    key = fromEnvironment && *fromEnvironment ? fromEnvironment : localSigningKey;
    return true;
}

bool isConfigValue(const std::string &value) {
    if (value.size() > 1024) return false;
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

int runAdminCommand(const CommandLine &line, SqliteStore &store) {
    std::vector<std::pair<std::string, std::string>> changes = line.setConfig;
    if (!line.configFile.empty()) {
        std::ifstream in(line.configFile);
        nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
        if (!file.is_object()) {
            std::cerr << "updraft-server: " << line.configFile << " is not a JSON object" << std::endl;
            return 2;
        }
        for (const auto &[key, value] : file.items()) {
            if (!value.is_string()) {
                std::cerr << "updraft-server: the value of " << key << " is not a string" << std::endl;
                return 2;
            }
            changes.emplace_back(key, value.get<std::string>());
        }
    }
    for (const auto &[key, value] : changes) {
        if (!isWord(key, 64) || !isConfigValue(value)) {
            std::cerr << "updraft-server: bad configuration entry " << key << std::endl;
            return 2;
        }
    }
    for (const auto &[key, value] : changes)
        store.setConfig(key, value);
    for (const auto &key : line.removeConfig)
        if (!store.removeConfig(key))
            std::cerr << "updraft-server: no configuration key " << key << std::endl;
    if (line.listConfig)
        for (const auto &entry : store.config())
            std::cout << entry.key << " = " << entry.value << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    std::string error;
    auto line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!line) {
        std::cerr << "updraft-server: " << error << std::endl;
        return 2;
    }
    if (line->help) {
        std::cout << usage();
        return 0;
    }
    GameApi::Options apiOptions;
    if (!readSigningKey(*line, apiOptions.signingKey, error)) {
        std::cerr << "updraft-server: " << error << std::endl;
        return 2;
    }
    apiOptions.failedAuthLimit = line->failedAuthLimit;

    // SIGINT and SIGTERM end the server in order; a thread of its own waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        SqliteStore store(line->store);
        if (line->isAdminCommand()) return runAdminCommand(*line, store);

        GameApi api(store, apiOptions);
        HttpServer server(api, line->http);
        if (!server.bind(error)) {
            std::cerr << "updraft-server: " << error << std::endl;
            return 1;
        }
        std::thread stopper([&] {
            int received = 0;
            sigwait(&stopSignals, &received);
            server.stop();
        });
        bool secure = !line->http.certificateFile.empty();
        std::cout << "updraft-server listening on " << (secure ? "https://" : "http://") << line->http.host
                  << ":" << server.port() << std::endl;
        bool served = server.run();
        // The stopper is still waiting when serving failed on its own: wake it.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        return served ? 0 : 1;
    } catch (const std::exception &e) {
        std::cerr << "updraft-server: " << e.what() << std::endl;
        return 1;
    }
}
