#pragma once

namespace updraft {

class Scene;

// The game scene: the menu before the run and the run itself. Loaded afresh for every run,
// restart, revive and return from another scene.
void buildGame3(Scene& scene);

} // namespace updraft
