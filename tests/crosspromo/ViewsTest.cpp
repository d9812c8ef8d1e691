/*
 * Exercises the promotion screens: the drawer, the list of more games, the full-screen promotion
 * and the colours they share. SetUp prepares the device and launches once, then each test opens a
 * screen through the promo object and calls its click handlers directly. Reports arrive in the
 * fixture's event list and opened pages in the fake link opener. Screens move over time, so the
 * harness has to be stepped before a test checks a final position or that a closed screen has
 * become inactive.
 */
#include "CrossPromoFixture.h"
#include "crosspromo/TarvoCrossPromo_FullScreenPromo.h"
#include "crosspromo/TarvoCrossPromo_GetColor.h"
#include "crosspromo/TarvoCrossPromo_Main.h"
#include "crosspromo/TarvoCrossPromo_MoreGames.h"

#include "platform/core/GameObject.h"
#include "platform/services/FakeLinkOpener.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace updraft::test {
namespace {

// Four games, the clips of three of them on the device.
class Views : public CrossPromoFixture {
protected:
    void SetUp() override {
        // Game c gets no clip, which makes the indexes of the two screens differ: the drawer holds
        // a, b, d, so its index 2 is d, while the full list's index 2 is c.
        writeOnDevice("updraft.json", promoList({promoGame("a"), promoGame("b"), promoGame("c"), promoGame("d")}));
        for (const char* key : {"a", "b", "d"})
            putOnDevice("pebblehop/video/pebblehop_clip.mp4", std::string(key) + "_clip.mp4");
        // Only b has a banner of its own; the test of the full list waits for it.
        putOnDevice("lanterndrift/image/lanterndrift_banner.png", "b_banner.png");
        promo = &launch();
        // A fatal failure here keeps the test body from running, so the tests may use promo
        // without checking it for null.
        ASSERT_TRUE(settle());
    }
    TarvoCrossPromo* promo = nullptr;
};

TEST_F(Views, theDrawerShowsTheEligibleGamesAndItsButtonsReportAndOpenThem) {
    ASSERT_TRUE(promo->ShowDrawer(0.2f));
    EXPECT_EQ(events, (std::vector<std::string>{"drawer_requested", "drawer_shown:3"}));
    TarvoCrossPromo_Main& drawer = *promo->mainScreen;
    ASSERT_EQ(drawer.shownGames.size(), 3u);
    EXPECT_EQ(drawer.names[1]->text(), "Game b");
    // Steps for the same 0.2 s that ShowDrawer was given, after which the panel has to rest at 0.
    harness.stepSeconds(0.2);
    EXPECT_FLOAT_EQ(drawer.panel->anchoredPosition().y, 0) << "slid all the way up";

    events.clear();
    // The index counts the shown games, not the whole list: 2 is d, as c was skipped.
    drawer.gameClicked(2);
    EXPECT_EQ(events, (std::vector<std::string>{"drawer_clicked:example.d"}));
    EXPECT_EQ(Services::current().as<FakeLinkOpener>().opened.back(), "https://updraft.example/games/d/android");

    events.clear();
    drawer.moreGamesClicked();
    // The drawer reports its closing before the list is requested, and this order is part of what
    // is checked.
    EXPECT_EQ(events, (std::vector<std::string>{"drawer_moregamesclicked", "drawer_closed", "moregames_requested",
                                                "moregames_shown"}));
    harness.stepSeconds(0.25);
    EXPECT_FALSE(drawer.gameObject().activeSelf());
    // Hiding a drawer that is already hidden does nothing and says so with false.
    EXPECT_FALSE(promo->HideDrawer(0.2f));
}

TEST_F(Views, withoutAnEligibleGameTheDrawerStaysShut) {
    // The flags are cleared after launch, so this also shows that ShowDrawer judges the games when
    // it is called.
    for (PromoGame& game : promo->promoGames) game.clipAvailable = false;
    EXPECT_FALSE(promo->ShowDrawer(0.2f));
    EXPECT_EQ(events, (std::vector<std::string>{"drawer_requested"}));
    EXPECT_FALSE(promo->mainScreen->gameObject().activeSelf());
}

// Every game of the list is listed, with the default pictures where its own are missing.
TEST_F(Views, theMoreGamesListHasEveryGameAndItsRowsOpenThem) {
    promo->ShowMoreGames(0.2f);
    TarvoCrossPromo_MoreGames& more = *promo->moreGamesScreen;
    ASSERT_EQ(more.listedGames.size(), 4u);
    ASSERT_TRUE(pumpUntil([&] { return promo->promoGames[1].bannerImageAvailable; }));
    harness.stepSeconds(0.3);
    events.clear();
    // Rows follow the full list, so 2 is c here: a game without a clip cannot appear in the drawer
    // but can still be opened from this screen.
    more.gameClicked(2);
    EXPECT_EQ(events, (std::vector<std::string>{"moregames_clicked:example.c"}));
    more.closeClicked();
    // The closing is reported at once, while the object turns inactive only after the steps below.
    EXPECT_EQ(events.back(), "moregames_closed");
    harness.stepSeconds(0.25);
    EXPECT_FALSE(more.gameObject().activeSelf());
}

TEST_F(Views, theThemeTintsEveryLabelAndPictureThatFollowsIt) {
    GameObject& object = harness.object("Themed");
    Image& picture = object.addComponent<Image>();
    Text& text = object.addComponent<Text>();
    auto& logoColour = object.addComponent<TarvoCrossPromo_GetColor>();
    // One component tints both a picture and a label; the other one below has no label and passes
    // null.
    logoColour.setUp(ColorType::logo, &picture, &text);
    GameObject& other = harness.object("Other");
    Image& otherPicture = other.addComponent<Image>();
    auto& past = other.addComponent<TarvoCrossPromo_GetColor>();
    past.setUp(static_cast<ColorType>(7), &otherPicture, nullptr); // past the last type: the text colour
    harness.step();
    EXPECT_EQ(picture.color, promo->logo);
    EXPECT_EQ(text.color, promo->logo);
    EXPECT_EQ(otherPicture.color, Color::white());

    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1};
    // The arguments are matched by position: the second is the secondary colour, the third the
    // logo colour and the fourth the text colour, which the out-of-range type falls back to.
    promo->SetColorConfiguration(red, green, blue, grey);
    EXPECT_EQ(promo->GetColor(ColorType::secondary), green);
    EXPECT_EQ(picture.color, blue);
    EXPECT_EQ(otherPicture.color, grey);

