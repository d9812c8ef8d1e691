#include "Settings.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace updraft {
namespace {

struct Declared {
    std::string_view key;
    std::string_view defaultValue;
    bool secret;
    std::string_view meaning;
};

// Every setting the game reads. Defaults point at the local stand-ins.
constexpr Declared declared[] = {
    {"data_dir", "", false, "persistent data folder; empty: the per-user data folder"},
    {"debug_log", "1", false, "1: debug lines in the log; 0: silenced"},
    {"backend_url", "http://127.0.0.1:8787", false, "base URL of the game service API"},
    {"backend_ca_file", "", false, "extra trusted certificate (PEM) for a self-hosted backend"},
    {"enc_str", "updraft-local-sign-0001", true, "request signing key shared with the backend"},
    {"start_local_server", "1", false, "1: the play command starts updraft-server on loopback"},
    {"promo_url", "", false, "base URL of the promotion server; empty: no promotion"},
    {"push_app_id", "updraft-local", false, "push service application id"},
    {"local_identity", "", false, "game-services identity of this desktop; empty: signed out"},
    {"local_identity_name", "", false, "display name of the local game-services identity"},
    {"backend_timeout_seconds", "20", false, "seconds a backend request may take in all before it fails"},
};

const Declared* findDeclared(std::string_view key) {
    auto it = std::find_if(std::begin(declared), std::end(declared),
                           [key](const Declared& d) { return d.key == key; });
    return it == std::end(declared) ? nullptr : it;
}

std::string environmentName(std::string_view key) {
    std::string name = "UPDRAFT_";
    for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

Settings::Settings() = default;

Settings& Settings::instance() {
    static Settings settings;
    return settings;
}

std::filesystem::path Settings::defaultFile() {
    if (const char* explicitFile = std::getenv("UPDRAFT_SETTINGS"); explicitFile && *explicitFile)
        return explicitFile;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::filesystem::path(config) / "updraft" / "settings.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "updraft" / "settings.json";
    return "settings.json";
}

void Settings::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return; // no file: defaults and environment
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        logLine("settings: " + file.string() + " is not valid JSON (" + e.what() + "); file ignored");
        return;
    }
    if (!root.is_object()) {
        logLine("settings: " + file.string() + " must hold a JSON object; file ignored");
        return;
    }
    fileValues.clear();
    for (auto& [key, value] : root.items()) {
        if (!findDeclared(key)) {
            logLine("settings: unknown key \"" + key + "\" in " + file.string() + " ignored");
            continue;
        }
        if (value.is_string())
            fileValues[key] = value.get<std::string>();
        else if (value.is_number() || value.is_boolean())
            fileValues[key] = value.is_boolean() ? (value.get<bool>() ? "1" : "0") : value.dump();
        else
            logLine("settings: \"" + key + "\" must be a string or a number; ignored");
    }
}

std::optional<std::string> Settings::fromEnvironment(std::string_view key) const {
    if (const char* value = std::getenv(environmentName(key).c_str())) return std::string(value);
    return std::nullopt;
}

std::string Settings::get(std::string_view key) const {
    if (auto it = codeValues.find(key); it != codeValues.end()) return it->second;
    if (auto env = fromEnvironment(key)) return *env;
    if (auto it = fileValues.find(key); it != fileValues.end()) return it->second;
    if (const Declared* d = findDeclared(key)) return std::string(d->defaultValue);
    logLine("settings: unknown key \"" + std::string(key) + "\" read");
    return {};
}

bool Settings::getBool(std::string_view key) const {
    std::string value = get(key);
    return !(value.empty() || value == "0" || value == "false" || value == "no" || value == "off");
}

long long Settings::getInt(std::string_view key, long long fallback) const {
    std::string value = get(key);
    try {
        size_t used = 0;
        long long parsed = std::stoll(value, &used);
        return used == value.size() ? parsed : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

bool Settings::isSecret(std::string_view key) const {
    const Declared* d = findDeclared(key);
    return d && d->secret;
}

void Settings::set(std::string_view key, std::string value) { codeValues[std::string(key)] = std::move(value); }

void Settings::reset() {
    codeValues.clear();
    fileValues.clear();
}

std::string Settings::describe() const {
    std::ostringstream out;
    for (const Declared& d : declared) {
        out << d.key << " = " << (d.secret ? std::string(get(d.key).empty() ? "(empty)" : "(set)") : get(d.key))
            << "    # " << d.meaning << '\n';
    }
    return out.str();
}

} // namespace updraft
