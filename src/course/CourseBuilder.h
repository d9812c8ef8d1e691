#pragma once

#include "course/ColorSample.h"

#include <array>
#include <cstdint>
#include <vector>

namespace updraft {

class ColorPalette;
class Part;
class PartsManager;
struct LevelDesign;

// The scene values of the course: layout in world units, the data it is filled from and the
// palette's rhythm.
struct CourseParams {
    const LevelDesign* levelDesign = nullptr; // null: LevelDesign::shared() (data/levels.json)
    std::vector<ColorSample> colors;          // empty: the "MainColor" set of data/colors.json
    float centreX = 0;                        // the balloon's column; sections are centred on it
    float startSectionBottom = -4;            // world y of the bottom edge of section 2
    float rowSpacing = 2.5f;                  // height of one row; a section is six rows high
    float sectionWidth = 7.5f;                // width of the background sprites
    float spawnPointX = 4.3f;                 // spawn points' distance from centreX (off the view)
    float triggerWidth = 6.5f;                // width of row triggers and plan switches, on centreX
    float rowTriggerHeight = 0.2f;
    float planSwitchHeight = 0.2f;
    int32_t scoreLimit = 300;                 // palette: score points per colour cycle
    int32_t changeRange = 100;                // palette: points one blend lasts
    int backgroundSortingOrder = -100;
};

// What buildCourse made. All objects belong to the loaded scene.
struct CourseObjects {
    PartsManager* partsManager = nullptr; // on "Course"; wire it to GameManager::partsManager
    ColorPalette* colorPalette = nullptr; // on "ColorPalette"; wire it to GameManager::colorPalette
    std::array<Part*, 4> sections{};      // indexed by part number; each on its own root object
};

// Builds the stacked course of the game scene: four sections "Part 0" to "Part 3", section 0 at
// the top and section 3 at the bottom, stacked edge to edge (a section's position is its bottom
// edge, in the middle). The balloon starts in section 2, which stays empty at the start of a
// run; section 3 lies below the view. Each section has a background sprite of sectionWidth x
// six rows drawn with the shared background material, six spawn points "SpawnPoint 0..5" one
// row apart from the bottom (even indices Left at centreX - spawnPointX, odd ones Right at
// centreX + spawnPointX), each with a thin row trigger across the middle, and a plan switch
// "PlanSwitch" along its top edge, off in the scene until the section is filled.
//
// Needs GameManager in the scene when the components start (the generator reads its level and
// score then). The generator fills the sections in its start step, so the obstacle prefabs
// (registerObstaclePrefabs) must be registered by then. Throws ContentError when a data file
// it loads is broken.
CourseObjects buildCourse(const CourseParams& params = {});

} // namespace updraft
