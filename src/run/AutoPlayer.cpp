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
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "rewards/WheelManager.h"
#include "run/AchievementManager.h"
#include "run/Balloon.h"
#include "run/GameManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace updraft {

namespace {

// A fixed value from -1 to 1 for a row at height y: the bot misjudges each row in its own way,
// and the same way every time it looks, as a player does.
float rowJudgement(float y, uint32_t salt) {
    auto h = static_cast<uint32_t>(static_cast<int32_t>(std::lround(y * 4)));
    h = (h ^ salt) * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h & 0xFFFF) / 32767.5f - 1.0f;
}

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

AutoPlayer::Outcome AutoPlayer::simulate(const Plan& plan, int waitFrames, int holdFrames,
                                         const std::vector<Moving>& obstacles, float keep) const {
    // Steps the balloon as Balloon does (a velocity step a frame, one physics step of gravity
    // between resets) and the obstacles along their motion, through the horizon and on until
    // the balloon has lost its speed; the first frame its box (grown by `keep`) meets an
    // obstacle's, else where it comes to rest.
    const int holdEnd = waitFrames + holdFrames;
    const int lastFrame = horizonFrames + 60;
    float v = plan.velocity, y = 0;
    Rect me{};
    int frame = 1;
    for (; frame <= lastFrame; ++frame) {
        const bool hold = frame > waitFrames && frame <= holdEnd;
        if (hold) {
            if (v < plan.cap) v += plan.step;
        } else if (v > 0) {
            v -= plan.step;
        }
        if (v < 0) v = 0;
        y += (v - plan.gravityDrop) / 60.0f;
        const float t = static_cast<float>(frame) / 60.0f;
        me = {plan.box.x - keep, plan.box.y + y - keep, plan.box.width + 2 * keep, plan.box.height + 2 * keep};
        for (const Moving& o : obstacles) {
            if (o.box.y >= me.y + me.height || o.box.y + o.box.height <= me.y) continue;
            const float x = o.box.x + o.vx * t + (t >= o.wrapInSeconds ? o.respawnShift : 0.0f);
            if (x < me.x + me.width && x + o.box.width > me.x) return {frame, y};
        }
        if (frame >= horizonFrames && frame > holdEnd && v <= 0) break;
    }
    // Coming to rest inside a row only waits for its next obstacle.
    for (const Moving& o : obstacles)
        if (o.box.y < me.y + me.height && o.box.y + o.box.height > me.y) return {std::min(frame, lastFrame), y};
    return {0, y};
}

// The course's obstacles, read from the rows of the sections: a scan of every component of
// the scene would also walk the parked pool.
void AutoPlayer::rowObstacles(std::vector<Obstacle*>& found) {
    found.clear();
    GameManager* game = GameManager::Instance;
    if (!game || !game->partsManager) return;
    for (GameObject* section : game->partsManager->parts) {
        Part* part = section ? section->getComponent<Part>() : nullptr;
        if (!part) continue;
        for (const Ref<SpawnPoint>& row : part->spawnPoints) {
            if (!row) continue;
            for (const Ref<Obstacle>& obstacle : row->obstacles)
                if (obstacle && !obstacle->gameObject().isBeingDestroyed() &&
                    obstacle->gameObject().activeInHierarchy())
                    found.push_back(obstacle.get());
        }
    }
}

