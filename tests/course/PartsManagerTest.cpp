/*
 * Drives a course of four stacked sections through its start, the recycling of the lowest section
 * to the top, the change of level and the filling or emptying of a single section. build() runs
 * the start frame, so a score, level or random seed meant to affect the start is set before it.
 * After that the tests call moveParts() directly, which counts rows, may advance the level and
 * lifts the lowest section before it refills it. That order matters, because a filling that fails
 * or is skipped leaves the earlier steps done.
 */
#include "course/PartsManager.h"

#include "CourseWorld.h"

#include "boot/VeloraGame.h"
#include "course/CourseBuilder.h"
#include "course/Obstacle.h"
#include "course/Part.h"
#include "course/SpawnPoint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace updraft;
using namespace updraft::test;

namespace {

constexpr float sectionHeight = 15; // six rows of 2.5

struct Course : CourseWorld {
    LevelDesign design;
    CourseObjects course;

    // Builds the four stacked sections over `levels` and runs the start frame.
    void build(std::vector<Level> levels) {
        design.levels = std::move(levels);
        CourseParams params;
        // The course gets a pointer, so the design is a member that lives as long as the fixture,
        // unlike the local params.
        params.levelDesign = &design;
        params.colors = {{Color::black(), Color::white()}};
        course = buildCourse(params);
        startRun();
    }
    // Section numbers are fixed when the course is built, with 0 at the top. order() reads the
    // manager's list instead, which turns with each recycle.
    Part& section(int number) { return *course.sections[static_cast<size_t>(number)]; }
    PartsManager& parts() { return *course.partsManager; }
    std::vector<int> order() {
        std::vector<int> numbers;
        for (GameObject* object : parts().parts) numbers.push_back(object->getComponent<Part>()->partNumber);
        return numbers;
    }
    // Obstacles on the section's rows, leaving out those an emptying is removing.
    static size_t placed(const Part& part) {
        // Emptied obstacles stay children until the end of the frame. Without the
        // isBeingDestroyed() check, a section refilled in the same frame would count old and new
        // ones together, 6 instead of 3.
        size_t n = 0;
        for (const Ref<SpawnPoint>& s : part.spawnPoints)
            for (Transform* child : s->transform().children()) n += child->gameObject().isBeingDestroyed() ? 0 : 1;
        return n;
    }
    // The prefab names on the filled rows of a section, which must all be one.
    static std::set<std::string> templates(const Part& part) {
        // Equal names fall together in the set, so a size of 1 means one template and a size of 0
        // an empty section.
        std::set<std::string> names;
        for (const Ref<SpawnPoint>& s : part.spawnPoints)
            for (Transform* child : s->transform().children())
                if (!child->gameObject().isBeingDestroyed()) names.insert(child->gameObject().prefabName());
        return names;
    }
    static bool switchOn(const Part& part) { return part.palnSwitch->activeSelf(); }
};

// Puts one obstacle on a filled row, so a filled section counts 3: half of its six rows.
const Patterns single = pattern(2, 1, "..X..");

// A row is filled when its index and the section's number are both even or both odd: rows 0, 2 and
// 4 in section 0, rows 1, 3 and 5 in sections 1 and 3.
TEST_F(Course, theStartFillsEverySectionButTwoOnTheRowsOfItsParity) {
    build({level(30, {"Plane"}, {single})});
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3})) << "highest first";
    for (int number : {0, 1, 3}) {
        const Part& part = section(number);
        for (size_t i = 0; i < part.spawnPoints.size(); ++i)
            EXPECT_EQ(part.spawnPoints[i]->obstacles.size(), (i % 2) == static_cast<size_t>(number % 2) ? 1u : 0u)
                << "section " << number << " row " << i;
    }
    EXPECT_EQ(placed(section(2)), 0u) << "the start section stays empty";
    EXPECT_TRUE(switchOn(section(0)));
    EXPECT_TRUE(switchOn(section(1)));
    EXPECT_TRUE(switchOn(section(2))) << "section 2 switches on even though it stays empty";
    EXPECT_FALSE(switchOn(section(3))) << "section 3 keeps its scene state at a score of 0";
}

// The score is set before build() because the start frame reads it.
TEST_F(Course, aRunThatStartsWithAScoreFillsSectionTwoAndSwitchesSectionThreeOn) {
    game->score = 40;
    build({level(30, {"Plane"}, {single})});
    EXPECT_EQ(placed(section(2)), 3u);
    EXPECT_TRUE(switchOn(section(3)));
}

