/*
 * Exercises a moving obstacle: its travel and wrap, its deadly contact and its choice of skin.
 * place() hangs a prefab copy under a fresh spawn point and moves it to the wanted x, because the
 * parent's position is where a wrap returns it. A step is a frame of 1/60 s, so expected positions
 * follow from speed times frames divided by 60. The contact tests add a balloon and a separate
 * tagged body, then read the balloon's dead flag and count the "DEAD" log lines.
 */
#include "course/Obstacle.h"

#include "CourseWorld.h"

#include "course/SpawnPoint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "run/Balloon.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace updraft;
using namespace updraft::test;

namespace {

struct Obstacles : CourseWorld {
    GameObject* spawn = nullptr;

    // One obstacle of prefab `name` on a spawn point at `spawnAt`, moved to `x`.
    Obstacle& place(float speed, float x, Vec3 spawnAt = {0, 0, 0}, const char* name = "Plane") {
        spawn = &h.object("SpawnPoint");
        spawn->transform().setPosition(spawnAt);
        spawn->addComponent<SpawnPoint>();
        GameObject& copy = Prefabs::instantiate(name, &spawn->transform());
        // Set after parenting and as a world position, so a spawn point at x 3 does not shift a
        // start at -9.98.
        copy.transform().setPosition({x, spawnAt.y, 0});
        Obstacle& o = *copy.getComponent<Obstacle>();
        // Replaces the speed of the prefab's kind, so the expected positions do not depend on it.
        o.speed = speed;
        return o;
    }
    float x(const Obstacle& o) const { return o.transform().position().x; }
};

struct WrapCase {
    const char* why;
    float speed;
    float startX;
    float expectedX; // after one frame of 1/60 s
};
// GoogleTest finds this through the parameter's type and prints the reason instead of the struct's
// bytes.
void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.why; }

class Wrap : public Obstacles, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(Wrap, anObstaclePastItsFarLimitReturnsToItsSpawnPointInTheSameFrame) {
    const WrapCase& c = GetParam();
    startRun();
    game->limitXLeft = -10;
    game->limitXRight = 10;
    Obstacle& o = place(c.speed, c.startX, {3, 0, 0});
    h.step();
    EXPECT_NEAR(x(o), c.expectedX, 1e-4) << c.why;
}

// At speed 3 a frame covers 0.05 units. From -9.98 the obstacle would reach -10.03, past the limit
// of -10, so it lands on the spawn point's x of 3; from -9.9 it reaches -9.95 and stays. A limit
// counts only for an obstacle heading towards it: at -10.5 and moving right, it simply goes on to
// -10.45.
INSTANTIATE_TEST_SUITE_P(
    Obstacle, Wrap,
    ::testing::Values(WrapCase{"past the left limit: back on the spawn point", -3, -9.98f, 3},
                      WrapCase{"short of the left limit: stays", -3, -9.9f, -9.95f},
                      WrapCase{"past the right limit: back on the spawn point", 3, 9.98f, 3},
                      WrapCase{"moving away from the left limit never wraps there", 3, -10.5f, -10.45f},
                      WrapCase{"moving away from the right limit never wraps there", -3, 10.5f, 10.45f},
                      WrapCase{"speed 0 never wraps", 0, 12, 12}));

// 30 frames are 0.5 s, so speed 2 gives 1 unit. The negative scale must not turn the direction
// round.
TEST_F(Obstacles, aMirroredObstacleStillMovesTheWayItsSpeedSays) {
    startRun();
    Obstacle& o = place(2, 0);
    o.transform().setLocalScale({-1, 1, 1});
    h.step(30);
    EXPECT_NEAR(x(o), 1, 1e-4);
}

// A quarter turn lays the obstacle's own x axis along the world's y axis, so the one unit
// travelled shows up in y.
TEST_F(Obstacles, aRotatedObstacleMovesAlongItsOwnAxis) {
    startRun();
    Obstacle& o = place(2, 0);
    o.transform().setRotation(90);
    h.step(30);
    EXPECT_NEAR(x(o), 0, 1e-4);
    EXPECT_NEAR(o.transform().position().y, 1, 1e-4);
}

TEST_F(Obstacles, frozenTimeHoldsObstaclesStill) {
    startRun();
    Obstacle& o = place(2, 0);
    Time::setTimeScale(0);
    h.step(30);
    EXPECT_FLOAT_EQ(x(o), 0);
}

