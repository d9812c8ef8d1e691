/*
 * Plays short scripts through a ScriptPlayer in a stepped engine and checks the input it produces,
 * frame by frame. Each test builds its own Screen, starts a script with run() and then steps the
 * harness, changing the screen between steps to meet a wait or keep it open. Two clocks are
 * involved: the game's, which moves with the steps, and a real one, which moves only when a test
 * adds to it. A script that goes wrong reports through failure() and not by an exception.
 */
#include "app/ScriptPlayer.h"

#include "interface/UiBuild.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace updraft;
using namespace updraft::ui;

namespace {

// A script that does not parse is recorded as a test failure and gives no steps. The check is an
// EXPECT because an ASSERT can only return from a function without a result.
std::vector<ScriptStep> parsed(const std::string& text) {
    std::string error;
    auto steps = parseInputScript(text, "run.script", error);
    EXPECT_TRUE(steps.has_value()) << error;
    return steps.value_or(std::vector<ScriptStep>{});
}

// A screen with a PLAY button and a line of text, on a 540 × 960 window; the real clock is the
// test's to move.
struct Screen {
    // In seconds. The player reads it through the callback given in run(), so a change here counts
    // from the next frame stepped.
    double now = 100;
    int clicks = 0;
    // Made before the engine, so that it outlives it: the engine keeps it among its systems.
    std::unique_ptr<ScriptPlayer> player;
    test::EngineHarness h;
    Transform* canvas = nullptr;
    Button* play = nullptr;
    Text* line = nullptr;

