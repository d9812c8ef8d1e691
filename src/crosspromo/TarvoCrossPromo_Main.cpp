/*
 * Fills a drawer of game buttons and slides it in and out at the bottom edge. show assigns the
 * games, sizes the panel and starts the timer; advance moves the panel until the timer runs out
 * and, after a hide, switches the object off. Game clicks are looked up by index in the games last
 * shown.
 */
#include "TarvoCrossPromo_Main.h"

#include "crosspromo/PromoTransition.h"
#include "crosspromo/TarvoCrossPromo.h"

#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace updraft {

void TarvoCrossPromo_Main::show(const std::vector<PromoGameData>& games, float transitionTime) {
    shownGames = games;
    TarvoCrossPromo* promo = TarvoCrossPromo::Instance;
    // Buttons, names and icons share one index: with 4 buttons and 2 games, 0 and 1 are filled, 2
    // and 3 switched off. Games beyond the last button are not shown.
    for (size_t i = 0; i < buttons.size(); ++i) {
        bool used = i < shownGames.size();
        if (buttons[i]) buttons[i]->gameObject().setActive(used);
        if (!used) continue;
        if (names[i]) names[i]->setText(shownGames[i].appName);
        if (Image* icon = icons[i]) {
            icon->sprite = Sprite::load("art/promo/vxp_default_icon.png");
            std::string id = shownGames[i].androidBundleId;
            if (promo)
                promo->loadPicture(shownGames[i].iconImage, [this, icon, i, id](std::shared_ptr<Texture> picture) {
                    // A later show may have given this button another game or none, so a late
                    // picture is dropped unless the id still matches.
                    if (picture && i < shownGames.size() && shownGames[i].androidBundleId == id)
                        icon->sprite = Sprite::of(std::move(picture));
                });
        }
    }
    if (panel && overrideRect) {
        // The host's rectangle, in the drawer's own canvas: its lower-left and upper-right corners.
        auto corners = overrideRect->worldCorners();
        RectTransform* parent = panel->parentRect();
        if (parent) {
            Vec2 low = parent->transform().inverseTransformPoint({corners[0].x, corners[0].y, 0}).xy();
            Vec2 high = parent->transform().inverseTransformPoint({corners[2].x, corners[2].y, 0}).xy();
            panel->setSizeDelta({high.x - low.x, high.y - low.y});
        }
    }
    isActive = true;
    transitionDuration = transitionTimer = std::max(0.0f, transitionTime);
    // Comes after the resize, since place uses the panel's height. With no time to run, advance
    // would return at once, so the panel goes straight to its open position.
    place(transitionTimer > 0 ? 0.0f : 1.0f);
}

void TarvoCrossPromo_Main::hide(float transitionTime) {
    isActive = false;
    transitionDuration = transitionTimer = std::max(0.0f, transitionTime);
    // advance does nothing once the timer is zero, so an instant hide has to switch the object off
    // here.
    if (transitionTimer <= 0) gameObject().setActive(false);
}

void TarvoCrossPromo_Main::advance(double realSeconds) {
    if (transitionTimer <= 0) return;
    place(advanceTransition(isActive, transitionDuration, transitionTimer, realSeconds));
    if (!isActive && transitionTimer <= 0) gameObject().setActive(false);
}

void TarvoCrossPromo_Main::place(float shown) {
    // Slides up from just below the bottom edge.
    if (!panel) return;
    float height = panel->sizeDelta().y;
    // At height 200, a shown of 0.25 gives y = -150, and 1 gives 0, fully up.
    panel->setAnchoredPosition({panel->anchoredPosition().x, -height * (1 - shown)});
}

void TarvoCrossPromo_Main::gameClicked(int index) {
    TarvoCrossPromo* promo = TarvoCrossPromo::Instance;
    if (!promo || index < 0 || static_cast<size_t>(index) >= shownGames.size()) return;
    // A copy, since the handler called next could show other games and replace the list.
    const PromoGameData game = shownGames[static_cast<size_t>(index)];
    if (promo->crosspromo_drawer_clicked) promo->crosspromo_drawer_clicked(game.androidBundleId);
    promo->openStorePage(game);
}

void TarvoCrossPromo_Main::moreGamesClicked() {
    TarvoCrossPromo* promo = TarvoCrossPromo::Instance;
    if (!promo) return;
    if (promo->crosspromo_drawer_moregamesclicked) promo->crosspromo_drawer_moregamesclicked();
    promo->HideDrawer(transitionDuration);
    promo->ShowMoreGames(transitionDuration);
}

} // namespace updraft
