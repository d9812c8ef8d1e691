/*
 * Plays one house ad: open() makes the canvas and the screen component, build() sets the times and
 * wires the buttons, and update() then adds real time to shownSeconds. The countdown, the closable
 * state and the reward all follow from that one clock, and refresh() writes them into the parts.
 * The screen ends through close() or click(), which set closed, destroy the object and report
 * onClosed. The owner sets the callbacks after open() has returned.
 */
#include "HouseAdScreen.h"

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/services/HouseAdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace updraft {

namespace {
Vec2 centreOf(const Component* element) {
    if (!element) return {};
    auto corners = element->gameObject().getComponent<RectTransform>()->worldCorners();
    return (corners[0] + corners[2]) * 0.5f;
}
} // namespace

HouseAdScreen& HouseAdScreen::open(GameObject& holder, AdFormat format, const HouseAdSettings& settings,
                                   HouseAdTexts texts) {
    auto& object = GameObject::create(format == AdFormat::Interstitial ? "HouseInterstitial" : "HouseRewardedVideo",
                                      &holder.transform());
    auto& canvas = object.addComponent<Canvas>();
    canvas.sortingOrder = sortingOrder;
    canvas.modal = true;
    auto& screen = object.addComponent<HouseAdScreen>();
    screen.adFormat = format;
    screen.canvas = &canvas;
    screen.words = std::move(texts);
    // Comes last because build() reads the format, the canvas and the texts set just above.
    screen.build(settings);
    return screen;
}

void HouseAdScreen::build(const HouseAdSettings& settings) {
    fitScreen();
    if (adFormat == AdFormat::Interstitial) {
        lengthSeconds = 0;
        closeAfterSeconds = settings.interstitialCloseAfterSeconds;
        parts = houseads::buildInterstitial(transform(), words);
        parts.actionButton->onClick.addListener([this] { click(); });
    } else {
        lengthSeconds = settings.rewardedSeconds;
        // Capping the wait at the video's length lets the end card's button, which goes through
        // close(), work as soon as the reward is earned. With a length of 3 and a wait of 5, both
        // fall at 3 seconds.
        closeAfterSeconds = std::min(settings.rewardedCloseAfterSeconds, settings.rewardedSeconds);
        parts = houseads::buildRewardedVideo(transform(), words);
        parts.actionButton->onClick.addListener([this] { close(); });
    }
    parts.closeButton->onClick.addListener([this] { close(); });
    refresh();
}

// The canvas keeps the whole 1080 × 1920 layout on screen: it matches the width on screens
// taller than 9:16 and the height on wider ones, so extra room only ever adds to one side.
void HouseAdScreen::fitScreen() {
    Vec2 screen = Input::screenSize();
    float aspect = screen.y > 0 ? screen.x / screen.y : 0;
    // The reference is 0.5625: a 1080 × 2340 screen gives about 0.46 and matches the width, a 1920
    // × 1080 one gives 1.78 and matches the height.
    canvas->matchWidthOrHeight = aspect < Canvas::referenceResolution.x / Canvas::referenceResolution.y ? 0.0f : 1.0f;
}

double HouseAdScreen::countdownSeconds() const {
    double end = adFormat == AdFormat::RewardedVideo ? lengthSeconds : closeAfterSeconds;
    return std::max(0.0, end - shownSeconds);
}

// Rounds up, so 2.3 seconds left reads 3. The tiny subtraction keeps a rounding remainder such as
// 2.0000000001 from reading 3 as well.
int HouseAdScreen::countdownShown() const { return static_cast<int>(std::ceil(countdownSeconds() - 1e-9)); }

bool HouseAdScreen::isClosable() const { return !closed && shownSeconds >= closeAfterSeconds - 1e-9; }

Vec2 HouseAdScreen::closeControlPosition() const { return centreOf(parts.closeButton); }

Vec2 HouseAdScreen::actionButtonPosition() const { return centreOf(parts.actionButton); }

void HouseAdScreen::update() {
    if (closed) return;
    fitScreen();
    if (!paused) shownSeconds += Time::unscaledDeltaTime();
    if (adFormat == AdFormat::RewardedVideo && !rewardEarned && shownSeconds >= lengthSeconds - 1e-9) {
        // Set before the callback, so the reward is raised once, and before refresh(), so the end
        // card appears in the same step.
        rewardEarned = true;
        if (onRewardEarned) onRewardEarned();
    }
    refresh();
}

void HouseAdScreen::refresh() {
    bool closable = isClosable();
    parts.closeButton->gameObject().setActive(closable);
    if (adFormat == AdFormat::Interstitial) {
        parts.closeWaiting->setActive(!closable);
        parts.closeRing->fillAmount =
            closeAfterSeconds > 0 ? static_cast<float>(countdownSeconds() / closeAfterSeconds) : 0;
        parts.closeCountdown->setText(std::to_string(countdownShown()));
        return;
    }
    // After 6 of 15 seconds this is 0.6, which leaves the ring at 0.6 and the progress bar at 0.4.
    // A length of 0 counts as finished instead of dividing by it.
    float left = lengthSeconds > 0 ? static_cast<float>(countdownSeconds() / lengthSeconds) : 0;
    parts.rewardRing->fillAmount = left;
    parts.rewardCountdown->setText(words.countdown(countdownShown()));
    parts.closeWarning->setActive(closable && !rewardEarned);
    parts.progressFill->fillAmount = 1 - left;
    parts.rewardBadge->setActive(!rewardEarned);
    parts.endCard->setActive(rewardEarned);
    houseads::animate(parts.drifters, shownSeconds);
}

bool HouseAdScreen::close() {
    if (!isClosable()) return false;
    closed = true;
    // onClosed is still read from this object below, so destruction has to wait until this call is
    // over.
    destroy(gameObject());
    if (onClosed) onClosed(rewardEarned);
    return true;
}

void HouseAdScreen::click() {
    if (closed) return;
    if (onClicked) onClicked();
    // A click leads away from the ad, so it closes it, whether or not its close control is up.
    closed = true;
    destroy(gameObject());
    if (onClosed) onClosed(rewardEarned);
}

} // namespace updraft
