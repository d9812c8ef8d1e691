/*
 * Assembles interface objects from platform components and returns what it made, so calls can be
 * nested. element or stretched makes an object with its RectTransform, then roundedPanel, label or
 * picture puts a graphic on it, and tagged or overSky refines a finished text. The last two work
 * from the text's font size, so label has to come first. Nothing is kept here between calls.
 */
#include "UiBuild.h"

#include "boot/PlayerName.h"
#include "localisation/TextLanguageScript.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace updraft::ui {

// Places a new element under `parent`: anchored at `anchor` with the same pivot, at
// `position` from it, `size` big.
GameObject& element(const char* name, Transform& parent, Vec2 anchor, Vec2 position, Vec2 size) {
    auto& object = GameObject::create(name, &parent);
    auto& rt = object.addComponent<RectTransform>();
    rt.setAnchors(anchor, anchor);
    // With the pivot on the anchor, an anchor of {1, 1} and a position of {-20, -20} put the
    // element's top right corner 20 units in from the parent's.
    rt.setPivot(anchor);
    rt.setSizeDelta(size);
    rt.setAnchoredPosition(position);
    return object;
}

// Fills its parent, inset by `inset` on every side.
GameObject& stretched(const char* name, Transform& parent, float inset) {
    auto& object = GameObject::create(name, &parent);
    auto& rt = object.addComponent<RectTransform>();
    rt.setAnchors({0, 0}, {1, 1});
    rt.setOffsetMin({inset, inset});
    // The upper offsets are negative because they too are measured from the parent's edge: an
    // inset of 36 needs +36 at the lower left and -36 at the upper right.
    rt.setOffsetMax({-inset, -inset});
    return object;
}

Image& roundedPanel(GameObject& object, Color color, float radius) {
    auto& image = object.addComponent<Image>();
    image.color = color;
    image.cornerRadius = radius;
    return image;
}

Text& label(GameObject& object, std::string_view text, float size, Color color, FontFace font, TextAnchor alignment) {
    auto& t = object.addComponent<Text>();
    t.font = font;
    t.fontSize = size;
    t.color = color;
    t.alignment = alignment;
    // The caption must not catch the touch meant for the button or input field beneath it.
    t.raycastTarget = false;
    t.setText(text);
    return t;
}

Text& overSky(Text& text) {
    // Sizes up to 60 get the minimum ring of 3 units; a size of 100 gets 5. It is worked out once,
    // so a later change of fontSize leaves ring and shadow as they were.
    text.outlineWidth = std::max(3.0f, text.fontSize * 0.05f);
    text.outlineColor = navy;
    text.shadowDistance = text.fontSize * 0.06f;
    text.shadowColor = Color{navy.r, navy.g, navy.b, 0.3f};
    return text;
}

Button& button(Transform& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, std::string_view text,
               Color color, Color textColor) {
    auto& object = element(name, parent, anchor, position, size);
    // A radius of half the height makes the ends full half circles.
    auto& image = roundedPanel(object, color, size.y / 2);
    auto& b = object.addComponent<Button>();
    b.targetGraphic = &image;
    // The Button overload of tagged finds the caption by the name "Label", so the two must change
    // together.
    label(stretched("Label", object.transform()), text, size.y * 0.42f, textColor, FontFace::TitleHeavy);
    return b;
}

Text& tagged(Text& text, const char* tag) {
    text.bestFit = true;
    // A label of size 46 may shrink to 27.6.
    text.minSize = text.fontSize * 0.6f;
    // The script keeps the text it finds when attached as its fallback, so the label needs its
    // text before this call; the tag has to be set before the script starts.
    text.gameObject().addComponent<TextLanguageScript>().textTag = tag;
    return text;
}

Canvas& modalPrompt(GameObject& panel, int sortingOrder) {
    auto& canvas = panel.addComponent<Canvas>();
    canvas.overrideSorting = true;
    canvas.sortingOrder = sortingOrder;
    canvas.modal = true;
    return canvas;
}

Button& tagged(Button& button, const char* tag) {
    // A button without a "Label" child, or whose child has no Text, is returned unchanged.
    if (Transform* caption = button.gameObject().transform().find("Label"))
        if (Text* text = caption->gameObject().getComponent<Text>()) {
            tagged(*text, tag);
            text->wrap = false; // a button's caption shrinks on its one line
        }
    return button;
}

void screenCamera(Color background) {
    auto& object = GameObject::create("Main Camera");
    object.setTag("MainCamera");
    object.transform().setPosition({0, 0, -10});
    object.addComponent<Camera>().setBackgroundColor(background);
}

Image& picture(GameObject& object, const char* art, Color tint) {
    auto& image = object.addComponent<Image>();
    image.sprite = Sprite::load(art);
    image.preserveAspect = true;
    image.color = tint;
    image.raycastTarget = false;
    return image;
}

void skyGradient(Transform& canvas, Color low, Color high) {
    constexpr int steps = 32;
    for (int i = 0; i < steps; ++i) {
        auto& band = stretched("Sky", canvas);
        auto& rt = *band.getComponent<RectTransform>();
        float from = static_cast<float>(i) / steps;
        // Band 16 of 32 spans the heights 0.5 to 0.53125 and takes the colour halfway between low
        // and high.
        rt.setAnchors({0, from}, {1, from + 1.0f / steps});
        // Lowers the bottom edge by one unit, over the band below.
        rt.setOffsetMin({0, -1});
        auto& image = band.addComponent<Image>();
        image.color = Color::lerp(low, high, from);
        image.raycastTarget = false;
    }
}

Transform& navyScreen() {
    auto& cameraObject = GameObject::create("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.addComponent<Camera>().setBackgroundColor(navy);
    auto& canvasObject = GameObject::create("Canvas");
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>();
    roundedPanel(stretched("Background", canvasObject.transform()), navy, 0);
    return canvasObject.transform();
}

InputField& nameField(GameObject& field) {
    auto& frame = roundedPanel(field, Color::fromHex(0xE3EAF7), 36);
    auto& input = field.addComponent<InputField>();
    input.targetGraphic = &frame;
    input.characterLimit = static_cast<int>(PlayerName::maxCharacters);
    // The inset of 36 equals the frame's corner radius, so the text begins where the rounding
    // ends. The typed text below uses the same inset and size, so it takes the placeholder's exact
    // place.
    input.placeholder = &tagged(label(stretched("Placeholder", field.transform(), 36), "Your name", 46,
                                      Color{0, 0.055f, 0.25f, 0.4f}, FontFace::Text, TextAnchor::MiddleLeft),
                                "rename.placeholder");
    input.textComponent =
        &label(stretched("Text", field.transform(), 36), "", 46, navy, FontFace::TextBold, TextAnchor::MiddleLeft);
    return input;
}

} // namespace updraft::ui
