/*
 * Checks the game's sound from three sides: the player and its stored on/off choice, the player
 * inside the real game scene, and the sound files themselves. Most tests build a SoundFixture,
 * call the player directly and read the state of its sources after stepping frames, which last a
 * sixtieth of a second. One test opens the game scene instead and lets the run controller switch
 * the tracks. The clip tests need no engine and compare the built files with length and level
 * limits and with the recipes. The listener's volume is global, so the fixture puts it back when
 * it ends.
 */
#include "run/SoundManager.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Preferences.h"
#include "run/GameManager.h"
#include "run/SynthSounds.h"
#include "scenes/Scenes.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

// A fresh device whose "music" preference holds `music` (absent: the first launch), with the
// sound player made and started by one frame.
struct SoundFixture {
    // Declared before the player because makeAfter uses the device's preferences and creates the
    // player, both of which need the harness in place.
    EngineHarness h;
    SoundManager& sound;

    explicit SoundFixture(std::optional<int> music = std::nullopt) : sound(makeAfter(music)) { h.step(); }
    // A test that ends muted would otherwise leave the global volume at 0 for the next one.
    ~SoundFixture() { AudioListener::setVolume(1); }

    static SoundManager& makeAfter(std::optional<int> music) {
        // Written before the player exists, so the choice is there whether it is read at creation
        // or in the first frame. With no value nothing is written, and the key stays absent.
        if (music) Preferences::device().setInt("music", *music);
        return SoundManager::create();
    }
    // What the store holds on disk, not just in memory.
    std::optional<int> storedMusic() const {
        // Opens a second store on the same file. A change that was set but never saved is missing
        // from it, so the checks fail.
        Preferences onDisk(Preferences::device().file());
        if (!onDisk.hasKey("music")) return std::nullopt;
        return onDisk.getInt("music");
    }
};

// Each case is a launch of its own: the fixture writes the key, makes the player and runs one
// frame. The case of 7 shows that only 0 mutes and that an existing value is not normalised to 1.
TEST(SoundManagerSwitch, theStoredMusicKeyDecidesTheSoundAtLaunch) {
    struct Case {
        const char* why;
        std::optional<int> music;
        bool muted;
        int storedAfter;
    };
    const Case cases[] = {
        {"first launch: the key is created with 1, sound on", std::nullopt, false, 1},
        {"sound switched off earlier: silent from the start", 0, true, 0},
        {"sound switched on earlier", 1, false, 1},
        {"any other value leaves the sound on and the value alone", 7, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SoundFixture f(c.music);
        EXPECT_EQ(SoundManager::Instance, &f.sound);
        EXPECT_EQ(f.sound.isMuted, c.muted);
        EXPECT_FLOAT_EQ(AudioListener::volume(), c.muted ? 0.0f : 1.0f);
        EXPECT_EQ(f.storedMusic(), c.storedAfter);
    }
}

TEST(SoundManagerSwitch, muteAndUnmuteSetTheListenerAndStoreTheChoice) {
    SoundFixture f;
    f.sound.playMenuBackground();
    f.sound.mute();
    EXPECT_TRUE(f.sound.isMuted);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
    EXPECT_EQ(f.storedMusic(), 0);
    // Muting acts on the listener, not on the source, so the track must still be playing after ten
    // silent frames.
    f.h.step(10);
    EXPECT_TRUE(f.sound.menuBackground->isPlaying()) << "muting silences, it does not stop the music";
    f.sound.unmute();
    EXPECT_FALSE(f.sound.isMuted);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
    EXPECT_EQ(f.storedMusic(), 1);
}

TEST(SoundManagerSwitch, aMutedChoiceSurvivesTheNextLaunch) {
    // Carries the choice across by hand: the first fixture is gone before the second is built, so
    // both never exist together.
    std::optional<int> stored;
    {
        SoundFixture first;
        first.sound.mute();
        stored = first.storedMusic();
    }
    // Starts from full volume, so the 0 checked below has to come from the new player reading the
    // stored value.
    AudioListener::setVolume(1);
    SoundFixture next(stored);
    EXPECT_TRUE(next.sound.isMuted);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
}

TEST(SoundManagerSources, madeOnceWithLoopsOnTheBackgroundsAndTheBurner) {
    SoundFixture f;
    EXPECT_EQ(&SoundManager::create(), &f.sound) << "a second create keeps the one player";
    struct Expect {
        const char* name;
        AudioSource* source;
        bool loops;
    };
    const Expect expected[] = {{"crash", f.sound.crash, false},
                               {"passedLine", f.sound.passedLine, false},
                               {"inGameBackground", f.sound.inGameBackground, true},
                               {"menuBackground", f.sound.menuBackground, true},
                               {"hotAir", f.sound.hotAir, true},
                               {"menu", f.sound.menu, false}};
    std::vector<AudioSource*> distinct;
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.source, nullptr);
        ASSERT_NE(e.source->clip(), nullptr);
        // The name in the table is also the clip's name, so a source that was handed another
        // sound's clip fails here.
        EXPECT_EQ(e.source->clip()->name(), e.name);
        EXPECT_EQ(e.source->loop(), e.loops);
        EXPECT_GT(e.source->volume(), 0.3f);
        EXPECT_FALSE(e.source->isPlaying()) << "nothing plays until asked";
        distinct.push_back(e.source);
    }
    // std::unique drops only neighbouring repeats, so the pointers are sorted first. If it returns
    // the old end, no two of the six are the same source.
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "six sources of their own";
}

