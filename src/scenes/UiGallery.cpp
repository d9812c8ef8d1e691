/*
 * Fills one canvas with samples of the interface elements, laid out down the page from the top
 * edge. Small helpers make a caption, a toggle and a slider or scrollbar, and the section builders
 * call them with fixed positions, each section starting lower than the one before. The play
 * button, the slider and the scrollbar get working listeners. A component on the canvas then looks
 * up the countdown ring by name and keeps it turning, so the bars have to be built before that
 * lookup.
 */
#include "UiGallery.h"

#include "interface/UiBuild.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace updraft {

namespace {

using namespace ui;

// A white rounded frame with a lighter rim, 64 × 64 pixels with 20-pixel corners: tinted and
// nine-sliced it makes any panel; whole, it makes a tile.
std::shared_ptr<Texture> frameTexture() {
    // Made on the first call and shared from then on, so the six tiles and the scroll view's frame
    // use one texture.
    static std::shared_ptr<Texture> made = [] {
        constexpr int size = 64;
        constexpr float radius = 20;
        std::vector<uint8_t> rgba(size * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Distance outside the rounded square (negative inside), for an antialiased edge.
                float cx = std::clamp(static_cast<float>(x) + 0.5f, radius, size - radius);
                float cy = std::clamp(static_cast<float>(y) + 0.5f, radius, size - radius);
                // The distance is taken from the nearest point of the inner square that runs from
                // 20 to 44. Pixel (0, 0) has its centre 27.6 from (20, 20), so d is 7.6 and it is
                // clear; pixel (0, 32) is 19.5 away, so d is -0.5 and it is opaque.
                float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy) - radius;
                // Opacity falls from 1 to 0 while d goes from -0.5 to 0.5, a soft edge one pixel
                // wide.
                float alpha = std::clamp(0.5f - d, 0.0f, 1.0f);
                // Along a straight side the first five pixels are rim: d is -4.5 at x = 4 and -5.5
                // at x = 5. The face is 255 x 0.82, cut to 209.
                float shade = d > -5 ? 1.0f : 0.82f; // the rim is lighter than the face
                uint8_t* p = &rgba[static_cast<size_t>((y * size + x) * 4)];
                // Colour is not multiplied by alpha, and the clear pixels outside stay white, so
                // smoothing between pixels does not darken the edge.
                p[0] = p[1] = p[2] = static_cast<uint8_t>(255 * shade);
                p[3] = static_cast<uint8_t>(255 * alpha);
            }
        return Texture::fromPixels(size, size, rgba.data(), "gallery-frame");
    }();
    return made;
}

Sprite frameSprite(bool sliced) {
    Sprite sprite = Sprite::of(frameTexture());
    // The border of 24 takes in the whole 20-pixel corner and its soft edge, so corners keep their
    // shape and just the 16 pixels between the borders stretch.
    if (sliced) sprite.border = {24, 24, 24, 24};
    return sprite;
}

Text& caption(Transform& parent, float y, std::string_view text) {
    auto& object = element("Caption", parent, {0, 1}, {60, y}, {960, 50});
    return label(object, text, 34, gemCyan, FontFace::TitleHeavy, TextAnchor::MiddleLeft);
}

// The row's own image is fully clear and there to catch presses over the whole 440 x 80 box, label
// included; the visible parts are children. The check mark is assigned before the starting state
// is set, so that it can follow it, and the state is set without calling listeners.
Toggle& toggle(Transform& parent, const char* name, Vec2 position, std::string_view text, bool on) {
    auto& object = element(name, parent, {0, 1}, position, {440, 80});
    auto& hit = object.addComponent<Image>();
    hit.color = Color{0, 0, 0, 0};
    auto& t = object.addComponent<Toggle>();
    auto& box = element("Box", object.transform(), {0, 0.5f}, {0, 0}, {72, 72});
    t.targetGraphic = &roundedPanel(box, softWhite, 18);
    auto& check = element("Checkmark", box.transform(), {0.5f, 0.5f}, {0, 0}, {44, 44});
    roundedPanel(check, warmOrange, 10);
    t.graphic = &check;
    t.setIsOnWithoutNotify(on);
    auto& text_ = element("Label", object.transform(), {0, 0.5f}, {96, 0}, {340, 72});
    label(text_, text, 40, softWhite, FontFace::Text, TextAnchor::MiddleLeft);
    return t;
}

