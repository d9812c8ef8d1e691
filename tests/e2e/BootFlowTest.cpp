#include "Programs.h"

#include "boot/LateRelay.h"
#include "platform/services/StubProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace updraft::test {
namespace {

using nlohmann::json;

// The privacy panel, the name and the tutorial. The points are the scenes' controls on the
// 1080 x 1920 reference. The games run with --realtime, so the server's answers take the frames
// they would take a player, however busy the machine; every step that waits for the server still
// leaves it a few hundred frames.
constexpr const char* firstEntry = R"(# accept the privacy policy and the terms, continue
450 press 540 755
+3 release
+50 press 540 575
+3 release
# the name field offers a name: clear it, type one, save
+50 press 540 935
+3 release
+2 key end
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+1 key backspace
+5 text "Ann Lee"
700 press 540 575
+3 release
# the tutorial's continue button shows 8 s (480 frames) after the tutorial starts
1500 press 540 360
+3 release
)";
constexpr int throughTutorial = 1600;

// One run from the game scene's menu. PLAY is pressed from frame 410, just before the
// configuration's 7 s are over, and a few times more in case the scene came later (a touch
// during a run is only the burner); then the burner is held until the balloon crashes.
constexpr const char* oneRun = R"(410 press 540 450
+3 release
+60 press 540 450
+3 release
+60 press 540 450
+3 release
+60 press 540 450
+3 release
+20 press 540 900
1200 release
)";
constexpr int oneRunFrames = 1400;

std::vector<std::string> scenesOf(const std::string& output) {
    std::vector<std::string> scenes;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("scene ")) scenes.push_back(line.substr(6));
    return scenes;
}

