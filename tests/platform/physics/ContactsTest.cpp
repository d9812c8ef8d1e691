/*
 * Tests how contacts, triggers and bodies behave as an engine harness is stepped frame by frame. A
 * test places objects with colliders, some moved by a body's velocity and some through their
 * transform, steps the harness, then compares positions, counts or the events that logging
 * components gathered. Events arrive as callbacks during those steps, so a log gains nothing until
 * the harness has stepped. Frames last 1/60 s and physics steps 0.02 s, so 60 frames hold 50
 * steps, and two frames are the least that surely contain one.
 */
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

// Writes every contact it hears as "enter Tag", "exit Tag" or "collision Tag".
struct ContactLog : Component {
    std::vector<std::string> events;
    void onTriggerEnter2D(Collider2D& other) override { events.push_back("enter " + other.tag()); }
    void onTriggerExit2D(Collider2D& other) override { events.push_back("exit " + other.tag()); }
    void onCollisionEnter2D(Collision2D& c) override { events.push_back("collision " + c.collider->tag()); }
};

// Sets its body's velocity before every physics step, as the balloon does.
struct SteadyClimb : Component {
    float speed = 0;
    RigidBody2D* body = nullptr;
    // fixedUpdate uses this pointer without a null check, so the object must have its RigidBody2D
    // by the time start runs.
    void start() override { body = getComponent<RigidBody2D>(); }
    void fixedUpdate() override { body->setVelocity({0, speed}); }
};

// Moves its object by a fixed amount every frame, as obstacles move.
struct Slide : Component {
    Vec3 perSecond;
    void update() override { transform().translate(perSecond * static_cast<float>(Time::deltaTime())); }
};

struct Contacts : ::testing::Test {
    EngineHarness h;

    // The default gravity scale of 0 leaves the balloon hanging where it was placed, so contacts
    // come from what a test moves and not from a fall.
    GameObject& balloon(Vec2 at, float gravityScale = 0) {
        auto& object = h.object("Balloon");
        object.setTag("Player");
        object.transform().setPosition(Vec3(at));
        object.addComponent<RigidBody2D>().setGravityScale(gravityScale);
        object.addComponent<CircleCollider2D>(0.5f);
        return object;
    }
    // Adds a collider but no RigidBody2D, so a zone is moved, if at all, through its transform.
    // The name doubles as the tag that the logs record.
    GameObject& zone(const char* name, Vec2 at, Vec2 size, bool trigger = true) {
        auto& object = h.object(name);
        object.setTag(name);
        object.transform().setPosition(Vec3(at));
        object.addComponent<BoxCollider2D>(size).setTrigger(trigger);
        return object;
    }
};

struct ClimbCase {
    const char* why;
    float speed;
    float gravityScale;
};

class Climb : public ::testing::TestWithParam<ClimbCase> {};
void PrintTo(const ClimbCase& c, std::ostream* out) { *out << c.why; }

// The velocity is overwritten before each step, so gravity cannot build up: it counts for one step
// and is then thrown away. At speed 6 and scale 1 a step moves (6 - 9.81 * 0.02) * 0.02 =
// 0.116076, or 11.6076 over 100 steps. Held at 0, the balloon still sinks by 0.3924.
TEST_P(Climb, velocitySetEveryStepGainsOneStepOfGravityOnTop) {
    const ClimbCase& c = GetParam();
    EngineHarness h;
    auto& object = h.object("Balloon");
    object.addComponent<RigidBody2D>().setGravityScale(c.gravityScale);
    object.addComponent<CircleCollider2D>(0.5f);
    object.addComponent<SteadyClimb>().speed = c.speed;
    h.step(120); // 2 s of game time: 100 steps of 0.02 s
    // Each step: v = speed + g * scale * dt, then y += v * dt.
    double perStep = (c.speed - 9.81 * c.gravityScale * 0.02) * 0.02;
    EXPECT_NEAR(object.transform().position().y, 100 * perStep, 1e-3) << c.why;
    EXPECT_FLOAT_EQ(object.transform().position().x, 0);
}

INSTANTIATE_TEST_SUITE_P(Balloon, Climb,
                         ::testing::Values(ClimbCase{"held at 0: drifts down by g dt^2 a step", 0, 1},
                                           ClimbCase{"held at 0 with a light body", 0, 0.25f},
                                           ClimbCase{"climbing at 6", 6, 1},
                                           ClimbCase{"no gravity: exactly v dt a step", 3, 0}));

