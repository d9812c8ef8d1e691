#pragma once

namespace updraft {

// How the app paces its frames: a target frame rate that the windowed loop holds by sleeping,
// and whether presenting waits for the display's vertical sync. The boot sets both (vsync off,
// 60 frames per second); headless runs step a fixed 1/60 s whatever is set here. In the
// browser every frame waits for the display's refresh, vertical sync or not.
class FramePacing {
public:
    static constexpr int defaultFrameRate = 60;

    // Frames per second the windowed loop aims at; 0 or less: as fast as it can.
    static void setTargetFrameRate(int framesPerSecond);
    static int targetFrameRate() { return frameRate; }
    // Applied to the open display at once and to every display opened later.
    static void setVSync(bool on);
    static bool vSync() { return vSyncOn; }
    // Called by the display when its renderer exists.
    static void applyToDisplay();

private:
    static inline int frameRate = defaultFrameRate;
    static inline bool vSyncOn = false;
};

} // namespace updraft