    destroy(other);
    // Lets the destruction take effect before the colours change again, so that the change meets
    // only the remaining listener.
    harness.step();
    promo->SetColorConfiguration(grey, grey, red, blue); // the destroyed one has left the listeners
    EXPECT_EQ(text.color, red);
}

TEST_F(Views, theFullScreenPromotionOpensItsGameAndClosesOnce) {
    // The picture is on the device before the promotion is set up, so it can be announced without
    // any download.
    putOnDevice("cometcourier/image/cometcourier_large.png", "comet_large.png");
    ASSERT_TRUE(promo->setUpGlobal(R"({"folderName": "Comet", "largeImage": "comet_large.png",
                                        "androidUrl": "https://updraft.example/comet", "androidBundleId": "example.comet"})"));
    EXPECT_EQ(events.back(), "interstitial_available:example.comet");
    promo->ShowFullscreenPromo();
    TarvoCrossPromo_FullScreenPromo& full = *promo->fullscreenPromo;
    ASSERT_TRUE(full.gameObject().activeSelf());
    harness.stepSeconds(0.3);
    full.pictureClicked();
    EXPECT_EQ(Services::current().as<FakeLinkOpener>().opened.back(), "https://updraft.example/comet");
    // Opening the store page leaves the screen up, so the first close still counts; the second
    // must add no further "interstitial_closed".
    full.closeClicked();
    full.closeClicked();
    EXPECT_EQ(events, (std::vector<std::string>{"interstitial_available:example.comet", "interstitial_shown",
                                                "interstitial_clicked", "interstitial_closed"}));
    harness.stepSeconds(0.3);
    EXPECT_FALSE(full.gameObject().activeSelf());
}

} // namespace
} // namespace updraft::test
