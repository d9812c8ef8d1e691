#pragma once

#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"

#include <memory>
#include <vector>

namespace updraft {

// Advances every tween at the start of each frame (after input, before the fixed steps), so
// that the frame's components see this frame's tweened values. The engine owns it
// (Engine::ownedSystem<TweenSystem>()); the first tween made creates it.
class TweenSystem : public EngineSystem {
public:
    ~TweenSystem() override;
    static TweenSystem& get();

    void add(std::shared_ptr<TweenState> tween);
    void beginFrame() override;
    size_t size() const { return running.size() + added.size(); }
    std::vector<std::shared_ptr<TweenState>>& all() { return running; }
    std::vector<std::shared_ptr<TweenState>>& pending() { return added; }

private:
    std::vector<std::shared_ptr<TweenState>> running;
    std::vector<std::shared_ptr<TweenState>> added; // made during this frame's callbacks
};

} // namespace updraft
