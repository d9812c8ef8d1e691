/*
 * Loads the real Game3 scene, taps through to the leaderboard panel and checks its message and
 * retry button, once with a backend address that gives no connection and once with an empty board.
 * Each test opens the menu first, then taps, then waits: statusSays and the row check hand a
 * condition to pump, because the board's answer need not be there when the tap's frames are over.
 */
#include "BoardServer.h"

#include "boot/VeloraGame.h"
#include "menu/UiManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "social/BoardStatus.h"
#include "social/LeaderBoardManager.h"
#include "support/DailyWheel.h"

#include <gtest/gtest.h>

#include <string>

using namespace updraft;

namespace {

// The ranks tab of the real game scene's menu, reached by tapping its button as a player does.
struct RanksTab : ::testing::Test, test::BoardServer {
    void openMenu() {
        VeloraGame::revive = false;
        Random::seed(5);
        harness.loadScene("Game3");
        harness.step(2);
        test::closeDailyWheel();
        harness.step(2);
    }
    void tap(const GameObject& control) {
        auto corners = control.getComponent<RectTransform>()->worldCorners();
        // The first and third corners lie opposite each other, so half their sum is the control's
        // centre. The tap is set for the next frame, which the four steps below then run through.
        harness.input().tap(harness.frame() + 1, (corners[0] + corners[2]) * 0.5f);
        harness.step(4);
    }
    LeaderBoardManager* board() { return harness.engine().findObjectOfType<LeaderBoardManager>(); }
    BoardStatus& status() { return *board()->status; }
    size_t rowsShown() {
        size_t shown = 0;
        Transform& content = board()->content->transform();
        // Counting starts at the third child, so the first two never count as rows. A row that is
        // inactive or already marked for destruction adds 0.
        for (size_t i = 2; i < content.childCount(); ++i)
            shown += content.child(i).gameObject().activeSelf() && !content.child(i).gameObject().isBeingDestroyed();
        return shown;
    }
    bool statusSays(const std::string& words) {
        return pump([&] {
            Text* message = status().message;
            return message->gameObject().activeInHierarchy() && message->text().find(words) != std::string::npos;
        });
    }
};

TEST_F(RanksTab, offlineTheTabSaysSoAndRetryLoadsTheBoardOnceTheBackendAnswers) {
    other(300);
    // The working address is kept so that it can be put back before the retry. The swap comes
    // before the scene loads, so the board's first request already goes to the other address.
    const std::string backendUrl = Settings::instance().get("backend_url");
    Settings::instance().set("backend_url", "http://127.0.0.1:9/");
    openMenu();
    tap(UiManager::Instance->leaderBoardButton->gameObject());
    ASSERT_TRUE(UiManager::Instance->leaderBoardPanel->activeInHierarchy());
    ASSERT_TRUE(statusSays("No connection")) << "the tab shows its title and tabs and nothing else";
    ASSERT_TRUE(status().retryButton->gameObject().activeInHierarchy());

    Settings::instance().set("backend_url", backendUrl);
    tap(status().retryButton->gameObject());
    ASSERT_TRUE(pump([&] { return rowsShown() == 1; })) << "the other player's row, after the retry";
    EXPECT_FALSE(status().message->gameObject().activeInHierarchy());
}

TEST_F(RanksTab, anEmptyBoardSaysNoScoresYet) {
    openMenu();
    tap(UiManager::Instance->leaderBoardButton->gameObject());
    ASSERT_TRUE(statusSays("No scores yet"));
    EXPECT_FALSE(status().retryButton->gameObject().activeInHierarchy()) << "nothing to retry";
}

} // namespace
