/*
 * Draws the prize before the wheel turns, then steers the turn towards it. The target angle is
 * fixed in start, spin sets the flag that lets the per-frame select advance wheel and pointer, and
 * select ends by paying the prize. The flag stays set after the payment, so later calls to spin
 * are refused.
 */
#include "WheelManager.h"

#include "Prize.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"

#include <stdexcept>

namespace updraft {

void WheelManager::start() {
    numberOfPrizes = static_cast<int32_t>(prizes.size());
    if (numberOfPrizes == 0) {
        // Nothing to win: the player can still close the wheel.
        showExitButton();
        throw std::runtime_error("the daily wheel has no prizes");
    }
    // Integer division: 7 prizes give 51 degrees. The throw above keeps zero out of the divisor.
    prizeSize = static_cast<float>(360 / numberOfPrizes);
    rewarded = false;
    spining = false;
    speed = baseSpeed;
    // From 1 to n - 1: the last segment is never drawn (with one prize, the range is empty and gives 1).
    winningNumber = Random::range(1, numberOfPrizes);
    // With 8 prizes, number 3 and 3 rounds this is 45 * 3 + 1080 = 1215 degrees.
    winningAngle = prizeSize * static_cast<float>(winningNumber) + static_cast<float>(rounds) * 360;
}

void WheelManager::spin() {
    // The count is also 0 until start has run, so an earlier call only logs.
    if (spining || numberOfPrizes == 0) {
        logLine("The daily wheel is already spinning or has no prizes");
        return;
    }
    spining = true;
    if (effectPlayer) {
        effectPlayer->setClip(spinningLoop);
        effectPlayer->play();
    }
    if (spinButton) spinButton->setInteractable(false);
    if (exitButton)
        if (auto* button = exitButton->getComponent<Button>()) button->setInteractable(false);
}

void WheelManager::select() {
    if (!spining || rewarded) return;
    // The window opens one segment early, where the drawn prize already faces the pointer: just
    // past 1170 for a target of 1215 with 45-degree segments.
    if (currentLocation > winningAngle - prizeSize && currentLocation < winningAngle + prizeSize) {
        payPrize();
        return;
    }
    // Once below one degree a frame the speed stays: the wheel creeps on into the window.
    if (speed >= 1) speed = baseSpeed * (1 - currentLocation / winningAngle);
    currentLocation += speed;
    if (wheel) wheel->rotate(speed);
    movePointer();
}

void WheelManager::payPrize() {
    prizes.at(static_cast<size_t>(winningNumber - 1))->select();
    showExitButton();
    if (effectPlayer) {
        effectPlayer->setVolume(victoryVolume);
        effectPlayer->setClip(victory);
        if (effectPlayer->isPlaying()) effectPlayer->stop();
        effectPlayer->play();
    }
    if (exitButton)
        if (auto* button = exitButton->getComponent<Button>()) button->setInteractable(true);
    // Keeps select from paying again in later frames.
    rewarded = true;
}

void WheelManager::movePointer() {
    if (!pointer) return;
    Transform& swing = pointer->transform();
    if (reset) {
        swing.setLocalRotation(pointerRestDegrees - prizeSize);
        pointerRotation = 0;
        if (effectPlayer) {
            if (effectPlayer->isPlaying()) effectPlayer->stop();
            effectPlayer->play();
        }
        reset = false;
    } else if (pointerRotation < prizeSize) {
        pointerRotation += speed;
    }
    // Turning by the wheel's own speed, the pointer swings back more slowly as the wheel slows.
    if (pointerRotation < prizeSize) swing.rotate(speed);
}

void WheelManager::showExitButton() {
    if (exitButton) exitButton->setActive(true);
}

} // namespace updraft
