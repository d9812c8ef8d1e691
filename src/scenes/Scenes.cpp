#include "Scenes.h"

#include "EffectsDemo.h"
#include "Game3.h"
#include "UiGallery.h"

#include "boot/BootHandOver.h"
#include "course/ObstaclePrefabs.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace updraft {

void registerGameContent() {
    // The obstacle kinds that the game scene's course rows are filled with.
    registerObstaclePrefabs();
    // The boot scene: the splash and the sign-in live here once the boot flow exists; for now
    // it hands straight over to the game scene.
    SceneManager::registerScene("Boot", [](Scene&) { GameObject::create("Boot").addComponent<BootHandOver>(); });
    SceneManager::registerScene("UiGallery", buildUiGallery);
    SceneManager::registerScene("EffectsDemo", buildEffectsDemo);
    SceneManager::registerScene("Game3", buildGame3);
}

} // namespace updraft
