#include "AutoPlayer.h"

#include "course/NearMissDetector.h"
#include "course/Obstacle.h"
#include "course/Part.h"
#include "course/PartsManager.h"
#include "course/SpawnPoint.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "run/AchievementManager.h"
#include "run/Balloon.h"
#include "run/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace updraft {

namespace {

std::string jsonNumber(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

} // namespace

std::string AutoPlayResult::toJson() const {
    return "{\"score\":" + std::to_string(score) + ",\"gems\":" + std::to_string(gems) +
           ",\"rows\":" + std::to_string(rows) + ",\"level\":" + std::to_string(level) +
           ",\"seconds\":" + jsonNumber(seconds) + ",\"multiplier\":" + std::to_string(multiplier) +
           ",\"nearMisses\":" + std::to_string(nearMisses) + ",\"ending\":\"" + ending + "\"}";
}

void AutoPlayer::awake() { claimInstance(); }

void AutoPlayer::setHeld(bool held) {
    if (held == holding) return;
    holding = held;
    Vec2 centre = Input::screenSize() * 0.5f;
    Input::push({held ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp, PointerSource::Script, centre});
}

// The colliders of the course's obstacles that take part in physics now, read from the rows
// of the sections: a scan of every component of the scene would also walk the parked pool.
std::vector<Collider2D*> AutoPlayer::obstacleColliders() {
    std::vector<Collider2D*> found;
    GameManager* game = GameManager::Instance;
    if (!game || !game->partsManager) return found;
    for (GameObject* section : game->partsManager->parts) {
        Part* part = section ? section->getComponent<Part>() : nullptr;
        if (!part) continue;
        for (const Ref<SpawnPoint>& row : part->spawnPoints) {
            if (!row) continue;
            for (const Ref<Obstacle>& obstacle : row->obstacles) {
                Collider2D* c = obstacle ? obstacle->myCollider : nullptr;
                if (c && !c->isBeingDestroyed() && c->isActiveAndEnabled() && c->tag() == "Obstacle")
                    found.push_back(c);
            }
        }
    }
    return found;
}

bool AutoPlayer::pathAboveIsClear(float balloonX, float balloonBottom, float balloonTop, float rise) const {
    // Rising on, the balloon would meet each obstacle's height during a window of time; the
    // path is clear when no obstacle's predicted sweep covers the balloon's column then. The
    // band reaches past the distance the balloon needs to stop, so letting go is still safe.
    const float speed = std::max(rise, 1.5f);
    const float deceleration = 60.0f * stepPerFrame;
    const float stopping = deceleration > 0 ? rise * rise / (2 * deceleration) : 0;
    const float band = stopping + lookAhead;
    for (Collider2D* c : obstacles) {
        if (c->isTrigger()) continue;
        Rect b = c->bounds();
        if (b.y > balloonTop + band || b.y + b.height < balloonBottom) continue;
        float enter = std::max(0.0f, (b.y - balloonTop) / speed);
        float leave = std::max(enter, (b.y + b.height - balloonBottom) / speed) + 0.15f;
        float vx = 0;
        if (auto it = speedX.find(c); it != speedX.end()) vx = it->second;
        float left = std::min(b.x + vx * enter, b.x + vx * leave);
        float right = std::max(b.x + b.width + vx * enter, b.x + b.width + vx * leave);
        if (right > balloonX - clearance && left < balloonX + clearance) return false;
    }
    return true;
}

void AutoPlayer::finishRun(const std::string& ending) {
    GameManager& game = *GameManager::Instance;
    AutoPlayResult result;
    result.score = static_cast<int64_t>(std::ceil(game.score));
    result.gems = static_cast<int64_t>(std::floor(game.gems));
    result.rows = game.rowCount;
    result.level = game.currentLevel;
    result.seconds = game.time;
    result.multiplier = highestMultiplier;
    if (game.balloon && game.balloon->nearMissDetector) result.nearMisses = game.balloon->nearMissDetector->nearMisses;
    result.ending = ending;
    if (onRunEnded) {
        onRunEnded(result);
    } else {
        std::printf("%s\n", result.toJson().c_str());
        std::fflush(stdout);
    }
    ++finished;
    reported = true;
}

void AutoPlayer::update() {
    GameManager* game = GameManager::Instance;
    if (!game || !game->balloon) return;
    Balloon& balloon = *game->balloon;
    obstacles = obstacleColliders();

    // Track each obstacle's sideways speed from frame to frame.
    if (Time::deltaTime() > 0) {
        std::unordered_map<const Collider2D*, float> seen;
        for (Collider2D* c : obstacles) {
            Rect b = c->bounds();
            float centre = b.x + b.width * 0.5f;
            if (auto it = lastCentreX.find(c); it != lastCentreX.end()) {
                float v = (centre - it->second) / static_cast<float>(Time::deltaTime());
                // Wrapping jumps across the screen; keep the last sane speed then.
                if (std::abs(v) < 30) speedX[c] = v;
            }
            seen[c] = centre;
        }
        lastCentreX = std::move(seen);
    }

    if (!game->playing) {
        reported = false;
        deadSince = -1;
        highestMultiplier = 1;
        // Press play, then touch: the run starts with the touch after the button.
        if (!game->play) {
            setHeld(false);
            game->playButton();
            armFrames = 0;
        } else if (++armFrames >= 2) {
            setHeld(true);
        }
        return;
    }

    if (game->achievements && !reported)
        highestMultiplier = std::max(highestMultiplier, game->achievements->pressedScoreMultiplier);

    if (balloon.dead) {
        setHeld(false);
        if (!reported) {
            bool belowView = false;
            if (Camera* camera = Camera::main())
                belowView = balloon.transform().position().y < camera->viewBounds().y + 0.5f;
            finishRun(belowView ? "deathzone" : "obstacle");
            deadSince = Time::realtimeSinceStartup();
        } else if (Time::realtimeSinceStartup() - deadSince > 1.0) {
            if (finished >= runsWanted)
                Engine::current().requestQuit();
            else
                game->home();
            deadSince = 1e300; // one reload only
        }
        return;
    }

    if (game->time > maxRunSeconds && !reported) {
        setHeld(false);
        finishRun("timeout");
        if (finished >= runsWanted) Engine::current().requestQuit();
        else game->home();
        return;
    }

    Vec3 p = balloon.transform().position();
    stepPerFrame = game->getBalloonSpeed() * Balloon::velocityStepFactor;
    setHeld(pathAboveIsClear(p.x, p.y - balloonBelow, p.y + balloonAbove, balloon.velocity));
}

} // namespace updraft
