#include "BoardServer.h"

#include "boot/PopUpManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

using namespace updraft;

namespace {

// The stand-alone leaderboard with a full board, on a phone's screen.
struct ListRail : ::testing::Test, test::BoardServer {
    test::OffscreenDisplay screen{540, 960};
    ScrollRect* list = nullptr;
    Slider* rail = nullptr;

    void open() {
        for (int score = 100; score < 125; ++score) other(score);
        harness.loadScene("Leaderboard");
        harness.step(1);
        ASSERT_TRUE(pump([] { return !PopUpManager::Instance->isShowing(); }));
        settle();
        harness.step(2);
        list = harness.engine().find("ScrollView")->getComponent<ScrollRect>();
        rail = harness.engine().find("Rail")->getComponent<Slider>();
    }
    // The middle of the rail at `along` of its height from its top, in screen pixels.
    Vec2 railPoint(float along) const {
        auto corners = rail->gameObject().getComponent<RectTransform>()->worldCorners();
        return {(corners[0].x + corners[2].x) / 2, corners[2].y + (corners[0].y - corners[2].y) * along};
    }
};

TEST_F(ListRail, theRailsThumbFollowsTheListAndDraggingItScrollsTheList) {
    open();
    ASSERT_GT(list->content->rect().height, list->viewport->rect().height) << "25 rows need scrolling";
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1) << "the list opens at its top";
    EXPECT_FLOAT_EQ(rail->value(), 0) << "and the thumb at the rail's top";
    // The list's card reaches as far past the list as the rows' clipping edge lies inside it.
    Rect card = harness.engine().find("Card")->getComponent<RectTransform>()->rect();
    Rect view = list->viewport->rect();
    Rect whole = list->gameObject().getComponent<RectTransform>()->rect();
    EXPECT_FLOAT_EQ(card.width, view.width);
    EXPECT_FLOAT_EQ(card.height - whole.height, whole.height - view.height);
    EXPECT_GT(whole.height, view.height);

    // The player drags the list up by a finger: the thumb goes down as far as the list did.
    Vec2 middle = railPoint(0.5f);
    middle.x = 270; // the middle of the 540-pixel-wide screen, over the rows
    harness.input().pressAtFrame(harness.frame() + 1, middle);
    for (int i = 1; i <= 10; ++i) harness.input().moveAtFrame(harness.frame() + 1 + i, middle + Vec2{0, 20.0f * i});
    harness.input().releaseAtFrame(harness.frame() + 12);
    harness.step(60);
    const float scrolled = list->verticalNormalizedPosition();
    ASSERT_LT(scrolled, 0.99f) << "the drag scrolled the list";
    EXPECT_NEAR(rail->value(), 1 - scrolled, 1e-4);

    // A press at the rail's bottom takes the list to its last rows.
    harness.input().tap(harness.frame(), railPoint(1.0f));
    harness.step(3);
    EXPECT_NEAR(rail->value(), 1, 1e-3);
    EXPECT_NEAR(list->verticalNormalizedPosition(), 0, 1e-3);
}

} // namespace
