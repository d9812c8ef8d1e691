/*
 * Runs the menu: switches tabs, opens and closes the pop-ups over them, answers the back key, and
 * applies the settings and outgoing links. A tab handler first puts the earlier tab back to rest,
 * then records its own animator, and buttonClicked swaps the buttons and panels.
 * lastButtonClicked, lastPanelActive and lastAnimator carry the active tab from one switch to the
 * next, so the old values must be used before they are overwritten. Panels, labels and managers
 * are tested for null before use, so a menu with some of them unset still works.
 */
#include "UiManager.h"

#include "store/GUIStoreManager.h"

#include "analytics/AnalyticsManager.h"
#include "boot/ApplicationUtil.h"
#include "boot/PopUpManager.h"
#include "boot/SDKIds.h"
#include "localisation/LanguageManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/io/Preferences.h"
#include "platform/render/Animator.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "run/SoundManager.h"
#include "social/ProfileManager.h"

#include <algorithm>

namespace updraft {

namespace {

void show(GameObject* object, bool shown) {
    if (object) object->setActive(shown);
}
// A null object counts as hidden, so the back key passes over a panel that was never assigned.
bool isShown(const GameObject* object) { return object && object->activeSelf(); }

void trigger(Animator* animator, const char* name) {
    if (animator) animator->setTrigger(name);
}

void openLink(const std::string& url) { Services::current().links().openLink(url); }

// Without an SDKIds instance the callers get a default-constructed set. It is static because the
// function returns a reference, which must outlive the call.
const SDKIds& links() {
    static const SDKIds none{};
    const SDKIds* ids = SDKIds::Instance();
    return ids ? *ids : none;
}

GameManager* game() { return GameManager::Instance; }

} // namespace

void setImageAlpha(Image* image, float value) {
    if (image) image->color.a = value;
}

const std::vector<std::string>& UiManager::languages() { return LanguageManager::packNames(); }

std::string UiManager::chosenLanguage() { return LanguageManager::chosenLanguage(); }

// The main tab is opened first, while the three last* fields are still null, so there is no
// earlier tab to put away. False keeps this first opening from asking for the drawer.
void UiManager::start() {
    onMenuButtonClick(false);
    playButtomAnim();
    Preferences& prefs = Preferences::device();
    // The key's presence alone means vibration is off; its value is not read.
    if (prefs.hasKey("NoVibrate")) {
        logLine("no vibrate");
        if (vibrateToggle) vibrateToggle->setIsOn(false);
    }
    // A missing key leaves the toggle as it is; only a stored 0 turns it off.
    if (prefs.hasKey("music") && prefs.getInt("music") == 0) {
        logLine("music off");
        if (musicToggle) musicToggle->setIsOn(false);
    }
    // Set without notifying, because this only displays the current state and must not come back
    // as a change by the player. With no SoundManager the switch shows on.
    if (sfxToggle) sfxToggle->setIsOnWithoutNotify(!SoundManager::Instance || SoundManager::Instance->effectsOn());
    showLanguage();
}

void UiManager::update() {
    if (!Input::keyDown(Key::Escape)) return;
    // A pop-up prompt over the menu answers back itself.
    if (PopUpManager::Instance && PopUpManager::Instance->takesBack()) return;
    GameManager* controller = game();
    // During a run the menu leaves the back key alone, so no menu panel closes or opens over the
    // game.
    if (controller && controller->playing) return;
    // The wheel pays its prize through its own controls; back does not skip it.
    if (isShown(wheelOfFortune)) return;
    if (closeTopPopUp()) return;
    showExitPanel();
}

// The order of the tests decides which panel counts as the top one, and each call closes at most
// one. With an error over the settings, the first press closes the error, the second the settings,
// and a third finds nothing open, so update() shows the exit panel. Pressing again dismisses that
// panel and does not quit.
bool UiManager::closeTopPopUp() {
    if (isShown(exitPanel)) {
        show(exitPanel, false);
        return true;
    }
    if (isShown(errorPanel)) {
        show(errorPanel, false);
        return true;
    }
    if (isShown(shopPanel)) {
        // Goes through CancelPanel, not show(), so that the cover behind the pop-up goes as well
        // and the drawer can return.
        CancelPanel(shopPanel);
        return true;
    }
    if (isShown(settingPanel)) {
        CancelPanel(settingPanel);
        return true;
    }
    if (isShown(changeNamePanel)) {
        closeChangeName();
        return true;
    }
    return false;
}

void UiManager::setCoinText(int32_t coins) {
    if (coinsText) coinsText->setText(std::string(coinPrefix) + std::to_string(coins));
}

void UiManager::setLoadingPanel(bool value) { show(loadingPanel, value); }

void UiManager::resetAllImages() {
    for (Image* image : {mainMenuImage, profileImage, leaderboardImage, tarvoImage})
        setImageAlpha(image, restingTabAlpha);
}

// Must run before lastAnimator is reassigned. When the active tab is opened again, its animator
// gets "Start" here and "Stop" straight afterwards from the handler.
void UiManager::restLastAnim() { trigger(lastAnimator, "Start"); }

void UiManager::resetGlow() {
    for (GameObject* glow : glows) show(glow, false);
}

// Hides whatever lastPanelActive names, which is the change-name panel while that is open, so
// leaving the tab in the middle of a rename closes it too.
void UiManager::cancelPrevious() {
    show(lastPanelActive, false);
    if (GameManager* controller = game()) controller->hideDrawer();
}

// The old button and panel are released before the new ones are set. If both are the same tab, it
// still ends with its button disabled and its panel shown; the reverse order would leave the panel
// hidden.
void UiManager::buttonClicked(Button* clickedButton, GameObject* panel) {
    if (lastButtonClicked) {
        lastButtonClicked->setInteractable(true);
        cancelPrevious();
    }
    lastButtonClicked = clickedButton;
    lastPanelActive = panel;
    if (clickedButton) clickedButton->setInteractable(false);
    show(panel, true);
    // Hidden at every switch; the main and profile handlers show it again after this call, while
    // the leaderboard leaves it hidden.
    show(comenPanel, false);
}

void UiManager::onMenuButtonClick(bool showTarvoCrossPromo) {
    resetAllImages();
    restLastAnim();
    resetGlow();
    trigger(mainMenuAnim, "Stop");
    lastAnimator = mainMenuAnim;
    buttonClicked(mainMenuButton, mainMenuPanel);
    setImageAlpha(mainMenuImage, 1);
    if (!glows.empty()) show(glows[0], true);
    show(comenPanel, true);
    if (GameManager* controller = game()) {
        controller->animateCircles();
        // Comes after buttonClicked, whose cancelPrevious hides the drawer and would undo this.
        if (showTarvoCrossPromo) controller->showDrawer();
    }
}

void UiManager::onProfileButtonClick() {
    resetAllImages();
    restLastAnim();
    resetGlow();
    trigger(profileAnim, "Stop");
    lastAnimator = profileAnim;
    buttonClicked(profileButton, profilePanel);
    setImageAlpha(profileImage, 1);
    if (glows.size() > 1) show(glows[1], true);
    show(comenPanel, true);
}

void UiManager::onLeaderBoardButtonClick() {
    resetAllImages();
    restLastAnim();
    resetGlow();
    trigger(leaderboardAnim, "Stop");
    lastAnimator = leaderboardAnim;
    buttonClicked(leaderBoardButton, leaderBoardPanel);
    setImageAlpha(leaderboardImage, 1);
    if (glows.size() > 2) show(glows[2], true);
}

void UiManager::openMoreGames() {
    const SDKIds& ids = links();
    // Every platform other than the iPhone gets the Android link.
    openLink(ApplicationUtil::platform == PlatformId::IPhone ? ids.moregames_ios : ids.moregames_android);
}

void UiManager::onTarvoButtonClick() {
    openMoreGames();
    AnalyticsManager::instance().moreGamesClicked("Settings Menu");
}

void UiManager::onSettingsButtonClick() {
    show(coverPanel, true);
    show(settingPanel, true);
    if (GameManager* controller = game()) controller->hideDrawer();
}

void UiManager::onShopButtonClick() {
    show(coverPanel, true);
    // The store hides the menu's own layers behind its full screen while it is open.
    if (GUIStoreManager* store = GUIStoreManager::Instance; store && shopPanel == &store->gameObject())
        store->open();
    else
        show(shopPanel, true);
    if (GameManager* controller = game()) controller->hideDrawer();
}

void UiManager::CancelPanel(GameObject* panel) {
    show(coverPanel, false);
    // The same test as in onShopButtonClick, so a shop opened through the store is also closed
    // through it.
    if (GUIStoreManager* store = GUIStoreManager::Instance; store && panel && panel == &store->gameObject())
        store->close();
    else
        show(panel, false);
    // The drawer belongs to the main tab: closing the settings over the profile leaves it hidden.
    // The null test keeps two unset panels from comparing as equal.
    if (lastPanelActive && lastPanelActive == mainMenuPanel)
        if (GameManager* controller = game()) controller->showDrawer();
}

// Takes over lastPanelActive but not lastButtonClicked, so the tab button stays as it was while
// the name is edited. closeChangeName hands the place back to the profile panel.
void UiManager::openChangeName() {
    lastPanelActive = changeNamePanel;
    show(profilePanel, false);
    show(changeNamePanel, true);
}

void UiManager::closeChangeName() {
    lastPanelActive = profilePanel;
    show(changeNamePanel, false);
    show(profilePanel, true);
}

void UiManager::showErrorPanel(const std::string& text) {
    if (errorText) errorText->setText(text);
    show(errorPanel, true);
}

void UiManager::showExitPanel() { show(exitPanel, true); }

void UiManager::exitGame() {
    logLine("exit game");
    Engine::current().requestQuit();
}

void UiManager::setWheelOfFortune() { show(wheelOfFortune, true); }

void UiManager::onTutorialButtonClick() { SceneManager::loadScene("Tutorial"); }

// The name must match exactly, including case; any other text opens nothing and sends no event.
void UiManager::socialLink(const std::string& clicked) {
    const SDKIds& ids = links();
    AnalyticsManager& analytics = AnalyticsManager::instance();
    if (clicked == "Facebook") {
        openLink(ids.facebook);
        analytics.sendEventAnalytics(CustomAnalyticsEvent::social_facebook);
    } else if (clicked == "Twitter") {
        openLink(ids.twitter);
        analytics.sendEventAnalytics(CustomAnalyticsEvent::social_twitter);
    } else if (clicked == "Youtube") {
        openLink(ids.youtube);
        analytics.sendEventAnalytics(CustomAnalyticsEvent::social_youtube);
    }
}

void UiManager::moreGameButton() { openMoreGames(); }
void UiManager::privacyAndPolicyButton() { openLink(links().policy); }
void UiManager::termsOfService() { openLink(links().terms); }
void UiManager::rateTheGameButton() { Services::current().reviewPrompt().requestReview(); }

void UiManager::musicCheckBox(bool value) {
    SoundManager& sound = SoundManager::create();
    if (value)
        sound.unmute();
    else
        sound.mute();
}

void UiManager::vibrationCheckBox(bool value) {
    // Changes the running game at once; the preference below is what start() reads next time.
    if (GameManager* controller = game()) controller->vibrate = value;
    Preferences& prefs = Preferences::device();
    if (value)
        prefs.deleteKey("NoVibrate");
    else
        prefs.setInt("NoVibrate", 0);
    prefs.save();
}

void UiManager::sfxCheckBox(bool value) { SoundManager::create().setEffects(value); }

void UiManager::languageButton() {
    const auto& names = languages();
    auto at = std::find(names.begin(), names.end(), chosenLanguage());
    // Steps to the next pack and wraps round: with three names, index 2 gives (2 + 1) % 3 = 0. A
    // chosen language that is not in the list also leads to the first.
    size_t next = at == names.end() ? 0 : (static_cast<size_t>(at - names.begin()) + 1) % names.size();
    // The choice shows at once on every label of the scene, and stays for later starts.
    if (LanguageManager::Instance) {
        LanguageManager::Instance->chooseLanguage(names[next]);
    } else {
        Preferences::device().setString("language", names[next]);
        Preferences::device().save();
    }
    // Has to follow the change above, since it reads the chosen language afresh.
    showLanguage();
    // Texts that code composes are shown again in the new language.
    if (GameManager* controller = game(); controller && controller->canvas)
        controller->canvas->setHighscore(controller->highScore);
    if (ProfileManager* profile = profilePanel ? profilePanel->getComponentInChildren<ProfileManager>(true) : nullptr) {
        profile->showName();
        profile->showMissions();
    }
}

void UiManager::showLanguage() {
    // Each language is named in its own words.
    const std::string name = chosenLanguage();
    if (languageText) languageText->setText(LanguageManager::text("language." + name, name));
}

// The main and profile animations both start on the next frame, the leaderboard's after 0.25 s and
// the last after 0.5 s. Each action reads its animator field when it runs, not when it is
// scheduled.
void UiManager::playButtomAnim() {
    animationDelay(0, [this] { trigger(mainMenuAnim, "Start"); });
    animationDelay(profileAnimDelay, [this] { trigger(profileAnim, "Start"); });
    animationDelay(leaderboardAnimDelay, [this] { trigger(leaderboardAnim, "Start"); });
    animationDelay(tarvoAnimDelay, [this] { trigger(tarvoAnim, "Start"); });
}

void UiManager::animationDelay(double seconds, std::function<void()> action) {
    // The lambda captures nothing on purpose: the closure is a temporary that is gone once this
    // statement ends, while the coroutine may still be waiting. Parameters are kept in the
    // coroutine's own frame, so the delay and the action survive until run() is called.
    startRoutine([](double wait, std::function<void()> run) -> Routine {
        if (wait <= 0)
            co_await nextFrame();
        else
            co_await waitRealtime(wait);
        run();
    }(seconds, std::move(action)));
}

} // namespace updraft
