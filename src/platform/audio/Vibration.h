#pragma once

#include <functional>

namespace updraft {

// The device's vibration motor: a short buzz. Desktops rumble the first haptic device if one
// is plugged in and otherwise do nothing; tests and phone builds put their own backend in.
class Vibration {
public:
    static void vibrate();
    // Buzzes asked for since the process started (or since the backend was set).
    static int count() { return buzzes; }
    // Replaces what a buzz does; an empty function restores the built-in one.
    static void setBackend(std::function<void()> backend);

private:
    static inline int buzzes = 0;
};

} // namespace updraft
