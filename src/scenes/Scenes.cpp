#include "Scenes.h"

#include "platform/core/Scene.h"
#include "scenes/EffectsDemo.h"

namespace updraft {

void registerGameContent() {
    // The boot scene: the splash and the sign-in live here once the boot flow exists.
    SceneManager::registerScene("Boot", [](Scene&) {});
    SceneManager::registerScene("EffectsDemo", buildEffectsDemo);
}

} // namespace updraft
