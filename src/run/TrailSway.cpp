#include "TrailSway.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <cmath>
#include <numbers>

namespace updraft {

void TrailSway::update() {
    phase = std::fmod(phase + static_cast<float>(Time::deltaTime()) * perSecond, 1.0f);
    // A triangle wave for the zigzag, a sine for the smooth swerve; both from -1 to 1.
    float offset = zigzag ? 4 * std::fabs(phase - 0.5f) - 1 : std::sin(2 * std::numbers::pi_v<float> * phase);
    Vec3 position = transform().localPosition();
    position.x = offset * width;
    transform().setLocalPosition(position);
}

} // namespace updraft
