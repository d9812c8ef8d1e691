/*
 * Makes the four promotion views out of plain UI elements. Each builder hangs its elements below
 * one shared canvas, puts the view's component on the root element and fills in the pointers that
 * component works with. Clicks travel from a button's listener to a method of the view, so nothing
 * is decided here. Game names and pictures start out empty and are left to the views. Elements
 * draw in the order they are built, which is why grounds come before what lies on them.
 */
#include "CrossPromoViews.h"

#include "crosspromo/PromoVideoSurface.h"
#include "crosspromo/TarvoCrossPromo.h"
#include "crosspromo/TarvoCrossPromo_FullScreenPromo.h"
#include "crosspromo/TarvoCrossPromo_GetColor.h"
#include "crosspromo/TarvoCrossPromo_Main.h"
#include "crosspromo/TarvoCrossPromo_MoreGames.h"
#include "crosspromo/TarvoCrossPromo_Single.h"

#include "interface/UiBuild.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace updraft {

namespace {

using namespace ui;

// Over the menu (11), under the store (20) and every modal prompt (ui::promptSortingOrder and up).
constexpr int promoSortingOrder = 12;

// The banner card, in canvas units: the clip (16:9) over a strip with the game's icon and name.
constexpr Vec2 cardSize{330, 282};
constexpr float cardInset = 14;
// The width is what the inset leaves on both sides, 330 - 28 = 302, and the height follows from
// 16:9 as 169.875. Changing the card's width therefore changes the clip's height, and with it the
// strip left for icon and name.
constexpr Vec2 clipSize{cardSize.x - 2 * cardInset, (cardSize.x - 2 * cardInset) * 9 / 16};
constexpr float iconSide = 66;
constexpr float cardRadius = 34;
const Color shadowColor{0, 0.055f, 0.247f, 0.28f};

// Ties an element to one of the palette's roles. Callers pass either the image or the text to be
// coloured and nullptr for the other.
TarvoCrossPromo_GetColor& themed(GameObject& object, ColorType type, Image* image, Text* text) {
    auto& color = object.addComponent<TarvoCrossPromo_GetColor>();
    color.setUp(type, image, text);
    return color;
}

TarvoCrossPromo_Single& buildBanner(Transform& canvas) {
    // The card turns and grows about its left edge's middle, so a banner placed left of the
    // screen's centre opens towards it and never leaves the screen.
    auto& root = element("SingleGame", canvas, {0.5f, 0.5f}, {0, 0}, cardSize);
    auto* rootRect = root.getComponent<RectTransform>();
    rootRect->setPivot({0, 0.5f});
    auto& single = root.addComponent<TarvoCrossPromo_Single>();
    single.rootRect = rootRect;
    single.group = &root.addComponent<CanvasGroup>();
    // The view and the surface that draws the clip share this one material: the texture, preview
    // and blend set on it are what the surface draws. Giving the surface a material of its own
    // would cut that link.
    single.videoMaterial = std::make_shared<Material>("PromoVideo");

    auto& shadow = element("Shadow", root.transform(), {0.5f, 0.5f}, {6, -10}, cardSize);
    // Built before the card, so it lies behind it, and closed to touches, so the strip that sticks
    // out below and to the right does not act as part of the button.
    roundedPanel(shadow, shadowColor, cardRadius).raycastTarget = false;
    auto& card = stretched("Card", root.transform());
    Image& ground = roundedPanel(card, Color::white(), cardRadius);
    themed(card, ColorType::secondary, &ground, nullptr);
    Button& tap = card.addComponent<Button>();
    tap.targetGraphic = &ground;
    // The listener holds a reference to the view, which sits on the root above this button.
    tap.onClick.addListener([&single] { single.onClick(); });

    auto& clip = element("Clip", card.transform(), {0.5f, 1}, {0, -cardInset}, clipSize);
    auto& surface = clip.addComponent<PromoVideoSurface>();
    surface.material = single.videoMaterial;
    surface.color = navy;
    // The clip and the icon lie over the card, so both give up touches and leave them to the
    // card's button; otherwise a tap on the picture would stop there.
    surface.raycastTarget = false;

    auto& icon = element("Icon", card.transform(), {0, 0}, {cardInset, 16}, {iconSide, iconSide});
    single.iconImage = &icon.addComponent<Image>();
    single.iconImage->raycastTarget = false;
    single.iconImage->preserveAspect = true;
    // Starts at 14 + 66 + 14 = 94 and is 330 - 28 - 66 - 14 = 222 wide, so it ends at 316 and
    // keeps the card's inset of 14 on the right.
    auto& name = element("Name", card.transform(), {0, 0}, {cardInset + iconSide + 14, 16},
                         {cardSize.x - 2 * cardInset - iconSide - 14, iconSide});
    single.nameLabel = &label(name, "", 40, navy, FontFace::TitleHeavy, TextAnchor::MiddleLeft);
    single.nameLabel->richText = false; // names come from the server
    single.nameLabel->wrap = false;
    // With wrapping off, a long name shrinks from 40 towards 24 instead of breaking into a second
    // line.
    single.nameLabel->bestFit = true;
    single.nameLabel->minSize = 24;
    themed(name, ColorType::logo, nullptr, single.nameLabel);
    return single;
}

// Builds the drawer at the bottom edge of the screen: a title, a row of game tiles and the button
// to the full list. The arrays of icons, names and buttons are filled under the same index, so
// slot i of each belongs to the same tile.
TarvoCrossPromo_Main& buildDrawer(Transform& canvas, TarvoCrossPromo& promo) {
    auto& root = stretched("Drawer", canvas);
    auto& drawer = root.addComponent<TarvoCrossPromo_Main>();
    auto& panel = element("Panel", root.transform(), {0.5f, 0}, {0, 0}, {1000, 420});
    drawer.panel = panel.getComponent<RectTransform>();
    Image& ground = roundedPanel(panel, Color::white(), 48);
    themed(panel, ColorType::primary, &ground, nullptr);
    auto& heading = element("Title", panel.transform(), {0.5f, 1}, {0, -24}, {900, 70});
    Text& title = label(heading, "MORE FUN GAMES", 46, navy, FontFace::TitleHeavy);
    themed(heading, ColorType::logo, nullptr, &title);
    for (int i = 0; i < TarvoCrossPromo_Main::gameButtons; ++i) {
        // Tile 1 sits in the middle: indexes 0, 1 and 2 give -300, 0 and 300. At 260 wide the
        // tiles are 40 apart. They reach 110 + 210 = 320 down the panel, just where the button
        // below begins (420 - 24 - 76).
        float x = static_cast<float>(i - 1) * 300;
        auto& game = element("Game", panel.transform(), {0.5f, 1}, {x, -110}, {260, 210});
        Image& tile = roundedPanel(game, Color::white(), 32);
        themed(game, ColorType::secondary, &tile, nullptr);
        auto& iconObject = element("Icon", game.transform(), {0.5f, 1}, {0, -14}, {130, 130});
        drawer.icons[static_cast<size_t>(i)] = &iconObject.addComponent<Image>();
        drawer.icons[static_cast<size_t>(i)]->raycastTarget = false;
        auto& nameObject = element("Name", game.transform(), {0.5f, 0}, {0, 10}, {240, 52});
        Text& name = label(nameObject, "", 32, navy, FontFace::Title);
        name.richText = false;
        name.bestFit = true;
        name.minSize = 20;
        themed(nameObject, ColorType::logo, nullptr, &name);
        drawer.names[static_cast<size_t>(i)] = &name;
        Button& button = game.addComponent<Button>();
        button.targetGraphic = &tile;
        // The index is captured by value, because the loop's variable is gone by the time a tile
        // is tapped.
        button.onClick.addListener([&drawer, i] { drawer.gameClicked(i); });
        drawer.buttons[static_cast<size_t>(i)] = &button;
    }
    Button& more = ui::button(panel.transform(), "MoreGames", {0.5f, 0}, {0, 24}, {420, 76}, "MORE GAMES", navy);
    // The button knows its ground only as a general graphic; the cast gives nullptr if that is not
    // an image.
    themed(more.gameObject(), ColorType::logo, dynamic_cast<Image*>(more.targetGraphic), nullptr);
    more.onClick.addListener([&drawer] { drawer.moreGamesClicked(); });
    drawer.moreGamesButton = &more;
    promo.mainScreen = &drawer;
    return drawer;
}

TarvoCrossPromo_MoreGames& buildMoreGames(Transform& canvas, TarvoCrossPromo& promo) {
    auto& root = stretched("MoreGames", canvas);
    roundedPanel(root, Color{0, 0.055f, 0.247f, 0.72f}, 0); // takes the touches meant for the menu
    auto& more = root.addComponent<TarvoCrossPromo_MoreGames>();
    more.fade = &root.addComponent<CanvasGroup>();
    auto& card = element("Card", root.transform(), {0.5f, 0.5f}, {0, 0}, {940, 1500});
    Image& ground = roundedPanel(card, Color::white(), 56);
    themed(card, ColorType::primary, &ground, nullptr);
    auto& heading = element("Title", card.transform(), {0.5f, 1}, {0, -40}, {700, 100});
    Text& title = label(heading, "MORE GAMES", 70, navy, FontFace::TitleHeavy);
    themed(heading, ColorType::logo, nullptr, &title);
    Button& close = ui::button(card.transform(), "Close", {1, 1}, {-28, -28}, {110, 110}, "X", navy);
    close.onClick.addListener([&more] { more.closeClicked(); });
    more.closeButton = &close;

    auto& viewport = stretched("Viewport", card.transform());
    // Leaves 170 free at the top, where the title ends at 40 + 100 = 140, and 30 at the bottom. Of
    // the card's 1500 units, 1300 are left for the list, and the mask cuts off what scrolls beyond
    // them.
    viewport.getComponent<RectTransform>()->setOffsetMax({0, -170});
    viewport.getComponent<RectTransform>()->setOffsetMin({0, 30});
    viewport.addComponent<RectMask>();
    // Hangs from the viewport's top edge and starts with no height; the view gets it as the place
    // for its list.
    auto& content = element("Content", viewport.transform(), {0.5f, 1}, {0, 0}, {940, 0});
    auto& scroll = viewport.addComponent<ScrollRect>();
    scroll.viewport = viewport.getComponent<RectTransform>();
    scroll.content = content.getComponent<RectTransform>();
    more.content = scroll.content;
    promo.moreGamesScreen = &more;
    return more;
}

TarvoCrossPromo_FullScreenPromo& buildFullScreen(Transform& canvas, TarvoCrossPromo& promo) {
    auto& root = stretched("FullScreenPromo", canvas);
    roundedPanel(root, navy, 0);
    auto& full = root.addComponent<TarvoCrossPromo_FullScreenPromo>();
    full.fade = &root.addComponent<CanvasGroup>();
    // The picture keeps its proportions, so the navy ground shows beside it. It is built before
    // the close button, which has to lie on top to receive its own taps.
    auto& picture = stretched("Picture", root.transform());
    full.largeImage = &picture.addComponent<Image>();
    full.largeImage->preserveAspect = true;
    Button& tap = picture.addComponent<Button>();
    tap.targetGraphic = full.largeImage;
    tap.onClick.addListener([&full] { full.pictureClicked(); });
    Button& close = ui::button(root.transform(), "Close", {1, 1}, {-40, -60}, {120, 120}, "X", Color{0, 0, 0, 0.45f});
    close.onClick.addListener([&full] { full.closeClicked(); });
    promo.fullscreenPromo = &full;
    return full;
}

} // namespace

// Has to run before the component wakes, because awake() switches off the views it finds in these
// pointers.
void buildCrossPromoViews(TarvoCrossPromo& promo) {
    auto& canvasObject = GameObject::create("CrossPromoCanvas", &promo.transform());
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>().sortingOrder = promoSortingOrder;
    Transform& canvas = canvasObject.transform();
    buildDrawer(canvas, promo);
    buildMoreGames(canvas, promo);
    buildFullScreen(canvas, promo);
    // Built last, so it draws over the other views.
    promo.singleScreen = &buildBanner(canvas);
}

} // namespace updraft
