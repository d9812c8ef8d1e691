/*
 * Tests the animator's state changes and the clips it plays. The fixture builds a two-state
 * machine, and its tests set triggers, step frames and read back the current state and the
 * object's scale. A trigger stays set until a transition uses it up or it is reset, and a single
 * frame takes at most one transition here. The last test samples a clip directly, without an
 * animator.
 */
#include "platform/render/Animator.h"

#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

AnimationClip pulse() {
    AnimationClip clip{"Pulse"};
    clip.track("", AnimatedProperty::ScaleX, {{0, 1}, {0.5f, 2}})
        .track("", AnimatedProperty::ScaleY, {{0, 1}, {0.5f, 2}});
    return clip;
}

struct Animators : ::testing::Test {
    EngineHarness h;
    // Members are initialised in the order they are declared, so the harness has to come before
    // the object, and the object before its animator.
    GameObject& object = h.object("Button");
    Animator& animator = object.addComponent<Animator>();

    void SetUp() override {
        AnimationClip idle{"Idle"};
        idle.track("", AnimatedProperty::ScaleX, {{0, 1}});
        animator.addState("Idle", idle).addState("Pulse", pulse());
        animator.addTransition("Idle", "Play", "Pulse").addTransition("Pulse", "", "Idle");
        animator.addTransition("", "Stop", "Idle");
    }
};

TEST_F(Animators, aTriggerStartsItsClipWhichEndsBackInIdle) {
    h.step(5);
    EXPECT_EQ(animator.currentState(), "Idle");
    animator.setTrigger("Play");
    h.step(15); // a quarter second in
    EXPECT_EQ(animator.currentState(), "Pulse");
    // The scale runs from 1 to 2 in 0.5 s, so 0.25 s gives 1.5. One frame changes it by about
    // 0.033, so the tolerance allows for the transition taking a frame.
    EXPECT_NEAR(object.transform().localScale().y, 1.5f, 0.04f);
    EXPECT_FALSE(animator.isTriggerSet("Play")) << "used up by the transition";
    h.step(30);
    EXPECT_EQ(animator.currentState(), "Idle") << "the exit transition after the clip's end";
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1);
}

TEST_F(Animators, aTriggerNoTransitionWantsWaitsUntilOneDoes) {
    animator.setTrigger("Play");
    animator.setTrigger("Stop");
    h.step(); // "Play" wins: the first matching transition
    EXPECT_EQ(animator.currentState(), "Pulse");
    h.step();
    EXPECT_EQ(animator.currentState(), "Idle") << "then the waiting \"Stop\"";
    EXPECT_FALSE(animator.isTriggerSet("Stop"));
    animator.setTrigger("Activate"); // no transition uses it
    h.step(10);
    EXPECT_TRUE(animator.isTriggerSet("Activate"));
    animator.resetTrigger("Activate");
    EXPECT_FALSE(animator.isTriggerSet("Activate"));
}

TEST_F(Animators, realTimeAnimatorsRunWhileTheGameIsFrozen) {
    Time::setTimeScale(0);
    animator.setTrigger("Play");
    h.step(15);
    EXPECT_FLOAT_EQ(object.transform().localScale().y, 1) << "game time stands still";
    animator.useRealTime = true;
    h.step(15);
    EXPECT_NEAR(object.transform().localScale().y, 1.5f, 0.04f);
}

TEST(AnimationClips, drivePathsColoursAndActiveFlags) {
    EngineHarness h;
    auto& root = h.object("Root");
    auto& badge = h.object("Badge", &root.transform());
    auto& icon = h.object("Icon", &badge.transform());
    auto& sprite = icon.addComponent<SpriteRenderer>(Sprite::of(Texture::white()));
    AnimationClip clip{"Show"};
    // At 0.25 s the alpha is 0.25 and the custom track gives 0.5 * 0.25 = 0.125. The icon is
    // driven even though its parent is inactive, and a path that matches no object is skipped
    // without stopping the other tracks. The length is the time of the latest key in the clip.
    clip.track("Badge/Icon", AnimatedProperty::ColorA, {{0, 0}, {1, 1}})
        .track("Badge", AnimatedProperty::Active, {{0, 0}, {0.5f, 1}})
        .track("Missing/Child", AnimatedProperty::Rotation, {{0, 90}});
    float glowAlpha = -1;
    clip.track("Badge", [&](GameObject&, float v) { glowAlpha = v; }, {{0, 0}, {1, 0.5f}});
    clip.sample(root, 0.25f);
    EXPECT_FLOAT_EQ(sprite.color().a, 0.25f);
    EXPECT_FALSE(badge.activeSelf());
    EXPECT_FLOAT_EQ(glowAlpha, 0.125f) << "a custom track's setter";
    clip.sample(root, 2);
    EXPECT_FLOAT_EQ(sprite.color().a, 1) << "held after the last key";
    EXPECT_TRUE(badge.activeSelf());
    EXPECT_FLOAT_EQ(clip.length(), 1);
}

} // namespace
