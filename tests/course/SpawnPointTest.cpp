/*
 * Checks how a spawn point turns a pattern of slots into a row of obstacles and how a row is
 * counted as passed. Tests of the first kind call generate and then read the obstacle list, the
 * children and the recorded pattern. Those of the second kind drive a tagged body through the
 * row's trigger and read playerPassed and the game's rowCount. Filling adds to the list, so a row
 * is emptied by removeCollision and made countable again by resetFlag, which are separate calls.
 */
#include "course/SpawnPoint.h"

#include "CourseWorld.h"

#include "course/Obstacle.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/RigidBody2D.h"

#include <gtest/gtest.h>

using namespace updraft;
using namespace updraft::test;

namespace {

constexpr float planeSpeed = -3.0f; // the template speed

struct Rows : CourseWorld {
    SpawnPoint& spawnPoint(Side side, Vec3 at, float rotation = 0) {
        auto& object = h.object("SpawnPoint");
        object.transform().setPosition(at);
        object.transform().setRotation(rotation);
        auto& s = object.addComponent<SpawnPoint>();
        s.side = side;
        return s;
    }
    // World x in list order. It dereferences each entry, so it is only for rows without empty
    // ones.
    static std::vector<float> xs(const SpawnPoint& s) {
        std::vector<float> out;
        for (const Ref<Obstacle>& o : s.obstacles) out.push_back(o->transform().position().x);
        return out;
    }
};

struct PlacementCase {
    const char* why;
    Side side;
    float spawnX;
    // An X places an obstacle and a dot leaves its slot free; slots count from 0.
    const char* slots;
    float distance;
    std::vector<float> expected;
};
// GoogleTest finds this by argument lookup and prints the reason in place of the raw bytes of the
// case.
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.why; }

class Placement : public Rows, public ::testing::WithParamInterface<PlacementCase> {};

// Right puts slot k at spawnX + (k - 2) * distance, Left at spawnX - (k - 2) * distance. With
// Right, spawnX 2 and distance 1.5, slot 0 gives 2 - 3 = -1; with Left, spawnX -4 and distance 2,
// slot 4 gives -4 - 4 = -8.
TEST_P(Placement, slotKSitsKMinusTwoDistancesFromTheSpawnPointAlongItsSide) {
    const PlacementCase& c = GetParam();
    SpawnPoint& s = spawnPoint(c.side, {c.spawnX, 3, 0});
    s.generate("Plane", pattern(c.distance, 1, c.slots));
    // Stops here on a wrong count, since the loop indexes expected by the number of obstacles
    // found.
    ASSERT_EQ(s.obstacles.size(), c.expected.size()) << c.why;
    std::vector<float> got = xs(s);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], c.expected[i], 1e-5) << c.why << ", obstacle " << i;
        Transform& t = s.obstacles[i]->transform();
        EXPECT_FLOAT_EQ(t.position().y, 3);
        EXPECT_EQ(t.parent(), &s.transform()) << "placed as a child of the spawn point";
        EXPECT_FLOAT_EQ(t.localScale().x, c.side == Side::Left ? -1 : 1) << "Left rows are mirrored";
        // The template's -3 is kept for Left and becomes 3 for Right.
        EXPECT_FLOAT_EQ(s.obstacles[i]->speed, c.side == Side::Right ? -planeSpeed : planeSpeed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SpawnPoint, Placement,
    ::testing::Values(PlacementCase{"slot 2 sits on the spawn point", Side::Right, 2, "..X", 1.5f, {2}},
                      PlacementCase{
                          "Right: slot 0 lies two slots towards smaller x", Side::Right, 2, "X..", 1.5f, {-1}},
                      PlacementCase{"Left: slot 0 lies two slots towards larger x", Side::Left, -2, "X..", 1.5f, {1}},
                      PlacementCase{"Left: higher slots lie at smaller x", Side::Left, -4, "..XXX", 2, {-4, -6, -8}},
                      PlacementCase{"gaps keep their distance", Side::Right, 4, "X.X.X", 2, {0, 4, 8}},
                      PlacementCase{"no true slot places nothing", Side::Right, 4, ".....", 2, {}}));

TEST_F(Rows, aFillingRecordsItsPatternAndTemplateEvenWhenItPlacesNothing) {
    SpawnPoint& s = spawnPoint(Side::Left, {-4, 0, 0});
    s.generate("Missile", pattern(2.5f, 4, "..."));
    EXPECT_TRUE(s.obstacles.empty());
    EXPECT_EQ(s.myObstacleName, "Missile");
    EXPECT_FLOAT_EQ(s.myPattern.distanceBetweenObstacles, 2.5f);
    EXPECT_EQ(s.myPattern.probability, 4);
}

