#include "Point.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"

namespace updraft {

void Point::update() {
    // Real time: the pegs re-arm at the same pace whatever the game's time scale.
    time += static_cast<float>(Time::unscaledDeltaTime());
    if (time > rearmSeconds) {
        time = 0;
        // Only a knocked peg has anything to re-arm (and to say so in the log).
        auto* collider = getComponent<Collider2D>();
        if (collider && !collider->enabled()) {
            collider->setEnabled(true);
            logDebug("Peg re-armed");
        }
    }
}

void Point::onTriggerEnter2D(Collider2D&) {
    if (auto* collider = getComponent<Collider2D>()) collider->setEnabled(false);
    time = 0;
    logDebug("Peg knocked the pointer");
}

} // namespace updraft