TEST_F(Contacts, frozenTimeTakesNoPhysicsStep) {
    auto& b = balloon({0, 0}, 1);
    Time::setTimeScale(0);
    h.step(30);
    EXPECT_FLOAT_EQ(b.transform().position().y, 0);
    Time::setTimeScale(1);
    h.step(3);
    EXPECT_LT(b.transform().position().y, 0);
}

// The balloon's radius of 0.5 meets the zone's lower edge at y -0.5 when its centre is at -1,
// about 40 frames in. The overlapping frames after that must add no second enter. At y 3, a second
// later, it is clear again.
TEST_F(Contacts, triggerEnterAndExitFireOncePerCrossingWithTheOtherTag) {
    auto& player = balloon({0, -3});
    auto& log = player.addComponent<ContactLog>();
    auto& z = zone("DeathZone", {0, 0}, {4, 1});
    auto& zoneLog = z.addComponent<ContactLog>();
    player.addComponent<SteadyClimb>().speed = 3;
    h.step(60); // from y -3 to 0: inside
    EXPECT_EQ(zoneLog.events, (std::vector<std::string>{"enter Player"}));
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter DeathZone"}));
    h.step(60); // out at the top
    EXPECT_EQ(zoneLog.events, (std::vector<std::string>{"enter Player", "exit Player"}));
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter DeathZone", "exit DeathZone"}));
}

// The obstacle has no body, yet meeting a dynamic body must give a collision on both sides. Its
// right tip starts at -2.4, which is 1.9 units from the balloon's edge at -0.5, so at 3 units a
// second they touch after about 38 frames: nothing at 30, one event by 60.
TEST_F(Contacts, aTransformDrivenColliderSlidingIntoABodyCollides) {
    auto& player = balloon({0, 0});
    auto& log = player.addComponent<ContactLog>();
    auto& obstacle = h.object("Plane");
    obstacle.setTag("Obstacle");
    obstacle.transform().setPosition({-3, 0, 0});
    obstacle.addComponent<PolygonCollider2D>(
        std::vector<Vec2>{{-0.6f, 0}, {-0.3f, 0.3f}, {0.3f, 0.3f}, {0.6f, 0}, {0.3f, -0.3f}, {-0.3f, -0.3f}});
    auto& obstacleLog = obstacle.addComponent<ContactLog>();
    obstacle.addComponent<Slide>().perSecond = {3, 0, 0};
    h.step(30);
    EXPECT_TRUE(log.events.empty()) << "still 1.5 units away";
    h.step(30);
    EXPECT_EQ(log.events, (std::vector<std::string>{"collision Obstacle"}));
    EXPECT_EQ(obstacleLog.events, (std::vector<std::string>{"collision Player"}));
}

// A child without a body of its own belongs to the body above it, so its trigger is heard by the
// child's components and by those on the body's object.
TEST_F(Contacts, childCollidersReportToTheirObjectAndToTheirBody) {
    auto& player = balloon({0, 0});
    auto& bodyLog = player.addComponent<ContactLog>();
    auto& detector = h.object("NearMiss", &player.transform());
    detector.addComponent<CircleCollider2D>(1.2f).setTrigger(true);
    auto& detectorLog = detector.addComponent<ContactLog>();
    // Passes 0.75 units right of the balloon's centre: inside the detector, clear of the balloon.
    auto& obstacle = zone("Obstacle", {1.0f, -3}, {0.5f, 0.5f});
    obstacle.addComponent<Slide>().perSecond = {0, 3, 0};
    // After 20 frames the obstacle is at y -2, beyond the detector's reach of 1.2. It is level
    // with the balloon after 60 frames and at y 3, out again, after 120.
    h.step(20);
    EXPECT_TRUE(detectorLog.events.empty());
    h.step(40);
    EXPECT_EQ(detectorLog.events, (std::vector<std::string>{"enter Obstacle"}));
    EXPECT_EQ(bodyLog.events, detectorLog.events) << "the body's object hears its child's trigger";
    h.step(60);
    EXPECT_EQ(detectorLog.events, (std::vector<std::string>{"enter Obstacle", "exit Obstacle"}));
}