// Section 2 is left empty while the score equals revivedScore: 40 against 40 places nothing, 41
// against 40 fills three rows.
TEST_F(Course, aContinuedRunLeavesSectionTwoEmptyAtTheScoreItWasRevivedWith) {
    VeloraGame::revivedScore = 40;
    game->score = 40;
    build({level(30, {"Plane"}, {single})});
    EXPECT_EQ(placed(section(2)), 0u) << "the continued run starts in an empty section";
    EXPECT_TRUE(switchOn(section(2)));
    game->score = 41;
    section(2).generate("Plane", {single});
    EXPECT_EQ(placed(section(2)), 3u) << "once the continued run has scored";
    // A static value that outlives the fixture, so it has to go back to 0 or it would carry over
    // into the tests that run next.
    VeloraGame::revivedScore = 0;
}

TEST_F(Course, eachSectionUsesOneTemplateForAllItsRows) {
    Random::seed(7);
    build({level(30, {"Plane", "Missile", "Asteroid"}, {pattern(2, 1, "XX.XX")})});
    // Lets section 2 be filled when its turn comes; at a score of 0 it would stay empty and its
    // set of templates would have size 0.
    game->score = 1;
    for (int number : {0, 1, 3}) EXPECT_EQ(templates(section(number)).size(), 1u) << "section " << number;
    // Eight moves recycle each of the four sections twice, and the front of the list is the one
    // just lifted.
    for (int move = 0; move < 8; ++move) {
        parts().moveParts();
        EXPECT_EQ(templates(*parts().parts.front()->getComponent<Part>()).size(), 1u);
    }
}

// The level's 300 rows leave room for the four recycles, 12 rows in all, without an advance. The
// list goes from {0, 1, 2, 3} to {3, 0, 1, 2} on the first move and is back in order after the
// fourth, with each section 4 * 15 = 60 units higher.
TEST_F(Course, recyclingLiftsTheLowestSectionOnTopOfTheHighest) {
    build({level(300, {"Plane"}, {single})});
    std::map<int, float> startY;
    for (int n = 0; n < 4; ++n) startY[n] = section(n).transform().position().y;
    EXPECT_FLOAT_EQ(startY[1] - startY[2], sectionHeight) << "stacked edge to edge";

    parts().moveParts();
    EXPECT_EQ(order(), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_FLOAT_EQ(section(3).transform().position().y, startY[0] + sectionHeight);
    EXPECT_FLOAT_EQ(section(3).transform().position().x, section(0).transform().position().x);
    EXPECT_EQ(placed(section(3)), 3u) << "refilled";
    EXPECT_FALSE(switchOn(section(3))) << "at a score of 0 section 3 never switches on";

    game->score = 1; // the run is under way
    parts().moveParts();
    EXPECT_EQ(placed(section(2)), 3u) << "section 2 is filled once the run has scored";
    EXPECT_TRUE(switchOn(section(2)));
    parts().moveParts();
    parts().moveParts();
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3})) << "a full turn";
    for (int n = 0; n < 4; ++n) EXPECT_FLOAT_EQ(section(n).transform().position().y, startY[n] + 4 * sectionHeight);
    EXPECT_EQ(parts().rowCount, 12) << "three rows a recycle";
}

// With section 0 now 30 high, section 3 lands at topY + 30; its own height of 15 would have put it
// at topY + 15, inside the tall one. Section 2 then goes 15 above section 3, at topY + 45.
TEST_F(Course, theLiftUsesTheHeightOfTheHighestSectionNotOfTheOneThatMoves) {
    build({level(300, {"Plane"}, {single})});
    // Make the top section taller than the others.
    auto* top = section(0).gameObject().getComponent<SpriteRenderer>();
    Rect bounds = top->worldBounds();
    top->setDrawSize(Vec2{bounds.width, 2 * bounds.height}); // twice the height
    float topY = section(0).transform().position().y;
    parts().moveParts();
    EXPECT_FLOAT_EQ(section(3).transform().position().y, topY + 2 * sectionHeight);
    parts().moveParts();
    EXPECT_FLOAT_EQ(section(2).transform().position().y, topY + 3 * sectionHeight)
        << "the next lift sits on the section that moved, at its own height";
}

struct AdvanceCase {
    const char* why;
    std::vector<int32_t> rowCounts;
    int moves;
    int32_t startLevel;
    int32_t level;
    // The summed row counts of the levels completed in this run, not the value rowCount had at the
    // advance: with levels of 0 rows it stays 0 while rowCount grows.
    int32_t previousLevelRows;
};
void PrintTo(const AdvanceCase& c, std::ostream* out) { *out << c.why; }

