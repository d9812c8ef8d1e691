/*
 * Builds the widget trees of two ads that fill a canvas, an interstitial and a rewarded video, and
 * moves the drifting pieces of the second. Small helpers place a rectangle and give it a shape,
 * picture or text; the two builders call them from back to front and collect in HouseAdParts raw
 * pointers to what changes later, such as rings, countdowns, buttons and the end card. Nothing
 * here keeps time: pieces meant for later start inactive, and switching them on, writing the
 * countdowns and passing the elapsed seconds to animate is left to the caller.
 */
#include "HouseAdCreatives.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace updraft {
namespace {

constexpr Color navy = Color::fromHex(0x000E3F);
constexpr Color gemCyan = Color::fromHex(0x1CEBFF);
constexpr Color deepBlue = Color::fromHex(0x16307A);
constexpr Color softWhite = Color::fromHex(0xF4F7FF);

// Replaces the colour's alpha rather than multiplying it, so a colour that is already translucent
// takes the new value outright.
constexpr Color withAlpha(Color c, float alpha) { return {c.r, c.g, c.b, alpha}; }

// Two colours of one colour set, as the store sells them (its name is in HouseAdTexts).
struct SetPreview {
    Color sky;
    Color obstacles;
};
// The order is tied to HouseAdTexts::setNames: entry i is drawn with name i, and
// HouseAdTexts::from fills those names as day, dusk, deep space. Reorder or extend both together.
constexpr std::array<SetPreview, 3> previews{{
    {Color::fromHex(0xBFE6FF), Color::fromHex(0x2E4A7D)},
    {Color::fromHex(0xFFC7B8), Color::fromHex(0x5A2A4A)},
    {Color::fromHex(0x1B2147), Color::fromHex(0xA9BCE8)},
}};

// The game's art for a piece of an ad; a missing file leaves a plain shape (and one log line).
Sprite art(std::string_view name) {
    try {
        // Catching here lets the rest of the ad build without the picture: the caller gets an
        // empty Sprite, and its Image still has its size and tint.
        return Sprite::load(name);
    } catch (const std::exception& e) {
        logLine(std::string("house ads: ") + e.what());
        return {};
    }
}

// A top-to-bottom gradient, stretched over a rectangle.
std::shared_ptr<Texture> gradient(Color top, Color bottom, const char* name) {
    constexpr int height = 128;
    std::array<uint8_t, height * 4> rgba{};
    for (int y = 0; y < height; ++y) {
        // Dividing by height - 1 makes row 0 exactly `top` and row 127 exactly `bottom`. One pixel
        // of width is enough, since the colour changes only from row to row.
        Color c = Color::lerp(top, bottom, static_cast<float>(y) / (height - 1));
        uint8_t* p = &rgba[static_cast<size_t>(y) * 4];
        // Rounds to the nearest step instead of cutting off: a channel of 0.5 gives 127.5 and is
        // stored as 128. Channels must lie in 0 to 1, or the cast to a byte wraps.
        p[0] = static_cast<uint8_t>(std::lround(c.r * 255));
        p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
        p[2] = static_cast<uint8_t>(std::lround(c.b * 255));
        p[3] = 255;
    }
    return Texture::fromPixels(1, height, rgba.data(), name);
}

// The anchor doubles as the pivot, so `position` runs from a point of the parent to the same point
// of the element. With anchor {0, 1} and position {56, -64} the element's top-left corner sits 56
// right of and 64 below the parent's top-left corner; y grows upwards.
GameObject& element(const char* name, Transform& parent, Vec2 anchor, Vec2 position, Vec2 size) {
    auto& object = GameObject::create(name, &parent);
    auto& rt = object.addComponent<RectTransform>();
    rt.setAnchors(anchor, anchor);
    rt.setPivot(anchor);
    rt.setSizeDelta(size);
    rt.setAnchoredPosition(position);
    return object;
}

// Follows the parent's size, less `inset` on each side: an inset of 8 in a 130 x 60 parent leaves
// 114 x 44.
GameObject& stretched(const char* name, Transform& parent, float inset = 0) {
    auto& object = GameObject::create(name, &parent);
    auto& rt = object.addComponent<RectTransform>();
    rt.setAnchors({0, 0}, {1, 1});
    rt.setOffsetMin({inset, inset});
    rt.setOffsetMax({-inset, -inset});
    return object;
}

// `blocks` makes the shape a raycast target. It is off by default so that decoration doesn't take
// touches meant for a button; backgrounds, the end card and button faces turn it on.
Image& shape(GameObject& object, Color color, float radius = 0, bool blocks = false) {
    auto& image = object.addComponent<Image>();
    image.color = color;
    image.cornerRadius = radius;
    image.raycastTarget = blocks;
    return image;
}

Image& picture(GameObject& object, std::string_view asset, Color tint = Color::white()) {
    auto& image = object.addComponent<Image>();
    image.sprite = art(asset);
    image.preserveAspect = true;
    image.color = tint;
    image.raycastTarget = false;
    return image;
}

// Texts come in the player's language, some longer than the English: they shrink to fit, down to
// 60 % of their size.
Text& label(GameObject& object, std::string_view text, float size, Color color, FontFace font) {
    auto& t = object.addComponent<Text>();
    t.font = font;
    t.fontSize = size;
    t.bestFit = true;
    t.minSize = size * 0.6f;
    t.color = color;
    t.raycastTarget = false;
    t.setText(text);
    return t;
}

// The corner radius of half the height gives round ends, and the text size follows the height: a
// pill 150 high has radius 75 and text of size 60. The face must block raycasts, as the label on
// it does not.
Button& pill(Transform& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, std::string_view text,
             Color fill, Color textColor) {
    auto& object = element(name, parent, anchor, position, size);
    auto& image = shape(object, fill, size.y / 2, true);
    auto& button = object.addComponent<Button>();
    button.targetGraphic = &image;
    label(stretched("Label", object.transform()), text, size.y * 0.4f, textColor, FontFace::TitleHeavy);
    return button;
}

// The "AD" mark in the top-left corner.
GameObject& adMark(Transform& canvas, std::string_view word, Color fill, Color text) {
    auto& mark = element("AdMark", canvas, {0, 1}, {56, -64}, {130, 60});
    shape(mark, fill, 30);
    label(stretched("Label", mark.transform(), 8), word, 34, text, FontFace::TitleHeavy);
    return mark;
}

// A ring on a navy face that empties as its fill amount goes to 0.
Image& countdownRing(GameObject& object, Color track, Color ring) {
    shape(stretched("Track", object.transform()), track, 60);
    auto& fill = shape(stretched("Ring", object.transform()), ring);
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Radial360;
    shape(stretched("Face", object.transform(), 12), navy, 60);
    return fill;
}

// The close control of the top-right corner: a countdown ring until it may be used, then a cross.
void closeControl(Transform& canvas, HouseAdParts& parts, Color fill, Color cross) {
    constexpr Vec2 position{-48, -48};
    constexpr Vec2 size{120, 120};
    auto& waiting = element("CloseWaiting", canvas, {1, 1}, position, size);
    parts.closeRing = &countdownRing(waiting, withAlpha(softWhite, 0.18f), softWhite);
    parts.closeCountdown = &label(stretched("Number", waiting.transform()), "", 46, softWhite, FontFace::TitleHeavy);
    parts.closeWaiting = &waiting;

    auto& close = element("Close", canvas, {1, 1}, position, size);
    auto& face = shape(close, fill, size.y / 2, true);
    auto& button = close.addComponent<Button>();
    button.targetGraphic = &face;
    // The cross is two bars turned 45 degrees either way about the middle of the button.
    for (float angle : {45.0f, -45.0f}) {
        auto& bar = element("Cross", close.transform(), {0.5f, 0.5f}, {0, 0}, {64, 12});
        bar.getComponent<RectTransform>()->setPivot({0.5f, 0.5f});
        bar.transform().setLocalRotation(angle);
        shape(bar, cross, 6);
    }
    close.setActive(false);
    parts.closeButton = &button;
}

// A cloud of the game's art, tinted, drifting down (the view climbing past it).
void cloud(Transform& parent, HouseAdParts& parts, Vec2 position, float width, float alpha, float fall) {
    auto& object = element("Cloud", parent, {0.5f, 0.5f}, position, {width, width * 0.45f});
    picture(object, "art/cloud.png", withAlpha(Color::white(), alpha));
    // The start position is stored again because animate works out each place from it and never
    // reads the current one. The three zeros mean that a cloud falls without bobbing.
    parts.drifters.push_back({object.getComponent<RectTransform>(), position, fall, 0, 0, 0});
}

// The balloon of the default skin: envelope above its basket.
GameObject& balloon(Transform& parent, const char* name, Vec2 position, float width) {
    // The basket's centre sits 0.76 envelope widths below the envelope's.
    auto& object = element(name, parent, {0.5f, 0.5f}, position, {width, width * 1.54f});
    // The envelope hangs from the top of the box and the basket stands on its bottom, so the box
    // height sets their distance: 0.6 + 0.76 + 0.18 = 1.54 widths. At width 300 the box is 462
    // high, the envelope 360 and the basket 108, which overlap by 6.
    auto& envelope = element("Envelope", object.transform(), {0.5f, 1}, {0, 0}, {width, width * 1.2f});
    picture(envelope, "art/balloon/envelope.png");
    auto& basket = element("Basket", object.transform(), {0.5f, 0}, {0, 0}, {width * 0.4f, width * 0.36f});
    picture(basket, "art/balloon/basket.png");
    return object;
}

// A small phone-shaped picture of one colour set: its sky, a cloud, an obstacle, the balloon.
void setTile(Transform& parent, const SetPreview& set, std::string_view name, float x) {
    constexpr Vec2 size{290, 500};
    auto& tile = element("Tile", parent, {0.5f, 0.5f}, {x, 40}, size);
    shape(tile, set.sky, 48);
    auto& cloudObject = element("Cloud", tile.transform(), {0.5f, 0.5f}, {60, 150}, {170, 76});
    picture(cloudObject, "art/cloud.png", withAlpha(Color::white(), 0.75f));
    auto& plane = element("Plane", tile.transform(), {0.5f, 0.5f}, {-40, 40}, {170, 78});
    picture(plane, "art/obstacles/plane.png", set.obstacles);
    balloon(tile.transform(), "Balloon", {10, -120}, 92);
    // Anchored to the tile's bottom edge but placed below it: the caption is 60 high and starts at
    // -72, which leaves a gap of 12 under the tile.
    auto& caption = element("Name", tile.transform(), {0.5f, 0}, {0, -72}, {size.x + 30, 60});
    label(caption, name, 42, softWhite, FontFace::Title);
}

} // namespace

