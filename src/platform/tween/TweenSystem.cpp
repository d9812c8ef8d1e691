#include "TweenSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/tween/TweenState.h"

#include <exception>

namespace updraft {

TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::get() { return Engine::current().ownedSystem<TweenSystem>(); }

void TweenSystem::add(std::shared_ptr<TweenState> tween) { added.push_back(std::move(tween)); }

void TweenSystem::beginFrame() {
    // Tweens made by callbacks of this frame start to move in the next one.
    for (auto& tween : added) running.push_back(std::move(tween));
    added.clear();
    double gameDelta = Time::deltaTime(), realDelta = Time::unscaledDeltaTime();
    for (size_t i = 0; i < running.size(); ++i) {
        auto tween = running[i]; // callbacks may add tweens
        if (tween->finished) continue;
        GameObject* object = tween->target.get();
        if (!object) {
            tween->finished = true; // the target is gone, and the tween with it
            continue;
        }
        tween->elapsed += tween->realTime ? realDelta : gameDelta;
        // The clocks count whole nanoseconds: a whole number of frames must meet the duration.
        bool done = tween->elapsed >= tween->duration - 1e-6;
        float progress = done || tween->duration <= 0 ? 1.0f : static_cast<float>(tween->elapsed / tween->duration);
        tween->apply(object->transform(), evaluate(tween->ease, progress));
        if (!done) continue;
        tween->finished = true;
        if (!tween->completed) continue;
        try {
            tween->completed();
        } catch (const std::exception& e) {
            logLine(std::string("tween on \"") + object->name() + "\": completion failed: " + e.what());
        }
    }
    std::erase_if(running, [](const auto& t) { return t->finished; });
}

} // namespace updraft