// Both obstacles return to the same spawn point instead of keeping their offsets from it.
// Whichever wraps first has travelled 2 units by the time the other reaches the limit, so the gap
// is back once both have wrapped.
TEST_F(Obstacles, aRowsSpacingSurvivesTheWrapAsASpacingInTime) {
    startRun();
    // Two obstacles two units apart on a Left row behind the right edge; they wrap one after
    // the other.
    auto& s = h.object("SpawnPoint");
    s.transform().setPosition({6.8f, 0, 0});
    auto& row = s.addComponent<SpawnPoint>();
    row.generate("Plane", pattern(2, 1, "..XX"));
    Obstacle& first = *row.obstacles[0];
    Obstacle& second = *row.obstacles[1];
    h.step(60 * 10); // more than one loop of 20.2 units
    EXPECT_NEAR(x(first) - x(second), 2, 0.11) << "up to a frame's travel of slack at each wrap";
}

// The run's balloon, and a body tagged "Player" for obstacles to run into. They are apart so
// that only the obstacle's contact rule (not the balloon's own) decides.
struct Contact : Obstacles {
    Balloon* balloon = nullptr;
    GameObject* player = nullptr;

    // The balloon is handed to the game before the run starts. A gravity scale of 0 keeps the
    // player body from falling out of the obstacles' path.
    void SetUp() override {
        Obstacles::SetUp();
        balloon = &h.object("Balloon").addComponent<Balloon>();
        game->balloon = balloon;
        player = &h.object("Player");
        player->setTag("Player");
        player->addComponent<RigidBody2D>().setGravityScale(0);
        player->addComponent<CircleCollider2D>(0.4f);
        startRun();
    }
};

TEST_F(Contact, touchingTheBalloonKillsItOnce) {
    LogCapture log;
    place(3, -3);
    h.step(60);
    EXPECT_TRUE(balloon->dead);
    EXPECT_EQ(log.count("DEAD"), 1u) << "the obstacle's own handler ran once";
    // A second obstacle reaching the dead balloon.
    Obstacle& second = place(3, 0, {0, 0, 0}, "Missile");
    Collision2D contact;
    contact.collider = player->getComponent<CircleCollider2D>();
    // Called directly with the player's collider, so the repeated contact does not depend on the
    // physics step.
    second.onCollisionEnter2D(contact);
    EXPECT_EQ(log.count("DEAD"), 1u) << "a dead balloon is not killed again";
}

TEST_F(Contact, otherObjectsPassThroughUnharmed) {
    LogCapture log;
    player->setTag("Untagged");
    place(3, -3);
    h.step(60);
    EXPECT_FALSE(balloon->dead);
    EXPECT_EQ(log.count("DEAD"), 0u);
}

// OtherSkin goes in front so that MainSkin has to be found by name and not by index. It is
// inserted before h.step(), because that step runs the obstacle's start, which makes the choice.
TEST_F(Obstacles, anObstacleShowsItsMainSkinAndTakesThatVariantsCollider) {
    Obstacle& o = place(1, 0);
    GameObject& other = GameObject::create("OtherSkin", &o.transform());
    auto& otherCollider = other.addComponent<PolygonCollider2D>();
    o.skins.insert(o.skins.begin(), SkinData{"OtherSkin", &other});
    h.step();
    EXPECT_FALSE(other.activeSelf());
    EXPECT_TRUE(o.skins[1].skin->activeSelf());
    ASSERT_NE(o.myCollider, nullptr);
    EXPECT_NE(o.myCollider, &otherCollider);
    EXPECT_EQ(o.myCollider->gameObject().name(), "MainSkin");
    o.setSkin("OtherSkin");
    EXPECT_EQ(o.myCollider, &otherCollider);
}

// With the only entry renamed, the start hides it and then fails the lookup before it sets
// myCollider.
TEST_F(Obstacles, withoutAMainSkinEveryVariantStaysHiddenAndTheStartFails) {
    LogCapture log;
    Obstacle& o = place(1, 0);
    o.skins[0].skinName = "Unknown";
    h.step();
    EXPECT_FALSE(o.skins[0].skin->activeSelf());
    EXPECT_EQ(o.myCollider, nullptr) << "not refreshed";
    EXPECT_TRUE(log.contains("start failed")) << "the engine reports the failed lookup";
}

} // namespace
