/*
 * Builds the whole store screen in code: sky shade, balance, tabs, scrolling grid, confirmation
 * prompt and gem burst, on one canvas. Pointers to the parts that change later are stored in
 * GUIStoreManager, and taps come back through listeners that call the manager, a tile or the
 * confirmation panel. The grid's tile is a registered prefab, so registerStorePrefabs has to run
 * before buildStoreScreen, which instantiates one as the grid's template. The canvas is returned
 * inactive with its pointers already set.
 */
#include "StoreScreen.h"

#include "store/ConfirmationPanel.h"
#include "store/GUIStoreManager.h"
#include "store/GemBurst.h"
#include "store/GridContent.h"
#include "store/GridStoreRowTemplate.h"

#include "interface/RadioButton.h"
#include "interface/RadioGroup.h"
#include "interface/UiBuild.h"
#include "menu/UiManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <functional>

namespace updraft {

using namespace ui;

namespace {

// The grid: three columns of cards on the 1080-wide reference.
constexpr Vec2 tileSize{300, 340};
constexpr Vec2 tileSpacing{36, 36};
constexpr int tileColumns = 3;
// Lies between the sizes GridStoreRowTemplate declares for an owned picture (160) and a selected
// one (220).
constexpr Vec2 forSalePictureSize{190, 190};
constexpr float sheetTop = 330; // the sheet starts this far below the top; the sky shows above
// Doubles as the top inset of the grid's view. The bar itself is 40 lower in height and starts 26
// down, so it ends at 26 + 150 = 176 and leaves 14 free above the view.
constexpr float tabBarHeight = 190;
constexpr int gemPieces = 14;
constexpr Color sheetColor = Color::fromHex(0xF4F7FF);
// Used both for a tab as it is built and as the radio group's default colour; if the two differed,
// a resting tab would change its look once the group recolours it.
constexpr Color tabRest = Color{0.0f, 0.055f, 0.247f, 0.07f};

// Makes a complete tile in the for-sale look with a price of 0 as a placeholder; the tile's init
// methods put in the real item. The component points at its own children, so every pointer it
// declares for a part must be set here.
GameObject& buildTile(Transform* parent, std::string_view) {
    GameObject& root = GameObject::create("StoreTile", parent);
    auto& rect = root.addComponent<RectTransform>();
    rect.setSizeDelta(tileSize);
    root.addComponent<CanvasGroup>(); // the grid stops drawing tiles far outside its view
    auto& backgroundImage = root.addComponent<Image>();
    auto& button = root.addComponent<Button>();
    button.targetGraphic = &backgroundImage;
    auto& tile = root.addComponent<GridStoreRowTemplate>();
    tile.forsaleSprite = Sprite::load("art/store/tile_forsale.png");
    tile.ownedSprite = Sprite::load("art/store/tile_owned.png");
    tile.selectedSprite = Sprite::load("art/store/tile_selected.png");
    backgroundImage.sprite = tile.forsaleSprite;
    tile.background = &button;

    auto& picture = element("Item", root.transform(), {0.5f, 0.5f}, {0, 34}, forSalePictureSize);
    auto& item = picture.addComponent<Image>();
    item.preserveAspect = true;
    // The picture lies over the background, so it must let taps through to the button there. The
    // coins panel and its gem do the same.
    item.raycastTarget = false;
    tile.item = &item;

    auto& coins = element("CoinsPanel", root.transform(), {0.5f, 0}, {0, 26}, {200, 70});
    // The radius is half the panel's height of 70, which makes its ends fully round.
    roundedPanel(coins, navy, 35).raycastTarget = false;
    auto& gemIcon = element("Gem", coins.transform(), {0, 0.5f}, {14, 0}, {50, 50});
    auto& gem = gemIcon.addComponent<Image>();
    gem.sprite = Sprite::load("art/ui/gem.png");
    gem.preserveAspect = true;
    gem.raycastTarget = false;
    auto& price = element("Price", coins.transform(), {1, 0.5f}, {-22, 0}, {120, 60});
    tile.priceText = &label(price, "0", 44, Color::white(), FontFace::TitleHeavy, TextAnchor::MiddleRight);
    tile.coinsPanel = &coins;
    // Capturing the reference binds the tile component itself, not the local name, so the listener
    // stays valid after this function returns. Tile and button sit on the same object and go
    // together.
    button.onClick.addListener([&tile] { tile.buttonClick(); });
    return root;
}

// Makes one tab: a button that runs `onTap` and a RadioButton holding the background, icon and
// caption to recolour. The caller passes the tab's left offset and keeps the returned radio for
// the manager.
RadioButton& buildTab(Transform& bar, const char* name, float x, const char* icon, const char* caption, const char* tag,
                      std::function<void()> onTap) {
    auto& object = element(name, bar, {0, 0.5f}, {x, 0}, {232, 150});
    auto& background = roundedPanel(object, tabRest, 40);
    auto& button = object.addComponent<Button>();
    button.targetGraphic = &background;
    button.onClick.addListener(std::move(onTap));
    auto& radio = object.addComponent<RadioButton>();
    radio.background = &background;
    // The icon contrasts with the background in both states: white on the group's navy when
    // chosen, navy on the faint resting colour otherwise.
    radio.onIconColor = Color::white();
    radio.offIconColor = navy;
    auto& iconObject = element("Icon", object.transform(), {0.5f, 1}, {0, -16}, {80, 80});
    auto& iconImage = iconObject.addComponent<Image>();
    iconImage.sprite = Sprite::load(icon);
    iconImage.preserveAspect = true;
    iconImage.raycastTarget = false;
    radio.icon = &iconImage;
    auto& text = element("Caption", object.transform(), {0.5f, 0}, {0, 12}, {220, 46});
    radio.caption = &tagged(label(text, caption, 34, navy, FontFace::TitleHeavy), tag);
    return radio;
}

// The panel is a child of the cover, so showing or hiding the cover does the same to the panel.
// Both are handed to the manager, and the two buttons only call the panel's confirm and cancel.
void buildConfirmation(GUIStoreManager& store, Transform& root) {
    auto& cover = stretched("ConfirmationCover", root);
    roundedPanel(cover, Color{0.0f, 0.055f, 0.247f, 0.62f}, 0); // takes every touch behind the panel
    modalPrompt(cover);
    auto& panelObject = element("ConfirmationPanel", cover.transform(), {0.5f, 0.5f}, {0, 0}, {840, 1040});
    roundedPanel(panelObject, Color::white(), 64);
    auto& panel = panelObject.addComponent<ConfirmationPanel>();
    auto& title = element("Title", panelObject.transform(), {0.5f, 1}, {0, -70}, {760, 90});
    tagged(label(title, "Unlock this look?", 64, navy, FontFace::TitleHeavy), "store.confirm.title");
    auto& halo = element("Halo", panelObject.transform(), {0.5f, 1}, {0, -190}, {400, 400});
    // A radius of 200 on a 400 by 400 square gives a circle behind the picture.
    roundedPanel(halo, Color{0.11f, 0.92f, 1.0f, 0.16f}, 200).raycastTarget = false;
    auto& picture = element("Item", halo.transform(), {0.5f, 0.5f}, {0, 0}, {330, 330});
    auto& item = picture.addComponent<Image>();
    item.preserveAspect = true;
    item.raycastTarget = false;
    panel.itemImage = &item;
    auto& priceRow = element("Price", panelObject.transform(), {0.5f, 1}, {0, -600}, {600, 100});
    panel.priceText = &label(priceRow, "0", 84, navy, FontFace::TitleHeavy);
    // Rich text to go before the number: a tinted sprite, then a space that keeps the two apart.
    panel.pricePrefix = "<sprite index=0 color=\"#1CEBFF\"> ";
    Button& buy = tagged(button(panelObject.transform(), "Buy", {0.5f, 0}, {0, 160}, {560, 130}, "BUY", warmOrange),
                         "store.confirm.buy");
    buy.onClick.addListener([&panel] { panel.confirm(); });
    Button& cancel = tagged(
        button(panelObject.transform(), "Cancel", {0.5f, 0}, {0, 40}, {360, 90}, "Not now", Color{0, 0, 0, 0}, navy),
        "store.confirm.notNow");
    cancel.onClick.addListener([&panel] { panel.cancel(); });
    // Hidden last, once the panel is complete; the prompt must not cover the store when it opens.
    cover.setActive(false);
    store.confirmationCover = &cover;
    store.confirmationPanel = &panel;
}

// Creates all the pieces up front and leaves them inactive, so a burst needs no new objects while
// it plays.
GemBurst& buildGemBurst(Transform& root) {
    auto& layer = stretched("GemBurstLayer", root);
    // The origin has no size and the pieces are centred on it, so moving this one object moves the
    // starting point of all of them.
    auto& origin = element("GemBurst", layer.transform(), {0, 0}, {0, 0}, {0, 0});
    auto& burst = origin.addComponent<GemBurst>();
    for (int i = 0; i < gemPieces; ++i) {
        auto& piece = element("Gem", origin.transform(), {0.5f, 0.5f}, {0, 0}, {64, 64});
        auto& image = piece.addComponent<Image>();
        image.sprite = Sprite::load("art/ui/gem.png");
        image.preserveAspect = true;
        image.raycastTarget = false;
        piece.setActive(false);
        burst.pieces.push_back(&image);
    }
    return burst;
}

} // namespace

// Must come before buildStoreScreen, which asks for this prefab by name.
void registerStorePrefabs() { Prefabs::registerPrefab(storeTilePrefab, buildTile); }

GUIStoreManager& buildStoreScreen() {
    auto& canvasObject = GameObject::create("StoreCanvas");
    canvasObject.addComponent<RectTransform>();
    auto& canvas = canvasObject.addComponent<Canvas>();
    canvas.sortingOrder = 20;
    // The grid is laid out across the width: on every phone its three columns fill the width
    // and taller screens show more rows.
    canvas.matchWidthOrHeight = 0;
    Transform& root = canvasObject.transform();
    // Added before the widgets because their listeners capture it and the builders fill in its
    // pointers.
    auto& store = canvasObject.addComponent<GUIStoreManager>();

    // The sky shows through above the sheet, so a colour set is seen the moment it is chosen.
    auto& shade = stretched("Shade", root);
    roundedPanel(shade, Color{0.0f, 0.055f, 0.247f, 0.28f}, 0);

    auto& title = element("Title", root, {0.5f, 1}, {0, -70}, {600, 120});
    tagged(label(title, "STORE", 104, Color::white(), FontFace::TitleHeavy), "store.title");
    auto& balance = element("Balance", root, {0, 1}, {44, -210}, {330, 92});
    roundedPanel(balance, Color::white(), 46);
    // Starts blank because the balance is not known while building; the label is reached through
    // this pointer later.
    store.gems = &label(stretched("Text", balance.transform(), 10), "", 52, navy, FontFace::TitleHeavy);
    Button& close = button(root, "Close", {1, 1}, {-44, -200}, {112, 112}, "X", Color::white(), navy);
    // From the menu the store is a pop-up over its cover, which the menu takes down with it.
    close.onClick.addListener([&store] {
        // Without a UiManager there is no menu to take the store down, so the store closes itself.
        if (UiManager::Instance)
            UiManager::Instance->CancelPanel(&store.gameObject());
        else
            store.close();
    });

    auto& sheet = stretched("Sheet", root);
    auto* sheetRect = sheet.getComponent<RectTransform>();
    // Offsets move the stretched corners: the top edge comes down by sheetTop, and the bottom edge
    // goes 80 past the canvas.
    sheetRect->setOffsetMax({0, -sheetTop});
    sheetRect->setOffsetMin({0, -80}); // the lower corners sit below the screen
    roundedPanel(sheet, sheetColor, 72);

    auto& bar = element("Tabs", sheet.transform(), {0.5f, 1}, {0, -26}, {1000, tabBarHeight - 40});
    Transform& tabs = bar.transform();
    // The manager's names for the tabs do not tell their contents: profile holds skins, star
    // trails, heart colour sets and achievement shapes. Each tab is 232 wide and they start 256
    // apart, leaving gaps of 24; the last ends at 768 + 232 = 1000, the bar's full width.
    store.profile = &buildTab(tabs, "Skins", 0, "art/store/tab_skins.png", "SKINS", "store.tab.skins",
                              [&store] { store.setProfile(); });
    store.star = &buildTab(tabs, "Trails", 256, "art/store/tab_trails.png", "TRAILS", "store.tab.trails",
                           [&store] { store.setStar(); });
    store.heart = &buildTab(tabs, "Colors", 512, "art/store/tab_colors.png", "WORLDS", "store.tab.worlds",
                            [&store] { store.setHeart(); });
    store.achievement = &buildTab(tabs, "Shapes", 768, "art/store/tab_shapes.png", "SHAPES", "store.tab.shapes",
                                  [&store] { store.setAchievement(); });
    // The group collects its buttons when it wakes, so it comes after them.
    auto& group = bar.addComponent<RadioGroup>();
    group.activeColor = navy;
    group.defaultColor = tabRest;
    store.radioGroup = &group;

    auto& view = stretched("Viewport", sheet.transform());
    auto* viewRect = view.getComponent<RectTransform>();
    viewRect->setOffsetMax({0, -tabBarHeight});
    // Undoes the 80 by which the sheet reaches below the screen, so the last row can scroll fully
    // into sight.
    viewRect->setOffsetMin({0, 80});
    view.addComponent<RectMask>();
    auto& scroll = view.addComponent<ScrollRect>();
    // Three cells and the two gaps between them: 3 * 300 + 2 * 36 = 972.
    const float gridWidth = tileColumns * tileSize.x + (tileColumns - 1) * tileSpacing.x;
    // The content spans the view and centres its columns with its padding.
    auto& content = element("Content", view.transform(), {0.5f, 1}, {0, 0}, {Canvas::referenceResolution.x, 0});
    auto& grid = content.addComponent<GridLayoutGroup>();
    grid.cellSize = tileSize;
    grid.spacing = tileSpacing;
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = tileColumns;
    // Half a spacing, 18, above the first row. GridContent's height allows for the same half
    // spacing, so the two have to change together.
    grid.padding.top = tileSpacing.y / 2;
    // On the 1080-wide reference this leaves (1080 - 972) / 2 = 54 on the left and as much on the
    // right.
    grid.padding.left = (Canvas::referenceResolution.x - gridWidth) / 2;
    scroll.content = content.getComponent<RectTransform>();
    scroll.viewport = viewRect;
    // Shares the view's object with the ScrollRect and uses the same viewport, so tiles are
    // skipped by the very area that clips them.
    auto& gridContent = view.addComponent<GridContent>();
    gridContent.content = content.getComponent<RectTransform>();
    gridContent.viewport = viewRect;
    // The template is parented to the content, where the tiles cloned from it belong too. It needs
    // the prefab to be registered already.
    GameObject& templateTile = Prefabs::instantiate(storeTilePrefab, &content.transform());
    gridContent.rowTemplate = templateTile.getComponent<GridStoreRowTemplate>();
    store.gridContent = &gridContent;

    // The prompt and the burst layer are added after the sheet, as the last children of the root,
    // so that they lie over the grid.
    buildConfirmation(store, root);
    store.particleSystemGem = &buildGemBurst(root);
    // Comes after everything is wired, so the manager finds all its pointers set when it starts at
    // the first showing.
    canvasObject.setActive(false);
    return store;
}

} // namespace updraft
