#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "player/CosmeticBindings.h"

#include <string>
#include <vector>

namespace updraft {

class Animator;
class GameObject;
class NearMissDetector;
class ParticleSystem;
class RigidBody2D;
class TrailRenderer;
class WorldText;

// The player's hot-air balloon. Holding the touch heats it: it gains upward speed by a fixed
// step per frame and its glows grow; releasing lets the speed decay and gravity take it down.
// Touching an obstacle kills it.
class Balloon : public Component, public Skin, public Trail {
public:
    static constexpr float velocityStepFactor = 0.049999997f; // x the level's balloonSpeed, per frame
    static constexpr float velocityCapFactor = 10;            // x the level's maxVelocity
    static constexpr double endDelaySeconds = 0.25;
    static constexpr float glowStepBase = 0.001f; // a glow's step per frame, before the level's glowSpeed
    // The burner flame's start lifetime and start speed, at rest and while the touch is held.
    static constexpr float flameRestLifetime = 0.19f;
    static constexpr float flameRestSpeed = 1.2f;
    static constexpr float flameBurningLifetime = 0.25f;
    static constexpr float flameBurningSpeed = 0.5f;
    static constexpr float trailFadeStep = 0.01f;      // seconds of line trail taken off per frame
    static constexpr int longPressSortingOrder = 1000; // the badge's text, drawn over the scene
    static constexpr float bodyRadius = 0.6f;          // the balloon's solid circle (the scene's)

    float time = 0;
    GameObject* particles = nullptr;
    ParticleSystem* fireParticles = nullptr;
    NearMissDetector* nearMissDetector = nullptr;
    bool move = false;
    bool dead = false;
    RigidBody2D* rg = nullptr;
    float velocity = 0;
    Animator* balloonAnimator = nullptr;
    GameObject* longPressContainer = nullptr;
    WorldText* longPress = nullptr;
    float pressTime = 0;
    GameObject* bigGlow = nullptr;
    GameObject* smallGlow = nullptr;
    Vec3 initLightRange;
    Vec3 initSmallLightRange;
    bool isTrailRenderer = true;
    TrailRenderer* trail = nullptr;
    ParticleSystem* particleObject = nullptr;
    float trailTime = 0;
    std::vector<SkinData> skins;
    std::vector<TrailData> trails;

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onCollisionEnter2D(Collision2D& collision) override;

    void animateBalloon();
    void die();
    void showLongPress(int32_t multiplier);
    void hideLongPress();
    void startTrail();
    void stopTrail();
    void setSkin(const std::string& skinName) override;
    void setTrail(const std::string& trailName) override;
    void lightControl(bool lightOn);

private:
    bool endStepWaiting = false;
};

} // namespace updraft
