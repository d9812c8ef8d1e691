#pragma once

namespace updraft {

class Scene;

// "DailyWheel": the game scene with the daily wheel opened over its menu, as on the first visit
// of a day, spun by itself after half a second; its exit closes it. For screenshots and for
// checking the spin by eye:
// `updraft --headless --scene DailyWheel --size 1080x1920 --frames 150 --screenshot spin.png`.
void buildDailyWheelDemo(Scene& scene);

} // namespace updraft
