#pragma once

#include "platform/core/Math.h"
#include "player/CosmeticBindings.h"

#include <string>
#include <string_view>
#include <vector>

namespace updraft {

class Transform;

// The look and motion of one trail behind the balloon. A line trail is a ribbon (its picture,
// when it has one, stretched along it); a particle trail leaves pictures in the world that
// drift by their own speed and gravity. Either may sway from side to side as it is laid.
struct TrailLook {
    std::string trail; // the member name ("BubblesTrail")
    bool isLine = true;
    std::string art; // asset name of the ribbon's or the particles' picture; "" for a plain ribbon
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    // Line trails.
    float seconds = 1; // the ribbon's length in seconds
    float startWidth = 0.28f;
    float endWidth = 0;
    // Particle trails.
    float rate = 20;    // particles a second
    float lifetime = 1; // seconds
    float speed = 0.5f; // world units a second, within the cone
    float angle = 25;   // half the cone's opening, degrees (the cone points down)
    float size = 0.25f; // world units across at birth
    float endSize = 1;  // size at death, times the birth size
    float gravity = 0;  // times 9.81 units a second squared, downwards; negative rises
    float radius = 0;   // particles start anywhere on a disc this wide
    // Sway of the emitter across the balloon's path.
    float swayWidth = 0; // world units either side
    float swayPerSecond = 0;
    bool swayZigzag = false; // straight strokes instead of a smooth wave
};

// The trails of data/trails.json:
//   {"trails": [{"trail": "MainTrail", "kind": "line", "seconds": 1.0, "startWidth": 0.28,
//                "startColor": "#FFFFFFB3", "endColor": "#FFFFFF00"}, ...]}
// "kind" is "line" or "particles"; every other field may be left out (the defaults above).
// Throws ContentError naming the file and the field.
std::vector<TrailLook> trailLooksFromJson(std::string_view text, const std::string& source);
const std::vector<TrailLook>& sharedTrailLooks();

// Builds the trail's object under `parent` (switched off, as the balloon switches it on when
// chosen) and returns the balloon's binding for it.
TrailData buildTrail(Transform& parent, const TrailLook& look, int sortingOrder);

} // namespace updraft
