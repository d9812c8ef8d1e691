/*
 * Builds the course that the game itself plays and checks it in two stages: at rest after the
 * start frame, then during a long climb. GameCourse hands the built parts manager and colour
 * palette to the GameManager before the run starts, and Climb adds a moving body that sets off the
 * course's triggers. The tests at rest cover the layout, the filled rows, the looks and the
 * palette. The climbing tests cover counting, recycling and refilling. A last test, outside the
 * fixtures, registers the obstacle prefabs from the game's own outline file.
 */
#include "course/CourseBuilder.h"

#include "CourseWorld.h"

#include "course/ColorPalette.h"
#include "course/ColorPalleteOption.h"
#include "course/Obstacle.h"
#include "course/Part.h"
#include "course/PartsManager.h"
#include "course/PlanSwitch.h"
#include "course/SectionLook.h"
#include "course/SpawnPoint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/render/Assets.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace updraft;
using namespace updraft::test;

namespace {

constexpr float rowSpacing = 2.5f;
// Six rows of 2.5 make a section 15 units high; the rows sit half a spacing, 1.25, inside its
// edges.
constexpr float sectionHeight = 6 * rowSpacing;

// The game's course, from its own level and colour files.
struct GameCourse : CourseWorld {
    CourseObjects course;

    // The base SetUp() creates `game`, so it has to come first. Both managers are assigned before
    // startRun() steps the start frame, so that frame already finds them.
    void SetUp() override {
        CourseWorld::SetUp();
        course = buildCourse();
        game->partsManager = course.partsManager;
        game->colorPalette = course.colorPalette;
        startRun();
    }
    // World heights of the rows holding obstacles, bottom to top, with their side.
    std::vector<std::pair<float, Side>> filledRows() const {
        std::vector<std::pair<float, Side>> rows;
        for (Part* part : course.sections)
            for (const Ref<SpawnPoint>& s : part->spawnPoints) {
                // An object marked for destruction can still be listed as a child, so a row counts
                // as filled only if at least one child is staying.
                bool filled = false;
                for (Transform* child : s->transform().children()) filled |= !child->gameObject().isBeingDestroyed();
                if (filled) rows.emplace_back(s->transform().position().y, s->side);
            }
        // Sections are listed by number and odd sections list their rows from the top down, so the
        // heights arrive out of order. Callers compare neighbours and need them ascending.
        std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.first < b.first; });
        return rows;
    }
};

TEST_F(GameCourse, buildsFourStackedSectionsOfSixRowsOnAlternatingSides) {
    ASSERT_EQ(course.partsManager->parts.size(), 4u);
    for (int number = 0; number < 4; ++number) {
        const Part& part = *course.sections[static_cast<size_t>(number)];
        EXPECT_EQ(part.partNumber, number);
        EXPECT_EQ(course.partsManager->parts[static_cast<size_t>(number)], &part.gameObject()) << "highest first";
        EXPECT_EQ(part.gameObject().name(), "Part " + std::to_string(number));
        const auto* background = part.gameObject().getComponent<SpriteRenderer>();
        ASSERT_NE(background, nullptr);
        EXPECT_NEAR(background->worldBounds().height, sectionHeight, 1e-4);
        EXPECT_FLOAT_EQ(background->worldBounds().y, part.transform().position().y) << "positioned by its bottom edge";
        EXPECT_EQ(background->material(), Material::shared(ColorPalette::backgroundMaterialName));
        ASSERT_EQ(part.spawnPoints.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            const SpawnPoint& s = *part.spawnPoints[i];
            // Even sections list their rows from the bottom up, odd ones from the top down: in
            // section 1, spawn point 0 is the top row, fromBottom 5.
            const size_t fromBottom = number % 2 == 0 ? i : 5 - i;
            // Rows share a side in pairs, and odd sections start with the other side. Section 0
            // reads left, left, right, right, left, left from the bottom; section 1 below it ends
            // with a right pair, so the pairs keep alternating across the seam.
            const bool left = (fromBottom / 2 + static_cast<size_t>(number)) % 2 == 0;
            EXPECT_EQ(s.side, left ? Side::Left : Side::Right);
            EXPECT_FLOAT_EQ(s.transform().position().x, left ? 6.8f : -6.8f)
                << "each row queues up behind the edge it flies in from";
        }
        ASSERT_NE(part.palnSwitch, nullptr);
        EXPECT_NE(part.palnSwitch->getComponent<PlanSwitch>(), nullptr);
    }
    // Section 2 spans -12.25 to 2.75 and so holds the balloon's start at 0. Section 1 begins at
    // 2.75, section 3 at -27.25.
    EXPECT_FLOAT_EQ(course.sections[2]->transform().position().y, -12.25f);
    EXPECT_FLOAT_EQ(course.sections[1]->transform().position().y, -12.25f + sectionHeight);
    EXPECT_FLOAT_EQ(course.sections[3]->transform().position().y, -12.25f - sectionHeight);
}

