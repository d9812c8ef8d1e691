#include "CrossPromoFixture.h"
#include "crosspromo/TarvoCrossPromo_Single.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/services/FakeLinkOpener.h"
#include "platform/services/Services.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace updraft::test {
namespace {

// One eligible game with its clip and preview on the device, the game's menu frozen.
class Banner : public CrossPromoFixture {
protected:
    void SetUp() override {
        writeOnDevice("updraft.json", promoList({promoGame("comet")}));
        putOnDevice("cometcourier/video/cometcourier_clip.mp4", "comet_clip.mp4");
        putOnDevice("cometcourier/image/cometcourier_preview.png", "comet_preview.png");
        promo = &launch();
        ASSERT_TRUE(settle());
        Time::setTimeScale(0);
        single = promo->singleScreen;
        ASSERT_NE(single, nullptr);
    }
    float scale() const { return single->rootRect->transform().localScale().x; }

    TarvoCrossPromo* promo = nullptr;
    TarvoCrossPromo_Single* single = nullptr;
};

// 0.1 s of real time grows the banner whole while game time stands still; half-way it is half.
TEST_F(Banner, aBannerOfATenthOfASecondIsWholeAfterATenthOfASecondOfRealTimeAtTimeScaleZero) {
    ASSERT_TRUE(promo->ShowSingleGame(0.1f, {-450, -100}, 10));
    EXPECT_EQ(scale(), 0);
    EXPECT_EQ(single->rootRect->anchoredPosition(), (Vec2{-450, -100}));
    EXPECT_FLOAT_EQ(single->rootRect->transform().localRotation(), 10);
    harness.step(3);
    EXPECT_NEAR(scale(), 0.5f, 0.01f);
    harness.step(3);
    EXPECT_FLOAT_EQ(scale(), 1);
    EXPECT_EQ(Time::timeScale(), 0);
    harness.step(30);
    EXPECT_FLOAT_EQ(scale(), 1);
}

TEST_F(Banner, hidingShrinksItInRealTimeThenItHidesAndItsClipStops) {
    ASSERT_TRUE(promo->ShowSingleGame(0.1f, {-450, -100}, 10));
    harness.step(10);
    events.clear();
    ASSERT_TRUE(promo->HideSingleGame(0.1f));
    EXPECT_EQ(events, (std::vector<std::string>{"single_closed"}));
    harness.step(3);
    EXPECT_NEAR(scale(), 0.5f, 0.01f);
    EXPECT_TRUE(single->gameObject().activeSelf());
    harness.step(3);
    EXPECT_FALSE(single->gameObject().activeSelf());
    EXPECT_FALSE(single->videoPlayer.isPlaying());
    EXPECT_FALSE(promo->HideSingleGame(0.1f)) << "a hiding banner is hidden already";
}

TEST_F(Banner, hidingWhenNoBannerIsShownAnswersFalseAndRaisesNothing) {
    EXPECT_FALSE(promo->HideSingleGame(0.1f));
    EXPECT_TRUE(events.empty());
}

// The clip fades in over the preview once it plays, at 5 a second: 0.2 s from the preview to
// the clip; only the frames that changed are put into the texture.
TEST_F(Banner, theClipFadesInOverThePreviewOnceItPlays) {
    ASSERT_TRUE(promo->ShowSingleGame(0.1f, {-450, -100}, 10));
    Material& material = *single->videoMaterial;
    EXPECT_EQ(material.getFloat("_Blend"), 0);
    ASSERT_TRUE(pumpUntil([&] { return single->videoPlayer.isPlaying(); }));
    ASSERT_TRUE(pumpUntil([&] { return material.getTexture("_Preview") != nullptr; }));
    EXPECT_EQ(material.getTexture("_Preview")->width(), 480);
    float started = material.getFloat("_Blend");
    harness.step(6);
    EXPECT_NEAR(material.getFloat("_Blend"), std::min(1.0f, started + 0.5f), 0.02f);
    harness.step(12);
    EXPECT_FLOAT_EQ(material.getFloat("_Blend"), 1);
    EXPECT_EQ(material.texture(), single->videoPlayer.texture());
    // A 30 frames a second clip on a 60 frames a second screen: a new picture every other frame.
    uint64_t before = single->videoPlayer.uploadedFrames();
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the decoder keeps ahead
        harness.step();
    }
    // About one in two; a decoder held back by a busy machine can shift a few either way.
    uint64_t uploaded = single->videoPlayer.uploadedFrames() - before;
    EXPECT_LE(uploaded, 40u);
    EXPECT_GE(uploaded, 20u);
}

TEST_F(Banner, aTapOpensTheGamesStorePageAndReportsTheGame) {
    ASSERT_TRUE(promo->ShowSingleGame(0.1f, {-450, -100}, 10));
    EXPECT_FALSE(single->clicked);
    events.clear();
    single->onClick();
    EXPECT_TRUE(single->clicked);
    EXPECT_EQ(events, (std::vector<std::string>{"single_clicked:example.comet"}));
    EXPECT_EQ(Services::current().as<FakeLinkOpener>().opened,
              (std::vector<std::string>{"https://updraft.example/games/comet/android"}));
}

TEST_F(Banner, aDisabledPromotionShowsNothing) {
    promo->setDisablePlugin(true);
    EXPECT_FALSE(promo->ShowSingleGame(0.1f, {-450, -100}, 10));
    EXPECT_TRUE(events.empty());
}

} // namespace
} // namespace updraft::test
