/*
 * Drives the pop-up manager through real frames and pointer input and checks which actions run,
 * how many pop-ups exist and where they lie on screen. The fixture owns an engine, a manager and a
 * list of calls; record makes actions that append to that list, and click finds a button's place
 * on screen and taps it there. A test shows a pop-up, taps, then compares the list, so both a
 * wrong action and a wrong order are seen. One pop-up is shown at a time, so a test has to hide it
 * before it can show another.
 */
#include "boot/PopUpManager.h"

#include "boot/PopUpPrefab.h"
#include "boot/PopupProps.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::LogCapture;

namespace {

constexpr const char* templateWithOldActions = "PopUpWithOldActions";

// A manager with the game's pop-up template on a 1080 × 1920 screen; buttons are clicked by
// pointer input at their place on screen.
class PopUpManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerPopUpPrefab();
        // The game's template whose buttons already had actions before the manager fills it.
        Prefabs::registerPrefab(templateWithOldActions, [this](Transform* parent, std::string_view) -> GameObject& {
            // Builds on the real template, so the only difference is the two earlier listeners; if
            // the manager kept them, their "old" entries would turn up in calls.
            GameObject& made = Prefabs::instantiate(popUpPrefabName, parent);
            auto* props = made.getComponent<PopupProps>();
            props->yes->onClick.addListener([this] { calls.push_back("old yes"); });
            props->no->onClick.addListener([this] { calls.push_back("old no"); });
            return made;
        });
        // SetUp runs before each test, and the check keeps a scene that an earlier test registered
        // from being registered again.
        if (!SceneManager::isRegistered("OtherScene")) SceneManager::registerScene("OtherScene", [](Scene&) {});
        Input::setScreenSize({1080, 1920});
        manager.init();
    }

    // The text is captured by value, so the action stays valid after record returns and can run
    // frames later.
    PopUpManager::Action record(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
    // Dereferences the current pop-up, so call it only while one is shown; the reference is of no
    // use once that pop-up is hidden.
    PopupProps& shown() { return *manager.currentPopup->getComponent<PopupProps>(); }
    // Asks for the state in the hierarchy, so a part also counts as hidden when only a parent of
    // it is switched off.
    static bool isShown(const Component& part) { return part.gameObject().activeInHierarchy(); }

    static Vec2 centreOnScreen(const Component& part) {
        // Corners 0 and 2 are the lower left and the upper right, so their mean is the centre:
        // (390, 810) and (690, 930) give (540, 870).
        auto corners = part.getComponent<RectTransform>()->worldCorners();
        return (corners[0] + corners[2]) * 0.5f;
    }
    // Lets the pop-up settle, then presses and releases at a screen point.
    void tapAt(Vec2 at) {
        h.step(20);
        // The press falls on the next frame and the release two frames later, so the four steps
        // below run past both and the click is complete on return.
        h.input().pressAtFrame(h.frame() + 1, at);
        h.input().releaseAtFrame(h.frame() + 3);
        h.step(4);
    }
    void click(const Component& part) {
        // The place is read only after these frames, because a centre measured while the pop-up is
        // still settling could miss the button by the time of the tap.
        h.step(20);
        tapAt(centreOnScreen(part));
    }

    // Must stay declared before manager: members are built in this order, so the engine exists
    // when the manager is created in it, and it is torn down after the others.
    EngineHarness h;
    PopUpManager& manager = PopUpManager::create();
    // What the actions appended, in the order they ran; an empty list means that no recorded
    // action was called.
    std::vector<std::string> calls;
};

TEST_F(PopUpManagerTest, aQuestionCallsTheClickedButtonsActionAndStaysOpen) {
    manager.show("Keep the progress of this phone?", true, "KEEP", "SERVER", record("yes"), record("no"));
    PopupProps& props = shown();
    EXPECT_EQ(props.status->text(), "Keep the progress of this phone?");
    EXPECT_EQ(props.yesText->text(), "KEEP");
    EXPECT_EQ(props.noText->text(), "SERVER");
    click(*props.no);
    EXPECT_EQ(calls, std::vector<std::string>{"no"});
    EXPECT_TRUE(manager.isShowing()) << "a button does not close its pop-up";
    // Clicks the same pop-up a second time, which works only because the first click left it open.
    click(*props.yes);
    EXPECT_EQ(calls, (std::vector<std::string>{"no", "yes"}));
}

TEST_F(PopUpManagerTest, aWaitingMessageShowsNoButtonEvenWithLabels) {
    manager.show("LOADING", false, "YES", "NO", record("yes"), record("no"));
    h.step(20);
    PopupProps& props = shown();
    EXPECT_FALSE(isShown(*props.yes));
    EXPECT_FALSE(isShown(*props.no));
    EXPECT_EQ(props.status->text(), "LOADING");
    // Where a lone button would be, and the card's lower corners: nothing to click.
    tapAt(centreOnScreen(*props.Panel) - Vec2{0, 150});
    tapAt(props.Panel->rectTransform().worldCorners()[0] + Vec2{60, 60});
    EXPECT_TRUE(calls.empty());
}

