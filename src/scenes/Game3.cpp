#include "Game3.h"

#include "store/GUIStoreManager.h"
#include "store/StoreScreen.h"

#include "analytics/MyAnalyticsManager.h"
#include "course/ColorPalette.h"
#include "course/ColorPalleteOption.h"
#include "course/ContentReader.h"
#include "course/CourseBuilder.h"
#include "course/NearMissDetector.h"
#include "course/PartsManager.h"
#include "interface/UiBuild.h"
#include "localisation/LanguageManager.h"
#include "menu/InitGameCanvas.h"
#include "menu/MenuScreen.h"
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

    auto& burst = GameObject::create("Burst", &object.transform());
    auto& pop = burst.addComponent<ParticleSystem>();
    pop.main.looping = false;
    pop.main.duration = 0.6f;
    pop.main.startLifetime = 0.6f;
    pop.main.startSpeed = 4;
    pop.main.startSize = 0.3f;
    pop.main.startColor = warmOrange;
    pop.shape.angle = 180;
    pop.rateOverTime = 0;
    pop.bursts.push_back({0, 30});
    pop.setMaterial(burstMaterial);
    pop.setSortingOrder(30);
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
    badge.transform().setLocalPosition({0, 1.45f, 0});
    // The badge's picture sits just under its text.
    badge.addComponent<SpriteRenderer>(Sprite::load("art/balloon/badge.png"))
        .setSortingOrder(Balloon::longPressSortingOrder - 1);
    auto& badgeText = GameObject::create("Text", &badge.transform()).addComponent<WorldText>("", FontFace::TitleHeavy);
    badgeText.setLineHeight(0.42f);
    badgeText.setColor(Color::white());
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
    message.transform().setLocalPosition({0, 2.4f, 0}); // clear of the long-press badge
    auto& bonusText =
        GameObject::create("Score", &message.transform()).addComponent<WorldText>("", FontFace::TitleHeavy);
    bonusText.transform().setLocalPosition({0, 0.3f, 0});
    bonusText.setLineHeight(0.55f);
    bonusText.setColor(navy);
    auto& missText = GameObject::create("Text", &message.transform()).addComponent<WorldText>("", FontFace::TitleHeavy);
    missText.transform().setLocalPosition({0, -0.25f, 0});
    missText.setLineHeight(0.45f);
    missText.setColor(navy);
    detector.messageHolder = &message;
    detector.scoreText = &bonusText;
    detector.messageText = &missText;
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

std::shared_ptr<Texture> coverTexture() {
    static std::shared_ptr<Texture> made = [] {
        constexpr int height = 64;
        std::vector<uint8_t> rgba(static_cast<size_t>(height) * 4);
        for (int y = 0; y < height; ++y) {
            uint8_t* p = &rgba[static_cast<size_t>(y) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(255 * (0.45f + 0.3f * static_cast<float>(y) / (height - 1)));
        }
        return Texture::fromPixels(1, height, rgba.data(), "game over cover");
    }();
    return made;
}

CanvasScript& makeHud(GameManager& game) {
    auto& canvasObject = GameObject::create("HUD");
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>().sortingOrder = 10;
    auto& hud = canvasObject.addComponent<CanvasScript>();
    Transform& root = canvasObject.transform();

    auto& score = element("Score", root, {0.5f, 1}, {0, -90}, {700, 190});
    hud.scoreText = &label(score, "0", 170, Color::white(), FontFace::TitleHeavy);

    auto& gemIcon = element("GemIcon", root, {1, 1}, {-50, -75}, {80, 80});
    auto& gemPicture = gemIcon.addComponent<Image>();
    gemPicture.sprite = Sprite::load("art/ui/gem.png");
    gemPicture.preserveAspect = true;
    gemPicture.raycastTarget = false;
    auto& gems = element("Gems", root, {1, 1}, {-140, -75}, {300, 80});
    hud.coinsText = &label(gems, "0", 70, Color::white(), FontFace::TitleHeavy, TextAnchor::MiddleRight);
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
    hud.coinsMultiplierText = &label(multiplier, "", 48, gemCyan, FontFace::TitleHeavy, TextAnchor::MiddleRight);

    auto& best = element("Best", root, {0.5f, 1}, {0, -290}, {480, 120});
    auto& bestBadge = best.addComponent<Image>();
    bestBadge.sprite = Sprite::load("art/ui/best_badge.png");
    bestBadge.raycastTarget = false;
    // Badge and text on one object: hiding the text hides its badge too.
    hud.highScoreText = &label(best, "BEST : 0", 56, Color::white(), FontFace::Title);

    // Above the menu's tab bar.
    auto& menu = element("Menu", root, {0.5f, 0}, {0, 244}, {900, 76});
    tagged(label(menu, "Hold to rise, let go to sink", 44, Color::white(), FontFace::Text), "hud.howTo");
    hud.menu = &menu;
    auto& startObject = element("StartButton", root, {0.5f, 0}, {0, 336}, {300, 300});
    auto& startPicture = startObject.addComponent<Image>();
    startPicture.sprite = Sprite::load("art/ui/play_button.png");
    Button& start = startObject.addComponent<Button>();
    start.targetGraphic = &startPicture;
    start.onClick.addListener([&game] { game.playButton(); });
    hud.startButton = &start;

    auto& badge = element("LongPressBadge", root, {0.5f, 1}, {0, -420}, {260, 90});
    roundedPanel(badge, Color{0, 0, 0, 0.25f}, 45).raycastTarget = false;
    hud.longPressText = &label(stretched("Text", badge.transform()), "", 56, Color::white(), FontFace::TitleHeavy);
    badge.setActive(false);
    hud.longPress = &badge;

    auto& flash = stretched("Flash", root);
    roundedPanel(flash, Color::white(), 0).raycastTarget = false;
    flash.setActive(false);
    hud.flickerPanel = &flash;

    // The cover takes the world's foreground colour at game over, alpha included, so its
    // translucency lives in its picture: a veil that darkens towards the bottom.
    auto& cover = stretched("Cover", root);
    auto& veil = cover.addComponent<Image>();
    veil.sprite = Sprite::of(coverTexture());
    veil.raycastTarget = false;
    cover.setActive(false);
    hud.cover = &cover;

    hud.endPanel = &buildGameoverPanel(root, game).gameObject();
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
    game.partsManager = built.partsManager;
    game.colorPalette = built.colorPalette;
    game.initCanvas = &initCanvas;
    game.shockwave = &makeShockwave();
    game.canvas = &makeHud(game);
    MenuScreen menu = buildMenuScreen(game);
    game.GUICanvas = menu.canvas;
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
