#include "CommandLine.h"

#include "server/api/FieldRules.h"

namespace updraft::server {

std::string usage() {
    return R"(usage: updraft-server [flags]

Serves the game service API. Plain HTTP on loopback unless a certificate and key are given.

  --database FILE        SQLite file of the store (created if missing; default server.sqlite)
  --host ADDRESS         address to listen on (default 127.0.0.1)
  --port N               port to listen on; 0 picks a free one (default 8787)
  --cert FILE --key FILE serve HTTPS with this PEM certificate chain and private key
  --signing-key-file F   file whose first line is the request signing key; without it the key
                         is $UPDRAFT_SERVER_SIGNING_KEY, else the game's local default
  --threads N            connection threads kept running (default 16; more are added under load)
  --max-threads N        upper bound of connection threads (default 256)
  --durability MODE      normal: an answered write survives the server being killed (default);
                         full: it also survives a power cut, at one disk flush per write
  --failed-auth-limit N  failed authentications per address and minute before 429 (default 30)
  --help                 this text

Admin commands (change the database and exit; safe while a server runs on it):
  --set-config KEY=VALUE set a remote configuration value (repeatable)
  --remove-config KEY    remove one (repeatable)
  --config-file FILE     set every key of a JSON object of strings
  --list-config          print the configuration

On start the server prints "updraft-server listening on URL" on standard output.
)";
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string> &arguments, std::string &error) {
    CommandLine line;
    line.store.file = "server.sqlite";
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &flag = arguments[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                error = flag + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };
        auto number = [&](int64_t max) -> std::optional<int64_t> {
            auto text = value();
            if (!text) return std::nullopt;
            auto parsed = parseDigits(*text, max);
            if (!parsed) error = flag + " needs a number up to " + std::to_string(max);
            return parsed;
        };
        if (flag == "--help" || flag == "-h") {
            line.help = true;
        } else if (flag == "--list-config") {
            line.listConfig = true;
        } else if (flag == "--database" || flag == "--host" || flag == "--cert" || flag == "--key" ||
                   flag == "--signing-key-file" || flag == "--durability" || flag == "--set-config" ||
                   flag == "--remove-config" || flag == "--config-file") {
            auto text = value();
            if (!text) return std::nullopt;
            if (flag == "--database") line.store.file = *text;
            if (flag == "--host") line.http.host = *text;
            if (flag == "--cert") line.http.certificateFile = *text;
            if (flag == "--key") line.http.keyFile = *text;
            if (flag == "--signing-key-file") line.signingKeyFile = *text;
            if (flag == "--config-file") line.configFile = *text;
            if (flag == "--remove-config") line.removeConfig.push_back(*text);
            if (flag == "--durability") {
                if (*text != "normal" && *text != "full") {
                    error = "--durability is normal or full";
                    return std::nullopt;
                }
                line.store.durability =
                    *text == "full" ? SqliteStore::Durability::Full : SqliteStore::Durability::Normal;
            }
            if (flag == "--set-config") {
                size_t equals = text->find('=');
                if (equals == std::string::npos || equals == 0) {
                    error = "--set-config needs KEY=VALUE";
                    return std::nullopt;
                }
                line.setConfig.emplace_back(text->substr(0, equals), text->substr(equals + 1));
            }
        } else if (flag == "--port") {
            auto n = number(65535);
            if (!n) return std::nullopt;
            line.http.port = static_cast<int>(*n);
        } else if (flag == "--threads" || flag == "--max-threads") {
            auto n = number(4096);
            if (!n || *n == 0) {
                error = flag + " needs a number from 1 to 4096";
                return std::nullopt;
            }
            (flag == "--threads" ? line.http.threads : line.http.maxThreads) = static_cast<size_t>(*n);
        } else if (flag == "--failed-auth-limit") {
            auto n = number(1000000);
            if (!n) return std::nullopt;
            line.failedAuthLimit = static_cast<int>(*n);
        } else {
            error = "unknown flag " + flag + " (see --help)";
            return std::nullopt;
        }
    }
    if (line.http.certificateFile.empty() != line.http.keyFile.empty()) {
        error = "--cert and --key go together";
        return std::nullopt;
    }
    return line;
}

} // namespace updraft::server
