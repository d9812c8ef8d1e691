/*
 * Dresses one course section in a named sky by recolouring and switching its sprites. A table maps
 * each name to its settings, and wear() applies one row of it to the background layers, clouds,
 * stars and the obstacles currently listed in the section's spawn points. Sky and obstacles draw
 * with two shared materials that trade places on dark skies, so wear() has to run after the
 * section is filled.
 */
#include "SectionLook.h"

#include "course/ColorPalette.h"
#include "course/Obstacle.h"
#include "course/Part.h"
#include "course/SpawnPoint.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

#include <array>

namespace updraft {

namespace {

// Shades and veils keep every obstacle colour at 3:1 or more against its sky over every
// sample of every colour set (tests/assets checks it).
constexpr std::array<SkyLook, 6> looks{{
    {"low", false, 1.0f, 0.0f, 3, false},
    {"high", false, 1.0f, 0.03f, 2, false},
    {"dusk", false, 1.0f, 0.06f, 1, false},
    {"night", true, 1.0f, 0.0f, 0, true},
    {"orbit", true, 0.8f, 0.0f, 0, true},
    {"deep", true, 0.6f, 0.0f, 0, true},
}};

// The section art's grey along its top and bottom rows.
constexpr float seamGrey = 0xE4 / 255.0f;

} // namespace

std::span<const SkyLook> skyLooks() { return looks; }

// Returns null for an unknown name; otherwise the pointer refers to the static table, so two
// results can be compared by address.
const SkyLook* findSkyLook(std::string_view name) {
    for (const SkyLook& look : looks)
        if (name == look.name) return &look;
    return nullptr;
}

// Multiplies the sprite's colour by its material's tint per channel and forces alpha to 1; without
// a sky sprite the answer is white.
Color SectionLook::skyColor() const {
    if (!sky) return Color::white();
    Color shade = sky->color();
    Color tint = sky->materialTint();
    return {shade.r * tint.r, shade.g * tint.g, shade.b * tint.b, 1};
}

void SectionLook::coverWidth(float width) {
    for (SpriteRenderer* fill : {sky, veil, seam, band}) {
        if (!fill) continue;
        // A sprite without an explicit draw size is measured by its own world size. Layers are
        // only ever widened, and their height is kept.
        Vec2 size = fill->drawSize().value_or(fill->sprite().worldSize());
        if (size.x < width) fill->setDrawSize(Vec2{width, size.y});
    }
}

void SectionLook::wear(std::string_view lookName, std::string_view lookBelow) {
    const SkyLook* found = findSkyLook(lookName);
    // An unknown name falls back to the first entry, so `current` then reads "low".
    const SkyLook& look = found ? *found : looks[0];
    current = look.name;
    auto background = Material::shared(ColorPalette::backgroundMaterialName);
    auto obstacles = Material::shared(ColorPalette::obstacleMaterialName);
    const auto& skyMaterial = look.darkSky ? obstacles : background;
    const auto& farMaterial = look.darkSky ? background : obstacles;
    if (sky) {
        sky->setMaterial(skyMaterial);
        sky->setColor({look.shade, look.shade, look.shade, 1});
    }
    if (seam) {
        seam->setMaterial(skyMaterial);
        // The shade scales the art's edge grey: "orbit" gives 0.8 x 228/255, about 0.715.
        seam->setColor({look.shade * seamGrey, look.shade * seamGrey, look.shade * seamGrey, 1});
    }
    if (band) {
        const float grey = look.shade * seamGrey;
        band->setMaterial(skyMaterial);
        band->setColor({grey, grey, grey, 1});
        const SkyLook* below = findSkyLook(lookBelow);
        // The band shows only where the look changes between sections; an unknown name below
        // counts as "low".
        band->setEnabled((below ? below : &looks[0]) != &look);
    }
    if (veil) {
        veil->setMaterial(farMaterial);
        veil->setColor({1, 1, 1, look.veil});
        veil->setEnabled(look.veil > 0);
    }
    for (size_t i = 0; i < clouds.size(); ++i) clouds[i]->setEnabled(static_cast<int>(i) < look.clouds);
    for (SpriteRenderer* star : stars) star->setEnabled(look.stars);

    // The obstacles' silhouettes take the colour that stands out from this sky; their own
    // coloured details keep their materials.
    Part* part = gameObject().getComponent<Part>();
    if (!part) return;
    for (const Ref<SpawnPoint>& row : part->spawnPoints) {
        if (!row) continue;
        for (const Ref<Obstacle>& obstacle : row->obstacles) {
            if (!obstacle) continue;
            for (const SkinData& skin : obstacle->skins) {
                if (!skin.skin) continue;
                auto* renderer = skin.skin->getComponent<SpriteRenderer>();
                // Either shared material may be left from an earlier look, so both are matched;
                // other materials stay untouched.
                if (renderer && (renderer->material() == background || renderer->material() == obstacles))
                    renderer->setMaterial(farMaterial);
            }
        }
    }
}

} // namespace updraft
