/*
 * Lays out the tutorial: sky, two gems, a hold lesson, a release lesson, an instruction line and a
 * play button. Each lesson is a full-screen group holding a balloon and a finger, moved by a
 * looping clip whose tracks find the children by name. The builder stores the animators, the text
 * and the button in a TutorialManager, and hides the lessons and the button to begin with.
 * Pressing the button calls the manager's mainScene().
 */
#include "Tutorial.h"

#include "interface/UiBuild.h"
#include "platform/core/GameObject.h"
#include "platform/render/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "run/TutorialManager.h"

namespace updraft {

using namespace ui;

namespace {

constexpr Color sky = Color::fromHex(0x3FA9F5);
constexpr Color skyHigh = Color::fromHex(0x2A7FD4);
// The balloon's climb in the hold lesson and its fall in the release lesson (canvas units
// about the centre, seconds); both fit the shortest screen (1080 x 1440).
constexpr float lowY = -330;
constexpr float highY = 170;
constexpr float climbSeconds = 3.2f;
// When the fall ends, counted from the start of the clip: the short bob upwards at the beginning
// is part of it.
constexpr float fallSeconds = 3.4f;
constexpr Vec2 fingerAt{0, -600};

void makeSky(Transform& canvas) {
    skyGradient(canvas, sky, skyHigh);
    picture(element("CloudLeft", canvas, {0.5f, 0.5f}, {-420, 380}, {480, 288}), "art/cloud.png",
            Color{1, 1, 1, 0.45f});
    picture(element("CloudRight", canvas, {0.5f, 0.5f}, {430, -120}, {560, 336}), "art/cloud.png",
            Color{1, 1, 1, 0.5f});
}

// Moves a UI element's anchored height, for clips.
std::function<void(GameObject&, float)> heightSetter() {
    // Keeps the x the element has at that moment and replaces y. An object without a RectTransform
    // is left alone.
    return [](GameObject& object, float y) {
        if (auto* rt = object.getComponent<RectTransform>()) rt->setAnchoredPosition({rt->anchoredPosition().x, y});
    };
}

// The game's own balloon, with its burner glow when `burning`.
GameObject& balloon(Transform& parent, bool burning) {
    // The start height equals the first key of the matching clip (-330 for the climb, 170 for the
    // fall), so the balloon does not jump when the clip begins.
    auto& object = element("Balloon", parent, {0.5f, 0.5f}, {0, burning ? lowY : highY}, {240, 352});
    // Siblings are drawn in order: the glow goes in first to lie behind the envelope, the flame
    // last to lie over the basket.
    if (burning)
        picture(element("Glow", object.transform(), {0.5f, 0.5f}, {0, -40}, {560, 560}), "art/balloon/big_glow.png",
                Color{1, 0.8f, 0.45f, 0.55f});
    picture(element("Envelope", object.transform(), {0.5f, 1}, {0, 0}, {240, 288}), "art/balloon/envelope.png");
    picture(element("Basket", object.transform(), {0.5f, 0}, {0, 0}, {72, 72}), "art/balloon/basket.png");
    if (burning) picture(element("Flame", object.transform(), {0.5f, 0}, {0, 56}, {56, 56}), "art/balloon/flame.png");
    return object;
}

// The finger: a held press glows and ripples, a lifted one is a faint ring.
void finger(Transform& parent, bool held) {
    auto& object = element("Finger", parent, {0.5f, 0.5f}, fingerAt, {150, 150});
    roundedPanel(object, Color{1, 1, 1, held ? 0.9f : 0.35f}, 75).raycastTarget = false;
    auto& caption = element("Caption", parent, {0.5f, 0.5f}, fingerAt + Vec2{0, -130}, {600, 70});
    tagged(overSky(label(caption, held ? "hold" : "let go", 44, Color::white(), FontFace::TextBold)),
           held ? "tutorial.hold" : "tutorial.letGo");
}

Animator& holdLesson(Transform& canvas) {
    auto& lesson = stretched("Hold", canvas);
    balloon(lesson.transform(), true);
    finger(lesson.transform(), true);
    auto& animator = lesson.addComponent<Animator>();
    AnimationClip climb;
    climb.name = "Hold";
    climb.loop = true;
    // The track names must match the children made above. The balloon rises from -330 to 170 in
    // 3.2 s, waits there 0.6 s and starts again from the bottom; the finger swells to 1.12 times
    // its size and back within the first 0.8 s.
    climb.track("Balloon", heightSetter(), {{0, lowY}, {climbSeconds, highY}, {climbSeconds + 0.6f, highY}})
        .track("Finger", AnimatedProperty::ScaleX, {{0, 1}, {0.4f, 1.12f}, {0.8f, 1}})
        .track("Finger", AnimatedProperty::ScaleY, {{0, 1}, {0.4f, 1.12f}, {0.8f, 1}});
    animator.addState("Hold", climb);
    lesson.setActive(false);
    return animator;
}

Animator& releaseLesson(Transform& canvas) {
    auto& lesson = stretched("Release", canvas);
    balloon(lesson.transform(), false);
    finger(lesson.transform(), false);
    auto& animator = lesson.addComponent<Animator>();
    AnimationClip fall;
    fall.name = "Release";
    fall.loop = true;
    // A bob of 20 units up in the first 0.25 s, then 520 units down, from 190 to -330, by 3.4 s,
    // and half a second at rest before the loop.
    fall.track("Balloon", heightSetter(),
               {{0, highY}, {0.25f, highY + 20}, {fallSeconds, lowY}, {fallSeconds + 0.5f, lowY}});
    animator.addState("Release", fall);
    lesson.setActive(false);
    return animator;
}

// A gem the balloon rises to; "Activate" makes it pulse and keep pulsing.
Animator& target(Transform& parent, const char* name, Vec2 position) {
    auto& holder = element(name, parent, {0.5f, 0.5f}, position, {150, 150});
    // The animator sits on this inner object, so its scale changes leave the holder's own scale
    // and position alone.
    auto& gem = stretched("Gem", holder.transform());
    auto& disc = stretched("Disc", gem.transform());
    roundedPanel(disc, Color{1, 1, 1, 0.35f}, 75).raycastTarget = false;
    picture(stretched("Icon", gem.transform(), 30), "art/ui/gem.png");
    auto& animator = gem.addComponent<Animator>();
    AnimationClip rest;
    rest.name = "Idle";
    // Two equal keys hold the gem at 0.8 of its size until the trigger.
    rest.track("", AnimatedProperty::ScaleX, {{0, 0.8f}, {0.01f, 0.8f}})
        .track("", AnimatedProperty::ScaleY, {{0, 0.8f}, {0.01f, 0.8f}});
    AnimationClip pulse;
    pulse.name = "Pulse";
    pulse.loop = true;
    pulse.track("", AnimatedProperty::ScaleX, {{0, 1}, {0.5f, 1.15f}, {1, 1}})
        .track("", AnimatedProperty::ScaleY, {{0, 1}, {0.5f, 1.15f}, {1, 1}});
    animator.addState("Idle", rest).addState("Pulse", pulse).addTransition("Idle", "Activate", "Pulse");
    return animator;
}

} // namespace

void buildTutorial(Scene&) {
    screenCamera(sky);
    auto& canvasObject = GameObject::create("TutorialCanvas");
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>();
    Transform& canvas = canvasObject.transform();
    makeSky(canvas);

    auto& manager = GameObject::create("Tutorial").addComponent<TutorialManager>();
    // The second gem sits higher than the first; the first one's holder goes at the release.
    manager.target1Animator = &target(canvas, "Target1", {-150, 330});
    // At the top of its climb the balloon's box reaches y 170 + 176 = 346: level with the first
    // gem at 330, and below the second, whose lower edge is at 445.
    manager.target2Animator = &target(canvas, "Target2", {150, 520});
    manager.upAnimator = &holdLesson(canvas);
    manager.downAnimator = &releaseLesson(canvas);

    auto& line = element("Instruction", canvas, {0.5f, 0.5f}, {0, 700}, {1000, 120});
    manager.text =
        &tagged(overSky(label(line, "HOLD TO RISE", 84, Color::white(), FontFace::TitleHeavy)), "tutorial.holdToRise");

    Button& next =
        tagged(button(canvas, "Next", {0.5f, 0.5f}, {0, -600}, {620, 150}, "PLAY", warmOrange), "tutorial.play");
    // The balloon waits above the button, ready for the game.
    auto& resting = balloon(next.transform(), false);
    // Counted from the button's centre at -600, this puts the balloon at y 20. As the button's
    // child it is hidden and shown with it.
    resting.getComponent<RectTransform>()->setAnchoredPosition({0, 620});
    next.onClick.addListener([&manager] { manager.mainScene(); });
    next.gameObject().setActive(false);
    manager.next = &next;
}

} // namespace updraft
