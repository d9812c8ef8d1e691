#pragma once

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace updraft::test {

// A headless engine for tests: its own data folder and preferences, the fake outside services
// (Services::current().as<FakeGameIdentity>() and the like), an empty scene "TestScene" loaded,
// frames stepped with a fixed delta and scripted pointer input.
//
//   EngineHarness h;
//   auto& balloon = h.object("Balloon").addComponent<Balloon>();
//   h.input().pressAtFrame(h.frame() + 1);
//   h.step(30);
class EngineHarness {
public:
    static constexpr double frameDelta = 1.0 / 60.0;

    // Loads `firstScene` (registered beforehand) or the empty "TestScene".
    explicit EngineHarness(const std::string& firstScene = "");
    ~EngineHarness();

    Engine& engine() { return *running; }
    InputScript& input() { return running->inputScript(); }
    // Keeps renderers' visibility every frame; draws too while a display is open (OffscreenDisplay).
    RenderSystem& renderSystem() { return running->ownedSystem<RenderSystem>(); }
    const TempDir& dataDir() const { return data; }

    // Creates an active object in the loaded scene.
    GameObject& object(std::string name, Transform* parent = nullptr);
    void step(int frames = 1, double delta = frameDelta);
    // Steps whole frames until at least `seconds` of real time have passed.
    void stepSeconds(double seconds, double delta = frameDelta);
    // Steps frames until the condition holds; false if it did not within maxFrames.
    template <class Condition>
    bool stepUntil(Condition condition, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            step();
        }
        return condition();
    }
    uint64_t frame() const { return Time::frameCount(); }
    // Requests a load and steps the frame that performs it.
    void loadScene(const std::string& name);

private:
    TempDir data;
    std::unique_ptr<Engine> running;
};

} // namespace updraft::test