TEST(SoundManagerSources, theSoundPlayerSurvivesASceneLoad) {
    SoundFixture f;
    f.sound.playMenuBackground();
    f.h.loadScene("TestScene");
    f.h.step();
    // An assert, because the next line reaches through the fixture's reference, which is only good
    // if the same player is still there.
    ASSERT_EQ(SoundManager::Instance, &f.sound);
    EXPECT_TRUE(f.sound.menuBackground->isPlaying()) << "the music carries on over the load";
}

TEST(SoundManagerTracks, exactlyOneBackgroundPlaysAndTheMenuTrackStartsAt18Seconds) {
    SoundFixture f;
    AudioSource& menuTrack = *f.sound.menuBackground;
    AudioSource& runTrack = *f.sound.inGameBackground;

    f.sound.playMenuBackground(); // the scene starts
    EXPECT_TRUE(menuTrack.isPlaying());
    EXPECT_FLOAT_EQ(menuTrack.time(), 18);
    // Sixty frames are one second, which takes the menu track from 18 to 19.
    f.h.step(60);
    EXPECT_NEAR(menuTrack.time(), 19, 0.05f);
    EXPECT_FALSE(runTrack.isPlaying());

    f.sound.playInGameBackground(); // the run starts
    EXPECT_FALSE(menuTrack.isPlaying());
    EXPECT_TRUE(runTrack.isPlaying());
    EXPECT_FLOAT_EQ(runTrack.time(), 0);
    f.h.step(120);
    EXPECT_NEAR(runTrack.time(), 2, 0.05f);

    f.sound.playMenuBackground(); // game over
    EXPECT_FALSE(runTrack.isPlaying());
    EXPECT_TRUE(menuTrack.isPlaying());
    EXPECT_FLOAT_EQ(menuTrack.time(), 18) << "from 18 s again, not from where it stopped";

    // Half a second takes the track to about 18.5, so reading exactly 18 after the next call
    // proves a restart and not a call that was ignored.
    f.h.step(30);
    f.sound.playMenuBackground(); // the scene loads again while the menu track plays
    EXPECT_FLOAT_EQ(menuTrack.time(), 18);
    f.sound.stopMenuBackground();
    EXPECT_FALSE(menuTrack.isPlaying());
}

TEST(SoundManagerTracks, theMenuTrackLoopsOnPastItsEnd) {
    SoundFixture f;
    f.sound.playMenuBackground();
    const float length = f.sound.menuBackground->clip()->length();
    // Playback starts at 18, so length - 18 seconds reach the end and 2 more land 2 seconds into
    // the next pass. For a clip of 36 seconds that is 20 seconds of stepping: 18 to the end, then
    // 2.
    f.h.stepSeconds(length - 18 + 2);
    EXPECT_TRUE(f.sound.menuBackground->isPlaying());
    EXPECT_NEAR(f.sound.menuBackground->time(), 2, 0.1f) << "wrapped to the loop's start";
}

