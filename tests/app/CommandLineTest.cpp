/*
 * Tests the command line parser and its help text without starting the game. parseCommandLine()
 * gets the words, the known scene names and an error string; it returns the parsed options, or
 * nothing and a message in the error string. The refusals cover single values as well as options
 * that need or exclude each other, and the accepted lines show which defaults one option changes
 * in another, such as the first scene under --autoplay.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace updraft;

namespace {

// The parser is given this list, so the tests do not depend on the real scenes. Its order is the
// order in which the messages and the help name them.
const std::vector<std::string> scenes = {"Boot", "Game3", "UiGallery"};

// Splits at white space and knows no quotes, so it cannot produce an empty argument or one with a
// space in it.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

TEST(CommandLine, refusesBadValuesNamingTheOptionAndWhatItTakes) {
    struct Case {
        std::string arguments;
        // Looked for anywhere in the message, so a row may give just its beginning and leave out
        // the "got" part.
        std::string refusal;
        const char* why;
    } cases[] = {
        {"--frames abc", "--frames takes a whole number from 1 up (got \"abc\")", "not a number at all"},
        {"--frames -5", "--frames takes a whole number from 1 up (got \"-5\")", "a negative count"},
        {"--frames 0", "--frames takes a whole number from 1 up", "no frames would run"},
        {"--frames 12x", "--frames takes a whole number", "trailing characters"},
        {"--frames 99999999999999999999", "--frames takes a whole number", "past the 64-bit range"},
        {"--seed x", "--seed takes a whole number from 0 up (got \"x\")", "not a number"},
        {"--seed -1", "--seed takes a whole number from 0 up", "seeds are unsigned"},
        {"--runs 0 --autoplay", "--runs takes a whole number from 1 up", "the bot would play nothing"},
        {"--level -1", "--level takes a level number from 0 to 99 (got \"-1\")", "levels count from 0"},
        {"--level 100", "--level takes a level number from 0 to 99", "far past any level design"},
        {"--size 540x", "--size takes WIDTHxHEIGHT", "height missing"},
        {"--size 540x960x2", "--size takes WIDTHxHEIGHT", "trailing characters"},
        {"--size 0x960", "--size takes WIDTHxHEIGHT", "an empty window"},
        {"--scene Nope", "--scene takes one of Boot, Game3, UiGallery (got \"Nope\")", "lists the scenes"},
        {"--settings", "--settings needs a value", "the value is missing"},
        {"--bogus", "unknown option --bogus", "a typo"},
        {"--headless", "--headless needs --frames N", "a headless run would never end"},
        {"--screenshot a.png", "--screenshot needs --frames N", "no frame to picture"},
        {"--runs 2", "--runs goes with --autoplay", "the count would be ignored"},
        {"--script", "--script needs a value", "the script file left out"},
        {"--screenshot-at shot.png --frames 5",
         "--screenshot-at takes FRAME:FILE, a frame from 1 up and a file name (got \"shot.png\")", "no frame"},
        {"--screenshot-at 0:shot.png --frames 5", "--screenshot-at takes FRAME:FILE", "frames count from 1"},
        {"--screenshot-at 3: --frames 5", "--screenshot-at takes FRAME:FILE", "no file"},
        {"--headless --frames 5 --screenshot-at 9:late.png", "--screenshot-at 9:late.png is after the last frame (5)",
         "a picture the run never reaches"},
    };
    // A row about a bad value also brings the options that value needs: "--runs 0" comes with
    // --autoplay and "--screenshot-at 0:shot.png" with --frames. Otherwise the refusal could be
    // about the missing partner instead.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseCommandLine(words(c.arguments), scenes, error).has_value()) << c.why;
        EXPECT_NE(error.find(c.refusal), std::string::npos) << c.why << ": " << error;
    }
    std::string error;
    // Passed as a list because words() would lose the empty argument, and the parser would then
    // see an option with no value, which is a different refusal.
    EXPECT_FALSE(parseCommandLine({"--data-dir", ""}, scenes, error).has_value());
    EXPECT_EQ(error, "--data-dir takes a path (got an empty one)") << "an empty path from a shell variable";
}

TEST(CommandLine, acceptsWhatTheOptionsTake) {
    std::string error;
    // The seed is 2^64 - 1, the largest unsigned 64-bit number, so reading it as a signed value
    // would fail here.
    auto line = parseCommandLine(words("--headless --frames 600 --scene UiGallery --seed 18446744073709551615 "
                                       "--size 1080x1920 --screenshot out.png --data-dir d --settings s.json "
                                       "--verbose --level 4"),
                                 scenes, error);
    ASSERT_TRUE(line.has_value()) << error;
    EXPECT_TRUE(line->app.headless);
    EXPECT_TRUE(line->app.draw) << "a headless screenshot draws";
    EXPECT_EQ(line->app.frames, 600);
    EXPECT_EQ(line->app.firstScene, "UiGallery");
    EXPECT_EQ(line->seed, 18446744073709551615ull);
    EXPECT_EQ(line->app.width, 1080);
    EXPECT_EQ(line->app.height, 1920);
    EXPECT_EQ(line->app.screenshot, "out.png");
    EXPECT_EQ(line->dataDir, "d");
    EXPECT_EQ(line->settingsFile, "s.json");
    EXPECT_TRUE(line->verbose);
    EXPECT_FALSE(line->printScenes);

    // Frame 300 is also the last frame and is still accepted; a picture is refused only when its
    // frame is greater, like 9 with --frames 5 above.
    auto scripted = parseCommandLine(words("--headless --realtime --frames 300 --script run.script --print-scenes "
                                           "--screenshot-at 100:a.png --screenshot-at 300:dir/b:c.png"),
                                     scenes, error);
    ASSERT_TRUE(scripted.has_value()) << error;
    EXPECT_EQ(scripted->scriptFile, "run.script");
    EXPECT_TRUE(scripted->printScenes);
    EXPECT_TRUE(scripted->app.realtime);
    ASSERT_EQ(scripted->app.screenshots.size(), 2u);
    EXPECT_EQ(scripted->app.screenshots[0].frame, 100);
    EXPECT_EQ(scripted->app.screenshots[0].file, "a.png");
    EXPECT_EQ(scripted->app.screenshots[1].file, "dir/b:c.png") << "only the first colon ends the frame";
    EXPECT_TRUE(scripted->app.draw) << "headless pictures draw with the software renderer";

    // --headless stands here without --frames, which is refused elsewhere; --autoplay makes it
    // valid because the bot brings its own end.
    auto bot = parseCommandLine(words("--headless --autoplay --runs 5"), scenes, error);
    ASSERT_TRUE(bot.has_value()) << error;
    EXPECT_EQ(bot->app.firstScene, "Game3") << "the bot starts in the game scene";
    EXPECT_EQ(bot->autoplayRuns, 5);
    // -1 stands for no frame limit.
    EXPECT_EQ(bot->app.frames, -1) << "the bot ends the run itself";

    // No arguments at all is a valid line and gives the defaults.
    auto plain = parseCommandLine({}, scenes, error);
    ASSERT_TRUE(plain.has_value()) << error;
    EXPECT_EQ(plain->app.firstScene, "Boot");
    EXPECT_FALSE(plain->app.headless);
    // An empty optional keeps "no seed given" apart from --seed 0, which is a valid seed.
    EXPECT_FALSE(plain->seed.has_value());
}

TEST(CommandLine, helpListsTheScenesAndEveryOption) {
    std::string text = usage(scenes);
    EXPECT_NE(text.find("scenes: Boot, Game3, UiGallery"), std::string::npos) << text;
    // The loop checks the names written here and does not ask the parser for its options, so a new
    // option has to be added by hand to be covered.
    for (const char* option : {"--headless", "--frames", "--scene", "--settings", "--data-dir", "--seed", "--size",
                               "--screenshot", "--autoplay", "--runs", "--level", "--show-settings", "--verbose",
                               "--script", "--print-scenes", "--realtime", "--screenshot-at", "--help"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

} // namespace
