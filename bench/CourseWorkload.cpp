#include "Workload.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

// The `course` workload: a fixed scene shaped like a run of the game, so that its figures can
// be set beside other engines running the same scene; the same course written straight on
// Box2D runs beside it (three rounds in turns), and the engine's update+physics may take at
// most 1.15 times as long.
//   500 hexagon trigger obstacles in rows of 5 (x -6, -3, 0, 3, 6; rows 2.5 apart from y 2),
//   moved by their transform at 3 u/s (right in even rows, left in odd), back to x 0 past 12.5;
//   a balloon body (circle r 0.5, gravity -9.81) whose velocity is set to (0, v) every physics
//   step, v rising 0.1 a frame to 6 in the first 70 of every 120 frames and falling 0.1 to 0
//   in the rest; a near-miss trigger (circle r 1.2) on the balloon; 24 row triggers (18 x 0.2
//   boxes at y 3, 13, 23 ...). 6,000 frames of 1/60 s, physics steps of 0.02 s.
namespace updraft::bench {
namespace {

constexpr int frames = 6000;
constexpr int rows = 100;
constexpr float slots[] = {-6, -3, 0, 3, 6};
constexpr int rowTriggers = 24;
constexpr double frameSeconds = 1.0 / 60.0;
constexpr double stepSeconds = 0.02;
constexpr double allowedRatio = 1.15;
constexpr int rounds = 3;

struct CourseObstacle : Component {
    float speed = 3;
    void update() override {
        Vec3 p = transform().localPosition();
        p.x += speed * static_cast<float>(Time::deltaTime());
        if (p.x > 12.5f || p.x < -12.5f) p.x = 0;
        transform().setLocalPosition(p);
    }
};

struct ContactCounter : Component {
    long long* count = nullptr;
    void onTriggerEnter2D(Collider2D&) override { ++*count; }
};

struct CourseBalloon : Component {
    RigidBody2D* body = nullptr;
    float v = 0;
    int frame = 0;
    void start() override { body = getComponent<RigidBody2D>(); }
    void update() override {
        if (frame++ % 120 < 70)
            v = std::min(6.0f, v + 0.1f);
        else
            v = std::max(0.0f, v - 0.1f);
    }
    void fixedUpdate() override { body->setVelocity({0, v}); }
};

struct FollowBalloon : Component {
    Transform* balloon = nullptr;
    void lateUpdate() override {
        Vec3 p = transform().position();
        transform().setPosition({p.x, balloon->position().y + 3, p.z});
    }
};

void buildCourse(bool withArt, long long* contacts) {
    std::shared_ptr<Material> obstacles = Material::shared("Obstacles");
    obstacles->setColor(Color::fromHex(0x3A4A8C));
    Sprite hexagon = withArt ? Sprite::load("art/hexagon.png") : Sprite{};
    const std::vector<Vec2> outline{{-0.6f, 0}, {-0.3f, 0.3f}, {0.3f, 0.3f}, {0.6f, 0}, {0.3f, -0.3f}, {-0.3f, -0.3f}};
    for (int row = 0; row < rows; ++row)
        for (float x : slots) {
            auto& o = GameObject::create("Obstacle");
            o.setTag("Obstacle");
            o.transform().setPosition({x, 2 + 2.5f * static_cast<float>(row), 0});
            o.addComponent<PolygonCollider2D>(outline).setTrigger(true);
            o.addComponent<CourseObstacle>().speed = row % 2 == 0 ? 3.0f : -3.0f;
            if (withArt) o.addComponent<SpriteRenderer>(hexagon).setMaterial(obstacles);
        }
    for (int i = 0; i < rowTriggers; ++i) {
        auto& t = GameObject::create("RowTrigger");
        t.transform().setPosition({0, 3 + 10.0f * static_cast<float>(i), 0});
        t.addComponent<BoxCollider2D>(Vec2{18, 0.2f}).setTrigger(true);
    }
    auto& balloon = GameObject::create("Balloon");
    balloon.setTag("Player");
    balloon.addComponent<RigidBody2D>();
    balloon.addComponent<CircleCollider2D>(0.5f);
    balloon.addComponent<CourseBalloon>();
    balloon.addComponent<ContactCounter>().count = contacts;
    auto& nearMiss = GameObject::create("NearMiss", &balloon.transform());
    nearMiss.addComponent<CircleCollider2D>(1.2f).setTrigger(true);
    if (withArt) balloon.addComponent<SpriteRenderer>(Sprite::load("art/balloon.png")).setSortingOrder(10);

    auto& camera = GameObject::create("Main Camera");
    camera.setTag("MainCamera");
    camera.transform().setPosition({0, 0, -10});
    camera.addComponent<Camera>().setOrthographicSize(8);
    camera.addComponent<FollowBalloon>().balloon = &balloon.transform();
}

struct Figures {
    double msPerFrame;
    long long contacts;
    float balloonTop;
};

Figures runCourse(bool draw) {
    std::unique_ptr<Display> display;
    if (draw) {
        Display::Options options;
        options.offscreen = true;
        display = std::make_unique<Display>(options);
    }
    long long contacts = 0;
    SceneManager::registerScene("Course", [&](Scene&) { buildCourse(draw, &contacts); });
    Engine engine;
    engine.ownedSystem<RenderSystem>();
    Input::setScreenSize({540, 960});
    engine.loadFirstScene("Course");
    float top = 0;
    const Transform& balloon = engine.find("Balloon")->transform(); // kept for the whole run
    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        engine.frame(frameSeconds);
        if (display) display->present();
        top = std::max(top, balloon.position().y);
    }
    std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - begin;
    return {spent.count() / frames, contacts, top};
}

// The course on Box2D alone: obstacles are kinematic bodies carried by their velocity and put
// back at x 0 past the edge, the balloon's velocity is set every step, the balloon's trigger
// entries are counted from Box2D's contact list.
struct RawBalloonContacts : b2ContactListener {
    b2Body* balloon = nullptr;
    long long count = 0;
    void BeginContact(b2Contact* contact) override {
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        if ((a->GetBody() == balloon) != (b->GetBody() == balloon) && (a->IsSensor() || b->IsSensor())) ++count;
    }
};

Figures runRawCourse() {
    b2World world({0, -9.81f});
    b2PolygonShape hexagon;
    const b2Vec2 outline[] = {{-0.6f, 0}, {-0.3f, -0.3f}, {0.3f, -0.3f}, {0.6f, 0}, {0.3f, 0.3f}, {-0.3f, 0.3f}};
    hexagon.Set(outline, 6);
    std::vector<b2Body*> obstacles;
    for (int row = 0; row < rows; ++row)
        for (float x : slots) {
            b2BodyDef def;
            def.type = b2_kinematicBody;
            def.position = {x, 2 + 2.5f * static_cast<float>(row)};
            b2Body* body = world.CreateBody(&def);
            b2FixtureDef fixture;
            fixture.shape = &hexagon;
            fixture.isSensor = true;
            body->CreateFixture(&fixture);
            obstacles.push_back(body);
        }
    b2PolygonShape rowBox;
    rowBox.SetAsBox(9, 0.1f);
    for (int i = 0; i < rowTriggers; ++i) {
        b2BodyDef def;
        def.position = {0, 3 + 10.0f * static_cast<float>(i)};
        b2FixtureDef fixture;
        fixture.shape = &rowBox;
        fixture.isSensor = true;
        world.CreateBody(&def)->CreateFixture(&fixture);
    }
    b2BodyDef balloonDef;
    balloonDef.type = b2_dynamicBody;
    balloonDef.allowSleep = false;
    b2Body* balloon = world.CreateBody(&balloonDef);
    b2CircleShape body;
    body.m_radius = 0.5f;
    b2FixtureDef bodyFixture;
    bodyFixture.shape = &body;
    bodyFixture.density = 1;
    balloon->CreateFixture(&bodyFixture);
    b2CircleShape nearMiss;
    nearMiss.m_radius = 1.2f;
    b2FixtureDef nearMissFixture;
    nearMissFixture.shape = &nearMiss;
    nearMissFixture.isSensor = true;
    balloon->CreateFixture(&nearMissFixture);
    RawBalloonContacts contacts;
    contacts.balloon = balloon;
    world.SetContactListener(&contacts);

    float v = 0, top = 0;
    double due = 0;
    auto begin = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        for (due += frameSeconds; due >= stepSeconds; due -= stepSeconds) {
            balloon->SetLinearVelocity({0, v});
            world.Step(static_cast<float>(stepSeconds), 8, 3);
        }
        for (size_t i = 0; i < obstacles.size(); ++i) {
            b2Body* o = obstacles[i];
            b2Vec2 p = o->GetPosition();
            p.x += ((i / 5) % 2 == 0 ? 3.0f : -3.0f) * static_cast<float>(frameSeconds);
            if (std::abs(p.x) > 12.5f) p.x = 0;
            o->SetTransform(p, 0);
        }
        v = frame % 120 < 70 ? std::min(6.0f, v + 0.1f) : std::max(0.0f, v - 0.1f);
        top = std::max(top, balloon->GetPosition().y);
    }
    std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - begin;
    return {spent.count() / frames, contacts.count, top};
}

