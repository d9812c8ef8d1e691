#pragma once

namespace updraft {

// The web build leaves the game's sounds out of its download and makes them as the page
// starts, from the same recipes the desktop build runs at build time, into the assets' sounds/
// folder where the game loads them, several at once on the page's threads. Took about a fifth of
// a second one after another; files already there are kept.
void makeSoundsInPage();

} // namespace updraft
