#include "CourseBuilder.h"

#include "course/ColorPalette.h"
#include "course/ColorPalleteOption.h"
#include "course/ContentReader.h"
#include "course/LevelDesign.h"
#include "course/Part.h"
#include "course/PartsManager.h"
#include "course/PlanSwitch.h"
#include "course/SpawnPoint.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Material.h"
#include "platform/render/Assets.h"
#include "platform/render/SpriteRenderer.h"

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

GameObject& trigger(const char* name, Transform& parent, Vec3 localPosition, Vec2 size, Vec2 offset) {
    GameObject& object = GameObject::create(name, &parent);
    object.transform().setLocalPosition(localPosition);
    auto& box = object.addComponent<BoxCollider2D>(size);
    box.setTrigger(true);
    box.setOffset(offset);
    return object;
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

    Part& part = section.addComponent<Part>();
    part.partNumber = number;
    for (int i = 0; i < rowsPerSection; ++i) {
        const bool left = i % 2 == 0;
        // Left rows grow towards smaller x and, with the obstacles' negative speeds, fly left:
        // they queue up behind the right edge. Right rows mirror that from the left edge.
        const float x = left ? params.spawnPointX : -params.spawnPointX;
        // Odd sections count their rows from the top, so that every section fills the rows
        // 0, 2 and 4 from its bottom and filled rows keep one spacing all the way up.
        const int rowFromBottom = number % 2 == 0 ? i : rowsPerSection - 1 - i;
        GameObject& row = trigger(("SpawnPoint " + std::to_string(i)).c_str(), section.transform(),
                                  {x, (static_cast<float>(rowFromBottom) + 0.5f) * params.rowSpacing, 0},
                                  {params.triggerWidth, params.rowTriggerHeight}, {-x, 0});
        SpawnPoint& spawnPoint = row.addComponent<SpawnPoint>();
        spawnPoint.side = left ? Side::Left : Side::Right;
        part.spawnPoints.push_back(&spawnPoint);
    }

    GameObject& planSwitch =
        trigger("PlanSwitch", section.transform(), {0, height - params.planSwitchHeight / 2, 0},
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
    return course;
}

} // namespace updraft
