#pragma once

#include "platform/core/Singleton.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace updraft {

class Animator;
class Button;
class GameObject;
class Image;
class Text;
class Toggle;

// The main menu of "Game3": four tab buttons over their panels, the gem balance, the settings
// and shop pop-ups, the change-name, error, exit and loading panels, the daily wheel's place,
// the social and legal links and the settings switches. Each control is bound to one operation
// below. Exactly one tab is active: its button is not interactable, its image is at full
// strength with its glow behind it (the other tabs' images are dimmed, their glows hidden), its
// animation stopped and its panel shown.
class UiManager : public SceneSingleton<UiManager> {
public:
    static constexpr const char* coinPrefix = "<sprite index=0 color=\"#1CEBFF\"> ";
    // The alpha of the tabs that are not active: dimmed beside the active tab, which reads as
    // the one chosen.
    static constexpr float restingTabAlpha = 0.5f;
    // The three seconds of the tab buttons' staggered start, in real time.
    static constexpr double profileAnimDelay = 0;
    static constexpr double leaderboardAnimDelay = 0.25;
    static constexpr double tarvoAnimDelay = 0.5;
    // The languages the settings' language button goes through, in order.
    static const std::vector<std::string>& languages();

    Text* coinsText = nullptr;
    Text* errorText = nullptr;
    Button* mainMenuButton = nullptr;
    Button* profileButton = nullptr;
    Button* leaderBoardButton = nullptr;
    Button* tarvoButton = nullptr;
    GameObject* coverPanel = nullptr;
    GameObject* mainMenuPanel = nullptr;
    GameObject* profilePanel = nullptr;
    GameObject* leaderBoardPanel = nullptr;
    GameObject* comenPanel = nullptr;
    GameObject* errorPanel = nullptr;
    GameObject* exitPanel = nullptr;
    GameObject* settingPanel = nullptr;
    GameObject* shopPanel = nullptr;
    GameObject* loadingPanel = nullptr;
    GameObject* changeNamePanel = nullptr;
    GameObject* wheelOfFortune = nullptr;
    Toggle* musicToggle = nullptr;
    Toggle* vibrateToggle = nullptr;
    Toggle* sfxToggle = nullptr;
    Text* languageText = nullptr;
    Animator* mainMenuAnim = nullptr;
    Animator* profileAnim = nullptr;
    Animator* leaderboardAnim = nullptr;
    Animator* tarvoAnim = nullptr;
    Image* mainMenuImage = nullptr;
    Image* profileImage = nullptr;
    Image* leaderboardImage = nullptr;
    Image* tarvoImage = nullptr;
    std::vector<GameObject*> glows; // 0 main menu, 1 profile, 2 leaderboard

    Button* lastButtonClicked = nullptr;
    GameObject* lastPanelActive = nullptr;
    Animator* lastAnimator = nullptr;

    // Opens the main tab, starts the tab animations and shows the kept switches.
    void start() override;
    // Escape is the phone's back button: it closes the open pop-up, or asks to leave.
    void update() override;

    void setCoinText(int32_t coins);
    void setLoadingPanel(bool value);
    void closeChangeName();

    // Bound to controls of the menu.
    void onMenuButtonClick(bool showTarvoCrossPromo);
    void onProfileButtonClick();
    void onLeaderBoardButtonClick();
    void onTarvoButtonClick();
    void onSettingsButtonClick();
    void onShopButtonClick();
    void onTutorialButtonClick();
    void socialLink(const std::string& clicked);
    void openChangeName();
    void showErrorPanel(const std::string& text);
    void showExitPanel();
    void exitGame();
    void CancelPanel(GameObject* panel);
    void musicCheckBox(bool value);
    void vibrationCheckBox(bool value);
    void sfxCheckBox(bool value);
    void languageButton();
    void rateTheGameButton();
    void moreGameButton();
    void privacyAndPolicyButton();
    void termsOfService();
    void setWheelOfFortune();

    void playButtomAnim();
    // Runs `action` after `seconds` of real time (a delay of 0 still waits for the next frame).
    void animationDelay(double seconds, std::function<void()> action);

    // The chosen language pack's name: the kept choice, or the device's language.
    static std::string chosenLanguage();

private:
    void resetAllImages();
    void restLastAnim();
    void resetGlow();
    void buttonClicked(Button* clickedButton, GameObject* panel);
    void cancelPrevious();
    void openMoreGames();
    void showLanguage();
    // Closes the top pop-up; false when none is open.
    bool closeTopPopUp();
};

// Keeps an image's colour and sets its alpha.
void setImageAlpha(Image* image, float value);

} // namespace updraft
