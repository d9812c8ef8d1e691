#pragma once

namespace updraft {

class Scene;

// The tutorial: hold to rise towards two gems, release to sink, then on into the game.
void buildTutorial(Scene& scene);

} // namespace updraft
