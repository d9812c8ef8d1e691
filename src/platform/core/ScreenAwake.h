#pragma once

namespace updraft {

// Keeps the screen from dimming and locking while the player plays without touching it for a
// while (a run's held finger counts as no touch to some phones). On the web: the page's
// Screen Wake Lock, taken again whenever the page shows again, while it is wanted. The desktop
// keeps its screen on while the window is open anyway.
class ScreenAwake {
public:
    static void keep(bool on);
    static bool kept() { return wanted; }

private:
    static inline bool wanted = false;
};

} // namespace updraft