    // The layout is in units of half a pixel: the 540 pixels of width hold 1080 units.
    Screen() {
        Input::setScreenSize({540, 960});
        auto& root = h.object("Canvas");
        root.addComponent<RectTransform>();
        root.addComponent<Canvas>();
        canvas = &root.transform();
        play = &button(*canvas, "PlayButton", {0.5f, 0}, {0, 400}, {500, 160}, "PLAY", warmOrange);
        play->onClick.addListener([this] { ++clicks; });
        // Starts empty, so the button's label is the only text on the screen until a test fills
        // this line.
        line = &label(element("Line", *canvas, {0.5f, 1}, {0, -200}, {900, 100}), "", 48, Color::white());
    }
    // Starts the script at once, though its steps are carried out only as frames are stepped. With
    // lastFrame left at -1 an open wait is not ended by a last frame.
    void run(const std::string& script, int64_t lastFrame = -1) {
        player = std::make_unique<ScriptPlayer>(parsed(script), "run.script", lastFrame, [this] { return now; });
        player->start();
    }
    // A panel over the whole screen, in a canvas above the button's.
    GameObject& cover() {
        // The order of 20 lifts this canvas over the button's, and the stretched panel takes
        // presses meant for what lies beneath. The button stays active and its text still counts
        // as shown.
        auto& top = h.object("Overlay");
        top.addComponent<RectTransform>();
        top.addComponent<Canvas>().sortingOrder = 20;
        auto& banner = stretched("Banner", top.transform());
        roundedPanel(banner, Color::white(), 0);
        return top;
    }
};

TEST(ScriptPlayer, aTapWaitsForItsControlAndPressesItsCentre) {
    Screen s;
    s.play->gameObject().setActive(false);
    s.run("tap \"PLAY\"\n+4 text \"done\"");
    s.h.step(30);
    EXPECT_EQ(s.clicks, 0) << "not shown yet";
    s.play->gameObject().setActive(true);
    ASSERT_TRUE(s.h.stepUntil([&] { return s.clicks == 1; }, 20));
    EXPECT_TRUE(Input::pointerUp());
    // The button's bottom edge is 400 units up, which is 200 pixels, and half its height of 160
    // units adds 40.
    EXPECT_EQ(Input::pointerPosition(), (Vec2{270, 200 + 40})) << "the button's centre, in pixels";
    // The click is counted in the frame of the release, so this is the frame the script's +4
    // starts from.
    uint64_t released = s.h.frame();
    ASSERT_TRUE(s.h.stepUntil([] { return !Input::typedText().empty(); }, 10));
    EXPECT_EQ(s.h.frame(), released + 4) << "the next step counts from the release";
    // A further 60 frames show that the tap is not repeated once its step is done.
    s.h.step(60);
    EXPECT_EQ(s.clicks, 1);
    EXPECT_TRUE(s.player->failure().empty()) << s.player->failure();
}

TEST(ScriptPlayer, aTapByObjectNameFindsAPictureButton) {
    struct Case {
        const char* script;
        bool tapped;
        const char* why;
    } cases[] = {
        {"tap object \"PlayButton\"", true, "by its name"},
        {"tap object \"Canvas/PlayButton\"", true, "by its parent's name and its own"},
        {"tap object \"Other/PlayButton\"", false, "a parent of another name"},
        {"tap object \"Play\"", false, "a part of its name"},
    };
    for (const Case& c : cases) {
        Screen s;
        // With the label empty, only the object's name can lead the tap to the button.
        s.play->gameObject().getComponentInChildren<Text>()->setText("");
        s.run(c.script);
        s.h.step(20);
        EXPECT_EQ(s.clicks, c.tapped ? 1 : 0) << c.why;
    }
}

TEST(ScriptPlayer, theStepsAfterAWaitCountFromTheFrameItIsMet) {
    Screen s;
    s.run("wait text \"GAME OVER\"\n+3 press 10 20 px\n+2 release\nwait no text \"GAME OVER\"\n+1 key escape");
    s.h.step(50);
    // Without the text the press must not come, although far more than its 3 frames have passed.
    EXPECT_FALSE(Input::pointerHeld());
    s.line->setText("<b>GAME</b> OVER");
    s.h.step(); // the frame the text shows in, markup and all
    // With the text met in frame F, the press is due in F + 3 and the release in F + 5, where the
    // two steps further down arrive.
    uint64_t met = s.h.frame();
    ASSERT_TRUE(s.h.stepUntil([] { return Input::pointerDown(); }, 10));
    EXPECT_EQ(s.h.frame(), met + 3);
    EXPECT_EQ(Input::pointerPosition(), (Vec2{10, 20}));
    s.h.step(2);
    EXPECT_TRUE(Input::pointerUp());
    // The text is still there, so the second wait stays open and holds back the escape key.
    s.h.step(20);
    EXPECT_FALSE(Input::keyDown(Key::Escape));
    s.line->gameObject().setActive(false);
    s.h.step();
    met = s.h.frame();
    ASSERT_TRUE(s.h.stepUntil([] { return Input::keyDown(Key::Escape); }, 10));
    EXPECT_EQ(s.h.frame(), met + 1);
}

TEST(ScriptPlayer, aTextIsShownOnlyInAnActiveCanvasUnfadedAndOnTheScreen) {
    struct Case {
        void (*change)(Screen&);
        bool shown;
        const char* why;
    } cases[] = {
        {[](Screen&) {}, true, "a plain label"},
        {[](Screen& s) { s.line->setText("HELLO\nTHERE"); }, true, "a part of a text over two lines"},
        {[](Screen& s) { s.canvas->gameObject().getComponent<Canvas>()->setEnabled(false); }, false,
         "the canvas is off"},
        {[](Screen& s) { s.canvas->gameObject().addComponent<CanvasGroup>().alpha = 0; }, false, "faded out"},
        {[](Screen& s) { s.line->color.a = 0; }, false, "a clear colour"},
        {[](Screen& s) {
             // The line is anchored to the top edge, so 900 units above it puts the whole box, 100
             // high, out of view.
             s.line->rectTransform().setAnchoredPosition({0, 900});
         },
         false, "above the screen"},
    };
    for (const Case& c : cases) {
        Screen s;
        s.line->setText("HELLO");
        c.change(s);
        s.run("wait text \"HELLO\" timeout 1");
        // A timeout needs both clocks to run out. The 90 frames take the game's clock past the
        // second, the jump of 5 does so for the real one, and the last step lets the player
        // notice. A text that is shown has met the wait long before.
        s.h.step(90);
        s.now += 5;
        s.h.step();
        EXPECT_EQ(s.player->failure().empty(), c.shown) << c.why << ": " << s.player->failure();
        if (!c.shown) {
            EXPECT_NE(s.player->failure().find("waited 1 s for a text \"HELLO\" on the screen in vain"),
                      std::string::npos)
                << c.why;
        }
    }
}

TEST(ScriptPlayer, aControlUnderAnotherTakesNoTapAndTheTimeoutSaysWhatTheScreenHeld) {
    Screen s;
    s.line->setText("Welcome back");
    s.cover();
    s.run("# find it\ntap \"PLAY\" timeout 2");
    s.h.step(200);
    EXPECT_TRUE(s.player->failure().empty()) << "only the game's clock has passed 2 s: a busy machine's real time "
                                                "may lag behind it";
    s.now += 1;
    s.h.step(10);
    EXPECT_TRUE(s.player->failure().empty()) << "nor has the real clock";
    // The real clock now stands at 102, exactly 2 s after the start, and that is enough for the
    // timeout.
    s.now += 1;
    s.h.step();
    EXPECT_EQ(s.clicks, 0);
    // The message names what blocked the press and lists the texts on the screen, the covered
    // button's label among them.
    EXPECT_EQ(s.player->failure(),
              "run.script:2: waited 2 s for a control labelled \"PLAY\" to tap (one is shown but a press at its "
              "centre reaches \"Banner\") in vain; the screen showed scene TestScene; texts \"PLAY\", \"Welcome "
              "back\"");
    EXPECT_TRUE(s.h.engine().quitRequested()) << "the run ends there";
}

TEST(ScriptPlayer, aWaitStillOpenAtTheLastFrameFailsTheScript) {
    Screen s;
    // The real clock stands still here, so it is the last frame, 20 ahead, that ends the wait and
    // no timeout.
    s.run("wait scene Game3", static_cast<int64_t>(s.h.frame()) + 20);
    s.h.step(30);
    EXPECT_NE(s.player->failure().find("run.script:1: the run's last frame"), std::string::npos) << s.player->failure();
    EXPECT_NE(s.player->failure().find("while waiting for the scene Game3; the screen showed scene TestScene"),
              std::string::npos)
        << s.player->failure();
}

TEST(ScriptPlayer, waitsForAnObjectAndAScene) {
    Screen s;
    // The harness's scene is already TestScene, so only the missing object holds the script back.
    // Once it exists, both waits and the quit pass within 3 frames.
    s.run("wait object \"Prompt\"\nwait scene TestScene\n+1 quit");
    s.h.step(20);
    EXPECT_FALSE(s.h.engine().quitRequested());
    // A bare object is enough: unlike a text, it needs no canvas to be found.
    s.h.object("Prompt");
    s.h.step(3);
    EXPECT_TRUE(s.h.engine().quitRequested()) << "a quit step ends the run";
    EXPECT_TRUE(s.player->failure().empty());
}

} // namespace
