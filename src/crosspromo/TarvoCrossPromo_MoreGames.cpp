/*
 * Fills a scrolling list with one row per game, fades it in and out, and turns a tap on a row into
 * a callback and a store page. show rebuilds the rows and starts the fade, advance carries it on
 * frame by frame, and the end of a hide switches the object off. listedGames, bannerImages and
 * iconImages run in step, so one index finds a row's game and both its pictures. Pictures arrive
 * through callbacks, which is why each build of the rows gets its own generation number.
 */
#include "TarvoCrossPromo_MoreGames.h"

#include "crosspromo/PromoTransition.h"
#include "crosspromo/TarvoCrossPromo.h"
#include "crosspromo/TarvoCrossPromo_GetColor.h"

#include "interface/UiBuild.h"
#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace updraft {

void TarvoCrossPromo_MoreGames::show(const std::vector<PromoGame>& games, float transitionTime) {
    buildRows(games);
    isActive = true;
    transitionDuration = transitionTimer = std::max(0.0f, transitionTime);
    // With no time to fade, the list has to be opaque at once, because advance returns early while
    // the timer is 0.
    if (fade) fade->alpha = transitionTimer > 0 ? 0.0f : 1.0f;
}

void TarvoCrossPromo_MoreGames::buildRows(const std::vector<PromoGame>& games) {
    if (!content) return;
    for (Transform* row : content->transform().children()) destroy(row->gameObject());
    listedGames.clear();
    bannerImages.clear();
    iconImages.clear();
    uint64_t generation = ++rowsGeneration;
    TarvoCrossPromo* promo = TarvoCrossPromo::Instance;
    float width = 860;
    for (size_t i = 0; i < games.size(); ++i) {
        const PromoGameData& game = games[i].gameData;
        listedGames.push_back(game);
        // Rows hang down from the content's top edge, 470 apart and 440 tall: game 0 at -20, game
        // 1 at -490, game 2 at -960.
        float y = -static_cast<float>(i) * rowHeight - 20;
        auto& row = ui::element("Game", content->transform(), {0.5f, 1}, {0, y}, {width, rowHeight - 30});
        Image& ground = ui::roundedPanel(row, Color::white(), 36);
        row.addComponent<TarvoCrossPromo_GetColor>().setUp(ColorType::secondary, &ground, nullptr);
        auto& bannerObject = ui::element("Banner", row.transform(), {0.5f, 1}, {0, -20}, {width - 40, 320});
        Image& banner = bannerObject.addComponent<Image>();
        banner.raycastTarget = false;
        banner.preserveAspect = true;
        // The default picture goes in first and stays unless a callback below replaces it.
        banner.sprite = Sprite::load("art/promo/vxp_default_banner.png");
        auto& iconObject = ui::element("Icon", row.transform(), {0, 0}, {24, 14}, {82, 82});
        Image& icon = iconObject.addComponent<Image>();
        icon.raycastTarget = false;
        icon.sprite = Sprite::load("art/promo/vxp_default_icon.png");
        auto& nameObject = ui::element("Name", row.transform(), {0, 0}, {126, 14}, {width - 150, 82});
        Text& name =
            ui::label(nameObject, game.appName, 46, Color::white(), FontFace::TitleHeavy, TextAnchor::MiddleLeft);
        name.richText = false;
        nameObject.addComponent<TarvoCrossPromo_GetColor>().setUp(ColorType::logo, nullptr, &name);
        bannerImages.push_back(&banner);
        iconImages.push_back(&icon);
        Button& button = row.addComponent<Button>();
        button.targetGraphic = &ground;
        int index = static_cast<int>(i);
        button.onClick.addListener([this, index] { gameClicked(index); });
        if (!promo) continue;
        // A picture that arrives after the rows were made again belongs to rows that are gone.
        if (games[i].bannerImageAvailable)
            promo->loadPicture(game.bannerImage, [this, generation, i](std::shared_ptr<Texture> picture) {
                // The generation is compared before bannerImages is indexed: after a rebuild with
                // fewer games, i could lie past its end.
                if (picture && generation == rowsGeneration) bannerImages[i]->sprite = Sprite::of(std::move(picture));
            });
        if (games[i].iconImageAvailable)
            promo->loadPicture(game.iconImage, [this, generation, i](std::shared_ptr<Texture> picture) {
                if (picture && generation == rowsGeneration) iconImages[i]->sprite = Sprite::of(std::move(picture));
            });
    }
    // Three games make 3 * 470 + 40 = 1450, which leaves 50 under the last row's bottom edge at
    // 1400.
    content->setSizeDelta({content->sizeDelta().x, static_cast<float>(games.size()) * rowHeight + 40});
}

void TarvoCrossPromo_MoreGames::hide(float transitionTime) {
    isActive = false;
    transitionDuration = transitionTimer = std::max(0.0f, transitionTime);
    // A hide without a fade must switch the object off here, as advance does nothing once the
    // timer is 0.
    if (transitionTimer <= 0) gameObject().setActive(false);
}

void TarvoCrossPromo_MoreGames::advance(double realSeconds) {
    if (transitionTimer <= 0) return;
    float shown = advanceTransition(isActive, transitionDuration, transitionTimer, realSeconds);
    if (fade) fade->alpha = shown;
    if (!isActive && transitionTimer <= 0) gameObject().setActive(false);
}

void TarvoCrossPromo_MoreGames::gameClicked(int index) {
    TarvoCrossPromo* promo = TarvoCrossPromo::Instance;
    if (!promo || index < 0 || static_cast<size_t>(index) >= listedGames.size()) return;
    // A copy, because the clicked handler may call show, which clears listedGames before the store
    // page is opened.
    const PromoGameData game = listedGames[static_cast<size_t>(index)];
    if (promo->crosspromo_moregames_clicked) promo->crosspromo_moregames_clicked(game.androidBundleId);
    promo->openStorePage(game);
}

// A tap while the list is already fading out is ignored, so the fade does not restart and the
// closed handler is not called twice. The fade out takes as long as the last transition did.
void TarvoCrossPromo_MoreGames::closeClicked() {
    if (!isActive) return;
    hide(transitionDuration);
    if (TarvoCrossPromo* promo = TarvoCrossPromo::Instance; promo && promo->crosspromo_moregames_closed)
        promo->crosspromo_moregames_closed();
}

} // namespace updraft
