#include "AutoPlayer.h"

#include "course/NearMissDetector.h"
#include "course/Obstacle.h"
#include "course/Part.h"
#include "course/PartsManager.h"
#include "course/SpawnPoint.h"
#include "menu/UiManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "rewards/WheelManager.h"
#include "run/AchievementManager.h"
#include "run/Balloon.h"
#include "run/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

namespace updraft {

namespace {

std::string jsonNumber(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// The day's first menu opens the daily wheel; the bot spins it and takes its prize like a
// player. True while the wheel is open.
bool dailyWheelOpen() {
    UiManager* menu = UiManager::Instance;
    if (!menu || !menu->wheelOfFortune || !menu->wheelOfFortune->activeInHierarchy()) return false;
    WheelManager* wheel = menu->wheelOfFortune->getComponent<WheelManager>();
    if (!wheel) return false;
    if (!wheel->spining && !wheel->rewarded) wheel->spin();
    if (wheel->exitButton && wheel->exitButton->activeInHierarchy())
        if (auto* exit = wheel->exitButton->getComponent<Button>()) exit->onClick.invoke();
    return true;
}

} // namespace

std::string AutoPlayResult::toJson() const {
    return "{\"score\":" + std::to_string(score) + ",\"gems\":" + std::to_string(gems) +
           ",\"rows\":" + std::to_string(rows) + ",\"level\":" + std::to_string(level) +
           ",\"seconds\":" + jsonNumber(seconds) + ",\"multiplier\":" + std::to_string(multiplier) +
           ",\"nearMisses\":" + std::to_string(nearMisses) + ",\"ending\":\"" + ending + "\"}";
}

void AutoPlayer::awake() { claimInstance(); }

Rect AutoPlayer::balloonBox(const Balloon& balloon) {
    // The balloon's own solid colliders (not its near-miss trigger).
    Rect box{};
    bool any = false;
    for (auto& component : balloon.gameObject().components()) {
        auto* c = dynamic_cast<Collider2D*>(component.get());
        if (!c || c->isTrigger() || !c->enabled()) continue;
        Rect b = c->bounds();
        if (!any) {
            box = b;
            any = true;
        } else {
            float x0 = std::min(box.x, b.x), y0 = std::min(box.y, b.y);
            float x1 = std::max(box.x + box.width, b.x + b.width), y1 = std::max(box.y + box.height, b.y + b.height);
            box = {x0, y0, x1 - x0, y1 - y0};
        }
    }
    if (!any) {
        Vec3 p = balloon.transform().position();
        const float r = Balloon::bodyRadius;
        box = {p.x - r, p.y - r, 2 * r, 2 * r};
    }
    return box;
}

void AutoPlayer::setHeld(bool held) {
    if (held == holding) return;
    holding = held;
    Vec2 centre = Input::screenSize() * 0.5f;
    Input::push({held ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp, PointerSource::Script, centre});
}

float AutoPlayer::firstContact(const Plan& plan, bool holdFirst, const std::vector<Moving>& obstacles) const {
    // Steps the balloon as Balloon does (a velocity step a frame, one physics step of gravity
    // between resets) and the obstacles along their measured speeds; the time of the first
    // overlap of the balloon's box with an obstacle's, or the horizon when there is none.
    float v = plan.velocity, y = 0;
    for (int frame = 1; frame <= horizonFrames; ++frame) {
        bool hold = holdFirst ? frame <= plan.holdFrames : false;
        if (hold) {
            if (v < plan.cap) v += plan.step;
        } else if (v > 0) {
            v -= plan.step;
        }
        if (v < 0) v = 0;
        y += (v - plan.gravityDrop) / 60.0f;
        float t = static_cast<float>(frame) / 60.0f;
        Rect me{plan.box.x - margin, plan.box.y + y - margin, plan.box.width + 2 * margin,
                plan.box.height + 2 * margin};
        for (const Moving& o : obstacles) {
            Rect b{o.box.x + o.vx * t, o.box.y, o.box.width, o.box.height};
            if (b.x < me.x + me.width && b.x + b.width > me.x && b.y < me.y + me.height && b.y + b.height > me.y)
                return t;
        }
    }
    return static_cast<float>(horizonFrames) / 60.0f;
}

// The colliders of the course's obstacles that take part in physics now, read from the rows
// of the sections: a scan of every component of the scene would also walk the parked pool.
void AutoPlayer::obstacleColliders(std::vector<Collider2D*>& found) {
    found.clear();
    GameManager* game = GameManager::Instance;
    if (!game || !game->partsManager) return;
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
}

const float* AutoPlayer::lastCentreOf(const Collider2D* collider) const {
    auto after = std::upper_bound(lastCentres.begin(), lastCentres.end(), collider,
                                  [](const Collider2D* c, const auto& entry) { return std::less<>{}(c, entry.first); });
    if (after == lastCentres.begin() || std::prev(after)->first != collider) return nullptr;
    return &std::prev(after)->second;
}

bool AutoPlayer::shouldHold(const Plan& plan) {
    std::vector<Moving>& near = nearObstacles;
    near.clear();
    for (Collider2D* c : courseObstacles) {
        if (c->isTrigger()) continue;
        Rect b = c->bounds();
        if (b.y > plan.box.y + plan.box.height + 12 || b.y + b.height < plan.box.y - 4) continue;
        float vx = 0;
        if (auto it = speedX.find(c); it != speedX.end()) vx = it->second;
        near.push_back({b, vx});
    }
    // Holding on now, or letting go: the one that meets nothing sooner wins; holding wins ties,
    // because it climbs.
    float holding = firstContact(plan, true, near);
    float coasting = firstContact(plan, false, near);
    return holding >= coasting;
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
    obstacleColliders(courseObstacles);

    // Track each obstacle's sideways speed from frame to frame.
    if (Time::deltaTime() > 0) {
        centresNow.clear();
        for (Collider2D* c : courseObstacles) {
            Rect b = c->bounds();
            float centre = b.x + b.width * 0.5f;
            if (const float* last = lastCentreOf(c)) {
                float v = (centre - *last) / static_cast<float>(Time::deltaTime());
                // Wrapping jumps across the screen; keep the last sane speed then.
                if (std::abs(v) < 30) speedX[c] = v;
            }
            centresNow.emplace_back(c, centre);
        }
        // Sorted for lastCentreOf (a collider listed twice has the same centre both times).
        std::sort(centresNow.begin(), centresNow.end(),
                  [](const auto& a, const auto& b) { return std::less<>{}(a.first, b.first); });
        lastCentres.swap(centresNow);
    }

    if (!game->playing && dailyWheelOpen()) {
        setHeld(false);
        return;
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
                for (Collider2D* c : courseObstacles) {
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
        if (finished >= runsWanted)
            Engine::current().requestQuit();
        else
            game->home();
        return;
    }

    Plan plan;
    plan.velocity = balloon.velocity;
    plan.step = game->getBalloonSpeed() * Balloon::velocityStepFactor;
    plan.cap = Balloon::velocityCapFactor * game->getBalloonMaxVelocity();
    plan.holdFrames = horizonFrames;
    if (balloon.rg) plan.gravityDrop = 9.81f * balloon.rg->gravityScale() * static_cast<float>(Time::fixedDeltaTime);
    plan.box = balloonBox(balloon);
    setHeld(shouldHold(plan));
}

} // namespace updraft
