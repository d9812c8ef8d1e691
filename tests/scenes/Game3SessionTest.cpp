/*
 * Drives one complete session of the Game3 scene through simulated touches and compares the stored
 * currency with what the run earned and spent. The fixture prepares the static game state, builds
 * the harness, and offers helpers that tap a control, search the game-over panel and play a run
 * until death. The single test chains them in order, each stage relying on the balance and scene
 * left by the one before.
 */
#include "boot/VeloraGame.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "player/DataManager.h"
#include "run/Balloon.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "run/GameoverPanel.h"
#include "scenes/Scenes.h"
#include "support/DailyWheel.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::OffscreenDisplay;

namespace {

// A whole session on the real game scene, by touches only: play, die, revive with gems, die
// again, restart. The balance is read from the player data file after every step.
struct Session : ::testing::Test {
    // A fixed seed: the same course every run, so the session is repeatable.
    bool registered = (registerGameContent(), VeloraGame::revive = false, Random::seed(7), true);
    // Members are initialised in declaration order, so the content is registered, the static
    // revive flag cleared and the generator seeded before the harness is built with the scene.
    // Keep this member below registered.
    EngineHarness h{"Game3"};
    OffscreenDisplay screen{540, 960};

    static int balance() { return DataManager::Deserialize().currency; }
    // Looked up at every call because revive and restart reload the scene; a reference kept from
    // before could belong to the old one.
    static GameManager& game() { return *GameManager::Instance; }
    void touch(const GameObject& control) {
        auto corners = control.getComponent<RectTransform>()->worldCorners();
        h.input().tap(h.frame(), (corners[0] + corners[2]) * 0.5f);
        h.step(3);
    }
    // Walks the panel's tree with an explicit stack and stops at the first match. A missing name
    // throws, so the test fails with that name instead of dereferencing null.
    GameObject& panelControl(const char* name) {
        GameObject* found = nullptr;
        std::vector<Transform*> open{&game().canvas->endPanel->transform()};
        while (!open.empty() && !found) {
            Transform* t = open.back();
            open.pop_back();
            if (t->gameObject().name() == name) found = &t->gameObject();
            for (Transform* c : t->children()) open.push_back(c);
        }
        if (!found) throw std::runtime_error(std::string("no control ") + name);
        return *found;
    }
    // Starts (or continues) a run, climbs for a while, then lets the balloon sink into the
    // death zone; returns when the game-over panel shows.
    void climbThenSink() {
        h.input().pressAtFrame(h.frame() + 1, {270, 200});
        h.input().releaseAtFrame(h.frame() + 90);
        // A fatal assertion leaves only the function it stands in, and needs that function to
        // return void.
        ASSERT_TRUE(h.stepUntil([] { return game().balloon->dead; }, 60 * 60)) << "sinks into the death zone";
        ASSERT_TRUE(h.stepUntil([] { return game().canvas->endPanel->activeSelf(); }, 60));
    }
};

TEST_F(Session, dieReviveWithGemsDieAgainAndRestart) {
    h.step(2);
    test::closeDailyWheel();
    PlayerData data = DataManager::Deserialize();
    data.currency = 150;
    DataManager::Serialize(data);

    touch(game().canvas->startButton->gameObject());
    climbThenSink();
    // Copied by value, since the revive below replaces the scene these numbers are read from.
    const float firstGems = game().gems;
    const float firstScore = game().score;
    EXPECT_EQ(balance(), 150 + static_cast<int>(std::ceil(firstGems))) << "the first game over credits the run";

    auto& panel = *game().canvas->endPanel->getComponent<GameoverPanel>();
    ASSERT_TRUE(panel.canAfford);
    touch(*panel.doubleImage); // the gem revive
    h.step(2);
    ASSERT_TRUE(game().playing) << "the reloaded scene continues the run at once";
    EXPECT_FLOAT_EQ(game().score, firstScore);
    EXPECT_FLOAT_EQ(game().gems, firstGems);
    const int afterRevive = balance();
    EXPECT_EQ(afterRevive, 150 + static_cast<int>(std::ceil(firstGems)) - game().reviveCost);

    climbThenSink();
    // The difference of two rounded totals, not the rounded difference: going from 12.3 to 15.9
    // gems credits 16 - 13 = 3, while rounding up 3.6 would give 4.
    const int added = static_cast<int>(std::ceil(game().gems)) - static_cast<int>(std::ceil(firstGems));
    EXPECT_EQ(balance(), afterRevive + added) << "only what the continued run added is credited";
    auto& second = *game().canvas->endPanel->getComponent<GameoverPanel>();
    h.stepSeconds(0.2);
    EXPECT_FALSE(second.doubleImage->activeInHierarchy() &&
                 second.doubleImage->getComponent<Button>()->isInteractableNow())
        << "a revived run is not offered a second revive";

    touch(panelControl("RestartButton"));
    h.step(2);
    EXPECT_FALSE(game().playing) << "restart opens the menu of a new run";
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FLOAT_EQ(game().score, 0);
    EXPECT_EQ(balance(), afterRevive + added);
}

} // namespace
