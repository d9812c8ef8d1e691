/*
 * Builds two screens, each on a navy canvas: the profile panel, and a card for changing the name.
 * Each builder creates its manager and then wires the buttons to it with lambdas that hold a
 * reference, so the manager must live as long as its buttons can be pressed.
 */
#include "Profile.h"

#include "interface/UiBuild.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "rewards/MissionManager.h"
#include "social/ChangeNameManager.h"
#include "social/ProfileManager.h"
#include "social/ProfilePanel.h"

namespace updraft {

using namespace ui;

void buildProfile(Scene&) {
    Transform& canvas = navyScreen();
    ProfileManager& profile = buildProfilePanel(canvas);
    profile.missions = MissionManager::createWithGameLadder();
    // Below the profile's rename button, and under its rename box when that is open.
    Button& back =
        tagged(button(canvas, "BackButton", {0.5f, 0}, {0, 80}, {520, 140}, "BACK", warmOrange), "common.back");
    back.onClick.addListener([&profile] { profile.back(); });
    // Last among the siblings is drawn on top, so the panel covers the back button. The last index
    // is childCount() - 1, counted after the button was added.
    profile.gameObject().transform().setSiblingIndex(canvas.childCount() - 1);
}

void buildChangeName(Scene&) {
    Transform& canvas = navyScreen();
    tagged(label(element("Title", canvas, {0.5f, 1}, {0, -70}, {1000, 130}), "CHANGE NAME", 100, Color::white(),
                 FontFace::TitleHeavy),
           "profile.changeName");
    auto& holder = GameObject::create("ChangeNameManager", &canvas);
    holder.addComponent<RectTransform>();
    auto& manager = holder.addComponent<ChangeNameManager>();
    GameObject* save = nullptr;
    // buildRenameCard also sets save to the card's save button, so this call has to come before
    // the listener is added.
    manager.inputName = &buildRenameCard(canvas, save);
    save->getComponent<Button>()->onClick.addListener([&manager] { manager.saveName(); });
    Button& back = tagged(button(canvas, "BackButton", {0.5f, 0}, {0, 80}, {520, 140}, "BACK", Color{1, 1, 1, 0.15f}),
                          "common.back");
    back.onClick.addListener([&manager] { manager.goToProfile(); });
}

} // namespace updraft