// Both zones lie right on the balloon, so the empty log shows that overlap alone is not enough.
// Waking the inactive object counts as a new meeting, while the disabled collider stays silent.
TEST_F(Contacts, disabledCollidersAndInactiveObjectsTakeNoPart) {
    auto& player = balloon({0, 0});
    auto& log = player.addComponent<ContactLog>();
    auto& off = zone("Disabled", {0, 0}, {1, 1});
    off.getComponent<Collider2D>()->setEnabled(false);
    auto& hidden = zone("Inactive", {0, 0}, {1, 1});
    hidden.setActive(false);
    h.step(10);
    EXPECT_TRUE(log.events.empty());
    hidden.setActive(true);
    h.step(2);
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter Inactive"}));
}

// Disabling a collider ends its contacts as if it had moved away, so listeners that track who is
// inside stay correct. The five frames check that the exit is not repeated.
TEST_F(Contacts, aColliderTurnedOffWhileTouchingReportsItsExitOnce) {
    auto& player = balloon({0, 0});
    auto& log = player.addComponent<ContactLog>();
    auto& z = zone("Zone", {0, 0}, {2, 2});
    h.step(2);
    ASSERT_EQ(log.events, (std::vector<std::string>{"enter Zone"}));
    z.getComponent<Collider2D>()->setEnabled(false);
    h.step(5);
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    z.getComponent<Collider2D>()->setEnabled(true);
    h.step(2);
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter Zone", "exit Zone", "enter Zone"}));
}

// A peg as the wheel uses it: turns its collider off when it knocks, back on 0.25 s later.
struct Peg : Component {
    double sinceKnock = 0;
    void update() override {
        // Unscaled time keeps this timer running while the game is frozen. It also runs without a
        // knock, in which case a collider that is still on is simply enabled again.
        sinceKnock += Time::unscaledDeltaTime();
        if (sinceKnock > 0.25) {
            getComponent<Collider2D>()->setEnabled(true);
            sinceKnock = 0;
        }
    }
    // The collider goes off inside the contact callback itself, and the pointer must still hear
    // the same knock. Resetting the timer gives a full 0.25 s off, however far it had already run.
    void onTriggerEnter2D(Collider2D&) override {
        getComponent<Collider2D>()->setEnabled(false);
        sinceKnock = 0;
    }
};

struct Knocks : Component {
    int count = 0;
    void onTriggerEnter2D(Collider2D&) override { ++count; }
};

// A peg turning itself off must lose no knock, and coming back on must add none. In the 0.25 s
// that it is off, 90 degrees a second carries it 22.5 degrees, about 0.78 units, which is well
// clear of the narrow pointer.
TEST_F(Contacts, pegsOnATurningWheelKnockATriggerPointer) {
    auto& wheel = h.object("Wheel");
    auto& body = wheel.addComponent<RigidBody2D>(BodyType::Kinematic);
    constexpr int pegs = 8;
    for (int i = 0; i < pegs; ++i) {
        auto& peg = h.object("Peg", &wheel.transform());
        // The pegs stand 45 degrees apart, starting at 22.5. The pointer is at 90 degrees, where
        // the third peg would already be touching it without the added half step.
        float angle = (static_cast<float>(i) + 0.5f) * 360.0f / pegs * degToRad; // none under the pointer yet
        peg.transform().setLocalPosition({2 * std::cos(angle), 2 * std::sin(angle), 0});
        peg.addComponent<CircleCollider2D>(0.1f).setTrigger(true);
        peg.addComponent<Peg>();
    }
    auto& pointer = h.object("Pointer");
    pointer.transform().setPosition({0, 2.05f, 0});
    pointer.addComponent<BoxCollider2D>(Vec2{0.05f, 0.3f}).setTrigger(true);
    auto& knocks = pointer.addComponent<Knocks>();

    body.setAngularVelocity(90); // a quarter turn a second
    // The eighth peg arrives after 3.75 s and the first one would return at 4.25 s, so the two
    // extra frames cannot add a knock.
    h.step(60 * 4 + 2);          // one whole turn
    EXPECT_EQ(knocks.count, pegs);
    EXPECT_NEAR(wheel.transform().rotation(), 360, 2) << "the wheel's pose is written back";

    // The same wheel turned by its transform instead of its velocity.
    body.setAngularVelocity(0);
    knocks.count = 0;
    for (int frame = 0; frame < 240; ++frame) {
        wheel.transform().rotate(1.5f);
        h.step();
    }
    EXPECT_EQ(knocks.count, pegs);
}