std::string readFile(const std::filesystem::path& file) {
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

// The server, except that while `failing` is set it answers the progress download with 503,
// as a server in trouble would.
struct ProgressOutage {
    std::atomic<bool> failing{true};
    LateRelay relay;

    explicit ProgressOutage(int serverPort)
        : relay(serverPort, [this](const httplib::Request& request, std::string&, httplib::Response& answer) {
              if (!failing || request.method != "GET" || request.path != "/api/v1/user/progress") return false;
              answer.status = 503;
              answer.set_content(R"({"result":"fail","message":"unavailable"})", "application/json");
              return true;
          }) {
        relay.release();
    }
    std::string url() const { return relay.url(); }
};

// The real game and the real server, one server for the whole group. The game's draws are
// seeded, so its runs play the same every time (seed 5: a held burner pays a few gems).
// UPDRAFT_E2E_BACKEND_PORT plays against a backend already running on that loopback port
// instead (the cluster of scripts/cluster: its HAProxy).
class BootFlow : public ::testing::Test {
protected:
    static inline std::unique_ptr<TempDir> folder;
    static inline std::unique_ptr<ServerProgram> server;
    static inline int port = 0;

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
    Finished play(const Device& on, const std::string& script, int frames, std::vector<std::string> arguments = {},
                  std::map<std::string, std::string> environment = {}) {
        std::filesystem::create_directories(on.folder);
        std::filesystem::path scriptFile = on.folder.string() + ".script";
        std::ofstream(scriptFile) << script;
        std::string dataDir = on.relativeDataDir ? on.folder.filename().string() : on.folder.string();
        std::vector<std::string> all{"--headless",           "--realtime",     "--seed",     "5",     "--frames",
                                     std::to_string(frames), "--print-scenes", "--data-dir", dataDir, "--script",
                                     scriptFile.string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        environment.insert({{"UPDRAFT_BACKEND_URL", url()},
                            {"UPDRAFT_LOCAL_IDENTITY", on.identity},
                            {"UPDRAFT_LOCAL_IDENTITY_NAME", "Sky Pilot"},
                            {"HOME", folder->path().string()},
                            {"XDG_CONFIG_HOME", folder->path().string()},
                            {"UPDRAFT_SETTINGS", ""}});
        return runProgram(UPDRAFT_GAME_BINARY, all, environment, 120,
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
};

// A fresh install meets the first entry and the tutorial once; the server then holds the
// account and its name, and after a run the backup and the score; the next launch and a new
// install with the same identity go straight to the game, the new one with the account back.
TEST_F(BootFlow, aPlayerJoinsOnceAndIsKnownEverAfter) {
    Device phone = device("phone", "e2e-pilot");
    Finished first = play(phone, firstEntry, throughTutorial);
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(scenesOf(first.output), (std::vector<std::string>{"Boot", "FirstEntry", "Tutorial", "Game3"}));
    std::string token = phone.preference("playerToken");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(post("/api/v1/user/profile", {}, token)["data"]["name"], "Ann Lee");
    EXPECT_EQ(phone.preference("Platform_id"), "e2e-pilot");

    // Gems from earlier play, so that the restore below has something to bring back.
    phone.setGems(77);
    Finished second = play(phone, oneRun, oneRunFrames);
    EXPECT_EQ(scenesOf(second.output), (std::vector<std::string>{"Boot", "Game3"}));
    EXPECT_GT(phone.bestScore(), 0) << "a run was played";
    json backup = get("/api/v1/user/progress", token);
    ASSERT_EQ(backup["result"], "success") << backup.dump();
    EXPECT_EQ(json::parse(backup["progress"].get<std::string>()), phone.record());
    json board = post("/api/v1/score/getTopByMode",
                      {{"mode", "single"}, {"type", "total"}, {"location", "world"}, {"limit", "10"}}, token);
    ASSERT_TRUE(board["data"]["users"].is_array()) << board.dump();
    ASSERT_EQ(board["data"]["users"].size(), 1u);
    EXPECT_EQ(board["data"]["users"][0]["name"], "Ann Lee");
    EXPECT_EQ(board["data"]["users"][0]["score"], std::to_string(phone.bestScore()));

    // The same game-services account on a new phone: on the desktop its key file moves along,
    // as a phone's account goes with its owner, so the server's pinned key still matches.
    Device newPhone = device("new-phone", "e2e-pilot");
    std::filesystem::create_directories(newPhone.folder);
    std::filesystem::copy_file(phone.folder / "identity.json", newPhone.folder / "identity.json");
    Finished restored = play(newPhone, "", 600);
    EXPECT_EQ(scenesOf(restored.output), (std::vector<std::string>{"Boot", "Game3"})) << "no first entry";
    EXPECT_FALSE(newPhone.preference("playerToken").empty());
    EXPECT_EQ(newPhone.preference("name"), "Ann Lee");
    EXPECT_GE(newPhone.gems(), 77);
    EXPECT_EQ(newPhone.record(), phone.record()) << "the gems and cosmetics came back";
}

// Without the server a returning player still plays, and the first backup once the server is
// back carries what changed meanwhile.
TEST_F(BootFlow, withTheServerDownTheGameStillPlaysAndCatchesUpLater) {
    if (!server) GTEST_SKIP() << "skipped: the backend given in UPDRAFT_E2E_BACKEND_PORT is not this test's to stop";
    Device phone = device("offline-phone", "");
    Finished joined = play(phone, firstEntry, throughTutorial);
    ASSERT_EQ(joined.status, 0) << joined.output;
    ASSERT_EQ(scenesOf(joined.output), (std::vector<std::string>{"Boot", "FirstEntry", "Tutorial", "Game3"}));
    std::string token = phone.preference("playerToken");
    ASSERT_FALSE(token.empty());

    server->stop();
    phone.setGems(50); // gems the server has not seen
    Finished offline = play(phone, oneRun, oneRunFrames);
    server = std::make_unique<ServerProgram>(folder->path() / "server.sqlite", port);
    ASSERT_EQ(offline.status, 0) << offline.output;
    EXPECT_EQ(scenesOf(offline.output), (std::vector<std::string>{"Boot", "Game3"}));
    EXPECT_GT(phone.bestScore(), 0) << "the run was played";

    Finished back = play(phone, oneRun, oneRunFrames);
    EXPECT_EQ(back.status, 0);
    json backup = get("/api/v1/user/progress", token);
    ASSERT_EQ(backup["result"], "success") << backup.dump();
    EXPECT_EQ(json::parse(backup["progress"].get<std::string>()), phone.record());
    EXPECT_GE(phone.gems(), 50);
}

// The wheel on a new day and the ranks tab after a run, tapped through the menu. The spin button
// is at (540, 400) on the reference screen (from its bottom edge), and its prize's collect button
// takes its place; the ranks tab is the third of the four along the bottom.
constexpr const char* spinTheWheel =
    R"(# the wheel opens as the game scene does; later taps meet a spinning wheel and do nothing
450 press 540 400
+3 release
+30 press 540 400
+3 release
+30 press 540 400
+3 release
# collect the prize once the wheel has stopped
900 press 540 400
+3 release
)";
constexpr const char* openTheRanksTab = R"(450 press 675 115
+3 release
)";

TEST_F(BootFlow, aNewDaysWheelPaysAndTheRanksTabFindsThePlayerAfterARun) {
    Device phone = device("wheel-phone", "e2e-wheel");
    ASSERT_EQ(play(phone, firstEntry, throughTutorial).status, 0);
    phone.setGems(100);
    phone.setRecordField("dailyRewardDate", "1/1/2020");

    Finished spun = play(phone, spinTheWheel, 1000);
    ASSERT_EQ(spun.status, 0) << spun.output;
    EXPECT_TRUE(phone.gems() > 100 || phone.multiplier() > 1)
        << "the prize is gems or the day's multiplier: " << phone.gems() << " gems, x" << phone.multiplier();
    EXPECT_NE(phone.record().value("dailyRewardDate", ""), "1/1/2020") << "today's wheel is seen";

    ASSERT_EQ(play(phone, oneRun, oneRunFrames).status, 0);
    ASSERT_GT(phone.bestScore(), 0);
    Finished ranks = play(phone, openTheRanksTab, 700);
    ASSERT_EQ(ranks.status, 0) << ranks.output;
    EXPECT_NE(phone.log().find("leaderboard: "), std::string::npos) << "the board was shown";
    EXPECT_EQ(phone.log().find("the player's own not among them"), std::string::npos);
    EXPECT_NE(phone.log().find("the player's own #"), std::string::npos) << phone.log();
}

// A fresh install fetches the promotion from the local server while the player joins; the next
// launch's menu shows the banner with its clip, and a tap opens the game's store page through
// the desktop's link opener (a stub xdg-open first on PATH records it).
TEST_F(BootFlow, aFreshInstallFetchesThePromotionAndTheMenusBannerOpensTheGamesPage) {
    Device phone = device("promo-phone", "e2e-promo");
    TempDir bin;
    StubProgram opener(bin.path(), "xdg-open");
    std::map<std::string, std::string> environment{
        {"UPDRAFT_PROMO_URL", url() + "/promo/"},
        {"PATH", bin.path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")}};
    Finished first = play(phone, firstEntry, throughTutorial, {}, environment);
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(scenesOf(first.output).back(), "Game3");
    for (const char* name :
         {"updraft.json", "global.json", "pebblehop_clip.mp4", "cometcourier_clip.mp4", "lanterndrift_clip.mp4",
          "pebblehop_preview.png", "cometcourier_icon.png", "lanterndrift_banner.png", "cometcourier_large.png"})
        EXPECT_TRUE(std::filesystem::exists(phone.folder / name)) << name;

    // The day's wheel took the first menu; the second shows the banner. It is tapped a few
    // times, since how soon the menu comes after the splash depends on the machine.
    constexpr const char* tapBanner = R"(560 press 250 880
+3 release
+100 press 250 880
+3 release
+100 press 250 880
+3 release
)";
    std::filesystem::path picture = phone.folder.string() + "-banner.png";
    Finished second = play(phone, tapBanner, 800, {"--screenshot-at", "540:" + picture.string()}, environment);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(scenesOf(second.output), (std::vector<std::string>{"Boot", "Game3"}));
    EXPECT_TRUE(std::filesystem::exists(picture));
    auto calls = opener.calls();
    ASSERT_FALSE(calls.empty()) << readFile(phone.folder / "updraft.log");
    const std::set<std::string> pages{"https://updraft.example/games/pebble-hop/android",
                                      "https://updraft.example/games/comet-courier/android",
                                      "https://updraft.example/games/lantern-drift/android"};
    for (const auto& call : calls) {
        ASSERT_EQ(call.size(), 1u);
        EXPECT_TRUE(pages.count(call[0])) << call[0];
    }
    std::string events = readFile(phone.folder / "analytics.jsonl");
    EXPECT_NE(events.find("crosspromo_single_shown"), std::string::npos);
    EXPECT_NE(events.find("crosspromo_single_clicked"), std::string::npos);
    std::string log = readFile(phone.folder / "updraft.log");
    EXPECT_NE(log.find("VXP: video already exists"), std::string::npos) << "the second launch downloads nothing new";
}

// The buttons of a question pop-up, on the reference screen (from its bottom edge): the
// second answer on the left, the first on the right.
constexpr const char* answerUseLocal = R"(700 press 345 849
+3 release
)";
constexpr const char* answerUseServer = R"(700 press 732 849
+3 release
)";
constexpr int answerFrames = 800;

// A device with progress of its own whose player signs in with an identity another device's
// account holds: the game asks which progress to keep, and nothing but the player's answer
// changes the device's account or progress, however often the game is started meanwhile.
TEST_F(BootFlow, theAccountQuestionKeepsTheProgressUntilThePlayerAnswersIt) {
    Device owner = device("question-owner", "e2e-question");
    ASSERT_EQ(play(owner, firstEntry, throughTutorial).status, 0);
    ASSERT_EQ(owner.preference("Platform_id"), "e2e-question");
    json ownersBackup = get("/api/v1/user/progress", owner.preference("playerToken"));
    ASSERT_EQ(ownersBackup["result"], "success") << "the other account holds progress: " << ownersBackup.dump();

    Device phone = device("question-phone", "");
    ASSERT_EQ(play(phone, firstEntry, throughTutorial).status, 0);
    const std::string token = phone.preference("playerToken");
    const json account = post("/api/v1/user/profile", {}, token)["data"]["id"];
    phone.setGems(777);
    phone.setRecordField("skinOwned", json::array({"MainSkin", "Cloud", "Lines1"}));
    const json progress = phone.record();

    // Signed in with the other account's identity; the question is left unanswered, twice.
    phone.signInAs(owner);
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE("launch " + std::to_string(launch));
        Finished unanswered = play(phone, "", answerFrames);
        ASSERT_EQ(unanswered.status, 0) << unanswered.output;
        EXPECT_EQ(phone.logCount("asking the player which progress to keep"), static_cast<size_t>(launch))
            << "the question comes at every launch until it is answered";
        EXPECT_EQ(phone.record(), progress) << "the game's own try never replaces the progress";
        EXPECT_EQ(post("/api/v1/user/profile", {}, phone.preference("playerToken"))["data"]["id"], account);
        EXPECT_EQ(phone.preference("Platform_id"), "");
    }

    std::filesystem::path picture = phone.folder.string() + "-question.png";
    Finished local = play(phone, answerUseLocal, answerFrames, {"--screenshot-at", "690:" + picture.string()});
    ASSERT_EQ(local.status, 0) << local.output;
    EXPECT_EQ(phone.record(), progress);
    EXPECT_EQ(phone.preference("Platform_id"), "e2e-question") << "Use Local ties the identity to this account";
    EXPECT_EQ(post("/api/v1/user/profile", {}, phone.preference("playerToken"))["data"]["id"], account);
    EXPECT_EQ(phone.logCount("asking the player which progress to keep"), 3u);
}