class LevelAdvance : public Course, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(LevelAdvance, countsThreeRowsARecycleAndAdvancesAtMostOneLevelAMove) {
    const AdvanceCase& c = GetParam();
    std::vector<Level> levels;
    for (int32_t rows : c.rowCounts) levels.push_back(level(rows, {"Plane"}, {single}));
    // Set before build() so that the start already works on this level, as in a continued run.
    game->currentLevel = c.startLevel;
    build(levels);
    for (int i = 0; i < c.moves; ++i) parts().moveParts();
    EXPECT_EQ(game->currentLevel, c.level) << c.why;
    EXPECT_EQ(parts().previousLevelRows, c.previousLevelRows) << c.why;
    EXPECT_EQ(parts().rowCount, 3 * c.moves);
}

// With {9, 6, 6} the third move brings rowCount to 9, so level 1 begins and previousLevelRows
// becomes 9. The fourth gives 12 - 9 = 3, short of 6; the fifth gives 15 - 9 = 6, so level 2
// begins and the sum becomes 15. A run begun on level 1 of {3, 6, 6} records 6 at its first
// advance, since level 0 was not played and is not added. The last level has no successor, so the
// index stays put however many rows pass.
INSTANTIATE_TEST_SUITE_P(
    Course, LevelAdvance,
    ::testing::Values(AdvanceCase{"9 rows: not after two recycles", {9, 9}, 2, 0, 0, 0},
                      AdvanceCase{"9 rows: the third recycle begins the next level", {9, 9}, 3, 0, 1, 9},
                      AdvanceCase{"the second level counts from where it began", {9, 6, 6}, 4, 0, 1, 9},
                      AdvanceCase{"...and ends two recycles later", {9, 6, 6}, 5, 0, 2, 15},
                      AdvanceCase{"rowCount 0 levels: still one level a move", {0, 0, 0, 0}, 2, 0, 2, 0},
                      AdvanceCase{"the last level lasts for ever", {3, 3}, 20, 0, 1, 3},
                      AdvanceCase{"a single level never changes", {3}, 10, 0, 0, 0},
                      AdvanceCase{"a continued run's level lasts its full rowCount again", {3, 6, 6}, 2, 1, 2, 6},
                      AdvanceCase{"...and not a row less", {3, 6, 6}, 1, 1, 1, 0}));

// Two moves make 6 rows and the third makes 9, which ends the first level before the refill picks
// its template. The score of 1 is needed because the second move recycles section 2.
TEST_F(Course, theSectionRefilledByTheAdvancingMoveAlreadyUsesTheNewLevel) {
    build({level(9, {"Plane"}, {single}), level(9, {"Missile"}, {single})});
    game->score = 1;
    parts().moveParts();
    parts().moveParts();
    EXPECT_EQ(templates(*parts().parts.front()->getComponent<Part>()), std::set<std::string>{"Plane"});
    parts().moveParts();
    EXPECT_EQ(game->currentLevel, 1);
    EXPECT_EQ(templates(*parts().parts.front()->getComponent<Part>()), std::set<std::string>{"Missile"});
}

// The distances 1, 2 and 3 double as labels that tell later which pattern a row drew.
TEST_F(Course, weightsDecideTheRecycledSectionsPatternsButNotTheStartsOnes) {
    Random::seed(11);
    const Patterns never = pattern(1, 0, "X....");
    const Patterns common = pattern(2, 3, "..X..");
    const Patterns rare = pattern(3, 1, "..X..");
    build({level(1000, {"Plane"}, {never, common, rare})});
    game->score = 1;
    // The weighted list repeats a pattern as often as its probability says, 0 + 3 + 1 = 4 entries,
    // so a draw gives the common one three times in four.
    ASSERT_EQ(parts().levels[0].patternProbabilities.size(), 4u)
        << "3 copies of one, 1 of the other, none of the third";

    // Rows without children are left out because nothing was placed on them, so nine rows are
    // looked at: three in each of three sections.
    int startNever = 0;
    for (int n : {0, 1, 3})
        for (const Ref<SpawnPoint>& s : section(n).spawnPoints)
            if (s->transform().childCount() > 0 && s->myPattern.distanceBetweenObstacles == 1) ++startNever;

    std::map<float, int> drawn;
    // 400 moves refill three rows each, which makes the 1200 draws. Passing the level's 1000 rows
    // on the way changes nothing, as there is no second level.
    for (int move = 0; move < 400; ++move) {
        parts().moveParts();
        const Part& refilled = *parts().parts.front()->getComponent<Part>();
        for (size_t i = static_cast<size_t>(refilled.partNumber % 2); i < 6; i += 2)
            ++drawn[refilled.spawnPoints[i]->myPattern.distanceBetweenObstacles];
        if (move % 20 == 19) h.step(); // let the emptied obstacles go
    }
    EXPECT_EQ(drawn.count(1.0f), 0u) << "probability 0 is never drawn for a recycled section";
    ASSERT_EQ(drawn[2.0f] + drawn[3.0f], 1200);
    EXPECT_NEAR(static_cast<double>(drawn[2.0f]) / 1200, 0.75, 0.04);
    // At the start the unweighted list is used: with nine draws over three patterns the zero
    // weight one turns up (seeded, so this is a fixed outcome rather than a chance).
    EXPECT_GT(startNever, 0);
}

