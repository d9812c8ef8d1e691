#pragma once

namespace updraft {

class Scene;

// "EffectsDemo": the world renderer's sample scene. A two-colour world (sky and obstacles,
// each through one shared material), the full-colour balloon with its additive glow, flame
// particles and trail weaving between tinted planes, and a world text in the obstacle colour.
// `updraft --headless --scene EffectsDemo --frames 60 --screenshot demo.png` pictures it.
void buildEffectsDemo(Scene& scene);

} // namespace updraft
