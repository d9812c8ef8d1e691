#pragma once

#include "PromoServer.h"
#include "crosspromo/PromoRecords.h"
#include "crosspromo/TarvoCrossPromo.h"

#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace updraft::test {

// A game of the list whose files are "<key>_clip.mp4", "<key>_preview.png", "<key>_icon.png"
// and "<key>_banner.png", in the server's folder `key`.
PromoGameData promoGame(const std::string& key);
// The list file's text for these games.
std::string promoList(const std::vector<PromoGameData>& games);
// A file the build made for the promotion server (below build/assets/promo/).
std::filesystem::path builtPromoFile(const std::string& relative);

// A headless engine with the promotion component, started as a launch of the game would
// start it, and a promotion server when the test asks for one. Events are recorded in order
// as "name" or "name:argument".
class CrossPromoFixture : public ::testing::Test {
protected:
    ~CrossPromoFixture() override;

    // Starts the component: with the server's URL when there is a server, else offline.
    TarvoCrossPromo& launch();
    // Ends the component, as the end of a launch does, and starts it again.
    TarvoCrossPromo& relaunch();
    // Steps frames until no download or clip check is left, or `limitSeconds` of wall time.
    bool settle(double limitSeconds = 20);
    // Steps frames until the condition holds, sleeping on transfers in flight; false after
    // `limitSeconds` of wall time.
    bool pumpUntil(const std::function<bool()>& condition, double limitSeconds = 20);
    PromoServer& startServer();

    // Serves the build's three games as the list of game id "updraft", with every file.
    void serveBuiltGames();
    // Copies a file the build made into the data folder under `name`.
    void putOnDevice(const std::string& relative, const std::string& name);
    void writeOnDevice(const std::string& name, const std::string& text);
    bool isOnDevice(const std::string& name) const;
    std::filesystem::path device(const std::string& name) const;

    EngineHarness harness;
    std::unique_ptr<PromoServer> server;
    std::vector<std::string> events;
};

} // namespace updraft::test
