/*
 * Drives the interface through whole frames of scripted input and checks which element receives a
 * press, a drag, a key or typed text. Input is queued for coming frames, h.step() runs them, and
 * the handlers count what reached them. The screen is 1080 × 1920 with y pointing up and elements
 * are anchored to the centre by default, so an element at {0, 300} has its middle at screen point
 * {540, 1260}. The expected numbers in the tests follow from that mapping and from the frame in
 * which each event is due.
 */
#include "UiTestScene.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <gtest/gtest.h>

using namespace updraft;

namespace {

struct Routing : ::testing::Test, test::UiFixture {
    int clicksA = 0, clicksB = 0;
    // The listener keeps a reference to `counter`, so the counter has to outlive every click on
    // the button. Without a parent the button goes on the fixture's own canvas.
    Button& makeButton(const char* name, Vec2 position, int& counter, Transform* parent = nullptr) {
        auto& object = element<Image, Button>(name, parent ? *parent : canvasObject.transform(), position, {300, 120});
        auto& button = *object.getComponent<Button>();
        button.onClick.addListener([&counter] { ++counter; });
        return button;
    }
    // Presses at a canvas point (screen = canvas units here), releases `heldFrames` later.
    void tap(Vec2 at, int heldFrames = 2, Vec2 releaseAt = {-1, -1}) {
        // With the default of 2 held frames and f as the current frame, the press falls on f+1 and
        // the release on f+3; stepping 4 frames runs one frame past the release. A negative
        // releaseAt.x means the pointer stays where it was pressed. The move is queued before the
        // release of the same frame, so the release happens at the new place.
        h.input().pressAtFrame(h.frame() + 1, at);
        if (releaseAt.x >= 0) h.input().moveAtFrame(h.frame() + 1 + static_cast<uint64_t>(heldFrames), releaseAt);
        h.input().releaseAtFrame(h.frame() + 1 + static_cast<uint64_t>(heldFrames));
        h.step(heldFrames + 2);
    }
};

TEST_F(Routing, aClickNeedsPressAndReleaseOverTheSameButton) {
    makeButton("A", {0, 0}, clicksA);
    tap({540, 960});
    EXPECT_EQ(clicksA, 1);
    // The button reaches from y 900 to 1020, so the release at 1400 is well above it.
    tap({540, 960}, 2, {540, 1400}); // released elsewhere
    EXPECT_EQ(clicksA, 1);
    tap({100, 100}); // pressed elsewhere
    EXPECT_EQ(clicksA, 1);
}

TEST_F(Routing, theTopMostElementWins) {
    makeButton("Below", {0, 0}, clicksA);
    makeButton("Above", {50, 0}, clicksB); // later sibling: drawn on top
    // "Below" covers x 390 to 690 and "Above" 440 to 740: x 560 lies on both, while 420 further
    // down lies on the first alone.
    tap({560, 960});
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(clicksB, 1);
    tap({420, 960}); // only the lower one is here
    EXPECT_EQ(clicksA, 1);

    // A canvas with a higher order lies over the first one, even though it was made first.
    auto& overlay = makeCanvas();
    overlay.getComponent<Canvas>()->sortingOrder = 5;
    int clicksOverlay = 0;
    makeButton("Overlay", {0, 0}, clicksOverlay, &overlay.transform());
    tap({560, 960});
    EXPECT_EQ(clicksOverlay, 1);
    EXPECT_EQ(clicksB, 1);
}

// A canvas inside another is part of it, below a canvas of a higher order, unless it overrides
// the sorting: then its own order places it, while its visibility follows the canvas it sits in.
// A modal one is reported while it shows.
TEST_F(Routing, aNestedCanvasThatOverridesTheSortingTakesItsOwnPlace) {
    auto& panel = element("Prompt", canvasObject.transform(), {0, 0}, {600, 400});
    auto& nested = panel.addComponent<Canvas>();
    // This order has no effect until overrideSorting is set further down.
    nested.sortingOrder = 10;
    nested.modal = true;
    int clicksPrompt = 0, clicksBanner = 0;
    makeButton("PromptButton", {0, 0}, clicksPrompt, &panel.transform());
    auto& banner = makeCanvas();
    banner.getComponent<Canvas>()->sortingOrder = 5;
    makeButton("BannerButton", {0, 0}, clicksBanner, &banner.transform());

    // Both buttons are centred on this point, so only the canvas order decides between them.
    tap({540, 960});
    EXPECT_EQ(clicksBanner, 1) << "without the override the prompt lies in its canvas, under the banner";
    EXPECT_EQ(clicksPrompt, 0);
    // The prompt counts as shown even though the banner takes the click above it.
    EXPECT_TRUE(UiSystem::instance().modalShown());

    nested.overrideSorting = true;
    tap({540, 960});
    EXPECT_EQ(clicksPrompt, 1) << "its own order puts it over the banner";
    EXPECT_EQ(clicksBanner, 1);
    EXPECT_FLOAT_EQ(nested.scaleFactor(), canvas.scaleFactor()) << "it is scaled with the canvas it sits in";

    // The prompt's order of 10 still beats the banner's 5, so only its hidden parent canvas can
    // let the click through.
    canvasObject.setActive(false);
    tap({540, 960});
    EXPECT_EQ(clicksBanner, 2) << "hidden with the canvas it sits in";
    EXPECT_FALSE(UiSystem::instance().modalShown());
    canvasObject.setActive(true);
    // The parent canvas is active again, so what hides the prompt now is its own inactive panel.
    panel.setActive(false);
    EXPECT_FALSE(UiSystem::instance().modalShown());
    tap({540, 960});
    EXPECT_EQ(clicksBanner, 3);
}

TEST_F(Routing, nonInteractableButtonsAndLockedGroupsTakeNoClick) {
    auto& plain = makeButton("Plain", {0, 300}, clicksA);
    plain.setInteractable(false);
    tap({540, 1260});
    EXPECT_EQ(clicksA, 0);

    auto& groupObject = element<CanvasGroup>("Group", canvasObject.transform(), {0, -300}, {600, 300});
    auto& group = *groupObject.getComponent<CanvasGroup>();
    makeButton("InGroup", {0, 0}, clicksB, &groupObject.transform());
    group.interactable = false;
    // Half transparent, the group is still visible, so it is the interactable flag that stops the
    // click.
    group.alpha = 0.5f;
    tap({540, 660});
    EXPECT_EQ(clicksB, 0);
    // The same tap now lands, which shows that the lock was the only obstacle.
    group.interactable = true;
    tap({540, 660});
    EXPECT_EQ(clicksB, 1);
}

TEST_F(Routing, aPressOnAButtonIsStillTheGamesTouch) {
    makeButton("Play", {0, 0}, clicksA);
    // The press is never released, so the pointer is still down when the two checks run. The game
    // sees the touch and can ask separately whether it is over the interface.
    h.input().pressAtFrame(h.frame() + 1, {540, 960});
    h.step();
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_TRUE(UiSystem::instance().isPointerOverInterface());
}

TEST_F(Routing, toggleRunsItsHandlerOnlyOnARealChange) {
    auto& object = element<Image, Toggle>("Music", canvasObject.transform(), {0, 0}, {200, 200});
    auto& toggle = *object.getComponent<Toggle>();
    std::vector<bool> seen;
    toggle.onValueChanged.addListener([&](bool on) { seen.push_back(on); });
    toggle.setIsOn(true); // already on
    EXPECT_TRUE(seen.empty());
    toggle.setIsOn(false); // by code
    tap({540, 960});       // by a click
    // The click has just turned the toggle on, so this does change its value; it is missing from
    // `seen` because no handler is told.
    toggle.setIsOnWithoutNotify(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(Routing, sliderAndScrollbarCoupledThroughValueChangedSettle) {
    auto& sliderObject = element<Image, Slider>("Slider", canvasObject.transform(), {0, 200}, {800, 60});
    auto& barObject = element<Image, Scrollbar>("Bar", canvasObject.transform(), {0, -200}, {800, 60});
    auto& slider = *sliderObject.getComponent<Slider>();
    auto& bar = *barObject.getComponent<Scrollbar>();
    int sliderEvents = 0, barEvents = 0;
    // The two handlers call each other. Setting the slider to 0.25 sets the bar to 0.75, which
    // sets the slider to 0.25 again; that is no change, so no event follows and the loop ends
    // after one event each. Both numbers are exact in binary, so 1 - v gives back the very same
    // value.
    slider.onValueChanged.addListener([&](float v) {
        ++sliderEvents;
        bar.setValue(1 - v);
    });
    bar.onValueChanged.addListener([&](float v) {
        ++barEvents;
        slider.setValue(1 - v);
    });
    slider.setValue(0.25f);
    EXPECT_FLOAT_EQ(bar.value(), 0.75f);
    EXPECT_EQ(sliderEvents, 1);
    EXPECT_EQ(barEvents, 1);
    // Dragging the slider to its right end.
    h.input().pressAtFrame(h.frame() + 1, {540, 1160});
    // The slider spans x 140 to 940, so 1000 lies past its end and the value stops at 1.
    h.input().moveAtFrame(h.frame() + 2, {1000, 1160});
    h.input().releaseAtFrame(h.frame() + 3);
    h.step(4);
    EXPECT_FLOAT_EQ(slider.value(), 1);
    EXPECT_FLOAT_EQ(bar.value(), 0);
}

TEST_F(Routing, aDragInsideAScrollViewScrollsAndCancelsTheClick) {
    auto& view = element<Image, ScrollRect, RectMask>("View", canvasObject.transform(), {0, 0}, {600, 600});
    // Anchor and pivot at the top edge make the content hang from the top of the view, so the
    // scroll position starts at 1.
    auto& content = element("Content", view.transform(), {0, 0}, {600, 1800}, {0.5f, 1}, {0.5f, 1});
    auto& scroll = *view.getComponent<ScrollRect>();
    scroll.content = content.getComponent<RectTransform>();
    makeButton("Row", {0, -100}, clicksA, &content.transform());
    // Places the rectangles now, as the position is read before any frame has run.
    layout();
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1, 1e-4f);
    h.input().pressAtFrame(h.frame() + 1, {540, 1160});
    // Ten moves of 30 units each make 300. The content is 1800 high in a view of 600, which leaves
    // 1200 to scroll, so the position falls from 1 to 0.75.
    for (int i = 1; i <= 10; ++i)
        h.input().moveAtFrame(h.frame() + 1 + static_cast<uint64_t>(i), {540, 1160 + 30.0f * i});
    h.input().releaseAtFrame(h.frame() + 12);
    // Stops one frame before the release, while the finger still holds the content, so no glide
    // can blur the measured position.
    h.step(11);
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1 - 300.0f / 1200.0f, 1e-3f) << "the content follows the finger";
    h.step(1);
    EXPECT_EQ(clicksA, 0);
    h.step(10);
    EXPECT_LT(scroll.verticalNormalizedPosition(), 1 - 300.0f / 1200.0f - 0.05f) << "released, it glides on";
    h.step(120);
    EXPECT_GE(scroll.verticalNormalizedPosition(), 0) << "the glide stops at the edge";
    scroll.setVerticalNormalizedPosition(1);
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1, 1e-4f);
    // Outside the viewport the clipped row takes no press.
    scroll.setVerticalNormalizedPosition(0);
    tap({540, 1160});
    EXPECT_EQ(clicksA, 0);
}

