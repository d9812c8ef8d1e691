#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <vector>

namespace updraft {

class GameObject;
class ParticleSystem;
class SpriteRenderer;
class Transform;

// What a paid near miss looks like, on top of its message: a ring of light that spreads from
// the balloon and fades, a spray of gem-coloured sparks, and the message's words punched in
// large. All of it is gone within half a second and stays about the balloon, clear of the rows.
class NearMissFlourish : public Component {
public:
    static constexpr float ringSeconds = 0.35f;
    static constexpr float ringStartScale = 0.7f;
    static constexpr float ringEndScale = 2.6f;
    static constexpr float punchScale = 1.8f;
    static constexpr float punchSeconds = 0.25f;
    static constexpr int sparkCount = 18;

    // Scene references.
    Ref<GameObject> ring;
    Ref<ParticleSystem> sparks;
    std::vector<Ref<GameObject>> punched; // the message's words

    void play();
    bool isRingShowing() const;
    void update() override;

private:
    float ringAge = -1; // seconds since the ring started; below 0 while there is none
};

} // namespace updraft
