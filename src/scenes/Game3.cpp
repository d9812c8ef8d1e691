#include "Game3.h"

#include "store/GUIStoreManager.h"
#include "store/StoreScreen.h"

#include "analytics/MyAnalyticsManager.h"
#include "course/ColorPalette.h"
#include "course/ColorPalleteOption.h"
#include "course/ContentReader.h"
#include "course/CourseBuilder.h"
#include "course/NearMissDetector.h"
#include "course/NearMissFlourish.h"
#include "course/Part.h"
#include "course/PartsManager.h"
#include "course/SectionLook.h"
#include "course/SkyCover.h"
#include "interface/FitWidthToText.h"
#include "interface/ShowAnimation.h"
#include "interface/UiBuild.h"
#include "localisation/LanguageManager.h"
#include "menu/InitGameCanvas.h"
#include "menu/MenuExit.h"
#include "menu/MenuScreen.h"
#include "menu/PlayButtomAnim.h"
#include "menu/SetOrderLayer.h"
#include "menu/UiManager.h"
#include "notifications/LocalNotificationManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/render/Animator.h"
#include "platform/render/Assets.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Cosmetics.h"
#include "player/SkinManager.h"
#include "player/StoreCatalogue.h"
#include "rewards/MissionManager.h"
#include "run/AchievementManager.h"
#include "run/Balloon.h"
#include "run/CameraMovement.h"
#include "run/CanvasScript.h"
#include "run/DeathZone.h"
#include "run/GameManager.h"
#include "run/GameoverPanel.h"
#include "run/MultiplierFlourish.h"
#include "run/PlayerNoticeBanner.h"
#include "run/TouchRipple.h"
#include "run/TrailLooks.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace updraft {

