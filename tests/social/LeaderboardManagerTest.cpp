/*
 * Loads the "Leaderboard" scene against a real test server and checks its rows (numbering,
 * spacing, the height of the scrolled content) as well as the message and retry button after a
 * failed request. A test first puts scores on the server, then calls open(), which sets the screen
 * size, loads the scene and waits for the pop-up to go. Only after that wait does rows() show the
 * finished list.
 */
#include "social/LeaderboardManager.h"

#include "BoardServer.h"

#include "boot/PopUpManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "social/BoardStatus.h"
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
        Input::setScreenSize({540, 960});
        harness.loadScene("Leaderboard");
        board = harness.engine().findObjectOfType<LeaderboardManager>();
        ASSERT_NE(board, nullptr);
        settleBoard();
    }
    // The single step gives the load a frame in which to put up its pop-up. A wait begun sooner
    // could find none showing and end before the answer is in.
    void settleBoard() {
        harness.step(1);
        ASSERT_TRUE(pump([] { return !PopUpManager::Instance->isShowing(); }));
        settle();
    }
    // The first two children of the content are not counted as rows. After a reload, old rows may
    // still hang there waiting to be destroyed; counted in, three rows would look like six.
    std::vector<RectTransform*> rows() const {
        std::vector<RectTransform*> out;
        Transform& content = board->contentPanel->transform();
        for (size_t i = 2; i < content.childCount(); ++i)
            if (!content.child(i).gameObject().isBeingDestroyed())
                out.push_back(content.child(i).gameObject().getComponent<RectTransform>());
        return out;
    }
    static std::string rankOf(const RectTransform* row) {
        return row->gameObject().getComponent<RowTemplate>()->rank->text();
    }
};

// Rows are placed in canvas units, which the canvas scales to the screen: on a screen half the
// reference's width they keep their distance in those units and never cover one another.
TEST_F(StandaloneBoard, rowsStackWithoutOverlapOnANarrowScreenAndAreNumbered) {
    other(300);
    // 200 falls between the others' 300 and 100, so the player must be in the second row.
    submit(playerToken, 200);
    other(100);
    open();
    EXPECT_FLOAT_EQ(board->screenRatio(), 2) << "1080 / 540";
    std::vector<RectTransform*> shown = rows();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(rankOf(shown[0]), "# 1");
    EXPECT_EQ(rankOf(shown[2]), "# 3");
    EXPECT_EQ(shown[1]->gameObject().getComponent<RowTemplate>()->userName->text(), "Me");
    EXPECT_EQ(shown[1]->gameObject().name().rfind("MyRow", 0), 0u) << "the player's row comes from its own template";
    for (size_t i = 0; i + 1 < shown.size(); ++i) {
        // Corner 0 is at the bottom of the box and corner 1 at its top, with y growing upwards, so
        // an upper row must end above the point where the next one begins.
        const float upperBottom = shown[i]->worldCorners()[0].y;
        const float lowerTop = shown[i + 1]->worldCorners()[1].y;
        EXPECT_GT(upperBottom, lowerTop) << "row " << i + 1 << " covers row " << i + 2;
    }
    EXPECT_FLOAT_EQ(shown[0]->anchoredPosition().y - shown[1]->anchoredPosition().y, board->rowDistance);
    EXPECT_FLOAT_EQ(board->contentPanel->rect().height, 3 * board->rowDistance) << "the list scrolls to its last row";
    EXPECT_FALSE(board->row->activeSelf());
    EXPECT_FALSE(board->status->message->gameObject().activeInHierarchy());

    board->setLeaderboardWorld();
    settleBoard();
    EXPECT_EQ(rows().size(), 3u) << "every load rebuilds the list";
}

TEST_F(StandaloneBoard, oneRowGrowsTheContentByItsOwnHeight) {
    submit(playerToken, 50);
    open();
    ASSERT_EQ(rows().size(), 1u);
    const float rowHeight = board->row->getComponent<RectTransform>()->rect().height;
    EXPECT_NEAR(board->contentPanel->rect().height, rowHeight, 0.01);
}

// Offline, the screen says so and offers to try again; the retry loads the board once the
// backend answers.
TEST_F(StandaloneBoard, aFailedRequestSaysSoAndRetryLoadsTheBoard) {
    other(300);
    // Read before it is replaced, because the retry below needs the working address again.
    const std::string backendUrl = Settings::instance().get("backend_url");
    Settings::instance().set("backend_url", "http://127.0.0.1:9/");
    open();
    EXPECT_FALSE(PopUpManager::Instance->isShowing());
    EXPECT_TRUE(rows().empty());
    ASSERT_TRUE(board->status->message->gameObject().activeInHierarchy());
    EXPECT_NE(board->status->message->text().find("No connection"), std::string::npos);
    ASSERT_TRUE(board->status->retryButton->gameObject().activeInHierarchy());

    Settings::instance().set("backend_url", backendUrl);
    board->status->retryButton->onClick.invoke();
    // A retry is a load like the first and needs the same wait before its rows can be counted.
    settleBoard();
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_FALSE(board->status->message->gameObject().activeInHierarchy());
}

} // namespace
