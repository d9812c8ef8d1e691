/*
 * Builds the same kind of course at six sizes, times its frames and turns the smallest and largest
 * figures into a cost per obstacle. runScaling() reads the outlines once and hands them to
 * medianFrameMs(), which registers a scene and starts an engine for each size. The scene's builder
 * calls buildField(), and the small components then keep the bodies and triggers moving while
 * frames are timed. Positions, speeds and outlines follow from the obstacle's index alone, so
 * nothing in the field is random.
 */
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
#include "platform/render/Assets.h"
#include "platform/render/RenderSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// The `scaling` workload: the frame cost (update and physics, no drawing) against the number
// of live obstacles, 25 to 800, built as the game builds them: kinematic bodies with the
// game's own outlines (12 to 16 corners, from data/obstacle_shapes.json) moved by their
// transforms across the course, a death-zone trigger 40 wide under them, row triggers, and a
// balloon body with its near-miss ring climbing beside them. 600 frames each after 60 to
// settle; the median frame and the cost of each obstacle beyond the first 25.
// Goal: under 8 µs per live obstacle.
namespace updraft::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Drift : Component {
    float speed = 2;
    void update() override {
        Vec3 p = transform().localPosition();
        p.x += speed * static_cast<float>(Time::deltaTime());
        // Past either edge the obstacle returns to the middle, which keeps it on the course for
        // the whole run: from x = 6 at speed 2 it gets to 12.5 after 3.25 s, and a run lasts 11 s.
        if (p.x > 12.5f || p.x < -12.5f) p.x = 0;
        transform().setLocalPosition(p);
    }
};

struct Climb : Component {
    RigidBody2D* body = nullptr;
    void start() override { body = getComponent<RigidBody2D>(); }
    // Set again at each physics step, so that nothing slows the climb for long.
    void fixedUpdate() override { body->setVelocity({0, 3}); }
};

struct FollowBelow : Component {
    // Must be set before the first lateUpdate(), which uses it unchecked; buildField() does so as
    // it adds the component.
    Transform* balloon = nullptr;
    void lateUpdate() override { transform().setPosition({0, balloon->position().y - 8, 0}); }
};

std::vector<std::vector<Vec2>> gameOutlines() {
    std::ifstream in(Assets::path("data/obstacle_shapes.json"));
    auto document = nlohmann::json::parse(in);
    std::vector<std::vector<Vec2>> outlines;
    // The JSON object iterates in key order, so an obstacle's index picks the same outline in
    // every run. A missing "polygon" throws.
    for (const auto& [name, shape] : document.items()) {
        std::vector<Vec2>& outline = outlines.emplace_back();
        for (const auto& corner : shape.at("polygon"))
            outline.push_back({corner[0].get<float>(), corner[1].get<float>()});
    }
    return outlines;
}

// Five obstacles to a row, rows 2.5 apart and drifting in alternate directions: obstacle 7 is in
// row 1, slot 2, at (0, 6.5), moving left.
void buildField(int obstacles, const std::vector<std::vector<Vec2>>& outlines) {
    constexpr float slots[] = {-6, -3, 0, 3, 6};
    for (int i = 0; i < obstacles; ++i) {
        auto& o = GameObject::create("Obstacle");
        o.setTag("Obstacle");
        const int row = i / 5;
        o.transform().setPosition({slots[i % 5], 4 + 2.5f * static_cast<float>(row), 0});
        o.addComponent<RigidBody2D>(BodyType::Kinematic);
        o.addComponent<PolygonCollider2D>(outlines[static_cast<size_t>(i) % outlines.size()]);
        o.addComponent<Drift>().speed = row % 2 == 0 ? 2.0f : -2.0f;
    }
    // One trigger for every fourth row, halfway to the row above: 25 obstacles get 2, at y = 5.25
    // and 15.25, and 800 get 40. The cost per obstacle therefore includes its share of them.
    for (int row = 0; row < (obstacles + 4) / 5; row += 4) {
        auto& t = GameObject::create("Row");
        t.transform().setPosition({0, 5.25f + 2.5f * static_cast<float>(row), 0});
        t.addComponent<BoxCollider2D>(Vec2{18, 0.2f}).setTrigger(true);
    }
    auto& balloon = GameObject::create("Balloon");
    balloon.setTag("Player");
    // Beside the course: obstacle centres turn back at 12.5, while the zone, 40 wide around x = 0,
    // still reaches under the balloon.
    balloon.transform().setPosition({16, 0, 0});
    balloon.addComponent<RigidBody2D>().setGravityScale(0);
    balloon.addComponent<CircleCollider2D>(0.5f);
    balloon.addComponent<Climb>();
    auto& ring = GameObject::create("NearMiss", &balloon.transform());
    ring.addComponent<CircleCollider2D>(1.7f).setTrigger(true);
    auto& zone = GameObject::create("DeathZone");
    zone.addComponent<BoxCollider2D>(Vec2{40, 2}).setTrigger(true);
    zone.addComponent<FollowBelow>().balloon = &balloon.transform();
}

double medianFrameMs(int obstacles, const std::vector<std::vector<Vec2>>& outlines) {
    const std::string name = "Scaling" + std::to_string(obstacles);
    // The builder holds references to this call's arguments, so the scene may be loaded only while
    // the call runs. The count in the name gives each size a scene of its own.
    SceneManager::registerScene(name, [&](Scene&) { buildField(obstacles, outlines); });
    Engine engine;
    engine.ownedSystem<RenderSystem>();
    Input::setScreenSize({540, 960});
    engine.loadFirstScene(name);
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60.0);
    std::vector<double> ms;
    for (int i = 0; i < 600; ++i) {
        auto begin = Clock::now();
        engine.frame(1.0 / 60.0);
        // The time is taken before push_back() runs, so growth of the vector is not counted.
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    std::sort(ms.begin(), ms.end());
    // Of 600 sorted times this is the 301st; a few slow frames hardly move it.
    return ms[ms.size() / 2];
}

int runScaling() {
    const auto outlines = gameOutlines();
    const int counts[] = {25, 50, 100, 200, 400, 800};
    std::vector<double> figures;
    for (int count : counts) {
        figures.push_back(medianFrameMs(count, outlines));
        std::printf("scaling: %3d live obstacles: median frame %.4f ms (update + physics)\n", count, figures.back());
    }
    // Subtracting cancels the cost that does not grow with the obstacles. Medians of 0.10 ms at 25
    // and 3.20 ms at 800, for example, give 3,100 µs over 775 obstacles, or 4 µs each.
    const double perObstacleUs = (figures.back() - figures.front()) * 1000.0 / (counts[5] - counts[0]);
    std::printf("scaling: %.2f us per live obstacle from 25 to 800 (goal: under 8 us)\n", perObstacleUs);
    return 0;
}

RegisterWorkload scaling("scaling", "frame cost against 25 ... 800 live obstacles of the game's shapes", runScaling);

} // namespace
} // namespace updraft::bench
