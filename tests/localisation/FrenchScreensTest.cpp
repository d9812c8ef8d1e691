#include "ads/AdNetworkManager.h"
#include "boot/VeloraGame.h"
#include "localisation/LanguagePack.h"
#include "menu/UiManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/io/Preferences.h"
#include "platform/services/FakeDeviceLanguage.h"
#include "platform/services/HouseAdCreatives.h"
#include "platform/services/HouseAdScreen.h"
#include "platform/services/HouseAdService.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "run/Balloon.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "run/GameoverPanel.h"
#include "scenes/Scenes.h"
#include "support/DailyWheel.h"
#include "support/EngineHarness.h"
#include "support/OffscreenDisplay.h"
#include "support/QuickHouseAds.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::OffscreenDisplay;

namespace {

HouseAdSettings quickAds() { return test::quickHouseAds(); }

// The game on a device in one language, over the house ads (the desktop's own ad screens) rather
// than the fake ad service, so the ads draw what a player sees.
struct Device {
    bool registered = (registerGameContent(), VeloraGame::revive = false, Random::seed(7), true);
    EngineHarness h;
    OffscreenDisplay screen{540, 960};
    HouseAdService* ads = nullptr;

    explicit Device(const std::string& language) {
        Services::current().as<FakeDeviceLanguage>().language = language;
        auto made = std::make_unique<HouseAdService>(h.engine(), quickAds());
        ads = made.get();
        Services::current().useAds(std::move(made));
        // A player who has named themselves: the name is theirs, in no language.
        Preferences::device().setString("name", "Zoe");
        h.loadScene("Game3");
        h.step(2);
    }
    static GameManager& game() { return *GameManager::Instance; }
    static UiManager& menu() { return *UiManager::Instance; }
    void touch(const GameObject& control) {
        auto corners = control.getComponent<RectTransform>()->worldCorners();
        h.input().tap(h.frame(), (corners[0] + corners[2]) * 0.5f);
        h.step(3);
    }
    // Until no waiting pop-up or loading panel is up (a board or an account asked of a backend
    // that is not there).
    void settle() {
        h.step(2);
        h.stepUntil(test::nothingWaits, 240);
    }
    void loadAndSettle(const char* scene) {
        h.loadScene(scene);
        settle();
        h.step(30);
    }
    void untilAdsAreReady() {
        ASSERT_TRUE(h.stepUntil(
            [] {
                AdNetworkManager& adapter = AdNetworkManager::instance();
                return adapter.isReady && adapter.isRewardedVideoReady("rewarded-video") &&
                       adapter.isVideoReady("video-interstitial");
            },
            120));
    }
    // Starts a run from the menu, as the play button and the next touch do, and crashes it.
    void crash() {
        touch(game().canvas->startButton->gameObject());
        h.input().pressAtFrame(h.frame() + 1, {270, 200});
        h.input().releaseAtFrame(h.frame() + 20);
        h.step(30);
        game().balloon->die();
        game().gameOver();
        h.stepSeconds(CanvasScript::flashSeconds + CanvasScript::revealSeconds + 0.1);
    }
};

// A label's place in the scene: its objects' names from the root, each with its sibling index.
std::string pathOf(const Transform& t) {
    std::string path = t.gameObject().name() + "#" + std::to_string(t.siblingIndex());
    for (const Transform* p = t.parent(); p; p = p->parent())
        path.insert(0, p->gameObject().name() + "#" + std::to_string(p->siblingIndex()) + "/");
    return path;
}

using ScreenTexts = std::map<std::string, std::string>; // path -> text
using Walk = std::map<std::string, ScreenTexts>;        // screen -> its texts

// Every text on screen now: the labels of every active object.
ScreenTexts shownTexts(EngineHarness& h) {
    ScreenTexts texts;
    for (Text* text : h.engine().findObjectsOfType<Text>())
        if (!text->text().empty()) texts[pathOf(text->transform())] = text->text();
    return texts;
}

// Walks every screen of the game a player can open, as they open it, and notes what each shows.
Walk walkTheGame(const std::string& language) {
    Walk walk;
    Device d(language);
    auto note = [&](const char* screen) { walk[screen] = shownTexts(d.h); };
    note("daily wheel");
    test::closeDailyWheel();
    d.h.step();
    note("menu");
    d.menu().onSettingsButtonClick();
    d.h.step(2);
    note("settings");
    d.menu().CancelPanel(d.menu().settingPanel);
    d.menu().onShopButtonClick();
    d.h.step(3);
    note("store");
    d.menu().CancelPanel(d.menu().shopPanel);
    d.menu().onProfileButtonClick();
    d.h.step(2);
    note("profile tab");
    d.menu().openChangeName();
    d.h.step(2);
    note("change-name panel");
    d.menu().closeChangeName();
    d.menu().onLeaderBoardButtonClick();
    d.settle();
    note("ranks tab");
    d.menu().onMenuButtonClick(false);
    d.menu().showExitPanel();
    d.h.step(2);
    note("exit prompt");
    d.menu().exitPanel->setActive(false);

    d.untilAdsAreReady();
    d.crash();
    note("game over");
    d.touch(*d.game().canvas->endPanel->getComponent<GameoverPanel>()->reviveImage);
    d.h.step(2);
    note("rewarded video");
    d.h.stepSeconds(quickAds().rewardedSeconds + 0.1);
    note("rewarded video's end card");
    // Continue: the video closes and the run goes on.
    if (HouseAdScreen* ad = d.ads->screen())
        d.touch(ad->gameObject().transform().find("EndCard")->find("Continue")->gameObject());
    d.h.step(5);
    EXPECT_EQ(d.ads->screen(), nullptr) << "the end card's continue closes the video";

    d.loadAndSettle("Game3");
    d.untilAdsAreReady();
    AdNetworkManager::instance().showVideo("video-interstitial");
    d.h.step(2);
    EXPECT_NE(d.ads->screen(), nullptr) << "the interstitial is on screen";
    note("interstitial");
    d.h.stepSeconds(quickAds().interstitialCloseAfterSeconds + 0.1);
    if (HouseAdScreen* ad = d.ads->screen()) ad->close();
    d.h.step(2);

    for (const char* scene : {"Leaderboard", "Profile", "ChangeName", "Tutorial", "FirstEntry"}) {
        d.loadAndSettle(scene);
        note(scene);
    }
    return walk;
}

// Letters a reader would read as words, once rich-text tags are taken out.
bool hasWords(const std::string& text) {
    static const std::regex tags("<[^>]*>");
    static const std::regex word("[A-Za-z]{2,}");
    return std::regex_search(std::regex_replace(text, tags, ""), word);
}

// Texts that read the same in both languages: a pack's text that French keeps as it is, and names.
std::set<std::string> sharedByBothLanguages() {
    std::set<std::string> same{"UPDRAFT", "Zoe", "Updraft", "Facebook", "Twitter", "Youtube"};
    auto english = LanguagePack::load("English");
    auto french = LanguagePack::load("French");
    for (const Field& field : english->fields)
        if (const std::string* other = french->getField(field.tag); other && *other == field.text)
            same.insert(field.text);
    return same;
}

TEST(FrenchScreens, everyTextOnEveryScreenIsFrenchOnAFrenchDevice) {
    const Walk english = walkTheGame("English");
    const Walk french = walkTheGame("French");
    const std::set<std::string> same = sharedByBothLanguages();
    // What the English game says that French would not, wherever French shows it.
    std::set<std::string> englishOnly;
    auto pack = LanguagePack::load("English");
    for (const Field& field : pack->fields)
        if (!same.count(field.text)) englishOnly.insert(field.text);
    const HouseAdTexts adsInEnglish;
    for (int seconds = 0; seconds <= 30; ++seconds) englishOnly.insert(adsInEnglish.countdown(seconds));

    ASSERT_EQ(french.size(), english.size());
    for (const auto& [screen, texts] : french) {
        EXPECT_FALSE(texts.empty()) << screen << " shows no text at all";
        const ScreenTexts& inEnglish = english.at(screen);
        std::ostringstream found;
        for (const auto& [path, text] : texts) {
            auto there = inEnglish.find(path);
            bool unchanged = there != inEnglish.end() && there->second == text;
            if ((unchanged && hasWords(text) && !same.count(text)) || englishOnly.count(text))
                found << "\n  \"" << text << "\" at " << path;
        }
        EXPECT_TRUE(found.str().empty()) << "English on the French " << screen << ":" << found.str();
    }
}

TEST(FrenchScreens, aVideoReviveCountsDownInFrench) {
    Device d("French");
    test::closeDailyWheel();
    d.untilAdsAreReady();
    d.crash();
    auto& panel = *d.game().canvas->endPanel->getComponent<GameoverPanel>();
    ASSERT_TRUE(panel.reviveImage->activeInHierarchy()) << "the video revive is offered";
    d.touch(*panel.reviveImage);
    HouseAdScreen* ad = d.ads->screen();
    ASSERT_NE(ad, nullptr) << "the rewarded video is on screen";
    Transform* countdown = ad->gameObject().transform().find("RewardBadge");
    ASSERT_NE(countdown, nullptr);
    const Text& label = *countdown->find("Label")->gameObject().getComponent<Text>();
    EXPECT_EQ(label.text(), "Récompense dans " + std::to_string(ad->countdownShown()) + " s");
    EXPECT_EQ(ad->countdownShown(), 6);
}

} // namespace
