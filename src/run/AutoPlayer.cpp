#include "AutoPlayer.h"

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "run/AchievementManager.h"
#include "run/Balloon.h"
#include "run/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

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
           ",\"ending\":\"" + ending + "\"}";
}

void AutoPlayer::awake() { claimInstance(); }

void AutoPlayer::setHeld(bool held) {
    if (held == holding) return;
    holding = held;
    Vec2 centre = Input::screenSize() * 0.5f;
    Input::push({held ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp, PointerSource::Script, centre});
}

bool AutoPlayer::shouldHold(float balloonX, float balloonBottom, float balloonTop, float rise) const {
    // Keep climbing while the balloon could still stop short of the next row, or when that row
    // leaves the balloon's column free for the whole time it takes to climb through it
    // (each obstacle's sweep predicted from its speed).
    const float deceleration = 60.0f * stepPerFrame;
    auto stoppingDistance = [&](float v) { return deceleration > 0 ? v * v / (2 * deceleration) : 0.0f; };
    std::vector<Rect> nextRow;
    float rowBottom = 1e9f;
    std::vector<std::pair<Rect, float>> candidates;
    for (Collider2D* c : Engine::current().findObjectsOfType<Collider2D>()) {
        if (c->isTrigger() || c->tag() != "Obstacle") continue;
        Rect b = c->bounds();
        if (b.y + b.height < balloonBottom) continue; // passed
        float vx = 0;
        if (auto it = speedX.find(c); it != speedX.end()) vx = it->second;
        candidates.push_back({b, vx});
        rowBottom = std::min(rowBottom, b.y);
    }
    if (rowBottom > balloonTop + 30) return true;
    const float gap = rowBottom - balloonTop;
    if (gap > stoppingDistance(rise + 2 * stepPerFrame) + lookAhead) return true;
    // Through the next row: from now (or when its bottom is reached) until the balloon's bottom
    // has cleared its top, climbing at no less than a cautious speed.
    const float speed = std::max(rise, 1.5f);
    for (const auto& [b, vx] : candidates) {
        if (b.y > rowBottom + 1.5f) continue; // a later row
        float enter = std::max(0.0f, (b.y - balloonTop) / speed);
        float leave = std::max(enter, (b.y + b.height - balloonBottom) / speed) + 0.2f;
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

    // Track each obstacle's sideways speed from frame to frame.
    if (Time::deltaTime() > 0) {
        std::unordered_map<const Collider2D*, float> seen;
        for (Collider2D* c : Engine::current().findObjectsOfType<Collider2D>()) {
            if (c->tag() != "Obstacle") continue;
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
            if (Log::isDebugEnabled()) {
                Vec3 p = balloon.transform().position();
                std::string near;
                for (Collider2D* c : Engine::current().findObjectsOfType<Collider2D>()) {
                    if (c->tag() != "Obstacle") continue;
                    Rect b = c->bounds();
                    if (std::abs(b.y + b.height / 2 - p.y) > 3) continue;
                    near += " [" + std::to_string(b.x) + ".." + std::to_string(b.x + b.width) + " x " +
                            std::to_string(b.y) + ".." + std::to_string(b.y + b.height) + "]";
                }
                logDebug("bot: died at y " + std::to_string(p.y) + " rising " + std::to_string(balloon.velocity) +
                         (holding ? " holding" : " coasting") + "; obstacles near:" + near);
            }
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
    setHeld(shouldHold(p.x, p.y - balloonBelow, p.y + balloonAbove, balloon.velocity));
}

} // namespace updraft
