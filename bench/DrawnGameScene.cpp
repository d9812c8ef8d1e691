/*
 * Sets up process-wide settings and content first, then the display, the engine and the first
 * scene, and steps a few frames so that callers start from a drawn scene.
 */
#include "DrawnGameScene.h"

#include "platform/core/Input.h"
#include "platform/core/Settings.h"
#include "platform/render/RenderSystem.h"
#include "scenes/Scenes.h"

#include <SDL.h>

#include <filesystem>

namespace updraft::bench {

DrawnGameScene::DrawnGameScene(const std::string& dataFolderName) {
    auto data = std::filesystem::temp_directory_path() / dataFolderName;
    std::filesystem::remove_all(data);
    Settings::instance().set("data_dir", data.string());
    // Static, so a second scene in the same process does not register the content again.
    static bool registered = false;
    if (!registered) registerGameContent();
    registered = true;
    Display::Options options;
    options.width = 1080;
    options.height = 1920;
    options.offscreen = true;
    display = std::make_unique<Display>(options);
    engine = std::make_unique<Engine>();
    engine->ownedSystem<RenderSystem>();
    engine->loadFirstScene("Game3");
    Input::setScreenSize({1080, 1920});
    frames(5);
}

void DrawnGameScene::flush() { SDL_RenderFlush(display->renderer()); }

void DrawnGameScene::frames(int count) {
    for (int i = 0; i < count; ++i) {
        frame();
        // Flushing after each frame leaves none of these draws queued for a caller's first timed
        // frame.
        flush();
    }
}

} // namespace updraft::bench