int runWorkload() {
    // The fast headless setup: offscreen video with the software renderer, no audio device.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    // The two runs taken in turns, the quickest of each kept: a moment of load on the machine
    // then weighs on neither side alone.
    Figures raw{1e9, 0, 0}, logic{1e9, 0, 0};
    for (int round = 0; round < rounds; ++round) {
        if (Figures f = runRawCourse(); f.msPerFrame < raw.msPerFrame) raw = f;
        if (Figures f = runCourse(false); f.msPerFrame < logic.msPerFrame) logic = f;
    }
    Figures whole = runCourse(true);
    double ratio = logic.msPerFrame / raw.msPerFrame;
    std::printf("course: update+physics %.4f ms/frame (goal < 0.25)\n", logic.msPerFrame);
    std::printf("course: Box2D alone %.4f ms/frame, %lld trigger entries on the balloon, highest y %.1f\n",
                raw.msPerFrame, raw.contacts, raw.balloonTop);
    std::printf("course: update+physics / Box2D alone %.2f (goal <= %.2f)\n", ratio, allowedRatio);
    std::printf("course: whole frame with drawing at 540x960 %.4f ms/frame (goal < 1.5)\n", whole.msPerFrame);
    std::printf("course: %lld trigger entries on the balloon, highest y %.1f, %d frames\n", logic.contacts,
                logic.balloonTop, frames);
    if (ratio > allowedRatio) {
        std::fprintf(stderr, "course: FAILED: update+physics takes %.2f times as long as Box2D alone (at most %.2f)\n",
                     ratio, allowedRatio);
        return 1;
    }
    return 0;
}

RegisterWorkload course("course", "500 moving trigger obstacles, a balloon body, 6,000 frames", runWorkload);

} // namespace
} // namespace updraft::bench
