#pragma once

#include <string>

namespace updraft {

class GameObject;

// Member 0 of the skins and of the trails: the free defaults that every player owns.
inline constexpr const char* mainSkinName = "MainSkin";
inline constexpr const char* mainTrailName = "MainTrail";

// The scene's side of the cosmetics catalogue: one look per skin or trail, each a child object
// of its wearer, shown when that cosmetic is chosen. Names are the members' names ("MainSkin",
// "BubblesTrail" ...).
struct SkinData {
    std::string skinName;
    GameObject* skin = nullptr;
};
struct TrailData {
    std::string trailName;
    GameObject* trail = nullptr;
    bool isTrailRender = true; // a line trail; otherwise a particle trail
};

// What wears a skin (the balloon, the obstacles): shows the look of that member name.
class Skin {
public:
    virtual ~Skin() = default;
    virtual void setSkin(const std::string& skinName) = 0;
};

// What leaves a trail (the balloon): shows the trail of that member name.
class Trail {
public:
    virtual ~Trail() = default;
    virtual void setTrail(const std::string& trailName) = 0;
};

} // namespace updraft