// The box of an obstacle's outline in the world. Out of every camera's view its collider is
// off, but the bot still knows where it is, as a player who has watched the row does.
std::optional<Rect> AutoPlayer::outlineBox(const Obstacle& obstacle) {
    const auto* outline = dynamic_cast<const PolygonCollider2D*>(obstacle.myCollider);
    if (!outline || outline->isTrigger() || outline->points().empty()) return std::nullopt;
    const Transform& at = outline->transform();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 corner : outline->points()) {
        Vec3 p = at.transformPoint({corner.x + outline->offset().x, corner.y + outline->offset().y, 0});
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

void AutoPlayer::nearbyObstacles(const Plan& plan, std::vector<Moving>& near) const {
    near.clear();
    const GameManager* game = GameManager::Instance;
    for (Obstacle* obstacle : courseObstacles) {
        std::optional<Rect> box = outlineBox(*obstacle);
        if (!box) continue;
        const Rect b = *box;
        if (b.y > plan.box.y + plan.box.height + 14 || b.y + b.height < plan.box.y - 6) continue;
        // Obstacles slide along their own x axis, which the rows keep level, and re-enter from
        // their spawn point (the obstacle's parent) once past the wrap limit on their side.
        // As judged: a little too fast or too slow, a little ahead or behind, row by row.
        const float rowY = obstacle->transform().position().y;
        Moving o{b, obstacle->speed * (1 + speedError * rowJudgement(rowY, 0x9E37u))};
        o.box.x += positionError * rowJudgement(rowY, 0x7F4Au);
        const Transform& root = obstacle->transform();
        const Transform* spawn = root.parent();
        if (game && spawn && o.vx != 0) {
            const float x = root.position().x;
            const float limit = o.vx < 0 ? game->limitXLeft : game->limitXRight;
            const float toLimit = (limit - x) / o.vx;
            if (toLimit >= 0) {
                o.wrapInSeconds = toLimit;
                o.respawnShift = spawn->position().x - limit;
            }
        }
        near.push_back(o);
    }
}

float AutoPlayer::currentMargin() const {
    const GameManager* game = GameManager::Instance;
    const float waited = game ? game->time - waitingSince : 0;
    if (waited <= patienceSeconds) return margin;
    return std::max(boldestMargin, margin - (waited - patienceSeconds) * nerveLossPerSecond);
}

bool AutoPlayer::shouldHold(const Plan& plan) {
    // Plans: wait some frames, hold for some, then let go. The best is clear of every obstacle
    // and comes to rest highest, a little less for every frame it waits and for changing what
    // the finger does, so that the bot does not dither between near-equal plans; failing a
    // clear one, the plan that meets an obstacle latest.
    static constexpr std::array<int, 11> waits{0, 3, 6, 10, 15, 20, 26, 33, 42, 52, 64};
    static constexpr std::array<int, 9> holds{4, 8, 14, 20, 28, 38, 50, 66, 0}; // 0: to the horizon
    static constexpr float waitCost = 0.04f, changeCost = 0.3f;                 // world units
    std::vector<Moving>& near = nearObstacles;
    nearbyObstacles(plan, near);
    const float keep = currentMargin();
    Outcome best{1, -1e9f};
    float bestValue = -1e9f;
    bool bestHolds = false;
    int bestWait = horizonFrames, bestHold = 0;
    auto consider = [&](int wait, int hold) {
        Outcome o = simulate(plan, wait, hold, near, keep);
        const bool holdsNow = wait == 0 && hold > 0;
        const float value = o.restHeight - waitCost * static_cast<float>(wait) - (holdsNow != holding ? changeCost : 0);
        const bool clear = o.contactFrame == 0, bestClear = best.contactFrame == 0;
        const bool better = clear != bestClear ? clear : clear ? value > bestValue : o.contactFrame > best.contactFrame;
        if (!better) return;
        best = o;
        bestValue = value;
        bestHolds = holdsNow;
        bestWait = wait;
        bestHold = hold;
    };
    // The rest of the plan taken a frame ago first: the set of plans is coarse, and a plan
    // that was clear stays so unless the obstacles surprised the bot.
    if (plannedWait > 0)
        consider(plannedWait - 1, plannedHold);
    else if (plannedHold > 1)
        consider(0, plannedHold - 1);
    for (int wait : waits)
        for (int hold : holds) consider(wait, hold == 0 ? std::max(1, horizonFrames - wait) : hold);
    consider(horizonFrames, 0); // letting go for the whole horizon
    plannedWait = bestWait;
    plannedHold = bestHold;
    return bestHolds;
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
    rowObstacles(courseObstacles);

    if (!game->playing && dailyWheelOpen()) {
        setHeld(false);
        return;
    }
    if (!game->playing) {
        reported = false;
        deadSince = -1;
        highestMultiplier = 1;
        bestHeight = -1e9f;
        waitingSince = 0;
        decisions.clear();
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

    if (const float y = balloon.transform().position().y; y > bestHeight + 0.05f) {
        bestHeight = y;
        waitingSince = game->time;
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
                for (Obstacle* obstacle : courseObstacles) {
                    std::optional<Rect> box = outlineBox(*obstacle);
                    if (!box) continue;
                    Rect b = *box;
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
    if (balloon.rg) plan.gravityDrop = 9.81f * balloon.rg->gravityScale() * static_cast<float>(Time::fixedDeltaTime);
    plan.box = balloonBox(balloon);
    // The finger follows the decision a reaction time later.
    decisions.push_back(shouldHold(plan));
    while (static_cast<int>(decisions.size()) > reactionFrames + 1) decisions.pop_front();
    setHeld(decisions.front());
}

} // namespace updraft
