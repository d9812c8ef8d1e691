/*
 * Runs the audio layer through its public calls and checks timing, file decoding, vibration and
 * generated sound. Source tests build a clip from samples, step an EngineHarness frame by frame
 * and compare the play position with the time passed, with and without an audio device. The SDL
 * driver name is set before the harness starts, and the listener volume is shared state that has
 * to be put back after a test.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Synth.h"
#include "platform/audio/Vibration.h"
#include "platform/core/GameObject.h"
#include "support/EngineHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

// Builds a mono clip at 8000 samples a second, so tone(0.5f) holds 4000 samples. The tests depend
// on its length, not on its pitch.
std::shared_ptr<AudioClip> tone(float seconds) {
    const int rate = 8000;
    std::vector<float> mono(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * std::sin(static_cast<float>(i) * 0.3f);
    return AudioClip::fromSamples(mono, rate, "tone");
}

// The same rules with the dummy device of CI and with no device at all.
class Sources : public ::testing::TestWithParam<const char*> {
protected:
    // Runs before the test body, so the driver name is in place when the body constructs its
    // EngineHarness.
    void SetUp() override {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        saved = old ? old : "";
        setenv("SDL_AUDIODRIVER", GetParam(), 1);
    }
    void TearDown() override {
        // The volume is static and would otherwise stay at 0 for later tests after the muting
        // check.
        AudioListener::setVolume(1);
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    }
    std::string saved;
};

TEST_P(Sources, playRestartStopAndEndFollowTheClipsLength) {
    EngineHarness h;
    auto& source = h.object("Crash").addComponent<AudioSource>(tone(0.5f));
    // Without a device the timing checks below must still hold, so the position cannot depend on a
    // device consuming samples.
    EXPECT_EQ(AudioSystem::get().hasDevice(), std::string(GetParam()) == "dummy");
    EXPECT_NEAR(source.clip()->length(), 0.5f, 1e-3f);
    source.play();
    h.step(18); // 0.3 s
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.3f, 0.02f);
    source.play(); // already playing: starts again
    EXPECT_FLOAT_EQ(source.time(), 0);
    // 28 frames are 0.467 s, just short of the clip's 0.5 s. Three more make 0.517 s, past the
    // end, where the position returns to 0.
    h.step(28);
    EXPECT_TRUE(source.isPlaying());
    h.step(3);
    EXPECT_FALSE(source.isPlaying()) << "ended after 0.5 s";
    EXPECT_FLOAT_EQ(source.time(), 0);
    source.play();
    source.stop();
    EXPECT_FALSE(source.isPlaying());
}

TEST_P(Sources, aSetPlayPositionIsWhereTheNextPlayStarts) {
    EngineHarness h;
    auto& menuTrack = h.object("Menu").addComponent<AudioSource>(tone(1.0f));
    menuTrack.setTime(0.75f); // the menu track starts part-way in
    menuTrack.play();
    EXPECT_FLOAT_EQ(menuTrack.time(), 0.75f);
    // 12 frames use 0.2 s of the remaining 0.25 s. Four more bring it to 0.267 s, so the clip
    // ends.
    h.step(12);
    EXPECT_TRUE(menuTrack.isPlaying());
    h.step(4);
    EXPECT_FALSE(menuTrack.isPlaying()) << "a quarter second was left";
}

TEST_P(Sources, loopsPlayOnAndRealTimeRunsThemWhileFrozen) {
    EngineHarness h;
    auto& background = h.object("Background").addComponent<AudioSource>(tone(0.25f));
    background.setLoop(true);
    background.setTime(0.1f);
    background.play();
    Time::setTimeScale(0);
    // 60 frames are one second of real time at time scale 0. From 0.1 s that is four whole turns
    // of the 0.25 s clip, so the position comes back to about 0.1 s.
    h.step(60);
    EXPECT_TRUE(background.isPlaying());
    EXPECT_NEAR(background.time(), std::fmod(0.1f + 1.0f, 0.25f), 0.02f);
    AudioListener::setVolume(0); // muting keeps everything playing, silently
    h.step();
    EXPECT_TRUE(background.isPlaying());
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
    background.gameObject().setActive(false);
    EXPECT_FALSE(background.isPlaying()) << "a source switched off stops";
}

// "dummy" is SDL's silent driver and gives a device. "missing" leaves the system without one, as
// the hasDevice check expects.
INSTANTIATE_TEST_SUITE_P(Devices, Sources, ::testing::Values("dummy", "missing"));

TEST(AudioClips, wavFilesAreConvertedToTheClipFormat) {
    // A 0.25 s mono 22.05 kHz 8-bit WAV, written by hand.
    test::TempDir dir;
    auto file = dir / "beep.wav";
    // Integer division gives 5512 frames, or 0.24998 s. One byte per frame makes this the size of
    // the data chunk as well.
    const uint32_t rate = 22050, frames = rate / 4;
    std::ofstream out(file, std::ios::binary);
    // Writes the value in the machine's own byte order. WAV fields are little-endian, so the
    // header is right on little-endian hosts.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames);
    out.write("WAVEfmt ", 8);
    // Format chunk of 16 bytes: PCM, one channel, sample rate, bytes per second, bytes per frame,
    // bits per sample. With one-byte mono frames the byte rate equals the sample rate.
    u32(16), u16(1), u16(1), u32(rate), u32(rate), u16(1), u16(8);
    out.write("data", 4);
    u32(frames);
    // 8-bit WAV samples are unsigned around 128, so this square wave alternates between 188 and
    // 68, ten samples at each level.
    for (uint32_t i = 0; i < frames; ++i) out.put(static_cast<char>(128 + (i % 20 < 10 ? 60 : -60)));
    // Flushes the buffered bytes to disk before the clip loader opens the same file.
    out.close();
    auto clip = AudioClip::fromFile(file);
    EXPECT_NEAR(clip->length(), 0.25f, 0.005f);
    EXPECT_THROW(AudioClip::fromFile(dir / "missing.wav"), std::runtime_error);
}

TEST(Vibration, buzzesThroughItsBackendAndIsSafeWithoutOne) {
    int felt = 0;
    // The backend holds a reference to the local felt, so it must be replaced before this test
    // returns.
    Vibration::setBackend([&] { ++felt; });
    Vibration::vibrate();
    Vibration::vibrate();
    EXPECT_EQ(felt, 2);
    EXPECT_EQ(Vibration::count(), 2);
    Vibration::setBackend({});
    Vibration::vibrate(); // this machine has no motor: nothing happens
    EXPECT_EQ(felt, 2);
    // Setting a backend restarts the count, and a call without a motor is still counted: 2 before
    // the change, 1 after it.
    EXPECT_EQ(Vibration::count(), 1);
}

} // namespace

namespace {

TEST(Synth, recipesGiveTheLengthsPitchesAndShapesAsked) {
    auto beep = Synth::tone(441, 0.5f);
    EXPECT_EQ(beep.size(), static_cast<size_t>(Synth::rate / 2));
    int crossings = 0;
    // Compares the signs of neighbouring samples, with zero taken as positive. 441 Hz for 0.5 s is
    // 220.5 cycles, hence about 441 crossings.
    for (size_t i = 1; i < beep.size(); ++i) crossings += (beep[i - 1] < 0) != (beep[i] < 0) ? 1 : 0;
    EXPECT_NEAR(crossings, 441, 3) << "two zero crossings a cycle for half a second";

    auto chime = Synth::tone(880, 1.0f);
    Synth::envelope(chime, 0.1f, 0.5f);
    // Returns the largest absolute sample between two times in seconds. At 880 Hz even a 0.01 s
    // window spans almost nine cycles, so the peak shows the envelope and not the phase of the
    // wave.
    auto peakIn = [&](float from, float to) {
        float peak = 0;
        for (size_t i = static_cast<size_t>(from * Synth::rate); i < static_cast<size_t>(to * Synth::rate); ++i)
            peak = std::max(peak, std::fabs(chime[i]));
        return peak;
    };
    EXPECT_LT(peakIn(0, 0.01f), 0.15f) << "rising";
    EXPECT_GT(peakIn(0.09f, 0.12f), 0.9f) << "at the top after the attack";
    EXPECT_LT(peakIn(0.58f, 0.6f), 0.02f) << "about 1% at the end of the decay";
    // The attack and decay end at 0.1 + 0.5 = 0.6 s. From 0.7 s the samples must be exactly zero,
    // not just quiet.
    EXPECT_EQ(peakIn(0.7f, 1.0f), 0.0f);

    auto breath = Synth::noise(0.2f, 5);
    EXPECT_EQ(breath, Synth::noise(0.2f, 5)) << "the same seed, the same sound";
    Synth::lowPass(breath, 300);
    // The tone is laid in from 0.3 s and lasts 0.2 s, so the buffer has to grow from 0.2 s to 0.5
    // s.
    Synth::mix(breath, Synth::tone(100, 0.2f), 0.5f, 0.3f);
    EXPECT_EQ(breath.size(), static_cast<size_t>(0.5f * Synth::rate));
    Synth::normalise(breath, 0.5f);
    float loudest = 0;
    for (float s : breath) loudest = std::max(loudest, std::fabs(s));
    EXPECT_FLOAT_EQ(loudest, 0.5f);
    EXPECT_NEAR(AudioClip::fromSamples(breath, Synth::rate)->length(), 0.5f, 1e-3f);
}

} // namespace
