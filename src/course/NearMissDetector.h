#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <cstdint>

namespace updraft {

class GameObject;
class NearMissFlourish;
class WorldText;

// Rides with the balloon and carries a trigger around it. An obstacle collider that leaves
// the trigger while the balloon lives came close without touching: the run earns the long-press
// component's near-miss gems, once per row and filling (the spawn point's hadNearMiss), and a
// short "Near Miss" message shows above the balloon.
class NearMissDetector : public Component {
public:
    static constexpr float messageStepSeconds = 0.4f; // two steps: the message stays 0.8 s
    static constexpr int textSortingOrder = 1000;

    Ref<GameObject> messageHolder;  // parent of the two texts; its scale is animated
    Ref<WorldText> scoreText;       // "+" and the bonus
    Ref<WorldText> messageText;     // "Near Miss"
    Ref<NearMissFlourish> flourish; // the ring, sparks and punch of a paid near miss (optional)
    int32_t nearMisses = 0;         // near misses paid in this scene (the bot reports them)

    void start() override;
    void onTriggerExit2D(Collider2D& other) override;

    // Shows the message for two steps of game time, then clears both texts. A later call
    // does not cut an earlier chain short: each one clears the texts when it ends.
    void showTextAnimation();
    void hideText();
};

} // namespace updraft
