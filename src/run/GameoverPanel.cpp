/*
 * Builds the panel that ends a run and drives its two timed offers to continue it.
 * buildGameoverPanel creates the objects hidden, copies each offer's pointers into the panel and
 * binds the buttons to the GameManager. At game over, setInfo has to come first: it writes the
 * texts and stores revived and canAfford, which update() reads to choose, offer by offer, between
 * counting down and switching off. Switching off takes two steps: switchOff blocks and dims the
 * card, and showOff restyles it once and gives the reason. Nothing here undoes either step, so a
 * fresh offer needs a newly built panel.
 */
#include "GameoverPanel.h"

#include "ads/AdNetworkManager.h"
#include "interface/UiBuild.h"
#include "localisation/LanguageManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/io/Preferences.h"
#include "platform/render/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"

#include <algorithm>
#include <string>

namespace updraft {

namespace {

// Leaves the offer for good: nothing in the panel turns it on again.
void switchOff(GameObject* control, CanvasGroup* container, Image* bar) {
    if (control)
        if (auto* button = control->getComponent<Button>()) button->setInteractable(false);
    // The group sits on the whole card, so this one alpha dims the button, the bar and the reason
    // line together. Repeated calls write the same values, which lets update() call this in every
    // frame after the offer ends.
    if (container) {
        container->interactable = false;
        container->alpha = GameoverPanel::lapsedOfferAlpha;
    }
    if (bar) bar->fillAmount = 0;
}

void show(GameObject* object) {
    if (object) object->setActive(true);
}

} // namespace

// gameOver() passes the score already rounded up, the gems credited by this game over rather than
// the whole balance, and the revive flag before it clears that flag.
void GameoverPanel::setInfo(int32_t score, int32_t coins, bool revive, bool canAffordRevive) {
    // The game over updates the stored best only after filling the panel: it still holds the
    // best this run set out to beat.
    float best = Preferences::device().getFloat("score");
    // Equalling the best does not count: with 120 stored, a score of 120 leaves the ribbon hidden,
    // while 121 shows it and makes the best line read 121.
    newBest = score > 0 && static_cast<float>(score) > best;
    if (bestText)
        bestText->setText(LanguageManager::text("hud.best", "BEST : ") +
                          generalNumber(std::max(best, static_cast<float>(score))));
    if (newBestRibbon) newBestRibbon->setActive(newBest);
    if (scoreText) scoreText->setText(LanguageManager::text("gameover.score", "Score: ") + std::to_string(score));
    if (coinsText) coinsText->setText("<sprite index=0 color=\"#1CEBFF\"> " + std::to_string(coins));
    if (revivePriceText && GameManager::Instance)
        revivePriceText->setText(std::to_string(GameManager::Instance->reviveCost));
    canAfford = canAffordRevive;
    revived = revive;
    // Both buttons appear even when an offer is unavailable; the next update() that is not paused
    // then greys it out and says why.
    show(reviveImage);
    show(doubleImage);
}

void GameoverPanel::update() {
    // The offers wait for a player who has stepped away: their time is the player's.
    if (GameManager::Instance && GameManager::Instance->pausedAway()) return;
    auto realDelta = static_cast<float>(Time::unscaledDeltaTime());
    // Zero still counts as live, so the time ends just below it. With frames of 0.5 s the 3 s
    // offer reaches 0 after six frames and -0.5 after the seventh, and the eighth switches it off
    // and sets the bar to exactly 0.
    if (doubleCoinTime >= 0 && !revived && canAfford) {
        doubleCoinTime -= realDelta;
        if (doubleTimerBar) doubleTimerBar->fillAmount = doubleCoinTime / gemOfferSeconds;
    } else {
        switchOff(doubleImage, doubleCoinsContainer, doubleTimerBar);
        // The order of the tests sets which reason wins: a revived run says so even if the gems
        // are short as well, and "Time's up" is left for an offer that was otherwise open.
        showOff(doubleArt, revived      ? LanguageManager::text("gameover.offRevived", "Already revived")
                           : !canAfford ? LanguageManager::text("gameover.offGems", "Not enough gems")
                                        : LanguageManager::text("gameover.offTime", "Time's up"));
    }
    // Readiness is asked for in each frame, so one frame without a video ends the offer. If a
    // video turns up later, this branch can run the time down again, but the button stays disabled
    // and the bar's track hidden.
    if (reviveTime >= 0 && AdNetworkManager::instance().isRewardedVideoReady("rewarded-video") && !revived) {
        reviveTime -= realDelta;
        if (reviveTimerBar) reviveTimerBar->fillAmount = reviveTime / videoOfferSeconds;
    } else {
        // Asked again because the condition above does not tell which of its parts failed. A
        // missing video is reported ahead of an elapsed time.
        bool ready = AdNetworkManager::instance().isRewardedVideoReady("rewarded-video");
        switchOff(reviveImage, reviveContainer, reviveTimerBar);
        showOff(reviveArt, revived  ? LanguageManager::text("gameover.offRevived", "Already revived")
                           : !ready ? LanguageManager::text("gameover.offVideo", "No video right now")
                                    : LanguageManager::text("gameover.offTime", "Time's up"));
    }
}

void GameoverPanel::showOff(OfferArt& art, const std::string& why) {
    // update() calls this in every frame once the offer is off; the flag keeps the first reason on
    // screen even if a later frame would give another.
    if (art.shownOff) return;
    art.shownOff = true;
    // The container's half alpha is the whole dimming: the button adds none of its own.
    if (art.button) art.button->disabledColor = Color::white();
    // Together with the container's alpha of 0.5, the face ends up at about 0.08.
    if (art.face) art.face->color = Color{1, 1, 1, 0.16f};
    for (Text* word : art.words)
        if (word) word->color = Color::white();
    // The icon's colour is part of its sprite markup, so the text is replaced instead of the
    // colour being set as for the words.
    if (art.gemIcon) art.gemIcon->setText("<sprite index=0 color=\"#FFFFFF\">");
    if (art.track) art.track->setActive(false);
    if (art.reason) {
        art.reason->setText(why);
        art.reason->gameObject().setActive(true);
    }
}

namespace {

using namespace ui;

// Carries the pointers from makeOffer to the builder, which copies them into the panel's fields.
// It owns none of the objects.
struct Offer {
    CanvasGroup* container;
    GameObject* control;
    Image* bar;
    GameoverPanel::OfferArt art;
};

// One offer: a card with its button (title on the left, `side` on the right) and a countdown
// bar under it. The button starts hidden; setInfo shows it.
Offer makeOffer(Transform& panel, const char* name, float top, const char* title, Color color, Button*& pressed,
                Text*& sideText, const char* side) {
    auto& card = element(name, panel, {0.5f, 1}, {0, top}, {780, 240});
    roundedPanel(card, Color{1, 1, 1, 0.07f}, 40).raycastTarget = false;
    auto& group = card.addComponent<CanvasGroup>();

    Button& button = ui::button(card.transform(), "Button", {0.5f, 1}, {0, -30}, {700, 140}, "", color, navy);
    auto& titleBox = element("Title", button.transform(), {0, 0.5f}, {50, 0}, {280, 110});
    // Both offers share this title key. The side text gets no key here because one caller puts a
    // price in it; the video offer adds its own.
    Text& titleText =
        tagged(label(titleBox, title, 58, navy, FontFace::TitleHeavy, TextAnchor::MiddleLeft), "gameover.revive");
    auto& sideBox = element("Side", button.transform(), {1, 0.5f}, {-50, 0}, {320, 110});
    sideText = &label(sideBox, side, 58, navy, FontFace::TitleHeavy, TextAnchor::MiddleRight);
    sideText->wrap = false;
    button.gameObject().setActive(false);
    pressed = &button;

    auto& track = element("Bar", card.transform(), {0.5f, 0}, {0, 32}, {700, 26});
    roundedPanel(track, Color{1, 1, 1, 0.15f}, 13).raycastTarget = false;
    Image& fill = roundedPanel(stretched("Fill", track.transform()), color, 13);
    fill.raycastTarget = false;
    // The filled type makes the image follow fillAmount, which update() writes as the share of
    // time left.
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    auto& reasonBox = element("Reason", card.transform(), {0.5f, 0}, {0, 14}, {700, 56});
    Text& reason = label(reasonBox, "", 40, Color::white(), FontFace::Title);
    reasonBox.setActive(false);

    GameoverPanel::OfferArt art;
    art.face = button.gameObject().getComponent<Image>();
    art.button = &button;
    // Both words turn white in showOff. The gem icon is not among them and stays null unless the
    // caller sets it.
    art.words = {&titleText, sideText};
    art.track = &track;
    art.reason = &reason;
    return {&group, &button.gameObject(), &fill, art};
}

} // namespace

GameoverPanel& buildGameoverPanel(Transform& hudRoot, GameManager& game) {
    // The button handlers below keep a reference to `game`, so it has to outlive the panel's
    // controls.
    auto& object = element("GameoverPanel", hudRoot, {0.5f, 0.5f}, {0, 0}, {900, 1340});
    roundedPanel(object, Color{navy.r, navy.g, navy.b, 0.94f}, 60);
    auto& panel = object.addComponent<GameoverPanel>();
    Transform& root = object.transform();

    tagged(label(element("Title", root, {0.5f, 1}, {0, -50}, {800, 120}), "GAME OVER", 100, Color::white(),
                 FontFace::TitleHeavy),
           "gameover.title");
    panel.scoreText = &label(element("Score", root, {0.5f, 1}, {0, -165}, {800, 110}), "Score: 0", 84, Color::white(),
                             FontFace::TitleHeavy);
    panel.coinsText =
        &label(element("Gems", root, {0.5f, 1}, {0, -262}, {800, 84}), "", 66, Color::white(), FontFace::TitleHeavy);
    panel.bestText = &label(element("Best", root, {0.5f, 1}, {0, -344}, {800, 60}), "", 44,
                            Color{softWhite.r, softWhite.g, softWhite.b, 0.8f}, FontFace::Title);

    // A new best: a gold ribbon over the panel's top edge that pops in and keeps beating.
    auto& ribbon = element("NewBest", root, {0.5f, 1}, {0, 50}, {460, 104});
    roundedPanel(ribbon, flameGold, 52).raycastTarget = false;
    tagged(label(stretched("Text", ribbon.transform()), "NEW BEST!", 60, navy, FontFace::TitleHeavy),
           "gameover.newBest");
    auto& beat = ribbon.addComponent<Animator>();
    AnimationClip beating;
    beating.name = "Beat";
    beating.loop = true;
    // The first and last keys both have scale 1, so the 0.7 s loop repeats without a jump. At the
    // peak of 1.08 the 460 wide ribbon measures about 497.
    beating.track("", AnimatedProperty::ScaleX, {{0, 1}, {0.35f, 1.08f}, {0.7f, 1}})
        .track("", AnimatedProperty::ScaleY, {{0, 1}, {0.35f, 1.08f}, {0.7f, 1}});
    beat.addState("Beat", beating);
    // The game is frozen while the panel is up, so the beat has to run on real time like the
    // countdowns.
    beat.useRealTime = true;
    ribbon.setActive(false);
    panel.newBestRibbon = &ribbon;

    Button* gemButton = nullptr;
    Text* priceText = nullptr;
    // This card and the video card start 270 apart (-420 and -690); at 240 high each, they leave a
    // gap of 30. The "0" is a placeholder until setInfo writes reviveCost.
    Offer gems = makeOffer(root, "DoubleCoinsOption", -420, "REVIVE", gemCyan, gemButton, priceText, "0");
    // The price reads as a number followed by a gem.
    priceText->gameObject().getComponent<RectTransform>()->setAnchoredPosition({-120, 0});
    auto& priceGem = element("Gem", gemButton->transform(), {1, 0.5f}, {-45, 0}, {70, 70});
    // This has to be set before gems.art is copied into the panel below; otherwise the panel's
    // copy would hold null and showOff would leave the gem navy.
    gems.art.gemIcon = &label(priceGem, "<sprite index=0 color=\"#000E3F\">", 58, navy);
    panel.doubleCoinsContainer = gems.container;
    panel.doubleImage = gems.control;
    panel.doubleTimerBar = gems.bar;
    panel.doubleArt = gems.art;
    panel.revivePriceText = priceText;
    // playDoubleCoinAd() takes reviveCost from the balance and revives at once. The panel's
    // canAfford decides whether the offer stays open for it.
    gemButton->onClick.addListener([&game] { game.playDoubleCoinAd(); });

    Button* videoButton = nullptr;
    Text* videoSide = nullptr;
    Offer video = makeOffer(root, "ReviveOption", -690, "REVIVE", flameGold, videoButton, videoSide, "WATCH AD");
    tagged(*videoSide, "gameover.watchAd");
    panel.reviveContainer = video.container;
    panel.reviveImage = video.control;
    panel.reviveTimerBar = video.bar;
    panel.reviveArt = video.art;
    // Unlike the gem button, this press does not continue the run by itself: revive() is handed
    // over as the video's reward action and runs later.
    videoButton->onClick.addListener([&game] { game.playReviveAd(); });

    Button& again = tagged(button(root, "RestartButton", {0.5f, 0}, {0, 170}, {600, 160}, "PLAY AGAIN", warmOrange),
                           "gameover.again");
    // restart() goes through the interstitial pacing before it reloads the scene, and neither it
    // nor the home button depends on the offers' countdowns.
    again.onClick.addListener([&game] { game.restart(); });
    Button& home = tagged(button(root, "HomeButton", {0.5f, 0}, {0, 50}, {300, 90}, "HOME", Color{1, 1, 1, 0.15f}),
                          "gameover.home");
    home.onClick.addListener([&game] { game.home(); });

    // update() does not check whether the run is over, so the panel stays inactive until game over
    // to keep both offers at their full time.
    object.setActive(false);
    return panel;
}

} // namespace updraft
