#pragma once

#include "platform/core/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace updraft {

class GameObject;

// What a track of a clip drives on its object (or on a child found by path).
enum class AnimatedProperty {
    PositionX,
    PositionY,
    PositionZ, // local position
    ScaleX,
    ScaleY,
    ScaleZ,   // local scale
    Rotation, // local rotation, degrees
    ColorR,
    ColorG,
    ColorB,
    ColorA, // the colour of the object's Tintable (sprite, text, image)
    Active, // the object's active flag: on while the value is >= 0.5
    Custom, // the track's own setter (UI layout, group alpha, ...)
};

struct Keyframe {
    float time = 0; // seconds into the clip
    float value = 0;
};

// One property of one object over time, linear between keys (the active flag steps at its
// keys), held before the first and after the last key.
struct AnimationTrack {
    std::string path; // child names below the animator's object, "/"-separated; "" for itself
    AnimatedProperty property = AnimatedProperty::PositionX;
    std::vector<Keyframe> keys;                     // in time order
    std::function<void(GameObject&, float)> setter; // for Custom tracks

    float evaluate(float time) const;
};

// A small keyframed animation, as scene builders author them.
struct AnimationClip {
    std::string name;
    std::vector<AnimationTrack> tracks;
    bool loop = false;

    // The clip's length: its last key.
    float length() const;
    // Writes every track's value at `time` into the objects below `root`; tracks whose path
    // names no object are skipped.
    void sample(GameObject& root, float time) const;

    // Shorthand for building: a track of two or more keys.
    AnimationClip& track(std::string path, AnimatedProperty property, std::vector<Keyframe> keys);
    AnimationClip& track(std::string path, std::function<void(GameObject&, float)> setter, std::vector<Keyframe> keys);
};

} // namespace updraft