namespace {

using namespace ui;

// The view: 9.6 world units above and below the centre, so a 9:16 screen is 10.8 units wide.
constexpr float orthographicSize = 9.6f;
// The camera starts this far above the balloon, so the balloon sits low on the menu screen.
constexpr float cameraStartHeight = 1.5f;
// The centre of the balloon's solid circle, which its near-miss ring shares.
constexpr Vec2 balloonBodyCentre{0, 0.3f};
// The balloon's look (envelopes and basket), which its sway animates, and the default envelope.
constexpr const char* lookObject = "Look";
constexpr const char* defaultSkinObject = "Skin_Default";
constexpr int trailSortingOrder = 15;
// The best-score pill: its narrowest width and its crown's place at the left end (canvas units).
constexpr float bestPillMinWidth = 480;
constexpr float bestCrownInset = 30;
constexpr float bestCrownSize = 66;
// Canvas units either side of the score kept for the gem counter and its multiplier.
constexpr float scoreSideRoom = 300;

GameObject& makeCamera() {
    auto& object = GameObject::create("Main Camera");
    object.setTag("MainCamera");
    object.transform().setPosition({0, cameraStartHeight, -10});
    auto& camera = object.addComponent<Camera>();
    camera.setOrthographicSize(orthographicSize);
    camera.setBackgroundColor(Color::fromHex(0x3FA9F5));
    object.addComponent<CameraMovement>().offset = {0, 0, 0};
    // The death zone hangs below the view and moves with the camera; it keeps to the view's
    // bottom edge when the camera takes another size for the screen.
    constexpr float deathZoneBelowView = 1.5f;
    auto& zone = GameObject::create("DeathZone", &object.transform());
    zone.transform().setLocalPosition({0, -orthographicSize - deathZoneBelowView, 10});
    zone.addComponent<BoxCollider2D>(Vec2{40, 2}).setTrigger(true);
    auto& deathZone = zone.addComponent<DeathZone>();
    deathZone.view = &camera;
    deathZone.centreBelowView = deathZoneBelowView;
    return object;
}

Balloon& makeBalloon() {
    auto glow = Material::shared("Glow");
    glow->setColor(flameGold);
    glow->setBlendMode(BlendMode::Additive);
    auto flameMaterial = Material::shared("Flame");
    flameMaterial->setTexture(TextureCache::get("art/balloon/flame.png"));
    flameMaterial->setBlendMode(BlendMode::Additive);
    auto burstMaterial = Material::shared("Burst");
    burstMaterial->setTexture(TextureCache::get("art/balloon/burst.png"));

    auto& object = GameObject::create("Balloon");
    object.setTag("Player");
    auto& body = object.addComponent<RigidBody2D>();
    // Strong enough that a balloon at rest sinks about a unit a second (velocity is reset
    // before every step, so only one step of gravity acts at a time).
    body.setGravityScale(5);
    body.setConstraints(FreezeRotation | FreezePositionX);
    object.addComponent<CircleCollider2D>(Balloon::bodyRadius).setOffset(balloonBodyCentre);
    auto& balloon = object.addComponent<Balloon>();

    // The look: the basket and one envelope per skin under a pivot that sways; only the chosen
    // envelope is shown (skins are full colour, never tinted). A shape changes only the picture:
    // the collider stays the balloon's circle.
    auto& look = GameObject::create(lookObject, &object.transform());
    look.transform().setLocalScale({1.3f, 1.3f, 1});
    auto& skin = GameObject::create(defaultSkinObject, &look.transform());
    skin.transform().setLocalPosition({0, 0.3f, 0});
    skin.addComponent<SpriteRenderer>(Sprite::load("art/balloon/envelope.png")).setSortingOrder(20);
    balloon.skins.push_back({mainSkinName, &skin});
    for (int32_t i = 1; i < memberCount<Skins>(); ++i) {
        std::string name(memberName(static_cast<Skins>(i)));
        std::string art = "art/skins/" + name + ".png";
        if (!Assets::exists(art)) continue; // the content check in tests/assets names it
        auto& envelope = GameObject::create("Skin_" + name, &look.transform());
        envelope.transform().setLocalPosition({0, 0.3f, 0});
        envelope.addComponent<SpriteRenderer>(Sprite::load(art)).setSortingOrder(20);
        envelope.setActive(false);
        balloon.skins.push_back({name, &envelope});
    }
    auto& basket = GameObject::create("Basket", &look.transform());
    basket.transform().setLocalPosition({0, -0.52f, 0});
    basket.addComponent<SpriteRenderer>(Sprite::load("art/balloon/basket.png")).setSortingOrder(20);

    // The burner's light: a wide soft glow behind the balloon and a bright core at the burner.
    auto& big = GameObject::create("BigGlow", &object.transform());
    big.transform().setLocalPosition({0, -0.1f, 0});
    big.transform().setLocalScale({1.0f, 1.0f, 1.0f});
    auto& bigSprite = big.addComponent<SpriteRenderer>(Sprite::load("art/balloon/big_glow.png"), Color{1, 1, 1, 0.5f});
    bigSprite.setMaterial(glow);
    bigSprite.setSortingOrder(18);
    balloon.bigGlow = &big;
    auto& small = GameObject::create("SmallGlow", &object.transform());
    small.transform().setLocalPosition({0, -0.32f, 0});
    small.transform().setLocalScale({0.5f, 0.5f, 0.5f});
    auto& smallSprite =
        small.addComponent<SpriteRenderer>(Sprite::load("art/balloon/small_glow.png"), Color{1, 1, 1, 0.9f});
    smallSprite.setMaterial(glow);
    smallSprite.setSortingOrder(21);
    balloon.smallGlow = &small;

    auto& flame = GameObject::create("Flame", &object.transform());
    flame.transform().setLocalPosition({0, -0.36f, 0});
    auto& fire = flame.addComponent<ParticleSystem>();
    fire.main.startLifetime = Balloon::flameRestLifetime;
    fire.main.startSpeed = Balloon::flameRestSpeed;
    fire.main.startSize = 0.22f;
    fire.main.startColor = flameGold;
    fire.rateOverTime = 50;
    fire.endSizeFactor = 0.3f;
    fire.setMaterial(flameMaterial);
    fire.setSortingOrder(19);
    balloon.fireParticles = &fire;

    // The crash's burst: shards of flame flung wide and a flash of sparks, in real time so they
    // play out over the frozen world while the panel comes in.
    auto& burst = GameObject::create("Burst", &object.transform());
    auto& pop = burst.addComponent<ParticleSystem>();
    pop.main.looping = false;
    pop.main.duration = 0.9f;
    pop.main.startLifetime = 0.9f;
    pop.main.startSpeed = 7;
    pop.main.startSize = 0.5f;
    pop.main.startColor = warmOrange;
    pop.main.useUnscaledTime = true;
    pop.shape.angle = 180;
    pop.shape.radius = 0.3f;
    pop.rateOverTime = 0;
    pop.endSizeFactor = 0.4f;
    pop.bursts.push_back({0, 44});
    pop.setMaterial(burstMaterial);
    pop.setSortingOrder(30);
    auto& sparkObject = GameObject::create("Sparks", &burst.transform());
    auto& sparks = sparkObject.addComponent<ParticleSystem>();
    sparks.main.looping = false;
    sparks.main.duration = 0.5f;
    sparks.main.startLifetime = 0.5f;
    sparks.main.startSpeed = 11;
    sparks.main.startSize = 0.28f;
    sparks.main.startColor = flameGold;
    sparks.main.useUnscaledTime = true;
    sparks.shape.angle = 180;
    sparks.rateOverTime = 0;
    sparks.endSizeFactor = 0.2f;
    sparks.bursts.push_back({0, 36});
    sparks.setMaterial(glow);
    sparks.setSortingOrder(31);
    // Slower, larger embers fill the ring out into a blast and drop as they fade.
    auto& emberObject = GameObject::create("Embers", &burst.transform());
    auto& embers = emberObject.addComponent<ParticleSystem>();
    embers.main.looping = false;
    embers.main.duration = 1.0f;
    embers.main.startLifetime = 1.0f;
    embers.main.startSpeed = 3.2f;
    embers.main.startSize = 0.6f;
    embers.main.startColor = flameGold;
    embers.main.gravityModifier = 0.35f;
    embers.main.useUnscaledTime = true;
    embers.shape.angle = 180;
    embers.shape.radius = 0.4f;
    embers.rateOverTime = 0;
    embers.endSizeFactor = 0.2f;
    embers.bursts.push_back({0, 24});
    embers.setMaterial(burstMaterial);
    embers.setSortingOrder(30);
    burst.setActive(false);
    balloon.particles = &burst;

    // Every trail hangs below the basket; the catalogue switches on the chosen one.
    auto& trails = GameObject::create("Trails", &object.transform());
    trails.transform().setLocalPosition({0, -0.7f, 0.1f});
    for (const TrailLook& trailLook : sharedTrailLooks()) {
        TrailData built = buildTrail(trails.transform(), trailLook, trailSortingOrder);
        if (built.trailName == mainTrailName) {
            built.trail->setActive(true);
            balloon.trail = built.trail->getComponent<TrailRenderer>();
        }
        balloon.trails.push_back(built);
    }
    auto& badge = GameObject::create("LongPress", &object.transform());
    badge.transform().setLocalPosition({0, 1.75f, 0});
    badge.transform().setLocalScale({1.5f, 1.5f, 1});
    // The badge's picture sits just under its text.
    badge.addComponent<SpriteRenderer>(Sprite::load("art/balloon/badge.png"))
        .setSortingOrder(Balloon::longPressSortingOrder - 1);
    auto& badgeText = GameObject::create("Text", &badge.transform()).addComponent<WorldText>("", FontFace::TitleHeavy);
    badgeText.setLineHeight(0.5f);
    badgeText.setColor(Color::white());
    // Each rise of the multiplier pops the badge and throws stars in its number's colour.
    auto& badgeStarsObject = GameObject::create("Stars", &badge.transform());
    auto& badgeStars = badgeStarsObject.addComponent<ParticleSystem>();
    badgeStars.main.playOnAwake = false;
    badgeStars.main.startLifetime = 0.45f;
    badgeStars.main.startSpeed = 4;
    badgeStars.main.startSize = 0.22f;
    badgeStars.main.startColor = flameGold;
    badgeStars.shape.angle = 180;
    badgeStars.shape.radius = 0.3f;
    badgeStars.rateOverTime = 0;
    badgeStars.endSizeFactor = 0.3f;
    badgeStars.setMaterial(burstMaterial);
    badgeStars.setSortingOrder(Balloon::longPressSortingOrder - 2);
    auto& punch = badge.addComponent<MultiplierFlourish>();
    punch.number = &badgeText;
    punch.sparks = &badgeStars;
    badge.setActive(false);
    balloon.longPressContainer = &badge;
    balloon.longPress = &badgeText;

    // The near-miss ring: a trigger reaching about a unit past the balloon's own collider
    // (untagged, so rows and obstacles take it for nothing), with its message above.
    auto& ring = GameObject::create("NearMissDetector", &object.transform());
    auto& ringCollider = ring.addComponent<CircleCollider2D>(1.7f);
    ringCollider.setOffset(balloonBodyCentre);
    ringCollider.setTrigger(true);
    auto& detector = ring.addComponent<NearMissDetector>();
    auto& message = GameObject::create("Message", &ring.transform());
    message.transform().setLocalPosition({0, 2.9f, 0}); // clear of the long-press badge
    auto& bonusText =
        GameObject::create("Score", &message.transform()).addComponent<WorldText>("", FontFace::TitleHeavy);
    bonusText.transform().setLocalPosition({0, 0.3f, 0});
    bonusText.setLineHeight(0.7f);
    bonusText.setColor(gemCyan);
    bonusText.setOutline(0.08f, navy);
    auto& missText = GameObject::create("Text", &message.transform()).addComponent<WorldText>("", FontFace::TitleHeavy);
    missText.transform().setLocalPosition({0, -0.25f, 0});
    missText.setLineHeight(0.5f);
    missText.setColor(Color::white());
    missText.setOutline(0.07f, navy);
    detector.messageHolder = &message;
    detector.scoreText = &bonusText;
    detector.messageText = &missText;

    // The near miss's flourish: a gold ring spreading from the balloon, a spray of stars and
    // the words punched in large.
    auto& flourish = ring.addComponent<NearMissFlourish>();
    auto& halo = GameObject::create("Ring", &ring.transform());
    halo.transform().setLocalPosition(Vec3(balloonBodyCentre));
    halo.addComponent<SpriteRenderer>(Sprite::load("art/balloon/ring.png"), flameGold).setSortingOrder(17);
    halo.setActive(false);
    flourish.ring = &halo;
    auto& sprayObject = GameObject::create("Stars", &ring.transform());
    sprayObject.transform().setLocalPosition(Vec3(balloonBodyCentre));
    auto& spray = sprayObject.addComponent<ParticleSystem>();
    spray.main.playOnAwake = false;
    spray.main.startLifetime = 0.5f;
    spray.main.startSpeed = 5.5f;
    spray.main.startSize = 0.32f;
    spray.main.startColor = flameGold;
    spray.shape.angle = 180;
    spray.shape.radius = 0.5f;
    spray.rateOverTime = 0;
    spray.endSizeFactor = 0.3f;
    spray.setMaterial(burstMaterial);
    spray.setSortingOrder(29);
    flourish.sparks = &spray;
    flourish.punched = {&bonusText.gameObject(), &missText.gameObject()};
    detector.flourish = &flourish;
    balloon.nearMissDetector = &detector;

    // A gentle sway while the run lasts.
    auto& animator = object.addComponent<Animator>();
    AnimationClip sway;
    sway.name = "Sway";
    sway.loop = true;
    sway.track(lookObject, AnimatedProperty::Rotation, {{0, -2.5f}, {1.2f, 2.5f}, {2.4f, -2.5f}});
    animator.addState("Sway", sway);
    animator.setEnabled(false);
    balloon.balloonAnimator = &animator;
    return balloon;
}

// The armed run's prompt by the balloon: two chevrons rising over it and "HOLD" under its
// basket, in real time since the world stands still until the touch that starts the run.
GameObject& makeArmedPrompt(Balloon& balloon) {
    constexpr int promptSortingOrder = 950;
    auto& prompt = GameObject::create("TutorialArrows", &balloon.transform());
    auto arrow = Sprite::load("art/ui/hold_arrow.png");
    const char* names[] = {"ArrowLow", "ArrowHigh"};
    for (int i = 0; i < 2; ++i) {
        auto& chevron = GameObject::create(names[i], &prompt.transform());
        chevron.transform().setLocalPosition({0, 1.5f + 0.42f * static_cast<float>(i), 0});
        chevron.transform().setLocalScale({1.4f, 1.4f, 1});
        chevron.addComponent<SpriteRenderer>(arrow);
        chevron.addComponent<SetOrderLayer>().sortingOder = promptSortingOrder;
    }
    auto& hold = GameObject::create("Hold", &prompt.transform());
    hold.transform().setLocalPosition({0, -1.5f, 0}); // clear of the basket as the word breathes and the balloon sways
    auto& text = hold.addComponent<WorldText>(LanguageManager::text("hud.hold", "HOLD"), FontFace::TitleHeavy);
    text.setLineHeight(0.62f);
    text.setColor(Color::white());
    text.setOutline(0.07f, navy);
    // Above the balloon and every obstacle that passes it.
    hold.addComponent<SetOrderLayer>().sortingOder = promptSortingOrder;

    auto& animator = prompt.addComponent<Animator>();
    AnimationClip beckon;
    beckon.name = "Beckon";
    beckon.loop = true;
    // The chevrons climb and fade one after the other; the word breathes.
    beckon.track("ArrowLow", AnimatedProperty::PositionY, {{0, 1.45f}, {0.9f, 1.85f}})
        .track("ArrowLow", AnimatedProperty::ColorA, {{0, 0}, {0.25f, 1}, {0.9f, 0}})
        .track("ArrowHigh", AnimatedProperty::PositionY, {{0, 1.95f}, {0.45f, 2.15f}, {0.9f, 2.35f}})
        .track("ArrowHigh", AnimatedProperty::ColorA, {{0, 0.6f}, {0.45f, 1}, {0.9f, 0}})
        .track("Hold", AnimatedProperty::ScaleX, {{0, 1}, {0.45f, 1.1f}, {0.9f, 1}})
        .track("Hold", AnimatedProperty::ScaleY, {{0, 1}, {0.45f, 1.1f}, {0.9f, 1}});
    animator.addState("Beckon", beckon);
    animator.useRealTime = true;
    prompt.setActive(false); // the play button shows it
    return prompt;
}

std::shared_ptr<Texture> coverTexture() {
    static std::shared_ptr<Texture> made = [] {
        constexpr int height = 64;
        std::vector<uint8_t> rgba(static_cast<size_t>(height) * 4);
        for (int y = 0; y < height; ++y) {
            uint8_t* p = &rgba[static_cast<size_t>(y) * 4];
            p[0] = p[1] = p[2] = 255;
            // Light at the top, where the wreck and the course stay in view, deeper at the bottom.
            p[3] = static_cast<uint8_t>(255 * (0.5f - 0.32f * static_cast<float>(y) / (height - 1)));
        }
        return Texture::fromPixels(1, height, rgba.data(), "game over cover");
    }();
    return made;
}

// Over the whole run, game-over panel included, while the run waits for the player's touch:
// the veil takes that touch, so it presses nothing under it.
GameObject& makePausedCover(Transform& root) {
    auto& cover = stretched("Paused", root);
    roundedPanel(cover, Color{navy.r, navy.g, navy.b, 0.9f}, 0);
    // The pause sign: two bars.
    for (float x : {-45.0f, 45.0f}) {
        auto& bar = element("Bar", cover.transform(), {0.5f, 0.5f}, {x, 250}, {56, 180});
        roundedPanel(bar, Color::white(), 18).raycastTarget = false;
    }
    auto& title = element("Title", cover.transform(), {0.5f, 0.5f}, {0, 40}, {900, 170});
    tagged(label(title, "PAUSED", 150, Color::white(), FontFace::TitleHeavy), "pause.title").raycastTarget = false;
    auto& hint = element("Hint", cover.transform(), {0.5f, 0.5f}, {0, -110}, {900, 90});
    tagged(label(hint, "Touch to continue", 64, gemCyan, FontFace::Title), "pause.touch").raycastTarget = false;
    // Above the prompts too: the revive offer under it must not take the resuming touch.
    modalPrompt(cover, promptSortingOrder + 5);
    cover.setActive(false);
    return cover;
}

CanvasScript& makeHud(GameManager& game) {
    auto& canvasObject = GameObject::create("HUD");
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>().sortingOrder = 10;
    auto& hud = canvasObject.addComponent<CanvasScript>();
    Transform& root = canvasObject.transform();

    // Between the corners, whatever the canvas's width: a long score shrinks rather than run
    // into the gem counter at the top right (the narrower canvas of a tall screen).
    auto& score = element("Score", root, {0.5f, 1}, {0, -90}, {700, 190});
    auto* scoreRect = score.getComponent<RectTransform>();
    scoreRect->setAnchors({0, 1}, {1, 1});
    scoreRect->setOffsetMin({scoreSideRoom, -90 - 190});
    scoreRect->setOffsetMax({-scoreSideRoom, -90});
    hud.scoreText = &overSky(label(score, "0", 170, Color::white(), FontFace::TitleHeavy));
    hud.scoreText->wrap = false;
    hud.scoreText->bestFit = true;
    hud.scoreText->minSize = 100;

    auto& gemIcon = element("GemIcon", root, {1, 1}, {-50, -75}, {80, 80});
    auto& gemPicture = gemIcon.addComponent<Image>();
    gemPicture.sprite = Sprite::load("art/ui/gem.png");
    gemPicture.preserveAspect = true;
    gemPicture.raycastTarget = false;
    auto& gems = element("Gems", root, {1, 1}, {-140, -75}, {300, 80});
    hud.coinsText = &overSky(label(gems, "0", 70, Color::white(), FontFace::TitleHeavy, TextAnchor::MiddleRight));
    auto& gemsAnimator = gems.addComponent<Animator>();
    AnimationClip pulse;
    pulse.name = "Pulse";
    pulse.track("", AnimatedProperty::ScaleX, {{0, 1}, {0.08f, 1.25f}, {0.2f, 1}})
        .track("", AnimatedProperty::ScaleY, {{0, 1}, {0.08f, 1.25f}, {0.2f, 1}});
    AnimationClip rest;
    rest.name = "Idle";
    gemsAnimator.addState("Idle", rest).addState("Pulse", pulse);
    gemsAnimator.addTransition("", CanvasScript::gemsPulseTrigger, "Pulse").addTransition("Pulse", "", "Idle");
    gemsAnimator.useRealTime = true;
    hud.gemsAnimator = &gemsAnimator;
    auto& multiplier = element("Multiplier", root, {1, 1}, {-60, -160}, {300, 60});
    hud.coinsMultiplierText =
        &overSky(label(multiplier, "", 48, gemCyan, FontFace::TitleHeavy, TextAnchor::MiddleRight));

    // The pill is drawn at one and a half times its art, its round ends kept as the number widens it.
    auto& best = element("Best", root, {0.5f, 1}, {0, -290}, {bestPillMinWidth, 120});
    auto& bestBadge = best.addComponent<Image>();
    bestBadge.sprite = Sprite::load("art/ui/best_badge.png", artPixelsPerUnit / 1.5f);
    bestBadge.sprite.border = {80, 0, 80, 0};
    bestBadge.raycastTarget = false;
    // Badge, crown and text on one object: hiding the text hides its badge too.
    auto& crown = element("Crown", best.transform(), {0, 0.5f}, {bestCrownInset, 2}, {bestCrownSize, bestCrownSize});
    picture(crown, "art/ui/best_crown.png");
    hud.highScoreText = &label(best, "BEST : 0", 56, Color::white(), FontFace::Title);
    hud.highScoreText->wrap = false;
    // The text stands centred with the crown's room on either side, so the crown never meets it.
    auto& bestFit = best.addComponent<FitWidthToText>();
    bestFit.text = hud.highScoreText;
    bestFit.padding = bestCrownInset + bestCrownSize + 30;
    bestFit.minWidth = bestPillMinWidth;

    // Above the menu's tab bar.
    auto& menu = element("Menu", root, {0.5f, 0}, {0, 244}, {900, 76});
    tagged(overSky(label(menu, "Hold to rise, let go to sink", 44, Color::white(), FontFace::Text)), "hud.howTo");
    hud.menu = &menu;
    auto& startObject = element("StartButton", root, {0.5f, 0}, {0, 336}, {300, 300});
    auto& startPicture = startObject.addComponent<Image>();
    startPicture.sprite = Sprite::load("art/ui/play_button.png");
    Button& start = startObject.addComponent<Button>();
    start.targetGraphic = &startPicture;
    start.onClick.addListener([&game] { game.playButton(); });
    // Pressed, the button pops and shrinks away: the run is armed.
    auto& startAnimator = startObject.addComponent<Animator>();
    AnimationClip waiting;
    waiting.name = "Idle";
    AnimationClip away;
    away.name = "Away";
    away.track("", AnimatedProperty::ScaleX, {{0, 1}, {0.08f, 1.15f}, {0.3f, 0}})
        .track("", AnimatedProperty::ScaleY, {{0, 1}, {0.08f, 1.15f}, {0.3f, 0}});
    startAnimator.addState("Idle", waiting).addState("Away", away);
    startAnimator.addTransition("", "Start", "Away");
    startAnimator.useRealTime = true;
    startObject.addComponent<PlayButtomAnim>();
    hud.startButton = &start;

    auto& badge = element("LongPressBadge", root, {0.5f, 1}, {0, -420}, {260, 90});
    roundedPanel(badge, Color{0, 0, 0, 0.25f}, 45).raycastTarget = false;
    hud.longPressText =
        &overSky(label(stretched("Text", badge.transform()), "", 56, Color::white(), FontFace::TitleHeavy));
    badge.setActive(false);
    hud.longPress = &badge;

    // The flash lights the crash without hiding it.
    auto& flash = stretched("Flash", root);
    roundedPanel(flash, Color{1, 1, 1, 0.7f}, 0).raycastTarget = false;
    flash.setActive(false);
    hud.flickerPanel = &flash;

    // The cover takes the world's foreground colour at game over, alpha included, so its
    // translucency lives in its picture: a veil that darkens towards the bottom.
    auto& cover = stretched("Cover", root);
    auto& veil = cover.addComponent<Image>();
    veil.sprite = Sprite::of(coverTexture());
    veil.raycastTarget = false;
    // It comes in once the flash is over and is full as the panel arrives: the crash itself
    // shows undimmed.
    auto& coverIn = cover.addComponent<ShowAnimation>();
    coverIn.delaySeconds = static_cast<float>(CanvasScript::flashSeconds);
    coverIn.seconds = static_cast<float>(CanvasScript::revealSeconds);
    cover.setActive(false);
    hud.cover = &cover;

    hud.endPanel = &buildGameoverPanel(root, game).gameObject();
    // The revive offer is a prompt: over the notice card and whatever else floats over the run.
    modalPrompt(*hud.endPanel);
    auto& panelIn = hud.endPanel->addComponent<ShowAnimation>();
    panelIn.seconds = 0.3f;
    panelIn.fromOffset = {0, -260};
    panelIn.fromScale = 0.9f;

    game.pausedCover = &makePausedCover(root);
    return hud;
}

GameObject& makeShockwave() {
    auto& object = GameObject::create("Shockwave");
    object.transform().setPosition({0, 0, -1});
    auto& sparks = object.addComponent<ParticleSystem>();
    sparks.main.playOnAwake = true;
    sparks.main.startLifetime = 0.35f;
    sparks.main.startSpeed = 3.5f;
    sparks.main.startSize = 0.14f;
    sparks.main.startColor = Color{1, 1, 1, 0.8f};
    sparks.main.maxParticles = 64;
    sparks.main.useUnscaledTime = true; // the menu is frozen
    sparks.shape.angle = 180;
    sparks.rateOverTime = 0;
    sparks.endSizeFactor = 0.2f;
    sparks.setSortingOrder(900);
    sparks.setMaterial(Material::shared("Glow"));
    object.addComponent<TouchRipple>().sparks = &sparks;
    return object;
}

// The reminders count from the player's latest visit to the game. A bad content file leaves
// the earlier ladder in place rather than scheduling reminders without text.
void makeReminders() {
    const char* file = LocalNotificationManager::contentFile;
    try {
        nlohmann::json json = ContentNode::parse(ContentNode::readAsset(file), file);
        LocalNotificationManager::Ladder texts = LocalNotificationManager::readTexts(ContentNode(json, file));
        // The file's texts are the English ones; the packs hold them in every language.
        const char* days[] = {"day1", "day4", "day7", "day14", "day30", "day60"};
        for (size_t i = 0; i < texts.size(); ++i) {
            std::string tag = std::string("reminder.") + days[i];
            texts[i].title = LanguageManager::text(tag + ".title", texts[i].title);
            texts[i].body = LanguageManager::text(tag + ".body", texts[i].body);
        }
        GameObject::create("LocalNotificationManager").addComponent<LocalNotificationManager>().setTexts(texts);
    } catch (const ContentError& error) {
        logLine(std::string("reminders not scheduled: ") + error.what());
    }
}

} // namespace

