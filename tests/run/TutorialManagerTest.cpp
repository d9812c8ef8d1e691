/*
 * Plays the real tutorial scene and checks what is on screen at chosen moments, that the lesson
 * keeps to game time, and that its button leads on to the game. The fixture opens the scene and
 * notes when it started; stepTo then runs frames up to a time counted from there. The helpers read
 * visibility from the objects that the tutorial controller itself points to.
 */
#include "run/TutorialManager.h"

#include "platform/core/GameObject.h"
#include "platform/render/Animator.h"
#include "platform/services/FakeEventAnalytics.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scenes/Scenes.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

namespace updraft::test {
namespace {

// The tutorial scene as the game builds it, stepped at 60 frames a second.
class TutorialTest : public ::testing::Test {
protected:
    // Registers the scenes while the members are being initialised, because the harness below
    // opens one by name. The comma gives the void call a value to store.
    bool registered = (registerGameContent(), true);
    EngineHarness h{"Tutorial"};
    TutorialManager& tutorial = *h.engine().findObjectOfType<TutorialManager>();
    double startedAt = Time::time(); // the scene started in the harness's first frame

    bool holdShown() { return tutorial.upAnimator->gameObject().activeSelf(); }
    bool releaseShown() { return tutorial.downAnimator->gameObject().activeSelf(); }
    // Asks the whole chain of parents, so a button that is switched on inside a hidden panel
    // counts as not shown.
    bool nextShown() { return tutorial.next->gameObject().activeInHierarchy(); }
    bool firstTargetShown() { return tutorial.target1Animator->gameObject().activeInHierarchy(); }
    // Steps until `seconds` of game time have passed since the scene started.
    void stepTo(double seconds) {
        while (Time::time() - startedAt + 1e-9 < seconds) h.step();
    }
};

TEST_F(TutorialTest, itsStepsComeAtTheirTimesInGameTime) {
    struct Moment {
        const char* why;
        double at;
        bool hold, release, next, firstTarget;
        const char* text;
    };
    // The moments must be in rising order, since stepTo only moves forward.
    const Moment moments[] = {
        {"just before the hold lesson", 0.29, false, false, false, true, "HOLD TO RISE"},
        {"the hold lesson has begun", 0.34, true, false, false, true, "HOLD TO RISE"},
        {"a frame before the release", 3.98, true, false, false, true, "HOLD TO RISE"},
        {"the release lesson, the first gem gone", 4.02, false, true, false, false, "RELEASE"},
        {"no continue button before 8 s", 7.98, false, true, false, false, "RELEASE"},
        {"the continue button at 8 s", 8.02, false, false, true, false, "TAP TO CONITNUE"},
    };
    for (const Moment& m : moments) {
        // Stops at the first frame that is not before the asked time. At 60 frames a second, 3.98
        // stops at 239 frames, about 3.983, and 4.02 at 242 frames, about 4.033, so the two fall
        // on either side of 4 seconds. The tiny margin in stepTo keeps rounding from adding a
        // frame.
        stepTo(m.at);
        EXPECT_EQ(holdShown(), m.hold) << m.why;
        EXPECT_EQ(releaseShown(), m.release) << m.why;
        EXPECT_EQ(nextShown(), m.next) << m.why;
        EXPECT_EQ(firstTargetShown(), m.firstTarget) << m.why;
        EXPECT_EQ(tutorial.text->text(), m.text) << m.why;
    }
}

TEST_F(TutorialTest, itRunsTheWorldAndThePulseOfTheGems) {
    EXPECT_EQ(Time::timeScale(), 1);
    stepTo(0.5);
    EXPECT_EQ(tutorial.target1Animator->currentState(), "Pulse");
    EXPECT_EQ(tutorial.target2Animator->currentState(), "Pulse");
    auto& analytics = Services::current().as<FakeEventAnalytics>();
    // Exactly one, so a start reported again on later frames would fail.
    EXPECT_EQ(analytics.eventsNamed("tutorial_start").size(), 1u);
}

TEST_F(TutorialTest, aFrozenWorldHoldsTheLessonBack) {
    h.step();
    Time::setTimeScale(0);
    h.stepSeconds(9);
    EXPECT_FALSE(holdShown()) << "the timers count game time";
    // The time scale is global, so it is put back before the test ends.
    Time::setTimeScale(1);
}

TEST_F(TutorialTest, theContinueButtonOpensTheGame) {
    stepTo(8.1);
    // Calls the button's handlers directly, so neither the touch position nor the layout matters
    // here.
    tutorial.next->onClick.invoke();
    // Gives the scene change time to take effect before the active scene is read.
    h.step(2);
    EXPECT_EQ(SceneManager::activeScene().name(), "Game3");
    EXPECT_EQ(Services::current().as<FakeEventAnalytics>().eventsNamed("tutorial_complete").size(), 1u);
}

} // namespace
} // namespace updraft::test
