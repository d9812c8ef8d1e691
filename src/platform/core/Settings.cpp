/*
 * Resolves a setting by looking through layers on each read: values set in code, the environment,
 * the loaded file, then the default in one static table. load() and set() only fill their layers;
 * a value that does not suit its key is still stored and still returned by get(). Judging is left
 * to problems(), which walks the table and tests the effective values, so it has to run after the
 * file and the command-line values are in. The typed getters parse the string that get() returns.
 */
#include "Settings.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace updraft {
namespace {

using Kind = SettingKind;

// One row of the table. The views point at string literals, so they stay valid for the whole run.
// A row that names no kind is Text, which accepts any string.
struct Declared {
    std::string_view key;
    std::string_view defaultValue;
    bool secret;
    std::string_view meaning;
    Kind kind = Kind::Text;
    std::string_view choices = {}; // for Kind::OneOf: "auto|none"
};

// Every setting the game reads. Defaults point at the local stand-ins.
constexpr Declared declared[] = {
    {"data_dir", "", false, "persistent data folder; empty: the per-user data folder", Kind::OptionalPath},
    {"debug_log", "1", false, "1: debug lines in the log; 0: silenced", Kind::Boolean},
    {"backend_url", "http://127.0.0.1:8787", false, "base URL of the game service API", Kind::Url},
    {"backend_ca_file", "", false, "extra trusted certificate (PEM) for a self-hosted backend", Kind::OptionalFile},
    {"enc_str", "updraft-local-sign-0001", true, "request signing key shared with the backend"},
    {"start_local_server", "1", false, "1: the play command starts updraft-server on loopback", Kind::Boolean},
    {"promo_url", "", false, "base URL of the promotion server; empty: no promotion", Kind::OptionalUrl},
    {"push_app_id", "updraft-local", false, "push service application id"},
    {"analytics", "1", false, "0: the game records and sends no analytics or attribution events", Kind::Boolean},
    {"local_identity", "auto", false,
     "game-services identity: auto (made once in the data folder), an id, or empty: signed out"},
    {"local_identity_name", "", false, "display name of the local game-services identity"},
    {"services", "desktop", false,
     "outside services: desktop (this machine's stand-ins) or fake (scripted, as in tests)", Kind::OneOf,
     "desktop|fake"},
    {"local_sign_in", "accept", false, "what the local game-services sign-in answers: accept or refuse", Kind::OneOf,
     "accept|refuse"},
    {"network_reachability", "auto", false,
     "auto: from this machine's network interfaces; none: offline; local: on a local network", Kind::OneOf,
     "auto|none|local"},
    {"review_url", "", false, "store page that the review prompt opens; empty: none yet", Kind::OptionalUrl},
    {"language", "auto", false, "game language: auto (from LC_ALL, LC_MESSAGES, LANG) or a language name"},
    {"ads_available", "1", false, "1: house ads load; 0: every ad load finds none"},
    {"ads_fail", "", false, "house ad steps that fail, comma separated: config, load, show"},
    {"link_facebook", "", false, "the game's social page (menu); empty: none yet", Kind::OptionalUrl},
    {"link_twitter", "", false, "the game's news feed (menu); empty: none yet", Kind::OptionalUrl},
    {"link_youtube", "", false, "the game's video channel (menu); empty: none yet", Kind::OptionalUrl},
    {"link_moregames_ios", "", false, "more games, iPhone builds; empty: none yet", Kind::OptionalUrl},
    {"link_moregames_android", "", false, "more games, other builds; empty: none yet", Kind::OptionalUrl},
    {"link_policy", "", false, "the privacy policy; empty: the backend's own page (backend_url/privacy)",
     Kind::OptionalUrl},
    {"link_terms", "", false, "the terms of service; empty: the backend's own page (backend_url/terms)",
     Kind::OptionalUrl},
    {"backend_timeout_seconds", "20", false, "seconds a backend request may take in all before it fails", Kind::Count},
};

// Linear search by exact key. The result points into the static table, so callers may keep it;
// null means the key is not declared.
const Declared* findDeclared(std::string_view key) {
    auto it = std::find_if(std::begin(declared), std::end(declared), [key](const Declared& d) { return d.key == key; });
    return it == std::end(declared) ? nullptr : it;
}

// The cast to unsigned char matters: std::toupper is undefined for a negative char.
std::string environmentName(std::string_view key) {
    std::string name = "UPDRAFT_";
    for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Decides what load() makes of a JSON number or true/false: kinds for which this is true must be
// written as JSON strings, while Boolean and Count also take the bare value.
bool isTextKind(Kind kind) { return kind != Kind::Boolean && kind != Kind::Count; }

// Cuts at each bar: "auto|none|local" gives auto, none, local. The pieces are views into the
// argument, so its characters must outlive the list. An empty argument gives an empty list.
std::vector<std::string_view> splitChoices(std::string_view choices) {
    std::vector<std::string_view> list;
    while (!choices.empty()) {
        size_t bar = choices.find('|');
        list.push_back(choices.substr(0, bar));
        // The last piece has no bar after it, so the rest is set to empty explicitly; npos + 1
        // would wrap to 0 and the loop would never end.
        choices = bar == std::string_view::npos ? std::string_view() : choices.substr(bar + 1);
    }
    return list;
}

bool isUrl(std::string_view text) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (text.starts_with(scheme) && text.size() > scheme.size() && text[scheme.size()] != '/' &&
            std::none_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
            return true;
    }
    return false;
}

} // namespace

