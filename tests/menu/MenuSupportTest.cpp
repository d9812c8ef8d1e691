/*
 * Tests the small menu components one by one on a bare engine with a single canvas, without
 * building the game scene. Objects are put together by hand and the components' public fields
 * filled in. Where a component finds its neighbours or registers a click handler at start-up, the
 * harness is stepped before the test clicks, and effects are then read from preferences, fake
 * services or the objects themselves.
 */
#include "boot/PersistentObjects.h"
#include "boot/SDKIds.h"
#include "menu/HyperLinkHandler.h"
#include "menu/MenuManager.h"
#include "menu/MenuResize.h"
#include "menu/MoreGamesButton.h"
#include "menu/PanelScaler.h"
#include "menu/PlayButtomAnim.h"
#include "menu/SetOrderLayer.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/GameObject.h"
#include "platform/io/Preferences.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/FakeEventAnalytics.h"
#include "platform/services/FakeLinkOpener.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "run/SoundManager.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

FakeLinkOpener& links() { return Services::current().as<FakeLinkOpener>(); }

struct MenuSupport : ::testing::Test {
    EngineHarness h;
    // Must stay declared after the harness: members are initialised in order of declaration, and
    // makeCanvas creates its object through h.
    GameObject& canvas = makeCanvas();

    GameObject& makeCanvas() {
        auto& object = h.object("Canvas");
        object.addComponent<RectTransform>();
        object.addComponent<Canvas>();
        return object;
    }
    // Without a parent the object goes under the shared canvas, which UI components need above
    // them to find their Canvas.
    GameObject& rect(const char* name, Vec2 size, Transform* parent = nullptr) {
        auto& object = h.object(name, parent ? parent : &canvas.transform());
        object.addComponent<RectTransform>().setSizeDelta(size);
        return object;
    }
};

TEST_F(MenuSupport, theSoundButtonSwitchesTheKeptSettingAndItsIcon) {
    SoundManager::create();
    auto& button = h.object("SoundButton");
    // The manager is given only the button, so it has to find this image among the button's
    // children.
    auto& icon = h.object("Icon", &button.transform()).addComponent<Image>();
    auto& manager = h.object("MenuManager").addComponent<MenuManager>();
    manager.musicOn = Sprite::load("art/menu/sound_on.png");
    manager.musicOff = Sprite::load("art/menu/sound_off.png");
    manager.soundButton = &button;
    h.step();
    // Removed after the start-up step, so the first press meets an absent key whatever start-up
    // may have stored.
    Preferences::device().deleteKey("music");

    // Two presses walk through both states: absent to 1 with full volume, then 1 to 0 with
    // silence. The fallback of -1 in the reads tells a missing key from a stored 0.
    manager.sound();
    EXPECT_EQ(Preferences::device().getInt("music", -1), 1) << "an absent key counts as off: the button unmutes";
    EXPECT_EQ(AudioListener::volume(), 1);
    EXPECT_EQ(icon.sprite.texture, manager.musicOn.texture);
    manager.sound();
    EXPECT_EQ(Preferences::device().getInt("music", -1), 0);
    EXPECT_EQ(AudioListener::volume(), 0);
    EXPECT_EQ(icon.sprite.texture, manager.musicOff.texture);
}

TEST_F(MenuSupport, leavingAScreenClearsTheRevivesRestart) {
    // A value of 1 is planted first, so the 0 read afterwards can only come from switchScenes; the
    // fallback of -1 would expose a deleted key.
    Preferences::device().setInt("restart", 1);
    auto& manager = h.object("MenuManager").addComponent<MenuManager>();
    manager.switchScenes();
    EXPECT_EQ(Preferences::device().getInt("restart", -1), 0);
}

TEST_F(MenuSupport, richTextLinksOpenTheTermsAndThePolicyOnly) {
    GameObject& legal = rect("Legal", {600, 80});
    auto& text = legal.addComponent<Text>();
    text.fontSize = 40;
    auto& handler = legal.addComponent<HyperLinkHandler>();
    h.step();
    EXPECT_EQ(handler.canvas, canvas.getComponent<Canvas>());
    EXPECT_EQ(handler.camera, nullptr) << "an overlay canvas has no camera";
    auto corners = legal.getComponent<RectTransform>()->worldCorners();
    // Corners 0 and 2 lie diagonally opposite, so their average is the middle of the rectangle.
    // Every case clicks this same point and only the markup differs.
    Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    const SDKIds& ids = *SDKIds::Instance();
    struct Case {
        const char* markup;
        std::string opened; // "" for nothing
        const char* why;
    } cases[] = {
        {"<link=\"id_1\">Terms of Service</link>", ids.terms, "id_1 is the terms"},
        {"<link=\"id_2\">Privacy Policy</link>", ids.policy, "id_2 is the policy"},
        {"<link=\"id_3\">Something else</link>", "", "any other id does nothing"},
        {"No link at all", "", "a click outside every link"},
    };
    for (const Case& c : cases) {
        // The opener records every link, so the list is emptied to keep one case from satisfying
        // or spoiling the next.
        links().opened.clear();
        text.setText(c.markup);
        // The new markup needs a frame to be laid out before a click can be matched against its
        // links.
        h.step();
        handler.pointerClick(centre);
        if (c.opened.empty())
            EXPECT_TRUE(links().opened.empty()) << c.why;
        else
            EXPECT_EQ(links().opened, std::vector<std::string>{c.opened}) << c.why;
    }
}

