/*
 * Builds showcase scenes: the ordinary game scene plus one component that drives it without a
 * player. Each registered builder makes the persistent objects and the language manager, then the
 * game, then the driver. The driver's start() goes through the game's own entry points (shop
 * button, tab setters, tile click, play button), so the scene shows what those produce.
 */
#include "StoreShowcase.h"

#include "Game3.h"
#include "store/GUIStoreManager.h"
#include "store/GridContent.h"
#include "store/GridStoreRowTemplate.h"

#include "boot/PersistentObjects.h"
#include "localisation/LanguageManager.h"
#include "menu/UiManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "run/GameManager.h"

namespace updraft {

void StoreShowcase::start() {
    // The component comes in as a parameter, not a capture: a coroutine keeps its parameters
    // across each co_await, while captures would die with this temporary lambda.
    startRoutine([](StoreShowcase& self) -> Routine {
        // The menu is set up at the end of the first frame; the store opens over it as the shop
        // button opens it, so the menu's layers (its balance pill) hide behind the store.
        co_await nextFrame();
        GUIStoreManager* store = GUIStoreManager::Instance;
        if (!store) co_return;
        if (UiManager::Instance)
            UiManager::Instance->onShopButtonClick();
        else
            store->open();
        co_await nextFrame(); // the store starts on its skins tab
        // The setters do not carry the tabs' names: setStar() serves trails, setHeart() colours
        // and setAchievement() shapes.
        switch (self.tab) {
        case Tab::Skins: break;
        case Tab::Trails: store->setStar(); break;
        case Tab::Colors: store->setHeart(); break;
        case Tab::Shapes: store->setAchievement(); break;
        }
        if (!self.confirmFirstForSale || !store->gridContent) co_return;
        // One click at most: the routine ends at the first tile not owned, and opens nothing if
        // all are owned.
        for (GridStoreRowTemplate* tile : store->gridContent->allRows)
            if (!tile->owned) {
                tile->buttonClick();
                co_return;
            }
    }(*this));
}

void HeldRunShowcase::start() {
    if (GameManager::Instance) GameManager::Instance->playButton();
    // Started in frame 5, this presses in frame 7; no release is scheduled here.
    Engine::current().inputScript().pressAtFrame(Time::frameCount() + 2);
}

void registerStoreShowcases() {
    struct Showcase {
        const char* scene;
        StoreShowcase::Tab tab;
        bool confirm;
    };
    for (Showcase showcase : {Showcase{"Store", StoreShowcase::Tab::Skins, false},
                              Showcase{"StoreTrails", StoreShowcase::Tab::Trails, false},
                              Showcase{"StoreColors", StoreShowcase::Tab::Colors, false},
                              Showcase{"StoreShapes", StoreShowcase::Tab::Shapes, false},
                              Showcase{"StoreConfirm", StoreShowcase::Tab::Skins, true}}) {
        // Captured by value, since the loop variable is gone when the scene is built.
        SceneManager::registerScene(showcase.scene, [showcase](Scene& scene) {
            PersistentObjects::ensure();
            GameObject::create("LanguageManager").addComponent<LanguageManager>();
            buildGame3(scene);
            auto& opener = GameObject::create("StoreShowcase").addComponent<StoreShowcase>();
            // Set after addComponent() but still in time: the routine reads both fields only after
            // its waits.
            opener.tab = showcase.tab;
            opener.confirmFirstForSale = showcase.confirm;
        });
    }
    SceneManager::registerScene("HeldRun", [](Scene& scene) {
        PersistentObjects::ensure();
        GameObject::create("LanguageManager").addComponent<LanguageManager>();
        buildGame3(scene);
        GameObject::create("HeldRunShowcase").addComponent<HeldRunShowcase>();
    });
}

} // namespace updraft