TEST_F(GameCourse, theStartLeavesSectionTwoEmptyAndPutsTheFirstRowInView) {
    std::vector<std::pair<float, Side>> rows = filledRows();
    ASSERT_EQ(rows.size(), 9u);
    // Section 2 has a row at 1.5, also above 0, but it is empty and so missing from `rows`. The
    // first hit is the lowest row of section 1, 2.75 + 1.25 = 4.
    auto firstAbove = std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.first > 0; });
    ASSERT_NE(firstAbove, rows.end());
    EXPECT_FLOAT_EQ(firstAbove->first, 4) << "the first row ahead of a balloon at 0";
    for (auto& [y, side] : rows) EXPECT_TRUE(y < -12.25f || y > 2.75f) << "nothing in section 2 at " << y;
    // The top of section 3 lies at -12.25, already below the balloon, while section 2's switch at
    // 2.75 is the first one a climb meets.
    EXPECT_FALSE(course.sections[3]->palnSwitch->activeSelf());
    EXPECT_TRUE(course.sections[2]->palnSwitch->activeSelf());
}

// Above the atmosphere the two palette colours change places: the sky takes the obstacle
// colour, and the obstacles, the stars' light colour; the clouds stay below.
TEST_F(GameCourse, aSectionWearsItsLevelsLookSkyObstaclesCloudsAndStars) {
    auto background = Material::shared(ColorPalette::backgroundMaterialName);
    auto obstacles = Material::shared(ColorPalette::obstacleMaterialName);
    Part& part = *course.sections[1];
    SectionLook* look = part.getComponent<SectionLook>();
    ASSERT_NE(look, nullptr);
    ASSERT_EQ(look->current, "low") << "the first level's look";
    // Collects the distinct materials on the first skin of the section's obstacles. A set with one
    // entry means that they all share it, so a single obstacle left with the old material after
    // wear() shows up as a second entry.
    auto obstacleMaterials = [&] {
        std::set<const Material*> used;
        for (const Ref<SpawnPoint>& row : part.spawnPoints)
            for (const Ref<Obstacle>& o : row->obstacles)
                used.insert(o->skins.at(0).skin->getComponent<SpriteRenderer>()->material().get());
        return used;
    };
    auto shown = [](const std::vector<SpriteRenderer*>& renderers) {
        return std::count_if(renderers.begin(), renderers.end(), [](SpriteRenderer* r) { return r->enabled(); });
    };
    ASSERT_FALSE(obstacleMaterials().empty());
    EXPECT_EQ(obstacleMaterials(), std::set<const Material*>{obstacles.get()});
    EXPECT_EQ(look->sky->material(), background);
    EXPECT_EQ(shown(look->clouds), 3);
    EXPECT_EQ(shown(look->stars), 0);

    // The first argument is the look of this section, the second that of the section below it. The
    // band appears here, where the two differ, and stays off for "deep" over "deep".
    look->wear("night", "dusk");
    EXPECT_TRUE(look->band->enabled()) << "the dusk below turns into the night";
    EXPECT_EQ(look->sky->material(), obstacles);
    EXPECT_EQ(obstacleMaterials(), std::set<const Material*>{background.get()});
    EXPECT_EQ(shown(look->clouds), 0) << "no clouds above the atmosphere";
    EXPECT_EQ(shown(look->stars), static_cast<long>(look->stars.size()));

    look->wear("deep", "deep");
    EXPECT_FALSE(look->band->enabled());
    EXPECT_LT(look->sky->color().r, 1.0f) << "deep space is darker than the night";
    // Going back to "low" has to undo the swap on the obstacles already in the rows, not just on
    // the sky.
    look->wear("low", "low");
    EXPECT_EQ(look->sky->material(), background);
    EXPECT_EQ(obstacleMaterials(), std::set<const Material*>{obstacles.get()});
}

