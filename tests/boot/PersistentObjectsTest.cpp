/*
 * Checks that the game's nine persistent objects exist exactly once and in a fixed creation order.
 * One test starts the engine in either of two scenes, loads Game3 twice more and compares the
 * kinds and the instance pointers from before and after. The other calls ensure twice beside an
 * object made by hand. Both read the engine through persistentKindsInOrder, so a missing, doubled
 * or misplaced object shows up as a list that differs from bootOrder.
 */
#include "boot/PersistentObjects.h"

#include "ads/AdNetworkManager.h"
#include "analytics/AnalyticsManager.h"
#include "backend/ServerComponent.h"
#include "boot/PopUpManager.h"
#include "boot/SocialAuth.h"
#include "boot/VeloraGame.h"
#include "notifications/PushNotificationsInit.h"
#include "player/CurrencyManager.h"
#include "run/SoundManager.h"
#include "scenes/Scenes.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

// The persistent objects by kind, in the order the engine holds their components (creation order).
std::vector<std::string> persistentKindsInOrder(Engine& engine) {
    std::vector<std::string> kinds;
    for (Component* c : engine.findObjectsOfType<Component>()) {
        // A component adds at most one name, and one of no listed kind adds nothing, so ordinary
        // scene components do not disturb the comparison.
        if (dynamic_cast<VeloraGame*>(c))
            kinds.push_back("VeloraGame");
        else if (dynamic_cast<ServerComponent*>(c))
            kinds.push_back("ServerComponent");
        else if (dynamic_cast<CurrencyManager*>(c))
            kinds.push_back("CurrencyManager");
        else if (dynamic_cast<SoundManager*>(c))
            kinds.push_back("SoundManager");
        else if (dynamic_cast<PopUpManager*>(c))
            kinds.push_back("PopUpManager");
        else if (dynamic_cast<AnalyticsManager*>(c))
            kinds.push_back("AnalyticsManager");
        else if (dynamic_cast<AdNetworkManager*>(c))
            kinds.push_back("AdNetworkManager");
        else if (dynamic_cast<SocialAuth*>(c))
            kinds.push_back("SocialAuth");
        else if (dynamic_cast<PushNotificationsInit*>(c))
            kinds.push_back("PushNotificationsInit");
    }
    return kinds;
}

// The order is part of what is tested: a new persistent kind needs a branch in
// persistentKindsInOrder and its place here.
const std::vector<std::string> bootOrder = {"VeloraGame",       "ServerComponent", "CurrencyManager",
                                            "SoundManager",     "PopUpManager",    "AnalyticsManager",
                                            "AdNetworkManager", "SocialAuth",      "PushNotificationsInit"};

class PersistentObjectsFromScene : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { registerGameContent(); }
};

// A player starts in "Boot"; --autoplay and --scene start in "Game3": the same set either way.
TEST_P(PersistentObjectsFromScene, areMadeOnceInTheirOrderWhicheverSceneStartsFirst) {
    EngineHarness h(GetParam());
    h.step(2);
    EXPECT_EQ(persistentKindsInOrder(h.engine()), bootOrder);
    // These pointers are kept to tell a survivor from a replacement, since an object destroyed and
    // made again could still leave the list of kinds equal.
    VeloraGame* app = VeloraGame::Instance;
    CurrencyManager* balance = CurrencyManager::Instance;
    SoundManager* sound = SoundManager::Instance;
    AdNetworkManager* ads = AdNetworkManager::Instance;
    PopUpManager* popUps = PopUpManager::Instance;
    AnalyticsManager* analytics = AnalyticsManager::Instance;
    PushNotificationsInit* push = PushNotificationsInit::Instance;

    h.loadScene("Game3");
    // The second load replaces Game3 with itself, so the scene's own start-up runs again while the
    // persistent objects already exist.
    h.loadScene("Game3");
    h.step(2);
    EXPECT_EQ(persistentKindsInOrder(h.engine()), bootOrder) << "no second copy after scene loads";
    EXPECT_EQ(VeloraGame::Instance, app);
    EXPECT_EQ(CurrencyManager::Instance, balance);
    EXPECT_EQ(SoundManager::Instance, sound);
    EXPECT_EQ(AdNetworkManager::Instance, ads);
    EXPECT_EQ(PopUpManager::Instance, popUps);
    EXPECT_EQ(AnalyticsManager::Instance, analytics);
    EXPECT_EQ(PushNotificationsInit::Instance, push);
}

INSTANTIATE_TEST_SUITE_P(FirstScene, PersistentObjectsFromScene, ::testing::Values("Boot", "Game3"));

TEST(PersistentObjects, ensureKeepsWhatExistsAndMakesTheRest) {
    EngineHarness h;
    GameObject& earlier = h.object("Game");
    dontDestroyOnLoad(earlier);
    VeloraGame& app = earlier.addComponent<VeloraGame>();
    PersistentObjects::ensure();
    PersistentObjects::ensure();
    EXPECT_EQ(VeloraGame::Instance, &app);
    // The app made by hand still comes first because it was created before the rest, and the
    // second ensure has added nothing.
    EXPECT_EQ(persistentKindsInOrder(h.engine()), bootOrder);
}

} // namespace
