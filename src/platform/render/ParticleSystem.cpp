/*
 * Simulates and draws particles held in one vector. Each update ages and moves the living ones,
 * removes the expired, then emits new ones from the bursts and the steady rate, both through
 * emit() and spawn(). Positions are stored relative to origin(), and worldBounds() and draw() add
 * the same origin back, so the three must agree.
 */
#include "ParticleSystem.h"

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace updraft {

void ParticleSystem::onEnable() {
    Renderer::onEnable();
    if (main.playOnAwake) play();
}

void ParticleSystem::play() {
    // A call while playing does not restart the cycle. After stop() the cycle starts from zero,
    // but particles still alive are kept.
    if (playing) return;
    playing = true;
    cycleTime = 0;
    emissionDebt = 0;
    nextBurst = 0;
}

void ParticleSystem::stop() { playing = false; }

void ParticleSystem::clear() {
    playing = false;
    particles.clear();
}

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) spawn();
}

void ParticleSystem::spawn() {
    if (static_cast<int>(particles.size()) >= main.maxParticles) return;
    const Transform& t = transform();
    // Angle 0 points along +x, so 90 turns the cone's middle to the object's up. With no rotation
    // and a shape angle of 25, directions span 65 to 115 degrees.
    float angle = (t.rotation() + 90 + Random::range(-shape.angle, shape.angle)) * degToRad;
    Vec2 direction{std::cos(angle), std::sin(angle)};
    Vec2 at = t.position().xy() - origin();
    if (shape.radius > 0) {
        // The square root spreads starts evenly over the disc; without it they would crowd the
        // centre. A random 0.25 gives half the radius, and that inner half holds a quarter of the
        // area.
        float r = shape.radius * std::sqrt(Random::value()), a = Random::range(0.0f, 360.0f) * degToRad;
        at += Vec2{std::cos(a), std::sin(a)} * r;
    }
    float scale = std::fabs(t.lossyScale().x);
    particles.push_back(
        {at, direction * main.startSpeed, 0, main.startLifetime, main.startSize * scale, main.startColor});
}

void ParticleSystem::update() {
    float dt = static_cast<float>(main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    if (dt <= 0) return;
    Vec2 gravity{0, -9.81f * main.gravityModifier};
    for (Particle& p : particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // The expired go before anything is emitted, which frees their places under maxParticles in
    // the same frame.
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing) return;

    cycleTime += dt;
    while (nextBurst < bursts.size() && bursts[nextBurst].time <= cycleTime) emit(bursts[nextBurst++].count);
    // The fraction is carried over: at 10 a second and frames of 0.04 s the debt grows by 0.4, so
    // the third frame reaches 1.2, emits one and keeps 0.2.
    emissionDebt += rateOverTime * dt;
    int due = static_cast<int>(emissionDebt);
    emissionDebt -= static_cast<float>(due);
    emit(due);
    if (cycleTime >= main.duration) {
        if (main.looping) {
            // Keeps the overshoot so that cycles do not drift: 5.02 s with a duration of 5 goes on
            // from 0.02.
            cycleTime -= main.duration;
            nextBurst = 0;
        } else {
            playing = false;
        }
    }
}

Vec2 ParticleSystem::origin() const {
    return main.simulationSpace == Space::Local ? transform().position().xy() : Vec2{};
}

Rect ParticleSystem::worldBounds() const {
    Vec2 at = transform().position().xy(), from = origin();
    float minX = at.x, maxX = at.x, minY = at.y, maxY = at.y;
    for (const Particle& p : particles) {
        // Takes the largest size of the whole life, so the box may exceed the picture but does not
        // cut it.
        float half = p.size * std::max(1.0f, endSizeFactor) / 2;
        Vec2 world = from + p.position;
        minX = std::min(minX, world.x - half);
        maxX = std::max(maxX, world.x + half);
        minY = std::min(minY, world.y - half);
        maxY = std::max(maxY, world.y + half);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void ParticleSystem::draw(DrawContext& context, const WorldView& view) {
    if (particles.empty()) return;
    std::shared_ptr<Texture> picture =
        material() && material()->texture() ? material()->texture() : Texture::softCircle();
    Color tint = materialTint();
    PixelRect whole{0, 0, picture->width(), picture->height()};
    Vec2 from = origin();
    for (const Particle& p : particles) {
        float life = p.lifetime > 0 ? p.age / p.lifetime : 1;
        float size = p.size * lerp(1, endSizeFactor, life) * view.pixelsPerUnit;
        Color c = p.color * tint;
        c.a *= lerp(1, endAlphaFactor, life);
        Vec2 centre = view.toScreen(from + p.position);
        context.image(*picture, whole, {centre.x - size / 2, centre.y - size / 2, size, size}, c, blendMode());
    }
}

} // namespace updraft
