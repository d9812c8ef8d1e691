#include "ScriptPlayer.h"

#include "app/ScreenContents.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

namespace updraft {

namespace {

// A tap presses once its control stood still this many frames, and holds the press this long.
constexpr int tapStillFramesWanted = 3;
constexpr uint64_t tapHeldFrames = 2;
constexpr float stillPixels = 1;

std::string seconds(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> scriptSteps, std::string scriptSource, int64_t last, Clock realClock)
    : steps(std::move(scriptSteps)), source(std::move(scriptSource)), lastFrame(last), clock(std::move(realClock)) {
    if (!clock)
        clock = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
}

void ScriptPlayer::start() {
    Engine::current().addSystem(*this);
    queueFrom(0);
}

void ScriptPlayer::queueFrom(uint64_t from) {
    std::vector<ScriptStep> timed;
    for (; next < steps.size() && !steps[next].waits(); ++next) {
        const ScriptStep& step = steps[next];
        uint64_t frame = from + std::max<uint64_t>(step.frame, 1);
        if (step.action == ScriptStep::Action::Quit) {
            if (quitFrame == 0) quitFrame = frame;
        } else if (step.action == ScriptStep::Action::Print) {
            printFrames.push_back(frame);
        } else {
            timed.push_back(step);
        }
    }
    scheduleInputScript(timed, Engine::current().inputScript(), Input::screenSize(), from);
    waiting = next < steps.size();
    if (waiting) {
        waitFrom = from + std::max<uint64_t>(steps[next].frame, 1);
        waitStarted = false;
        tapStillFrames = 0;
        tapProblem.clear();
    }
}

std::string ScriptPlayer::waitedFor(const ScriptStep& step) const {
    switch (step.action) {
    case ScriptStep::Action::WaitScene: return "the scene " + step.text;
    case ScriptStep::Action::WaitObject:
        return (step.absent ? "no active object \"" : "an active object \"") + step.text + "\"";
    case ScriptStep::Action::WaitText:
        return (step.absent ? "no text \"" : "a text \"") + step.text + "\" on the screen";
    case ScriptStep::Action::Tap:
    case ScriptStep::Action::TapObject:
        return (step.action == ScriptStep::Action::Tap ? "a control labelled \"" : "a control on object \"") +
               step.text + "\" to tap" + (tapProblem.empty() ? "" : " (" + tapProblem + ")");
    default: return "nothing";
    }
}

bool ScriptPlayer::waitMet(uint64_t frame) {
    const ScriptStep& step = steps[next];
    Engine& engine = Engine::current();
    switch (step.action) {
    case ScriptStep::Action::WaitScene: return engine.activeScene().name() == step.text;
    case ScriptStep::Action::WaitObject: return (engine.find(step.text) != nullptr) != step.absent;
    case ScriptStep::Action::WaitText: return screen::showsText(step.text) != step.absent;
    case ScriptStep::Action::Tap:
    case ScriptStep::Action::TapObject: {
        screen::LabelledControl found = step.action == ScriptStep::Action::Tap ? screen::findLabelledControl(step.text)
                                                                               : screen::findNamedControl(step.text);
        tapProblem = found.problem;
        if (!found.control) {
            tapStillFrames = 0;
            return false;
        }
        bool still = std::abs(found.centre.x - tapCentre.x) <= stillPixels &&
                     std::abs(found.centre.y - tapCentre.y) <= stillPixels;
        tapStillFrames = still ? tapStillFrames + 1 : 1;
        tapCentre = found.centre;
        if (tapStillFrames < tapStillFramesWanted) {
            tapProblem = "one is shown but still moving";
            return false;
        }
        InputScript& input = engine.inputScript();
        input.pressAtFrame(frame + 1, found.centre);
        input.releaseAtFrame(frame + 1 + tapHeldFrames);
        return true;
    }
    default: return true;
    }
}

void ScriptPlayer::fail(const std::string& why) {
    failed = source + ":" + std::to_string(steps[next].line) + ": " + why + "; the screen showed " + screen::describe();
    logLine("--script: " + failed);
    waiting = false;
    Engine::current().requestQuit();
}

void ScriptPlayer::render() {
    uint64_t frame = Time::frameCount();
    for (; !printFrames.empty() && printFrames.front() <= frame; printFrames.erase(printFrames.begin())) {
        std::printf("screen %s\n", screen::describe().c_str());
        std::fflush(stdout);
    }
    if (quitFrame != 0 && frame >= quitFrame) {
        // What the game has sent is answered first, as a phone stays on while the player
        // looks at the screen; the script's quit is not the game's.
        if (quitHeldSince < 0) quitHeldSince = clock();
        size_t unanswered = HttpClient::inFlightInAll();
        if (unanswered == 0 || clock() - quitHeldSince >= ScriptStep::defaultTimeoutSeconds) {
            if (unanswered > 0)
                logLine("--script: quit with " + std::to_string(unanswered) + " requests still unanswered");
            Engine::current().requestQuit();
        }
    }
    if (!waiting || frame < waitFrom) return;
    const ScriptStep& step = steps[next];
    if (!waitStarted) {
        waitStarted = true;
        waitStartedAt = clock();
        waitStartedGameSeconds = Time::realtimeSinceStartup();
    }
    if (waitMet(frame)) {
        ++next;
        bool tapped = step.action == ScriptStep::Action::Tap || step.action == ScriptStep::Action::TapObject;
        queueFrom(tapped ? frame + 1 + tapHeldFrames : frame);
        return;
    }
    double realSeconds = clock() - waitStartedAt;
    double gameSeconds = Time::realtimeSinceStartup() - waitStartedGameSeconds;
    if (realSeconds >= step.timeoutSeconds && gameSeconds >= step.timeoutSeconds)
        fail("waited " + seconds(step.timeoutSeconds) + " s for " + waitedFor(step) + " in vain");
    else if (lastFrame >= 0 && static_cast<int64_t>(frame) >= lastFrame)
        fail("the run's last frame (" + std::to_string(lastFrame) + ") came while waiting for " + waitedFor(step));
    else if (Engine::current().quitRequested())
        fail("the game quit while waiting for " + waitedFor(step));
}

} // namespace updraft
