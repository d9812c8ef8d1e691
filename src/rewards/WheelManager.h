#pragma once

#include "platform/core/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace updraft {

class AudioClip;
class AudioSource;
class Button;
class GameObject;
class Prize;
class Transform;

// The daily wheel of fortune. The prize is drawn when the wheel starts; `spin` sets it turning,
// it slows down as it nears the drawn segment and pays that prize once the segment faces the
// pointer. Angles advance per frame, not per second. The pointer swings back after every peg
// that knocks it (Pointer sets `reset`).
class WheelManager : public Component {
public:
    float baseSpeed = 20;       // scene: degrees a frame at the start of a spin
    float speed = 0;            // degrees a frame now
    std::vector<Prize*> prizes; // scene: the segments in order around the wheel
    int32_t numberOfPrizes = 0;
    int32_t rounds = 3;               // scene: whole turns before the stop
    int32_t winningNumber = 0;        // counted from 1: prizes[winningNumber - 1] is won
    float currentLocation = 0;        // degrees turned so far
    float prizeSize = 0;              // degrees a segment: 360 / prizes, whole degrees
    float winningAngle = 0;           // degrees to turn
    GameObject* pointer = nullptr;    // scene
    Transform* wheel = nullptr;       // scene
    GameObject* exitButton = nullptr; // scene: its action is set by whoever opens the wheel
    Button* spinButton = nullptr;     // scene
    float pointerRotation = 0;        // degrees swung back since the last knock
    bool rewarded = false;
    bool spining = false;
    AudioSource* effectPlayer = nullptr;     // scene
    std::shared_ptr<AudioClip> spinningLoop; // scene: the tick of a knock
    std::shared_ptr<AudioClip> victory;      // scene
    bool reset = false;                      // a peg has just knocked the pointer

    // The pointer's rest angle, local degrees about z; a knock throws it one segment further.
    static constexpr float pointerRestDegrees = -45;
    static constexpr float victoryVolume = 0.198f;

    // Draws the prize; an empty prize list is a data error and leaves the wheel unusable.
    void start() override;
    void update() override { select(); }

    // Bound to the spin control. Works once per wheel.
    void spin();
    // One frame of the spin.
    void select();
    void showExitButton();

private:
    void payPrize();
    void movePointer();
};

} // namespace updraft
