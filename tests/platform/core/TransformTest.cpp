/*
 * Checks how transforms in a parent and child chain turn local values into world values and back.
 * Each test builds its own EngineHarness, makes objects through it and links them either at
 * creation or with setParent. Positions are mostly compared through expectNear, because rotation
 * and division leave small rounding errors.
 */
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

void expectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(Transform, childFollowsParentTranslationRotationAndScale) {
    EngineHarness h;
    auto& parent = h.object("Parent");
    auto& child = h.object("Child", &parent.transform());
    parent.transform().setLocalPosition({10, 0, 1});
    parent.transform().setLocalRotation(90);
    parent.transform().setLocalScale({2, 2, 1});
    child.transform().setLocalPosition({1, 0, 2});
    // Scale applies first, then rotation, then translation: (1, 0) doubles to (2, 0), turns by 90
    // degrees to (0, 2) and moves by (10, 0) to (10, 2). Depth is 2 * 1 + 1 = 3.
    expectNear(child.transform().position(), {10, 2, 3});
    EXPECT_NEAR(child.transform().rotation(), 90, 1e-4f);
    expectNear(parent.transform().inverseTransformPoint({10, 2, 3}), {1, 0, 2});
}

TEST(Transform, setParentKeepsWorldPlacementUnlessAskedNotTo) {
    EngineHarness h;
    auto& parent = h.object("Parent");
    parent.transform().setLocalPosition({5, 5, 0});
    parent.transform().setLocalRotation(30);
    auto& kept = h.object("Kept");
    kept.transform().setLocalPosition({1, 2, 0});
    kept.transform().setParent(&parent.transform());
    expectNear(kept.transform().position(), {1, 2, 0});

    auto& moved = h.object("Moved");
    moved.transform().setLocalPosition({1, 2, 0});
    moved.transform().setParent(&parent.transform(), false);
    expectNear(moved.transform().localPosition(), {1, 2, 0});
    EXPECT_NE(moved.transform().position(), (Vec3{1, 2, 0}));
}

TEST(Transform, settingWorldPositionUnderAScaledParent) {
    EngineHarness h;
    auto& parent = h.object("Parent");
    parent.transform().setLocalScale({-1, 3, 1}); // a mirrored parent, as sprites use
    auto& child = h.object("Child", &parent.transform());
    child.transform().setPosition({4, 6, 0});
    // The world point is divided by the parent's scale: 4 / -1 = -4 and 6 / 3 = 2.
    expectNear(child.transform().localPosition(), {-4, 2, 0});
    expectNear(child.transform().position(), {4, 6, 0});
}

TEST(Transform, parentingUnderOwnChildIsRefused) {
    EngineHarness h;
    auto& a = h.object("A");
    auto& b = h.object("B", &a.transform());
    EXPECT_THROW(a.transform().setParent(&b.transform()), std::logic_error);
}

} // namespace
