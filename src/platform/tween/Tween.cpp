/*
 * Makes tweens and controls them through shared state. Each factory reads the target's present
 * value, captures it in a closure and passes that to start(), which registers the state with
 * TweenSystem. The system then holds the state and calls the closure with eased progress each
 * frame, while handles hold weak references and do nothing once it is gone. Killing only sets the
 * finished flag; the system drops finished states at the end of its next frame pass.
 */
#include "Tween.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/tween/TweenState.h"
#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

namespace updraft {
namespace {

// The handle is made before the state is moved into the system, whose list then keeps it alive. A
// negative duration becomes 0, and such a tween goes straight to progress 1 the first time it is
// advanced.
TweenHandle start(Transform& target, float durationSeconds, Ease ease, std::function<void(Transform&, float)> apply) {
    auto state = std::make_shared<TweenState>();
    state->target = Ref<GameObject>(target.gameObject());
    state->duration = std::max(0.0f, durationSeconds);
    state->ease = ease;
    state->apply = std::move(apply);
    TweenHandle handle{state};
    TweenSystem::get().add(std::move(state));
    return handle;
}

} // namespace

// Every curve maps 0 to 0 and 1 to 1. At 0.5 OutQuad gives 0.75; InOutQuad gives 0.125 at 0.25 and
// 0.875 at 0.75, its two halves meeting at 0.5.
float evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> callback) {
    if (auto s = state.lock()) s->completed = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::setRealTime(bool value) {
    if (auto s = state.lock()) s->realTime = value;
    return *this;
}

TweenHandle& TweenHandle::setEase(Ease ease) {
    if (auto s = state.lock()) s->ease = ease;
    return *this;
}

// A finished state can stay in the system's list until the frame pass ends, so a live pointer
// alone does not mean active.
bool TweenHandle::isActive() const {
    auto s = state.lock();
    return s && !s->finished;
}

void TweenHandle::kill(bool complete) {
    auto s = state.lock();
    if (!s || s->finished) return;
    // Set before the callback runs, so a callback that kills this tween again returns at the check
    // above instead of completing twice.
    s->finished = true;
    GameObject* object = s->target.get();
    if (!complete || !object) return;
    // The ease can be skipped here because each curve ends at 1. With the target gone, neither
    // this write nor the callback happens.
    s->apply(object->transform(), 1.0f);
    if (s->completed) s->completed();
}

TweenHandle Tween::shakePosition(Transform& target, float durationSeconds, float strength, int vibrato,
                                 float randomness, bool snapping, bool fadeOut) {
    // The path: one waypoint per move, each an offset from the start, the last one the start.
    int moves = std::max(2, static_cast<int>(static_cast<float>(vibrato) * durationSeconds));
    // For vibrato 10 over 0.5 seconds there are 5 moves and 6 waypoints: zero, four offsets, zero.
    // The minimum of 2 moves guarantees at least one offset.
    std::vector<Vec2> waypoints;
    waypoints.reserve(static_cast<size_t>(moves) + 1);
    waypoints.push_back({});
    float angle = Random::range(0.0f, 360.0f);
    for (int i = 0; i < moves - 1; ++i) {
        if (i > 0) angle = angle - 180 + Random::range(-randomness, randomness);
        // With strength 10 and 5 moves, fading reaches are 10, 8, 6 and 4.
        float reach = fadeOut ? strength * static_cast<float>(moves - i) / static_cast<float>(moves) : strength;
        Vec2 offset{std::cos(angle * degToRad) * reach, std::sin(angle * degToRad) * reach};
        if (snapping) offset = {std::round(offset.x), std::round(offset.y)};
        waypoints.push_back(offset);
    }
    waypoints.push_back({});
    Vec3 origin = target.localPosition();
    auto handle = start(target, durationSeconds, Ease::Linear, [origin, waypoints](Transform& t, float progress) {
        float along = progress * static_cast<float>(waypoints.size() - 1);
        // Progress 0.5 over 6 waypoints gives 2.5: halfway along segment 2. At progress 1 the
        // value is 5, and the limit keeps segment at 4 with f at 1, so the last waypoint is
        // reached without reading past the end.
        auto segment = std::min(static_cast<size_t>(along), waypoints.size() - 2);
        float f = along - static_cast<float>(segment);
        Vec2 a = waypoints[segment], b = waypoints[segment + 1];
        Vec2 offset = a + (b - a) * f;
        t.setLocalPosition({origin.x + offset.x, origin.y + offset.y, origin.z});
    });
    return handle;
}

TweenHandle Tween::scaleTo(Transform& target, Vec3 endValue, float durationSeconds) {
    Vec3 from = target.localScale();
    return start(target, durationSeconds, Ease::OutQuad, [from, endValue](Transform& t, float progress) {
        t.setLocalScale(from + (endValue - from) * progress);
    });
}

TweenHandle Tween::moveTo(Transform& target, Vec3 endValue, float durationSeconds) {
    Vec3 from = target.localPosition();
    return start(target, durationSeconds, Ease::OutQuad, [from, endValue](Transform& t, float progress) {
        t.setLocalPosition(from + (endValue - from) * progress);
    });
}

int Tween::killAll(Transform& target, bool complete) {
    int killed = 0;
    auto& system = TweenSystem::get();
    for (auto* list : {&system.all(), &system.pending()})
        for (size_t i = 0; i < list->size(); ++i) {
            // Copied and indexed because a completion callback may add tweens and make the pending
            // list reallocate. One it starts on this same target is also visited and killed in
            // this call.
            auto s = (*list)[i];
            if (s->finished || s->target.get() != &target.gameObject()) continue;
            TweenHandle(s).kill(complete);
            ++killed;
        }
    return killed;
}

size_t Tween::activeCount() {
    // Without an engine there is no system to ask, so the count is 0.
    if (!Engine::exists()) return 0;
    size_t count = 0;
    auto& system = TweenSystem::get();
    for (auto* list : {&system.all(), &system.pending()})
        for (auto& s : *list) count += s->finished ? 0 : 1;
    return count;
}

} // namespace updraft
