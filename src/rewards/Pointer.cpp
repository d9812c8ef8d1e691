/*
 * Raises the wheel manager's reset flag when something enters the pointer's trigger.
 */
#include "Pointer.h"

#include "WheelManager.h"

#include "platform/core/Log.h"

namespace updraft {

void Pointer::onTriggerEnter2D(Collider2D&) {
    if (test) test->reset = true;
    logLine("11");
}

} // namespace updraft
