/*
 * Checks how LevelDesign reads level files and whether the game's own levels are playable. The
 * first tests parse small JSON texts, mostly made by oneLevel() around the fragment under test,
 * and look at the values, the error messages and the logged warnings. The GameLevels tests load
 * data/levels.json and hold its numbers to limits on obstacle variety, spacing, length and speed,
 * so a change to that data can fail them without any change in code.
 */
#include "course/LevelDesign.h"

#include "ExpectContentError.h"

#include "course/ContentReader.h"
#include "course/ObstaclePrefabs.h"
#include "platform/render/Assets.h"
#include "run/Balloon.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace updraft;

namespace {

// Wraps `fields` in a file with one level that already has every required field except "patterns";
// "score" may be left out. The fixed part ends in a comma, so `fields` must not be empty or start
// with one.
std::string oneLevel(const std::string& fields) {
    return R"({"levels": [{"rowCount": 9, "balloonSpeed": 2, "maxVelocity": 0.6, "glowSpeed": 8, "maxGlowSize": 1,
                          "obstacles": ["Plane"], )" +
           fields + "}]}";
}

TEST(LevelDesign, readsEveryFieldOfALevel) {
    // The two patterns use the two spellings of "exist": a string of X and dot, and a list of
    // booleans.
    LevelDesign design = LevelDesign::fromJson(
        oneLevel(
            R"("score": 120, "patterns": [{"distanceBetweenObstacles": 1.5, "probability": 3, "exist": "X.X"},
                                                {"distanceBetweenObstacles": 2, "probability": 0, "exist": [false, true]}])"),
        "levels.json");
    ASSERT_EQ(design.levels.size(), 1u);
    const Level& level = design.levels[0];
    EXPECT_FLOAT_EQ(level.score, 120);
    EXPECT_EQ(level.rowCount, 9);
    EXPECT_FLOAT_EQ(level.balloonSpeed, 2);
    EXPECT_FLOAT_EQ(level.maxVelocity, 0.6f);
    EXPECT_FLOAT_EQ(level.glowSpeed, 8);
    EXPECT_FLOAT_EQ(level.maxGlowSize, 1);
    EXPECT_EQ(level.obstacles, std::vector<std::string>{"Plane"});
    ASSERT_EQ(level.patterns.size(), 2u);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(level.patterns[0].exist, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(level.patterns[0].numberOfObstacles(), 2);
    EXPECT_EQ(level.patterns[1].exist, (std::vector<bool>{false, true}));
    EXPECT_TRUE(level.patternProbabilities.empty()) << "filled by the generator, not the file";
}

TEST(LevelDesign, numberOfObstaclesCountsTrueSlots) {
    EXPECT_EQ(Patterns{}.numberOfObstacles(), 0);
    EXPECT_EQ((Patterns{1, 1, {true, true, false, true}}).numberOfObstacles(), 3);
}

// One rejected file: `why` labels a failure, and `message` is a part of the error text that must
// appear, not the whole of it.
struct BadLevel {
    const char* why;
    std::string json;
    const char* message;
};

