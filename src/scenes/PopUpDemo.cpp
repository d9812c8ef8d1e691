/*
 * Plays a fixed tour of pop-ups over the game scene. The component's start() launches one
 * coroutine, which shows a pop-up, waits, hides it and goes on to the next; the last is left
 * standing when the coroutine ends.
 */
#include "PopUpDemo.h"

#include "Game3.h"

#include "boot/PopUpManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"

namespace updraft {

namespace {

// Shows the three pop-ups one after the other, in real time (the menu is frozen).
class PopUpTour : public Component {
public:
    // Real seconds for each of the first two pop-ups; the question has no time limit.
    float secondsEach = 1;

    void start() override { startRoutine(tour()); }

private:
    Routine tour() {
        PopUpManager& popUps = PopUpManager::create();
        popUps.init();
        popUps.show("LOADING", false, "", "", nullptr, nullptr);
        co_await waitRealtime(secondsEach);
        popUps.hide();
        popUps.showPrompt("Could not reach the server. Check your connection and try again.", "RETRY",
                          [] { logLine("PopUpDemo: retry pressed"); });
        co_await waitRealtime(secondsEach);
        popUps.hide();
        popUps.show(
            "This account already has progress. Which progress do you want to keep?", true, "USE SERVER", "KEEP LOCAL",
            [] { logLine("PopUpDemo: server chosen"); }, [] { logLine("PopUpDemo: local kept"); });
    }
};

} // namespace

void buildPopUpDemo(Scene& scene) {
    buildGame3(scene);
    GameObject::create("PopUpTour").addComponent<PopUpTour>();
}

} // namespace updraft
