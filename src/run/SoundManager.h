#pragma once

#include "platform/core/Singleton.h"

namespace updraft {

class AudioSource;

// Plays the game's six sounds and holds the global sound switch ("music"), muting through the
// listener volume. Survives scene loads.
class SoundManager : public PersistentSingleton<SoundManager> {
public:
    AudioSource* crash = nullptr;
    AudioSource* passedLine = nullptr;
    AudioSource* inGameBackground = nullptr;
    AudioSource* menuBackground = nullptr;
    AudioSource* hotAir = nullptr;
    AudioSource* menu = nullptr;
    bool isMuted = false;

    // The one sound player with its six sources and their clips, made on first use.
    static SoundManager& create();

    void awake() override;
    void start() override;

    void playMenuBackground();
    void playInGameBackground();
    void stopMenuBackground();
    void stopInGameBackground();
    void playMenuSound();
    void playCrash();
    void playHotAir();
    void stopHotAir();
    void playPassedLine();
    void mute();
    void unmute();
    // The effects' own switch ("sfx"): off silences the effects and keeps the music.
    bool effectsOn() const { return effects; }
    void setEffects(bool on);

private:
    void applyEffectsVolume();
    bool effects = true;
};

} // namespace updraft
