#include "Scenes.h"

#include "EffectsDemo.h"
#include "UiGallery.h"

#include "platform/core/Scene.h"

namespace updraft {

void registerGameContent() {
    // The boot scene: the splash and the sign-in live here once the boot flow exists.
    SceneManager::registerScene("Boot", [](Scene&) {});
    SceneManager::registerScene("UiGallery", buildUiGallery);
    SceneManager::registerScene("EffectsDemo", buildEffectsDemo);
}

} // namespace updraft
