#pragma once

#include "NameChange.h"

#include "platform/core/Component.h"

#include <functional>

namespace updraft {

class Button;
class InputField;
class Text;

// The profile: the player's name, runs played, best score and rows passed (read once, when it
// starts), and the one rename. The menu's profile tab and change-name panel hold it, and so
// does the stand-alone screen "Profile".
class ProfileManager : public Component {
public:
    Text* playerName = nullptr;
    Text* numberOfGamesPlayed = nullptr;
    Text* Highscore = nullptr;
    Text* rows = nullptr;
    Button* changeNameButton = nullptr; // removed for good once the rename is used
    InputField* inputName = nullptr;
    // Returns from the change-name panel to the profile (the menu's UiManager.closeChangeName).
    std::function<void()> closeChangeName;

    void start() override;

    void showName();
    void showNumberOfGames();
    void showHighscore();
    void showRows();
    // Bound to the rename input's confirm button.
    void saveName();
    // Loads "Game3".
    void back();

    NameChange& nameChange() { return rename; }

private:
    NameChange rename{[this] { return fieldText(); }, [this] { renamed(); }};
    std::string fieldText() const;
    void renamed();
};

// The best score as the profile shows it: up to 7 significant digits, no point for a whole number.
std::string highscoreText(float score);

} // namespace updraft
