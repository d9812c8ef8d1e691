#pragma once

#include "platform/core/Engine.h"

#include <vector>

namespace updraft {

class AudioSource;

// The sound device and the sources playing on it. Opens the device on first use; with no
// device (headless, CI) everything still runs and sources keep their clocks. Advances
// playing sources once a frame by real time. Owned by the engine (Engine::ownedSystem).
class AudioSystem : public EngineSystem {
public:
    AudioSystem();
    ~AudioSystem() override;
    static AudioSystem& get();

    bool hasDevice() const { return deviceOpen; }
    void beginFrame() override;
    // The listener's volume changed: every playing source is set again.
    void refreshVolumes();

private:
    friend class AudioSource;
    void add(AudioSource& source);
    void remove(AudioSource& source);

    std::vector<AudioSource*> playing;
    std::vector<AudioSource*> advancing; // beginFrame's copy of `playing`
    bool deviceOpen = false;
};

} // namespace updraft
