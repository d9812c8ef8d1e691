/*
 * Bursts sparks in each frame that Input::pointerDown() reports, once sparks is set.
 */
#include "TouchRipple.h"

#include "platform/core/Input.h"
#include "platform/render/ParticleSystem.h"

namespace updraft {

void TouchRipple::update() {
    if (sparks && Input::pointerDown()) sparks->emit(sparksPerTouch);
}

} // namespace updraft