TEST(SoundManagerEffects, playingASourceThatPlaysRestartsIt) {
    SoundFixture f;
    struct Effect {
        const char* name;
        // A pointer to the play method, paired with the source it should start, lets one loop
        // cover all five.
        void (SoundManager::*play)();
        AudioSource* source;
    };
    const Effect effects[] = {{"crash", &SoundManager::playCrash, f.sound.crash},
                              {"passedLine", &SoundManager::playPassedLine, f.sound.passedLine},
                              {"hotAir", &SoundManager::playHotAir, f.sound.hotAir},
                              {"menu", &SoundManager::playMenuSound, f.sound.menu},
                              {"inGameBackground", &SoundManager::playInGameBackground, f.sound.inGameBackground}};
    for (const Effect& e : effects) {
        SCOPED_TRACE(e.name);
        (f.sound.*e.play)();
        // Two frames move the position off 0. Without them the 0 expected after the second call
        // would prove nothing.
        f.h.step(2);
        ASSERT_TRUE(e.source->isPlaying());
        EXPECT_GT(e.source->time(), 0);
        (f.sound.*e.play)();
        EXPECT_TRUE(e.source->isPlaying());
        EXPECT_FLOAT_EQ(e.source->time(), 0);
    }
}

TEST(SoundManagerEffects, theBurnerRunsWhileHeldAndTheOneShotsEnd) {
    SoundFixture f;
    f.sound.playHotAir();
    f.sound.playCrash();
    // Two and a half passes of the burner loop, so it must have wrapped twice. The clip limits
    // below keep hotAir at 1 second or more and crash at 1 second or less, so the crash is over by
    // then.
    f.h.stepSeconds(f.sound.hotAir->clip()->length() * 2.5);
    EXPECT_TRUE(f.sound.hotAir->isPlaying()) << "the touch is still held";
    EXPECT_FALSE(f.sound.crash->isPlaying());
    f.sound.stopHotAir();
    EXPECT_FALSE(f.sound.hotAir->isPlaying());
}

TEST(SoundManagerInTheGame, theSceneAndTheRunSwitchTracksAndOnePlayerOutlivesReloads) {
    // The scenes have to be registered before the harness can open one by name.
    registerGameContent();
    EngineHarness h("Game3");
    h.step(3);
    SoundManager* sound = SoundManager::Instance;
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->menuBackground->isPlaying());
    EXPECT_NEAR(sound->menuBackground->time(), 18, 0.1f);
    // The fallback of -1 tells a missing key from a stored one; a 1 here means the first launch
    // wrote it.
    EXPECT_EQ(Preferences::device().getInt("music", -1), 1);
    ASSERT_NE(GameManager::Instance, nullptr);
    GameManager::Instance->startGame();
    EXPECT_TRUE(sound->menu->isPlaying()) << "the click";
    EXPECT_FALSE(sound->menuBackground->isPlaying());
    EXPECT_TRUE(sound->inGameBackground->isPlaying());
    // Two seconds of run, so the menu track has to be started afresh when the game ends.
    h.step(120);
    GameManager::Instance->gameOver();
    EXPECT_FALSE(sound->inGameBackground->isPlaying());
    // No frame has passed since gameOver, so the tolerance is tighter than after a step.
    EXPECT_NEAR(sound->menuBackground->time(), 18, 0.01f);
    // Moves the menu track on to about 19. Near 18 after the reload then means that the new scene
    // restarted it.
    h.step(60);
    h.loadScene("Game3"); // a restart
    h.step(2);
    EXPECT_EQ(SoundManager::Instance, sound) << "made once, it survives the load";
    EXPECT_NEAR(sound->menuBackground->time(), 18, 0.1f) << "the new scene starts the menu track again";
    EXPECT_FALSE(sound->inGameBackground->isPlaying());
}

// A clip's samples from -1 to 1.
std::vector<float> levels(const AudioClip& clip) {
    const auto& pcm = clip.samples();
    std::vector<float> out(pcm.size());
    // Dividing by 32768 maps the lowest 16-bit value to exactly -1; the highest, 32767, comes out
    // just below 1.
    for (size_t i = 0; i < out.size(); ++i) out[i] = pcm[i] / 32768.0f;
    return out;
}

