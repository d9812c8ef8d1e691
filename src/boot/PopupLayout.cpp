/*
 * Keeps a pop-up card fitted to what its parts hold at the moment and plays its opening. A frame
 * runs in a fixed order: the canvas picks the side it matches, arrange measures the message and
 * derives the card, buttons and shadow from it, and animate scales what was arranged. arrange also
 * switches the dots' row on or off, and animate reads that state to decide whether to pulse the
 * dots.
 */
#include "PopupLayout.h"

#include "boot/PopupProps.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace updraft {

namespace {

RectTransform& rectOf(const Component& part) { return *part.getComponent<RectTransform>(); }

bool isShown(const Button* button) { return button && button->gameObject().activeSelf(); }

void place(RectTransform& rect, Vec2 position, Vec2 size) {
    rect.setAnchoredPosition(position);
    rect.setSizeDelta(size);
}

} // namespace

void PopupLayout::awake() {
    fitCanvasToScreen();
    animate(0); // transparent until its first arranged frame
}

void PopupLayout::lateUpdate() {
    fitCanvasToScreen();
    arrange();
    animate(static_cast<float>(Time::unscaledDeltaTime()));
}

void PopupLayout::fitCanvasToScreen() {
    if (!canvas) return;
    Vec2 screen = Input::screenSize();
    // A screen without a size keeps the previous match, and the division below never meets a zero
    // height.
    if (screen.x <= 0 || screen.y <= 0) return;
    float referenceAspect = Canvas::referenceResolution.x / Canvas::referenceResolution.y;
    // Wider than the reference: match the height, so the reference's full height stays on
    // screen; taller: match the width.
    canvas->matchWidthOrHeight = screen.x / screen.y > referenceAspect ? 1.0f : 0.0f;
}

void PopupLayout::arrange() {
    if (!props || !props->Panel || !props->status) return;
    RectTransform& card = rectOf(*props->Panel);
    RectTransform* root = card.parentRect();
    Vec2 room = root ? root->size() - Vec2{2 * screenMargin, 2 * screenMargin} : Vec2{cardWidth, 1e6f};
    bool withYes = isShown(props->yes), withNo = isShown(props->no);
    float width = std::min(withYes || withNo ? cardWidth : waitingCardWidth, room.x);
    float inner = width - 2 * padding;

    RectTransform& message = rectOf(*props->status);
    // The width goes in before preferredSize is read, so a height that depends on line wrapping is
    // measured for this card's width. The old height stays only until the next two lines replace
    // it.
    message.setSizeDelta({inner, message.sizeDelta().y});
    float messageHeight = std::max(props->status->preferredSize().y, props->status->fontSize);
    message.setSizeDelta({inner, messageHeight});
    message.setAnchoredPosition({0, -padding});

    float footer = withYes || withNo ? buttonSize.y : waitingHeight;
    if (waiting) waiting->gameObject().setActive(!withYes && !withNo);
    if (withYes && withNo) {
        // With the defaults half is (348 + 40) / 2 = 194, so the two positions lie 388 apart: one
        // button's width plus the gap.
        float half = (buttonSize.x + buttonGap) / 2;
        place(rectOf(*props->no), {-half, padding}, buttonSize);
        place(rectOf(*props->yes), {half, padding}, buttonSize);
    } else if (withYes || withNo) {
        Button* lone = withYes ? props->yes : props->no;
        place(rectOf(*lone), {0, padding}, {std::min(promptButtonWidth, inner), buttonSize.y});
    }
    if (waiting) place(*waiting, {0, padding}, {inner, waitingHeight});

    // A 60-unit message gives 72 + 60 + 56 + 150 + 72 = 410 with buttons and 320 with the dots;
    // the minimum counts only for dots under a message lower than 40.
    float height = std::max(minimumCardHeight, padding + messageHeight + messageGap + footer + padding);
    card.setSizeDelta({width, std::min(height, room.y)});
    // The shadow is no child of the card, so it copies the card's final size here and its scale in
    // animate.
    if (shadow) place(*shadow, card.anchoredPosition() + shadowOffset, card.sizeDelta());
}

void PopupLayout::animate(float realDelta) {
    openedSeconds += realDelta;
    float t = std::clamp(openedSeconds / openSeconds, 0.0f, 1.0f);
    // Cubic ease-out: halfway through the opening it is 1 - 0.125 = 0.875, which puts the scale at
    // 0.92 + 0.08 * 0.875 = 0.99.
    float eased = 1 - (1 - t) * (1 - t) * (1 - t);
    if (fade) fade->alpha = eased;
    if (props && props->Panel) {
        float scale = openStartScale + (1 - openStartScale) * eased;
        props->Panel->transform().setLocalScale({scale, scale, 1});
        if (shadow) shadow->transform().setLocalScale({scale, scale, 1});
    }
    if (!waiting || !waiting->gameObject().activeSelf()) return;
    // Each dot swells in turn, a third of a pulse after the one before.
    double phase = Time::realtimeSinceStartup() / dotPulseSeconds;
    for (size_t i = 0; i < dots.size(); ++i) {
        double wave = std::sin(2 * std::numbers::pi * (phase - static_cast<double>(i) / 3.0));
        // The sine's negative half is cut to zero, so a dot rests at 0.6 for half of the pulse and
        // peaks at 1.0 in the other half.
        float scale = 0.6f + 0.4f * static_cast<float>(std::max(0.0, wave));
        dots[i]->transform().setLocalScale({scale, scale, 1});
    }
}

} // namespace updraft
