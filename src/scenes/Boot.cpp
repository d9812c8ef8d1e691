#include "Boot.h"

#include "boot/Splash.h"
#include "boot/SplashProgress.h"
#include "interface/UiBuild.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace updraft {

using namespace ui;

namespace {

// Close to the menu's first sky, so the hand-over to the game scene does not flash another colour.
constexpr Color sky = Color::fromHex(0xAACDE4);
constexpr Color skyHigh = Color::fromHex(0x7DB2DA);
constexpr float barWidth = 560;
constexpr float barHeight = 28;

// The sky deepens towards the top, as the game's sky does higher up; the steps are too fine to see.
void makeSky(Transform& canvas) {
    skyGradient(canvas, sky, skyHigh);
    struct Puff {
        const char* name;
        Vec2 anchor;
        Vec2 position;
        float width;
        float alpha;
    };
    for (const Puff& puff :
         {Puff{"CloudHigh", {1, 1}, {90, -150}, 440, 0.35f}, Puff{"CloudLeft", {0.5f, 0.5f}, {-430, 170}, 520, 0.5f},
          Puff{"CloudRight", {0.5f, 0.5f}, {440, -200}, 600, 0.55f}}) {
        auto& cloud = element(puff.name, canvas, puff.anchor, puff.position, {puff.width, puff.width * 0.6f});
        picture(cloud, "art/cloud.png", Color{1, 1, 1, puff.alpha});
    }
}

RectTransform& makeBalloon(Transform& canvas) {
    auto& balloon = element("Balloon", canvas, {0.5f, 0.5f}, {0, -20}, {300, 440});
    auto& glow = element("Glow", balloon.transform(), {0.5f, 0.5f}, {0, 40}, {620, 620});
    picture(glow, "art/balloon/big_glow.png", Color{1, 0.85f, 0.55f, 0.45f});
    picture(element("Envelope", balloon.transform(), {0.5f, 1}, {0, 0}, {300, 360}), "art/balloon/envelope.png");
    picture(element("Basket", balloon.transform(), {0.5f, 0}, {0, 0}, {90, 90}), "art/balloon/basket.png");
    return *balloon.getComponent<RectTransform>();
}

} // namespace

void buildBoot(Scene&) {
    screenCamera(sky);
    auto& canvasObject = GameObject::create("SplashCanvas");
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>();
    Transform& canvas = canvasObject.transform();
    makeSky(canvas);
    RectTransform& balloon = makeBalloon(canvas);

    // Laid out about the centre, so the shortest screen (1080 x 1440) still holds it all.
    // Narrower than the reference width: the tallest screens scale the layout up a little.
    auto& title = element("Title", canvas, {0.5f, 0.5f}, {0, 500}, {940, 240});
    overSky(label(title, "UPDRAFT", 190, Color::white(), FontFace::TitleHeavy));
    auto& tagline = element("Tagline", canvas, {0.5f, 0.5f}, {0, 330}, {900, 80});
    tagged(overSky(label(tagline, "hold to rise", 56, Color::white(), FontFace::TextBold)), "splash.tagline");

    auto& track = element("LoadingBar", canvas, {0.5f, 0.5f}, {0, -420}, {barWidth, barHeight});
    roundedPanel(track, Color{navy.r, navy.g, navy.b, 0.15f}, barHeight / 2).raycastTarget = false;
    auto& fillObject = stretched("Fill", track.transform());
    Image& fill = roundedPanel(fillObject, navy, barHeight / 2);
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.raycastTarget = false;
    auto& caption = element("Loading", canvas, {0.5f, 0.5f}, {0, -500}, {800, 70});
    tagged(label(caption, "Loading", 44, Color{navy.r, navy.g, navy.b, 0.75f}), "splash.loading");

    auto& splashObject = GameObject::create("Splash");
    auto& splash = splashObject.addComponent<Splash>();
    auto& progress = splashObject.addComponent<SplashProgress>();
    progress.splash = &splash;
    progress.fill = &fill;
    progress.balloon = &balloon;
}

} // namespace updraft