// The biggest jump between neighbouring samples, used as the yardstick for a loop's join. Fewer
// than two samples give 0.
float largestStep(const std::vector<float>& s) {
    float largest = 0;
    for (size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
    return largest;
}

// The clips the game plays are the files the build made from the recipes.
TEST(SynthSoundClips, lengthsLevelsAndJoins) {
    struct Case {
        const char* name;
        const char* asset;
        float minSeconds, maxSeconds;
        bool loops;
        // Where in the clip the game begins. The menu track takes it from SynthSounds, so the
        // check follows if the start moves.
        float playsFromSeconds;
    };
    const Case cases[] = {
        {"crash", "sounds/crash.wav", 0.3f, 1.0f, false, 0},
        {"passedLine", "sounds/passedLine.wav", 0.15f, 0.6f, false, 0},
        {"menu", "sounds/menu.wav", 0.02f, 0.15f, false, 0},
        {"wheelTick: restarted at every knock, so shorter than a knock's gap", "sounds/wheelTick.wav", 0.02f, 0.1f,
         false, 0},
        {"wheelVictory", "sounds/wheelVictory.wav", 0.5f, 2.0f, false, 0},
        {"hotAir", "sounds/hotAir.wav", 1.0f, 4.0f, true, 0},
        {"menuBackground: played from 18 s, so well past it", "sounds/menuBackground.wav", 30.0f, 60.0f, true,
         SynthSounds::menuBackgroundStartSeconds},
        {"inGameBackground", "sounds/inGameBackground.wav", 20.0f, 40.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<AudioClip> clip = AudioClip::load(c.asset);
        ASSERT_NE(clip, nullptr);
        EXPECT_GE(clip->length(), c.minSeconds);
        EXPECT_LE(clip->length(), c.maxSeconds);
        const std::vector<float> s = levels(*clip);
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.2f) << "audible";
        EXPECT_LT(peak, 0.75f) << "nothing loud, nothing clipped";
        // Where the game starts it, the sound rises from silence: no click.
        const auto startSample = static_cast<size_t>(c.playsFromSeconds * AudioClip::sampleRate);
        // Seconds times the sample rate give the index. The menu clip's minimum of 30 seconds
        // keeps its start at 18 inside the samples.
        EXPECT_NEAR(s[startSample], 0, 0.005f) << "a click where it starts";
        if (c.loops) {
            // The end runs into the start as smoothly as neighbouring samples inside do.
            EXPECT_LE(std::fabs(s.front() - s.back()), largestStep(s)) << "a click at the join";
        } else {
            EXPECT_NEAR(s.back(), 0, 0.005f) << "rings out to silence";
        }
    }
}

TEST(SynthSoundClips, theRecipesGiveTheSameSamplesEveryTimeAndLoopOnWholeBars) {
    // The comparison with the built files below depends on this: a recipe that varied from call to
    // call could never match its file.
    EXPECT_EQ(SynthSounds::crash(), SynthSounds::crash());
    EXPECT_EQ(SynthSounds::hotAir(), SynthSounds::hotAir());
    // Four beats of half a second make a bar of 2 seconds, and 16 bars make 32. An exact count
    // matters because a part bar would break the beat at the join.
    EXPECT_EQ(AudioClip::load("sounds/inGameBackground.wav")->samples().size(),
              static_cast<size_t>(32 * SynthSounds::rate))
        << "16 bars at 120";
    // At 80 a beat lasts 0.75 seconds and a bar 3, so 12 bars make 36.
    EXPECT_EQ(AudioClip::load("sounds/menuBackground.wav")->samples().size(),
              static_cast<size_t>(36 * SynthSounds::rate))
        << "12 bars at 80";
}

// A recipe changed without the files being made again would play the old sound.
TEST(SynthSoundClips, theBuiltFilesHoldWhatTheRecipesMake) {
    static_assert(SynthSounds::rate == AudioClip::sampleRate, "the files are loaded without resampling");
    for (const SynthSounds::Recipe& recipe : SynthSounds::recipes()) {
        // Matches the two background tracks by their file names; every other recipe is made again
        // and compared.
        if (std::string_view(recipe.asset).find("Background") != std::string_view::npos) continue; // long to make
        SCOPED_TRACE(recipe.asset);
        // Compared as 16-bit samples, the form the loaded clip holds, so equality can be exact.
        EXPECT_EQ(AudioClip::load(recipe.asset)->samples(), SynthSounds::toPcm16(recipe.make()));
    }
}

} // namespace
