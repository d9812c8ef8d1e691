#pragma once

#include "platform/render/Renderer.h"

#include <memory>
#include <vector>

namespace updraft {

class Texture;

// Emits small tinted pictures (the material's texture, or a soft disc) from its object's
// position. In local space (the default) particles travel with the object, as a burner flame
// does; in world space they stay where they were emitted, as a particle trail does. Simulated
// in update by game time, so they stand still while the game is frozen.
class ParticleSystem : public Renderer {
public:
    enum class Space { Local, World };

    // The "main module": values every new particle starts with.
    struct Main {
        float duration = 5; // seconds of one emission cycle
        bool looping = true;
        float startLifetime = 1; // seconds
        float startSpeed = 1;    // world units per second
        float startSize = 0.2f;  // world units across
        Color startColor = Color::white();
        float gravityModifier = 0; // times 9.81 world units per second squared, downwards
        int maxParticles = 200;
        bool playOnAwake = true;
        Space simulationSpace = Space::Local;
        bool useUnscaledTime = false; // real time: keeps moving while the game is frozen (menus)
    };
    // Where particles leave: a cone around the object's up direction.
    struct Shape {
        float angle = 25; // half the cone's opening, degrees
        float radius = 0; // particles start anywhere on a disc of this radius
    };
    struct Burst {
        float time = 0; // seconds into the cycle
        int count = 10;
    };

    Main main;
    Shape shape;
    float rateOverTime = 10; // particles a second while playing
    std::vector<Burst> bursts;
    // Over its life a particle's size goes to endSizeFactor times its start size and its
    // colour's alpha to endAlphaFactor times its start alpha.
    float endSizeFactor = 1;
    float endAlphaFactor = 0;

    void play();
    // Stops emitting; particles alive live out their lifetime.
    void stop();
    // Stops emitting and removes every particle.
    void clear();
    // Emission is on (particles still alive after stop() do not count).
    bool isPlaying() const { return playing; }
    // Emits particles at once, playing or not.
    void emit(int count);
    size_t particleCount() const { return particles.size(); }

    // Plays when switched on if playOnAwake (an effect object shown later plays then).
    void onEnable() override;
    void update() override;
    Rect worldBounds() const override;
    void draw(DrawContext& context, const WorldView& view) override;

private:
    struct Particle {
        Vec2 position, velocity; // position: from the object in local space, the world's origin in world space
        float age = 0, lifetime = 1, size = 0.2f;
        Color color;
    };
    void spawn();
    // Where positions are measured from.
    Vec2 origin() const;

    std::vector<Particle> particles;
    bool playing = false;
    float cycleTime = 0;
    float emissionDebt = 0; // fractional particles owed by rateOverTime
    size_t nextBurst = 0;
};

} // namespace updraft
