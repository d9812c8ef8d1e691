/*
 * Turns the touch into the balloon's climb and carries it through death. Each frame of a run,
 * update reads the press and release into move, raises or lowers velocity by one step and drives
 * the glows; fixedUpdate then hands that velocity to the rigid body. An obstacle contact or the
 * death zone calls die, which sets dead; from then on update holds the balloon still and, after a
 * short delay, freezes the world. The trail methods share trailTime, the full length of the line
 * trail, because the renderer's own time is changed as the trail is laid and faded.
 */
#include "Balloon.h"

#include "analytics/MyAnalyticsManager.h"
#include "course/NearMissDetector.h"
#include "course/SpawnPoint.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/WorldText.h"
#include "run/AchievementManager.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "run/SoundManager.h"

#include <string>

namespace updraft {

namespace {

// Adds the same amount to each axis, so a glow with unequal axes keeps their differences, not
// their proportions. A negative delta shrinks it.
void growUniformly(GameObject* glow, float delta) {
    if (!glow) return;
    Vec3 s = glow->transform().localScale();
    glow->transform().setLocalScale({s.x + delta, s.y + delta, s.z + delta});
}

// The x axis stands for the whole glow's size; an absent glow reads as 0.
float scaleX(GameObject* glow) { return glow ? glow->transform().localScale().x : 0; }

} // namespace

void Balloon::start() {
    if (longPress) longPress->setSortingOrder(longPressSortingOrder);
    rg = gameObject().getComponent<RigidBody2D>();
    // The full length is remembered here because stopTrail counts the renderer's time down and die
    // sets it to 0.
    trailTime = trail ? trail->time : 0;
    time = 0;
    move = false;
    dead = false;
    // The scales the scene gave the glows are the sizes lightControl shrinks them back towards
    // after a release.
    if (bigGlow) initLightRange = bigGlow->transform().localScale();
    if (smallGlow) initSmallLightRange = smallGlow->transform().localScale();
}

void Balloon::update() {
    GameManager* game = GameManager::Instance;
    if (!game || !game->playing) return;
    // The burner's speed steps by the frame: a finger held through a pause must not gather it.
    if (game->pausedAway()) return;
    if (Input::pointerDown()) {
        move = true;
        if (SoundManager::Instance) SoundManager::Instance->playHotAir();
        if (game->achievements) game->achievements->countPressedTime();
    }
    if (Input::pointerUp()) {
        move = false;
        if (game->achievements) game->achievements->endLongPressCount();
        if (SoundManager::Instance) SoundManager::Instance->stopHotAir();
    }
    // The touch is read before this branch, so a release after death still clears move and stops
    // the burner sound. Velocity goes to 0 for fixedUpdate, and gravity is switched off so that
    // the body does not sink during the end step.
    if (dead) {
        velocity = 0;
        if (rg) {
            rg->setGravityScale(0);
            rg->setAngularVelocity(0);
        }
        if (particles) particles->setActive(true);
        // This branch runs on each frame of the delay; the flag keeps those frames from starting a
        // routine each.
        if (!endStepWaiting) {
            endStepWaiting = true;
            // The end step: a quarter second of game time, then the world freezes.
            startRoutine([](Balloon& self) -> Routine {
                co_await waitSeconds(endDelaySeconds);
                Time::setTimeScale(0);
                self.endStepWaiting = false;
            }(*this));
        }
        return;
    }
    MyAnalyticsManager* analytics = MyAnalyticsManager::Instance;
    bool recording = analytics && analytics->on;
    if (move) {
        // time is the length of the current press and returns to 0 once the finger is up;
        // pressTime measures the same press for the analytics and grows only while they record.
        time += static_cast<float>(Time::deltaTime());
        if (recording) pressTime += static_cast<float>(Time::deltaTime());
        lightControl(true);
    } else {
        lightControl(false);
        time = 0;
        if (recording) {
            analytics->setPressTime(pressTime);
            pressTime = 0;
        }
    }
    // Steps are per frame, not per second.
    float step = game->getBalloonSpeed() * velocityStepFactor;
    if (move) {
        // The cap is tested before the step is added, so the speed can pass it by less than one
        // step: with a balloonSpeed of 2 the step is about 0.1, and under a cap of 5 a speed of
        // 4.95 still rises to 5.05. Without a current level both step and cap are 0 and the
        // balloon gains no speed.
        if (velocity < velocityCapFactor * game->getBalloonMaxVelocity()) velocity += step;
        if (velocity <= 0) velocity = 0;
    } else {
        // The speed decays by the same step it grew by. The next line catches the overshoot, 0.05
        // less 0.1 giving 0 rather than -0.05, so velocity is not the source of any downward
        // motion.
        if (velocity > 0) velocity -= step;
        if (velocity <= 0) velocity = 0;
    }
}

// Replaces the body's whole velocity: sideways motion is held at 0, and falling speed gained from
// gravity does not build up from one physics step to the next.
void Balloon::fixedUpdate() {
    if (rg) rg->setVelocity({0, velocity});
}

// The test of dead makes the first contact the only one that counts. die comes before gameOver, so
// the death zone, which ignores a dead balloon, cannot end the run again; the analytics get the
// score and time before gameOver runs.
void Balloon::onCollisionEnter2D(Collision2D& collision) {
    if (!collision.collider || collision.collider->tag() != "Obstacle" || dead) return;
    die();
    if (SoundManager::Instance) SoundManager::Instance->playCrash();
    GameManager* game = GameManager::Instance;
    // The obstacle's collider sits on its skin, a child of the obstacle, whose parent is the
    // spawn point that placed it.
    if (MyAnalyticsManager* analytics = MyAnalyticsManager::Instance; analytics && game)
        if (auto* spawnPoint = collision.collider->gameObject().getComponentInParent<SpawnPoint>())
            analytics->setDeath(spawnPoint->myObstacleName, spawnPoint->myPattern, game->score, game->time);
    if (game) game->gameOver();
}

void Balloon::animateBalloon() {
    if (balloonAnimator) balloonAnimator->setEnabled(true);
}

// Reached from an obstacle contact and from the death zone; a second call returns at the test of
// dead. A fade left running by stopTrail is ended first, so that the trail's final state is set
// here alone.
void Balloon::die() {
    stopRoutine("TurnOffTrail");
    if (dead) return;
    dead = true;
    if (nearMissDetector) nearMissDetector->hideText();
    // The burner sound lives on the persistent sound player: a finger still down at death
    // would otherwise keep it hissing through the game-over screen and the next load.
    if (move && SoundManager::Instance) SoundManager::Instance->stopHotAir();
    if (GameManager* game = GameManager::Instance) {
        if (game->achievements) game->achievements->endLongPressCount();
        if (game->canvas) game->canvas->startFlicker();
    }
    if (trail) {
        trail->time = 0;
        trail->setEnabled(false);
    }
}

// Puts the multiplier on the badge, 3 as "x3", and pulses the gem counter with it.
void Balloon::showLongPress(int32_t multiplier) {
    if (longPressContainer) longPressContainer->setActive(true);
    if (longPress) {
        std::string badge = std::to_string(multiplier);
        badge.insert(badge.begin(), 'x'); // (GCC 12 warns falsely on "x" + std::to_string)
        longPress->setText(badge);
    }
    if (GameManager::Instance && GameManager::Instance->canvas) GameManager::Instance->canvas->animateGems();
}

void Balloon::hideLongPress() {
    if (longPressContainer) longPressContainer->setActive(false);
    if (longPress) longPress->setText("");
}

void Balloon::startTrail() {
    if (dead) return;
    if (isTrailRenderer) {
        if (!trail) return;
        GameManager* game = GameManager::Instance;
        int32_t m = game && game->achievements ? game->achievements->pressedScoreMultiplier : 1;
        // Multipliers 1, 2 and 3 lay a quarter, half and three quarters of the full length, and 4
        // or more all of it: a trailTime of 2 gives 0.5, 1, 1.5 and then 2 seconds.
        trail->time = m <= 3 ? trailTime * static_cast<float>(m) * 0.25f : trailTime;
        trail->setEnabled(true);
    } else if (particleObject && !particleObject->isPlaying()) {
        particleObject->play();
    }
}

void Balloon::stopTrail() {
    if (dead) return;
    // The routine is started under a name so that die can stop it halfway through a fade.
    startRoutine(
        [](Balloon& self) -> Routine {
            if (!self.isTrailRenderer) {
                if (self.particleObject && self.particleObject->isPlaying()) self.particleObject->stop();
                co_return;
            }
            // The fade goes by frames, not seconds: a trail of 0.5 seconds takes about 50 frames.
            // The renderer is switched off only once nothing is left of it.
            while (self.trail && self.trail->time > 0) {
                self.trail->time -= trailFadeStep;
                co_await nextFrame();
            }
            if (self.trail) self.trail->setEnabled(false);
        }(*this),
        "TurnOffTrail");
}

// Hides every skin before showing the first one with the name, so at most one entry is switched
// on; an unknown name leaves them all hidden.
void Balloon::setSkin(const std::string& skinName) {
    for (auto& entry : skins)
        if (entry.skin) entry.skin->setActive(false);
    for (auto& entry : skins)
        if (entry.skinName == skinName) {
            if (entry.skin) entry.skin->setActive(true);
            return;
        }
}

void Balloon::setTrail(const std::string& trailName) {
    for (auto& entry : trails)
        if (entry.trail) entry.trail->setActive(false);
    for (auto& entry : trails)
        if (entry.trailName == trailName) {
            if (!entry.trail) return;
            entry.trail->setActive(true);
            // This flag decides whether startTrail and stopTrail work on trail or on
            // particleObject; the pointer of the other kind keeps its old value. An unknown name
            // changes neither the flag nor the pointers.
            isTrailRenderer = entry.isTrailRender;
            if (isTrailRenderer) {
                // A renderer whose time is 0, as die leaves it, does not overwrite trailTime;
                // otherwise later runs would lay a trail of no length.
                trail = entry.trail->getComponent<TrailRenderer>();
                // A trail chosen in the store after start: the next run lays it at its own length.
                if (trail && trail->time > 0) trailTime = trail->time;
            } else
                particleObject = entry.trail->getComponent<ParticleSystem>();
            return;
        }
}

// Called by update once a frame, so all its steps are per frame. Without a game manager the speed
// and size limit are 0 and the glows keep their size.
void Balloon::lightControl(bool lightOn) {
    GameManager* game = GameManager::Instance;
    float g = game ? game->getGlowSpeed() : 0;
    float maxSize = game ? game->getGlowMaxSize() : 0;
    if (lightOn) {
        // With a glowMaxSize of 2 the big glow stops growing once past 6, and the small one at 3.
        // The early return also skips the small glow and the flame, whose burning values stay as
        // earlier frames set them.
        if (scaleX(bigGlow) > 3 * maxSize) return;
        growUniformly(bigGlow, glowStepBase * 2.5f * g);
        if (scaleX(smallGlow) < 6 * maxSize * 0.25f) growUniformly(smallGlow, glowStepBase * g / 4);
        if (fireParticles) {
            fireParticles->main.startLifetime = flameBurningLifetime;
            fireParticles->main.startSpeed = flameBurningSpeed;
        }
        return;
    }
    if (fireParticles) {
        fireParticles->main.startLifetime = flameRestLifetime;
        fireParticles->main.startSpeed = flameRestSpeed;
    }
    // Shrinks slightly faster than it grew, about 0.0027 against 0.0025 times the glow speed. The
    // size is tested before the step, so it can end less than one step below its starting scale.
    if (scaleX(bigGlow) > initLightRange.x) growUniformly(bigGlow, -(glowStepBase * 4 * g / 1.5f));
    if (smallGlow) {
        float small = scaleX(smallGlow);
        // Above twice its starting scale the small glow shrinks faster, below that slower: from a
        // start of 1, a scale of 2.5 takes the first branch and 1.8 the second.
        if (small / 2 > initSmallLightRange.x)
            growUniformly(smallGlow, -(glowStepBase * g / 6));
        else if (small > initSmallLightRange.x)
            growUniformly(smallGlow, -(glowStepBase * g / 7.5f));
    }
}

} // namespace updraft
