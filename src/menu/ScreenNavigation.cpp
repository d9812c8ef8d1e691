#include "ScreenNavigation.h"

#include "MenuManager.h"
#include "MoreGamesButton.h"

#include "interface/UiBuild.h"
#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <functional>

namespace updraft {

using namespace ui;

namespace {

constexpr float soundButtonSize = 116;
// The stand-alone screens' titles start at the top edge: the button keeps above their content.
constexpr float screenSoundButtonTop = -24;
constexpr Color resting{softWhite.r, softWhite.g, softWhite.b, 0.75f};

struct TabLook {
    ScreenTab tab;
    const char* name;
    const char* art;
    const char* caption;
    const char* tag;
};
constexpr TabLook tabs[] = {
    {ScreenTab::Play, "PlayButton", "art/menu/tab_home.png", "PLAY", "menu.tab.play"},
    {ScreenTab::Profile, "ProfileButton", "art/menu/tab_profile.png", "PROFILE", "menu.tab.profile"},
    {ScreenTab::Ranks, "RanksButton", "art/menu/tab_leaderboard.png", "RANKS", "menu.tab.ranks"},
    {ScreenTab::More, "MoreButton", "art/menu/tab_more.png", "MORE", "menu.tab.more"},
};

// One tab of the bar: its icon over its caption. The screen's own tab is lit in cyan with a bar
// under it, the others rest in a softer white.
Button& barTab(Transform& bar, const TabLook& look, float anchorX, bool current) {
    auto& object = element(look.name, bar, {anchorX, 0.5f}, {0, 8}, {230, 210});
    auto& icon = element("Icon", object.transform(), {0.5f, 0.5f}, {0, 22}, {104, 104});
    Image& iconImage = picture(icon, look.art, current ? Color::white() : resting);
    auto& caption = element("Label", object.transform(), {0.5f, 0}, {0, 8}, {230, 50});
    tagged(label(caption, look.caption, 34, current ? gemCyan : resting, FontFace::TitleHeavy), look.tag);
    if (current) {
        auto& mark = element("Current", object.transform(), {0.5f, 1}, {0, 0}, {90, 10});
        roundedPanel(mark, gemCyan, 5).raycastTarget = false;
    }
    object.addComponent<Image>().color = Color{0, 0, 0, 0};
    auto& tab = object.addComponent<Button>();
    tab.targetGraphic = &iconImage;
    tab.setInteractable(!current);
    tab.disabledColor = Color::white(); // the screen's own tab is lit, never greyed
    return tab;
}

} // namespace

GameObject& buildSoundButton(Transform& parent, MenuManager& manager, float top) {
    auto& object = element("SoundButton", parent, {0, 1}, {28, top}, {soundButtonSize, soundButtonSize});
    Image& disc = roundedPanel(object, softWhite, soundButtonSize / 2);
    // The first child carries the speaker that the manager swaps.
    auto& icon = element("Icon", object.transform(), {0.5f, 0.5f}, {0, 0}, {80, 80});
    picture(icon, "art/menu/sound_on.png");
    auto& sound = object.addComponent<Button>();
    sound.targetGraphic = &disc;
    sound.onClick.addListener([&manager] { manager.sound(); });
    manager.musicOn = Sprite::load("art/menu/sound_on.png");
    manager.musicOff = Sprite::load("art/menu/sound_off.png");
    manager.soundButton = &object;
    return object;
}

MenuManager& buildScreenNavigation(Transform& canvas, ScreenTab current) {
    auto& holder = GameObject::create("MenuManager", &canvas);
    holder.addComponent<RectTransform>();
    MenuManager& manager = holder.addComponent<MenuManager>();
    buildSoundButton(canvas, manager, screenSoundButtonTop);

    auto& bar = element("TabBar", canvas, {0.5f, 0}, {0, 0}, {0, screenBarHeight});
    auto* barRect = bar.getComponent<RectTransform>();
    barRect->setAnchors({0, 0}, {1, 0});
    barRect->setPivot({0.5f, 0});
    barRect->setOffsetMin({0, 0});
    barRect->setOffsetMax({0, screenBarHeight});
    roundedPanel(bar, Color::fromHex(0x000A30), 0);
    const std::function<void()> actions[] = {
        [&manager] { manager.home(); },
        [&manager] { manager.profile(); },
        [&manager] { manager.leaderboard(); },
        {},
    };
    for (int i = 0; i < 4; ++i) {
        const TabLook& look = tabs[i];
        Button& tab = barTab(bar.transform(), look, 0.125f + 0.25f * static_cast<float>(i), look.tab == current);
        if (look.tab == ScreenTab::More)
            // The maker's other games: their store page, and the analytics event with this screen's name.
            tab.gameObject().addComponent<MoreGamesButton>().link = MoreGamesButton::platformLink();
        else
            tab.onClick.addListener(actions[i]);
    }
    return manager;
}

} // namespace updraft
