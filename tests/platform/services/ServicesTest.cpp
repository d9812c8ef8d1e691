/*
 * Checks which set of services the registry holds: fakes under the test harness, desktop ones when
 * the `services` setting asks for them or names a choice it doesn't know. Settings and the data
 * folder are shared by the whole process, so the last two tests reset and fill the settings,
 * refresh the data folder, build an Engine or a bare Services in an inner scope, and put both back
 * after that scope has closed.
 */
#include "platform/services/Services.h"

#include "platform/core/Settings.h"
#include "platform/io/DataFolder.h"
#include "platform/services/DesktopGameIdentity.h"
#include "platform/services/DesktopLinkOpener.h"
#include "platform/services/FakeEngineAnalytics.h"
#include "platform/services/FakeGameIdentity.h"
#include "platform/services/FakeLinkOpener.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::TempDir;

namespace {

TEST(Services, harnessGetsTheFakesAndGameCodeReachesThemThroughTheRegistry) {
    EngineHarness h;
    Services& services = Services::current();
    EXPECT_TRUE(services.usesFakes());
    EXPECT_EQ(&services, &h.engine().ownedSystem<Services>()) << "one registry, owned by the engine";

    // What a component would do, and what the test then sees on the fakes.
    services.identity().activate();
    services.links().openLink("https://updraft.example/policy");
    services.engineAnalytics().customEvent("gameOver", {{"score", "153"}});
    EXPECT_EQ(services.as<FakeGameIdentity>().calls, std::vector<std::string>{"activate"});
    EXPECT_EQ(services.as<FakeLinkOpener>().opened, std::vector<std::string>{"https://updraft.example/policy"});
    ASSERT_EQ(services.as<FakeEngineAnalytics>().events.size(), 1u);
    // `as<T>()` is a checked cast: with the fakes installed, asking for a desktop type throws.
    EXPECT_THROW(services.as<DesktopGameIdentity>(), std::bad_cast);
}

TEST(Services, settingChoosesTheDesktopServicesWhoseAnswersComeAtTheNextFrame) {
    TempDir data;
    Settings::instance().reset();
    Settings::instance().set("data_dir", data.path().string());
    Settings::instance().set("services", "desktop");
    // Must follow the `data_dir` setting, from which the folder is worked out, and come before the
    // engine that writes there.
    DataFolder::refresh();
    {
        Engine engine;
        Services& services = Services::current();
        EXPECT_FALSE(services.usesFakes());
        EXPECT_NO_THROW(services.as<DesktopLinkOpener>());
        services.identity().activate();
        // The optional tells "no answer yet" from "answered no": it is still empty right after
        // signIn() and holds true once a frame has run.
        std::optional<bool> signedIn;
        services.identity().signIn([&](bool ok) { signedIn = ok; });
        EXPECT_FALSE(signedIn);
        SceneManager::registerScene("ServicesTestScene", [](Scene&) {});
        engine.loadFirstScene("ServicesTestScene");
        engine.frame(1.0 / 60.0);
        EXPECT_EQ(signedIn, true);
        EXPECT_EQ(services.identity().playerId().size(), 32u);
    }
    EXPECT_TRUE(std::filesystem::exists(data / "identity.json")) << "kept in the data folder of the settings";
    Settings::instance().reset();
    DataFolder::refresh();
}

TEST(Services, unknownChoiceIsLoggedAndTheDesktopIsUsed) {
    TempDir data;
    Settings::instance().reset();
    Settings::instance().set("data_dir", data.path().string());
    Settings::instance().set("services", "phone");
    DataFolder::refresh();
    // Has to exist before the registry is built, or the message about the choice would be missed.
    updraft::test::LogCapture log;
    {
        Services services;
        EXPECT_FALSE(services.usesFakes());
    }
    EXPECT_TRUE(log.contains("unknown choice \"phone\""));
    Settings::instance().reset();
    DataFolder::refresh();
}

} // namespace
