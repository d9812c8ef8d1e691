/*
 * Checks how network reach and the device language are worked out on a desktop. Each has a table
 * of cases over chosen inputs, then a test in which a setting overrides what the machine says.
 * Interfaces are classified from a plain list, so the cases need no hardware, while the language
 * cases set the locale variables around each query. Settings are shared by the whole process, so
 * the tests reset them to keep one from steering another.
 */
#include "StubProgram.h"

#include "platform/core/Settings.h"
#include "platform/services/DesktopDeviceLanguage.h"
#include "platform/services/DesktopNetworkReachability.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::ScopedEnv;
using Interface = DesktopNetworkReachability::Interface;

namespace {

TEST(DesktopReachability, interfacesThatAreUpWithAnAddressReachTheNetwork) {
    struct Case {
        std::vector<Interface> interfaces;
        Reachability expected;
        const char* reason;
    };
    // The flags after the name stand for up, loopback and has an address, so eth0 with true,
    // false, false is up without an address and reaches nothing. The wlan0 and wwan0 entries carry
    // the same flags and differ only by name, which is what tells a local network from carrier
    // data.
    const Case cases[] = {
        {{}, Reachability::None, "no interfaces at all"},
        {{{"lo", true, true, true}}, Reachability::None, "loopback only"},
        {{{"lo", true, true, true}, {"eth0", false, false, true}}, Reachability::None, "a cable that is down"},
        {{{"eth0", true, false, false}}, Reachability::None, "up but no address yet"},
        {{{"lo", true, true, true}, {"wlan0", true, false, true}}, Reachability::LocalNetwork, "wireless"},
        {{{"wwan0", true, false, true}}, Reachability::CarrierData, "mobile broadband only"},
        {{{"wwan0", true, false, true}, {"eth0", true, false, true}},
         Reachability::LocalNetwork,
         "a local network wins over carrier data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(DesktopNetworkReachability::classify(c.interfaces), c.expected);
    }
}

TEST(DesktopReachability, settingForcesNoNetwork) {
    Settings::instance().reset();
    DesktopNetworkReachability reachability;
    // The expected value comes from the machine itself, so the test holds with or without a
    // network.
    Reachability fromMachine = DesktopNetworkReachability::classify(DesktopNetworkReachability::machineInterfaces());
    EXPECT_EQ(reachability.reachability(), fromMachine);
    // Set after the object was built and still obeyed, so the setting is read at each query.
    Settings::instance().set("network_reachability", "none");
    EXPECT_EQ(reachability.reachability(), Reachability::None);
    EXPECT_FALSE(reachability.isReachable());
    Settings::instance().reset();
}

TEST(DesktopLanguage, localeEnvironmentGivesThePackName) {
    struct Case {
        // An empty optional leaves the variable unset, which is a different input from one set to
        // an empty string.
        std::optional<std::string> all, messages, lang;
        const char* expected;
        const char* reason;
    };
    // Only the language part of the locale decides: fr_CA gives French just as fr_FR.UTF-8 does,
    // and es_ES.UTF-8@euro gives Spanish.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::string("fr_FR.UTF-8"), "French", "LANG alone"},
        {std::nullopt, std::nullopt, std::string("fr_CA"), "French", "another territory, same language"},
        {std::nullopt, std::string("de_DE.UTF-8"), std::string("fr_FR.UTF-8"), "German", "LC_MESSAGES over LANG"},
        {std::string("fr"), std::string("de_DE.UTF-8"), std::string("es_ES"), "French", "LC_ALL over both"},
        {std::string(""), std::nullopt, std::string("es_ES.UTF-8@euro"), "Spanish", "an empty LC_ALL is unset"},
        {std::nullopt, std::nullopt, std::string("C.UTF-8"), "English", "the C locale"},
        {std::nullopt, std::nullopt, std::string("POSIX"), "English", "the POSIX locale"},
        {std::nullopt, std::nullopt, std::string("xx_YY"), "English", "an unknown language"},
        {std::nullopt, std::nullopt, std::nullopt, "English", "nothing set"},
    };
    // A language setting left over from elsewhere would win over every locale in the table.
    Settings::instance().reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // All three are set for each case, since a variable left as the machine has it could
        // outrank the one under test.
        ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        EXPECT_EQ(DesktopDeviceLanguage().systemLanguage(), c.expected);
    }
}

TEST(DesktopLanguage, settingOverridesTheLocale) {
    // The locale is German and no override asks for German, so each result tells which source was
    // used.
    ScopedEnv lang("LANG", std::string("de_DE.UTF-8")), all("LC_ALL", std::nullopt),
        messages("LC_MESSAGES", std::nullopt);
    Settings::instance().set("language", "French");
    EXPECT_EQ(DesktopDeviceLanguage().systemLanguage(), "French");
    // The short code is accepted as well as the full name.
    Settings::instance().set("language", "fr");
    EXPECT_EQ(DesktopDeviceLanguage().systemLanguage(), "French");
    // An unknown name falls back to English, not to the German of the locale.
    Settings::instance().set("language", "Klingon");
    updraft::test::LogCapture log;
    EXPECT_EQ(DesktopDeviceLanguage().systemLanguage(), "English");
    EXPECT_TRUE(log.contains("unknown language"));
    // Hands the choice back to the locale, as if nothing were set.
    Settings::instance().set("language", "auto");
    EXPECT_EQ(DesktopDeviceLanguage().systemLanguage(), "German");
    Settings::instance().reset();
}

} // namespace
