/*
 * Loads the stand-alone leaderboard scene on a half-width screen and checks its row spacing,
 * content height, numbering and reaction to a failed request. Tests submit scores before open(),
 * which sets the screen size, loads the scene, finds the manager and waits in settleBoard() until
 * the loading pop-up is gone. The geometry checks then compare the rows returned by rows() with
 * the manager's own scaled distance.
 */
#include "social/LeaderboardManager.h"

#include "BoardServer.h"

#include "boot/PopUpManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Settings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "social/RowTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace updraft;

namespace {

// The stand-alone screen on a 540-pixel-wide screen, as the scene "Leaderboard" holds it.
struct StandaloneBoard : ::testing::Test, test::BoardServer {
    LeaderboardManager* board = nullptr;

    void open() {
        // Set before the scene loads, so the board meets the 540-pixel width from its first frame.
        Input::setScreenSize({540, 960});
        harness.loadScene("Leaderboard");
        board = harness.engine().findObjectOfType<LeaderboardManager>();
        ASSERT_NE(board, nullptr);
        settleBoard();
    }
    void settleBoard() {
        harness.step(1);
        ASSERT_TRUE(pump([] { return !PopUpManager::Instance->isShowing(); }));
        settle();
    }
    std::vector<RectTransform*> rows() const {
        std::vector<RectTransform*> out;
        Transform& content = board->contentPanel->transform();
        // The first two children are not list entries, and rows awaiting destruction belong to an
        // earlier load. Counting those would make a reload look like six rows instead of three.
        for (size_t i = 2; i < content.childCount(); ++i)
            if (!content.child(i).gameObject().isBeingDestroyed())
                out.push_back(content.child(i).gameObject().getComponent<RectTransform>());
        return out;
    }
    static std::string rankOf(const RectTransform* row) {
        return row->gameObject().getComponent<RowTemplate>()->rank->text();
    }
};

TEST_F(StandaloneBoard, scalesItsRowDistanceToTheScreenAndNumbersTheRows) {
    other(300);
    submit(playerToken, 200);
    other(100);
    open();
    EXPECT_FLOAT_EQ(board->screenRatio(), 2) << "1080 / 540";
    const float distance = board->scaledRowDistance();
    std::vector<RectTransform*> shown = rows();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(rankOf(shown[0]), "# 1");
    EXPECT_EQ(rankOf(shown[2]), "# 3");
    EXPECT_EQ(shown[1]->gameObject().getComponent<RowTemplate>()->userName->text(), "Me");
    // A search from the end limited to position 0 can match only at the start, so this is a prefix
    // test and the rest of the name is left open.
    EXPECT_EQ(shown[1]->gameObject().name().rfind("MyRow", 0), 0u) << "the player's row comes from its own template";
    // y falls down the list, so the upper row minus the lower one gives a positive distance.
    EXPECT_FLOAT_EQ(shown[0]->anchoredPosition().y - shown[1]->anchoredPosition().y, distance);
    EXPECT_FLOAT_EQ(board->contentPanel->rect().height, 3 * distance);
    EXPECT_FALSE(board->row->activeSelf());

    board->setLeaderboardWorld();
    settleBoard();
    EXPECT_EQ(rows().size(), 3u) << "every load rebuilds the list";
}

TEST_F(StandaloneBoard, oneRowGrowsTheContentByItsHeightTimesTheRatioTwice) {
    submit(playerToken, 50);
    open();
    ASSERT_EQ(rows().size(), 1u);
    // The template's unscaled height is the base: a row 100 high would give a content height of
    // 100 x 2 x 2 = 400.
    const float rowHeight = board->row->getComponent<RectTransform>()->rect().height;
    EXPECT_NEAR(board->contentPanel->rect().height, rowHeight * 2 * 2, 0.01)
        << "the row's height times the ratio, twice: the growth of one row alone";
}

TEST_F(StandaloneBoard, aFailedRequestOnlyHidesTheLoadingPopUp) {
    Settings::instance().set("backend_url", "http://127.0.0.1:9/");
    open();
    EXPECT_FALSE(PopUpManager::Instance->isShowing());
    EXPECT_TRUE(rows().empty());
}

} // namespace