TEST(LevelDesign, badFilesNameTheFieldAtFault) {
    // A valid pattern, so that a case using it fails only for the one thing it breaks.
    const std::string pattern = R"("patterns": [{"distanceBetweenObstacles": 2, "probability": 1, "exist": "..X.."}])";
    const BadLevel cases[] = {
        {"syntax error: the line", "{\"levels\": [\n  {\"rowCount\": 9,,}]}",
         "levels.json: [json.exception.parse_error.101] parse error at line 2"},
        {"no levels", R"({"levels": []})", "levels.json: levels: needs at least one level"},
        {"missing field", R"({"levels": [{"rowCount": 9}]})", "levels[0].balloonSpeed: missing"},
        {"wrong type", oneLevel(pattern).replace(oneLevel(pattern).find("9"), 1, "\"9\""),
         "levels[0].rowCount: expected a whole number"},
        {"fraction for a whole number", oneLevel(pattern).replace(oneLevel(pattern).find("9"), 1, "9.5"),
         "levels[0].rowCount: expected a whole number"},
        {"misspelt field", oneLevel(pattern + R"(, "rowcount": 3)"), "levels[0]: unknown field \"rowcount\""},
        {"unknown obstacle", oneLevel(pattern).replace(oneLevel(pattern).find("Plane"), 5, "Zeppelin"),
         "levels[0].obstacles[0]: \"Zeppelin\" is not an obstacle prefab"},
        {"bad slot", oneLevel(R"("patterns": [{"distanceBetweenObstacles": 2, "probability": 1, "exist": "..O.."}])"),
         "levels[0].patterns[0].exist: slots are"},
        {"bad slot in a list",
         oneLevel(R"("patterns": [{"distanceBetweenObstacles": 2, "probability": 1, "exist": [true, 1]}])"),
         "levels[0].patterns[0].exist[1]: expected true or false"},
        {"missing probability", oneLevel(R"("patterns": [{"distanceBetweenObstacles": 2, "exist": "X"}])"),
         "levels[0].patterns[0].probability: missing"},
    };
    for (const BadLevel& c : cases)
        test::expectContentError([&] { LevelDesign::fromJson(c.json, "levels.json"); }, c.message, c.why);
}

TEST(LevelDesign, levelsTheCourseCannotFillAreLoadedButLogged) {
    test::LogCapture log;
    // Level 0 has no patterns at all; level 1 has one, but its probability of 0 means it can't be
    // drawn. Neither throws a ContentError, and both stay in the design.
    LevelDesign design = LevelDesign::fromJson(
        R"({"levels": [
             {"rowCount": 3, "balloonSpeed": 2, "maxVelocity": 0.6, "glowSpeed": 8, "maxGlowSize": 1, "obstacles": [], "patterns": []},
             {"rowCount": 3, "balloonSpeed": 2, "maxVelocity": 0.6, "glowSpeed": 8, "maxGlowSize": 1, "obstacles": [],
              "patterns": [{"distanceBetweenObstacles": 2, "probability": 0, "exist": "X"}]}]})",
        "levels.json");
    EXPECT_EQ(design.levels.size(), 2u);
    EXPECT_TRUE(log.contains("levels.json: level 0 has no patterns"));
    EXPECT_TRUE(log.contains("levels.json: level 1 has no pattern with a positive probability"));
}

TEST(LevelDesign, aMissingFileIsAContentError) {
    // An absent file raises the same exception type as bad content, so a caller can handle both in
    // one place.
    EXPECT_THROW(LevelDesign::load("data/no_such_levels.json"), ContentError);
}

// The game's own level design, checked against what the climb promises.
struct GameLevels : ::testing::Test {
    // GoogleTest makes a new fixture for each test, so the file is read afresh every time, and a
    // ContentError here fails the test before its body runs.
    LevelDesign design = LevelDesign::load("data/levels.json");
};

TEST_F(GameLevels, climbsThroughAtLeastSixFillableLevels) {
    ASSERT_GE(design.levels.size(), 6u);
    for (size_t i = 0; i < design.levels.size(); ++i) {
        const Level& level = design.levels[i];
        int32_t weight = 0;
        for (const Patterns& p : level.patterns) {
            // A negative probability counts as 0, so it can't cancel out a positive one: 3 and -3
            // give a weight of 3.
            weight += std::max(0, p.probability);
            EXPECT_GT(p.numberOfObstacles(), 0) << "level " << i << ": a pattern without obstacles";
        }
        EXPECT_GT(weight, 0) << "level " << i;
        EXPECT_FALSE(level.obstacles.empty()) << "level " << i;
        // The last level is exempt from the minimum length, as no level follows it. For the
        // others, 9 rows at three per section make three sections.
        if (i + 1 < design.levels.size()) {
            EXPECT_GE(level.rowCount, 9) << "level " << i << " lasts three sections at least";
        }
    }
}

