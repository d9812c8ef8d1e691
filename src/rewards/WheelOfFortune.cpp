#include "WheelOfFortune.h"

#include "Point.h"
#include "Pointer.h"
#include "Prize.h"
#include "WheelManager.h"

#include "course/ContentReader.h"
#include "interface/UiBuild.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>

namespace updraft {

using namespace ui;

namespace {

constexpr float wheelRadius = 430;
constexpr float wheelCentreY = 40;
constexpr float pegRadius = 16;
constexpr float pegInset = 30;     // from the rim to a peg's centre
constexpr float labelRadius = 300; // from the hub to a label's centre
constexpr float iconRadius = 185;
constexpr float pointerHinge = 56; // above the rim
constexpr Vec2 pointerSize{100, 140};

// Segment colours in turn around the wheel; white labels read on all four.
constexpr Color segmentColors[] = {warmOrange, panelBlue, Color::fromHex(0xE0457B), Color::fromHex(0x0E9FC4)};
constexpr Color restingTint{0.86f, 0.88f, 0.94f, 0.92f}; // labels and icons until their prize is won

float clockwiseFromTop(float degrees) { return -degrees; }

GameObject& circle(const char* name, Transform& parent, Vec2 position, float diameter, Color color) {
    auto& object = element(name, parent, {0.5f, 0.5f}, position, {diameter, diameter});
    roundedPanel(object, color, diameter / 2).raycastTarget = false;
    return object;
}

// A wedge of the wheel's face, `widthDegrees` wide, whose middle points `centreDegrees`
// clockwise from the top.
Image& wedge(const std::string& name, Transform& wheel, float centreDegrees, float widthDegrees, Color color) {
    auto& object = stretched(name.c_str(), wheel);
    auto& image = object.addComponent<Image>();
    image.type = Image::Type::Filled;
    image.fillMethod = Image::FillMethod::Radial360;
    image.fillAmount = widthDegrees / 360;
    image.color = color;
    image.raycastTarget = false;
    // The radial fill runs clockwise from the top; turn it back by half its width.
    object.transform().setLocalRotation(clockwiseFromTop(centreDegrees - widthDegrees / 2));
    return image;
}

Prize& makePrize(Transform& wheel, int index, float prizeSize, float width, const WheelContent::PrizeContent& content) {
    const std::string number = std::to_string(index + 1);
    const float centre = prizeSize * static_cast<float>(index) + (width - prizeSize) / 2;
    wedge("Segment" + number, wheel, centre, width, segmentColors[index % 4]);
    Image& highlight = wedge("Selected" + number, wheel, centre, width, Color{1, 1, 1, 0.32f});

    // The label and icon stand upright along the segment's middle, reading outwards.
    auto& slot = stretched(("Slot" + number).c_str(), wheel);
    slot.transform().setLocalRotation(clockwiseFromTop(centre));
    auto& prizeObject = GameObject::create(("Prize" + number).c_str(), &slot.transform());
    prizeObject.addComponent<RectTransform>();
    auto& prize = prizeObject.addComponent<Prize>();
    prize.bonusCoins = content.bonusCoins;
    prize.multiplier = content.multiplier;
    prize.selected = &highlight.gameObject();
    prize.text = &label(element("Text", slot.transform(), {0.5f, 0.5f}, {0, labelRadius}, {200, 90}), "", 66,
                        restingTint, FontFace::TitleHeavy);
    auto& icon = element("Icon", slot.transform(), {0.5f, 0.5f}, {0, iconRadius}, {86, 86}).addComponent<Image>();
    icon.sprite = Sprite::load(content.multiplier > 1 ? "art/ui/multiplier.png" : "art/ui/gem.png");
    icon.preserveAspect = true;
    icon.color = restingTint;
    icon.raycastTarget = false;
    prize.icon = &icon;
    highlight.gameObject().setActive(false);
    return prize;
}

void makePeg(Transform& wheel, int index, float degrees) {
    const float angle = (90 - degrees) * degToRad;
    const float r = wheelRadius - pegInset;
    auto& peg = circle(("Peg" + std::to_string(index + 1)).c_str(), wheel, {r * std::cos(angle), r * std::sin(angle)},
                       2 * pegRadius, softWhite);
    peg.addComponent<CircleCollider2D>(pegRadius).setTrigger(true);
    peg.addComponent<Point>();
}

} // namespace

WheelManager& buildWheelOfFortune(Transform& parent, const WheelContent& content) {
    auto& panel = stretched("WheelOfFortune", parent);
    roundedPanel(panel, Color{navy.r, navy.g, navy.b, 0.94f}, 0); // takes every touch behind the wheel
    auto& manager = panel.addComponent<WheelManager>();
    manager.baseSpeed = content.baseSpeed;
    manager.rounds = content.rounds;
    Transform& root = panel.transform();

    tagged(label(element("Title", root, {0.5f, 0.5f}, {0, wheelCentreY + wheelRadius + 190}, {1000, 130}), "DAILY SPIN",
                 112, Color::white(), FontFace::TitleHeavy),
           "wheel.title");
    circle("Rim", root, {0, wheelCentreY}, 2 * wheelRadius + 44, softWhite);
    circle("RimShade", root, {0, wheelCentreY}, 2 * wheelRadius + 12, Color{navy.r, navy.g, navy.b, 0.35f});

    auto& wheel = element("Wheel", root, {0.5f, 0.5f}, {0, wheelCentreY}, {2 * wheelRadius, 2 * wheelRadius});
    // Kinematic, so that its pegs meet the pointer's trigger.
    wheel.addComponent<RigidBody2D>(BodyType::Kinematic);
    manager.wheel = &wheel.transform();
    const auto n = static_cast<int>(content.prizes.size());
    if (n > 0) {
        const float prizeSize = static_cast<float>(360 / n);
        for (int i = 0; i < n; ++i) {
            // Whole-degree segments leave a few degrees over: the last one, never drawn, takes them.
            const float width = i == n - 1 ? 360 - prizeSize * static_cast<float>(n - 1) : prizeSize;
            manager.prizes.push_back(
                &makePrize(wheel.transform(), i, prizeSize, width, content.prizes[static_cast<size_t>(i)]));
        }
        for (int i = 0; i < n; ++i) makePeg(wheel.transform(), i, prizeSize * (static_cast<float>(i) - 0.5f));
    }
    circle("Hub", root, {0, wheelCentreY}, 170, softWhite);
    auto& hubGem = element("HubGem", root, {0.5f, 0.5f}, {0, wheelCentreY}, {96, 96}).addComponent<Image>();
    hubGem.sprite = Sprite::load("art/ui/gem.png");
    hubGem.preserveAspect = true;
    hubGem.raycastTarget = false;

    // The pointer hangs from a hinge above the rim, its tip at the rim; at rest it is turned
    // WheelManager::pointerRestDegrees, which its mount turns back to straight down.
    auto& mount = element("PointerMount", root, {0.5f, 0.5f}, {0, wheelCentreY + wheelRadius + pointerHinge}, {0, 0});
    mount.transform().setLocalRotation(-WheelManager::pointerRestDegrees);
    auto& pointer = element("Pointer", mount.transform(), {0.5f, 0.5f}, {0, 0}, pointerSize);
    auto* pointerRect = pointer.getComponent<RectTransform>();
    pointerRect->setPivot({0.5f, 1 - 44.0f / 140}); // the hinge's centre in the picture
    pointerRect->setAnchoredPosition({0, 0});
    pointer.transform().setLocalRotation(WheelManager::pointerRestDegrees);
    auto& pointerArt = pointer.addComponent<Image>();
    pointerArt.sprite = Sprite::load("art/ui/wheel_pointer.png");
    pointerArt.raycastTarget = false;
    // The tip: a short bar across it, wide enough that a slow peg cannot slip past between steps.
    pointer.addComponent<BoxCollider2D>(Vec2{18, 36}).setOffset({0, -(140.0f - 44) + 30});
    pointer.addComponent<Pointer>().test = &manager;
    manager.pointer = &pointer;

    const float buttonY = wheelCentreY - wheelRadius - 170;
    Button& spinButton =
        tagged(button(root, "SpinButton", {0.5f, 0.5f}, {0, buttonY}, {520, 160}, "SPIN", warmOrange), "wheel.spin");
    spinButton.onClick.addListener([&manager] { manager.spin(); });
    manager.spinButton = &spinButton;
    // Over the spin button, shown once the prize is paid.
    Button& exitButton = tagged(
        button(root, "ExitButton", {0.5f, 0.5f}, {0, buttonY}, {520, 160}, "COLLECT", gemCyan, navy), "wheel.collect");
    manager.exitButton = &exitButton.gameObject();
    exitButton.gameObject().setActive(false);

    auto& effects = panel.addComponent<AudioSource>();
    manager.effectPlayer = &effects;
    manager.spinningLoop = AudioClip::load("sounds/wheelTick.wav");
    manager.victory = AudioClip::load("sounds/wheelVictory.wav");

    panel.setActive(false);
    return manager;
}

WheelManager& buildWheelOfFortune(Transform& parent) {
    WheelContent content;
    try {
        content = WheelContent::load();
    } catch (const ContentError& error) {
        logLine(std::string("The daily wheel has no prizes: ") + error.what());
    }
    return buildWheelOfFortune(parent, content);
}

} // namespace updraft
