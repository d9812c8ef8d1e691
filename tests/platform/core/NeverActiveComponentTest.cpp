#include "support/EngineHarness.h"

#include "platform/core/GameObject.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

// Counts its starts in a counter that outlives it.
struct StartCounter : Component {
    int* starts = nullptr;
    void start() override { ++*starts; }
};

// Components of an object that was never active wait for their awake and start; unloading
// their scene, or destroying them, must forget them before they are freed (the address
// sanitizer build reads freed memory otherwise).
TEST(NeverActiveComponents, areForgottenWhenTheirSceneUnloadsOrTheyAreDestroyed) {
    static int starts = 0;
    starts = 0;
    SceneManager::registerScene("WithHiddenPanel", [](Scene&) {
        auto& hidden = GameObject::create("Hidden");
        hidden.addComponent<StartCounter>().starts = &starts;
        hidden.setActive(false);
        GameObject::create("Shown").addComponent<StartCounter>().starts = &starts;
    });
    EngineHarness h("WithHiddenPanel");
    h.step(1);
    EXPECT_EQ(starts, 1) << "only the active one started";
    h.loadScene("WithHiddenPanel");
    h.loadScene("WithHiddenPanel");
    h.step(1);
    EXPECT_EQ(starts, 3);

    auto& later = h.object("Later");
    later.setActive(false);
    auto& counter = later.addComponent<StartCounter>();
    counter.starts = &starts;
    destroy(counter);
    h.step(1);
    later.setActive(true);
    h.step(1);
    EXPECT_EQ(starts, 3) << "a destroyed component never starts";
}

} // namespace
