/*
 * Builds the store over a small hand-made scene and drives it by calling its tiles, tabs and
 * confirmation panel directly, with no taps on the screen. The constructor wires up the run
 * controller, the menu and a catalogue with known prices; each store test then calls open() with a
 * balance and owned items before it touches the store. The tests follow a choice through the
 * grid's selection, the stored record or preferences and the balance texts. A separate parameter
 * table checks the height the grid computes for its tiles.
 */
#include "store/StoreScreen.h"

#include "store/ConfirmationPanel.h"
#include "store/GUIStoreManager.h"
#include "store/GemBurst.h"
#include "store/GridContent.h"
#include "store/GridStoreRowTemplate.h"

#include "boot/VeloraGame.h"
#include "interface/RadioButton.h"
#include "menu/MenuScreen.h"
#include "menu/UiManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/io/Preferences.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/CurrencyManager.h"
#include "player/DataManager.h"
#include "player/SkinManager.h"
#include "run/Balloon.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::LogCapture;

namespace {

// The tests tell the selected tile from the others by this size: 220 by 220 when selected, 160 by
// 160 otherwise.
Vec2 pictureSize(const GridStoreRowTemplate& tile) { return tile.item->getComponent<RectTransform>()->sizeDelta(); }

// The store over a small game scene: the gem balance, the run controller with its heads-up
// display's gem counter and a balloon, the game's real menu with its balance pill, and a
// catalogue of its own (prices known to the test).
class StoreScreenTest : public ::testing::Test {
protected:
    // Has to stay the first member: the ones below create their objects through it, and members
    // are initialised in the order of their declaration.
    EngineHarness h;
    VeloraGame& app = h.object("Game").addComponent<VeloraGame>();
    CurrencyManager& currency = h.object("CurrencyManager").addComponent<CurrencyManager>();
    GameManager& game = h.object("GameManager").addComponent<GameManager>();
    CanvasScript& hud = h.object("HUD").addComponent<CanvasScript>();
    Text& runGems = h.object("Gems").addComponent<Text>();
    Balloon& balloon = h.object("Balloon").addComponent<Balloon>();
    MenuScreen menu;
    // open() gives the catalogue the addresses of these three lists, so they are members and not
    // locals of open().
    StoreSkins skins;
    StoreTrails trails;
    StoreColorSets colorSets;
    // This and the store are null until open() has run.
    SkinManager* catalogue = nullptr;
    GUIStoreManager* store = nullptr;

    StoreScreenTest() {
        registerGameContent(); // the store's tile and the menu's prefabs
        runGems.setText("0");
        hud.coinsText = &runGems;
        // The controller gets its display and balloon before the menu is built from it.
        game.canvas = &hud;
        game.balloon = &balloon;
        menu = buildMenuScreen(game);
        // Two of the six entries are flagged as shapes, which leaves four for the skins tab and
        // two for the shapes tab. The tests choose their balances around the price of 300: 400
        // pays for it, 299 does not.
        skins.items = {item<SkinItem>(Skins::MainSkin, 0),         item<SkinItem>(Skins::Cloud, 100),
                       item<SkinItem>(Skins::Lines1, 300),         item<SkinItem>(Skins::StarShape, 600, true),
                       item<SkinItem>(Skins::OwlShape, 900, true), item<SkinItem>(Skins::Skull, 5000)};
        trails.items = {item<TrailItem>(Trails::MainTrail, 0), item<TrailItem>(Trails::DotsTrail, 150),
                        item<TrailItem>(Trails::RainTrail, 300)};
        colorSets.items = {item<ColorSetItem>(ColorSets::MainColor, 0), item<ColorSetItem>(ColorSets::Color1, 300)};
    }

    // Serves all three catalogues, since their entries share these four fields; only some skins
    // pass true for the shape flag.
    template <class Entry, class Id>
    static Entry item(Id id, int32_t price, bool shape = false) {
        Entry entry;
        entry.ID = id;
        entry.itemPrice = price;
        entry.isShape = shape;
        entry.itemImage = "art/store/tile_owned.png"; // any picture the build has
        return entry;
    }