TEST_F(GameLevels, everyLevelBringsANewObstacleKindAndAllKindsAppear) {
    std::set<std::string> met;
    for (size_t i = 0; i < design.levels.size(); ++i) {
        size_t before = met.size();
        // The set keeps the kinds of all levels so far, so it grows only if this level has a kind
        // that none before it used.
        met.insert(design.levels[i].obstacles.begin(), design.levels[i].obstacles.end());
        EXPECT_GT(met.size(), before) << "level " << i << " brings nothing new";
    }
    // Loading refuses names that are not obstacle prefabs, so equal counts mean that no kind is
    // left out.
    EXPECT_EQ(met.size(), obstacleKinds().size());
    EXPECT_EQ(design.levels[0].obstacles, std::vector<std::string>{"Plane"}) << "the sky starts with planes";
}

TEST_F(GameLevels, theFirstLevelIsGentle) {
    const Level& first = design.levels[0];
    for (const Patterns& p : first.patterns) EXPECT_LE(p.numberOfObstacles(), 2);
    // A level lasts rowCount / 3 sections, and what it fills is met two sections later. The bot
    // climbs a section in about 4.5 s, so the first level teaches for the first 20 to 30 s.
    EXPECT_GE(first.rowCount / 3 + 2, 4);
    // The division drops the remainder, so row counts from 6 to 14 pass both limits. With 9 rows
    // it is 3 + 2 = 5 sections, about 22.5 s.
    EXPECT_LE(first.rowCount / 3 + 2, 6);
}

TEST_F(GameLevels, neighbouringSlotsNeverOverlapTheirObstacles) {
    if (!Assets::exists("data/obstacle_shapes.json")) GTEST_SKIP() << "no obstacle outlines yet";
    ObstacleShapes shapes = parseObstacleShapes(ContentNode::readAsset("data/obstacle_shapes.json"), "shapes");
    for (size_t i = 0; i < design.levels.size(); ++i) {
        // Any two kinds of a level may end up side by side, so the spacing is held against the
        // widest one. If that is 1.2 wide, the slots must be at least 1.5 apart. Kinds without an
        // outline are left out of the measure.
        float widest = 0;
        for (const std::string& name : design.levels[i].obstacles)
            if (auto it = shapes.find(name); it != shapes.end()) widest = std::max(widest, it->second.size.x);
        for (const Patterns& p : design.levels[i].patterns)
            EXPECT_GE(p.distanceBetweenObstacles, widest + 0.3f)
                << "level " << i << ": obstacles " << widest << " wide, " << p.distanceBetweenObstacles << " apart";
    }
}

TEST_F(GameLevels, theBalloonReachesItsTopSpeedInHalfASecondToASecondAndGetsQuicker) {
    float previousTop = 0;
    for (size_t i = 0; i < design.levels.size(); ++i) {
        const Level& level = design.levels[i];
        // Speed gained in one frame. With a top speed of 6, the limits of 30 to 60 frames allow
        // steps from 0.2 down to 0.1, which is half a second to a second at 60 frames a second.
        float step = level.balloonSpeed * Balloon::velocityStepFactor;
        float top = 10 * level.maxVelocity;
        double frames = std::ceil(top / step);
        EXPECT_GE(frames, 30) << "level " << i;
        EXPECT_LE(frames, 60) << "level " << i;
        // Equal top speeds pass; only a drop fails. previousTop starts at 0, so the first level
        // has nothing to beat.
        EXPECT_GE(top, previousTop) << "level " << i << " is slower than the one before";
        // Together with the next line this keeps maxVelocity between 0.45 and 0.8.
        EXPECT_GE(top, 4.5f);
        EXPECT_LE(top, 8);
        previousTop = top;
    }
}

} // namespace
