/*
 * Fades a full-screen promotion in and out and reports taps on it. show and hide only set the
 * direction and restart the timer; advance then moves the alpha and switches the object off once a
 * fade-out has ended. Taps count only while isActive holds, so they are ignored during the
 * fade-out.
 */
#include "TarvoCrossPromo_FullScreenPromo.h"

#include "crosspromo/PromoTransition.h"
#include "crosspromo/TarvoCrossPromo.h"

#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace updraft {

void TarvoCrossPromo_FullScreenPromo::show(const GlobalGameData& game) {
    // Set before the picture is requested, because the callback compares against it.
    shownGame = game;
    if (TarvoCrossPromo* promo = TarvoCrossPromo::Instance; promo && largeImage) {
        Image* picture = largeImage;
        std::string shown = game.folderName;
        promo->loadPicture(game.largeImage, [this, picture, shown](std::shared_ptr<Texture> texture) {
            // The picture may arrive after another promotion was shown; the folder name taken at
            // the request tells them apart.
            if (texture && shownGame.folderName == shown) picture->sprite = Sprite::of(std::move(texture));
        });
    }
    isActive = true;
    transitionDuration = transitionTimer = fadeSeconds;
    if (fade) fade->alpha = 0;
}

void TarvoCrossPromo_FullScreenPromo::hide() {
    isActive = false;
    transitionDuration = transitionTimer = fadeSeconds;
}

void TarvoCrossPromo_FullScreenPromo::advance(double realSeconds) {
    if (transitionTimer <= 0) return;
    float shown = advanceTransition(isActive, transitionDuration, transitionTimer, realSeconds);
    if (fade) fade->alpha = shown;
    if (!isActive && transitionTimer <= 0) gameObject().setActive(false);
}

void TarvoCrossPromo_FullScreenPromo::pictureClicked() {
    TarvoCrossPromo* promo = TarvoCrossPromo::Instance;
    if (!promo || !isActive) return;
    if (promo->crosspromo_interstitial_clicked) promo->crosspromo_interstitial_clicked();
    promo->openStorePage(shownGame);
}

void TarvoCrossPromo_FullScreenPromo::closeClicked() {
    if (!isActive) return;
    hide();
    if (TarvoCrossPromo* promo = TarvoCrossPromo::Instance; promo && promo->crosspromo_interstitial_closed)
        promo->crosspromo_interstitial_closed();
}

} // namespace updraft
