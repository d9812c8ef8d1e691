/*
 * Runs a timed routine that recolours a material, with its progress held in the component's own
 * field.
 */
#include "ColorController.h"

#include "platform/core/Routine.h"
#include "platform/render/Material.h"

namespace updraft {

namespace {

constexpr Color red{1, 0, 0, 1};
constexpr Color blue{0, 0, 1, 1};

Routine stepColours(ColorController& self) {
    while (true) {
        co_await waitSeconds(0.1);
        if (self.colorMat) self.colorMat->setColor(Color::lerp(red, blue, self.colorChangerValue));
        // Tested after the colour is set, so the final value is still shown: values 0 to 1 in
        // steps of 0.1 give eleven colours.
        if (self.colorChangerValue >= 1) {
            self.colorChangerValue = 0;
            co_return;
        }
        self.colorChangerValue += 0.1f;
    }
}

} // namespace

void ColorController::start() {
    if (colorMat) colorMat->setColor(Color::white());
    colorChangerValue = 0;
    startRoutine(stepColours(*this));
}

} // namespace updraft