void buildGame3(Scene&) {
    // The deferred menu set-up starts before the run controller, whose start may cancel it
    // for a revived run.
    auto& initCanvas = GameObject::create("InitGameCanvas").addComponent<InitGameCanvas>();
    // The run controller is made first so it updates before the balloon: the touch that
    // starts the run is then already the burner's first press.
    auto& managerObject = GameObject::create("GameManager");
    auto& game = managerObject.addComponent<GameManager>();
    GameObject::create("MyAnalyticsManager").addComponent<MyAnalyticsManager>();
    makeReminders();
    game.missions = MissionManager::createWithGameLadder();
    GameObject& cameraObject = makeCamera();
    Balloon& balloon = makeBalloon();
    game.cameraScript = cameraObject.getComponent<CameraMovement>();
    game.balloon = &balloon;
    game.achievements = &managerObject.addComponent<achievementManager>();
    // The stacked course; its sections are wider than the view so a shake never shows an edge.
    CourseParams course;
    // A tablet's view is wider than a phone's: the camera fits itself to the screen now so the
    // sections can cover it, with the same margin on each side as on a 9:16 phone.
    game.cameraScript->fitToScreen();
    float viewWidth = cameraObject.getComponent<Camera>()->viewBounds().width;
    course.sectionWidth = std::max(course.sectionWidth, viewWidth + 0.8f);
    CourseObjects built = buildCourse(course);
    auto& sky = cameraObject.addComponent<SkyCover>();
    sky.margin = course.sectionWidth - viewWidth;
    for (Part* part : built.sections)
        if (part) sky.sections.push_back(part->gameObject().getComponent<SectionLook>());
    game.partsManager = built.partsManager;
    game.colorPalette = built.colorPalette;
    game.initCanvas = &initCanvas;
    game.shockwave = &makeShockwave();
    game.canvas = &makeHud(game);
    MenuScreen menu = buildMenuScreen(game);
    game.GUICanvas = menu.canvas;
    game.menuExit = menu.exit;
    game.tutorialArrows = &makeArmedPrompt(balloon);
    initCanvas.gameCanvas = menu.canvas;
    // The catalogue applies the stored skin, trail and colour set when it wakes, through the
    // run controller's balloon and palette, which are in place by now.
    auto& cosmetics = GameObject::create("SkinManager").addComponent<SkinManager>();
    const StoreCatalogue& catalogue = StoreCatalogue::shared();
    cosmetics.storeSkins = &catalogue.storeSkins;
    cosmetics.storeTrails = &catalogue.storeTrails;
    cosmetics.storeColorsets = &catalogue.storeColorsets;
    cosmetics.colorPalette = &ColorPalleteOption::shared();
    menu.menu->shopPanel = &buildStoreScreen().gameObject();
    PlayerNoticeBanner::create();
}

} // namespace updraft
