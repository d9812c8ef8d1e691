/*
 * Gives menu tests a running game scene on an engine harness of their own. A test calls open once
 * and then reaches the live objects through the static accessors, which dereference singletons and
 * therefore work only after the load.
 */
#pragma once

#include "boot/PersistentObjects.h"
#include "boot/VeloraGame.h"
#include "menu/UiManager.h"
#include "platform/core/Random.h"
#include "platform/io/Preferences.h"
#include "platform/services/FakeEventAnalytics.h"
#include "platform/services/FakeLinkOpener.h"
#include "platform/services/Services.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "support/DailyWheel.h"
#include "support/EngineHarness.h"

#include <functional>
#include <memory>
#include <string>

namespace updraft::test {

// The real "Game3" with its menu, built after `beforeLoad` has set up the device's store.
struct MenuFixture {
    std::unique_ptr<EngineHarness> h;

    void open(const std::function<void()>& beforeLoad = {}) {
        registerGameContent();
        VeloraGame::revive = false;
        Random::seed(5);
        h = std::make_unique<EngineHarness>();
        PersistentObjects::ensure();
        if (beforeLoad) beforeLoad();
        h->loadScene("Game3");
        h->step(2);
        // The daily check may have opened the wheel and let game time run during those two frames;
        // closing it gives tests the plain menu to start from.
        closeDailyWheel();
    }
    static UiManager& menu() { return *UiManager::Instance; }
    static GameManager& game() { return *GameManager::Instance; }
    static Preferences& prefs() { return Preferences::device(); }
    static FakeLinkOpener& links() { return Services::current().as<FakeLinkOpener>(); }
    static FakeEventAnalytics& analytics() { return Services::current().as<FakeEventAnalytics>(); }
    void pressKey(Key key) {
        InputEvent event;
        event.type = InputEvent::Type::KeyDown;
        event.key = key;
        // The event is queued for the coming frame, so the first step delivers it and the second
        // lets its effects show.
        h->input().eventAtFrame(h->frame() + 1, event);
        h->step(2);
    }
};

} // namespace updraft::test
