/*
 * Gives each sound its own source on one object and starts or stops them on request. Two
 * independent switches act at different levels: the global one sets the listener volume, the
 * effects one sets the volumes of the effect sources. Both are written to the device preferences
 * when changed and read back in start, so callers need not restore them.
 */
#include "SoundManager.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/io/Preferences.h"
#include "run/SynthSounds.h"

namespace updraft {

namespace {
// Short effects over the music; the burner, heard for seconds at a time, below them.
constexpr float effectVolume = 0.8f;
constexpr float hotAirVolume = 0.55f;
constexpr float backgroundVolume = 0.6f;

void playSource(AudioSource* source) {
    if (source) source->play();
}
void stopSource(AudioSource* source) {
    if (source) source->stop();
}
// The global switch: every source through the listener, and the choice kept for next time.
void switchSound(bool& isMuted, bool on) {
    // No source is stopped here, so music started while muted is already under way when the sound
    // comes back.
    isMuted = !on;
    AudioListener::setVolume(on ? 1.0f : 0.0f);
    Preferences& prefs = Preferences::device();
    prefs.setInt("music", on ? 1 : 0);
}
} // namespace

SoundManager& SoundManager::create() {
    // A repeated call returns here, before a second set of sources could be added to the object.
    if (Instance) return *Instance;
    SoundManager& manager = ensure("SoundManager");
    GameObject& object = manager.gameObject();
    // Separate sources let each sound keep its own volume and looping, and let an effect start
    // without cutting off the music.
    auto source = [&object](const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
        auto& added = object.addComponent<AudioSource>(clip);
        added.setVolume(volume);
        added.setLoop(loop);
        return &added;
    };
    // Made by the build from the recipes in SynthSounds; decoded once a process and shared.
    manager.crash = source(AudioClip::load("sounds/crash.wav"), effectVolume, false);
    manager.passedLine = source(AudioClip::load("sounds/passedLine.wav"), effectVolume, false);
    manager.inGameBackground = source(AudioClip::load("sounds/inGameBackground.wav"), backgroundVolume, true);
    manager.menuBackground = source(AudioClip::load("sounds/menuBackground.wav"), backgroundVolume, true);
    manager.hotAir = source(AudioClip::load("sounds/hotAir.wav"), hotAirVolume, true);
    manager.menu = source(AudioClip::load("sounds/menu.wav"), effectVolume, false);
    return manager;
}

void SoundManager::awake() { claimInstance(); }

void SoundManager::start() {
    // A duplicate destroyed in awake never takes over.
    if (gameObject().isBeingDestroyed()) return;
    dontDestroyOnLoad(gameObject());
    Instance = this;
    isMuted = false;
    Preferences& prefs = Preferences::device();
    effects = prefs.getInt("sfx", 1) != 0;
    applyEffectsVolume();
    // With no stored choice, sound defaults to on and the default is written down. The effects
    // switch has to be applied above, because this return would skip it.
    if (!prefs.hasKey("music")) {
        prefs.setInt("music", 1);
        return;
    }
    if (prefs.getInt("music") == 0) {
        // Goes through the ordinary switch so that the listener volume matches the stored choice;
        // the 0 just read is simply written again.
        mute();
        isMuted = true;
    }
}

void SoundManager::playMenuBackground() {
    // The two music loops replace each other: each play method stops the other's loop first, so
    // they don't sound together.
    stopInGameBackground();
    if (menuBackground) {
        // The recipe turns this loop so that a zero crossing lands at exactly this time. Starting
        // elsewhere could click.
        menuBackground->setTime(SynthSounds::menuBackgroundStartSeconds);
        menuBackground->play();
    }
}
void SoundManager::playInGameBackground() {
    stopMenuBackground();
    playSource(inGameBackground);
}
void SoundManager::stopMenuBackground() { stopSource(menuBackground); }
void SoundManager::stopInGameBackground() { stopSource(inGameBackground); }
void SoundManager::playMenuSound() { playSource(menu); }
void SoundManager::playCrash() { playSource(crash); }
void SoundManager::playHotAir() { playSource(hotAir); }
void SoundManager::stopHotAir() { stopSource(hotAir); }
void SoundManager::playPassedLine() { playSource(passedLine); }

void SoundManager::setEffects(bool on) {
    effects = on;
    applyEffectsVolume();
    Preferences::device().setInt("sfx", on ? 1 : 0);
}

void SoundManager::applyEffectsVolume() {
    // Volumes are set to zero instead of stopping the sources, so a burner that is sounding
    // returns if effects are switched on again. The two music sources are left out on purpose, and
    // the burner is handled apart because its level is 0.55, not 0.8.
    for (AudioSource* source : {crash, passedLine, menu})
        if (source) source->setVolume(effects ? effectVolume : 0);
    if (hotAir) hotAir->setVolume(effects ? hotAirVolume : 0);
}

void SoundManager::mute() { switchSound(isMuted, false); }
void SoundManager::unmute() { switchSound(isMuted, true); }

} // namespace updraft
