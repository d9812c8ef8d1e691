#include "Scenes.h"

#include "AdsDemo.h"
#include "Boot.h"
#include "DailyWheelDemo.h"
#include "EffectsDemo.h"
#include "FirstEntry.h"
#include "Game3.h"
#include "Leaderboard.h"
#include "PopUpDemo.h"
#include "Profile.h"
#include "StoreShowcase.h"
#include "Tutorial.h"
#include "UiGallery.h"
#include "store/StoreScreen.h"

#include "boot/PersistentObjects.h"
#include "boot/PopUpPrefab.h"
#include "course/ObstaclePrefabs.h"
#include "localisation/LanguageManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayArea.h"
#include "platform/core/Scene.h"
#include "social/LeaderboardRows.h"

namespace updraft {

namespace {
// A scene of the game proper stands on the persistent objects: whichever is built first makes them.
// Its language comes first of its own objects, so every label finds it.
SceneManager::Builder onPersistentObjects(SceneManager::Builder build) {
    return [build = std::move(build)](Scene& scene) {
        PersistentObjects::ensure();
        GameObject::create("LanguageManager").addComponent<LanguageManager>();
        build(scene);
    };
}
} // namespace

void registerGameContent() {
    // The game is portrait: a wider window plays in a 3:4 column.
    PlayArea::setWidestAspect(portraitAspect);
    // The obstacle kinds that the game scene's course rows are filled with.
    registerObstaclePrefabs();
    // The store's tile, cloned for every item of a tab.
    registerStorePrefabs();
    // The pop-up that PopUpManager copies into whichever scene is active.
    registerPopUpPrefab();
    // The leaderboards' rows, cloned for every player a board lists.
    registerLeaderboardPrefabs();
    SceneManager::registerScene("Boot", onPersistentObjects(buildBoot));
    SceneManager::registerScene("UiGallery", buildUiGallery);
    SceneManager::registerScene("EffectsDemo", buildEffectsDemo);
    // The house ads in the device's language, as the game shows them.
    SceneManager::registerScene("AdsDemo", [](Scene& scene) {
        GameObject::create("LanguageManager").addComponent<LanguageManager>();
        buildAdsDemo(scene);
    });
    SceneManager::registerScene("FirstEntry", onPersistentObjects(buildFirstEntry));
    SceneManager::registerScene("Tutorial", onPersistentObjects(buildTutorial));
    SceneManager::registerScene("Game3", onPersistentObjects(buildGame3));
    SceneManager::registerScene("PopUpDemo", onPersistentObjects(buildPopUpDemo));
    // The game scene with its store open on each tab, for pictures and benchmarks.
    registerStoreShowcases();
    SceneManager::registerScene("DailyWheel", onPersistentObjects(buildDailyWheelDemo));
    SceneManager::registerScene("Leaderboard", onPersistentObjects(buildLeaderboard));
    SceneManager::registerScene("Profile", onPersistentObjects(buildProfile));
    SceneManager::registerScene("ChangeName", onPersistentObjects(buildChangeName));
}

} // namespace updraft