Settings::Settings() = default;

// The wording has to stay in step with fits(), since problems() prints it as the reason for a
// refusal. For OneOf, "desktop|fake" becomes "one of desktop, fake".
std::string Settings::accepted(SettingKind kind, std::string_view choices) {
    switch (kind) {
    case Kind::Text: return "a string";
    case Kind::Boolean: return "0 or 1";
    case Kind::Count: return "a whole number from 1 up";
    case Kind::Url: return "a URL that starts with http:// or https://";
    case Kind::OptionalUrl: return "a URL that starts with http:// or https://, or \"\" for none";
    case Kind::OptionalFile: return "the path of a file that exists, or \"\" for none";
    case Kind::OptionalPath: return "a path, or \"\" for the built-in place";
    case Kind::OneOf: {
        std::string list;
        for (std::string_view choice : splitChoices(choices)) list += (list.empty() ? "" : ", ") + std::string(choice);
        return "one of " + list;
    }
    }
    // Reached only by a value outside the enumerators; each named kind returns inside the switch.
    return "a string";
}

bool Settings::fits(SettingKind kind, const std::string& value, std::string_view choices) {
    switch (kind) {
    case Kind::Text:
    case Kind::OptionalPath: return true;
    case Kind::Boolean: return value == "0" || value == "1";
    case Kind::Count:
        // At most 18 digits keeps the number below the long long limit of about 9.2e18, so
        // getInt() can parse whatever passes here. Barring a leading 0 rules out both "0" and
        // forms such as "020".
        return !value.empty() && value.size() <= 18 && value.front() != '0' &&
               std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    case Kind::Url: return isUrl(value);
    case Kind::OptionalUrl: return value.empty() || isUrl(value);
    case Kind::OptionalFile: {
        // The overload with an error code does not throw: a path that cannot be examined simply
        // counts as no file.
        std::error_code error;
        return value.empty() || std::filesystem::is_regular_file(value, error);
    }
    case Kind::OneOf: {
        // The match is exact and case-sensitive, so "Auto" does not fit "auto|none".
        auto list = splitChoices(choices);
        return std::find(list.begin(), list.end(), value) != list.end();
    }
    }
    return false;
}

Settings& Settings::instance() {
    static Settings settings;
    return settings;
}

std::filesystem::path Settings::defaultFile() {
    // A variable that is set but empty counts as unset here and in the two steps below. With none
    // of them usable, the result is relative to the current folder.
    if (const char* explicitFile = std::getenv("UPDRAFT_SETTINGS"); explicitFile && *explicitFile) return explicitFile;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::filesystem::path(config) / "updraft" / "settings.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "updraft" / "settings.json";
    return "settings.json";
}

std::string Settings::load(const std::filesystem::path& file, bool mustExist) {
    std::error_code error;
    // An error while looking also makes exists() return false, so a file that cannot be examined
    // is treated as a missing one.
    if (!std::filesystem::exists(file, error)) {
        if (!mustExist) return {}; // no file: defaults and environment
        return file.string() + " does not exist";
    }
    std::ifstream in(file);
    // The folder check is separate because opening a directory for reading can succeed on Linux
    // and fail only at the first read.
    if (!in || std::filesystem::is_directory(file, error)) return file.string() + " cannot be read";
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        return file.string() + " is not valid JSON (" + e.what() + ")";
    }
    if (!root.is_object()) return file.string() + " must hold a JSON object";
    // Cleared only after the new file has parsed as an object, so a failed load leaves the earlier
    // file's values in force. A successful one replaces them all; files are not merged.
    fileValues.clear();
    loadedFile = file.string();
    for (auto& [key, value] : root.items()) {
        const Declared* d = findDeclared(key);
        if (!d) {
            Log::warning("settings: unknown key \"" + key + "\" in " + file.string() + " ignored");
            continue;
        }
        FileValue& stored = fileValues[key];
        if (value.is_string())
            stored.text = value.get<std::string>();
        else if (value.is_boolean())
            stored.text = value.get<bool>() ? "1" : "0";
        else
            stored.text = value.dump();
        // Remembers the JSON type, which the stored text has lost. For a text key, 5 and "5" are
        // both stored as 5, but only the quoted one fits. For Count, 20 passes here and 20.5 does
        // too, to be refused later by fits(); null passes for no kind.
        stored.fitsJsonType = value.is_string() || (!isTextKind(d->kind) && (value.is_number() || value.is_boolean()));
    }
    return {};
}

