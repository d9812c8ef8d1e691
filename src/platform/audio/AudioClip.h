#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// A sound held in memory as 16-bit mono samples at 44.1 kHz (every sound of the game is mono;
// the device is opened mono and spreads it to the speakers). Clips are shared: sources that
// play the same sound hold the same clip.
class AudioClip {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 1;

    // Decodes a WAV file (any rate, depth or channel count; several channels are mixed down),
    // named after the file without its extension ("crash.wav" gives "crash");
    // throws std::runtime_error naming it.
    static std::shared_ptr<AudioClip> fromFile(const std::filesystem::path& file);
    // A sound made in code: mono samples from -1 to 1 at `rate` samples a second.
    static std::shared_ptr<AudioClip> fromSamples(const std::vector<float>& mono, int rate, std::string name = {});
    // A clip from the asset folder ("sounds/crash.wav"), decoded once and kept for the run.
    static std::shared_ptr<AudioClip> load(std::string_view assetName);

    const std::string& name() const { return clipName; }
    // Seconds.
    float length() const;
    // One sample a frame.
    const std::vector<int16_t>& samples() const { return pcm; }

    AudioClip(std::vector<int16_t> interleaved, std::string name);

private:
    std::vector<int16_t> pcm;
    std::string clipName;
};

} // namespace updraft
