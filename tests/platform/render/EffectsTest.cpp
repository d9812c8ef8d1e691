/*
 * Tests particle systems and trails by stepping a harness and reading back counts, bounds and, in
 * the last test, drawn pixels. Expected numbers follow from 60 frames a second: a rate times a
 * lifetime gives the living particles, and a speed times the elapsed time gives a position.
 * Settings are plain fields that a test may change while the effect runs, and the following frames
 * pick them up.
 */
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::nearColor;
using updraft::test::OffscreenDisplay;

namespace {

struct Move : Component {
    Vec3 perSecond;
    void update() override { transform().translate(perSecond * static_cast<float>(Time::deltaTime())); }
};

TEST(Particles, emissionRateAndLifetimeSetHowManyLive) {
    EngineHarness h;
    // A fixed seed makes the run repeatable wherever particles draw on random numbers.
    Random::seed(1);
    auto& flame = h.object("Flame").addComponent<ParticleSystem>();
    flame.rateOverTime = 60;
    flame.main.startLifetime = 0.25f;
    h.step(60);
    EXPECT_TRUE(flame.isPlaying()) << "plays on awake";
    EXPECT_NEAR(static_cast<int>(flame.particleCount()), 15, 1) << "60 a second living 0.25 s";
    flame.main.startLifetime = 0.5f; // the balloon lengthens the flame while the burner is on
    h.step(60);
    EXPECT_NEAR(static_cast<int>(flame.particleCount()), 30, 1);

    flame.stop();
    EXPECT_FALSE(flame.isPlaying());
    // Particles live 0.5 s by now, so 15 frames after the stop those made in the last 0.25 s are
    // still there. At 31 frames even the youngest has passed its lifetime.
    h.step(15);
    EXPECT_GT(flame.particleCount(), 0u) << "stopping lets the living ones finish";
    h.step(16);
    EXPECT_EQ(flame.particleCount(), 0u);
}

TEST(Particles, startSpeedCarriesThemAlongTheObjectsUpAndFrozenTimeHoldsThem) {
    EngineHarness h;
    auto& object = h.object("Burst");
    object.transform().setPosition({2, 0, 0});
    auto& burst = object.addComponent<ParticleSystem>();
    // The system plays on awake, so it is stopped first; otherwise its own emission would add to
    // the three particles counted below.
    burst.stop();
    burst.main.startSpeed = 4;
    burst.shape.angle = 0;
    burst.emit(3);
    h.step(30); // 0.5 s
    Rect bounds = burst.worldBounds();
    EXPECT_NEAR(bounds.y + bounds.height, 2 + burst.main.startSize / 2, 0.05f) << "risen 4 u/s for 0.5 s";
    Time::setTimeScale(0);
    h.step(120);
    EXPECT_EQ(burst.particleCount(), 3u);
    EXPECT_EQ(burst.worldBounds(), bounds);
}

// Each emitter makes one particle of speed 0 while the balloon is at y 0, so any later difference
// comes from the parent's motion alone. The lifetime of 5 s outlasts the one second that is
// stepped. Adding half the size to the lower bound gives the particle's centre.
TEST(Particles, localSpaceTravelsWithTheObjectAndWorldSpaceStaysBehind) {
    EngineHarness h;
    auto& balloon = h.object("Balloon");
    balloon.addComponent<Move>().perSecond = {0, 6, 0};
    auto emitter = [&](ParticleSystem::Space space) -> ParticleSystem& {
        auto& flame = h.object("Flame", &balloon.transform()).addComponent<ParticleSystem>();
        flame.stop();
        flame.main.simulationSpace = space;
        flame.main.startSpeed = 0;
        flame.main.startLifetime = 5;
        flame.emit(1);
        return flame;
    };
    auto& local = emitter(ParticleSystem::Space::Local);
    auto& world = emitter(ParticleSystem::Space::World);
    h.step(60); // the balloon rose 6 units
    float size = local.main.startSize;
    EXPECT_NEAR(local.worldBounds().y + size / 2, 6, 0.05f) << "the flame stays under the balloon";
    EXPECT_NEAR(world.worldBounds().y + size / 2, 0, 0.05f) << "the trail's particle stayed where it was made";
}

TEST(Particles, burstsOfANonLoopingSystemFireOnceAndThenItStops) {
    EngineHarness h;
    auto& effect = h.object("Pop");
    // The object is made inactive before the component is added, so the system cannot start with
    // default settings before they are changed below.
    effect.setActive(false);
    auto& pop = effect.addComponent<ParticleSystem>();
    pop.main.looping = false;
    pop.main.duration = 0.5f;
    pop.main.startLifetime = 2;
    pop.rateOverTime = 0;
    pop.bursts = {{0, 20}};
    h.step(10);
    EXPECT_EQ(pop.particleCount(), 0u) << "an inactive effect waits";
    effect.setActive(true); // shown when the balloon dies
    h.step(60);
    EXPECT_EQ(pop.particleCount(), 20u);
    // After one second the 0.5 s duration is over, so the system no longer plays, while its 20
    // particles live on for their 2 s.
    EXPECT_FALSE(pop.isPlaying());
}

// The balloon moves 0.05 units a frame, above the minimum vertex distance of 0.01, so every frame
// lays a point. Half a second spans 30 frame intervals and so 31 points, over 3 * 0.5 = 1.5 units.
// Shortening the time to 0.25 s must drop the surplus within one frame, leaving about 16.
TEST(Trail, keepsPointsForItsLengthInSecondsAndShortensAtOnce) {
    EngineHarness h;
    auto& balloon = h.object("Balloon");
    balloon.addComponent<Move>().perSecond = {0, 3, 0};
    auto& trail = balloon.addComponent<TrailRenderer>();
    trail.time = 0.5f;
    trail.minVertexDistance = 0.01f;
    h.step(120);
    // A point a frame, for 0.5 s of frames.
    EXPECT_NEAR(static_cast<int>(trail.pointCount()), 31, 1);
    EXPECT_NEAR(trail.worldBounds().height, 1.5f + trail.startWidth, 0.1f);
    trail.time = 0.25f;
    h.step();
    EXPECT_NEAR(static_cast<int>(trail.pointCount()), 16, 1);
    trail.setEmitting(false);
    h.step(20);
    EXPECT_EQ(trail.pointCount(), 0u) << "not emitting: the old points age out, none are laid";
    trail.setEmitting(true);
    trail.setEnabled(false);
    h.step(10);
    EXPECT_EQ(trail.pointCount(), 0u);
}

// Particles, a trail and a sprite-less scene drawn through one shared material.
TEST(EffectsDrawing, particlesAndTrailsTakeTheSharedMaterialsColour) {
    EngineHarness h;
    OffscreenDisplay screen{200, 200};
    auto& cameraObject = h.object("Camera");
    cameraObject.transform().setPosition({0, 0, -10});
    auto& camera = cameraObject.addComponent<Camera>();
    camera.setOrthographicSize(2); // 50 px a unit
    camera.setBackgroundColor(Color::black());
    auto palette = std::make_shared<Material>("Palette", Color{0, 1, 0, 1});

    auto& trailObject = h.object("Trail");
    trailObject.transform().setPosition({-1.5f, -1, 0});
    trailObject.addComponent<Move>().perSecond = {0, 2, 0};
    auto& trail = trailObject.addComponent<TrailRenderer>();
    trail.time = 5;
    trail.startWidth = trail.endWidth = 0.4f;
    trail.startColor = trail.endColor = Color::white();
    trail.setMaterial(palette);

    auto& glow = h.object("Glow").addComponent<ParticleSystem>();
    glow.transform().setPosition({1, 0, 0});
    glow.main.startSpeed = 0;
    glow.main.startSize = 1;
    glow.main.startLifetime = 10;
    glow.endAlphaFactor = 1;
    glow.rateOverTime = 0;
    glow.setMaterial(palette);
    glow.emit(1);
    h.step(30);

    // Reads the drawn pixel at a world position. At 50 pixels a unit, (-1.5, -0.5) is pixel (25,
    // 75), inside the ribbon, whose head has risen from y -1 to 0 after 30 frames. The point at y
    // 1.5 is still above it.
    auto at = [&](Vec2 world) {
        Vec3 p = camera.worldToScreenPoint(Vec3(world));
        return screen.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_TRUE(nearColor(at({-1.5f, -0.5f}), {0, 1, 0, 1})) << "the trail's ribbon";
    EXPECT_TRUE(nearColor(at({-1.5f, 1.5f}), Color::black())) << "above the trail's head";
    EXPECT_TRUE(nearColor(at({1, 0}), {0, 1, 0, 1}, 0.1f)) << "the soft disc's centre";
    // Trail and particles hold the same material, so one change must recolour both in the next
    // frame without setting it on either again.
    palette->setColor({1, 0, 0, 1});
    h.step();
    EXPECT_TRUE(nearColor(at({-1.5f, -0.5f}), {1, 0, 0, 1}));
    EXPECT_TRUE(nearColor(at({1, 0}), {1, 0, 0, 1}, 0.1f));
}

} // namespace
