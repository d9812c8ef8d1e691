/*
 * Builds each pop-up from a template, wires its buttons and removes it again. show() and
 * showPrompt() both give up while one is showing, then call open(), which makes the copy, records
 * it as current and clears the previous back action. Labels, actions and visibility are set on the
 * PopupProps that open() returns. update() feeds Escape to the back action and notes the frame,
 * which takesBack() reads.
 */
#include "PopUpManager.h"

#include "boot/PopUpPrefab.h"
#include "boot/PopupProps.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Prefabs.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <exception>
#include <string>
#include <utility>

namespace updraft {

namespace {

void setLabel(Text* label, std::string_view text) {
    if (label) label->setText(text);
}

void setAction(Button* button, PopUpManager::Action action) {
    if (!button) return;
    // Listeners are replaced, not added to; a null action leaves the button without one.
    button->onClick.removeAllListeners();
    if (action) button->onClick.addListener(std::move(action));
}

void setShown(Button* button, bool shown) {
    if (button) button->gameObject().setActive(shown);
}

} // namespace

PopUpManager& PopUpManager::create() {
    // An existing manager is returned as it is, with its template name untouched.
    if (Instance) return *Instance;
    PopUpManager& manager = ensure("PopUpManager");
    manager.popupUIPrefab = popUpPrefabName;
    return manager;
}

void PopUpManager::awake() { claimInstance(); }

void PopUpManager::init() {
    // A repeated call leaves a pop-up that is showing alone.
    if (isInitialized) return;
    currentPopup = nullptr;
    isInitialized = true;
}

bool PopUpManager::isShowing() const { return currentPopup && !currentPopup->isBeingDestroyed(); }

// If Escape closes the pop-up in frame 120, this stays true for the rest of frame 120 and turns
// false in 121. The backTaken flag keeps the initial frame number 0 from counting as a press.
bool PopUpManager::takesBack() const { return isShowing() || (backTaken && backTakenFrame == Time::frameCount()); }

void PopUpManager::update() {
    if (!isShowing() || !Input::keyDown(Key::Escape)) return;
    // Noted before the action runs, since the action may hide the pop-up, and noted even when
    // there is no action.
    backTaken = true;
    backTakenFrame = Time::frameCount();
    // Runs a copy, because hide() clears backAction and would otherwise destroy the function while
    // it is executing.
    if (Action back = backAction) back();
}

PopupProps* PopUpManager::open(std::string_view text) {
    GameObject* popup = nullptr;
    try {
        popup = &Prefabs::instantiate(popupUIPrefab);
    } catch (const std::exception& error) {
        logError("PopUpManager: the pop-up \"" + std::string(text) + "\" cannot be shown: " + error.what());
        return nullptr;
    }
    auto* props = popup->getComponent<PopupProps>();
    if (!props) {
        logError("PopUpManager: the pop-up template \"" + popupUIPrefab + "\" has no PopupProps");
        // The copy already exists, so it is removed here; currentPopup is still unset, and a later
        // request is not blocked.
        destroy(*popup);
        return nullptr;
    }
    currentPopup = popup;
    // A scene load can remove a prompt without hide(), leaving its back action behind for the next
    // pop-up.
    backAction = nullptr;
    setLabel(props->status, text);
    return props;
}

void PopUpManager::show(std::string_view text, bool showYesNo, std::string_view yesText, std::string_view noText,
                        Action onYes, Action onNo) {
    if (isShowing()) return;
    PopupProps* props = open(text);
    if (!props) return;
    if (showYesNo) {
        setLabel(props->yesText, yesText);
        setLabel(props->noText, noText);
        setAction(props->yes, std::move(onYes));
        setAction(props->no, std::move(onNo));
    } else {
        // A plain message ignores the labels and actions passed in.
        setShown(props->yes, false);
        setShown(props->no, false);
    }
}

void PopUpManager::showPrompt(std::string_view text, std::string_view promptBtnText, Action onPromptClicked,
                              Action onBack) {
    if (isShowing()) return;
    PopupProps* props = open(text);
    if (!props) return;
    // Must follow open(), which clears the back action.
    backAction = std::move(onBack);
    setShown(props->no, false);
    // The single button of a prompt is the yes button, with the no button hidden.
    setLabel(props->yesText, promptBtnText);
    setAction(props->no, nullptr);
    setAction(props->yes, std::move(onPromptClicked));
}

void PopUpManager::hide() {
    if (!isShowing()) return;
    // Off at once, so a pop-up shown in its place this frame is the only one drawn.
    currentPopup->setActive(false);
    destroy(*currentPopup);
    // With the reference cleared, a show() later in the same frame is accepted.
    currentPopup = nullptr;
    backAction = nullptr;
}

} // namespace updraft
