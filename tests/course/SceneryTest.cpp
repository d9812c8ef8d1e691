/*
 * Checks how the scenery reacts to the balloon and to the camera. The first tests set a cloud's
 * speed, run frames and compare its height with what the balloon's body velocity should have given
 * it. Two more move objects in and out of view and look at the collider, the animator, the lights
 * and the object's own survival. The last builds a course, shifts a section's clouds and refills
 * the section. Nothing moves or hides until the harness steps, so each check follows at least one
 * step or refill.
 */
#include "CourseWorld.h"

#include "course/Cloud.h"
#include "course/ComponentsHider.h"
#include "course/CourseBuilder.h"
#include "course/Obstacle.h"
#include "course/Part.h"
#include "course/StartCloudsParticles.h"
#include "course/parallax.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "run/RunFixture.h"

#include <gtest/gtest.h>

using namespace updraft;
using namespace updraft::test;

namespace {

struct Scenery : RunFixture, ::testing::Test {
    Cloud& cloud(float speed, Vec3 at) {
        auto& object = h.object("Cloud");
        object.transform().setPosition(at);
        auto& c = object.addComponent<Cloud>();
        c.speed = speed;
        return c;
    }
    float y(const Component& c) const { return c.transform().position().y; }
};

TEST_F(Scenery, cloudsStayPutWhileNoRunIsOnEvenWithTimeRunning) {
    Cloud& c = cloud(0.5f, {1, 4, 0});
    h.step();
    // Time runs in the menu while the daily wheel is open; the balloon is pushed up by hand.
    Time::setTimeScale(1);
    // Set after the time scale, so the 30 frames below really move the balloon.
    balloon.velocity = 3;
    h.step(30);
    // Proves that the balloon moved; with a still balloon the cloud would stay at 4 whatever its
    // rule was.
    ASSERT_GT(body.velocity().y, 1);
    EXPECT_FLOAT_EQ(y(c), 4);
}

TEST_F(Scenery, aCloudFollowsItsShareOfTheBalloonsVerticalVelocityUpAndDown) {
    Cloud& c = cloud(0.5f, {1, 4, 0});
    startRun();
    float expected = y(c);
    float highest = expected;
    // Sums the expected height frame by frame from the velocity read after each step, so even a
    // small error in the share would build up. At a velocity of 3 and a frame of 1/60 s the cloud
    // gains 3 * 0.5 / 60 = 0.025.
    auto follow = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            h.step();
            expected += body.velocity().y * 0.5f * static_cast<float>(Time::deltaTime());
            highest = std::max(highest, y(c));
            ASSERT_NEAR(y(c), expected, 1e-4) << "frame " << h.frame();
        }
    };
    // The press is set for the coming frame, so the first step of follow already sees it.
    h.input().pressAtFrame(h.frame() + 1);
    follow(40);
    EXPECT_GT(y(c), 4.1f) << "a rising balloon lifts it";
    h.input().releaseAtFrame(h.frame() + 1);
    follow(120);
    ASSERT_LT(body.velocity().y, 0) << "the balloon is falling by now";
    EXPECT_LT(y(c), highest) << "a falling balloon takes it down";
    EXPECT_FLOAT_EQ(c.transform().position().x, 1);
}

// Counts the collisions its object's collider takes part in.
struct ContactProbe : Component {
    int hits = 0;
    void onCollisionEnter2D(Collision2D&) override { ++hits; }
};

