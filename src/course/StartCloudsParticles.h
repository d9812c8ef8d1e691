#pragma once

#include "platform/core/Component.h"

namespace updraft {

// The cloud effect of the start screen: once no camera sees its particles any more (the run
// has climbed away from it), its object is destroyed.
class StartCloudsParticles : public Component {
public:
    void onBecameInvisible() override;
};

} // namespace updraft