// A and B are overlapping triggers without bodies. Checking the pair count as well as the log
// rules out a pair that is tracked but not reported.
TEST_F(Contacts, staticCollidersMovedByTheirTransformNeverMeetEachOther) {
    auto& a = zone("A", {0, 0}, {1, 1});
    auto& log = a.addComponent<ContactLog>();
    zone("B", {0.2f, 0}, {1, 1});
    h.step(5);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(PhysicsWorld::of(*a.scene()).touchingPairCount(), 0u);
}

// Box2D makes no contacts between two non-dynamic bodies; the world finds the trigger pairs
// among them itself. Each side is a body type (or none: moved by its transform) and a trigger flag.
struct NonDynamicSide {
    bool hasBody;
    // Read only when hasBody is true; for the sides without a body it is just a filler.
    BodyType type;
    bool trigger;
};
struct NonDynamicCase {
    const char* why;
    NonDynamicSide first, second;
    bool meet;
};

// Among non-dynamic sides, a pair meets when at least one is a trigger and at least one has a
// kinematic body. The last three cases each break one half of that rule.
TEST(NonDynamicTriggers, meetWhenOneSideIsAKinematicBody) {
    const NonDynamicSide kinematicSolid{true, BodyType::Kinematic, false};
    const NonDynamicSide kinematicTrigger{true, BodyType::Kinematic, true};
    const NonDynamicSide staticSolid{true, BodyType::Static, false};
    const NonDynamicSide staticTrigger{true, BodyType::Static, true};
    const NonDynamicSide movedSolid{false, BodyType::Static, false};
    const NonDynamicSide movedTrigger{false, BodyType::Static, true};
    const NonDynamicCase cases[] = {
        {"an obstacle body passing a trigger moved by its transform (the death zone)", kinematicSolid, movedTrigger,
         true},
        {"the same pair made the other way round", movedTrigger, kinematicSolid, true},
        {"a kinematic trigger over a collider moved by its transform", kinematicTrigger, movedSolid, true},
        {"two kinematic triggers: met once, from one side", kinematicTrigger, kinematicTrigger, true},
        {"a kinematic trigger over a static trigger", kinematicTrigger, staticTrigger, true},
        {"a kinematic trigger over a static body", kinematicTrigger, staticSolid, true},
        {"no trigger: solids never meet without a dynamic body", kinematicSolid, kinematicSolid, false},
        {"no kinematic body: a static trigger over a static body", staticTrigger, staticSolid, false},
        {"no kinematic body: two triggers moved by their transforms", movedTrigger, movedTrigger, false},
    };
    for (const NonDynamicCase& c : cases) {
        SCOPED_TRACE(c.why);
        EngineHarness fresh;
        auto make = [&fresh](const char* name, const NonDynamicSide& side, Vec2 at) -> ContactLog& {
            auto& object = fresh.object(name);
            object.setTag(name);
            object.transform().setPosition(Vec3(at));
            if (side.hasBody) object.addComponent<RigidBody2D>(side.type);
            object.addComponent<BoxCollider2D>(Vec2{1, 1}).setTrigger(side.trigger);
            return object.addComponent<ContactLog>();
        };
        // Two unit squares offset by (0.5, 0.2) overlap from the start, so nothing has to move.
        // Comparing whole logs also catches a pair found from both sides, which would write its
        // enter twice.
        ContactLog& first = make("First", c.first, {0, 0});
        ContactLog& second = make("Second", c.second, {0.5f, 0.2f});
        fresh.step(3);
        using Events = std::vector<std::string>;
        EXPECT_EQ(first.events, c.meet ? Events{"enter Second"} : Events{});
        EXPECT_EQ(second.events, c.meet ? Events{"enter First"} : Events{});
    }
}

TEST_F(Contacts, concavePolygonsCollideWhereTheyHaveArea) {
    // An L: the notch at the upper right is empty.
    auto& l = h.object("L");
    l.setTag("L");
    l.addComponent<PolygonCollider2D>(std::vector<Vec2>{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})
        .setTrigger(true);
    // This circle touches no part of the L, but it does cross the line from (2, 1) to (1, 2) that
    // would close the convex hull, about 0.14 from its centre. If the polygon were filled out to
    // its hull, the log would not stay empty.
    auto& inNotch = balloon({1.6f, 1.6f});
    inNotch.getComponent<CircleCollider2D>()->setRadius(0.2f);
    auto& notchLog = inNotch.addComponent<ContactLog>();
    auto& onArm = balloon({1.6f, 0.5f});
    onArm.getComponent<CircleCollider2D>()->setRadius(0.2f);
    auto& armLog = onArm.addComponent<ContactLog>();
    h.step(2);
    EXPECT_TRUE(notchLog.events.empty());
    EXPECT_EQ(armLog.events, (std::vector<std::string>{"enter L"}));
}

} // namespace