TEST_F(MenuSupport, theMoreGamesButtonOpensItsLinkAndNamesTheScene) {
    GameObject& object = rect("MoreGames", {200, 100});
    auto& button = object.addComponent<Button>();
    auto& more = object.addComponent<MoreGamesButton>();
    more.link = "https://example.org/games";
    PersistentObjects::ensure(); // the analytics adapter that sends the event
    // The component attaches itself to the button at start-up, so invoking the click before this
    // step would reach no handler.
    h.step();
    button.onClick.invoke();
    EXPECT_EQ(links().opened, std::vector<std::string>{"https://example.org/games"});
    auto sent = Services::current().as<FakeEventAnalytics>().eventsNamed("more_games_open");
    ASSERT_EQ(sent.size(), 1u);
    // The event carries the name of the scene the button was pressed in, here the harness's own,
    // and not the link.
    EXPECT_EQ(sent[0].value, "TestScene");
}

TEST_F(MenuSupport, aButtonPlaysTheAnimationOfItsChild) {
    GameObject& object = rect("Button", {200, 100});
    auto& button = object.addComponent<Button>();
    auto& animator = h.object("Face", &object.transform()).addComponent<Animator>();
    AnimationClip rest, beat;
    rest.name = "Idle";
    beat.name = "Pulse";
    beat.track("", AnimatedProperty::ScaleX, {{0, 1}, {1, 2}});
    // Idle is the resting state and Pulse is reached through the parameter Start, so seeing Pulse
    // later proves that the click set that parameter.
    animator.addState("Idle", rest).addState("Pulse", beat).addTransition("", "Start", "Pulse");
    auto& play = object.addComponent<PlayButtomAnim>();
    h.step();
    // The animator sits on the child, while the component sits on the button and has to search
    // downwards for it.
    EXPECT_EQ(play.buttonAnim, &animator);
    button.onClick.invoke();
    h.step();
    EXPECT_EQ(animator.currentState(), "Pulse");
}

TEST_F(MenuSupport, layoutHelpers) {
    GameObject& padding = rect("Padding", {100, 100});
    auto* paddingRect = padding.getComponent<RectTransform>();
    paddingRect->setAnchors({0, 0}, {1, 1});
    // The two offsets use four different numbers, so a swapped axis or a swapped corner would show
    // in the results.
    paddingRect->setOffsetMin({10, 20});
    paddingRect->setOffsetMax({-30, -40});
    GameObject& panel = rect("Panel", {100, 100});
    panel.getComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
    panel.addComponent<PanelScaler>().padding = paddingRect;

    // The child is 420 wide and the resized object 120 high, which keeps the two measures apart in
    // the checks below.
    GameObject& child = rect("Child", {420, 50});
    GameObject& resized = rect("Resized", {300, 120});
    auto& resize = resized.addComponent<MenuResize>();
    resize.child = child.getComponent<RectTransform>();

    auto& sprite = h.object("Sprite").addComponent<SpriteRenderer>();
    sprite.gameObject().addComponent<SetOrderLayer>().sortingOder = 42;

    h.step();
    // The x values are copied and the y values change sign: (10, 20) becomes (10, -20) and (-30,
    // -40) becomes (-30, 40).
    EXPECT_EQ(panel.getComponent<RectTransform>()->offsetMin(), (Vec2{10, -20})) << "heights turned over";
    EXPECT_EQ(panel.getComponent<RectTransform>()->offsetMax(), (Vec2{-30, 40}));
    EXPECT_EQ(sprite.sortingOrder(), 42);
    EXPECT_EQ(resized.getComponent<RectTransform>()->size().y, 120) << "waits one frame for the layout";
    h.step();
    // The component keeps the height it started with, 120, in size. Its rectangle keeps the width
    // of 300 and takes the child's width of 420 as its new height.
    EXPECT_EQ(resize.size, 120);
    EXPECT_EQ(resized.getComponent<RectTransform>()->size(), (Vec2{300, 420}));
}

} // namespace