// The other answer: "Use Server" puts the other account's progress on the device.
TEST_F(BootFlow, useServerTakesTheOtherAccountAndItsProgress) {
    Device owner = device("server-owner", "e2e-server-owner");
    ASSERT_EQ(play(owner, firstEntry, throughTutorial).status, 0);
    Device phone = device("server-phone", "");
    ASSERT_EQ(play(phone, firstEntry, throughTutorial).status, 0);
    phone.setGems(777);
    phone.signInAs(owner);
    Finished chosen = play(phone, answerUseServer, answerFrames);
    ASSERT_EQ(chosen.status, 0) << chosen.output;
    EXPECT_EQ(phone.preference("Platform_id"), "e2e-server-owner");
    EXPECT_EQ(post("/api/v1/user/profile", {}, phone.preference("playerToken"))["data"]["id"],
              post("/api/v1/user/profile", {}, owner.preference("playerToken"))["data"]["id"]);
    EXPECT_EQ(phone.record(), owner.record()) << "the server's progress is on the device";
}

// A new install finds its account but the server cannot give its progress back; the player
// plays on meanwhile. When the progress comes, launches later, it keeps what was earned since.
TEST_F(BootFlow, aRestoreThatComesLaunchesLaterKeepsWhatWasEarnedMeanwhile) {
    Device phone = device("restore-phone", "e2e-restore");
    ASSERT_EQ(play(phone, firstEntry, throughTutorial).status, 0);
    phone.setGems(900);
    phone.setRecordField("trailOwned", json::array({"MainTrail", "RainTrail"}));
    ASSERT_EQ(play(phone, oneRun, oneRunFrames).status, 0);
    const json onServer = phone.record();
    json backup = get("/api/v1/user/progress", phone.preference("playerToken"));
    ASSERT_EQ(json::parse(backup.value("progress", "{}")), onServer) << backup.dump();

    ProgressOutage outage(port);
    Device newPhone = device("restore-new-phone", "");
    newPhone.signInAs(phone);
    Finished first = play(newPhone, "", 700, {}, {{"UPDRAFT_BACKEND_URL", outage.url()}});
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(scenesOf(first.output), (std::vector<std::string>{"Boot", "Game3"})) << "the account was found";
    EXPECT_NE(newPhone.log().find("progress restore failed"), std::string::npos) << newPhone.log();
    // What the player earned and bought on the new phone while the restore waited.
    newPhone.setGems(newPhone.gems() + 150);
    newPhone.setRecordField("skinOwned", json::array({"MainSkin", "Cloud"}));

    outage.failing = false;
    Finished later = play(newPhone, oneRun, oneRunFrames, {}, {{"UPDRAFT_BACKEND_URL", outage.url()}});
    ASSERT_EQ(later.status, 0) << later.output;
    json now = newPhone.record();
    EXPECT_GE(now.value("currency", 0), onServer.value("currency", 0) + 150) << now.dump();
    EXPECT_EQ(now["skinOwned"], json::array({"MainSkin", "Cloud"})) << "the skin bought meanwhile";
    EXPECT_EQ(now["trailOwned"], onServer["trailOwned"]) << "the server's trail";
    json joined = get("/api/v1/user/progress", newPhone.preference("playerToken"));
    EXPECT_EQ(json::parse(joined.value("progress", "{}")), now) << "and the server has both";
}

