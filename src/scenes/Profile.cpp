#include "Profile.h"

#include "interface/UiBuild.h"
#include "menu/MenuManager.h"
#include "menu/ScreenNavigation.h"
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
    // The screen's tabs lead back to the game and to the leaderboard; its rename is the
    // stand-alone rename screen, which comes back here.
    MenuManager& navigation = buildScreenNavigation(canvas, ScreenTab::Profile);
    if (Button* rename = profile.changeNameButton) {
        rename->onClick.removeAllListeners();
        rename->onClick.addListener([&navigation] { navigation.changeName(); });
    }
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
    manager.inputName = &buildRenameCard(canvas, save);
    save->getComponent<Button>()->onClick.addListener([&manager] { manager.saveName(); });
    // Back to the profile this screen was opened from, above the tabs that lead elsewhere.
    Button& back = tagged(
        button(canvas, "BackButton", {0.5f, 0}, {0, screenBarHeight + 60}, {520, 140}, "BACK", Color{1, 1, 1, 0.15f}),
        "common.back");
    back.onClick.addListener([&manager] { manager.goToProfile(); });
    buildScreenNavigation(canvas, ScreenTab::Profile);
}

} // namespace updraft
