/*
 * Keeps the course going by reusing its sections. At the start they are filled in place; after
 * that, each call of moveParts counts three rows, may advance the level, and moves the lowest
 * section to the top with a fresh filling. The level number lives in GameManager and is changed
 * through a reference, so GameManager must exist before start. A section is filled before it is
 * dressed, since the look also recolours the obstacles just placed.
 */
#include "PartsManager.h"

#include "course/Part.h"
#include "course/RandomPick.h"
#include "course/SectionLook.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "run/GameManager.h"

#include <algorithm>
#include <stdexcept>

namespace updraft {

namespace {

int32_t& levelNumber() {
    if (!GameManager::Instance) throw std::logic_error("the course needs the run controller");
    return GameManager::Instance->currentLevel;
}

} // namespace

Part& PartsManager::partOf(GameObject* section) {
    Part* part = section ? section->getComponent<Part>() : nullptr;
    if (!part) throw std::logic_error("a course section without a Part");
    return *part;
}

const Level& PartsManager::currentLevel() const { return levels.at(static_cast<size_t>(levelNumber())); }

void PartsManager::dress(GameObject* section, const Level& level, GameObject* below) {
    auto* look = section ? section->getComponent<SectionLook>() : nullptr;
    if (!look) return;
    // Without a section or look below, the section's own look is passed, which keeps the blending
    // band off.
    auto* lookBelow = below ? below->getComponent<SectionLook>() : nullptr;
    look->wear(level.look, lookBelow ? std::string_view(lookBelow->current) : std::string_view(level.look));
}

void PartsManager::start() {
    if (levelDesignInfo) levels = levelDesignInfo->levels;
    startGeneration();
    if (const SkyLook* look = levels.empty() ? nullptr : findSkyLook(currentLevel().look);
        startClouds && look && look->clouds == 0)
        startClouds->setActive(false);
    setPatterns();
}

void PartsManager::startGeneration() {
    const Level& level = currentLevel();
    if (level.obstacles.empty()) return;
    for (GameObject* section : parts) {
        partOf(section).generate(randomElement(level.obstacles), level.patterns);
        dress(section, level, nullptr);
    }
}

void PartsManager::setPatterns() {
    // With probabilities 3 and 1 the list holds four entries, and the first pattern is drawn three
    // times in four. Calling this twice would append everything again.
    for (Level& level : levels)
        for (const Patterns& pattern : level.patterns)
            for (int32_t copy = 0; copy < pattern.probability; ++copy) level.patternProbabilities.push_back(pattern);
}

void PartsManager::levelSeclection() {
    int32_t& level = levelNumber();
    if (level >= static_cast<int32_t>(levels.size()) - 1) return;
    // Rows beyond a level's end count for the next: with 10 rows in level 0, rowCount reaches 12,
    // previousLevelRows becomes 10, and level 1 starts with 2 rows already counted.
    int32_t rows = level == 0 ? rowCount : rowCount - previousLevelRows;
    int32_t lasts = levels.at(static_cast<size_t>(level)).rowCount;
    if (rows >= lasts) {
        previousLevelRows += lasts;
        level += 1;
    }
}

void PartsManager::moveParts() {
    rowCount += 3;
    levelSeclection(); // a new level already fills the section refilled below
    if (parts.empty()) return;
    Part& lowest = partOf(parts.back());
    Part& highest = partOf(parts.front());
    const SpriteRenderer* background = highest.getComponent<SpriteRenderer>();
    if (!background)
        throw std::logic_error("course section \"" + highest.gameObject().name() + "\" has no background sprite");
    Vec3 top = highest.transform().position();
    lowest.transform().setPosition({top.x, top.y + background->worldBounds().height, top.z});
    // Lowest to the front: a rotation, so no element is ever copied through a null slot.
    std::rotate(parts.begin(), parts.end() - 1, parts.end());
    const Level& level = currentLevel();
    if (!level.obstacles.empty()) {
        lowest.generate(randomElement(level.obstacles), level.patternProbabilities);
        // After the rotation parts[1] is the former highest section, now directly below this one.
        dress(&lowest.gameObject(), level, parts.size() > 1 ? parts[1] : nullptr);
    }
}

} // namespace updraft
