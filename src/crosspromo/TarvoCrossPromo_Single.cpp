/*
 * Carries the card from one show to its hiding with a single countdown, transitionTimer, whose
 * direction is set by isActive. Showing fills the card, starts the clip and arms the countdown;
 * preview and icon follow through callbacks once loaded. Each call of advance then moves the
 * scale, the clip and its blend. Hiding arms the countdown again, and when it runs out the object
 * is deactivated and the clip stopped.
 */
#include "TarvoCrossPromo_Single.h"

#include "crosspromo/PromoTransition.h"
#include "crosspromo/TarvoCrossPromo.h"

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>

namespace updraft {

void TarvoCrossPromo_Single::ShowSingleGameElement(const PromoGameData& game, Vec2 offsetFromScreenCenter,
                                                   float rotation, float transitionTime) {
    promoGame = game;
    TarvoCrossPromo* promo = TarvoCrossPromo::Instance;
    std::string folder = promo ? promo->dataFolder().string() : std::string();
    videoPlayer.stop();
    videoPlayer.setSource("file:///" + folder + "/" + game.videoClip);
    videoPlayer.prepare();
    videoPlayer.play();
    failureReported = false;
    if (videoMaterial) {
        // The last game's clip never shows under this one: the card starts on the preview.
        videoMaterial->setTexture(nullptr);
        videoMaterial->setFloat("_Blend", 0);
    }
    if (promo && !game.videoPreviewImage.empty()) {
        std::shared_ptr<Material> material = videoMaterial;
        promo->loadPicture(game.videoPreviewImage, [material](std::shared_ptr<Texture> picture) {
            if (picture && material) material->setTexture("_Preview", std::move(picture));
        });
    }
    if (nameLabel) nameLabel->setText(game.appName);
    if (iconImage) {
        iconImage->sprite = Sprite::load("art/promo/vxp_default_icon.png");
        if (promo && !game.iconImage.empty()) {
            Image* icon = iconImage;
            std::string shownId = game.androidBundleId;
            promo->loadPicture(game.iconImage, [this, icon, shownId](std::shared_ptr<Texture> picture) {
                // The picture may come after another game has taken the card; the ids then differ
                // and it is dropped. A null picture leaves the default icon standing.
                if (picture && promoGame.androidBundleId == shownId) icon->sprite = Sprite::of(std::move(picture));
            });
        }
    }
    if (rootRect) {
        rootRect->setAnchoredPosition(offsetFromScreenCenter);
        rootRect->transform().setLocalRotation(rotation);
        // Without a transition the card must get its full size here, since advance touches the
        // scale only while the timer is above zero.
        float scale = transitionTime > 0 ? 0.0f : 1.0f;
        rootRect->transform().setLocalScale({scale, scale, 1});
    }
    isActive = true;
    transitionDuration = transitionTimer = std::max(0.0f, transitionTime);
    stepAsideForPrompts();
    gameObject().setActive(true);
    clicked = false;
}

void TarvoCrossPromo_Single::hideElement(float transitionTime) {
    isActive = false;
    transitionDuration = transitionTimer = std::max(0.0f, transitionTime);
    // With a time of zero or less the timer branch of advance never runs, so the hiding has to
    // finish here.
    if (transitionTimer <= 0) finishHiding();
}

void TarvoCrossPromo_Single::finishHiding() {
    if (rootRect) rootRect->transform().setLocalScale({0, 0, 1});
    gameObject().setActive(false);
    videoPlayer.stop();
}

// Works through the group's alpha rather than the object's active state, so the clip and a running
// transition carry on behind the prompt.
void TarvoCrossPromo_Single::stepAsideForPrompts() {
    if (!group) return;
    bool aside = UiSystem::exists() && UiSystem::instance().modalShown();
    group->alpha = aside ? 0.0f : 1.0f;
    group->blocksRaycasts = !aside;
}

void TarvoCrossPromo_Single::advance(double realSeconds) {
    stepAsideForPrompts();
    if (transitionTimer > 0) {
        float scale = advanceTransition(isActive, transitionDuration, transitionTimer, realSeconds);
        if (rootRect) rootRect->transform().setLocalScale({scale, scale, 1});
        // Returning here keeps the rest of the frame from updating the clip that was just stopped.
        if (!isActive && transitionTimer <= 0) return finishHiding();
    }
    videoPlayer.update(realSeconds);
    // hasFailed may hold for many frames; the flag limits the report to one per show.
    if (videoPlayer.hasFailed() && !failureReported) {
        failureReported = true;
        if (TarvoCrossPromo* promo = TarvoCrossPromo::Instance)
            promo->clipFailed(promoGame.videoClip, videoPlayer.error());
    }
    if (!videoMaterial) return;
    if (videoPlayer.texture() && videoMaterial->texture() != videoPlayer.texture())
        videoMaterial->setTexture(videoPlayer.texture());
    float step = blendPerSecond * static_cast<float>(realSeconds);
    // At 5 a second a 0.1 s frame moves the blend by 0.5, so the clip covers the preview after 0.2
    // s. When the clip isn't playing, the preview returns at the same rate.
    float blend = videoMaterial->getFloat("_Blend") + (videoPlayer.isPlaying() ? step : -step);
    videoMaterial->setFloat("_Blend", std::clamp(blend, 0.0f, 1.0f));
}

void TarvoCrossPromo_Single::onClick() {
    clicked = true;
    TarvoCrossPromo* promo = TarvoCrossPromo::Instance;
    if (!promo) return;
    if (promo->crosspromo_single_clicked) promo->crosspromo_single_clicked(promoGame.androidBundleId);
    promo->openStorePage(promoGame);
}

} // namespace updraft
