/*
 * Opens the configured link when its button is clicked, then reports the click under the active
 * scene's name. An object without a Button gets no click binding.
 */
#include "MoreGamesButton.h"

#include "analytics/AnalyticsManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"

namespace updraft {

void MoreGamesButton::start() {
    myButton = gameObject().getComponent<Button>();
    if (myButton) myButton->onClick.addListener([this] { goToLink(); });
}

void MoreGamesButton::goToLink() {
    Services::current().links().openLink(link);
    AnalyticsManager::instance().moreGamesClicked(SceneManager::activeScene().name());
}

} // namespace updraft
