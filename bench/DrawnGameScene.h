#pragma once

#include "platform/core/Engine.h"
#include "platform/render/Display.h"

#include <memory>
#include <string>

namespace updraft::bench {

// The real game scene ("Game3") drawn into an offscreen 1080 x 1920 display, with a fresh data
// folder of its own under the temporary folder, five frames in. flush() makes SDL's software
// rasteriser fill the queued draws' pixels, which the menu and store cases keep out of their
// timing (a phone's GPU does that work).
class DrawnGameScene {
public:
    explicit DrawnGameScene(const std::string& dataFolderName);

    void frame() { engine->frame(1.0 / 60.0); }
    void flush();
    void frames(int count);

private:
    std::unique_ptr<Display> display;
    std::unique_ptr<Engine> engine;
};

} // namespace updraft::bench
