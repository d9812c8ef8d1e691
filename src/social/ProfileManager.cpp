/*
 * Fills the profile's labels from the device's preferences and the mission ladder, and gives the
 * rename its screen side. start() fills everything once; afterwards NameChange calls back through
 * fieldText, renamed and showStoredName. These read the name from the preferences, so NameChange
 * has to store a name before it calls them.
 */
#include "ProfileManager.h"

#include "backend/ServerComponent.h"
#include "boot/VeloraGame.h"
#include "localisation/LanguageManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/io/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "rewards/MissionManager.h"

#include <algorithm>
#include <sstream>

namespace updraft {

// With 7 digits of precision 1250 reads "1250" and 1250.5 reads "1250.5".
std::string highscoreText(float score) {
    std::ostringstream out;
    out.precision(7);
    out << score;
    return out.str();
}

void ProfileManager::start() {
    if (VeloraGame::Instance && VeloraGame::Instance->user.changedName > 0 && changeNameButton) {
        destroy(changeNameButton->gameObject());
        // Cleared so that renamed(), which tests this pointer, does not destroy the button a
        // second time.
        changeNameButton = nullptr;
    }
    if (inputName) inputName->setText(Preferences::device().getString("name"));
    showName();
    showNumberOfGames();
    showHighscore();
    showRows();
    showMissions();
}

// The default name is only shown, never stored, so the input field stays empty while no name is
// kept.
void ProfileManager::showName() {
    const Preferences& prefs = Preferences::device();
    if (!playerName) return;
    playerName->setText(prefs.hasKey("name") ? prefs.getString("name")
                                             : LanguageManager::text("profile.defaultName", "Player"));
}

// With no stored count the label keeps the text it was built with; the score and the rows do the
// same.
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

void ProfileManager::showMissions() {
    // Hidden before the early return, so a profile without a ladder shows no badge.
    if (weekStep) weekStep->setActive(false);
    if (!missions || missions->missionLevels.empty()) return;
    // Comes before weeklyRows, missionIndex and getRows() are read, so that they reflect the saved
    // state.
    missions->getSaveInfo();
    const std::vector<MissionLevelData>& steps = missions->missionLevels;
    const int32_t rows = missions->weeklyRows;
    const bool started = rows >= steps.front().numberOfRows;
    const bool done = rows >= steps.back().numberOfRows;
    // Below the first step the next one is the first, not the one after missionIndex.
    const int32_t toNext = started ? missions->getRows() : steps.front().numberOfRows - rows;
    if (weekRows) weekRows->setText(std::to_string(rows));
    if (nextStepRows) nextStepRows->setText(done ? "" : std::to_string(toNext));
    if (nextStepCaption)
        nextStepCaption->setText(done ? LanguageManager::text("profile.week.done", "EVERY STEP REACHED")
                                      : LanguageManager::text("profile.week.next", "ROWS TO NEXT STEP"));
    if (nextStepBar) {
        // The index is held inside the ladder, because it picks the step the bar starts from.
        const size_t reached = static_cast<size_t>(std::max(0, missions->missionIndex));
        const float from = started ? static_cast<float>(steps[std::min(reached, steps.size() - 1)].numberOfRows) : 0;
        const float to = static_cast<float>(rows + std::max(0, toNext));
        // With steps at 100 and 300, 40 rows fill 40/100 = 0.4. At 150 rows, with 150 to go, the
        // bar runs from 100 to 300 and fills 50/200 = 0.25. The test for to <= from also keeps the
        // division away from zero.
        nextStepBar->fillAmount = done || to <= from ? 1 : (static_cast<float>(rows) - from) / (to - from);
    }
    if (started && weekStep && weekMultiplier) {
        std::ostringstream shown;
        // Three significant digits: 1.25 reads "x1.25" and 2 reads "x2".
        shown.precision(3);
        shown << 'x' << missions->getMultiplier();
        weekMultiplier->setText(shown.str());
        weekStep->setActive(true);
    }
}

void ProfileManager::saveName() { rename.saveName(); }

void ProfileManager::back() {
    ServerComponent::Instance().stopAll();
    SceneManager::loadScene("Game3");
}

// A missing field gives an empty text, which NameChange::saveName takes as nothing to send.
std::string ProfileManager::fieldText() const { return inputName ? inputName->text() : std::string(); }

void ProfileManager::showStoredName() {
    showName();
    if (inputName) inputName->setText(Preferences::device().getString("name"));
}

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