// Each text starts as its default, which is also handed to the source along with the tag, so the
// source can give it back for a tag it doesn't know. Without a source the defaults are returned
// untouched.
HouseAdTexts HouseAdTexts::from(const AdTextSource& source) {
    HouseAdTexts t;
    if (!source) return t;
    auto say = [&source](std::string& text, const char* tag) { text = source(tag, text); };
    say(t.adMark, "ads.mark");
    say(t.interstitialTitle, "ads.interstitial.title");
    say(t.setNames[0], "ads.interstitial.set.day");
    say(t.setNames[1], "ads.interstitial.set.dusk");
    say(t.setNames[2], "ads.interstitial.set.deepSpace");
    say(t.interstitialBody, "ads.interstitial.body");
    say(t.openStore, "ads.interstitial.openStore");
    say(t.interstitialFooter, "ads.interstitial.footer");
    say(t.rewardedTitle, "ads.rewarded.title");
    say(t.rewardedBody, "ads.rewarded.body");
    say(t.rewardCountdown, "ads.rewarded.countdown");
    say(t.rewardEarned, "ads.rewarded.earned");
    say(t.thanks, "ads.rewarded.thanks");
    say(t.continueLabel, "ads.rewarded.continue");
    say(t.closeWarning, "ads.rewarded.closeWarning");
    return t;
}

