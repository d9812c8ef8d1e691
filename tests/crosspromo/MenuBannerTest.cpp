#include "CrossPromoFixture.h"
#include "crosspromo/TarvoCrossPromo_Single.h"

#include "menu/UiManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "support/DailyWheel.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace updraft::test {
namespace {

// The game scene's menu shows the banner where the run controller asks for it, and a run
// hides it: the calls of the menu and of the run reach the promotion component.
TEST(MenuBanner, theMenuShowsTheBannerAndTheStartOfARunHidesIt) {
    registerGameContent();
    EngineHarness h;
    std::ofstream(h.dataDir() / "updraft.json") << promoList({promoGame("comet")});
    std::filesystem::copy_file(builtPromoFile("cometcourier/video/cometcourier_clip.mp4"),
                               h.dataDir() / "comet_clip.mp4");
    h.loadScene("Game3");
    h.step(3);
    closeDailyWheel();
    TarvoCrossPromo& promo = *TarvoCrossPromo::Instance;
    for (int i = 0; i < 2000 && !promo.GetPromoGame(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        h.step();
    }
    ASSERT_TRUE(promo.GetPromoGame()) << "the clip on the device decodes";

    UiManager::Instance->onMenuButtonClick(true);
    TarvoCrossPromo_Single& banner = *promo.singleScreen;
    ASSERT_TRUE(banner.isActive);
    EXPECT_EQ(banner.promoGame.androidBundleId, "example.comet");
    h.step(8);
    EXPECT_FLOAT_EQ(banner.rootRect->transform().localScale().x, 1);
    EXPECT_EQ(banner.rootRect->anchoredPosition(), (Vec2{-450, -100}));
    EXPECT_FLOAT_EQ(banner.rootRect->transform().localRotation(), 10);
    EXPECT_TRUE(GameManager::Instance->drawerShown);

    GameManager::Instance->startGame();
    EXPECT_FALSE(banner.isActive);
    h.step(2);
    EXPECT_FALSE(banner.gameObject().activeSelf()) << "a run's banner goes in 0.01 s";
}

} // namespace
} // namespace updraft::test