// The shop button, the first skin for sale (Cloud, 100 gems) and BUY, once the menu is up.
constexpr const char* buyTheFirstSkin = R"(600 press 860 490
+3 release
+60 press 540 1221
+3 release
+60 press 540 667
+3 release
)";

TEST_F(BootFlow, aPurchaseIsBackedUpOnceAndTheServerTakesIt) {
    Device phone = device("purchase-phone", "e2e-purchase");
    ASSERT_EQ(play(phone, firstEntry, throughTutorial).status, 0);
    phone.setGems(150);
    Finished bought = play(phone, buyTheFirstSkin, 900);
    ASSERT_EQ(bought.status, 0) << bought.output;
    json record = phone.record();
    ASSERT_EQ(record.value("currency", 0), 50) << record.dump();
    EXPECT_EQ(record["skinOwned"], json::array({"MainSkin", "Cloud"}));
    EXPECT_EQ(phone.log().find("progress backup failed"), std::string::npos) << phone.log();
    json backup = get("/api/v1/user/progress", phone.preference("playerToken"));
    EXPECT_EQ(json::parse(backup.value("progress", "{}")), record);
}

// The promotion's clips play from a data folder given as a relative path.
TEST_F(BootFlow, thePromotionsClipsPlayFromARelativeDataFolder) {
    Device phone = device("relative-phone", "");
    std::filesystem::create_directories(phone.folder);
    const std::filesystem::path promo = UPDRAFT_PROMO_DIR;
    std::filesystem::copy_file(promo / "updraft" / "updraft.json", phone.folder / "updraft.json");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(promo))
        if (entry.is_regular_file() && entry.path().parent_path().filename() != "updraft")
            std::filesystem::copy_file(entry.path(), phone.folder / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    phone.relativeDataDir = true;
    // Today's wheel seen, so that the menu shows the banner.
    ASSERT_EQ(play(phone, "", 2, {"--scene", "Game3"}).status, 0);
    std::time_t now = std::time(nullptr);
    std::tm today = *std::localtime(&now);
    phone.setRecordField("dailyRewardDate", std::to_string(today.tm_mday) + "/" + std::to_string(today.tm_mon + 1) +
                                                "/" + std::to_string(today.tm_year + 1900));

    // The menu's first frame may come before the clips are checked: the store opened and closed
    // two seconds on (its X at the top right) shows the banner again.
    Finished shown =
        play(phone, "120 press 860 490\n+3 release\n+60 press 978 1666\n+3 release\n", 450, {"--scene", "Game3"});
    ASSERT_EQ(shown.status, 0) << shown.output;
    EXPECT_NE(readFile(phone.folder / "analytics.jsonl").find("crosspromo_single_shown"), std::string::npos);
    EXPECT_EQ(phone.log().find("video cannot be played"), std::string::npos) << phone.log();
}

} // namespace
} // namespace updraft::test
