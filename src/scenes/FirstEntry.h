#pragma once

namespace updraft {

class Scene;

// The first entry of a player without an account: the privacy panel, then the name.
void buildFirstEntry(Scene& scene);

} // namespace updraft
