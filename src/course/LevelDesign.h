#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// Which side of the screen a spawn point's row belongs to. Left rows are mirrored and grow
// towards smaller x; Right rows grow towards larger x and move the other way.
enum class Side : int32_t { Left = 0, Right = 1 };

// A row shape: which slots hold an obstacle, how far apart the slots are, and how often the
// pattern is drawn for a recycled section.
struct Patterns {
    float distanceBetweenObstacles = 0; // world units between neighbouring slots
    int32_t probability = 0;            // copies in the weighted list; 0 or less: none
    std::vector<bool> exist;            // slot k sits (k - 2) slot distances from its spawn point

    int32_t numberOfObstacles() const {
        int32_t n = 0;
        for (bool e : exist) n += e ? 1 : 0;
        return n;
    }
};

// One difficulty level of the course and the balloon's tuning while it lasts.
struct Level {
    float score = 0;                            // carried in the data; nothing reads it
    int32_t rowCount = 0;                       // rows the level lasts before the next one begins
    float balloonSpeed = 0;                     // velocity step per frame = balloonSpeed x 0.049999997
    float maxVelocity = 0;                      // the balloon stops gaining speed at 10 x maxVelocity
    float glowSpeed = 0;                        // glow step per frame = 0.001 x glowSpeed (times the glow's factor)
    float maxGlowSize = 0;                      // size cap of the glows
    std::vector<std::string> obstacles;         // obstacle prefab names, one drawn per section
    std::vector<Patterns> patterns;             // each pattern once
    std::vector<Patterns> patternProbabilities; // filled by PartsManager::setPatterns
    std::string look = "low";                   // the sky of the sections it fills (SkyLook)
};

// The authored level list; the index is the level number.
//
// File format (data/levels.json):
//   {"levels": [{"name": "Sky",                  (optional label, not read by the game)
//                "score": 0,                      (optional, default 0)
//                "rowCount": 30, "balloonSpeed": 1.8, "maxVelocity": 0.5,
//                "glowSpeed": 6, "maxGlowSize": 0.7,
//                "obstacles": ["Plane", ...],     (obstacle prefab names)
//                "look": "low",                   (optional: low, high, dusk, night, orbit, deep)
//                "patterns": [{"distanceBetweenObstacles": 2.2, "probability": 3,
//                              "exist": "..X.."}]}, ...]}
// `exist` is a list of booleans or a text with one character a slot: "X" for an obstacle,
// "." for a gap. Unknown fields, wrong types and unknown obstacle names are errors.
struct LevelDesign {
    std::vector<Level> levels;

    // Parses a level file; throws ContentError naming `source` and the faulty field.
    static LevelDesign fromJson(std::string_view text, const std::string& source);
    static LevelDesign load(std::string_view assetName);
    // The game's level design (data/levels.json), loaded on first use and kept, like art.
    static const LevelDesign& shared();
};

} // namespace updraft
