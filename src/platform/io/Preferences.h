#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace updraft {

// The per-device preferences store: integer, float and string values under string keys.
// Every write is saved at once with an atomic replace of the file, so a value that was set
// survives a crash or a power cut, and the file is never left half written.
class Preferences {
public:
    // The store of this device, in "preferences.json" in the persistent data folder.
    static Preferences& device();
    // Rebinds the device store to the current data folder (after the folder setting changed).
    static void reopenDevice();

    explicit Preferences(std::filesystem::path file);

    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    bool hasKey(std::string_view key) const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();
    // Writes the store to its file. Called after every change; false (and a log line) on failure.
    bool save();

    const std::filesystem::path& file() const { return path; }

private:
    using Value = std::variant<int, float, std::string>;
    void load();

    std::filesystem::path path;
    std::map<std::string, Value, std::less<>> values;
};

} // namespace updraft
