#pragma once

namespace updraft::test {

// True when the player is not kept waiting: no waiting pop-up is up and the menu's loading panel
// (the ranks tab's, while its board loads) is hidden.
bool nothingWaits();

} // namespace updraft::test
