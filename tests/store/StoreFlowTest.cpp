#include "store/GUIStoreManager.h"
#include "store/GridContent.h"
#include "store/GridStoreRowTemplate.h"

#include "boot/PersistentObjects.h"
#include "boot/VeloraGame.h"
#include "menu/UiManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "player/Cosmetics.h"
#include "player/CurrencyManager.h"
#include "player/DataManager.h"
#include "player/PlayerData.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "support/DailyWheel.h"
#include "support/EngineHarness.h"
#include "support/ScreenTaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace updraft::test {
namespace {

// The real "Game3" for a player with `gems`, on a 540 × 960 phone, its menu open.
struct StoreFlow : ::testing::Test {
    std::unique_ptr<EngineHarness> h;

    void open(int32_t gems) {
        registerGameContent();
        VeloraGame::revive = false;
        Random::seed(5);
        h.reset(); // one engine at a time
        h = std::make_unique<EngineHarness>();
        Input::setScreenSize({540, 960});
        PersistentObjects::ensure();
        PlayerData record = PlayerData::defaultRecord();
        record.currency = gems;
        DataManager::Serialize(record);
        loadGame();
    }
    void loadGame() {
        h->loadScene("Game3");
        h->step(2);
        closeDailyWheel();
        h->step(2);
    }
    static UiManager& menu() { return *UiManager::Instance; }
    static GUIStoreManager& store() { return *GUIStoreManager::Instance; }
    static std::string pill(int32_t gems) { return UiManager::coinPrefix + std::to_string(gems); }
    static const Text& runCounter() { return *GameManager::Instance->canvas->coinsText; }
    void tap(const GameObject& element) { tapOn(*h, element); }
    void tap(const Component& element) { tapOn(*h, element); }
    void openStore() { tap(childAt(*menu().mainMenuPanel, "ShopButton")); }
    GameObject& tab(const char* name) { return childAt(store().gameObject(), std::string("Sheet/Tabs/") + name); }
    GridStoreRowTemplate& tile(Skins skin) {
        for (GridStoreRowTemplate* row : store().gridContent->allRows)
            if (row->isSkin && row->skin == skin) return *row;
        throw std::runtime_error("no tile of that skin");
    }
    // A finger drags the grid up by `pixels` (lower-left origin) over ten frames and lets go.
    void dragGridUp(float pixels) {
        Vec2 from = centreOf(*store().gridContent->viewport);
        uint64_t at = h->frame() + 1;
        h->input().pressAtFrame(at, from);
        for (int i = 1; i <= 10; ++i)
            h->input().moveAtFrame(at + static_cast<uint64_t>(i), from + Vec2{0, pixels * static_cast<float>(i) / 10});
        h->input().releaseAtFrame(at + 11);
        h->step(12);
    }
};

// 150 gems, a 100-gem skin bought through the store's tile and its BUY button: the store, the
// menu's pill on the main and profile tabs and the next load's menu all show 50, and the run's
// counter, which counts a run's own gems, starts the next run at 0.
TEST_F(StoreFlow, aPurchaseShowsTheNewBalanceOnEveryScreenAndTheNextRunCountsFromZero) {
    open(150);
    EXPECT_EQ(menu().coinsText->text(), pill(150));
    openStore();
    ASSERT_TRUE(store().gameObject().activeInHierarchy());
    tap(tile(Skins::Cloud)); // 100 gems
    ASSERT_TRUE(store().confirmationCover->activeInHierarchy());
    tap(childAt(*store().confirmationCover, "ConfirmationPanel/Buy"));
    EXPECT_EQ(CurrencyManager::Instance->getGems(), 50);
    EXPECT_EQ(store().gems->text(), GUIStoreManager::gemSpritePrefix + std::string("50"));

    tap(childAt(store().gameObject(), "Close"));
    ASSERT_FALSE(store().gameObject().activeInHierarchy());
    EXPECT_TRUE(menu().coinsText->gameObject().activeInHierarchy()) << "the pill shows on the main tab";
    EXPECT_EQ(menu().coinsText->text(), pill(50));
    EXPECT_EQ(runCounter().text(), "0") << "the balance is not the run's counter";

    tap(*menu().profileButton);
    EXPECT_TRUE(menu().coinsText->gameObject().activeInHierarchy()) << "the pill shows on the profile tab";
    EXPECT_EQ(menu().coinsText->text(), pill(50));
    tap(*menu().mainMenuButton);

    tap(*GameManager::Instance->canvas->startButton);
    h->input().pressAtFrame(h->frame() + 1, {270, 300});
    h->step(6);
    ASSERT_TRUE(GameManager::Instance->playing);
    EXPECT_EQ(runCounter().text(), "0") << "the run starts counting from nothing";

    h->input().releaseAtFrame(h->frame() + 1);
    loadGame();
    EXPECT_EQ(menu().coinsText->text(), pill(50)) << "the next visit of the menu";
}

// After the skins were scrolled down, each other tab (and the skins again) opens at its first
// row, whether the grid had come to rest or was still gliding from the flick.
TEST_F(StoreFlow, everyTabOpensAtItsTopAfterAnotherWasScrolled) {
    struct Case {
        const char* tab;
        bool stillGliding;
    };
    for (Case c : {Case{"Trails", false}, Case{"Colors", false}, Case{"Shapes", false}, Case{"Trails", true},
                   Case{"Skins", true}}) {
        SCOPED_TRACE(std::string(c.tab) + (c.stillGliding ? ", the grid still gliding" : ", the grid at rest"));
        open(0);
        openStore();
        RectTransform& content = *store().gridContent->content;
        dragGridUp(700);
        if (!c.stillGliding) h->stepSeconds(2);
        ASSERT_GT(content.anchoredPosition().y, 200) << "the skins are scrolled down";
        tap(tab(c.tab));
        h->stepSeconds(1);
        EXPECT_NEAR(content.anchoredPosition().y, 0, 0.5f) << "the grid's top is at the view's top";
        auto view = store().gridContent->viewport->worldCorners();
        auto first = store().gridContent->allRows.front()->getComponent<RectTransform>()->worldCorners();
        float viewTop = std::max(view[0].y, view[2].y);
        float firstTop = std::max(first[0].y, first[2].y);
        EXPECT_LE(firstTop, viewTop + 0.5f) << "the first row is whole";
    }
}

} // namespace
} // namespace updraft::test
