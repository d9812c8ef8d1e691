#pragma once

namespace updraft {

class Scene;

// "Profile": the stand-alone profile screen with its rename, and a way back to the game.
void buildProfile(Scene& scene);
// "ChangeName": the stand-alone rename screen: back to the game after the rename, or to "Profile".
void buildChangeName(Scene& scene);

} // namespace updraft
