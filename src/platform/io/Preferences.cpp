/*
 * Loads a JSON settings file into memory, answers reads from there and rewrites the file when a
 * setter or delete changes something. Loading parses the text into a separate result and takes it
 * over only when the parse succeeds; otherwise recovery sets the file aside and tries the good
 * copy the same way. Two maps hold the state, typed values and entries kept as raw JSON, and a key
 * sits in at most one of them. Saving merges both into one object and writes the file first, then
 * the good copy.
 */
#include "Preferences.h"

#include "platform/core/Log.h"
#include "platform/io/DataFolder.h"
#include "platform/io/FileSystem.h"
#include "platform/io/PlayerNotices.h"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace updraft {
namespace {

// Empty until device() first needs the store, and again after reopenDevice().
std::unique_ptr<Preferences>& deviceStore() {
    static std::unique_ptr<Preferences> store;
    return store;
}

// The error_code overload does not throw for a failed lookup; a path that cannot be examined
// counts as absent.
bool fileExists(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

constexpr const char* restoredNotice = "Your settings were damaged and have been restored from the last good copy.";
constexpr const char* lostNotice = "Your settings were damaged and could not be restored, so they start afresh.";
constexpr const char* droppedNotice = "A few of your settings could not be read and were reset.";

} // namespace

Preferences& Preferences::device() {
    auto& store = deviceStore();
    if (!store) store = std::make_unique<Preferences>(DataFolder::path() / "preferences.json");
    return *store;
}

// Only drops the store; the next device() call opens one in the data folder of that moment. A
// reference obtained from device() earlier dangles from here on.
void Preferences::reopenDevice() { deviceStore().reset(); }

Preferences::Preferences(std::filesystem::path file) : Preferences(std::move(file), FileSystem::real()) {}

// Opening already reads the file and may write too (a refreshed good copy, or a restored file), so
// `fs` is set before load() runs. The file system is not owned and must outlive the store.
Preferences::Preferences(std::filesystem::path file, FileSystem& fileSystem) : path(std::move(file)), fs(&fileSystem) {
    load();
}

// += extends the last name instead of adding a path component: "preferences.json" gives
// "preferences.json.good" beside it.
std::filesystem::path Preferences::goodCopy() const {
    std::filesystem::path good = path;
    good += ".good";
    return good;
}

// The file is {"key": {"int": 1}, "other": {"float": 0.5}, "name": {"string": "x"}}, so
// that a value keeps its type across a restart.
Preferences::Parsed Preferences::parse(const std::string& text) {
    // Throws on malformed JSON, which is what sends load() and recoverFromDamage() to their catch
    // blocks.
    auto root = nlohmann::json::parse(text);
    if (!root.is_object()) throw std::runtime_error("the top level is not an object");
    Parsed parsed;
    for (auto& [key, entry] : root.items()) {
        // Exactly one member is required, so {"int": 1, "note": 2} is kept whole rather than read
        // as 1 with the note lost.
        bool typed = entry.is_object() && entry.size() == 1 &&
                     (entry.contains("int") || entry.contains("float") || entry.contains("string"));
        if (!typed) {
            // Perhaps written by a later version of the game: carried along untouched.
            parsed.kept[key] = entry.dump();
            continue;
        }
        // The iterator is kept: the entry it yields lives inside it, and a binding to the entry of
        // a temporary iterator dangles (a build of the web's compiler read garbage through it).
        auto first = entry.items().begin();
        const std::string type = first.key();
        const nlohmann::json& value = first.value();
        // The parser stores non-negative integers as unsigned and negative ones as signed, hence
        // two int branches. Ranges are checked before the cast: 2147483647 is read, 2147483648 is
        // dropped instead of wrapping. A float entry also accepts a whole number, so {"float": 1}
        // gives 1.0, while 1e39 is beyond FLT_MAX and is dropped.
        if (type == "int" && value.is_number_unsigned() && value.get<uint64_t>() <= INT_MAX)
            parsed.values[key] = static_cast<int>(value.get<uint64_t>());
        else if (type == "int" && value.is_number_integer() && !value.is_number_unsigned() &&
                 value.get<int64_t>() >= INT_MIN && value.get<int64_t>() <= INT_MAX)
            parsed.values[key] = static_cast<int>(value.get<int64_t>());
        else if (type == "float" && value.is_number() && std::fabs(value.get<double>()) <= FLT_MAX)
            parsed.values[key] = static_cast<float>(value.get<double>());
        else if (type == "string" && value.is_string())
            parsed.values[key] = value.get<std::string>();
        else
            parsed.dropped.push_back(key);
    }
    return parsed;
}

void Preferences::load() {
    std::optional<std::string> content = readWholeFile(path);
    if (!content) {
        if (fileExists(path)) {
            recoverFromDamage("cannot be read");
        } else if (fileExists(goodCopy())) {
            // The file went missing but its copy did not: take the copy rather than start afresh.
            recoverFromDamage("is missing");
        }
        return; // else the first run: no store yet
    }
    // parse() fills its own result, so text that throws halfway leaves both maps as they were.
    try {
        Parsed parsed = parse(*content);
        values = std::move(parsed.values);
        kept = std::move(parsed.kept);
        for (const std::string& key : parsed.dropped)
            logLine("preferences: the value of \"" + key + "\" does not fit its type and is dropped");
        // With a dropped key the good copy is left alone here: it may still hold that value, and
        // it stays so until the next save() rewrites it.
        if (parsed.dropped.empty())
            refreshGoodCopy(*content);
        else
            PlayerNotices::post(droppedNotice, NoticeKind::Lost, "notice.settingsReset");
    } catch (const std::exception& e) {
        recoverFromDamage(std::string("is damaged (") + e.what() + ")");
    }
}

void Preferences::recoverFromDamage(const std::string& problem) {
    std::string message = "preferences: " + path.string() + " " + problem;
    // Setting the file aside comes before the save() below, which writes a new file under the same
    // name.
    if (fileExists(path)) {
        std::string error;
        std::filesystem::path aside = keepDamagedCopy(path, &error);
        message += aside.empty() ? "; it could not be kept: " + error : "; kept as " + aside.filename().string();
    }
    // The maps are filled again only after the good copy has parsed in full, so a failure below
    // ends with an empty store.
    values.clear();
    kept.clear();
    if (std::optional<std::string> good = readWholeFile(goodCopy())) {
        try {
            Parsed parsed = parse(*good);
            values = std::move(parsed.values);
            kept = std::move(parsed.kept);
            logLine(message + "; restored from " + goodCopy().filename().string());
            // Puts the file back at once, so the next start reads it normally. If this write
            // fails, the restored values still serve from memory.
            save();
            PlayerNotices::post(restoredNotice, NoticeKind::Restored, "notice.settingsRestored");
            return;
        } catch (const std::exception& e) {
            std::filesystem::path aside = keepDamagedCopy(goodCopy());
            message += "; the good copy is damaged too (" + std::string(e.what()) + ")";
            if (!aside.empty()) message += " and kept as " + aside.filename().string();
        }
    }
    // Nothing is saved here; the first change writes the file.
    logLine(message + "; starting with an empty store");
    PlayerNotices::post(lostNotice, NoticeKind::Lost, "notice.settingsLost");
}

void Preferences::refreshGoodCopy(const std::string& content) {
    // A missing copy compares unequal and is written; an identical one is left, so an ordinary
    // start costs no disk write.
    if (readWholeFile(goodCopy()) == content) return;
    if (std::string error = writeFileAtomically(goodCopy(), content, *fs); !error.empty())
        logLine("preferences: the good copy could not be refreshed: " + error);
}

std::string Preferences::serialised() const {
    nlohmann::json root = nlohmann::json::object();
    // Kept entries are held as JSON text and must be parsed again, or they would be written as
    // quoted strings.
    for (auto& [key, entry] : kept) root[key] = nlohmann::json::parse(entry);
    for (auto& [key, value] : values) {
        // The inner braces form a pair that starts with a string, which the JSON library turns
        // into an object: 5 becomes {"int": 5}.
        if (auto* i = std::get_if<int>(&value))
            root[key] = {{"int", *i}};
        else if (auto* f = std::get_if<float>(&value))
            root[key] = {{"float", *f}};
        else
            root[key] = {{"string", std::get<std::string>(value)}};
    }
    return root.dump(1);
}

bool Preferences::save() {
    std::string content = serialised();
    std::string error = writeFileAtomically(path, content, *fs);
    // Returning before the good copy is touched keeps the earlier copy available when the file
    // itself cannot be written.
    if (!error.empty()) {
        logLine("preferences: save failed: " + error);
        return false;
    }
    if (std::string copyError = writeFileAtomically(goodCopy(), content, *fs); !copyError.empty())
        logLine("preferences: the good copy could not be refreshed: " + copyError);
    return true;
}

// The getters do not convert: a key stored with setFloat gives getInt its fallback, just as an
// absent key does.
int Preferences::getInt(std::string_view key, int fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return fallback;
}

float Preferences::getFloat(std::string_view key, float fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return fallback;
}

std::string Preferences::getString(std::string_view key, std::string_view fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return std::string(fallback);
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(fallback);
}

// True whatever the value's type, so a getter of another type can still return its fallback.
bool Preferences::hasKey(std::string_view key) const { return values.find(key) != values.end(); }

// Equality covers the type as well as the value: setting int 1 over a stored float 1.0 is a change
// and is saved.
void Preferences::put(std::string_view key, Value value) {
    // Writing back what the store holds changes nothing on disk: no save, no syncs. A scene's
    // start sets several switches to the values they already have.
    if (auto it = values.find(key); it != values.end() && it->second == value && kept.find(key) == kept.end()) return;
    // A new value replaces an entry kept unread under the same key, so the key stays in one map.
    if (auto it = kept.find(key); it != kept.end()) kept.erase(it);
    values.insert_or_assign(std::string(key), std::move(value));
    // A failed save is only logged. The value stays in memory, and the next save writes the whole
    // store again.
    save();
}

void Preferences::setInt(std::string_view key, int value) { put(key, value); }

void Preferences::setFloat(std::string_view key, float value) { put(key, value); }

void Preferences::setString(std::string_view key, std::string_view value) { put(key, std::string(value)); }

void Preferences::deleteKey(std::string_view key) {
    auto it = values.find(key);
    auto keptIt = kept.find(key);
    // Deleting an absent key costs no disk write.
    if (it == values.end() && keptIt == kept.end()) return;
    if (it != values.end()) values.erase(it);
    if (keptIt != kept.end()) kept.erase(keptIt);
    save();
}

// Saves even when the store was empty. A successful save empties the good copy as well, so a later
// recovery does not bring the old values back.
void Preferences::deleteAll() {
    values.clear();
    kept.clear();
    save();
}

} // namespace updraft
