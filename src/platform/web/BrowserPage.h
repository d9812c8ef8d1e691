#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace updraft {

// The web build's calls into the page that hosts the game (its script: src/platform/web/page).
// Any thread may call them, but openBrowserTab, which the browser allows only on its main thread.

// Stores one file just replaced in the data folder in IndexedDB at once, in the same turn of
// the page's event loop as the write (the request is issued before anything else runs), so a
// tab closed after the game has moved on keeps it. Runs on the main thread, waiting for it
// when called from another.
void persistDataFile(const std::filesystem::path& file);

// Copies the data folder (kept in memory while the game runs) to the browser's IndexedDB. Asked
// after every durable write; writes that arrive during a copy are taken by one more copy.
void persistDataFolder();

// The game has stopped (it asked to quit): the last data is kept and the page says so. On the
// page's thread.
void browserGameEnded(int status);

// Frame `frame` (from 0) is done; `logicMs` is what it spent outside rendering. The page keeps
// the figures (window.updraftStats) and marks the first frame.
void reportFrameToPage(int64_t frame, double logicMs);

// The frame loop is about to start; a page whose game never gets there shows why.
void browserLoopStarting();

// Calls `onChange(hidden)` on the page's thread whenever the page is hidden (another tab, the
// phone's home screen, a locked screen) or shown again.
void followPageVisibility(void (*onChange)(bool hidden));

// Holds the page's sound while it is hidden (true), and lets what was playing go on (false).
void holdPageSound(bool held);

// Shows the phone's keyboard (a text field of the game has the focus) or hides it.
void showBrowserKeyboard(bool visible);

// The address asked for frames of a fixed 1/60 s, whatever the display's pace (?fixedstep=1):
// the same course as a headless run of the same seed, frame for frame, for measuring the game's
// cost beside the desktop build's.
bool pageWantsFixedStep();

// "https://host:port" of the page, without a trailing slash.
std::string pageOrigin();

// Opens `url` in a new tab; false when the browser refused (a blocked pop-up).
bool openBrowserTab(std::string_view url);

// navigator.onLine, and whether the browser reports a mobile data connection.
bool browserOnline();
bool browserOnCarrierData();

} // namespace updraft
