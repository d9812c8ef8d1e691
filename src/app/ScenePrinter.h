#pragma once

#include "platform/core/Engine.h"

namespace updraft {

// Prints "scene NAME" on standard output whenever a scene has been loaded, the first one
// included, so that a script or a test can follow a run's flow (`updraft --print-scenes`).
class ScenePrinter : public EngineSystem {
public:
    void sceneLoaded(Scene& scene) override;
};

} // namespace updraft
