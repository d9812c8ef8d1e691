#include "course/CourseBuilder.h"

#include "CourseWorld.h"

#include "course/ColorPalette.h"
#include "course/ColorPalleteOption.h"
#include "course/Obstacle.h"
#include "course/Part.h"
#include "course/PartsManager.h"
#include "course/PlanSwitch.h"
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

using namespace updraft;
using namespace updraft::test;

namespace {

constexpr float rowSpacing = 2.5f;
constexpr float sectionHeight = 6 * rowSpacing;

// The game's course, from its own level and colour files.
struct GameCourse : CourseWorld {
    CourseObjects course;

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
                bool filled = false;
                for (Transform* child : s->transform().children()) filled |= !child->gameObject().isBeingDestroyed();
                if (filled) rows.emplace_back(s->transform().position().y, s->side);
            }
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
            EXPECT_EQ(s.side, i % 2 == 0 ? Side::Left : Side::Right);
            EXPECT_FLOAT_EQ(s.transform().position().x, i % 2 == 0 ? 6.8f : -6.8f)
                << "each row queues up behind the edge it flies in from";
        }
        ASSERT_NE(part.palnSwitch, nullptr);
        EXPECT_NE(part.palnSwitch->getComponent<PlanSwitch>(), nullptr);
    }
    EXPECT_FLOAT_EQ(course.sections[2]->transform().position().y, -12.25f);
    EXPECT_FLOAT_EQ(course.sections[1]->transform().position().y, -12.25f + sectionHeight);
    EXPECT_FLOAT_EQ(course.sections[3]->transform().position().y, -12.25f - sectionHeight);
}

TEST_F(GameCourse, theStartLeavesSectionTwoEmptyAndPutsTheFirstRowInView) {
    std::vector<std::pair<float, Side>> rows = filledRows();
    ASSERT_EQ(rows.size(), 9u);
    auto firstAbove = std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.first > 0; });
    ASSERT_NE(firstAbove, rows.end());
    EXPECT_FLOAT_EQ(firstAbove->first, 4) << "the first row ahead of a balloon at 0";
    for (auto& [y, side] : rows) EXPECT_TRUE(y < -12.25f || y > 2.75f) << "nothing in section 2 at " << y;
    EXPECT_FALSE(course.sections[3]->palnSwitch->activeSelf());
    EXPECT_TRUE(course.sections[2]->palnSwitch->activeSelf());
}

TEST_F(GameCourse, thePaletteStartsFromTheMainColorSet) {
    const ColorSetData* set = ColorPalleteOption::shared().getColor("MainColor");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(course.colorPalette->colors.size(), set->colorSample.size());
    EXPECT_EQ(Material::shared(ColorPalette::backgroundMaterialName)->color(), set->colorSample[0].backgroundColor);
    EXPECT_EQ(Material::shared(ColorPalette::obstacleMaterialName)->color(), set->colorSample[0].obstacleColor);
    EXPECT_LT(course.colorPalette->changeRange, course.colorPalette->scoreLimit);
}

// A body tagged "Player" climbing straight up at 6 units a second through the course. It is
// kinematic, so it passes through obstacles but still meets every trigger.
struct Climb : GameCourse {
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
    climb(30); // to y 180
    // Rows every 2.5 from y 1.5; one counts once the body (radius 0.4) is clear of it.
    EXPECT_EQ(game->rowCount, 72);
    // Plan switches on every section top, from 2.75 on: twelve passed.
    EXPECT_EQ(course.partsManager->rowCount, 36);
    EXPECT_EQ(game->currentLevel, 1) << "the first level lasts 24 rows, the second 21";
    EXPECT_EQ(course.partsManager->previousLevelRows, 24);

    // The sections stay stacked edge to edge, highest first, and reach well above the climber.
    const auto& parts = course.partsManager->parts;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        EXPECT_NEAR(parts[i]->transform().position().y - parts[i + 1]->transform().position().y, sectionHeight, 1e-3);
    EXPECT_GT(parts.front()->transform().position().y + sectionHeight, 180 + 2 * sectionHeight - 1);
}

TEST_F(Climb, filledRowsKeepOneSpacingAndEachSectionsRowsShareASide) {
    climb(12); // four recycles: every section has been refilled with a score
    std::vector<std::pair<float, Side>> rows = filledRows();
    ASSERT_EQ(rows.size(), 12u);
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        EXPECT_NEAR(rows[i + 1].first - rows[i].first, 2 * rowSpacing, 1e-3)
            << "between rows " << i << " and " << i + 1;
        if (i % 3 != 2) {
            EXPECT_EQ(rows[i].second, rows[i + 1].second) << "one section, one side";
        } else {
            EXPECT_NE(rows[i].second, rows[i + 1].second) << "the next section comes from the other side";
        }
    }
}

TEST(ObstaclePrefabs, theGamesOutlineFileRegistersEveryKind) {
    EngineHarness h;
    LogCapture log;
    registerObstaclePrefabs();
    for (const ObstacleKind& kind : obstacleKinds()) EXPECT_TRUE(Prefabs::isRegistered(kind.name)) << kind.name;
    if (Assets::exists("data/obstacle_shapes.json"))
        EXPECT_FALSE(log.contains("obstacles fall back to boxes")) << "the outline file must parse";
    else
        EXPECT_TRUE(log.contains("obstacles fall back to boxes"));
    const std::string source = testShapesFile().string();
    registerObstaclePrefabs(parseObstacleShapes(ContentNode::readFile(testShapesFile(), source), source));
}

} // namespace