// Works on a copy, so the template can be filled again every second. Just the first "{seconds}" is
// replaced: "Wait {seconds} s" with 7 gives "Wait 7 s". A translation without the placeholder is
// returned as it is.
std::string HouseAdTexts::countdown(int seconds) const {
    static constexpr std::string_view hole = "{seconds}";
    std::string text = rewardCountdown;
    if (size_t at = text.find(hole); at != std::string::npos) text.replace(at, hole.size(), std::to_string(seconds));
    return text;
}

namespace houseads {

// The pointers in the result are good only while the objects under `canvas` exist. No drifters are
// added, so animate has nothing to move in this ad.
HouseAdParts buildInterstitial(Transform& canvas, const HouseAdTexts& texts) {
    HouseAdParts parts;
    auto& ground = stretched("Background", canvas);
    // The background is a raycast target, so touches beside the buttons stop at the ad. It is made
    // first to lie behind everything else.
    shape(ground, Color::white(), 0, true).sprite =
        Sprite::of(gradient(Color::fromHex(0x0B1F66), navy, "house-ad-night"));
    for (auto [position, size] : {std::pair{Vec2{-430, 760}, 900.0f}, std::pair{Vec2{520, -820}, 1000.0f}}) {
        auto& glow = element("Glow", canvas, {0.5f, 0.5f}, position, {size, size});
        shape(glow, withAlpha(deepBlue, 0.55f), size / 2);
    }

    auto& title = element("Title", canvas, {0.5f, 0.5f}, {0, 620}, {940, 280});
    label(title, texts.interstitialTitle, 112, Color::white(), FontFace::TitleHeavy).lineSpacing = 0.9f;
    auto& gemLine = element("Accent", canvas, {0.5f, 0.5f}, {0, 450}, {140, 14});
    shape(gemLine, gemCyan, 7);

    // Centres the three tiles at x = -330, 0 and 330. The captions are 320 wide, 30 more than the
    // tiles, so neighbouring names stay 10 apart.
    for (size_t i = 0; i < previews.size(); ++i)
        setTile(canvas, previews[i], texts.setNames[i], (static_cast<float>(i) - 1) * 330);

    auto& body = element("Body", canvas, {0.5f, 0.5f}, {0, -370}, {900, 150});
    label(body, texts.interstitialBody, 48, withAlpha(softWhite, 0.85f), FontFace::Text);
    parts.actionButton =
        &pill(canvas, "OpenStore", {0.5f, 0.5f}, {0, -590}, {660, 156}, texts.openStore, gemCyan, navy);

    auto& footer = element("Footer", canvas, {0.5f, 0}, {0, 56}, {900, 50});
    label(footer, texts.interstitialFooter, 32, withAlpha(softWhite, 0.5f), FontFace::Text);
    adMark(canvas, texts.adMark, withAlpha(softWhite, 0.16f), softWhite);
    closeControl(canvas, parts, softWhite, navy);
    return parts;
}

// Whatever drifts is a child of the sky, made before the title, badge and end card, so it passes
// behind them. As with the interstitial, the returned pointers last only as long as these objects.
HouseAdParts buildRewardedVideo(Transform& canvas, const HouseAdTexts& texts) {
    HouseAdParts parts;
    auto& sky = stretched("Sky", canvas);
    shape(sky, Color::white(), 0, true).sprite =
        Sprite::of(gradient(Color::fromHex(0x6FC8FF), Color::fromHex(0xE4F6FF), "house-ad-sky"));
    auto& sun = element("Sun", sky.transform(), {0.5f, 0.5f}, {300, 560}, {520, 520});
    picture(sun, "art/glow.png", withAlpha(Color::fromHex(0xFFF3C4), 0.9f));

    // Far clouds fall slowly, near ones fast: the climb's parallax.
    cloud(sky.transform(), parts, {-320, 700}, 300, 0.55f, 60);
    cloud(sky.transform(), parts, {360, 120}, 260, 0.5f, 60);
    cloud(sky.transform(), parts, {-260, -520}, 320, 0.55f, 60);
    cloud(sky.transform(), parts, {300, -980}, 280, 0.5f, 60);
    constexpr std::array<float, 5> gemColumns{-330, 250, -120, 370, -400};
    for (int i = 0; i < 5; ++i) {
        // The gems start 480 apart, at y = 980, 500, 20, -460 and -940, so they come by one after
        // another. Their index is also the phase of their bob, which keeps them from swinging in
        // step.
        Vec2 at{gemColumns[static_cast<size_t>(i)], 980.0f - static_cast<float>(i) * 480};
        auto& gem = element("Gem", sky.transform(), {0.5f, 0.5f}, at, {84, 84});
        picture(gem, "art/ui/gem.png");
        parts.drifters.push_back({gem.getComponent<RectTransform>(), at, 170, 14, 0.6f, static_cast<float>(i)});
    }
    cloud(sky.transform(), parts, {200, 900}, 520, 0.9f, 260);
    cloud(sky.transform(), parts, {-380, -80}, 560, 0.9f, 260);

    auto& glow = element("Glow", sky.transform(), {0.5f, 0.5f}, {0, -180}, {620, 620});
    picture(glow, "art/balloon/big_glow.png", withAlpha(Color::fromHex(0xFFB347), 0.55f));
    auto& hero = balloon(sky.transform(), "Balloon", {0, -150}, 300);
    // The balloon and its glow have a fall of 0 and the same bob values, so they stay in place and
    // move as one, always 30 apart. Change one entry and the glow slides off the balloon.
    parts.drifters.push_back({hero.getComponent<RectTransform>(), {0, -150}, 0, 36, 0.35f, 0});
    parts.drifters.push_back({glow.getComponent<RectTransform>(), {0, -180}, 0, 36, 0.35f, 0});

    auto& title = element("Title", canvas, {0.5f, 0.5f}, {0, 560}, {940, 260});
    label(title, texts.rewardedTitle, 112, navy, FontFace::TitleHeavy).lineSpacing = 0.9f;
    auto& body = element("Body", canvas, {0.5f, 0.5f}, {0, 400}, {900, 70});
    label(body, texts.rewardedBody, 46, withAlpha(navy, 0.75f), FontFace::Text);

    // The reward's countdown, top left, beside the "AD" mark.
    auto& badge = element("RewardBadge", canvas, {0, 1}, {48, -48}, {540, 120});
    shape(badge, navy, 60);
    auto& ring = element("Ring", badge.transform(), {0, 0.5f}, {10, 0}, {100, 100});
    parts.rewardRing = &countdownRing(ring, withAlpha(softWhite, 0.2f), gemCyan);
    picture(element("Gem", ring.transform(), {0.5f, 0.5f}, {0, 0}, {52, 52}), "art/ui/gem.png");
    auto& badgeText = element("Label", badge.transform(), {0, 0.5f}, {134, 0}, {380, 100});
    parts.rewardCountdown = &label(badgeText, "", 44, softWhite, FontFace::Title);
    parts.rewardCountdown->alignment = TextAnchor::MiddleLeft;
    parts.rewardCountdown->wrap = false; // one line, shrunk where the words are long
    parts.rewardBadge = &badge;

    auto& track = element("Progress", canvas, {0.5f, 0}, {0, 64}, {900, 20});
    shape(track, withAlpha(navy, 0.18f), 10);
    auto& fill = stretched("Fill", track.transform());
    parts.progressFill = &shape(fill, gemCyan, 10);
    parts.progressFill->type = Image::Type::Filled;
    parts.progressFill->fillMethod = Image::FillMethod::Horizontal;
    parts.progressFill->fillAmount = 0;

    auto& card = element("EndCard", canvas, {0.5f, 0.5f}, {0, -120}, {860, 760});
    shape(card, navy, 72, true);
    auto& gem = element("Gem", card.transform(), {0.5f, 1}, {0, -70}, {180, 180});
    picture(gem, "art/ui/gem.png");
    auto& earned = element("Title", card.transform(), {0.5f, 0.5f}, {0, 40}, {780, 120});
    label(earned, texts.rewardEarned, 96, Color::white(), FontFace::TitleHeavy);
    auto& note = element("Note", card.transform(), {0.5f, 0.5f}, {0, -70}, {760, 70});
    label(note, texts.thanks, 44, withAlpha(softWhite, 0.8f), FontFace::Text);
    parts.actionButton =
        &pill(card.transform(), "Continue", {0.5f, 0}, {0, 80}, {560, 150}, texts.continueLabel, gemCyan, navy);
    // The card is built complete but hidden; its Continue button is the actionButton of this ad
    // and can't be reached until the card is activated.
    card.setActive(false);
    parts.endCard = &card;

    closeControl(canvas, parts, navy, softWhite);
    // The close button is inactive as well, so this ad starts with no close control on show until
    // the caller activates one.
    parts.closeWaiting->setActive(false); // the reward's countdown stands in for it
    // The close control reaches from 48 to 168 below the top edge, so starting at 188 puts the
    // warning 20 beneath it.
    auto& warning = element("CloseWarning", canvas, {1, 1}, {-40, -188}, {560, 64});
    shape(warning, navy, 32);
    label(stretched("Label", warning.transform(), 16), texts.closeWarning, 32, softWhite, FontFace::Text);
    warning.setActive(false);
    parts.closeWarning = &warning;
    return parts;
}

// Places are computed from the total time, not added up frame by frame, so the result doesn't
// depend on the frame rate and a repeated call changes nothing. `seconds` is therefore the time
// since the start, not since the last call, and each `rect` must still exist.
void animate(std::vector<HouseAdDrifter>& drifters, double seconds) {
    for (HouseAdDrifter& d : drifters) {
        RectTransform* parent = d.rect->parentRect();
        float height = parent ? parent->size().y : 1920;
        // Start positions count from the parent's centre, so wrapping at half the span happens
        // when the piece is 100 beyond the edge, where the jump can't be seen.
        float span = height + d.rect->size().y + 200; // off screen before it wraps round
        float y = d.start.y - d.fallPerSecond * static_cast<float>(seconds);
        // Brings y into the range of half a span either side of the centre. fmod keeps the sign of
        // its input, hence the extra span for negatives. A gem (height 84, parent 1920) has span
        // 2204; from 980 at 170 per second it is at -1570 after 15 seconds, and -1570 + 1102 =
        // -468, + 2204 = 1736, - 1102 = 634.
        if (d.fallPerSecond > 0) y = std::fmod(y + span * 0.5f, span) + (y + span * 0.5f < 0 ? span : 0) - span * 0.5f;
        // The bob is added after the wrap, so it can't trigger a jump itself; the factor is two
        // pi, which makes bobPerSecond full swings per second.
        float bob = d.bobAmplitude * std::sin(6.2831853f * (d.bobPerSecond * static_cast<float>(seconds)) + d.phase);
        d.rect->setAnchoredPosition({d.start.x, y + bob});
    }
}

} // namespace houseads
} // namespace updraft
