/*
 * Fills a real server with scores, builds the menu's leaderboard panel and checks which rows it
 * lists, how often it loads and when the player's own row is pinned. Scores go in first, because
 * the panel lists what the server holds when it answers. open() then builds the panel and hooks
 * its loading callback, and press() switches boards through simulated taps. Both end in
 * settleBoard(), which waits for the loading flag to drop, so rows() and pinnedShown() read a
 * finished list.
 */
#include "social/LeaderBoardManager.h"

#include "BoardServer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "social/LeaderBoardRow.h"
#include "social/LeaderboardRows.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace updraft;

namespace {

// The menu's board in a 1080 x 1920 canvas, its loading panel counted.
struct MenuBoard : ::testing::Test, test::BoardServer {
    test::OffscreenDisplay screen{1080, 1920};
    int loadsShown = 0;
    bool loading = false;
    GameObject* canvasObject = nullptr;
    LeaderBoardManager* board = nullptr;

    void open() {
        canvasObject = &GameObject::create("Canvas");
        canvasObject->addComponent<RectTransform>();
        Canvas& canvas = canvasObject->addComponent<Canvas>();
        board = &buildLeaderBoardPanel(canvasObject->transform(), canvas);
        // Hooked before the first frame runs, so the opening load is counted too.
        board->setLoadingPanel = [this](bool shown) {
            loadsShown += shown ? 1 : 0;
            loading = shown;
        };
        settleBoard();
    }
    // The frame comes first so that a request from the preceding action can raise `loading`;
    // otherwise the wait could end before the load has begun. A failed ASSERT leaves just this
    // helper, and the calling test goes on.
    void settleBoard() {
        harness.step(1);
        ASSERT_TRUE(pump([this] { return !loading; }));
        settle();
    }
    void press(Button& control) {
        auto corners = control.getComponent<RectTransform>()->worldCorners();
        harness.input().tap(harness.frame(), (corners[0] + corners[2]) * 0.5f);
        harness.step(3);
        settleBoard();
    }
    // The rows on show, in list order, as "rank name score".
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        Transform& content = board->content->transform();
        // Children 0 and 1 are not list entries. Rows of an earlier load can still be children
        // while they await destruction, so they are passed over as well.
        for (size_t i = 2; i < content.childCount(); ++i) {
            const GameObject& row = content.child(i).gameObject();
            if (!row.activeSelf() || row.isBeingDestroyed()) continue;
            auto* r = row.getComponent<LeaderBoardRow>();
            out.push_back(r->rank->text() + " " + r->playerName->text() + " " + r->score->text());
        }
        return out;
    }
    bool pinnedShown() const { return board->myRow->gameObject().activeSelf(); }
};

TEST_F(MenuBoard, opensOnTheWeeklyBoardOnceAndSwitchesOnlyToTheOtherBoard) {
    // Last week's best: on the all-time board only.
    backend.clock = std::time(nullptr) - 8 * 24 * 3600;
    // Submitted with the server clock eight days back, one day more than a week. The clock must be
    // restored before the next scores, or they would miss the weekly board too.
    other(900);
    backend.clock = std::time(nullptr);
    other(300);
    submit(playerToken, 100);

    open();
    EXPECT_EQ(loadsShown, 1);
    EXPECT_TRUE(board->showsWeekly());
    EXPECT_EQ(rows(), (std::vector<std::string>{"#1 P300 300", "#2 Me 100"}));

    press(*board->weekly);
    EXPECT_EQ(loadsShown, 1) << "the weekly board is already shown: no request";

    press(*board->allTime);
    EXPECT_EQ(loadsShown, 2);
    EXPECT_FALSE(board->showsWeekly());
    EXPECT_EQ(rows(), (std::vector<std::string>{"#1 P900 900", "#2 P300 300", "#3 Me 100"}));
    press(*board->allTime);
    EXPECT_EQ(loadsShown, 2);

    press(*board->weekly);
    EXPECT_EQ(loadsShown, 3);
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(MenuBoard, aFullBoardWithoutThePlayerShowsTwentyFiveRowsAndNoPinnedRow) {
    // Scores run from 10 to 260 in tens. Rank 1 is 260 and rank 25 is 260 - 24 x 10 = 20, so P10
    // is the one cut off. The player submits nothing and so has no row to pin.
    for (int i = 1; i <= 26; ++i) other(i * 10);
    open();
    std::vector<std::string> shown = rows();
    ASSERT_EQ(shown.size(), 25u);
    EXPECT_EQ(shown.front(), "#1 P260 260");
    EXPECT_EQ(shown.back(), "#25 P20 20");
    EXPECT_FALSE(pinnedShown());
    EXPECT_NEAR(board->content->rect().height, 25 * (leaderboardRowHeight + leaderboardRowSpacing), 0.01);
}

TEST_F(MenuBoard, theOwnRowIsPinnedWhileItIsScrolledBelowTheList) {
    // Nineteen scores from 1000 down to 982 lie above the player's 500 and five from 100 down to
    // 96 below it, which puts the player at rank 20, index 19.
    for (int i = 0; i < 19; ++i) other(1000 - i);
    submit(playerToken, 500);
    for (int i = 0; i < 5; ++i) other(100 - i);
    open();
    harness.step(2);
    ASSERT_EQ(rows().size(), 25u);
    EXPECT_EQ(rows()[19], "#20 Me 500");
    ASSERT_TRUE(pinnedShown()) << "row 20 lies below the visible part";
    EXPECT_EQ(board->myRow->rank->text(), "#20");
    EXPECT_EQ(board->myRow->playerName->text(), "Me");

    auto* scroll = board->scrollView->getComponent<ScrollRect>();
    scroll->setVerticalNormalizedPosition(0);
    harness.step(2);
    EXPECT_FALSE(pinnedShown()) << "scrolled to the end: the row itself is in view";
    EXPECT_NEAR(board->scrollView->offsetMin().y, 0, 0.01) << "the list reaches the bottom edge again";

    scroll->setVerticalNormalizedPosition(1);
    harness.step(2);
    EXPECT_TRUE(pinnedShown()) << "back at the top";
}

TEST_F(MenuBoard, aFailedRequestHidesTheLoadingPanelAndLeavesTheListEmpty) {
    other(100);
    // Changed after the score is stored, so the server does hold a row and the empty list can come
    // only from the failed request.
    Settings::instance().set("backend_url", "http://127.0.0.1:9/");
    open();
    EXPECT_EQ(loadsShown, 1);
    EXPECT_FALSE(loading);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(pinnedShown());
}

} // namespace
