#include "ProfileManager.h"

#include "backend/ServerComponent.h"
#include "boot/VeloraGame.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/io/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <sstream>

namespace updraft {

std::string highscoreText(float score) {
    std::ostringstream out;
    out.precision(7);
    out << score;
    return out.str();
}

void ProfileManager::start() {
    if (VeloraGame::Instance && VeloraGame::Instance->user.changedName > 0 && changeNameButton) {
        destroy(changeNameButton->gameObject());
        changeNameButton = nullptr;
    }
    if (inputName) inputName->setText(Preferences::device().getString("name"));
    showName();
    showNumberOfGames();
    showHighscore();
    showRows();
}

void ProfileManager::showName() {
    const Preferences& prefs = Preferences::device();
    if (playerName && prefs.hasKey("name")) playerName->setText(prefs.getString("name"));
}

void ProfileManager::showNumberOfGames() {
    const Preferences& prefs = Preferences::device();
    if (numberOfGamesPlayed && prefs.hasKey("numberOfGamesPlayed"))
        numberOfGamesPlayed->setText(std::to_string(prefs.getInt("numberOfGamesPlayed")));
}

void ProfileManager::showHighscore() {
    const Preferences& prefs = Preferences::device();
    if (Highscore && prefs.hasKey("score")) Highscore->setText(highscoreText(prefs.getFloat("score")));
}

void ProfileManager::showRows() {
    const Preferences& prefs = Preferences::device();
    if (rows && prefs.hasKey("rowCount")) rows->setText(std::to_string(prefs.getInt("rowCount")));
}

void ProfileManager::saveName() { rename.saveName(); }

void ProfileManager::back() {
    ServerComponent::Instance().stopAll();
    SceneManager::loadScene("Game3");
}

std::string ProfileManager::fieldText() const { return inputName ? inputName->text() : std::string(); }

void ProfileManager::renamed() {
    showName();
    // The one rename is used: its control goes now, as it will at every later start.
    if (changeNameButton) {
        destroy(changeNameButton->gameObject());
        changeNameButton = nullptr;
    }
    if (closeChangeName) closeChangeName();
}

} // namespace updraft