TEST_F(PopUpManagerTest, aPromptShowsOneButtonThatCallsOnlyTheNewAction) {
    manager.popupUIPrefab = templateWithOldActions;
    manager.showPrompt("No connection", "RETRY", record("retry"));
    PopupProps& props = shown();
    // A prompt uses the yes button as its single one and hides the no button.
    EXPECT_FALSE(isShown(*props.no));
    ASSERT_TRUE(isShown(*props.yes));
    EXPECT_EQ(props.yesText->text(), "RETRY");
    click(*props.yes);
    EXPECT_EQ(calls, std::vector<std::string>{"retry"});
}

TEST_F(PopUpManagerTest, aQuestionReplacesTheTemplatesEarlierActions) {
    manager.popupUIPrefab = templateWithOldActions;
    manager.show("Sign in?", true, "YES", "LATER", record("yes"), record("no"));
    click(*shown().yes);
    click(*shown().no);
    EXPECT_EQ(calls, (std::vector<std::string>{"yes", "no"}));
}

TEST_F(PopUpManagerTest, aRequestWhileOneIsShownIsDroppedAndCallsNothing) {
    manager.showPrompt("First", "OK", record("first"));
    // Kept only to compare identity later: the same address shows that the two requests below did
    // not replace the pop-up.
    GameObject* first = manager.currentPopup.get();
    manager.show("Second", true, "A", "B", record("second yes"), record("second no"));
    manager.showPrompt("Third", "C", record("third"));
    h.step(2);
    EXPECT_EQ(manager.currentPopup.get(), first);
    EXPECT_EQ(shown().status->text(), "First");
    EXPECT_EQ(shown().yesText->text(), "OK");
    // Counts in the whole engine, so a second pop-up that was built but not made current would be
    // found too.
    EXPECT_EQ(h.engine().findObjectsOfType<PopupProps>().size(), 1u);
    EXPECT_TRUE(calls.empty());
    // The first pop-up must still carry its own action, not one taken over from a dropped request.
    click(*shown().yes);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST_F(PopUpManagerTest, hideRemovesThePopUpAtOnceSoAReplacementIsTheOnlyOne) {
    manager.hide(); // nothing shown: nothing happens
    EXPECT_FALSE(manager.isShowing());

    // With the buttons off, empty labels and null actions are accepted.
    manager.show("LOADING", false, "", "", nullptr, nullptr);
    manager.hide();
    EXPECT_FALSE(manager.isShowing());
    manager.showPrompt("Name saved", "OK", record("ok"));
    // Counted before any step, so a removal that waited for the end of the frame would give 2
    // here.
    EXPECT_EQ(h.engine().findObjectsOfType<PopupProps>().size(), 1u) << "the hidden one is off this very frame";
    h.step();
    EXPECT_EQ(shown().status->text(), "Name saved");
    click(*shown().yes);
    EXPECT_EQ(calls, std::vector<std::string>{"ok"});
}

TEST_F(PopUpManagerTest, anActionThatHidesAndShowsAnotherWorks) {
    manager.show(
        "Leave?", true, "YES", "NO",
        [this] {
            // The action runs from inside the click on the pop-up it removes. The hide has to take
            // effect at once, as a show while one still counts as shown would be dropped and
            // LOADING would never appear.
            manager.hide();
            manager.show("LOADING", false, "", "", nullptr, nullptr);
        },
        record("no"));
    click(*shown().yes);
    h.step();
    ASSERT_TRUE(manager.isShowing());
    EXPECT_EQ(shown().status->text(), "LOADING");
    EXPECT_EQ(h.engine().findObjectsOfType<PopupProps>().size(), 1u);
}

TEST_F(PopUpManagerTest, aSceneLoadRemovesThePopUpAndTheNextShowWorks) {
    manager.show("LOADING", false, "", "", nullptr, nullptr);
    // The pop-up goes with its scene without a call to hide, so the manager has to notice by
    // itself that nothing is shown; otherwise it would drop every later request.
    h.loadScene("OtherScene");
    h.step();
    EXPECT_FALSE(manager.isShowing());
    EXPECT_EQ(PopUpManager::Instance, &manager) << "the manager itself survives";
    manager.showPrompt("Welcome back", "PLAY", record("play"));
    ASSERT_TRUE(manager.isShowing());
    // The new pop-up must belong to the scene that is active now, which is also what makes it go
    // away with the next load.
    EXPECT_EQ(manager.currentPopup->scene(), &SceneManager::activeScene());
    click(*shown().yes);
    EXPECT_EQ(calls, std::vector<std::string>{"play"});
}

TEST_F(PopUpManagerTest, theCoverTakesThePointerFromTheSceneBelow) {
    auto& sceneCanvas = h.object("SceneCanvas");
    sceneCanvas.addComponent<RectTransform>();
    // The cover has to win over a scene canvas that is itself raised to order 30.
    sceneCanvas.addComponent<Canvas>().sortingOrder = 30;
    auto& below = h.object("Below", &sceneCanvas.transform());
    auto& rect = below.addComponent<RectTransform>();
    rect.setSizeDelta({300, 120});
    rect.setAnchoredPosition({0, -800}); // near the bottom, outside the card
    below.addComponent<Image>();
    below.addComponent<Button>().onClick.addListener(record("below"));
    h.step(2);
    // Taken once before the pop-up appears, so that both taps land on the same point.
    Vec2 at = centreOnScreen(rect);

    manager.show("LOADING", false, "", "", nullptr, nullptr);
    tapAt(at);
    EXPECT_TRUE(calls.empty());
    manager.hide();
    // The counter-check: the same tap now reaches the button, so the silence before was due to the
    // cover and not to a missed target.
    tapAt(at);
    EXPECT_EQ(calls, std::vector<std::string>{"below"});
}

// The card and its buttons stay whole on the screen, with room around them, on every shape of
// phone and for messages of every length.
TEST_F(PopUpManagerTest, theCardFitsEveryScreen) {
    struct Case {
        Vec2 screen;
        const char* message;
        const char* reason;
    } cases[] = {
        {{1080, 1920}, "No connection", "the reference 9:16"},
        {{1080, 2340}, "No connection", "a tall 19.5:9 phone"},
        {{1080, 1440}, "No connection", "a 3:4 tablet, wider than the reference"},
        {{540, 960}, "No connection", "the desktop window"},
        {{1920, 1080}, "No connection", "a landscape window"},
        {{1080, 1440},
         "Your progress on this phone and the progress saved with your account differ. Which one "
         "do you want to keep? The other one will be replaced for good, on this phone and on the "
         "server, and cannot be brought back later.",
         "a long message on a wide screen grows the card, never past the screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Set before the show, so the pop-up is laid out for this case's screen from its first
        // frame.
        Input::setScreenSize(c.screen);
        manager.show(c.message, true, "KEEP THIS PHONE'S", "USE SERVER", nullptr, nullptr);
        h.step(20);
        PopupProps& props = shown();
        auto card = props.Panel->rectTransform().worldCorners();
        EXPECT_GE(card[0].x, 0);
        EXPECT_GE(card[0].y, 0);
        EXPECT_LE(card[2].x, c.screen.x);
        EXPECT_LE(card[2].y, c.screen.y);
        // The bound follows the shorter side: 1920 by 1080 asks for more than 486 pixels of width,
        // 540 by 960 for more than 243.
        EXPECT_GT(card[2].x - card[0].x, std::min(c.screen.x, c.screen.y) * 0.45f)
            << "the card reads as the screen's subject";
        // Both buttons must lie inside the card, and the card lies inside the screen, so no button
        // can be cut off at an edge.
        for (const Button* button : {props.yes, props.no}) {
            auto corners = button->getComponent<RectTransform>()->worldCorners();
            EXPECT_GE(corners[0].x, card[0].x);
            EXPECT_GE(corners[0].y, card[0].y);
            EXPECT_LE(corners[2].x, card[2].x);
            EXPECT_LE(corners[2].y, card[2].y);
        }
        auto no = props.no->getComponent<RectTransform>()->worldCorners();
        auto yes = props.yes->getComponent<RectTransform>()->worldCorners();
        // This also fixes the order: the no button is on the left and the yes button on the right.
        EXPECT_LT(no[2].x, yes[0].x) << "the buttons side by side without overlap";
        auto message = props.status->rectTransform().worldCorners();
        EXPECT_GT(message[0].y, yes[2].y) << "the message above the buttons";
        // Without this the next case's show would be dropped and its checks would measure the old
        // card.
        manager.hide();
        h.step();
    }
}

TEST_F(PopUpManagerTest, aTemplateThatCannotBeBuiltIsLoggedAndShowsNothing) {
    // Has to exist before the failing call, so that the message is caught.
    LogCapture log;
    manager.popupUIPrefab = "NoSuchPopUp";
    manager.showPrompt("No connection", "RETRY", record("retry"));
    EXPECT_FALSE(manager.isShowing());
    EXPECT_TRUE(log.contains("PopUpManager: the pop-up \"No connection\" cannot be shown"));
    // The failed attempt must leave nothing behind that counts as shown, or this second prompt
    // would be dropped.
    manager.popupUIPrefab = popUpPrefabName;
    manager.showPrompt("No connection", "RETRY", record("retry"));
    EXPECT_TRUE(manager.isShowing());
}

} // namespace