namespace {

// Reporting goes by what a step finds and not by each switch: the pair touched at the last step
// and touches at the next, so listeners hear neither an exit nor a second enter.
TEST_F(Contacts, aPairThatEndsAndBeginsAgainBetweenTwoStepsReportsNothing) {
    auto& player = balloon({0, 0});
    auto& log = player.addComponent<ContactLog>();
    auto& z = zone("Zone", {0, 0}, {2, 2});
    h.step(2);
    ASSERT_EQ(log.events.size(), 1u);
    // Off and on again within one frame, as a flickering corner contact would.
    z.getComponent<Collider2D>()->setEnabled(false);
    z.getComponent<Collider2D>()->setEnabled(true);
    h.step(5);
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter Zone"}));
}

// The balloon starts inside both zones, so both enters fall in the same step and position gives no
// order between them.
TEST_F(Contacts, entriesOfOneStepArriveInTheOrderTheCollidersWereMade) {
    zone("Older", {0.3f, 0}, {1, 1});
    zone("Newer", {-0.3f, 0}, {1, 1});
    auto& player = balloon({0, 0});
    auto& log = player.addComponent<ContactLog>();
    h.step(2);
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter Older", "enter Newer"}));
}

} // namespace

namespace {

TEST(Bodies, typesAndConstraintsDecideWhatMoves) {
    EngineHarness h;
    auto make = [&](const char* name, BodyType type, Vec2 at) -> RigidBody2D& {
        auto& object = h.object(name);
        object.transform().setPosition(Vec3(at));
        auto& body = object.addComponent<RigidBody2D>(type);
        object.addComponent<CircleCollider2D>(0.25f);
        return body;
    };
    auto& fixed = make("Static", BodyType::Static, {-5, 0});
    auto& carried = make("Kinematic", BodyType::Kinematic, {0, 10});
    carried.setVelocity({1, 0});
    carried.setAngularVelocity(45);
    auto& pinned = make("Pinned", BodyType::Dynamic, {5, 0});
    // Velocities set along frozen directions must have no effect: the 4 units a second along x and
    // the 90 degrees a second below both come to nothing, while gravity still acts on y.
    pinned.setConstraints(FreezePositionX | FreezeRotation);
    pinned.setVelocity({4, 0});
    pinned.setAngularVelocity(90);
    h.step(60); // 50 steps: one second

    EXPECT_EQ(fixed.transform().position(), (Vec3{-5, 0, 0})) << "static bodies ignore gravity";
    EXPECT_NEAR(carried.transform().position().x, 1, 1e-3f) << "kinematic: its velocity, no gravity";
    EXPECT_NEAR(carried.transform().position().y, 10, 1e-4f);
    EXPECT_NEAR(carried.transform().rotation(), 45, 0.1f);
    EXPECT_FLOAT_EQ(pinned.transform().position().x, 5) << "x frozen";
    EXPECT_LT(pinned.transform().position().y, -3) << "but it falls";
    EXPECT_FLOAT_EQ(pinned.transform().rotation(), 0);
    EXPECT_FLOAT_EQ(pinned.velocity().x, 0);

    // Moving a body's transform from code teleports it.
    pinned.transform().setPosition({5, 20, 0});
    h.step(1);
    // The body was below -3 before the move, so this also shows that its old pose is not written
    // back over the new one.
    EXPECT_GT(pinned.transform().position().y, 19.9f);
}

} // namespace

namespace {

// The keeper's body and collider are made before the load and the zone after it, so an enter shows
// that the kept object takes part in the physics of the newly loaded scene.
TEST(Bodies, objectsKeptAcrossALoadKeepTheirPhysics) {
    EngineHarness h;
    auto& keeper = h.object("Keeper");
    keeper.setTag("Player");
    keeper.addComponent<RigidBody2D>().setGravityScale(0);
    keeper.addComponent<CircleCollider2D>(0.5f);
    auto& log = keeper.addComponent<ContactLog>();
    dontDestroyOnLoad(keeper);
    h.loadScene("TestScene");
    auto& zone = h.object("Zone");
    zone.setTag("Zone");
    zone.addComponent<BoxCollider2D>(Vec2{2, 2}).setTrigger(true);
    h.step(2);
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter Zone"}));
}

} // namespace
