#pragma once

namespace updraft::test {

// The first load of "Game3" on a day opens the daily wheel over the menu; tests of the menu
// and the run close it as its exit control would (the balloon shown, time frozen again).
// Does nothing when the wheel is not open.
void closeDailyWheel();

} // namespace updraft::test
