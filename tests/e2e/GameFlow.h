#pragma once

#include "Programs.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace updraft::test {

using nlohmann::json;

// The first entry as a new player meets it, by what the screen shows: the privacy toggle and
// CONTINUE, the name field (the offered name cleared, `name` typed, SAVE), the tutorial's PLAY
// once it shows, up to the game scene.
inline std::string firstEntryScript(const std::string& name) {
    std::string script = "tap \"I accept the privacy policy and the terms\"\n"
                         "tap \"CONTINUE\"\n"
                         "# the name field offers a name: clear it (up to 24 letters), type one, save\n"
                         "wait text \"Who is flying?\"\n"
                         "tap object \"NameField\"\n"
                         "+2 key end\n";
    for (int i = 0; i < 24; ++i) script += "+1 key backspace\n";
    script += "+1 text " + json(name).dump() + "\n" +
              "tap \"SAVE\"\n"
              "wait scene Tutorial\n"
              "tap \"PLAY\" timeout 60\n"
              "wait scene Game3\n";
    return script;
}

// One run from the game scene's menu: PLAY (the round button), then the burner held until the
// balloon crashes and the game-over panel shows.
constexpr const char* oneRunScript = R"(tap object "StartButton"
+20 press 540 900
wait text "GAME OVER" timeout 90
+1 release
)";

