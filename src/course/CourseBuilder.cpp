#include "CourseBuilder.h"

#include "course/ColorPalette.h"
#include "course/ColorPalleteOption.h"
#include "course/ContentReader.h"
#include "course/LevelDesign.h"
#include "course/ObstaclePrefabs.h"
#include "course/Part.h"
#include "course/PartsManager.h"
#include "course/PlanSwitch.h"
#include "course/Pool.h"
#include "course/SectionLook.h"
#include "course/SpawnPoint.h"
#include "course/StartCloudsParticles.h"
#include "course/parallax.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Assets.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

#include <cmath>
#include <map>
#include <string>

namespace updraft {

namespace {

constexpr int rowsPerSection = 6;
constexpr int sectionCount = 4;
constexpr int startSection = 2;
// Pixels a world unit of the plain background pictures; they are one flat colour, so few do.
constexpr float backgroundPixelsPerUnit = 8;

// A plain white picture of the section's size, pivot on its bottom edge, kept across loads.
Sprite backgroundSprite(float width, float height) {
    static std::map<std::pair<int, int>, std::shared_ptr<Texture>> made;
    int w = std::max(1, static_cast<int>(std::lround(width * backgroundPixelsPerUnit)));
    int h = std::max(1, static_cast<int>(std::lround(height * backgroundPixelsPerUnit)));
    std::shared_ptr<Texture>& texture = made[{w, h}];
    if (!texture) {
        std::vector<uint8_t> white(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
        texture = Texture::fromPixels(w, h, white.data(), "course section");
    }
    // The height is exact, so that stacked sections meet edge to edge.
    Sprite sprite = Sprite::of(texture, static_cast<float>(h) / height);
    sprite.pivot = {0.5f, 0};
    return sprite;
}

// A white picture that fades in from its bottom edge to full at its top, pivot on its top edge:
// the band that blends one look's sky into the next.
Sprite fadeInSprite(float height) {
    static std::shared_ptr<Texture> texture;
    constexpr int steps = 64;
    if (!texture) {
        std::vector<uint8_t> column(static_cast<size_t>(steps) * 4, 255);
        // Rows run from the top; an eased ramp hides where the band begins and ends.
        for (int row = 0; row < steps; ++row) {
            float t = 1.0f - static_cast<float>(row) / static_cast<float>(steps - 1);
            column[static_cast<size_t>(row) * 4 + 3] = static_cast<uint8_t>(std::lround(255 * t * t * (3 - 2 * t)));
        }
        texture = Texture::fromPixels(1, steps, column.data(), "look band");
    }
    Sprite sprite = Sprite::of(texture, static_cast<float>(steps) / height);
    sprite.pivot = {0.5f, 1};
    return sprite;
}

GameObject& trigger(const char* name, Transform& parent, Vec3 localPosition, Vec2 size, Vec2 offset) {
    GameObject& object = GameObject::create(name, &parent);
    object.transform().setLocalPosition(localPosition);
    auto& box = object.addComponent<BoxCollider2D>(size);
    box.setTrigger(true);
    box.setOffset(offset);
    return object;
}

// One piece of scenery of a section: a cloud (or a star) at a spot of the section, in section
// units from the middle of its bottom edge, following `speed` of the balloon's climb.
struct SceneryPiece {
    const char* art;
    float x, y, scale, speed;
};

// The far streaks follow the climb most and so cross the view most slowly; they sit low in
// their section, so that they have left the view before the section is recycled (a section
// lives for four sections of climb after its refill). Stars hang almost still.
constexpr float farSpeed = 0.15f, middleSpeed = 0.1f, nearSpeed = 0.06f, starSpeed = 0.04f;
constexpr std::array<std::array<SceneryPiece, 3>, 4> sectionClouds{{
    {{{"cloud_3", -2.6f, 3.0f, 1.3f, farSpeed},
      {"cloud_2", 3.0f, 8.0f, 1.4f, middleSpeed},
      {"cloud_1", -1.6f, 12.5f, 1.5f, nearSpeed}}},
    {{{"cloud_1", 2.8f, 2.0f, 1.5f, nearSpeed},
      {"cloud_3", 3.2f, 6.5f, 1.2f, farSpeed},
      {"cloud_2", -3.0f, 11.0f, 1.4f, middleSpeed}}},
    {{{"cloud_3", -0.6f, 1.5f, 1.3f, farSpeed},
      {"cloud_2", -3.2f, 4.8f, 1.5f, middleSpeed},
      {"cloud_1", 2.6f, 9.5f, 1.5f, nearSpeed}}},
    {{{"cloud_3", 2.8f, 3.5f, 1.2f, farSpeed},
      {"cloud_2", -2.4f, 7.5f, 1.4f, middleSpeed},
      {"cloud_1", 1.0f, 13.0f, 1.5f, nearSpeed}}},
}};
constexpr std::array<SceneryPiece, 4> sectionStars{{
    {"stars", 3.6f, 2.2f, 1.0f, starSpeed},
    {"stars", -4.1f, 6.1f, 0.7f, starSpeed},
    {"stars", 1.3f, 10.4f, 0.8f, starSpeed},
    {"stars", -2.9f, 13.8f, 1.1f, starSpeed},
}};
constexpr Color cloudShade{1, 1, 1, 0.85f};

SpriteRenderer* addScenery(parallax& holder, const SceneryPiece& piece, float rowSpacing, int sortingOrder,
                           const std::shared_ptr<Material>& material) {
    GameObject& object = GameObject::create(piece.art, &holder.transform());
    // The layout is drawn for rows of 2.5 units; other spacings stretch it.
    object.transform().setLocalPosition({piece.x, piece.y * rowSpacing / 2.5f, 0});
    object.transform().setLocalScale({piece.scale, piece.scale, 1});
    SpriteRenderer* sprite = nullptr;
    if (std::string art = std::string("art/sections/") + piece.art + ".png"; Assets::exists(art)) {
        sprite = &object.addComponent<SpriteRenderer>(Sprite::load(art), cloudShade);
        sprite->setMaterial(material);
        sprite->setSortingOrder(sortingOrder);
    }
    Cloud& cloud = object.addComponent<Cloud>();
    cloud.speed = piece.speed;
    holder.clouds.emplace_back(cloud);
    return sprite;
}

// Every section holds clouds and stars; its look shows those that belong to its height.
parallax& buildParallax(int number, Transform& section, const CourseParams& params, SectionLook& look) {
    GameObject& object = GameObject::create("Parallax", &section);
    parallax& holder = object.addComponent<parallax>();
    auto background = Material::shared(ColorPalette::backgroundMaterialName);
    auto& clouds = sectionClouds[static_cast<size_t>(number)];
    // Nearest first: a look with fewer clouds keeps the big near ones.
    for (auto it = clouds.rbegin(); it != clouds.rend(); ++it)
        if (SpriteRenderer* cloud = addScenery(holder, *it, params.rowSpacing, params.cloudSortingOrder, background))
            look.clouds.push_back(cloud);
    auto stars = Material::shared(ColorPalette::starsMaterialName);
    for (size_t i = 0; i < sectionStars.size(); ++i) {
        // The sections' star fields differ: each starts at its own star and mirrors every other.
        SceneryPiece piece = sectionStars[(i + static_cast<size_t>(number)) % sectionStars.size()];
        if (number % 2 == 1) piece.x = -piece.x;
        if (SpriteRenderer* star = addScenery(holder, piece, params.rowSpacing, params.cloudSortingOrder, stars))
            look.stars.push_back(star);
    }
    return holder;
}

// Slow cloud puffs along the bottom of the start screen, moving in real time while the menu
// has the world frozen.
GameObject& buildStartClouds(const CourseParams& params) {
    auto material = Material::shared(ColorPalette::cloudsMaterialName);
    if (!material->texture() && Assets::exists("art/sections/cloud_2.png"))
        material->setTexture(TextureCache::get("art/sections/cloud_2.png"));
    GameObject& object = GameObject::create("StartClouds");
    object.transform().setPosition({params.centreX, params.startCloudsY, 0});
    auto& puffs = object.addComponent<ParticleSystem>();
    puffs.main.startLifetime = 9;
    puffs.main.startSpeed = 0.25f;
    puffs.main.startSize = 2.6f;
    puffs.main.startColor = Color{1, 1, 1, 0.8f};
    puffs.main.useUnscaledTime = true;
    puffs.main.maxParticles = 40;
    puffs.shape.angle = 90;
    puffs.shape.radius = params.sectionWidth / 2;
    puffs.rateOverTime = 2.5f;
    puffs.bursts.push_back({0, 18});
    puffs.endSizeFactor = 1.3f;
    puffs.endAlphaFactor = 0.2f;
    puffs.setMaterial(material);
    puffs.setSortingOrder(params.cloudSortingOrder + 1);
    object.addComponent<StartCloudsParticles>();
    return object;
}

// The templates of the pool's kinds, in the order of its lists, each parked and inactive, so
// that their copies are parked and inactive too.
constexpr std::array<const char*, 8> poolKinds{"Plane",     "Missile",  "HomingMissile", "Satellite",
                                               "Astronaut", "Asteroid", "AlienSaucer",   "AlienBlob"};

Pool& buildPool(const CourseParams& params) {
    GameObject& object = GameObject::create("Pool");
    Pool& pool = object.addComponent<Pool>();
    pool.position = params.poolPosition;
    const std::array<std::vector<Ref<GameObject>>*, 8> lists{&pool.planes,   &pool.missiles, &pool.missilesA,
                                                             &pool.satalite, &pool.astronut, &pool.astroid,
                                                             &pool.alien,    &pool.alien2};
    for (size_t i = 0; i < poolKinds.size(); ++i) {
        GameObject& kindTemplate = Prefabs::instantiate(poolKinds[i], &object.transform());
        kindTemplate.setActive(false);
        kindTemplate.transform().setPosition(params.poolPosition);
        lists[i]->emplace_back(kindTemplate);
    }
    return pool;
}

Part& buildSection(int number, const CourseParams& params, const std::shared_ptr<Material>& background) {
    const float height = params.rowSpacing * rowsPerSection;
    GameObject& section = GameObject::create("Part " + std::to_string(number));
    section.transform().setPosition(
        {params.centreX, params.startSectionBottom + static_cast<float>(startSection - number) * height, 0});
    auto& sprite = section.addComponent<SpriteRenderer>(backgroundSprite(params.sectionWidth, height));
    // The section's sky art, stretched to the section exactly (the sections must meet edge to
    // edge); the plain picture stays where the art is missing (tests, tools).
    if (std::string art = "art/sections/section_" + std::to_string(number) + ".png"; Assets::exists(art)) {
        Sprite sky = Sprite::load(art);
        sky.pivot = {0.5f, 0};
        sprite.setSprite(sky);
        sprite.setDrawSize(Vec2{params.sectionWidth, height});
    }
    sprite.setMaterial(background);
    sprite.setSortingOrder(params.backgroundSortingOrder);
    SectionLook& look = section.addComponent<SectionLook>();
    look.sky = &sprite;
    GameObject& veil = GameObject::create("Veil", &section.transform());
    look.veil = &veil.addComponent<SpriteRenderer>(backgroundSprite(params.sectionWidth, height));
    look.veil->setSortingOrder(params.backgroundSortingOrder + 1);
    // A strip of sky under the seam with the section below, so that no line of the camera's
    // clear colour shows where two pictures meet.
    constexpr float seamHeight = 0.1f;
    GameObject& seam = GameObject::create("Seam", &section.transform());
    seam.transform().setLocalPosition({0, -seamHeight / 2, 0});
    look.seam = &seam.addComponent<SpriteRenderer>(backgroundSprite(params.sectionWidth, seamHeight));
    look.seam->setDrawSize(Vec2{params.sectionWidth, seamHeight});
    look.seam->setMaterial(background);
    look.seam->setSortingOrder(params.backgroundSortingOrder - 1);
    // Below the section's bottom edge, over the top of the section under it: the gap between
    // that section's last row and this one's first, where the sky turns when the look changes.
    constexpr float bandHeight = 2.8f;
    GameObject& band = GameObject::create("LookBand", &section.transform());
    look.band = &band.addComponent<SpriteRenderer>(fadeInSprite(bandHeight));
    look.band->setDrawSize(Vec2{params.sectionWidth, bandHeight});
    look.band->setSortingOrder(params.backgroundSortingOrder + 2);
    look.band->setEnabled(false);

    Part& part = section.addComponent<Part>();
    part.partNumber = number;
    part.parallax = &buildParallax(number, section.transform(), params, look);
    for (int i = 0; i < rowsPerSection; ++i) {
        // Odd sections count their rows from the top, so that every section fills the rows
        // 0, 2 and 4 from its bottom and filled rows keep one spacing all the way up.
        const int rowFromBottom = number % 2 == 0 ? i : rowsPerSection - 1 - i;
        // The filled rows take turns: one flies left, the next right, all the way up (the
        // section numbers of neighbours differ by one, also where 3 sits on 0).
        const bool left = (rowFromBottom / 2 + number) % 2 == 0;
        // Left rows grow towards smaller x and, with the obstacles' negative speeds, fly left:
        // they queue up behind the right edge. Right rows mirror that from the left edge.
        const float x = left ? params.spawnPointX : -params.spawnPointX;
        GameObject& row = trigger(("SpawnPoint " + std::to_string(i)).c_str(), section.transform(),
                                  {x, (static_cast<float>(rowFromBottom) + 0.5f) * params.rowSpacing, 0},
                                  {params.triggerWidth, params.rowTriggerHeight}, {-x, 0});
        SpawnPoint& spawnPoint = row.addComponent<SpawnPoint>();
        spawnPoint.side = left ? Side::Left : Side::Right;
        part.spawnPoints.push_back(&spawnPoint);
    }

    GameObject& planSwitch = trigger("PlanSwitch", section.transform(), {0, height - params.planSwitchHeight / 2, 0},
                                     {params.triggerWidth, params.planSwitchHeight}, {0, 0});
    planSwitch.addComponent<PlanSwitch>();
    // Off until the section is filled; section 3 keeps it off at the start of a run.
    planSwitch.setActive(false);
    part.palnSwitch = &planSwitch;
    return part;
}

std::vector<ColorSample> defaultColors() {
    const ColorSetData* set = ColorPalleteOption::shared().getColor("MainColor");
    if (!set) throw ContentError("data/colors.json: colors: no \"MainColor\" set");
    return set->colorSample;
}

} // namespace

CourseObjects buildCourse(const CourseParams& params) {
    CourseObjects course;
    auto background = Material::shared(ColorPalette::backgroundMaterialName);

    // Sections (and their spawn points) first: their start steps run before the generator's,
    // which fills them.
    for (int number = 0; number < sectionCount; ++number)
        course.sections[static_cast<size_t>(number)] = &buildSection(number, params, background);

    GameObject& generator = GameObject::create("Course");
    PartsManager& parts = generator.addComponent<PartsManager>();
    parts.levelDesignInfo = params.levelDesign ? params.levelDesign : &LevelDesign::shared();
    for (Part* part : course.sections) parts.parts.push_back(&part->gameObject()); // highest first
    course.partsManager = &parts;

    GameObject& paletteObject = GameObject::create("ColorPalette");
    ColorPalette& palette = paletteObject.addComponent<ColorPalette>();
    palette.backgroundColor = background;
    palette.obstaclesColor = Material::shared(ColorPalette::obstacleMaterialName);
    palette.starsColor = Material::shared(ColorPalette::starsMaterialName);
    palette.starsColor->setTintProperty("_EmisColor");
    palette.cloudsParticle = Material::shared(ColorPalette::cloudsMaterialName);
    palette.cloudsParticle->setTintProperty("_TintColor");
    palette.scoreLimit = params.scoreLimit;
    palette.changeRange = params.changeRange;
    palette.colors = params.colors.empty() ? defaultColors() : params.colors;
    course.colorPalette = &palette;

    if (params.startClouds) parts.startClouds = &buildStartClouds(params);
    if (params.obstaclePool) course.pool = &buildPool(params);
    return course;
}

} // namespace updraft
