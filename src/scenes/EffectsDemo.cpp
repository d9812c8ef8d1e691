/*
 * Builds a small world in code: a camera, clouds, three rows of drifting shapes, a balloon and a
 * line of text. Colour goes through three materials fetched by name, so the objects that share one
 * change together. Two components do the moving, each in its own update: one places the balloon
 * from the clock, the other steps the planes by frame time. Glow, flame and trail are children of
 * the balloon, so they follow it without code of their own.
 */
#include "EffectsDemo.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/WorldText.h"

#include <cmath>

namespace updraft {
namespace {

constexpr Color sky = Color::fromHex(0x8FD3F4);
constexpr Color obstacleColour = Color::fromHex(0x3A4A8C);

// Weaves left and right while it climbs slowly, so that the trail shows its curve.
struct Weave : Component {
    float width = 1.6f;
    float periodSeconds = 2.4f;
    float climbPerSecond = 0.3f;
    float startY = -2;
    void update() override {
        // The position comes from the clock alone and nothing adds up between frames, so a dropped
        // frame cannot bend the path. At t = 0.6 the phase is a quarter turn, which gives x = 1.6
        // and y = -2 + 0.18 = -1.82.
        auto t = static_cast<float>(Time::time());
        float phase = t / periodSeconds * 2 * 3.14159265f;
        transform().setPosition({width * std::sin(phase), startY + climbPerSecond * t, 0});
    }
};

// Planes slide across and wrap around, as the course's rows do.
struct Cross : Component {
    // The sign is the direction: positive flies right, negative left.
    float speed = 1.5f;
    float limit = 4.5f;
    void update() override {
        transform().translate({speed * static_cast<float>(Time::deltaTime()), 0, 0});
        Vec3 p = transform().position();
        // Wrapping from 4.5 to -4.5 is a jump of 9, three times the 3-unit gap between a row's
        // planes, so the row stays evenly spaced.
        if (speed > 0 && p.x > limit) transform().setPosition({-limit, p.y, p.z});
        if (speed < 0 && p.x < -limit) transform().setPosition({limit, p.y, p.z});
    }
};

GameObject& sprite(const char* name, const char* art, Vec3 at, const std::shared_ptr<Material>& material, int order) {
    auto& object = GameObject::create(name);
    object.transform().setPosition(at);
    auto& renderer = object.addComponent<SpriteRenderer>(Sprite::load(art));
    renderer.setMaterial(material);
    renderer.setSortingOrder(order);
    return object;
}

} // namespace

void buildEffectsDemo(Scene&) {
    auto background = Material::shared("Background");
    background->setColor(Color::white());
    auto obstacles = Material::shared("Obstacles");
    obstacles->setColor(obstacleColour);
    auto glow = Material::shared("Glow");
    glow->setColor(Color::fromHex(0xFFB347));
    glow->setBlendMode(BlendMode::Additive);

    auto& cameraObject = GameObject::create("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setPosition({0, 0, -10});
    auto& camera = cameraObject.addComponent<Camera>();
    camera.setOrthographicSize(5);
    camera.setBackgroundColor(sky);

    sprite("Cloud", "art/cloud.png", {-1.5f, 3.2f, 5}, background, -10).transform().setLocalScale({1.4f, 1.4f, 1});
    sprite("Cloud", "art/cloud.png", {2, -3.5f, 5}, background, -10);

    const float rows[] = {-1.0f, 1.5f, 4.0f};
    for (int row = 0; row < 3; ++row)
        for (int slot = 0; slot < 3; ++slot) {
            bool right = row % 2 == 0;
            auto& plane = sprite(row == 1 ? "Hexagon" : "Plane", row == 1 ? "art/hexagon.png" : "art/plane.png",
                                 {-3.0f + 3.0f * static_cast<float>(slot), rows[row], 0}, obstacles, 0);
            if (!right) plane.transform().setLocalScale({-1, 1, 1}); // mirrored, flying left
            plane.addComponent<Cross>().speed = right ? 1.5f : -1.5f;
        }

    auto& balloon = GameObject::create("Balloon");
    balloon.setTag("Player");
    balloon.addComponent<Weave>();
    balloon.addComponent<SpriteRenderer>(Sprite::load("art/balloon.png")).setSortingOrder(10);

    auto& bigGlow = GameObject::create("BigGlow", &balloon.transform());
    bigGlow.transform().setLocalScale({2.2f, 2.2f, 1});
    auto& glowSprite = bigGlow.addComponent<SpriteRenderer>(Sprite::load("art/glow.png"), Color{1, 1, 1, 0.6f});
    glowSprite.setMaterial(glow);
    // One below the balloon's 10, so the glow shines from behind it; the flame at 11 goes in front
    // and the trail at 8 under both.
    glowSprite.setSortingOrder(9);

    auto& flame = GameObject::create("Flame", &balloon.transform());
    flame.transform().setLocalPosition({0, -0.2f, 0});
    auto& fire = flame.addComponent<ParticleSystem>();
    // At 60 particles a second, a life of 0.25 seconds keeps about 15 alive at once.
    fire.main.startLifetime = 0.25f;
    fire.main.startSpeed = 0.5f;
    fire.main.startSize = 0.25f;
    fire.main.startColor = Color::fromHex(0xFFC94A);
    fire.rateOverTime = 60;
    fire.endSizeFactor = 0.3f;
    fire.setMaterial(glow);
    fire.setSortingOrder(11);

    auto& trailObject = GameObject::create("Trail", &balloon.transform());
    trailObject.transform().setLocalPosition({0, -0.55f, 0});
    auto& trail = trailObject.addComponent<TrailRenderer>();
    // Half of the 2.4-second weave, so the trail spans one sweep from side to side.
    trail.time = 1.2f;
    trail.startWidth = 0.3f;
    trail.startColor = Color::fromHex(0xFF5A5F);
    // Nearly the start colour but with alpha 0, so the tail fades out without changing hue.
    trail.endColor = {1, 0.35f, 0.37f, 0};
    trail.setSortingOrder(8);

    auto& message = GameObject::create("Near Miss");
    message.transform().setPosition({0, -4, 0});
    auto& text = message.addComponent<WorldText>("Near Miss", FontFace::TitleHeavy);
    text.setLineHeight(0.8f);
    // The planes' own material, so recolouring the obstacles recolours these words too.
    text.setMaterial(obstacles);
    text.setSortingOrder(1000);
}

} // namespace updraft
