#pragma once

namespace updraft {

class Scene;

// The boot scene: the splash (the title, a loading bar, the sky the game starts in) and its
// start-up, which hands over to the sign-in.
void buildBoot(Scene& scene);

} // namespace updraft