TEST_F(Scenery, anObstacleOutOfViewCannotBeHitUntilItIsSeenAgain) {
    registerTestObstacles();
    body.setGravityScale(0);
    const Vec3 inView{0, 5, 0}, outOfView{20, 5, 0};
    GameObject& plane = Prefabs::instantiate("Plane");
    // A plane at speed 0 stays where the test puts it, so only the test decides whether it is in
    // view.
    plane.getComponent<Obstacle>()->speed = 0;
    plane.transform().setPosition(inView);
    GameObject& skin = plane.transform().find(Obstacle::mainSkin)->gameObject();
    Animator& animator = skin.addComponent<Animator>();
    ComponentsHider& hider = *skin.getComponent<ComponentsHider>();
    GameObject& lights = GameObject::create("Lights", &skin.transform());
    hider.animation = &lights;
    Collider2D& collider = *skin.getComponent<Collider2D>();

    auto& probeObject = h.object("Probe");
    probeObject.addComponent<RigidBody2D>().setGravityScale(0);
    probeObject.addComponent<CircleCollider2D>(0.4f);
    ContactProbe& probe = probeObject.addComponent<ContactProbe>();
    // Far below the plane, so that no contact is counted before the probe is moved onto it.
    probeObject.transform().setPosition({0, -40, 0});

    startRun();
    ASSERT_TRUE(collider.enabled());
    ASSERT_TRUE(hider.hasAnimator);

    plane.transform().setPosition(outOfView);
    h.step();
    EXPECT_FALSE(collider.enabled()) << "out of every camera's view";
    EXPECT_FALSE(animator.enabled());
    EXPECT_FALSE(lights.activeSelf());

    // The probe now lies right on the plane, so an enabled collider would report a hit within
    // these ten frames.
    probeObject.transform().setPosition(outOfView);
    h.step(10);
    EXPECT_EQ(probe.hits, 0) << "a hidden obstacle is not hit";

    // Seen again (with the probe still on it): the collider is back and the contact starts.
    plane.transform().setPosition(inView);
    probeObject.transform().setPosition(inView);
    h.step(3);
    EXPECT_TRUE(collider.enabled());
    EXPECT_TRUE(animator.enabled());
    EXPECT_TRUE(lights.activeSelf());
    // Exactly one: the lasting overlap enters once, and the ten hidden frames added nothing.
    EXPECT_EQ(probe.hits, 1);
}

TEST_F(Scenery, theStartCloudsRemoveThemselvesOnceOutOfView) {
    auto& object = h.object("StartClouds");
    object.transform().setPosition({0, 0, 0});
    object.addComponent<ParticleSystem>().main.useUnscaledTime = true;
    object.addComponent<StartCloudsParticles>();
    // The Ref turns false once the object is destroyed; the plain reference must not be used after
    // that.
    Ref<GameObject> clouds(object);
    h.step(5);
    ASSERT_TRUE(clouds) << "in view";
    object.transform().setPosition({0, -60, 0});
    h.step(2);
    EXPECT_FALSE(clouds);
}

// The course's own sections: their clouds are put back whenever the section is refilled.
struct SectionClouds : CourseWorld {};

TEST_F(SectionClouds, aRefillPutsTheSectionsCloudsBackWhereTheyStarted) {
    LevelDesign design;
    design.levels = {level(30, {"Plane"}, {pattern(2.5f, 1, "X....")})};
    CourseParams params;
    // The parameters hold only a pointer, so the design has to outlive its use by the course.
    params.levelDesign = &design;
    params.obstaclePool = false;
    CourseObjects course = buildCourse(params);
    h.step();
    Part& part = *course.sections[1];
    ASSERT_TRUE(part.parallax);
    ASSERT_FALSE(part.parallax->clouds.empty());
    std::vector<Vec3> started;
    for (const Ref<Cloud>& c : part.parallax->clouds) {
        started.push_back(c->transform().localPosition());
        // Moved only after its start was noted, so a refill that leaves the clouds alone fails by
        // 3.5.
        c->transform().translate({0, 3.5f, 0});
    }
    part.generate("Plane", design.levels[0].patterns);
    for (size_t i = 0; i < started.size(); ++i) {
        Vec3 now = part.parallax->clouds[i]->transform().localPosition();
        EXPECT_FLOAT_EQ(now.x, started[i].x) << "cloud " << i;
        EXPECT_FLOAT_EQ(now.y, started[i].y) << "cloud " << i;
    }
}

} // namespace
