#pragma once

#include "course/Cloud.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <vector>

namespace updraft {

// Holds a course section's clouds and puts them back in place whenever the section is
// refilled.
class parallax : public Component {
public:
    std::vector<Ref<Cloud>> clouds; // scene

    void resetClouds();
};

} // namespace updraft
