#include "Scenes.h"

#include "UiGallery.h"

#include "platform/core/Scene.h"

namespace updraft {

void registerGameContent() {
    // The boot scene: the splash and the sign-in live here once the boot flow exists.
    SceneManager::registerScene("Boot", [](Scene&) {});
    SceneManager::registerScene("UiGallery", buildUiGallery);
}

} // namespace updraft
