/*
 * Builds the notice card once and then drives it from a countdown. Each frame drains the waiting
 * notices: a new one fills the card and restarts the countdown, otherwise the time left shrinks
 * until the card is hidden. The time left also sets the card's opacity, so the fade needs no tween
 * or state of its own.
 */
#include "PlayerNoticeBanner.h"

#include "interface/UiBuild.h"
#include "localisation/LanguageManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace updraft {

namespace {

using namespace ui;

// Above the heads-up display (10) and its game-over panel.
constexpr int bannerSortingOrder = 30;
constexpr Vec2 cardSize{900, 140};
constexpr float cardBottom = 40;
constexpr float cardRadius = 40;
// A thin light rim, so that the navy card stands out on the night skies too.
constexpr float rimWidth = 4;
const Color rimColor{1, 1, 1, 0.45f};

Color accentFor(NoticeKind kind) { return kind == NoticeKind::Restored ? gemCyan : warmOrange; }

} // namespace

PlayerNoticeBanner& PlayerNoticeBanner::create() {
    auto& canvasObject = GameObject::create("NoticeCanvas");
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>().sortingOrder = bannerSortingOrder;
    auto& banner = canvasObject.addComponent<PlayerNoticeBanner>();

    auto& card = element("Notice", canvasObject.transform(), {0.5f, 0}, {0, cardBottom}, cardSize);
    roundedPanel(card, rimColor, cardRadius).raycastTarget = false;
    banner.cardGroup = &card.addComponent<CanvasGroup>();
    banner.cardGroup->blocksRaycasts = false;
    auto& face = stretched("Face", card.transform(), rimWidth);
    // The face lies 4 units inside the rim, so its corners take radius 40 - 4 = 36 to keep the rim
    // evenly wide around them.
    roundedPanel(face, navy, cardRadius - rimWidth).raycastTarget = false;
    auto& stripe = element("Accent", face.transform(), {0, 0.5f}, {28, 0}, {12, cardSize.y - 60});
    banner.accent = &roundedPanel(stripe, gemCyan, 6);
    banner.accent->raycastTarget = false;
    auto& text = stretched("Message", face.transform(), 0);
    auto& textRect = *text.getComponent<RectTransform>();
    textRect.setOffsetMin({68, 16});
    textRect.setOffsetMax({-36, -16});
    banner.message = &label(text, "", 40, Color::white(), FontFace::Text, TextAnchor::MiddleLeft);
    banner.message->bestFit = true;
    banner.message->minSize = 28;
    // Notice text is shown literally, so characters that look like markup stay visible.
    banner.message->richText = false;
    banner.card = &card;
    // Only the card is switched off. The banner component sits on the canvas object, so its update
    // keeps running and can show the next notice.
    card.setActive(false);
    return banner;
}

void PlayerNoticeBanner::update() {
    std::vector<PlayerNotice> waiting = PlayerNotices::takeAll();
    if (!waiting.empty()) {
        // Only the last waiting notice is shown: of three that arrive together, the first two are
        // dropped.
        current = std::move(waiting.back());
        remainingSeconds = showSeconds;
        if (message)
            message->setText(current->tag.empty() ? current->text : LanguageManager::text(current->tag, current->text));
        if (accent) accent->color = accentFor(current->kind);
        if (card) card->setActive(true);
    } else if (current) {
        // The frame that brings a notice doesn't reach this branch, so a long frame, such as one
        // after loading, takes nothing off its time.
        remainingSeconds -= static_cast<float>(Time::unscaledDeltaTime());
        if (remainingSeconds <= 0) {
            hide();
            return;
        }
    }
    // Full opacity until fadeSeconds remain, then a linear fall: with a 0.4 s fade, 0.1 s left
    // gives 0.25. A notice arriving during a fade brings the card back to full at once, as
    // remainingSeconds has just been reset.
    if (current && cardGroup) cardGroup->alpha = std::clamp(remainingSeconds / fadeSeconds, 0.0f, 1.0f);
}

void PlayerNoticeBanner::hide() {
    current.reset();
    if (card) card->setActive(false);
}

} // namespace updraft