// The first move reaches level 0's 3 rows and so enters level 1, whose one pattern has weight 0
// and leaves the weighted list empty. The level change, the lift and the emptying are done by the
// time the draw throws, and they are not undone.
TEST_F(Course, aRecycledSectionOfALevelWithoutWeightStopsWithItsSwitchOff) {
    build({level(3, {"Plane"}, {single}), level(3, {"Plane"}, {pattern(2, 0, "..X..")})});
    EXPECT_THROW(parts().moveParts(), std::out_of_range) << "the draw from an empty weighted list";
    EXPECT_EQ(game->currentLevel, 1);
    EXPECT_EQ(order(), (std::vector<int>{3, 0, 1, 2})) << "moved before the failed filling";
    EXPECT_EQ(placed(section(3)), 0u) << "emptied, nothing placed";
    EXPECT_FALSE(switchOn(section(3)));
}

// The missing obstacle list is noticed before the emptying, so the old obstacles ride along with
// the lifted section, unlike in the failed draw above.
TEST_F(Course, aLevelWithoutObstaclesMovesSectionsButNeverRefillsThem) {
    build({level(3, {"Plane"}, {single}), level(3, {}, {single})});
    size_t before = placed(section(3));
    parts().moveParts(); // enters the empty level
    EXPECT_EQ(game->currentLevel, 1);
    EXPECT_EQ(order(), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(placed(section(3)), before) << "keeps its old obstacles";
    EXPECT_FALSE(switchOn(section(3))) << "and its switch stays off, so no further recycle comes from it";
}

// Section 2 shows that the start is skipped as a whole: in a level with obstacles its switch would
// go on even though it stays empty.
TEST_F(Course, theStartDoesNothingWhenTheFirstLevelHasNoObstacles) {
    build({level(3, {}, {single})});
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(placed(section(n)), 0u);
        EXPECT_FALSE(switchOn(section(n)));
    }
}

// Section 1 places obstacles on rows 1, 3 and 5 only, yet the flags of rows 0, 2 and 4 have to be
// cleared as well. Section 2 returns before the clearing because the score is still 0.
TEST_F(Course, fillingClearsEveryRowsFlagsButSectionTwosAtTheStart) {
    build({level(300, {"Plane"}, {single})});
    for (const Ref<SpawnPoint>& s : section(2).spawnPoints) s->playerPassed = true;
    for (const Ref<SpawnPoint>& s : section(1).spawnPoints) s->hadNearMiss = true;
    section(2).generate("Plane", {single});
    for (const Ref<SpawnPoint>& s : section(2).spawnPoints)
        EXPECT_TRUE(s->playerPassed) << "section 2 stops before clearing";
    section(1).generate("Plane", {single});
    for (const Ref<SpawnPoint>& s : section(1).spawnPoints) EXPECT_FALSE(s->hadNearMiss) << "filled or not";
}

// Five obstacles on each of three rows make 15. empty() clears the rows' lists at once, while the
// objects themselves need the step to go.
TEST_F(Course, emptyingRemovesEveryObstacleAtTheEndOfTheFrame) {
    build({level(300, {"Plane"}, {pattern(2, 1, "XXXXX")})});
    Part& part = section(0);
    ASSERT_EQ(placed(part), 15u);
    part.empty();
    for (const Ref<SpawnPoint>& s : part.spawnPoints) EXPECT_TRUE(s->obstacles.empty());
    h.step();
    EXPECT_EQ(placed(part), 0u);
}

} // namespace
