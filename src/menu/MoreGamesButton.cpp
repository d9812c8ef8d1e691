/*
 * Opens the store page in `link` when its object's button is clicked, then reports the click with
 * the active scene's name.
 */
#include "MoreGamesButton.h"

#include "analytics/AnalyticsManager.h"
#include "boot/ApplicationUtil.h"
#include "boot/SDKIds.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"

namespace updraft {

void MoreGamesButton::start() {
    myButton = gameObject().getComponent<Button>();
    // `link` is read at click time, so it may be set after this runs.
    if (myButton) myButton->onClick.addListener([this] { goToLink(); });
}

void MoreGamesButton::goToLink() {
    Services::current().links().openLink(link);
    AnalyticsManager::instance().moreGamesClicked(SceneManager::activeScene().name());
}

std::string MoreGamesButton::platformLink() {
    const SDKIds* ids = SDKIds::Instance();
    if (!ids) return {};
    // Any platform other than IPhone gets the Android page.
    return ApplicationUtil::platform == PlatformId::IPhone ? ids->moregames_ios : ids->moregames_android;
}

} // namespace updraft
