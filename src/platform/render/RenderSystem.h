#pragma once

#include "platform/core/Engine.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace updraft {

class DrawContext;

// Draws each frame (the engine's render step, after lateUpdate) and keeps renderers'
// visibility. The frame is a list of passes run in ascending order: the world pass
// (worldPassOrder: every enabled camera by depth clears its viewport and draws the renderers
// it sees) and then whatever other modules register, such as the UI (uiPassOrder).
// Visibility is kept even with no display open (headless runs and tests); drawing needs one.
//
// The engine owns it (Engine::ownedSystem<RenderSystem>(), called by App and the test harness).
class RenderSystem : public EngineSystem {
public:
    static constexpr int worldPassOrder = 0;
    static constexpr int uiPassOrder = 1000;

    using Pass = std::function<void(DrawContext&)>;
    // Adds (or replaces) a pass by name, for every render system of the process; passes of
    // equal order run in the order they were added.
    static void addPass(std::string name, int order, Pass pass);
    static void removePass(std::string_view name);

    RenderSystem();
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The render system that exists, or null.
    static RenderSystem* current() { return instance; }

    // Writes a PNG of what has been drawn so far this frame (call it after Engine::frame and
    // before the display presents); false (and a log line) on failure.
    static bool saveScreenshot(const std::filesystem::path& file);

    // Frames drawn into a display.
    uint64_t framesDrawn() const { return drawn; }
    // Off: frames keep visibility but draw nothing (a headless run draws only what it pictures).
    void setDrawing(bool on) { drawing = on; }

    void render() override;
    int renderOrder() const override { return worldPassOrder; }

    // Updates visibility and calls the visibility callbacks (part of render()).
    static void updateVisibility();

private:
    static void drawWorld(DrawContext& context);

    static inline RenderSystem* instance = nullptr;
    uint64_t drawn = 0;
    bool drawing = true;
};

} // namespace updraft
