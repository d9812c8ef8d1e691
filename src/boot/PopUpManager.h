#pragma once

#include "platform/core/Object.h"
#include "platform/core/Singleton.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace updraft {

class GameObject;
class PopupProps;

// Shows at most one modal pop-up at a time over whichever scene is active: a waiting message
// without buttons, a prompt with one button, or a question with two. A new request while one
// is shown is dropped, not queued; callers that replace a message hide() first. A button does
// not close its pop-up: its action calls hide() where the flow wants it. The pop-up belongs to
// the scene it was shown in, so a scene load removes it. Survives scene loads itself.
class PopUpManager : public PersistentSingleton<PopUpManager> {
public:
    using Action = std::function<void()>;

    std::string popupUIPrefab; // scene: the prefab copied for each pop-up, carrying a PopupProps
    Ref<GameObject> currentPopup;
    bool isInitialized = false;

    // The one manager on its persistent object, with the game's pop-up template.
    static PopUpManager& create();

    void awake() override;

    // First call only: forgets any pop-up and marks the manager initialised (the splash calls it).
    void init();
    // A message, or with showYesNo a question whose buttons carry the labels and actions.
    void show(std::string_view text, bool showYesNo, std::string_view yesText, std::string_view noText, Action onYes,
              Action onNo);
    // A message with one button. With `onBack`, the back button (Escape) runs it: a prompt the
    // player may leave; without, back does nothing while the prompt is up.
    void showPrompt(std::string_view text, std::string_view promptBtnText, Action onPromptClicked,
                    Action onBack = nullptr);
    // Removes the pop-up shown, if any; it disappears at once.
    void hide();
    // A pop-up is shown (one being destroyed counts as none).
    bool isShowing() const;
    // True when the back button belongs to the pop-up this frame (one is shown, or back just
    // closed one): screens under it leave back alone.
    bool takesBack() const;

    // Back (Escape) runs the shown prompt's back action.
    void update() override;

private:
    Action backAction;
    uint64_t backTakenFrame = 0;
    bool backTaken = false;
    // A fresh copy of the template in the active scene, with its message; null (logged) when
    // the template cannot be built.
    PopupProps* open(std::string_view text);
};

} // namespace updraft
