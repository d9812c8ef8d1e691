#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace updraft {

class CanvasGroup;
class RectTransform;

// Takes the menu's controls off the screen once the play button has armed the run: each slides
// away by its own offset while it fades, in real time (the world is frozen until the run
// starts), and none takes a touch from the first frame on, so the touch that starts the run
// reaches the game wherever it lands.
class MenuExit : public Component {
public:
    struct Leaving {
        RectTransform* rect = nullptr;
        Vec2 offset; // canvas units it travels
    };
    static constexpr float leaveSeconds = 0.3f;

    // Scene: the controls that leave.
    std::vector<Leaving> leaving;

    void leave();
    bool hasLeft() const { return started && elapsed >= leaveSeconds; }
    bool isLeaving() const { return started; }
    void update() override;

private:
    struct Start {
        Vec2 position;
        CanvasGroup* group = nullptr;
    };
    std::vector<Start> starts;
    bool started = false;
    float elapsed = 0;
    void apply(float t);
};

} // namespace updraft
