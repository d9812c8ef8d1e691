#include "run/AutoPlayer.h"

#include "course/NearMissDetector.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/physics/CircleCollider2D.h"
#include "run/Balloon.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>

using namespace updraft;
using namespace updraft::test;

namespace {

TEST(AutoPlayerInTheGame, itsLineReportsTheNearMissesTheRunPaid) {
    registerGameContent();
    Random::seed(7); // the same course every run
    EngineHarness h("Game3");
    AutoPlayer& bot = AutoPlayer::ensure("AutoPlayer");
    bot.runsWanted = 1;
    bot.maxRunSeconds = 60;
    std::optional<AutoPlayResult> result;
    int32_t paid = -1;
    bot.onRunEnded = [&](const AutoPlayResult& r) {
        result = r;
        paid = GameManager::Instance->balloon->nearMissDetector->nearMisses;
    };
    h.step(2);
    // A ring far wider than the game's, so that every run of a minute has near misses.
    NearMissDetector& detector = *GameManager::Instance->balloon->nearMissDetector;
    detector.gameObject().getComponent<CircleCollider2D>()->setRadius(3);

    ASSERT_TRUE(h.stepUntil([&] { return result.has_value(); }, 60 * 90));
    EXPECT_GT(result->nearMisses, 0);
    EXPECT_EQ(result->nearMisses, paid);

    nlohmann::json line = nlohmann::json::parse(result->toJson());
    std::set<std::string> keys;
    for (auto& [key, value] : line.items()) keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::string>{"score", "gems", "rows", "level", "seconds", "multiplier", "nearMisses",
                                           "ending"}));
    EXPECT_EQ(line["nearMisses"], result->nearMisses);
}

// The bot plays like a steady player: it climbs through the rows and, as a player does, ends
// its runs on an obstacle sooner or later, not by hovering under a row until the time runs out.
// Three seeds, a run each, capped at four minutes of play.
TEST(AutoPlayerInTheGame, itsRunsClimbAndEndOnAnObstacleWithinTheCap) {
    registerGameContent();
    int endedOnObstacles = 0;
    for (uint64_t seed : {3u, 7u, 11u}) {
        Random::seed(seed);
        EngineHarness h("Game3");
        AutoPlayer& bot = AutoPlayer::ensure("AutoPlayer");
        bot.runsWanted = 1;
        bot.maxRunSeconds = 240;
        std::optional<AutoPlayResult> result;
        bot.onRunEnded = [&](const AutoPlayResult& r) { result = r; };
        ASSERT_TRUE(h.stepUntil([&] { return result.has_value(); }, 60 * 250)) << "seed " << seed;
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + result->toJson());
        EXPECT_GE(result->rows, 12); // at least four sections of climbing
        EXPECT_NE(result->ending, "deathzone");
        if (result->ending == "obstacle") ++endedOnObstacles;
    }
    EXPECT_GE(endedOnObstacles, 2);
}

} // namespace
