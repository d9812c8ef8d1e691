#pragma once

#include "platform/core/Component.h"

#include <memory>

struct Mix_Chunk;

namespace updraft {

class AudioClip;
class AudioSystem;

// Plays a clip. Playing starts from the set play position (0 unless setTime moved it), also
// when it restarts a source that is already playing; a clip that ends or is stopped goes back
// to 0.
// Sources keep their own clock (real time, whatever the time scale), so isPlaying and time
// are the same with or without a sound device.
class AudioSource : public Component {
public:
    AudioSource() = default;
    explicit AudioSource(std::shared_ptr<AudioClip> clip) : sound(std::move(clip)) {}
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return sound; }
    void setClip(std::shared_ptr<AudioClip> clip);
    // 0..1, times the listener's volume.
    float volume() const { return level; }
    void setVolume(float value);
    bool loop() const { return looping; }
    void setLoop(bool value) { looping = value; }
    bool playOnAwake = false;

    void play();
    void stop();
    bool isPlaying() const { return playing; }
    // Seconds into the clip: where it plays now, or where the next play starts.
    float time() const { return position; }
    void setTime(float seconds);

    void awake() override;
    void onDisable() override;

private:
    friend class AudioSystem;
    void advance(float realSeconds);
    void startDevice(float from, bool loopWhole);
    void stopDevice();
    void applyVolume();

    std::shared_ptr<AudioClip> sound;
    float level = 1;
    bool looping = false;
    bool playing = false;
    float position = 0;
    float startPosition = 0; // where play() starts
    AudioSystem* system = nullptr;
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    std::unique_ptr<Mix_Chunk, ChunkDeleter> ownChunk; // made at the first play, reused by every later one
    Mix_Chunk* chunk = nullptr;                        // ownChunk while the device plays it
    int channel = -1;
    bool deviceLoops = false;
};

} // namespace updraft