// One obstacle from the first filling and two from the second make three, the earlier one first,
// while the recorded name is that of the last filling.
TEST_F(Rows, fillingTwiceWithoutEmptyingKeepsTheEarlierObstacles) {
    SpawnPoint& s = spawnPoint(Side::Right, {4, 0, 0});
    s.generate("Plane", pattern(2, 1, "..X"));
    s.generate("Asteroid", pattern(2, 1, "X.X"));
    ASSERT_EQ(s.obstacles.size(), 3u);
    EXPECT_EQ(s.transform().childCount(), 3u);
    EXPECT_EQ(s.obstacles[0]->gameObject().name(), "Plane");
    EXPECT_EQ(s.myObstacleName, "Asteroid");
}

TEST_F(Rows, obstaclesTakeTheSpawnPointsRotation) {
    SpawnPoint& s = spawnPoint(Side::Right, {0, 0, 0}, 30);
    s.generate("Plane", pattern(2, 1, "..X"));
    EXPECT_FLOAT_EQ(s.obstacles[0]->transform().rotation(), 30);
}

TEST_F(Rows, aSideThatIsNeitherLeftNorRightPlacesNothingButListsAnEmptyEntry) {
    // A value outside the two sides. Both X slots still add a list entry, so code that walks the
    // list has to test each Ref before using it.
    SpawnPoint& s = spawnPoint(static_cast<Side>(2), {0, 0, 0});
    s.generate("Plane", pattern(2, 1, "X.X"));
    EXPECT_EQ(s.transform().childCount(), 0u);
    ASSERT_EQ(s.obstacles.size(), 2u);
    EXPECT_FALSE(s.obstacles[0]);
}

TEST_F(Rows, removeCollisionDestroysTheListedObstaclesAndClearsTheList) {
    SpawnPoint& s = spawnPoint(Side::Right, {4, 0, 0});
    s.generate("Plane", pattern(2, 1, "XXX"));
    s.removeCollision();
    EXPECT_TRUE(s.obstacles.empty());
    // The list is empty at once, but the children are counted only after a frame has carried out
    // the destruction.
    h.step();
    EXPECT_EQ(s.transform().childCount(), 0u);
}

// A body climbing through the row's trigger at a set speed, like the balloon.
struct Climber {
    GameObject* object;
    RigidBody2D* body;
    void setSpeed(float v) { body->setVelocity({0, v}); }
};

struct RowPass : Rows {
    SpawnPoint* row = nullptr;
    Climber climber{};

    void SetUp() override {
        Rows::SetUp();
        row = &spawnPoint(Side::Left, {6.8f, 0, 0});
        // The offset cancels the row's x of 6.8, so the trigger is centred on x 0, where the
        // climber rises. It spans x -5.8 to 5.8 and y -0.1 to 0.1.
        row->gameObject().addComponent<BoxCollider2D>(Vec2{11.6f, 0.2f}).setOffset({-6.8f, 0});
        row->gameObject().getComponent<BoxCollider2D>()->setTrigger(true);
        auto& object = h.object("Balloon");
        object.setTag("Player");
        object.transform().setPosition({0, -2, 0});
        // Kinematic, so gravity leaves the set speed alone and the distance is simply speed times
        // seconds.
        auto& body = object.addComponent<RigidBody2D>(BodyType::Kinematic);
        object.addComponent<CircleCollider2D>(0.4f);
        climber = {&object, &body};
        startRun();
    }
    // Moves the climber at `speed` for `seconds` of game time.
    void move(float speed, double seconds) {
        climber.setSpeed(speed);
        h.stepSeconds(seconds);
    }
};

TEST_F(RowPass, aRowCountsOnceHoweverOftenTheBalloonCrossesIt) {
    move(4, 1); // through the row, from y -2 to 2
    EXPECT_TRUE(row->playerPassed);
    EXPECT_EQ(game->rowCount, 1);
    move(-4, 1); // falls back through it
    move(4, 1);  // and rises again
    EXPECT_EQ(game->rowCount, 1);
    row->resetFlag(); // the section is filled again
    move(-4, 1);
    EXPECT_EQ(game->rowCount, 2) << "after a reset the next crossing counts";
}

TEST_F(RowPass, onlyThePlayerCountsARow) {
    climber.object->setTag("Obstacle");
    move(4, 1);
    EXPECT_FALSE(row->playerPassed);
    EXPECT_EQ(game->rowCount, 0);
}

TEST_F(RowPass, aPassedRowStaysPassedWhileInsideTheTrigger) {
    // The circle of radius 0.4 then reaches from -0.6 to 0.2 and overlaps the trigger. The next
    // move ends at y 1.8, with the circle's lower edge at 1.4, well clear of it.
    move(4, 0.45); // from -2 to -0.2: touching the trigger, not yet out
    EXPECT_FALSE(row->playerPassed) << "entering does not count; leaving does";
    move(4, 0.5);
    EXPECT_TRUE(row->playerPassed);
}

} // namespace
