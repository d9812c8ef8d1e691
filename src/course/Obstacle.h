#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "player/CosmeticBindings.h"

#include <string>
#include <vector>

namespace updraft {

class Collider2D;

// One obstacle of a row: it slides along its own x axis at a constant speed and, once it has
// passed the far limit of the view, jumps back onto its spawn point and crosses again.
// Touching the balloon ends the run. Its looks are skin variants (child objects), of which
// the active one carries the polygon collider tagged "Obstacle".
class Obstacle : public Component, public Skin {
public:
    static constexpr const char* mainSkin = mainSkinName;

    float speed = 0;                  // world units per second along its own x axis (template)
    Collider2D* myCollider = nullptr; // the active variant's polygon collider
    std::vector<SkinData> skins;      // the variants (template)
    Transform* m_Transform = nullptr;
    Vec3 direction; // this frame's displacement

    void start() override;
    // Moves by speed x game delta, then wraps at GameManager's limits.
    void update() override;
    void onCollisionEnter2D(Collision2D& collision) override;

    // Shows the variant of that name and hides the others; throws (after hiding all) when
    // there is none.
    void setSkin(const std::string& skinName) override;
    void getSkinCollider();
    // Back onto the spawn point: the parent's world position.
    void replay();
};

} // namespace updraft
