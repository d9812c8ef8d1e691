#pragma once

#include "platform/core/Component.h"

namespace updraft {

// On each section's plan-switch trigger: when the balloon ("Player") leaves it, the switch
// turns itself off (one recycle per filling of its section) and the lowest section is lifted
// on top of the course.
class PlanSwitch : public Component {
public:
    void onTriggerExit2D(Collider2D& other) override;
};

} // namespace updraft
