/*
 * Builds the game's pop-up in code and registers that builder under a name, so a prefab request
 * for it ends in buildPopUp. Cover, shadow and card are made as siblings in that order, from back
 * to front, and the card then receives the message, the dots and the buttons. Along the way
 * PopupProps is given the parts whose content changes and PopupLayout the parts that move, which
 * is why both components are added to the root first.
 */
#include "PopUpPrefab.h"

#include "boot/PopupLayout.h"
#include "boot/PopupProps.h"
#include "interface/UiBuild.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace updraft {

namespace {

using namespace ui;

// Above every other interface of the game: the heads-up display (10), the notice banner (30),
// the menu's own prompts (40).
constexpr int popUpSortingOrder = 100;
constexpr float cardRadius = 56;
constexpr float messageSize = 58;
constexpr float dotSize = 34;
constexpr float dotSpacing = 64;
constexpr float labelSize = 54;
constexpr float labelInset = 30; // the label's room from the pill's round ends
const Color coverColor{navy.r, navy.g, navy.b, 0.62f};
const Color shadowColor{navy.r, navy.g, navy.b, 0.35f};

// Hands the label back through a reference to the caller's pointer, so buildPopUp fills
// props.noText and props.yesText directly. The label is used without a check: button() has to have
// made a Text child.
Button& popUpButton(Transform& card, const char* name, const char* text, Color color, Vec2 size, Text*& label) {
    Button& made = button(card, name, {0.5f, 0}, {0, 0}, size, text, color);
    label = made.gameObject().getComponentInChildren<Text>(true);
    auto* labelRect = label->getComponent<RectTransform>();
    labelRect->setOffsetMin({labelInset, 0});
    labelRect->setOffsetMax({-labelInset, 0});
    label->fontSize = labelSize;
    // A longer translated text shrinks from 54 down to 34 on its single line.
    label->bestFit = true;
    label->wrap = false;
    label->minSize = 34;
    label->richText = false;
    return made;
}

GameObject& buildPopUp(Transform* parent) {
    auto& root = GameObject::create("PopUp", parent);
    root.addComponent<RectTransform>();
    auto& canvas = root.addComponent<Canvas>();
    canvas.sortingOrder = popUpSortingOrder;
    canvas.modal = true;
    auto& fade = root.addComponent<CanvasGroup>();
    auto& props = root.addComponent<PopupProps>();
    auto& layout = root.addComponent<PopupLayout>();
    layout.props = &props;
    layout.canvas = &canvas;
    layout.fade = &fade;

    // The cover dims the scene and takes every press meant for what lies below.
    roundedPanel(stretched("Cover", root.transform()), coverColor, 0);

    // Sizes until the first frame's arrange(), which fits them to what is shown.
    Vec2 cardSize{layout.cardWidth, layout.minimumCardHeight};
    // 880 - 2 * 72 leaves 736, exactly two buttons of 348 and the gap of 40 between them.
    float inner = layout.cardWidth - 2 * layout.padding;
    auto& shadow = element("Shadow", root.transform(), {0.5f, 0.5f}, layout.shadowOffset, cardSize);
    // Not a press target, so a press on the shadow's rim lands on the cover behind it.
    roundedPanel(shadow, shadowColor, cardRadius).raycastTarget = false;
    layout.shadow = shadow.getComponent<RectTransform>();

    auto& card = element("Panel", root.transform(), {0.5f, 0.5f}, {0, 0}, cardSize);
    props.Panel = &roundedPanel(card, Color::white(), cardRadius);

    auto& message = element("Status", card.transform(), {0.5f, 1}, {0, -layout.padding}, {inner, messageSize});
    props.status = &label(message, "", messageSize, navy, FontFace::Title);
    props.status->richText = false;
    props.status->lineSpacing = 1.05f;

    auto& waiting = element("Waiting", card.transform(), {0.5f, 0}, {0, layout.padding}, {inner, layout.waitingHeight});
    layout.waiting = waiting.getComponent<RectTransform>();
    // The offsets come out as -64, 0 and 64, so dots 34 wide stand 30 apart; a radius of half the
    // size makes them round.
    for (int i = -1; i <= 1; ++i) {
        auto& dot = element("Dot", waiting.transform(), {0.5f, 0.5f}, {dotSpacing * static_cast<float>(i), 0},
                            {dotSize, dotSize});
        roundedPanel(dot, i == 0 ? gemCyan : navy, dotSize / 2).raycastTarget = false;
        layout.dots.push_back(dot.getComponent<RectTransform>());
    }

    // Both buttons start on the same spot at the card's bottom centre; only the layout's arrange()
    // moves them apart.
    props.no = &popUpButton(card.transform(), "No", "NO", navy, layout.buttonSize, props.noText);
    props.yes = &popUpButton(card.transform(), "Yes", "YES", warmOrange, layout.buttonSize, props.yesText);
    return root;
}

} // namespace

void registerPopUpPrefab() {
    Prefabs::registerPrefab(popUpPrefabName,
                            [](Transform* parent, std::string_view) -> GameObject& { return buildPopUp(parent); });
}

} // namespace updraft
