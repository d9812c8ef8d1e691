#pragma once

namespace updraft {

// The one listener: its volume scales every source (0 mutes the game).
class AudioListener {
public:
    static float volume() { return level; }
    static void setVolume(float value);

private:
    static inline float level = 1;
};

} // namespace updraft
