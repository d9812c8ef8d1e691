/*
 * Plays keyframes into a tree of objects: sampling a clip finds each track's target by its path,
 * evaluates the track at the given time and writes the value to a transform, the active flag, a
 * tint or the track's own setter. Sampling keeps no state between calls, so times may be asked for
 * in any order. Evaluation relies on the keys being sorted by time.
 */
#include "AnimationClip.h"

#include "platform/core/GameObject.h"
#include "platform/render/Tintable.h"

#include <algorithm>

namespace updraft {
namespace {

// Walks down one name at a time: "body/arm" looks up "body", then "arm" below it. An empty path
// gives the root itself, and a name that isn't found ends the walk with null.
Transform* findPath(Transform& root, std::string_view path) {
    Transform* at = &root;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        at = at->find(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

Tintable* tintableOf(GameObject& object) {
    for (auto& c : object.components())
        if (auto* t = dynamic_cast<Tintable*>(c.get())) return t;
    return nullptr;
}

// Position, scale and colour are read, changed in one component and written back, so separate
// tracks can drive x and y of one object without disturbing each other.
void write(GameObject& object, AnimatedProperty property, float v) {
    Transform& t = object.transform();
    switch (property) {
    case AnimatedProperty::PositionX: {
        Vec3 p = t.localPosition();
        p.x = v;
        t.setLocalPosition(p);
        break;
    }
    case AnimatedProperty::PositionY: {
        Vec3 p = t.localPosition();
        p.y = v;
        t.setLocalPosition(p);
        break;
    }
    case AnimatedProperty::PositionZ: {
        Vec3 p = t.localPosition();
        p.z = v;
        t.setLocalPosition(p);
        break;
    }
    case AnimatedProperty::ScaleX: {
        Vec3 s = t.localScale();
        s.x = v;
        t.setLocalScale(s);
        break;
    }
    case AnimatedProperty::ScaleY: {
        Vec3 s = t.localScale();
        s.y = v;
        t.setLocalScale(s);
        break;
    }
    case AnimatedProperty::ScaleZ: {
        Vec3 s = t.localScale();
        s.z = v;
        t.setLocalScale(s);
        break;
    }
    case AnimatedProperty::Rotation: t.setLocalRotation(v); break;
    case AnimatedProperty::Active: object.setActive(v >= 0.5f); break;
    case AnimatedProperty::Custom: break;
    // The four colour channels end up here; an object without a Tintable is left as it is.
    default: {
        Tintable* tintable = tintableOf(object);
        if (!tintable) return;
        Color c = tintable->color();
        if (property == AnimatedProperty::ColorR) c.r = v;
        if (property == AnimatedProperty::ColorG) c.g = v;
        if (property == AnimatedProperty::ColorB) c.b = v;
        if (property == AnimatedProperty::ColorA) c.a = v;
        tintable->setColor(c);
    }
    }
}

} // namespace

float AnimationTrack::evaluate(float time) const {
    // front() and back() below need at least one key.
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than `time`. The two returns above guarantee that it exists and
    // has a key before it. Of several inner keys at the same time the last one becomes `prev`,
    // which makes the value jump there.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    auto prev = next - 1;
    if (property == AnimatedProperty::Active) return prev->value; // a flag jumps at its keys
    float span = next->time - prev->time;
    // With keys (0 s, 10) and (2 s, 20), time 0.5 gives 10 + 10 * 0.5 / 2 = 12.5.
    return span > 0 ? prev->value + (next->value - prev->value) * (time - prev->time) / span : next->value;
}

// Tracks without keys don't count, and a clip with no keys at all has length 0.
float AnimationClip::length() const {
    float end = 0;
    for (const auto& track : tracks)
        if (!track.keys.empty()) end = std::max(end, track.keys.back().time);
    return end;
}

// Paths are looked up again on every call, so objects added or renamed since the last one are
// taken into account. Tracks are written in list order: if two drive the same property, the later
// one wins.
void AnimationClip::sample(GameObject& root, float time) const {
    for (const auto& track : tracks)
        if (Transform* target = findPath(root.transform(), track.path)) {
            if (track.property == AnimatedProperty::Custom) {
                // Calling an empty std::function would throw, so a Custom track without a setter
                // is passed over.
                if (track.setter) track.setter(target->gameObject(), track.evaluate(time));
            } else {
                write(target->gameObject(), track.property, track.evaluate(time));
            }
        }
}

AnimationClip& AnimationClip::track(std::string path, AnimatedProperty property, std::vector<Keyframe> keys) {
    tracks.push_back({std::move(path), property, std::move(keys), {}});
    return *this;
}

AnimationClip& AnimationClip::track(std::string path, std::function<void(GameObject&, float)> setter,
                                    std::vector<Keyframe> keys) {
    tracks.push_back({std::move(path), AnimatedProperty::Custom, std::move(keys), std::move(setter)});
    return *this;
}

} // namespace updraft
