#include "SoundManager.h"

#include "platform/audio/AudioSource.h"

namespace updraft {

namespace {
void playSource(AudioSource* source) {
    if (source) source->play();
}
void stopSource(AudioSource* source) {
    if (source) source->stop();
}
} // namespace

SoundManager& SoundManager::create() { return ensure("SoundManager"); }

void SoundManager::awake() { claimInstance(); }
void SoundManager::start() {}

void SoundManager::playMenuBackground() {
    stopInGameBackground();
    if (menuBackground) {
        menuBackground->setTime(18);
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
void SoundManager::mute() { isMuted = true; }
void SoundManager::unmute() { isMuted = false; }

} // namespace updraft