inline std::vector<std::string> linesStartingWith(const std::string& output, const std::string& start) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(start)) found.push_back(line.substr(start.size()));
    return found;
}
// The scenes a run loaded, in order (--print-scenes).
inline std::vector<std::string> scenesOf(const std::string& output) { return linesStartingWith(output, "scene "); }
// What the screen showed at each of the script's print steps.
inline std::vector<std::string> screensOf(const std::string& output) {
    return linesStartingWith(output, "screen scene ");
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A player's device: its data folder and its game-services identity.
struct Device {
    std::filesystem::path folder;
    std::string identity;         // "" : signed out
    bool relativeDataDir = false; // --data-dir names the folder from its parent, where the game starts

    json preferences() const { return json::parse(readFile(folder / "preferences.json"), nullptr, false); }
    std::string preference(const std::string& key) const {
        json prefs = preferences();
        if (!prefs.is_object()) return {};
        // Each value is kept under its kind: {"name": {"string": "Ann Lee"}}.
        auto entry = prefs.find(key);
        if (entry == prefs.end() || !entry->contains("string")) return {};
        return (*entry)["string"].get<std::string>();
    }
    json record() const {
        Finished shown = runProgram(PLAYERDATA_TOOL, {"show", (folder / "DataFile.dat").string()});
        return json::parse(shown.output, nullptr, false);
    }
    int gems() const {
        json data = record();
        return data.is_object() ? data.value("currency", -1) : -1;
    }
    // Writes the player data file with `gems`, the rest as it is.
    void setGems(int gems) const { setRecordField("currency", gems); }
    void setRecordField(const std::string& field, const json& value) const {
        json data = record();
        data[field] = value;
        std::filesystem::path input = folder.string() + ".record.json";
        std::ofstream(input) << data.dump();
        Finished written =
            runProgram("/bin/sh", {"-c", std::string(PLAYERDATA_TOOL) + " write '" +
                                             (folder / "DataFile.dat").string() + "' < '" + input.string() + "'"});
        EXPECT_EQ(written.status, 0) << written.output;
    }
    // The best score the game keeps; 0 before any run.
    int64_t bestScore() const {
        json prefs = preferences();
        if (!prefs.is_object() || !prefs.contains("score")) return 0;
        return static_cast<int64_t>(prefs["score"].value("float", 0.0));
    }
    float multiplier() const {
        json prefs = preferences();
        if (!prefs.is_object() || !prefs.contains("multiplier")) return 1;
        return prefs["multiplier"].value("float", 1.0f);
    }
    std::string log() const { return readFile(folder / "updraft.log"); }
    size_t logCount(const std::string& line) const {
        std::string text = log();
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
        return count;
    }
    // The same game-services account on this device as on `other` (on the desktop its key file
    // moves along, as a phone's account goes with its owner).
    void signInAs(const Device& other) {
        identity = other.identity;
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(other.folder / "identity.json", folder / "identity.json",
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

// The real game and the real server, one server for the whole group. The game's draws are
// seeded, so its runs play the same every time (seed 5: a held burner pays a few gems).
// UPDRAFT_E2E_BACKEND_PORT plays against a backend already running on that loopback port
// instead (the cluster of scripts/cluster: its HAProxy).
//
// The scripts wait for what the screen shows rather than for frames, so a busy machine only
// makes them slower; the game runs with --realtime, so that its clock runs as a phone's would
// beside the server's answers. Each script ends with quit, which waits for the game's requests
// to be answered.
class GameFlow : public ::testing::Test {
protected:
    static inline std::unique_ptr<TempDir> folder;
    static inline std::unique_ptr<ServerProgram> server;
    static inline int port = 0;
    // No script needs this many frames (15 minutes); it only ends a script that never quits.
    static constexpr int frameLimit = 60 * 60 * 15;

    static void SetUpTestSuite() {
        folder = std::make_unique<TempDir>();
        if (const char* given = std::getenv("UPDRAFT_E2E_BACKEND_PORT"); given && *given) {
            port = std::atoi(given);
            return;
        }
        port = freeLoopbackPort();
        // It serves the promoted games the build made, as the play command's server does.
        server = std::make_unique<ServerProgram>(folder->path() / "server.sqlite", port,
                                                 std::vector<std::string>{"--promo-dir", UPDRAFT_PROMO_DIR});
    }
    static void TearDownTestSuite() {
        server.reset();
        folder.reset();
    }

    static std::string url() { return "http://127.0.0.1:" + std::to_string(port); }

    Device device(const std::string& name, const std::string& identity) { return {folder->path() / name, identity}; }
    // Plays `script` on the device; it should end with quit (see frameLimit).
    Finished play(const Device& on, const std::string& script, std::vector<std::string> arguments = {},
                  std::map<std::string, std::string> environment = {}) {
        std::filesystem::create_directories(on.folder);
        std::filesystem::path scriptFile = on.folder.string() + ".script";
        std::ofstream(scriptFile) << script;
        std::vector<std::string> all{"--headless",
                                     "--realtime",
                                     "--seed",
                                     "5",
                                     "--frames",
                                     std::to_string(frameLimit),
                                     "--print-scenes",
                                     "--data-dir",
                                     on.relativeDataDir ? on.folder.filename().string() : on.folder.string(),
                                     "--script",
                                     scriptFile.string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        environment.insert({{"UPDRAFT_BACKEND_URL", url()},
                            {"UPDRAFT_LOCAL_IDENTITY", on.identity},
                            {"UPDRAFT_LOCAL_IDENTITY_NAME", "Sky Pilot"},
                            {"HOME", folder->path().string()},
                            {"XDG_CONFIG_HOME", folder->path().string()},
                            {"UPDRAFT_SETTINGS", ""}});
        return runProgram(UPDRAFT_GAME_BINARY, all, environment, frameLimit / 60,
                          on.relativeDataDir ? on.folder.parent_path() : std::filesystem::path());
    }
    static json post(const std::string& path, httplib::Params fields, const std::string& token) {
        httplib::Client client("127.0.0.1", port);
        fields.emplace("time", std::to_string(std::time(nullptr)));
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        auto answer = client.Post(path, headers, fields);
        return answer ? json::parse(answer->body, nullptr, false) : json();
    }
    static json get(const std::string& path, const std::string& token) {
        httplib::Client client("127.0.0.1", port);
        auto answer = client.Get(path + "?time=" + std::to_string(std::time(nullptr)),
                                 httplib::Headers{{"Authorization", "Bearer " + token}});
        return answer ? json::parse(answer->body, nullptr, false) : json();
    }
    // The world board's rows, best first.
    static json worldBoard(const std::string& token) {
        json board = post("/api/v1/score/getTopByMode",
                          {{"mode", "single"}, {"type", "total"}, {"location", "world"}, {"limit", "50"}}, token);
        return board["data"]["users"];
    }
};

} // namespace updraft::test