// Makes either control behind a Slider reference, as Scrollbar derives from Slider. A scrollbar
// uses the panel called Fill as its handle and has no fill; a slider uses it as the fill and gets
// a round handle of its own.
Slider& slider(Transform& parent, const char* name, Vec2 position, bool scrollbar) {
    auto& object = element(name, parent, {0, 1}, position, {440, scrollbar ? 40.0f : 56.0f});
    roundedPanel(object, panelBlue, 20);
    Slider* s;
    if (scrollbar) {
        auto& bar = object.addComponent<Scrollbar>();
        bar.size = 0.3f;
        s = &bar;
    } else {
        s = &object.addComponent<Slider>();
    }
    auto& fill = stretched("Fill", object.transform(), 6);
    roundedPanel(fill, scrollbar ? softWhite : gemCyan, 16);
    if (scrollbar)
        s->handleRect = fill.getComponent<RectTransform>(); // the scrollbar's handle
    else
        s->fillRect = fill.getComponent<RectTransform>();
    if (!scrollbar) {
        auto& handle = element("Handle", object.transform(), {0, 0.5f}, {0, 0}, {72, 72});
        handle.getComponent<RectTransform>()->setPivot({0.5f, 0.5f});
        s->targetGraphic = &roundedPanel(handle, softWhite, 36);
        s->handleRect = handle.getComponent<RectTransform>();
    }
    return *s;
}

void buildHeader(Transform& root) {
    auto& title = element("Title", root, {0.5f, 1}, {0, -60}, {1000, 150});
    label(title, "UPDRAFT", 130, softWhite, FontFace::TitleHeavy);
    auto& subtitle = element("Subtitle", root, {0.5f, 1}, {0, -200}, {1000, 60});
    label(subtitle, "Interface gallery", 44, gemCyan, FontFace::Title);
}

void buildTexts(Transform& root) {
    caption(root, -290, "TEXT AND RICH TEXT");
    auto& body = element("Body", root, {0, 1}, {60, -350}, {960, 120});
    label(body,
          "Hold to heat the balloon, let go to sink. Long labels wrap to their box and keep their "
          "alignment.",
          38, softWhite, FontFace::Text, TextAnchor::UpperLeft);
    auto& rich = element("Rich", root, {0, 1}, {60, -485}, {960, 70});
    label(rich, "<b>Bold</b>, <color=#FF8A3D>orange</color> and 250 <sprite index=0 color=\"#1CEBFF\"> gems", 44,
          softWhite, FontFace::Text, TextAnchor::MiddleLeft);
    auto& legal = element("Legal", root, {0, 1}, {60, -560}, {960, 60});
    auto& links = label(legal,
                        "I accept the <color=#1CEBFF><link=\"id_1\">Terms</link></color> and the "
                        "<color=#1CEBFF><link=\"id_2\">Privacy Policy</link></color>",
                        36, softWhite, FontFace::Text, TextAnchor::MiddleLeft);
    // The label must receive pointer hits for its links to be pressed.
    links.raycastTarget = true;
    auto& fit = element("BestFit", root, {0, 1}, {60, -630}, {460, 60});
    auto& fitted = label(fit, "Best fit shrinks a long line to its box", 44, softWhite);
    // Wrapping is off, so the line must shrink from size 44 to fit the 460 units.
    fitted.bestFit = true;
    fitted.wrap = false;
    auto& outline = element("BestFitBox", root, {0, 1}, {60, -630}, {460, 60});
    roundedPanel(outline, Color{1, 1, 1, 0.08f}, 12).raycastTarget = false;
}

