/*
 * Builds promotion data for tests and runs the promotion component against it, online or offline.
 * A test first prepares the server or the data folder, then calls launch, which stores the URL,
 * creates the component and hooks its callbacks to the shared event list. After that settle and
 * pumpUntil step frames while transfers and clip checks go on in real time. The files served or
 * copied come from the build's promotion assets.
 */
#include "CrossPromoFixture.h"

#include "platform/core/GameObject.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Assets.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <thread>

namespace updraft::test {

// Fills in names and URLs only; no file is made. For the key "comet" the clip is "comet_clip.mp4"
// and the Android bundle id "example.comet", which is the id tests expect in click events.
PromoGameData promoGame(const std::string& key) {
    PromoGameData game;
    game.folderName = key;
    game.appName = "Game " + key;
    game.videoClip = key + "_clip.mp4";
    game.videoPreviewImage = key + "_preview.png";
    game.iconImage = key + "_icon.png";
    game.bannerImage = key + "_banner.png";
    game.iOSUrl = "https://updraft.example/games/" + key + "/ios";
    game.androidUrl = "https://updraft.example/games/" + key + "/android";
    game.iOSBundleId = "example.ios." + key;
    game.androidBundleId = "example." + key;
    return game;
}

std::string promoList(const std::vector<PromoGameData>& games) {
    nlohmann::json list = nlohmann::json::array();
    for (const PromoGameData& g : games)
        list.push_back({{"folderName", g.folderName},
                        {"appName", g.appName},
                        {"videoClip", g.videoClip},
                        {"videoPreviewImage", g.videoPreviewImage},
                        {"iconImage", g.iconImage},
                        {"bannerImage", g.bannerImage},
                        {"iOSUrl", g.iOSUrl},
                        {"androidUrl", g.androidUrl},
                        {"iOSBundleId", g.iOSBundleId},
                        {"androidBundleId", g.androidBundleId}});
    return nlohmann::json{{"promoGameData", list}}.dump(2);
}

std::filesystem::path builtPromoFile(const std::string& relative) { return Assets::path("promo/" + relative); }

CrossPromoFixture::~CrossPromoFixture() {
    // The component and its transfers go before the server they talk to.
    if (TarvoCrossPromo::Instance) {
        // Members are destroyed in reverse order, so events and server would go before the harness
        // that still holds the component. Its callbacks write to events, so it is ended here, and
        // the step carries out the destruction.
        destroy(TarvoCrossPromo::Instance->gameObject());
        harness.step();
    }
}

// Call it before launch, which reads the URL once. A second call replaces the first server along
// with its files and counts.
PromoServer& CrossPromoFixture::startServer() {
    server = std::make_unique<PromoServer>();
    return *server;
}

TarvoCrossPromo& CrossPromoFixture::launch() {
    // Set before the component is created, so that it starts with this URL; an empty one means
    // offline.
    Settings::instance().set("promo_url", server ? server->url() : "");
    TarvoCrossPromo& promo = TarvoCrossPromo::create();
    // The name is copied into the callback, since the parameter is gone when the event fires; the
    // fixture is only pointed to.
    auto record = [this](std::string name) { return [this, name] { events.push_back(name); }; };
    auto recordId = [this](std::string name) {
        return [this, name](const std::string& id) { events.push_back(name + ":" + id); };
    };
    promo.crosspromo_single_requested = record("single_requested");
    promo.crosspromo_single_shown = recordId("single_shown");
    promo.crosspromo_single_clicked = recordId("single_clicked");
    promo.crosspromo_single_closed = record("single_closed");
    promo.crosspromo_drawer_requested = record("drawer_requested");
    // This event carries a count where others carry an id, so three games are recorded as
    // "drawer_shown:3".
    promo.crosspromo_drawer_Shown = [this](int games) { events.push_back("drawer_shown:" + std::to_string(games)); };
    promo.crosspromo_drawer_clicked = recordId("drawer_clicked");
    promo.crosspromo_drawer_moregamesclicked = record("drawer_moregamesclicked");
    promo.crosspromo_drawer_closed = record("drawer_closed");
    promo.crosspromo_moregames_requested = record("moregames_requested");
    promo.crosspromo_moregames_shown = record("moregames_shown");
    promo.crosspromo_moregames_clicked = recordId("moregames_clicked");
    promo.crosspromo_moregames_closed = record("moregames_closed");
    promo.crosspromo_interstitial_available = recordId("interstitial_available");
    promo.crosspromo_interstitial_shown = record("interstitial_shown");
    promo.crosspromo_interstitial_clicked = record("interstitial_clicked");
    promo.crosspromo_interstitial_closed = record("interstitial_closed");
    // Comes after the callbacks are set, so events of this first frame are recorded too.
    harness.step(); // the first frame of the launch
    return promo;
}

// The data folder and the server stay as they were, as on a device between launches. References to
// the earlier component are no longer valid; use the returned one.
TarvoCrossPromo& CrossPromoFixture::relaunch() {
    if (TarvoCrossPromo::Instance) {
        destroy(TarvoCrossPromo::Instance->gameObject());
        harness.step();
    }
    // Cleared after the old component has gone, so that nothing it raised while ending is left in
    // the list.
    events.clear();
    return launch();
}

bool CrossPromoFixture::settle(double limitSeconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    // Looks up the component anew each round. If it is gone, nothing is left to wait for and the
    // answer is true.
    while (TarvoCrossPromo* promo = TarvoCrossPromo::Instance) {
        // Tested before the time limit, so work that is already finished succeeds even with a
        // limit of 0.
        if (promo->downloadsInFlight() == 0 && promo->clipChecksInFlight() == 0) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        // Sleeps on the transfers or the decoder's thread, never through a retry's pause.
        if (promo->client().inFlight() > 0)
            promo->client().waitForFinished(std::chrono::milliseconds(5));
        else if (promo->clipChecksInFlight() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        harness.step();
    }
    return true;
}

// Unlike settle, this goes on without a component, and it may return while downloads are still
// running.
bool CrossPromoFixture::pumpUntil(const std::function<bool()>& condition, double limitSeconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        if (TarvoCrossPromo* promo = TarvoCrossPromo::Instance; promo && promo->client().inFlight() > 0)
            promo->client().waitForFinished(std::chrono::milliseconds(5));
        harness.step();
    }
    return true;
}

// Needs startServer first. Each file keeps the same relative path on the server as in the build,
// such as "pebblehop/image/pebblehop_icon.png". Only cometcourier has a large image.
void CrossPromoFixture::serveBuiltGames() {
    server->putFile("updraft/updraft.json", builtPromoFile("updraft/updraft.json"));
    server->putFile("global.json", builtPromoFile("global.json"));
    for (const char* game : {"pebblehop", "cometcourier", "lanterndrift"}) {
        std::string key = game;
        server->putFile(key + "/video/" + key + "_clip.mp4", builtPromoFile(key + "/video/" + key + "_clip.mp4"));
        for (const char* kind : {"preview", "icon", "banner"})
            server->putFile(key + "/image/" + key + "_" + kind + ".png",
                            builtPromoFile(key + "/image/" + key + "_" + kind + ".png"));
    }
    server->putFile("cometcourier/image/cometcourier_large.png",
                    builtPromoFile("cometcourier/image/cometcourier_large.png"));
}

void CrossPromoFixture::putOnDevice(const std::string& relative, const std::string& name) {
    // Overwrites, so a test can swap a file that is already on the device; a missing source throws
    // and fails the test.
    std::filesystem::copy_file(builtPromoFile(relative), device(name),
                               std::filesystem::copy_options::overwrite_existing);
}

void CrossPromoFixture::writeOnDevice(const std::string& name, const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the next step reads it. Binary mode keeps line ends unchanged.
    std::ofstream(device(name), std::ios::binary) << text;
}

bool CrossPromoFixture::isOnDevice(const std::string& name) const { return std::filesystem::exists(device(name)); }

std::filesystem::path CrossPromoFixture::device(const std::string& name) const {
    return harness.dataDir().path() / name;
}

} // namespace updraft::test
