#pragma once

#include "platform/core/Component.h"

namespace updraft {

class Button;
class GameObject;
class Text;

// The two panels of the first entry: the privacy panel, whose continue button works only
// while its toggle is on, and then the register panel with the name field. Bound to the
// scene's controls.
class FirstEntryUiManager : public Component {
public:
    // Scene values.
    Text* username = nullptr;
    Button* continueButton = nullptr;
    GameObject* registerPanel = nullptr;
    GameObject* privacyPanel = nullptr;

    void togglechangeValue(bool value);
    void onContinueClick();
    void setPrivacyPanel(bool status);
    void setRegisterPanel(bool status);
    void onRegisterButtonClick() {}
    void onPrivacyButtonClick() {}
    // The privacy panel's links: the privacy policy and the terms, in the desktop's browser.
    void openPolicy();
    void openTerms();
};

} // namespace updraft
