/*
 * Creates the process-long objects in one function, where the order of the statements is the order
 * of creation.
 */
#include "PersistentObjects.h"

#include "crosspromo/TarvoCrossPromo.h"

#include "ads/AdNetworkManager.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/AnalyticsUploader.h"
#include "backend/ServerComponent.h"
#include "boot/CrossPromoHandlers.h"
#include "boot/PopUpManager.h"
#include "boot/SocialAuth.h"
#include "boot/VeloraGame.h"
#include "notifications/PushNotificationsInit.h"
#include "platform/core/GameObject.h"
#include "player/CurrencyManager.h"
#include "run/SoundManager.h"

namespace updraft {

void PersistentObjects::ensure() {
    VeloraGame::instance();
    ServerComponent::Instance();
    // The existence test stands here, so a repeated call does not create a second game object.
    if (!CurrencyManager::Instance) GameObject::create("CurrencyManager").addComponent<CurrencyManager>();
    SoundManager::create();
    PopUpManager::create();
    AnalyticsManager::create();
    AnalyticsUploader::create();
    AdNetworkManager::ensure("AdNetworkManager");
    SocialAuth::create();
    PushNotificationsInit::ensure("PushNotificationsInit");
    // The handlers are subscribed only in the call that creates the object, so later calls do not
    // subscribe them again.
    if (!TarvoCrossPromo::Instance) subscribeCrossPromoHandlers(TarvoCrossPromo::create());
}

} // namespace updraft
