/*
 * Feeds the name field to a NameChange and moves between scenes; start() shows the stored name,
 * and an accepted rename ends in loadGame().
 */
#include "ChangeNameManager.h"

#include "backend/ServerComponent.h"
#include "platform/core/Scene.h"
#include "platform/io/Preferences.h"
#include "platform/ui/InputField.h"

namespace updraft {

void ChangeNameManager::start() {
    if (inputName) inputName->setText(Preferences::device().getString("name"));
}

void ChangeNameManager::saveName() { rename.saveName(); }

void ChangeNameManager::goToProfile() {
    // Requests are stopped before leaving, so that a late rename answer does not load "Game3" over
    // "Profile".
    ServerComponent::Instance().stopAll();
    SceneManager::loadScene("Profile");
}

std::string ChangeNameManager::fieldText() const { return inputName ? inputName->text() : std::string(); }

void ChangeNameManager::loadGame() { SceneManager::loadScene("Game3"); }

} // namespace updraft
