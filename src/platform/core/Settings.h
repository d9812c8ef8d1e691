#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// What a setting's value may be; a value of another kind is refused at start.
enum class SettingKind {
    Text,         // any string
    Boolean,      // 0 or 1
    Count,        // a whole number from 1 up
    Url,          // http:// or https:// and a host
    OptionalUrl,  // a URL, or empty for none
    OptionalFile, // a file that exists, or empty for none
    OptionalPath, // a path, or empty for the built-in place
    OneOf,        // one of the row's choices, written "auto|none"
};

// The game's settings: one JSON file of string values with environment overrides.
// A key "backend_url" is overridden by UPDRAFT_BACKEND_URL. Every key the game reads is
// declared in the table in Settings.cpp with its built-in (local) default and the kind of
// value it takes (the game refuses to start on a value of another kind); secret keys are
// never written to the log.
class Settings {
public:
    // The process-wide settings. Starts with the defaults and the environment; load() adds a file.
    static Settings& instance();

    // Reads the settings file. Returns "" or why the file was not taken (unreadable, not a
    // JSON object, or missing when `mustExist`); a missing file otherwise means no file.
    // Unknown keys are warned about and skipped. Order of precedence: values set in code,
    // environment, file, built-in default.
    std::string load(const std::filesystem::path& file, bool mustExist = false);
    // One line for each effective value that does not fit its key's kind, naming the key,
    // where the value came from and what the key takes. Empty when every value fits.
    std::vector<std::string> problems() const;
    // Where the settings file lives unless --settings names one: $UPDRAFT_SETTINGS, else
    // $XDG_CONFIG_HOME/updraft/settings.json (or ~/.config/updraft/settings.json).
    static std::filesystem::path defaultFile();

    std::string get(std::string_view key) const;
    bool getBool(std::string_view key) const;
    long long getInt(std::string_view key, long long fallback) const;
    bool isSecret(std::string_view key) const;

    // Whether `value` is of `kind`, and the words that say what the kind takes; `choices`
    // ("desktop|fake") are the values a OneOf kind takes.
    static bool fits(SettingKind kind, const std::string& value, std::string_view choices = {});
    static std::string accepted(SettingKind kind, std::string_view choices = {});

    // Overrides a value for this process (command-line flags, tests).
    void set(std::string_view key, std::string value);
    // Drops values set in code and from a file, keeping the defaults and the environment.
    void reset();

    // The effective settings, one "key = value" line each, secrets shown as "(set)".
    std::string describe() const;

private:
    Settings();
    std::optional<std::string> fromEnvironment(std::string_view key) const;

    struct FileValue {
        std::string text;
        bool fitsJsonType = true; // a text key given a number or true/false does not
    };

    std::map<std::string, FileValue, std::less<>> fileValues;
    std::string loadedFile;
    std::map<std::string, std::string, std::less<>> codeValues;
};

} // namespace updraft