// The chain below must follow the same order as get(), or a message would blame the wrong source.
// With UPDRAFT_BACKEND_TIMEOUT_SECONDS=0 the line reads "settings: backend_timeout_seconds = 0
// (from UPDRAFT_BACKEND_TIMEOUT_SECONDS) is refused: backend_timeout_seconds takes a whole number
// from 1 up".
std::vector<std::string> Settings::problems() const {
    std::vector<std::string> found;
    for (const Declared& d : declared) {
        std::string value = get(d.key);
        std::string source;
        bool typeFits = true;
        if (codeValues.contains(d.key)) {
            source = "set on the command line";
        } else if (fromEnvironment(d.key)) {
            source = "from " + environmentName(d.key);
        } else if (auto it = fileValues.find(d.key); it != fileValues.end()) {
            source = "from " + loadedFile;
            // Only the file layer carries a JSON type; values from the other layers are strings
            // from the start.
            typeFits = it->second.fitsJsonType;
        } else {
            continue; // the built-in defaults fit their kinds
        }
        if (typeFits && fits(d.kind, value, d.choices)) continue;
        // A secret is named without its value, because these lines are meant to be shown.
        std::string shown = d.secret ? std::string(d.key) : std::string(d.key) + " = " + value;
        found.push_back("settings: " + shown + " (" + source + ") is refused: " + std::string(d.key) + " takes " +
                        accepted(d.kind, d.choices));
    }
    return found;
}

std::optional<std::string> Settings::fromEnvironment(std::string_view key) const {
    // The variable's name built on the stack: components read settings in their frames, and a
    // frame allocates nothing.
    constexpr std::string_view prefix = "UPDRAFT_";
    char name[128];
    // Room is needed for the terminating zero too: the prefix takes 8 of the 128 bytes, so keys up
    // to 119 characters use the buffer and longer ones go through a heap string.
    if (prefix.size() + key.size() >= sizeof name) {
        if (const char* value = std::getenv(environmentName(key).c_str())) return std::string(value);
        return std::nullopt;
    }
    std::copy(prefix.begin(), prefix.end(), name);
    char* at = name + prefix.size();
    for (char c : key) *at++ = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    *at = '\0';
    // A variable that is set but empty is returned as an empty string, not as nullopt, so it
    // overrides the file and the default.
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

// The first layer that has the key wins, even with an empty value. The table comes last, so an
// undeclared key still works if code or the environment supplies it; otherwise it is warned about
// and reads as empty.
std::string Settings::get(std::string_view key) const {
    if (auto it = codeValues.find(key); it != codeValues.end()) return it->second;
    if (auto env = fromEnvironment(key)) return *env;
    if (auto it = fileValues.find(key); it != fileValues.end()) return it->second.text;
    if (const Declared* d = findDeclared(key)) return std::string(d->defaultValue);
    logWarning("settings: unknown key \"" + std::string(key) + "\" read");
    return {};
}

// Anything outside the listed words is true, and the comparison is case-sensitive.
bool Settings::getBool(std::string_view key) const {
    std::string value = get(key);
    return !(value.empty() || value == "0" || value == "false" || value == "no" || value == "off");
}

long long Settings::getInt(std::string_view key, long long fallback) const {
    std::string value = get(key);
    try {
        size_t used = 0;
        long long parsed = std::stoll(value, &used);
        // stoll stops at the first character it cannot use, so the count of characters read is
        // compared: "20s" parses as 20 with 2 of 3 used and gives the fallback. Empty and
        // out-of-range text throw and end there as well.
        return used == value.size() ? parsed : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

bool Settings::isSecret(std::string_view key) const {
    const Declared* d = findDeclared(key);
    return d && d->secret;
}

// Neither the key nor the value is checked here; a later call for the same key replaces the
// earlier value.
void Settings::set(std::string_view key, std::string value) { codeValues[std::string(key)] = std::move(value); }

void Settings::reset() {
    codeValues.clear();
    fileValues.clear();
    loadedFile.clear();
}

std::string Settings::describe() const {
    std::ostringstream out;
    for (const Declared& d : declared) {
        // A secret shows only whether it is empty, which is enough to tell a missing key from a
        // configured one.
        out << d.key << " = " << (d.secret ? std::string(get(d.key).empty() ? "(empty)" : "(set)") : get(d.key))
            << "    # " << d.meaning << '\n';
    }
    return out.str();
}

} // namespace updraft
