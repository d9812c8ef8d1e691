/*
 * Tests the banner that takes posted notices from a shared queue and shows the latest on a card.
 * Its time runs on while the game is frozen: the card stands for showSeconds, the last fadeSeconds
 * of which fade it out. The tests post to the queue, step frames and read the card, its alpha and
 * its accent.
 */
#include "run/PlayerNoticeBanner.h"

#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace updraft;

namespace {

struct NoticeBanner : ::testing::Test {
    test::EngineHarness h;
    PlayerNoticeBanner* banner = nullptr;

    // The queue outlives a test, so it is emptied before and after; a leftover notice would show
    // up on the next banner.
    NoticeBanner() { PlayerNotices::clear(); }
    ~NoticeBanner() override { PlayerNotices::clear(); }
    // Kept out of the constructor so that a test can post a notice before the banner exists.
    void build() { banner = &PlayerNoticeBanner::create(); }
    bool onScreen() const { return banner->card->activeInHierarchy(); }
    std::string text() const { return banner->message->text(); }
};

TEST_F(NoticeBanner, aNoticePostedBeforeTheSceneShowsForAFewSecondsOfRealTimeThenFades) {
    PlayerNotices::post("Your settings were restored.", NoticeKind::Restored);
    build();
    Time::setTimeScale(0); // the menu is frozen
    h.step();
    ASSERT_TRUE(onScreen());
    EXPECT_EQ(text(), "Your settings were restored.");
    EXPECT_TRUE(PlayerNotices::pending().empty()) << "taken, so that it shows once";
    EXPECT_EQ(banner->cardGroup->alpha, 1);
    // Stops halfway through the fade, where the alpha lies strictly between 0 and 1; a further
    // full fade then runs well past the end.
    h.stepSeconds(banner->showSeconds - banner->fadeSeconds / 2);
    EXPECT_TRUE(onScreen()) << "still there during the fade";
    EXPECT_LT(banner->cardGroup->alpha, 1);
    EXPECT_GT(banner->cardGroup->alpha, 0);
    h.stepSeconds(banner->fadeSeconds);
    EXPECT_FALSE(onScreen());
    EXPECT_FALSE(banner->shown());
    // The time scale is global, so it is put back for the tests that follow.
    Time::setTimeScale(1);
}

TEST_F(NoticeBanner, theLatestNoticeWinsAndEachKindHasItsOwnAccent) {
    build();
    h.step();
    EXPECT_FALSE(onScreen()) << "nothing to say, nothing shown";
    PlayerNotices::post("first", NoticeKind::Restored);
    PlayerNotices::post("second", NoticeKind::Lost);
    h.step();
    EXPECT_EQ(text(), "second");
    Color lostAccent = banner->accent->color;
    // One second before the second notice would go. The third is then checked long after that
    // point, so it must have restarted the clock.
    h.stepSeconds(banner->showSeconds - 1);
    PlayerNotices::post("third", NoticeKind::Restored);
    h.step();
    EXPECT_EQ(text(), "third");
    EXPECT_NE(banner->accent->color, lostAccent);
    h.stepSeconds(banner->showSeconds - 0.5);
    EXPECT_TRUE(onScreen()) << "a new notice starts its own few seconds";
}

} // namespace
