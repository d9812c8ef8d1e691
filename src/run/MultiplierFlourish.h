#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

#include <string>

namespace updraft {

class ParticleSystem;
class WorldText;

// Makes each rise of the long-press multiplier felt: the balloon's badge pops in large, throws
// a ring of sparks, and its number warms in colour as the multiplier climbs (white, cyan, gold,
// then orange); the stars stay gold, which reads on every sky. It watches the badge's text, which the long press sets
// every frame.
class MultiplierFlourish : public Component {
public:
    static constexpr float punchScale = 1.7f;
    static constexpr float punchSeconds = 0.22f;
    static constexpr int sparkCount = 16;

    // Scene references: the badge's number and its sparks; the badge is this object.
    Ref<WorldText> number;
    Ref<ParticleSystem> sparks;

    void awake() override;
    void onEnable() override;
    void lateUpdate() override;
    // The colour of the number at a multiplier.
    static Color colourFor(int multiplier);

private:
    std::string shown;
    Vec3 restScale{1, 1, 1}; // the badge's scale as the scene set it
};

} // namespace updraft
