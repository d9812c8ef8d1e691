#pragma once

#include "platform/core/Component.h"

namespace updraft {

// A peg on the wheel's rim. After knocking the pointer its trigger is off for a quarter of a
// second of real time, so one peg knocks at most once in that time, whatever the time scale.
class Point : public Component {
public:
    static constexpr float rearmSeconds = 0.25f;

    float time = 0; // real seconds since the last re-arm or knock

    void update() override;
    void onTriggerEnter2D(Collider2D& other) override;
};

} // namespace updraft
