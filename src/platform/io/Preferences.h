#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace updraft {

class FileSystem;

// The per-device preferences store: integer, float and string values under string keys.
// Every write is saved at once with an atomic replace of the file, so a value that was set
// survives a crash or a power cut, and the file is never left half written.
//
// Nothing in the file is thrown away lightly. An entry of a form this version does not know is
// carried along and written back as it was; an entry whose value does not fit its type is the
// only thing dropped. A last good copy, "<file>.good", is refreshed after every successful save
// and at start once the file read well. A file that cannot be read at all is kept under a name
// of its own ("<file>.damaged-<UTC time>") and the store comes back from the good copy; the
// player hears of it through PlayerNotices.
class Preferences {
public:
    // The store of this device, in "preferences.json" in the persistent data folder.
    static Preferences& device();
    // Rebinds the device store to the current data folder (after the folder setting changed).
    static void reopenDevice();

    // Opens the store in `file`; its saves go through `fileSystem` (tests make them fail).
    explicit Preferences(std::filesystem::path file);
    Preferences(std::filesystem::path file, FileSystem& fileSystem);

    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    // True for a key with an integer, float or string value (not for an entry kept unread).
    bool hasKey(std::string_view key) const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();
    // Writes the store to its file, then the good copy. Called after every change; false (and a
    // log line) when the file could not be written. A good copy that could not be refreshed is
    // logged only: the file itself holds the change.
    bool save();

    const std::filesystem::path& file() const { return path; }
    std::filesystem::path goodCopy() const;

private:
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;
    using KeptEntries = std::map<std::string, std::string, std::less<>>; // key -> the entry's JSON

    // What a file holds: its values, the entries kept unread, the keys whose values were dropped.
    struct Parsed {
        Values values;
        KeptEntries kept;
        std::vector<std::string> dropped;
    };
    // Throws std::exception for text that is not a store at all.
    static Parsed parse(const std::string& text);

    void load();
    // Sets the file aside and takes the store from the good copy, or starts empty. `problem`
    // ends the log line's "preferences: <file> …".
    void recoverFromDamage(const std::string& problem);
    void refreshGoodCopy(const std::string& content);
    std::string serialised() const;
    void put(std::string_view key, Value value);

    std::filesystem::path path;
    FileSystem* fs;
    Values values;
    KeptEntries kept;
};

} // namespace updraft
