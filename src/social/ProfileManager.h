#pragma once

#include "NameChange.h"

#include "platform/core/Component.h"

#include <functional>

namespace updraft {

class Button;
class GameObject;
class Image;
class InputField;
class MissionManager;
class Text;

// The profile: the player's name, runs played, best score and rows passed, this week's mission
// rows (read once, when it starts), and the one rename. The menu's profile tab and change-name panel hold it, and so
// does the stand-alone screen "Profile".
class ProfileManager : public Component {
public:
    Text* playerName = nullptr;
    Text* numberOfGamesPlayed = nullptr;
    Text* Highscore = nullptr;
    Text* rows = nullptr;
    Button* changeNameButton = nullptr; // removed for good once the rename is used
    // The week's mission ladder (none hides nothing; its values stay at 0) and where it shows.
    MissionManager* missions = nullptr;
    Text* weekRows = nullptr;
    Text* nextStepRows = nullptr;
    Text* nextStepCaption = nullptr;
    Text* weekMultiplier = nullptr;
    GameObject* weekStep = nullptr; // the multiplier's badge, shown once the first step is reached
    Image* nextStepBar = nullptr;
    InputField* inputName = nullptr;
    // Returns from the change-name panel to the profile (the menu's UiManager.closeChangeName).
    std::function<void()> closeChangeName;

    void start() override;

    void showName();
    void showNumberOfGames();
    void showHighscore();
    void showRows();
    // This week's rows, the rows to the next step and the multiplier of the step reached.
    void showMissions();
    // Bound to the rename input's confirm button.
    void saveName();
    // Loads "Game3".
    void back();

    NameChange& nameChange() { return rename; }

private:
    NameChange rename{{[this] { return fieldText(); }, [this] { renamed(); }, [this] { showStoredName(); }}};
    std::string fieldText() const;
    void renamed();
    void showStoredName();
};

// The best score as the profile shows it: up to 7 significant digits, no point for a whole number.
std::string highscoreText(float score);

} // namespace updraft
