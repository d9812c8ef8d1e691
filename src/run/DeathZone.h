#pragma once

#include "platform/core/Component.h"

namespace updraft {

// The trigger below the view: a balloon that sinks into it ends the run.
class DeathZone : public Component {
public:
    void onTriggerEnter2D(Collider2D& other) override;
};

} // namespace updraft
