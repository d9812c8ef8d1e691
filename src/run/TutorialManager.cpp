/*
 * Runs the lesson as three independent timers, all started in start(), so each delay counts from
 * there and not from the step before. The later steps hide what the one before showed, then show
 * their own part. Null scene links are skipped, so a partly wired scene still runs.
 */
#include "TutorialManager.h"

#include "analytics/AnalyticsManager.h"
#include "localisation/LanguageManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace updraft {

void TutorialManager::start() {
    // The timers count game time, so a scale of 0 carried over from an earlier scene would hold
    // them forever.
    Time::setTimeScale(1);
    startRoutine(timer(holdAtSeconds, [this] { showHold(); }));
    startRoutine(timer(releaseAtSeconds, [this] { showRelease(); }));
    startRoutine(timer(continueAtSeconds, [this] { showContinue(); }));
    if (AnalyticsManager::Instance)
        AnalyticsManager::Instance->sendEventAnalytics(CustomAnalyticsEvent::tutorial_start);
}

// The action is taken by value so that it lives in the coroutine while it waits; a reference could
// dangle by then.
Routine TutorialManager::timer(double seconds, std::function<void()> action) {
    auto wait = waitSeconds(seconds);
    co_await wait;
    action();
}

void TutorialManager::showHold() {
    if (upAnimator) upAnimator->gameObject().setActive(true);
    if (target1Animator) target1Animator->setTrigger("Activate");
    if (target2Animator) target2Animator->setTrigger("Activate");
}

void TutorialManager::showRelease() {
    if (upAnimator) upAnimator->gameObject().setActive(false);
    if (downAnimator) downAnimator->gameObject().setActive(true);
    if (target1Animator) {
        // Hides everything under the target's parent; a target without a parent is left showing.
        if (Transform* parent = target1Animator->transform().parent()) parent->gameObject().setActive(false);
    }
    if (text) text->setText(LanguageManager::text("tutorial.release", "RELEASE"));
}

void TutorialManager::showContinue() {
    if (downAnimator) downAnimator->gameObject().setActive(false);
    if (text) text->setText(LanguageManager::text("tutorial.continue", "TAP TO CONITNUE"));
    if (next) next->gameObject().setActive(true);
}

void TutorialManager::mainScene() {
    SceneManager::loadScene("Game3");
    if (AnalyticsManager::Instance) AnalyticsManager::Instance->tutorialCompleted();
}

} // namespace updraft
