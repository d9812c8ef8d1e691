#include "Scenes.h"

#include "AdsDemo.h"
#include "EffectsDemo.h"
#include "Game3.h"
#include "UiGallery.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace updraft {

namespace {
class BootHandOver : public Component {
public:
    void start() override { SceneManager::loadScene("Game3"); }
};
} // namespace

void registerGameContent() {
    // The boot scene: the splash and the sign-in live here once the boot flow exists; for now
    // it hands straight over to the game scene.
    SceneManager::registerScene("Boot", [](Scene&) { GameObject::create("Boot").addComponent<BootHandOver>(); });
    SceneManager::registerScene("UiGallery", buildUiGallery);
    SceneManager::registerScene("EffectsDemo", buildEffectsDemo);
    SceneManager::registerScene("AdsDemo", buildAdsDemo);
    SceneManager::registerScene("Game3", buildGame3);
}

} // namespace updraft
