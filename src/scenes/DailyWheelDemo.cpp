#include "DailyWheelDemo.h"

#include "Game3.h"

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "rewards/WheelManager.h"
#include "rewards/WheelOfFortune.h"

namespace updraft {

namespace {

// Opens the wheel once the game scene has frozen its menu, runs time while it is open and
// presses spin, as a player would.
class WheelDemoOpener : public Component {
public:
    WheelManager* wheel = nullptr;
    float spinAfterSeconds = 0.5f;

    void start() override { startRoutine(open()); }

private:
    Routine open() {
        co_await nextFrame();
        Time::setTimeScale(1);
        wheel->gameObject().setActive(true);
        co_await waitRealtime(spinAfterSeconds);
        wheel->spin();
    }
};

} // namespace

void buildDailyWheelDemo(Scene& scene) {
    buildGame3(scene);
    auto& canvasObject = GameObject::create("WheelCanvas");
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>().sortingOrder = 30;
    WheelManager& wheel = buildWheelOfFortune(canvasObject.transform());
    wheel.exitButton->getComponent<Button>()->onClick.addListener([&wheel] {
        wheel.gameObject().setActive(false);
        Time::setTimeScale(0);
    });
    GameObject::create("WheelDemoOpener").addComponent<WheelDemoOpener>().wheel = &wheel;
}

} // namespace updraft
