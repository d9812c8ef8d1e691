/*
 * Checks the path of an input script from text to input: parsing into steps, the messages for bad
 * lines, reading from a file, placing canvas points on a screen and playing the steps in an
 * engine. The parsing tests are tables of one script per case, each with a reason that is printed
 * when the case fails. Frames are the thread through them: they start at 1, +N adds to the
 * previous step, and a wait or tap starts the count anew because its frame is known only at run
 * time. The last test therefore uses timed steps alone and shifts them to the engine's current
 * frame.
 */
#include "app/InputScriptFile.h"

#include "support/EngineHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace updraft;
using Action = ScriptStep::Action;

namespace {

// For scripts that must parse. A failure is recorded with the parser's message and an empty list
// returned; EXPECT is used because ASSERT works only in functions that return nothing. Callers
// that index the result check its size first.
std::vector<ScriptStep> parsed(const std::string& text) {
    std::string error;
    auto steps = parseInputScript(text, "run.script", error);
    EXPECT_TRUE(steps.has_value()) << error;
    return steps.value_or(std::vector<ScriptStep>{});
}

// Every line is parsed as a script of its own, so no case depends on the frame of another, and "+4
// release" counts from 0 and gives frame 4.
TEST(InputScriptFile, readsEveryKindOfStep) {
    // Fields a step does not use are compared too: they must keep their defaults, a zero point, an
    // empty text and Key::Other.
    struct Case {
        std::string line;
        uint64_t frame;
        Action action;
        Vec2 point;
        bool inPixels;
        std::string text;
        Key key;
        const char* why;
    } cases[] = {
        {"10 press 540 450", 10, Action::Press, {540, 450}, false, "", Key::Other, "a press in canvas units"},
        {"10 press 270.5 225 px", 10, Action::Press, {270.5f, 225}, true, "", Key::Other, "a press in pixels"},
        {"  7\tmove -20 2000  ",
         7,
         Action::Move,
         {-20, 2000},
         false,
         "",
         Key::Other,
         "tabs and spaces, and points off the screen (a drag may leave it)"},
        {"3 release", 3, Action::Release, {}, false, "", Key::Other, "a release takes no point"},
        {"3 space down", 3, Action::SpaceDown, {}, false, "", Key::Other, "the space bar"},
        {"3 space up", 3, Action::SpaceUp, {}, false, "", Key::Other, "and its release"},
        {"3 text \"Ana Lee\"", 3, Action::Text, {}, false, "Ana Lee", Key::Other, "a text with a space"},
        {"3 text \"say \\\"hi\\\" \\u00e9\"",
         3,
         Action::Text,
         {},
         false,
         "say \"hi\" \xc3\xa9",
         Key::Other,
         "quotes and other characters escaped as in JSON"},
        {"3 text \"# not a comment\"",
         3,
         Action::Text,
         {},
         false,
         "# not a comment",
         Key::Other,
         "a hash inside a text is text"},
        {"3 key backspace", 3, Action::Key, {}, false, "", Key::Backspace, "a key by name"},
        {"3 key return\r", 3, Action::Key, {}, false, "", Key::Return, "a file with Windows line ends"},
        {"+4 release", 4, Action::Release, {}, false, "", Key::Other, "relative to the start: frame 4"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptStep> steps = parsed(c.line);
        // Must be an ASSERT: after a failed parse the list is empty, and taking its first element
        // would be undefined.
        ASSERT_EQ(steps.size(), 1u) << c.why;
        const ScriptStep& step = steps[0];
        EXPECT_EQ(step.frame, c.frame) << c.why;
        EXPECT_EQ(step.action, c.action) << c.why;
        // Compared exactly, which works because the points in the table, 270.5 among them, have
        // exact float values.
        EXPECT_EQ(step.point, c.point) << c.why;
        EXPECT_EQ(step.inPixels, c.inPixels) << c.why;
        EXPECT_EQ(step.text, c.text) << c.why;
        EXPECT_EQ(step.key, c.key) << c.why;
    }
}

// A step without a frame is +0, but no step lies before frame 1, so "wait scene Game3" alone gets
// frame 1. The quotes decide what a word means: tap object "StartButton" looks for an object,
// while tap "object" looks for a control labelled so.
TEST(InputScriptFile, readsWaitsTapsAndQuits) {
    struct Case {
        std::string line;
        uint64_t frame;
        Action action;
        std::string text;
        // 30 seconds unless the line gives its own; quit and print carry the same default although
        // they wait for nothing.
        double timeout;
        // True only for the "wait no" forms, which are met when the text or object is gone.
        bool absent;
        const char* why;
    } cases[] = {
        {"wait scene Game3", 1, Action::WaitScene, "Game3", 30, false, "a scene by name; the frame left out is +0"},
        {"40 wait scene Game3 timeout 90", 40, Action::WaitScene, "Game3", 90, false, "at a frame, a timeout"},
        {"+5 wait object \"Gameover Panel\"", 5, Action::WaitObject, "Gameover Panel", 30, false,
         "an object's name with a space"},
        {"wait text \"BEST : \\\"0\\\"\" timeout 2.5", 1, Action::WaitText, "BEST : \"0\"", 2.5, false,
         "a text with escaped quotes, a timeout in fractions"},
        {"wait text \"Zo\\u00eb\"", 1, Action::WaitText, "Zo\xc3\xab", 30, false, "JSON escapes"},
        {"wait no text \"LEAVING?\"", 1, Action::WaitText, "LEAVING?", 30, true, "a text gone"},
        {"wait no object \"ExitPanel\" timeout 5", 1, Action::WaitObject, "ExitPanel", 5, true, "an object gone"},
        {"tap \"PLAY AGAIN\"", 1, Action::Tap, "PLAY AGAIN", 30, false, "a control by its label"},
        {"+10 tap \"object\" timeout 4", 10, Action::Tap, "object", 4, false, "a label that reads \"object\""},
        {"tap object \"StartButton\"", 1, Action::TapObject, "StartButton", 30, false, "a control by its object"},
        {"7 quit", 7, Action::Quit, "", 30, false, "the end of the run"},
        {"+2 print", 2, Action::Print, "", 30, false, "what the screen shows, printed"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptStep> steps = parsed(c.line);
        ASSERT_EQ(steps.size(), 1u) << c.why;
        const ScriptStep& step = steps[0];
        EXPECT_EQ(step.frame, c.frame) << c.why;
        EXPECT_EQ(step.action, c.action) << c.why;
        EXPECT_EQ(step.text, c.text) << c.why;
        EXPECT_DOUBLE_EQ(step.timeoutSeconds, c.timeout) << c.why;
        EXPECT_EQ(step.absent, c.absent) << c.why;
        // The taps wait as well: they need their control on the screen first. Of the actions in
        // this table only quit and print do not.
        EXPECT_EQ(step.waits(), c.action != Action::Quit && c.action != Action::Print) << c.why;
    }
}

// Traced: 10, then +3 gives 13, and the wait without a frame stays at 13. The count restarts, so
// +0 becomes frame 1, +5 gives 6 and the second wait falls in 8. It restarts again for the tap at
// 1 and once more after it: +4 is 4, not 5, and +1 is 5.
TEST(InputScriptFile, stepsAfterAWaitCountFromTheFrameItIsMet) {
    std::vector<ScriptStep> steps = parsed("10 press 540 450\n"
                                           "+3 release\n"
                                           "wait text \"GAME OVER\"\n"
                                           "+0 press 1 2\n"
                                           "+5 release\n"
                                           "+2 wait scene Game3\n"
                                           "tap \"PLAY\"\n"
                                           "+4 key escape\n"
                                           "+1 quit");
    std::vector<uint64_t> frames;
    for (const ScriptStep& step : steps) frames.push_back(step.frame);
    EXPECT_EQ(frames, (std::vector<uint64_t>{10, 13, 13, 1, 6, 8, 1, 4, 5}))
        << "a wait starts at the previous step's frame; after it the count starts again";
}

// +3 after 10 gives 13, +0 keeps 13, +60 gives 73, and 200 stands for itself. Two steps may share
// a frame; they keep the order of the file.
TEST(InputScriptFile, relativeFramesCountFromThePreviousStepAndCommentsAreSkipped) {
    std::vector<ScriptStep> steps = parsed("# press PLAY\n"
                                           "\n"
                                           "10 press 540 450\n"
                                           "+3 release\n"
                                           "   # held for a second\n"
                                           "+0 press 540 900\n"
                                           "+60 release\n"
                                           "200 key tab");
    // Eight lines, of which two comments and one blank line yield no step.
    ASSERT_EQ(steps.size(), 5u);
    std::vector<uint64_t> frames, lines;
    for (const ScriptStep& step : steps) {
        frames.push_back(step.frame);
        // Cast so that both lists have the same type and one declaration serves them.
        lines.push_back(static_cast<uint64_t>(step.line));
    }
    EXPECT_EQ(frames, (std::vector<uint64_t>{10, 13, 13, 73, 200}));
    EXPECT_EQ(lines, (std::vector<uint64_t>{3, 4, 6, 7, 8})) << "lines are counted as in the file";
}

// For each bad line the parser must return nothing and say where it stopped, what it expected and,
// in most cases here, what it found.
TEST(InputScriptFile, badLinesNameTheLineAndWhatWasExpected) {
    struct Case {
        std::string text;
        // Only the beginning of the message. "run.script:1: expected a frame" thus covers several
        // bad frames, while other cases spell out the whole text.
        std::string error;
        const char* why;
    } cases[] = {
        {"press 540 450",
         "run.script:1: expected a frame (a whole number from 1 up, or +N for N frames after the "
         "previous step), got \"press\"",
         "the frame left out"},
        {"0 release", "run.script:1: expected a frame", "frames count from 1"},
        {"-5 release", "run.script:1: expected a frame", "a negative frame"},
        {"+x release", "run.script:1: expected a frame", "a relative frame that is no number"},
        {"10 release\n5 release", "run.script:2: expected a frame from 10 up (steps go in frame order), got \"5\"",
         "a step before the previous one"},
        {"10 prss 1 2",
         "run.script:1: expected an action (press, move, release, space, text, key, print, quit, wait or tap), got "
         "\"prss\"",
         "a misspelt action"},
        {"10",
         "run.script:1: expected an action (press, move, release, space, text, key, print, quit, wait or tap), got the "
         "end "
         "of the line",
         "a frame alone"},
        {"10 press", "run.script:1: expected the point's x (a number), got the end of the line", "no point"},
        {"10 press 540", "run.script:1: expected the point's y (a number), got the end of the line", "half a point"},
        {"10 press 540 abc", "run.script:1: expected the point's y (a number), got \"abc\"", "a word for a number"},
        {"10 press 540 450 pixels",
         "run.script:1: expected \"px\" or the end of the line after the point, got "
         "\"pixels\"",
         "an unknown unit"},
        {"10 release 540 450", "run.script:1: expected the end of the line, got \"540 450\"",
         "a release takes no point"},
        {"10 space", "run.script:1: expected \"down\" or \"up\" after space, got the end of the line",
         "the space bar's edge left out"},
        {"10 text Ana", "run.script:1: expected a text in double quotes, got \"Ana\"", "an unquoted text"},
        {"10 text \"Ana", "run.script:1: expected a text in double quotes", "an unclosed quote"},
        {"10 text \"Ana\" \"Lee\"", "run.script:1: expected a text in double quotes", "two texts on one line"},
        {"10 text \"\"", "run.script:1: expected a text of at least one character", "an empty text types nothing"},
        {"10 key enter",
         "run.script:1: expected a key (return, backspace, delete, escape, left, right, home, end, "
         "tab), got \"enter\"",
         "an unknown key lists the known ones"},
        {"# fine\n10 release\n\n11 press 1 2 3", "run.script:4: expected \"px\" or the end of the line",
         "the line number counts comments and blank lines"},
        {"wait", "run.script:1: expected what to wait for (scene, object, text or no), got the end of the line",
         "a wait for nothing"},
        {"wait scen Game3", "run.script:1: expected what to wait for (scene, object, text or no), got \"scen\"",
         "a misspelt kind of wait"},
        {"wait scene", "run.script:1: expected a scene's name after wait scene, got the end of the line",
         "a scene without its name"},
        {"wait scene timeout 5", "run.script:1: expected a scene's name after wait scene, got \"timeout\"",
         "the timeout is no scene's name"},
        {"wait scene Game3 Boot", "run.script:1: expected \"timeout\" or the end of the line, got \"Boot\"",
         "two scenes"},
        {"wait object Balloon", "run.script:1: expected an object's name in double quotes, got \"Balloon\"",
         "an object's name is quoted (names hold spaces)"},
        {"wait text \"PLAY", "run.script:1: expected a text in double quotes, got \"\"PLAY\"", "an unclosed quote"},
        {"wait text \"\"", "run.script:1: expected a text of at least one character", "every screen holds \"\""},
        {"wait no scene Boot",
         "run.script:1: expected what to wait to be gone (object or text) after wait no, got \"scene\"",
         "a scene is never gone: another one comes"},
        {"wait text \"PLAY\" timeout", "run.script:1: expected the timeout in seconds (a number above 0), got the end",
         "a timeout without its seconds"},
        {"wait text \"PLAY\" timeout 0", "run.script:1: expected the timeout in seconds (a number above 0), got \"0\"",
         "a timeout that could never be met"},
        {"wait text \"PLAY\" timeout -1", "run.script:1: expected the timeout in seconds", "a negative timeout"},
        {"wait text \"PLAY\" within 5", "run.script:1: expected \"timeout\" or the end of the line, got \"within\"",
         "an unknown word after the text"},
        {"tap PLAY", "run.script:1: expected a control's label (or object and its name) in double quotes, got \"PLAY\"",
         "an unquoted label"},
        {"tap object", "run.script:1: expected an object's name in double quotes, got the end of the line",
         "a tap on an object without its name"},
        {"wait scene Game3\n450 press 540 900",
         "run.script:2: expected +N after a wait or a tap (the frame it is met in is known only as the game runs), "
         "got \"450\"",
         "after a wait, frames are counted from it"},
        {"tap \"PLAY\"\n+3 release\n2 release", "run.script:3: expected +N after a wait or a tap", "a tap is a wait"},
        {"10 quit now", "run.script:1: expected the end of the line, got \"now\"", "quit takes nothing"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left from the case before cannot satisfy this one.
        std::string error;
        EXPECT_FALSE(parseInputScript(c.text, "run.script", error).has_value()) << c.why;
        // A search backwards from position 0 can match only there, so this asks whether the
        // message starts with the expected text. Text found further in gives npos and fails.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.why << ":\n  " << error;
    }
}

// Messages from a file begin with its path as given to the reader. A file that cannot be read has
// no line to name; a bad line adds its number after the path.
TEST(InputScriptFile, aFileThatCannotBeReadIsNamed) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(readInputScript(dir / "missing.script", error).has_value());
    EXPECT_EQ(error, (dir / "missing.script").string() + ": cannot be read");
    // Both steps are in frame 5, which is allowed, so the second line fails for its action and not
    // for its frame.
    std::ofstream(dir / "run.script") << "5 press 1 2\n5 bogus\n";
    // Reuses the error string, so the check below also shows that the second call replaces the
    // first message.
    EXPECT_FALSE(readInputScript(dir / "run.script", error).has_value());
    EXPECT_EQ(error.rfind((dir / "run.script").string() + ":2: expected an action", 0), 0u) << error;
}

// Canvas units belong to a reference screen of 1080 × 1920. At 540 × 960 everything is halved, so
// (540, 450) lands on (270, 225).
TEST(InputScriptFile, canvasUnitsLandWhereTheInterfacePlacesThem) {
    // The last two screens are not 9:16, and only the centre is checked on them: half of 2340 is
    // 1170, half of 1440 is 720. How far other points move there is not covered by this table.
    struct Case {
        Vec2 screen;
        Vec2 units;
        Vec2 pixels;
        const char* why;
    } cases[] = {
        {{1080, 1920}, {540, 450}, {540, 450}, "the reference screen: one unit a pixel"},
        {{540, 960}, {540, 450}, {270, 225}, "the desktop window: half size"},
        {{540, 960}, {0, 0}, {0, 0}, "the corner of a 9:16 screen is the corner of the reference"},
        {{1080, 2340}, {540, 960}, {540, 1170}, "the centre stays the centre on a taller phone"},
        {{1080, 1440}, {540, 960}, {540, 720}, "and on a wider one"},
    };
    for (const Case& c : cases) {
        Vec2 at = canvasPointToScreen(c.units, c.screen);
        // A hundredth of a pixel of tolerance leaves room for float rounding in the scaling.
        EXPECT_NEAR(at.x, c.pixels.x, 0.01f) << c.why;
        EXPECT_NEAR(at.y, c.pixels.y, 0.01f) << c.why;
    }
}

// The steps fall in frames 1, 3, 4, 5, 6, 7 and 8 of the script. The h.step() calls below add up
// to the same eight frames, and each check looks at the input right after the frame of its step,
// so adding or removing a step() shifts all later checks.
TEST(InputScriptFile, scheduledStepsReachInputInTheirFrames) {
    test::EngineHarness h;
    // Set before scheduling, because the canvas points are placed using the screen size passed
    // along then.
    Input::setScreenSize({540, 960});
    // The script counts from 1 but the engine has its own frame count, so this offset makes script
    // frame 1 the engine's next frame.
    uint64_t start = h.frame();
    std::vector<ScriptStep> steps = parsed("1 press 540 450\n"
                                           "+2 move 100 200 px\n"
                                           "+1 release\n"
                                           "+1 space down\n"
                                           "+1 space up\n"
                                           "+1 text \"Ana\"\n"
                                           "+1 key backspace");
    // Changes the steps in place, by reference. Adding the offset to every step is right only
    // because the script has no waits: after a wait, frames count from where it is met.
    for (ScriptStep& step : steps) step.frame += start;
    scheduleInputScript(steps, h.engine().inputScript(), Input::screenSize());

    // Script frame 1: the press.
    h.step();
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_EQ(Input::pointerPosition(), (Vec2{270, 225})) << "canvas units placed on the 540 × 960 screen";
    // Goes through frame 2, in which the script does nothing, to the move in frame 3. The pointer
    // must still be held, since the release comes only in frame 4.
    h.step(2);
    EXPECT_TRUE(Input::pointerHeld());
    // With px the point is not scaled; read as canvas units it would have come out as (50, 100).
    EXPECT_EQ(Input::pointerPosition(), (Vec2{100, 200})) << "pixels as given";
    h.step();
    EXPECT_TRUE(Input::pointerUp());
    h.step();
    EXPECT_TRUE(Input::pointerDown()) << "the space bar is the one touch";
    EXPECT_TRUE(Input::keyDown(Key::Space));
    EXPECT_EQ(Input::pointerPosition(), (Vec2{100, 200})) << "it acts where the pointer is";
    h.step();
    // Letting go of the space bar ends the touch just as a pointer release does.
    EXPECT_TRUE(Input::pointerUp());
    h.step();
    EXPECT_EQ(Input::typedText(), "Ana");
    h.step();
    EXPECT_TRUE(Input::keyDown(Key::Backspace));
    // Frame 8 was the last step, so nothing may be left waiting in the queue.
    EXPECT_TRUE(h.engine().inputScript().empty());
}

} // namespace