void buildControls(Transform& root) {
    caption(root, -720, "BUTTONS, TOGGLES, SLIDERS");
    auto& play = button(root, "PlayButton", {0, 1}, {60, -790}, {440, 130}, "PLAY", warmOrange);
    auto& clicks = label(element("Clicks", root, {0, 1}, {540, -790}, {480, 60}), "Clicks: 0", 36, softWhite,
                         FontFace::Text, TextAnchor::MiddleLeft);
    // Shared ownership: the listener keeps its copy of the pointer after this function returns,
    // and the count with it.
    auto count = std::make_shared<int>(0);
    play.onClick.addListener([count, &clicks] {
        ++*count;
        clicks.setText("Clicks: " + std::to_string(*count));
        logLine("UiGallery: play pressed " + std::to_string(*count));
    });
    auto& locked = button(root, "LockedButton", {0, 1}, {540, -860}, {440, 60}, "Locked", panelBlue);
    locked.setInteractable(false);

    toggle(root, "MusicToggle", {60, -950}, "Music", true);
    toggle(root, "VibrationToggle", {540, -950}, "Vibration", false);

    auto& volume = slider(root, "Slider", {60, -1060}, false);
    auto& bar = slider(root, "Scrollbar", {540, -1068}, true);
    // Coupled through their events: each real change moves the other, and no loop follows.
    volume.onValueChanged.addListener([&bar](float v) { bar.setValue(1 - v); });
    bar.onValueChanged.addListener([&volume](float v) { volume.setValue(1 - v); });
    // Set after both listeners exist, so the scrollbar follows at once: 0.65 sends 0.35 to the
    // bar, the bar sends 0.65 back, and as that is no change the exchange ends.
    volume.setValue(0.65f);
}

void buildBars(Transform& root) {
    caption(root, -1140, "FILLED IMAGES, GROUPS, INPUT");
    auto& track = element("FuelTrack", root, {0, 1}, {60, -1200}, {440, 48});
    roundedPanel(track, panelBlue, 24);
    auto& fuel = element("Fuel", track.transform(), {0, 0.5f}, {0, 0}, {440, 48});
    auto& fuelImage = fuel.addComponent<Image>();
    fuelImage.color = warmOrange;
    fuelImage.type = Image::Type::Filled;
    fuelImage.fillAmount = 0.7f;

    // buildUiGallery finds this object by its name, so the two strings must agree. The 0.6 below
    // lasts until the spinner's first update.
    auto& ring = element("Countdown", root, {0, 1}, {560, -1180}, {110, 110});
    auto& ringImage = ring.addComponent<Image>();
    ringImage.color = gemCyan;
    ringImage.type = Image::Type::Filled;
    ringImage.fillMethod = Image::FillMethod::Radial360;
    ringImage.fillAmount = 0.6f;

    auto& faded = element("FadedGroup", root, {0, 1}, {700, -1180}, {320, 110});
    auto& group = faded.addComponent<CanvasGroup>();
    group.alpha = 0.4f;
    group.interactable = false;
    roundedPanel(faded, softWhite, 30);
    label(stretched("Label", faded.transform()), "Group at 40%", 36, navy, FontFace::TextBold);

    auto& field = element("NameField", root, {0, 1}, {60, -1310}, {960, 100});
    auto& frame = roundedPanel(field, softWhite, 24);
    auto& input = field.addComponent<InputField>();
    input.targetGraphic = &frame;
    // The placeholder names this limit in words: change both together.
    input.characterLimit = 16;
    input.placeholder = &label(stretched("Placeholder", field.transform(), 24), "Enter a name (16 letters)", 40,
                               Color{0, 0.055f, 0.25f, 0.45f}, FontFace::Text, TextAnchor::MiddleLeft);
    input.textComponent =
        &label(stretched("Text", field.transform(), 24), "", 40, navy, FontFace::Text, TextAnchor::MiddleLeft);
}

