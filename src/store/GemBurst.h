#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace updraft {

class Image;

// A burst of gems drawn in the interface, over the store: its pieces (child images) fly out
// from the object's position, spin and fade, in real time, so they show while the world is
// frozen and above every panel.
class GemBurst : public Component {
public:
    static constexpr float lifetimeSeconds = 0.7f;
    std::vector<Image*> pieces;
    float speed = 900;    // canvas units a second at the start
    float gravity = 1600; // canvas units a second squared, downwards

    // Starts the burst from the object's current position.
    void play();
    bool isPlaying() const { return age < lifetimeSeconds; }
    void update() override;

private:
    struct Flight {
        Vec2 velocity;
        float spin = 0;
    };
    std::vector<Flight> flights;
    float age = lifetimeSeconds;
};

} // namespace updraft
