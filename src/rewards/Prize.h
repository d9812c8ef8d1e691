#pragma once

#include "platform/core/Component.h"

#include <cstdint>
#include <string>

namespace updraft {

class GameObject;
class Image;
class Text;

// One segment of the daily wheel: its label, its icon and what it pays.
class Prize : public Component {
public:
    GameObject* selected = nullptr; // scene: the highlight shown when this prize is won
    Image* icon = nullptr;          // scene
    Text* text = nullptr;           // scene
    int32_t bonusCoins = 0;         // scene: gems paid
    float multiplier = 1;           // scene: gem multiplier it sets; 1 pays gems only

    // "x2" or "x1.5" for a multiplier prize, "+50" otherwise.
    static std::string label(int32_t bonusCoins, float multiplier);

    void start() override { setText(); }
    void setText();
    // Shows the highlight and pays the prize into the running game.
    void select();
};

} // namespace updraft
