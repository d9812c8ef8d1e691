#include "MenuScreen.h"

#include "interface/FitWidthToText.h"
#include "interface/UiBuild.h"
#include "menu/HyperLinkHandler.h"
#include "menu/MenuExit.h"
#include "menu/MenuManager.h"
#include "menu/PlayButtomAnim.h"
#include "menu/ScreenNavigation.h"
#include "menu/UiManager.h"
#include "platform/core/GameObject.h"
#include "platform/io/Preferences.h"
#include "platform/render/Animator.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "rewards/WheelManager.h"
#include "rewards/WheelOfFortune.h"
#include "run/GameManager.h"
#include "social/LeaderBoardManager.h"
#include "social/LeaderboardRows.h"
#include "social/ProfileManager.h"
#include "social/ProfilePanel.h"

#include <functional>
#include <string>

namespace updraft {

namespace {

using namespace ui;

// Above the heads-up display, so the balance pill covers the run's gem counter in the menu.
constexpr int menuSortingOrder = 11;
constexpr float tabBarHeight = 230;
constexpr float topBarHeight = 200;
constexpr float balanceMinWidth = 270;
constexpr Color switchOff = Color::fromHex(0xC5CEE0);
constexpr Color dim{0, 0.055f, 0.247f, 0.62f};
constexpr Color panelGround = Color::fromHex(0x0B1E55);

// Pass false for raycast when the art sits inside a button that has its own hit area, so that the
// art takes no touches.
Image& picture(GameObject& object, const char* art, bool raycast = true) {
    auto& image = object.addComponent<Image>();
    image.sprite = Sprite::load(art);
    image.preserveAspect = true;
    image.raycastTarget = raycast;
    return image;
}

// A gentle pulse of the object's scale, in real time since the menu is frozen: "Start" plays
// it, "Stop" brings it to rest.
Animator& pulse(GameObject& object, float amount, float seconds, bool looping) {
    auto& animator = object.addComponent<Animator>();
    AnimationClip rest;
    rest.name = "Idle";
    AnimationClip beat;
    beat.name = "Pulse";
    beat.loop = looping;
    // With an amount of 0.12 over 0.22 s the scale goes from 1 to 1.12 at 0.11 s and is back at 1
    // at 0.22 s.
    float peak = 1 + amount;
    beat.track("", AnimatedProperty::ScaleX, {{0, 1}, {seconds * 0.5f, peak}, {seconds, 1}})
        .track("", AnimatedProperty::ScaleY, {{0, 1}, {seconds * 0.5f, peak}, {seconds, 1}});
    animator.addState("Idle", rest).addState("Pulse", beat);
    animator.addTransition("", "Start", "Pulse").addTransition("", "Stop", "Idle");
    // A single beat returns to rest by itself; a looping one goes on until "Stop".
    if (!looping) animator.addTransition("Pulse", "", "Idle");
    animator.useRealTime = true;
    return animator;
}

// Makes two nested objects: the outer one carries the Button, the hit area and PlayButtomAnim, the
// inner "Face" carries the art and the animator.
Button& roundButton(Transform& parent, const char* name, Vec2 anchor, Vec2 position, float size, const char* art) {
    auto& object = element(name, parent, anchor, position, {size, size});
    auto& face = element("Face", object.transform(), {0.5f, 0.5f}, {0, 0}, {size, size});
    Image& image = picture(face, art, false);
    // The hit area is the button's own rectangle; the face only pulses inside it.
    object.addComponent<Image>().color = Color{0, 0, 0, 0};
    auto& b = object.addComponent<Button>();
    // The hit area is fully transparent, so the button's states are shown on the face instead.
    b.targetGraphic = &image;
    pulse(face, 0.12f, 0.22f, false);
    object.addComponent<PlayButtomAnim>();
    return b;
}

GameObject& card(Transform& parent, const char* name, Vec2 size, const char* title, const char* tag) {
    auto& object = element(name, parent, {0.5f, 0.5f}, {0, 0}, size);
    roundedPanel(object, softWhite, 56);
    // The title leaves 100 units free on each side: 660 wide on a card of 860.
    auto& heading = element("Title", object.transform(), {0.5f, 1}, {0, -40}, {size.x - 200, 110});
    tagged(label(heading, title, 76, navy, FontFace::TitleHeavy), tag);
    return object;
}

// A modal panel of the menu: over every other screen, and its cover takes the touches meant for
// what lies beneath.
GameObject& dimmed(Transform& parent, const char* name) {
    auto& object = stretched(name, parent);
    roundedPanel(object, dim, 0);
    modalPrompt(object);
    object.setActive(false);
    return object;
}

// The action is kept by the button, so whatever it captures has to outlive this call.
Button& closeButton(GameObject& cardObject, std::function<void()> action) {
    Button& close = button(cardObject.transform(), "Close", {1, 1}, {-28, -28}, {110, 110}, "X", navy, Color::white());
    close.onClick.addListener(std::move(action));
    return close;
}

// A switch: a grey track with its knob on the left; on, the cyan track with the knob on the right.
Toggle& switchRow(Transform& parent, const char* name, float y, const char* text, const char* tag) {
    auto& row = element(name, parent, {0.5f, 1}, {0, y}, {700, 110});
    auto& caption = element("Label", row.transform(), {0, 0.5f}, {0, 0}, {440, 100});
    tagged(label(caption, text, 54, navy, FontFace::Title, TextAnchor::MiddleLeft), tag);
    // The radii are half the heights, 45 of 90 and 37 of 74, which makes the track a pill and the
    // knob a circle. The knob has (90 - 74) / 2 = 8 units above and below it, the same as its
    // offset from the side.
    auto& track = element("Switch", row.transform(), {1, 0.5f}, {0, 0}, {180, 90});
    Image& trackImage = roundedPanel(track, switchOff, 45);
    auto& offKnob = element("Knob", track.transform(), {0, 0.5f}, {8, 0}, {74, 74});
    roundedPanel(offKnob, Color::white(), 37).raycastTarget = false;
    // The "on" look is a whole second track with its own knob, made after the first knob so that
    // it covers it. The toggle only has to show or hide this one object.
    auto& on = stretched("On", track.transform());
    roundedPanel(on, gemCyan, 45).raycastTarget = false;
    auto& onKnob = element("Knob", on.transform(), {1, 0.5f}, {-8, 0}, {74, 74});
    roundedPanel(onKnob, Color::white(), 37).raycastTarget = false;
    // The Toggle sits on the track, and the knobs and the overlay ignore touches, so a press
    // anywhere on the switch goes to the track.
    auto& toggle = track.addComponent<Toggle>();
    toggle.targetGraphic = &trackImage;
    toggle.graphic = &on;
    return toggle;
}

// A round button at the top-left corner of a tab's panel that opens the tab's stand-alone screen.
void openScreenButton(GameObject& panel, const char* name, std::function<void()> action) {
    auto& object = element(name, panel.transform(), {0, 1}, {28, -24}, {110, 110});
    Image& face = picture(object, "art/menu/expand.png");
    auto& open = object.addComponent<Button>();
    open.targetGraphic = &face;
    open.onClick.addListener(std::move(action));
}

// Gathers what tab() makes so that buildMenuScreen can hand the parts to the manager. The struct
// owns nothing.
struct Tab {
    Button* button = nullptr;
    Image* image = nullptr;
    Animator* animator = nullptr;
    GameObject* glow = nullptr;
};

Tab tab(Transform& bar, const char* name, float anchorX, const char* art, const char* caption, const char* tag) {
    Tab made;
    auto& object = element(name, bar, {anchorX, 0.5f}, {0, 8}, {230, 210});
    auto& glow = element("Glow", object.transform(), {0.5f, 0.5f}, {0, 22}, {210, 210});
    picture(glow, "art/menu/tab_glow.png", false);
    made.glow = &glow;
    auto& icon = element("Icon", object.transform(), {0.5f, 0.5f}, {0, 22}, {104, 104});
    made.image = &picture(icon, art, false);
    made.animator = &pulse(icon, 0.07f, 1.4f, true);
    auto& text = element("Label", object.transform(), {0.5f, 0}, {0, 8}, {230, 50});
    tagged(label(text, caption, 34, softWhite, FontFace::TitleHeavy), tag);
    object.addComponent<Image>().color = Color{0, 0, 0, 0};
    made.button = &object.addComponent<Button>();
    made.button->targetGraphic = made.image;
    // The active tab's button takes no press, yet it is the one chosen, not one out of use:
    // it keeps its own colours.
    made.button->disabledColor = Color::white();
    return made;
}

// A tab's panel: a deep ground over the run's labels, from the top bar to the tab bar; the
// tab's own component fills it.
GameObject& tabPanel(Transform& root, const char* name, float topInset) {
    auto& panel = stretched(name, root);
    panel.getComponent<RectTransform>()->setOffsetMin({0, tabBarHeight});
    panel.getComponent<RectTransform>()->setOffsetMax({0, -topInset});
    roundedPanel(panel, panelGround, 0);
    if (topInset > 0) {
        // The ground goes on up to the top of the screen, behind the balance: the run's score
        // there is hidden whole rather than cut by the panel's edge.
        auto& top = element("TopGround", panel.transform(), {0.5f, 1}, {0, topInset}, {0, topInset});
        auto* topRect = top.getComponent<RectTransform>();
        topRect->setAnchors({0, 1}, {1, 1});
        topRect->setOffsetMin({0, 0});
        topRect->setOffsetMax({0, topInset});
        roundedPanel(top, panelGround, 0);
    }
    panel.setActive(false);
    return panel;
}

void buildSettings(Transform& root, UiManager& menu) {
    auto& panel = element("SettingPanel", root, {0.5f, 0.5f}, {0, 0}, {920, 1240});
    roundedPanel(panel, softWhite, 56);
    auto& heading = element("Title", panel.transform(), {0.5f, 1}, {0, -44}, {700, 110});
    tagged(label(heading, "SETTINGS", 80, navy, FontFace::TitleHeavy), "menu.settings");
    closeButton(panel, [&menu] { menu.CancelPanel(menu.settingPanel); });
    Transform& at = panel.transform();

    Toggle& music = switchRow(at, "Music", -185, "Music", "settings.music");
    music.onValueChanged.addListener([&menu](bool on) { menu.musicCheckBox(on); });
    menu.musicToggle = &music;
    Toggle& sfx = switchRow(at, "Effects", -300, "Sound effects", "settings.effects");
    sfx.onValueChanged.addListener([&menu](bool on) { menu.sfxCheckBox(on); });
    menu.sfxToggle = &sfx;
    Toggle& vibration = switchRow(at, "Vibration", -415, "Vibration", "settings.vibration");
    vibration.onValueChanged.addListener([&menu](bool on) { menu.vibrationCheckBox(on); });
    menu.vibrateToggle = &vibration;

    auto& languageRow = element("Language", at, {0.5f, 1}, {0, -530}, {700, 110});
    tagged(label(element("Label", languageRow.transform(), {0, 0.5f}, {0, 0}, {340, 100}), "Language", 54, navy,
                 FontFace::Title, TextAnchor::MiddleLeft),
           "settings.language");
    Button& language = button(languageRow.transform(), "LanguageButton", {1, 0.5f}, {0, 0}, {330, 96}, "", panelBlue);
    menu.languageText = language.gameObject().transform().find("Label")->gameObject().getComponent<Text>();
    language.onClick.addListener([&menu] { menu.languageButton(); });

    Button& rate =
        tagged(button(at, "Rate", {0.5f, 1}, {-195, -665}, {370, 110}, "RATE US", warmOrange), "settings.rate");
    rate.onClick.addListener([&menu] { menu.rateTheGameButton(); });
    Button& tutorial = tagged(button(at, "HowToPlay", {0.5f, 1}, {195, -665}, {370, 110}, "HOW TO PLAY", panelBlue),
                              "settings.howToPlay");
    tutorial.onClick.addListener([&menu] { menu.onTutorialButtonClick(); });

    auto& follow = element("Follow", at, {0.5f, 1}, {0, -800}, {700, 70});
    tagged(label(follow, "Follow us", 44, navy, FontFace::Title), "settings.follow");
    const char* networks[] = {"Facebook", "Twitter", "Youtube"};
    for (int i = 0; i < 3; ++i) {
        std::string network = networks[i];
        Button& social =
            button(at, networks[i], {0.5f, 1}, {static_cast<float>(i - 1) * 270, -880}, {250, 96}, network, navy);
        social.onClick.addListener([&menu, network] { menu.socialLink(network); });
    }
    Button& more = tagged(button(at, "MoreGames", {0.5f, 1}, {0, -1005}, {420, 96}, "MORE GAMES", gemCyan, navy),
                          "settings.moreGames");
    more.onClick.addListener([&menu] { menu.moreGameButton(); });

    auto& legal = element("Legal", at, {0.5f, 0}, {0, 30}, {840, 70});
    Text& legalText =
        label(legal, "<link=\"id_1\"><b>Terms of Service</b></link>     <link=\"id_2\"><b>Privacy Policy</b></link>",
              38, panelBlue, FontFace::Text);
    tagged(legalText, "settings.legal");
    legalText.raycastTarget = true;
    legal.addComponent<HyperLinkHandler>();
    modalPrompt(panel); // over its cover, made before it
    panel.setActive(false);
    menu.settingPanel = &panel;
}

// Builds the error, leave and loading layers. Each starts hidden and is stored in the manager; the
// error and leave layers can also close themselves.
void buildMessagePanels(Transform& root, UiManager& menu) {
    auto& error = dimmed(root, "ErrorPanel");
    GameObject& errorCard = card(error.transform(), "Card", {860, 620}, "OOPS", "menu.error.title");
    auto& message = element("Message", errorCard.transform(), {0.5f, 0.5f}, {0, 10}, {740, 240});
    // Has no tag, as the message is written when an error is shown.
    menu.errorText = &label(message, "", 50, navy, FontFace::Text);
    Button& ok =
        tagged(button(errorCard.transform(), "Ok", {0.5f, 0}, {0, 50}, {360, 120}, "OK", warmOrange), "common.ok");
    // The capture binds to the panel object, not to the local reference, so it still holds after
    // this function returns.
    ok.onClick.addListener([&error] { error.setActive(false); });
    menu.errorPanel = &error;

    auto& leave = dimmed(root, "ExitPanel");
    GameObject& exitCard = card(leave.transform(), "Card", {860, 600}, "LEAVING?", "menu.exit.title");
    auto& question = element("Message", exitCard.transform(), {0.5f, 0.5f}, {0, 20}, {740, 160});
    tagged(label(question, "Your balloon will wait for you.", 50, navy, FontFace::Text), "menu.exit.message");
    Button& stay = tagged(button(exitCard.transform(), "Stay", {0.5f, 0}, {-190, 60}, {340, 120}, "STAY", warmOrange),
                          "menu.exit.stay");
    stay.onClick.addListener([&leave] { leave.setActive(false); });
    Button& quit = tagged(button(exitCard.transform(), "Quit", {0.5f, 0}, {190, 60}, {340, 120}, "QUIT", panelBlue),
                          "menu.exit.quit");
    // Quitting goes through the manager, while "STAY" just hides the layer.
    quit.onClick.addListener([&menu] { menu.exitGame(); });
    menu.exitPanel = &leave;

    auto& loading = dimmed(root, "LoadingPanel");
    auto& spinner = element("Text", loading.transform(), {0.5f, 0.5f}, {0, 0}, {800, 140});
    tagged(label(spinner, "Loading...", 72, Color::white(), FontFace::TitleHeavy), "common.loading");
    menu.loadingPanel = &loading;
}

} // namespace

MenuScreen buildMenuScreen(GameManager& game) {
    MenuScreen built;
    auto& canvasObject = GameObject::create("GUICanvas");
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>().sortingOrder = menuSortingOrder;
    Transform& root = canvasObject.transform();
    // The manager lives on its own object: the menu canvas hides while the store is open, and
    // the back key must still reach it.
    UiManager& menu = GameObject::create("UiManager").addComponent<UiManager>();
    built.canvas = &canvasObject;
    built.menu = &menu;

    auto& main = stretched("MainMenuPanel", root);
    auto& title = element("Title", main.transform(), {0.5f, 1}, {0, -470}, {1000, 220});
    overSky(label(title, "UPDRAFT", 200, Color::white(), FontFace::TitleHeavy));
    Button& shop = roundButton(main.transform(), "ShopButton", {0.5f, 0}, {320, 396}, 180, "art/ui/shop_button.png");
    shop.onClick.addListener([&menu] { menu.onShopButtonClick(); });
    Button& settings =
        roundButton(main.transform(), "SettingsButton", {0.5f, 0}, {-320, 396}, 180, "art/menu/settings_button.png");
    settings.onClick.addListener([&menu] { menu.onSettingsButtonClick(); });
    // The sound button at the top left, and the way to the stand-alone screens.
    MenuManager& screens = GameObject::create("MenuManager").addComponent<MenuManager>();
    // Level with the balance pill at the top right.
    GameObject& sound = buildSoundButton(main.transform(), screens, -52);
    main.setActive(false);
    menu.mainMenuPanel = &main;
    auto rectOf = [](GameObject& object) { return object.getComponent<RectTransform>(); };
    auto& exit = canvasObject.addComponent<MenuExit>();
    exit.leaving.push_back({rectOf(title), {0, 700}});
    exit.leaving.push_back({rectOf(settings.gameObject()), {-520, 0}});
    exit.leaving.push_back({rectOf(shop.gameObject()), {520, 0}});
    exit.leaving.push_back({rectOf(sound), {-300, 0}});
    built.exit = &exit;

    menu.profilePanel = &tabPanel(root, "ProfilePanel", topBarHeight);
    ProfileManager& profileScreen = buildProfilePanel(menu.profilePanel->transform());
    profileScreen.missions = game.missions;
    menu.leaderBoardPanel = &tabPanel(root, "LeaderBoardPanel", 0);
    LeaderBoardManager& leaderboard =
        buildLeaderBoardPanel(menu.leaderBoardPanel->transform(), *canvasObject.getComponent<Canvas>());
    leaderboard.setLoadingPanel = [](bool shown) {
        if (UiManager::Instance) UiManager::Instance->setLoadingPanel(shown);
    };
    // Each tab opens its screen of its own from its top-left corner.
    openScreenButton(*menu.profilePanel, "OpenProfileScreen", [&screens] { screens.profile(); });
    openScreenButton(*menu.leaderBoardPanel, "OpenLeaderboardScreen", [&screens] { screens.leaderboard(); });

    // The balance, shown with the main-menu and profile tabs.
    auto& common = stretched("ComenPanel", root);
    auto& balance = element("Balance", common.transform(), {1, 1}, {-28, -52}, {balanceMinWidth, 116});
    roundedPanel(balance, navy, 58).raycastTarget = false;
    menu.coinsText = &label(stretched("Text", balance.transform(), 14), "", 62, Color::white(), FontFace::TitleHeavy);
    menu.coinsText->wrap = false;
    // As wide as the balance needs from the right edge, so that it keeps clear of the score at
    // the top centre on the narrower canvases of taller screens; never narrower than the run's
    // gem counter it covers.
    auto& balanceFit = balance.addComponent<FitWidthToText>();
    balanceFit.text = menu.coinsText;
    balanceFit.padding = 14 + 36;
    balanceFit.minWidth = balanceMinWidth;
    exit.leaving.push_back({rectOf(balance), {0, 300}});
    menu.setCoinText(0);
    menu.comenPanel = &common;

    auto& bar = element("TabBar", root, {0.5f, 0}, {0, 0}, {0, tabBarHeight});
    auto* barRect = bar.getComponent<RectTransform>();
    barRect->setAnchors({0, 0}, {1, 0});
    barRect->setPivot({0.5f, 0});
    barRect->setOffsetMin({0, 0});
    barRect->setOffsetMax({0, tabBarHeight});
    roundedPanel(bar, navy, 0);
    game.buttonsPanel = barRect;
    exit.leaving.push_back({barRect, {0, -tabBarHeight - 20}});
    Tab home = tab(bar.transform(), "MainMenuButton", 0.125f, "art/menu/tab_home.png", "PLAY", "menu.tab.play");
    Tab profile =
        tab(bar.transform(), "ProfileButton", 0.375f, "art/menu/tab_profile.png", "PROFILE", "menu.tab.profile");
    Tab board =
        tab(bar.transform(), "LeaderBoardButton", 0.625f, "art/menu/tab_leaderboard.png", "RANKS", "menu.tab.ranks");
    Tab more = tab(bar.transform(), "TarvoButton", 0.875f, "art/menu/tab_more.png", "MORE", "menu.tab.more");
    more.glow->setActive(false); // the more-games tab opens a link and never becomes active
    home.button->onClick.addListener([&menu] { menu.onMenuButtonClick(true); });
    profile.button->onClick.addListener([&menu] { menu.onProfileButtonClick(); });
    board.button->onClick.addListener([&menu] { menu.onLeaderBoardButtonClick(); });
    more.button->onClick.addListener([&menu] { menu.onTarvoButtonClick(); });
    menu.mainMenuButton = home.button;
    menu.profileButton = profile.button;
    menu.leaderBoardButton = board.button;
    menu.tarvoButton = more.button;
    menu.mainMenuImage = home.image;
    menu.profileImage = profile.image;
    menu.leaderboardImage = board.image;
    menu.tarvoImage = more.image;
    menu.mainMenuAnim = home.animator;
    menu.profileAnim = profile.animator;
    menu.leaderboardAnim = board.animator;
    menu.tarvoAnim = more.animator;
    menu.glows = {home.glow, profile.glow, board.glow};

    auto& cover = dimmed(root, "CoverPanel");
    menu.coverPanel = &cover;
    buildSettings(root, menu);
    // The settings' music switch and the sound button show one setting: each follows the other.
    menu.musicToggle->onValueChanged.addListener([&screens](bool) { screens.changeSoundIcon(); });
    sound.getComponent<Button>()->onClick.addListener(
        [&menu] { menu.musicToggle->setIsOnWithoutNotify(Preferences::device().getInt("music") != 0); });

    // The profile's one rename, in the menu's change-name panel.
    auto& rename = dimmed(root, "ChangeNamePanel");
    // It takes the profile's place, so it keeps the profile's ground over the run's labels.
    rename.getComponent<Image>()->color = panelGround;
    GameObject* save = nullptr;
    profileScreen.inputName = &buildRenameCard(rename.transform(), save);
    save->getComponent<Button>()->onClick.addListener([&profileScreen] { profileScreen.saveName(); });
    Button& cancel = tagged(button(rename.transform(), "CancelButton", {0.5f, 0.5f}, {0, -470}, {360, 110}, "CANCEL",
                                   Color{1, 1, 1, 0.15f}),
                            "common.cancel");
    cancel.onClick.addListener([&menu] { menu.closeChangeName(); });
    profileScreen.closeChangeName = [&menu] { menu.closeChangeName(); };
    profileScreen.changeNameButton->onClick.removeAllListeners();
    profileScreen.changeNameButton->onClick.addListener([&menu] { menu.openChangeName(); });
    menu.changeNamePanel = &rename;

    // The daily wheel over the whole menu; closing it brings the balloon back and freezes time.
    WheelManager& wheel = buildWheelOfFortune(root);
    modalPrompt(wheel.gameObject());
    wheel.exitButton->getComponent<Button>()->onClick.addListener([&wheel] {
        wheel.gameObject().setActive(false);
        if (GameManager::Instance) GameManager::Instance->showBalloon();
    });
    menu.wheelOfFortune = &wheel.gameObject();

    buildMessagePanels(root, menu);
    canvasObject.setActive(false); // the deferred menu set-up shows it
    return built;
}

} // namespace updraft