TEST_F(GameCourse, thePaletteStartsFromTheMainColorSet) {
    const ColorSetData* set = ColorPalleteOption::shared().getColor("MainColor");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(course.colorPalette->colors.size(), set->colorSample.size());
    // The materials are looked up by name and shared, so these are the same objects that the
    // section backgrounds and obstacles wear.
    EXPECT_EQ(Material::shared(ColorPalette::backgroundMaterialName)->color(), set->colorSample[0].backgroundColor);
    EXPECT_EQ(Material::shared(ColorPalette::obstacleMaterialName)->color(), set->colorSample[0].obstacleColor);
    EXPECT_LT(course.colorPalette->changeRange, course.colorPalette->scoreLimit);
}

// A body tagged "Player" climbing straight up at 6 units a second through the course. It is
// kinematic, so it passes through obstacles but still meets every trigger.
struct Climb : GameCourse {
    // Moves the body 6 units for each second, so climb(30) ends near y 180. The score is set
    // before the first step, because the sections recycled on the way are filled according to it.
    void climb(double seconds) {
        auto& object = h.object("Balloon");
        object.setTag("Player");
        object.addComponent<RigidBody2D>(BodyType::Kinematic).setVelocity({0, 6});
        object.addComponent<CircleCollider2D>(0.4f);
        game->score = 1; // a run under way: every section refills
        h.stepSeconds(seconds);
    }
};

TEST_F(Climb, aStraightClimbCountsEveryRowOnceAndRecyclesASectionPerPlanSwitch) {
    // The last row counted is at 179, clear at 179.4; the next, at 181.5, is still ahead. The
    // twelfth switch is at 2.75 + 11 * 15 = 167.75, and each switch adds three to the manager's
    // rowCount.
    climb(30); // to y 180
    // Rows every 2.5 from y 1.5; one counts once the body (radius 0.4) is clear of it.
    EXPECT_EQ(game->rowCount, 72);
    // Plan switches on every section top, from 2.75 on: twelve passed.
    EXPECT_EQ(course.partsManager->rowCount, 36);
    // The manager's 36 rows are past 9 + 15 = 24, so two levels are finished and the index,
    // counted from 0, is 2.
    EXPECT_EQ(game->currentLevel, 2) << "the first level lasts 9 rows, the second 15";
    EXPECT_EQ(course.partsManager->previousLevelRows, 24);

    // The sections stay stacked edge to edge, highest first, and reach well above the climber.
    const auto& parts = course.partsManager->parts;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        EXPECT_NEAR(parts[i]->transform().position().y - parts[i + 1]->transform().position().y, sectionHeight, 1e-3);
    // Twelve recycles lift the highest section's bottom from 17.75 to 197.75 and its top to
    // 212.75, above the 209 asked for here. One recycle fewer would fail.
    EXPECT_GT(parts.front()->transform().position().y + sectionHeight, 180 + 2 * sectionHeight - 1);
}

TEST_F(Climb, filledRowsKeepOneSpacingAndTakeTurnsFlyingLeftAndRight) {
    // This covers about 72 units, more than the 60 of four stacked sections.
    climb(12); // four recycles: every section has been refilled with a score
    std::vector<std::pair<float, Side>> rows = filledRows();
    // Every second row is filled, which makes three in each of the four sections. One row from
    // each same-sided pair is used, so neighbouring filled rows come from opposite sides.
    ASSERT_EQ(rows.size(), 12u);
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        EXPECT_NEAR(rows[i + 1].first - rows[i].first, 2 * rowSpacing, 1e-3)
            << "between rows " << i << " and " << i + 1;
        EXPECT_NE(rows[i].second, rows[i + 1].second) << "rows " << i << " and " << i + 1 << " fly the same way";
    }
}

TEST(ObstaclePrefabs, theGamesOutlineFileRegistersEveryKind) {
    EngineHarness h;
    // The capture has to exist before the registration, or the fallback message would be missed.
    LogCapture log;
    registerObstaclePrefabs();
    for (const ObstacleKind& kind : obstacleKinds()) EXPECT_TRUE(Prefabs::isRegistered(kind.name)) << kind.name;
    if (Assets::exists("data/obstacle_shapes.json"))
        EXPECT_FALSE(log.contains("obstacles fall back to boxes")) << "the outline file must parse";
    else
        EXPECT_TRUE(log.contains("obstacles fall back to boxes"));
    // Registration outlives this test, and registerTestObstacles() does its work only once per
    // process. Without putting the test outlines back here, later tests would run with the game's
    // shapes.
    const std::string source = testShapesFile().string();
    registerObstaclePrefabs(parseObstacleShapes(ContentNode::readFile(testShapesFile(), source), source));
}

} // namespace
