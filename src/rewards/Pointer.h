#pragma once

#include "platform/core/Component.h"

namespace updraft {

class WheelManager;

// The pointer at the wheel's rim: a peg entering its trigger throws it back.
class Pointer : public Component {
public:
    WheelManager* test = nullptr; // scene

    void onTriggerEnter2D(Collider2D& other) override;
};

} // namespace updraft
