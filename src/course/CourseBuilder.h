#pragma once

#include "course/ColorSample.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <vector>

namespace updraft {

class ColorPalette;
class Part;
class PartsManager;
class Pool;
struct LevelDesign;

// The scene values of the course: layout in world units, the data it is filled from and the
// palette's rhythm.
struct CourseParams {
    const LevelDesign* levelDesign = nullptr; // null: LevelDesign::shared() (data/levels.json)
    std::vector<ColorSample> colors;          // empty: the "MainColor" set of data/colors.json
    float centreX = 0;                        // the balloon's column; sections are centred on it
    float startSectionBottom = -12.25f;       // world y of the bottom edge of section 2
    float rowSpacing = 2.5f;                  // height of one row; a section is six rows high
    float sectionWidth = 11.6f;               // width of the background sprites (wider than the view)
    float spawnPointX = 6.8f;                 // spawn points' distance from centreX: off the view,
                                              // with room for the widest obstacle (the view of the
                                              // game scene is 10.8 units wide)
    float triggerWidth = 11.6f;               // width of row triggers and plan switches, on centreX
    float rowTriggerHeight = 0.2f;
    float planSwitchHeight = 0.2f;
    int32_t scoreLimit = 1200; // palette: score points per colour cycle (a climb scores about
                               // one point a frame, so about half a minute)
    int32_t changeRange = 300; // palette: points one blend lasts
    int backgroundSortingOrder = -100;
    int cloudSortingOrder = -90;    // clouds and stars: over the section art, under the obstacles
    bool startClouds = true;        // the start screen's cloud effect, below the balloon
    float startCloudsY = -7.2f;     // its world y
    bool obstaclePool = true;       // the stock of obstacle copies (Pool)
    Vec3 poolPosition{0, -1000, 0}; // where the pool's templates and copies are parked
};

// What buildCourse made. All objects belong to the loaded scene.
struct CourseObjects {
    PartsManager* partsManager = nullptr; // on "Course"; wire it to GameManager::partsManager
    ColorPalette* colorPalette = nullptr; // on "ColorPalette"; wire it to GameManager::colorPalette
    std::array<Part*, 4> sections{};      // indexed by part number; each on its own root object
    Pool* pool = nullptr;                 // on "Pool", when asked for
};

// Builds the stacked course of the game scene: four sections, each object named after its part
// number 0 to 3, section 0 at the top and section 3 at the bottom, stacked edge to edge (a section's position is the
// middle of its bottom edge). The balloon starts in section 2, which stays empty at the start of a run; section 3 lies
// below it. With the defaults and the balloon at y 0, section 2 spans y -12.25 to 2.75 and the first filled row
// (section 1's) is in view at y 4.
//
// Each section has a background sprite (sectionWidth x six rows, the shared background
// material), a plan switch "PlanSwitch" along its top edge (off in the scene until the section
// is filled) and six spawn points "SpawnPoint 0" to "SpawnPoint 5", one row apart, each with a
// thin row trigger across the middle. Left rows are anchored just off the right edge
// (centreX + spawnPointX) and fly left; Right rows are anchored off the left edge
// (centreX - spawnPointX) and fly right. Even sections order their spawn points from the
// bottom, odd ones from the top, so the filled rows (0, 2, 4 in even sections, 1, 3, 5 in odd
// ones) always sit on rows 0, 2 and 4 from the bottom, filled rows every two row spacings, and
// the filled rows alternate their side all the way up.
// Each section's "Parallax" child holds its clouds (and, in sections 0 and 1, stars), which
// follow a share of the balloon's climb and are put back at every refill.
//
// Also, when asked: "StartClouds", the start screen's cloud effect, which removes itself once
// it has left the view, and "Pool", the parked stock of obstacle copies with one inactive
// template of each kind.
//
// Needs GameManager in the scene when the components start (the generator reads its level and
// score then), and the obstacle prefabs registered (registerObstaclePrefabs). Throws
// ContentError when a data file it loads is broken.
CourseObjects buildCourse(const CourseParams& params = {});

} // namespace updraft