TEST_F(Routing, inputFieldKeepsToItsLimitAndSubmits) {
    auto& labelObject = element<Text>("Label", canvasObject.transform(), {0, 0}, {600, 100});
    // Made after the label and on the same rectangle, the field lies on top and takes the tap that
    // focuses it.
    auto& fieldObject = element<Image, InputField>("Name", canvasObject.transform(), {0, 0}, {600, 100});
    auto& field = *fieldObject.getComponent<InputField>();
    field.textComponent = labelObject.getComponent<Text>();
    field.characterLimit = 5;
    std::vector<std::string> submitted;
    field.onSubmit.addListener([&](const std::string& text) { submitted.push_back(text); });
    tap({540, 960});
    ASSERT_TRUE(field.isFocused());
    // Each call runs one frame. Events pushed just before a call are handled in that same frame,
    // ahead of its text.
    auto type = [&](const std::string& text) {
        InputEvent e{InputEvent::Type::Text};
        e.text = text;
        Input::push(e);
        h.step();
    };
    type("Zoé");
    // "Zoé" leaves room for two more characters, so only "<b" is taken. The result is six bytes
    // long in UTF-8, as é takes two.
    type("<b>xyz");
    EXPECT_EQ(field.text(), "Zoé<b") << "five characters, not five bytes";
    Input::push({InputEvent::Type::KeyDown, PointerSource::Mouse, {}, 0, Key::Backspace});
    h.step();
    EXPECT_EQ(field.text(), "Zoé<");
    // A phone's keyboard can deliver several edits in one frame: each counts, in their order.
    for (int i = 0; i < 2; ++i) Input::push({InputEvent::Type::KeyDown, PointerSource::Mouse, {}, 0, Key::Backspace});
    // Both backspaces come first: "Zoé<" becomes "Zo", then "Zoe". With the text applied first the
    // result would be "Zoé". The second backspace must remove both bytes of the é.
    type("e");
    EXPECT_EQ(field.text(), "Zoe");
    Input::push({InputEvent::Type::KeyDown, PointerSource::Mouse, {}, 0, Key::Backspace});
    type("é<");
    // Return hands the text to onSubmit and also takes the focus away.
    Input::push({InputEvent::Type::KeyDown, PointerSource::Mouse, {}, 0, Key::Return});
    h.step();
    EXPECT_EQ(submitted, (std::vector<std::string>{"Zoé<"}));
    EXPECT_FALSE(field.isFocused());
    EXPECT_FALSE(labelObject.getComponent<Text>()->richText) << "typed text is never markup";
}

} // namespace
