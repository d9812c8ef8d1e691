/*
 * Checks how trail looks go from JSON text to objects under the balloon, and how the swaying ones
 * move. trailLooksFromJson turns the text into looks or reports a content error, and buildTrail
 * turns one look into a game object with a ribbon or a particle system. TrailSway is then tested
 * on its own, without a look, by stepping frames and watching its local x.
 */
#include "run/TrailLooks.h"

#include "course/ExpectContentError.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "run/TrailSway.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

TEST(TrailLooks, aLineAndAParticleTrailAreBuiltWithTheirOwnLookAndMotion) {
    EngineHarness h;
    // Only the line entry gives a sway width and rate. The rain entry leaves them out, and the
    // last check shows that it gets no TrailSway.
    auto looks = trailLooksFromJson(R"({"trails": [
        {"trail": "SwirveTrail", "kind": "line", "seconds": 1.4, "startWidth": 0.38, "swayWidth": 0.4, "swayPerSecond": 1.2},
        {"trail": "RainTrail", "kind": "particles", "art": "art/trails/drop.png", "rate": 26, "gravity": 0.35}]})",
                                    "trails.json");
    // An assert, because looks[0] and looks[1] are indexed below.
    ASSERT_EQ(looks.size(), 2u);
    GameObject& balloon = h.object("Balloon");
    TrailData line = buildTrail(balloon.transform(), looks[0], 15);
    TrailData rain = buildTrail(balloon.transform(), looks[1], 15);
    EXPECT_EQ(line.trailName, "SwirveTrail");
    EXPECT_TRUE(line.isTrailRender);
    EXPECT_FALSE(line.trail->activeSelf()) << "the balloon switches on the chosen one";
    auto* ribbon = line.trail->getComponent<TrailRenderer>();
    ASSERT_TRUE(ribbon);
    EXPECT_FLOAT_EQ(ribbon->time, 1.4f);
    EXPECT_FLOAT_EQ(ribbon->startWidth, 0.38f);
    EXPECT_TRUE(line.trail->getComponent<TrailSway>());
    EXPECT_FALSE(rain.isTrailRender);
    auto* drops = rain.trail->getComponent<ParticleSystem>();
    ASSERT_TRUE(drops);
    EXPECT_EQ(drops->main.simulationSpace, ParticleSystem::Space::World) << "left behind, not carried along";
    EXPECT_FALSE(drops->main.playOnAwake) << "laid only while the burner is held long";
    EXPECT_FLOAT_EQ(drops->main.gravityModifier, 0.35f);
    EXPECT_FALSE(rain.trail->getComponent<TrailSway>());
}

// Each text has one fault, and the message must contain the words that lead an editor to it. The
// call sits in a lambda so that the error is raised inside the helper.
TEST(TrailLooks, badFilesNameTheFieldAtFault) {
    struct Case {
        const char* text;
        const char* message;
        const char* why;
    };
    const Case cases[] = {
        {R"({"trails": [{"trail": "GlitterTrail", "kind": "line"}]})", "\"GlitterTrail\" is not one of the trails",
         "a look for no member"},
        {R"({"trails": [{"trail": "DotsTrail", "kind": "dots"}]})", "expected \"line\" or \"particles\"",
         "an unknown kind"},
        {R"({"trails": [{"trail": "DotsTrail", "kind": "particles"}]})", "needs its \"art\"", "particles are pictures"},
        {R"({"trails": [{"trail": "MainTrail", "kind": "line"}, {"trail": "MainTrail", "kind": "line"}]})",
         "listed twice", "two looks for one trail"},
        {R"({"trails": [{"trail": "MainTrail", "kind": "line", "seconds": 0}]})", "seconds: must be more than 0",
         "a trail of no length"},
        {R"({"trails": [{"trail": "MainTrail", "kind": "line", "colour": "#FFFFFF"}]})", "colour",
         "a misspelt field is not ignored"},
    };
    for (const Case& c : cases)
        test::expectContentError([&] { trailLooksFromJson(c.text, "trails.json"); }, c.message, c.why);
}

TEST(TrailSway, swingsToBothSidesWithinItsWidthAndStandsStillWhenTheGameIsFrozen) {
    EngineHarness h;
    for (bool zigzag : {false, true}) {
        SCOPED_TRACE(zigzag ? "zigzag" : "wave");
        // A new object for each shape, so the second pass does not begin where the first one
        // stopped.
        auto& sway = h.object("Trail").addComponent<TrailSway>();
        sway.width = 0.3f;
        sway.perSecond = 2;
        sway.zigzag = zigzag;
        // Both start at 0, so a trail that never moves, or swings to one side only, fails the
        // checks below.
        float lowest = 0, highest = 0;
        // One second of frames, long enough at this rate to reach both ends.
        for (int i = 0; i < 60; ++i) {
            h.step();
            float x = sway.transform().localPosition().x;
            lowest = std::min(lowest, x);
            highest = std::max(highest, x);
        }
        // Being near the limit works both ways: the swing must reach its width and must not go
        // past it.
        EXPECT_NEAR(lowest, -0.3f, 0.02f);
        EXPECT_NEAR(highest, 0.3f, 0.02f);
        Time::setTimeScale(0);
        float frozenAt = sway.transform().localPosition().x;
        h.step(10);
        EXPECT_FLOAT_EQ(sway.transform().localPosition().x, frozenAt);
        // The time scale is global; left at 0 it would hold the second shape still.
        Time::setTimeScale(1);
    }
}

} // namespace