    // Opens the store for a player with `gems` who owns `owned` besides the defaults.
    void open(int32_t gems, std::vector<std::string> ownedSkins = {}, std::vector<std::string> ownedTrails = {}) {
        // The record is written before the catalogue and the store are built and before the first
        // frame is stepped, so the balance and the owned items they show are this player's.
        PlayerData record = PlayerData::defaultRecord();
        record.currency = gems;
        for (auto& name : ownedSkins) record.skinOwned.add(name);
        for (auto& name : ownedTrails) record.trailOwned.add(name);
        DataManager::Serialize(record);
        GameObject& object = GameObject::create("SkinManager");
        // The object stays inactive until its three lists are assigned, so that start-up work tied
        // to activation finds them set.
        object.setActive(false);
        catalogue = &object.addComponent<SkinManager>();
        catalogue->storeSkins = &skins;
        catalogue->storeTrails = &trails;
        catalogue->storeColorsets = &colorSets;
        object.setActive(true);
        store = &buildStoreScreen();
        store->open();
        h.step();
    }

    GridContent& grid() { return *store->gridContent; }
    GridStoreRowTemplate& tile(Skins id) {
        // Searches only the tiles of the tab now open. A row carries both a skin and a trail
        // field, so its kind is checked before the id; otherwise a trail tile could match by a
        // skin value that means nothing for it.
        for (auto* row : grid().allRows)
            if (row->isSkin && row->skin == id) return *row;
        // Throwing ends the test with a message where a null result would have to be checked by
        // every caller.
        throw std::runtime_error("no tile of that skin");
    }
    GridStoreRowTemplate& tile(Trails id) {
        for (auto* row : grid().allRows)
            if (row->isTrail && row->trail == id) return *row;
        throw std::runtime_error("no tile of that trail");
    }
    // The balance pill of the menu, as the player reads it.
    std::string menuBalance() const { return menu.menu->coinsText->text(); }
    // Reads the skin field without checking the row's kind, so the result means something only on
    // the skins and shapes tabs. The order is that of the grid.
    std::vector<Skins> skinsShown() {
        std::vector<Skins> shown;
        for (auto* row : grid().allRows) shown.push_back(row->skin);
        return shown;
    }
};

TEST_F(StoreScreenTest, opensOnTheSkinsTabWithTheCurrentSkinSelectedAndShowsTheBalance) {
    open(250, {"Cloud"});
    EXPECT_TRUE(store->profile->active);
    EXPECT_FALSE(store->star->active);
    // The catalogue's order without its two shapes. Cloud is owned and Lines1 is not, which is why
    // only the latter shows a price below.
    EXPECT_EQ(skinsShown(), (std::vector<Skins>{Skins::MainSkin, Skins::Cloud, Skins::Lines1, Skins::Skull}));
    EXPECT_EQ(grid().selectedRow, &tile(Skins::MainSkin));
    EXPECT_EQ(pictureSize(tile(Skins::MainSkin)), (Vec2{220, 220}));
    EXPECT_EQ(pictureSize(tile(Skins::Cloud)), (Vec2{160, 160}));
    EXPECT_TRUE(tile(Skins::Lines1).coinsPanel->activeSelf());
    EXPECT_EQ(tile(Skins::Lines1).priceText->text(), "300");
    EXPECT_FALSE(tile(Skins::Cloud).coinsPanel->activeSelf());
    EXPECT_FALSE(grid().rowTemplate->gameObject().activeSelf()) << "the template is hidden";
    // The store and the menu show the same number behind sprites of different colours, so each
    // text is compared with its own prefix.
    EXPECT_EQ(store->gems->text(), "<sprite index=0 color=\"#000E3F\"> 250");
    EXPECT_EQ(menuBalance(), "<sprite index=0 color=\"#1CEBFF\"> 250");
    EXPECT_EQ(runGems.text(), "0") << "the run's counter counts a run's gems, not the balance";
}

TEST_F(StoreScreenTest, shapesAndSkinsComeFromOneListButNeverShareATab) {
    open(0);
    store->setAchievement();
    EXPECT_TRUE(store->achievement->active);
    EXPECT_FALSE(store->profile->active);
    EXPECT_EQ(skinsShown(), (std::vector<Skins>{Skins::StarShape, Skins::OwlShape}));
    EXPECT_EQ(grid().selectedRow, nullptr) << "the current skin is not a shape";
    // The sizes below follow from the catalogue: three trails, two colour sets, and four skins
    // once the two shapes are left out.
    store->setStar();
    EXPECT_EQ(grid().allRows.size(), 3u);
    store->setHeart();
    EXPECT_EQ(grid().allRows.size(), 2u);
    store->setProfile();
    EXPECT_EQ(grid().allRows.size(), 4u);
    // Replaced tiles may remain children of the content until the frame ends, so the children are
    // counted only after a step.
    h.step();
    EXPECT_EQ(grid().content->transform().children().size(), 5u) << "the old tiles are gone; four and the template";
}

TEST_F(StoreScreenTest, selectingAnOwnedItemMovesTheSelectionAndStoresItAtOnce) {
    open(0, {}, {"DotsTrail"});
    store->setStar();
    // Both references are used after the clicks as well: a selection changes the existing tiles
    // and does not rebuild the grid.
    GridStoreRowTemplate& mainTrail = tile(Trails::MainTrail);
    GridStoreRowTemplate& dots = tile(Trails::DotsTrail);
    dots.buttonClick();
    EXPECT_FALSE(store->confirmationCover->activeSelf()) << "no confirmation for an owned item";
    EXPECT_EQ(grid().selectedRow, &dots);
    EXPECT_EQ(pictureSize(dots), (Vec2{220, 220}));
    EXPECT_EQ(pictureSize(mainTrail), (Vec2{160, 160}));
    // The choice is stored as the enum's number, and it is there without closing the store or
    // stepping a frame.
    EXPECT_EQ(Preferences::device().getInt("currentTrail"), static_cast<int>(Trails::DotsTrail));
    // Guards against treating the tile as both the old and the new selection, which could shrink
    // it back to 160 or clear the selection.
    dots.buttonClick();
    EXPECT_EQ(grid().selectedRow, &dots) << "tapping the selected tile again keeps it";
    EXPECT_EQ(pictureSize(dots), (Vec2{220, 220}));
    EXPECT_EQ(pictureSize(mainTrail), (Vec2{160, 160}));
}

TEST_F(StoreScreenTest, aConfirmedPurchaseBuysSelectsBurstsAndRefreshesBothBalances) {
    open(400);
    // The same tile is checked before and after the purchase, so buying has to update it in place.
    GridStoreRowTemplate& lines = tile(Skins::Lines1);
    lines.buttonClick();
    ASSERT_TRUE(store->confirmationCover->activeSelf());
    EXPECT_EQ(store->confirmationPanel->priceText->text().ends_with("300"), true);
    EXPECT_EQ(currency.getGems(), 400) << "nothing is bought before the confirmation";
    store->confirmationPanel->confirm();
    EXPECT_FALSE(store->confirmationCover->activeSelf());
    EXPECT_EQ(currency.getGems(), 100);
    // Reads the record back from storage, so the purchase is known to be saved and not just held
    // by the tile. The balance is 400 - 300 = 100.
    EXPECT_TRUE(DataManager::Deserialize().skinOwned.contains("Lines1"));
    EXPECT_TRUE(lines.owned);
    EXPECT_EQ(grid().selectedRow, &lines);
    EXPECT_EQ(catalogue->getCurrentSkin(), Skins::Lines1);
    EXPECT_FALSE(lines.coinsPanel->activeSelf());
    EXPECT_TRUE(store->particleSystemGem->isPlaying());
    EXPECT_EQ(store->gems->text(), "<sprite index=0 color=\"#000E3F\"> 100");
    EXPECT_EQ(menuBalance(), "<sprite index=0 color=\"#1CEBFF\"> 100");
    EXPECT_EQ(runGems.text(), "0");
    // The burst ends by itself within a second; nothing in the test stops it.
    h.stepSeconds(1.0);
    EXPECT_FALSE(store->particleSystemGem->isPlaying());
}

TEST_F(StoreScreenTest, cancellingBuysNothingAndRefreshesTheBalance) {
    open(400);
    tile(Skins::Lines1).buttonClick();
    ASSERT_TRUE(store->confirmationCover->activeSelf());
    // The balance changes without the store being told, so its text can read 420 below only if
    // cancelling fetches the balance again.
    currency.setGems(420); // as a reward elsewhere would
    store->confirmationPanel->cancel();
    EXPECT_FALSE(store->confirmationCover->activeSelf());
    EXPECT_FALSE(DataManager::Deserialize().skinOwned.contains("Lines1"));
    EXPECT_FALSE(tile(Skins::Lines1).owned);
    EXPECT_EQ(store->gems->text(), "<sprite index=0 color=\"#000E3F\"> 420");
}

TEST_F(StoreScreenTest, anItemThePlayerCannotAffordDoesNothingWhenTapped) {
    // One gem short of the price of 300, the closest balance that must be refused.
    open(299);
    // Has to exist before the click to catch the message the click logs.
    LogCapture log;
    tile(Skins::Lines1).buttonClick();
    EXPECT_FALSE(store->confirmationCover->activeSelf());
    EXPECT_TRUE(log.contains("not enough gems"));
    EXPECT_EQ(grid().selectedRow, &tile(Skins::MainSkin));
}

TEST_F(StoreScreenTest, aPurchaseRefusedAtConfirmationLeavesThePanelOpen) {
    open(400);
    tile(Skins::Lines1).buttonClick();
    // The 400 gems were enough to open the panel, but 10 are not enough for 300, so the refusal
    // has to come from a second check made on confirming.
    currency.setGems(10); // spent elsewhere while the panel was open
    store->confirmationPanel->confirm();
    EXPECT_TRUE(store->confirmationCover->activeSelf());
    EXPECT_FALSE(tile(Skins::Lines1).owned);
}

// Two columns: rows x cell + (rows + 1/2) x spacing.
TEST(GridContentSize, followsTheTilesWithHalfASpacingToSpare) {
    // One engine serves all four cases; each case adds its own content, grid and tiles to it.
    EngineHarness h;
    struct Case {
        int tiles;
        int columns;
        float height;
        const char* why;
    };
    // Five tiles in two columns make three rows: 3 x 200 + 3.5 x 20 = 670. Four tiles make two: 2
    // x 200 + 2.5 x 20 = 450. No tiles leave 0.5 x 20 = 10, and seven tiles in three columns again
    // need three rows, hence 670.
    for (Case c :
         {Case{5, 2, 670, "odd: the last row has one tile"}, Case{4, 2, 450, "even: full rows"},
          Case{0, 2, 10, "empty: only the spare spacing"}, Case{7, 3, 670, "three columns, a short last row"}}) {
        SCOPED_TRACE(c.why);
        GameObject& contentObject = h.object("Content");
        auto& rect = contentObject.addComponent<RectTransform>();
        // The height starts at 0, so the expected value can only come from setContentSize; the
        // width of 500 is there to show that it is left alone.
        rect.setSizeDelta({500, 0});
        auto& layout = contentObject.addComponent<GridLayoutGroup>();
        layout.cellSize = {200, 200};
        layout.spacing = {20, 20};
        layout.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        layout.constraintCount = c.columns;
        auto& grid = h.object("Grid").addComponent<GridContent>();
        grid.content = &rect;
        for (int i = 0; i < c.tiles; ++i)
            grid.allRows.push_back(&h.object("Tile", &contentObject.transform()).addComponent<GridStoreRowTemplate>());
        // The tiles were put into allRows by hand, and no frame is stepped: the new height must be
        // in place when the call returns.
        grid.setContentSize();
        EXPECT_FLOAT_EQ(rect.sizeDelta().y, c.height);
        EXPECT_FLOAT_EQ(rect.sizeDelta().x, 500) << "the width is kept";
    }
}

} // namespace
