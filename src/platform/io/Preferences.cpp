#include "Preferences.h"

#include "platform/core/Log.h"
#include "platform/io/DataFolder.h"
#include "platform/io/FileSystem.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <system_error>

namespace updraft {
namespace {
std::unique_ptr<Preferences>& deviceStore() {
    static std::unique_ptr<Preferences> store;
    return store;
}
} // namespace

Preferences& Preferences::device() {
    auto& store = deviceStore();
    if (!store) store = std::make_unique<Preferences>(DataFolder::path() / "preferences.json");
    return *store;
}

void Preferences::reopenDevice() { deviceStore().reset(); }

Preferences::Preferences(std::filesystem::path file) : path(std::move(file)) { load(); }

// The file is {"key": {"int": 1}, "other": {"float": 0.5}, "name": {"string": "x"}}, so
// that a value keeps its type across a restart.
void Preferences::load() {
    std::string error;
    auto content = readWholeFile(path, &error);
    if (!content) return; // first run: no store yet
    try {
        auto root = nlohmann::json::parse(*content);
        if (!root.is_object()) throw std::runtime_error("the top level is not an object");
        std::map<std::string, Value, std::less<>> loaded;
        for (auto& [key, entry] : root.items()) {
            if (!entry.is_object() || entry.size() != 1) throw std::runtime_error("entry \"" + key + "\" is malformed");
            if (auto it = entry.find("int"); it != entry.end() && it->is_number_integer())
                loaded[key] = it->get<int>();
            else if (auto f = entry.find("float"); f != entry.end() && f->is_number())
                loaded[key] = f->get<float>();
            else if (auto s = entry.find("string"); s != entry.end() && s->is_string())
                loaded[key] = s->get<std::string>();
            else
                throw std::runtime_error("entry \"" + key + "\" has no int, float or string value");
        }
        values = std::move(loaded);
    } catch (const std::exception& e) {
        // Keep the damaged file for support and start empty rather than refuse to run.
        std::filesystem::path aside = path;
        aside += ".damaged";
        std::error_code ignored;
        std::filesystem::rename(path, aside, ignored);
        logLine("preferences: " + path.string() + " is damaged (" + e.what() + "); starting with an empty store, "
                "old file kept as " + aside.filename().string());
        values.clear();
    }
}

bool Preferences::save() {
    nlohmann::json root = nlohmann::json::object();
    for (auto& [key, value] : values) {
        if (auto* i = std::get_if<int>(&value))
            root[key] = {{"int", *i}};
        else if (auto* f = std::get_if<float>(&value))
            root[key] = {{"float", *f}};
        else
            root[key] = {{"string", std::get<std::string>(value)}};
    }
    std::string error = writeFileAtomically(path, root.dump(1));
    if (!error.empty()) {
        logLine("preferences: save failed: " + error);
        return false;
    }
    return true;
}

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

bool Preferences::hasKey(std::string_view key) const { return values.find(key) != values.end(); }

void Preferences::setInt(std::string_view key, int value) {
    values.insert_or_assign(std::string(key), value);
    save();
}

void Preferences::setFloat(std::string_view key, float value) {
    values.insert_or_assign(std::string(key), value);
    save();
}

void Preferences::setString(std::string_view key, std::string_view value) {
    values.insert_or_assign(std::string(key), std::string(value));
    save();
}

void Preferences::deleteKey(std::string_view key) {
    if (auto it = values.find(key); it != values.end()) {
        values.erase(it);
        save();
    }
}

void Preferences::deleteAll() {
    values.clear();
    save();
}

} // namespace updraft