void buildLists(Transform& root) {
    caption(root, -1430, "GRID AND SCROLL VIEW");
    auto& grid = element("Grid", root, {0, 1}, {60, -1490}, {440, 400});
    auto& layout = grid.addComponent<GridLayoutGroup>();
    layout.cellSize = {130, 130};
    layout.spacing = {25, 25};
    layout.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Three cells of 130 and two gaps of 25 make 440, the grid's exact width; six tiles give two
    // rows.
    layout.constraintCount = 3;
    const Color tiles[] = {gemCyan, warmOrange, softWhite, panelBlue, warmOrange, gemCyan};
    for (int i = 0; i < 6; ++i) {
        auto& tile = element("Tile", grid.transform(), {0, 1}, {0, 0}, {130, 130});
        auto& picture = tile.addComponent<Image>();
        picture.sprite = frameSprite(false);
        picture.preserveAspect = true;
        picture.color = tiles[i];
    }

    auto& view = element("ScrollView", root, {0, 1}, {540, -1490}, {480, 400});
    auto& frame = view.addComponent<Image>();
    frame.sprite = frameSprite(true);
    frame.color = panelBlue;
    // The view is its own viewport: the mask, the scroll component and the viewport rect are all
    // on this object.
    view.addComponent<RectMask>();
    auto& scroll = view.addComponent<ScrollRect>();
    auto& content = element("Content", view.transform(), {0.5f, 1}, {0, 0}, {480, 0});
    auto& rows = content.addComponent<VerticalLayoutGroup>();
    rows.spacing = 12;
    rows.padding = {16, 16, 16, 16};
    scroll.content = content.getComponent<RectTransform>();
    scroll.viewport = view.getComponent<RectTransform>();
    for (int i = 1; i <= 12; ++i) {
        auto& row = element("Row", content.transform(), {0.5f, 1}, {0, 0}, {440, 80});
        roundedPanel(row, i % 2 ? Color{1, 1, 1, 0.12f} : Color{1, 1, 1, 0.06f}, 16);
        label(stretched("Label", row.transform(), 12),
              std::to_string(i) + ".  Player " + std::to_string(i) + "   " + std::to_string(1000 - i * 37), 36,
              softWhite, FontFace::Text, TextAnchor::MiddleLeft);
    }
    // The height is added up by hand, 16 + 960 + 132 + 16 = 1124, and must change with the row
    // count, row height, spacing or padding. The view shows 400 of it, so 724 are left to scroll.
    content.getComponent<RectTransform>()->setSizeDelta({480, 16 + 12 * 80 + 11 * 12 + 16});
}

// Keeps the radial countdown turning so motion is visible in a running gallery.
class CountdownSpinner : public Component {
public:
    Image* ring = nullptr;
    void update() override {
        // A quarter turn a second: the fill climbs from 0 to 1 in 4 s and drops back to 0. At 5 s
        // it is 0.25.
        if (ring) ring->fillAmount = static_cast<float>(std::fmod(Time::time() * 0.25, 1.0));
    }
};

} // namespace

void buildUiGallery(Scene&) {
    auto& canvasObject = GameObject::create("Canvas");
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>();
    auto& background = stretched("Background", canvasObject.transform());
    roundedPanel(background, navy, 0).raycastTarget = false;
    Transform& root = canvasObject.transform();
    buildHeader(root);
    buildTexts(root);
    buildControls(root);
    buildBars(root);
    buildLists(root);
    auto& spinner = canvasObject.addComponent<CountdownSpinner>();
    // If no object has that name, ring stays null and the spinner does nothing.
    if (GameObject* ring = Engine::current().find("Countdown")) spinner.ring = ring->getComponent<Image>();
}

} // namespace updraft
