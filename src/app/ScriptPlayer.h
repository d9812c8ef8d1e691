#pragma once

#include "app/InputScriptFile.h"
#include "platform/core/Engine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace updraft {

// Plays a script (InputScriptFile.h) in the running game. The timed steps up to the first wait
// go to the engine's input script at the start; each wait is then checked at the end of every
// frame from its own, and once it is met the steps after it are queued from that frame.
// A wait times out once both its seconds of real time and of the game's clock have passed,
// so that neither a busy machine nor a run faster than the clock ends it early.
class ScriptPlayer : public EngineSystem {
public:
    // Seconds of real time from any fixed point (the steady clock unless a test gives one).
    using Clock = std::function<double()>;

    // `lastFrame`: the run's last frame (-1: none), where a wait still open fails the script.
    ScriptPlayer(std::vector<ScriptStep> steps, std::string source, int64_t lastFrame, Clock clock = {});

    // Joins the running engine and queues the steps before the first wait.
    void start();
    bool empty() const { return steps.empty(); }
    void render() override;
    int renderOrder() const override { return 1000; } // after the frame is drawn: what the player saw

    // Why the script stopped the run ("" while it has not): a wait not met in time, or the game
    // ending while one was open. The run's exit status should then say it failed.
    const std::string& failure() const { return failed; }

private:
    // Queues the steps from `next` up to the next wait, counted from frame `from` (the frame
    // the last wait was met in; 0 at the start).
    void queueFrom(uint64_t from);
    // Is the open wait met in this frame? (A tap also queues its press and release.)
    bool waitMet(uint64_t frame);
    std::string waitedFor(const ScriptStep& step) const;
    void fail(const std::string& why);

    std::vector<ScriptStep> steps;
    std::string source;
    int64_t lastFrame;
    size_t next = 0;
    bool waiting = false; // steps[next] is a wait, looked for from waitFrom
    uint64_t waitFrom = 0;
    bool waitStarted = false;
    Clock clock;
    double waitStartedAt = 0;
    double waitStartedGameSeconds = 0;
    std::vector<uint64_t> printFrames; // in frame order
    uint64_t quitFrame = 0;            // 0: no quit queued
    double quitHeldSince = -1;         // the real time the quit waits for the game's answers from
    // A tap waits until its control has stood still for a few frames (a panel may slide in).
    Vec2 tapCentre;
    int tapStillFrames = 0;
    std::string tapProblem;
    std::string failed;
};

} // namespace updraft
