#pragma once

#include "platform/core/Component.h"

namespace updraft {

// The boot scene's one object until the splash and the sign-in exist: it hands straight over
// to the game scene when it starts.
class BootHandOver : public Component {
public:
    void start() override;
};

} // namespace updraft
