#include "Leaderboard.h"

#include "interface/UiBuild.h"
#include "menu/ScreenNavigation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "social/LeaderboardManager.h"
#include "social/LeaderboardRows.h"

namespace updraft {

using namespace ui;

void buildLeaderboard(Scene&) {
    Transform& root = navyScreen();
    GameObject& canvasObject = root.gameObject();
    tagged(label(element("Title", root, {0.5f, 1}, {0, -120}, {1000, 140}), "LEADERBOARD", 108, Color::white(),
                 FontFace::TitleHeavy),
           "leaderboard.title");

    auto& scroll = GameObject::create("ScrollView", &root);
    auto& scrollRect = scroll.addComponent<RectTransform>();
    scrollRect.setAnchors({0, 0}, {1, 1});
    scrollRect.setOffsetMin({50, screenBarHeight + 30});
    scrollRect.setOffsetMax({-50, -420});
    auto& viewport = stretched("Viewport", scroll.transform());
    viewport.addComponent<RectMask>();
    roundedPanel(viewport, Color{0, 0, 0, 0}, 0);
    auto& content = GameObject::create("Content", &viewport.transform());
    auto& contentRect = content.addComponent<RectTransform>();
    contentRect.setAnchors({0, 1}, {1, 1});
    contentRect.setPivot({0.5f, 1});
    contentRect.setSizeDelta({0, 0});
    auto& scroller = scroll.addComponent<ScrollRect>();
    scroller.content = &contentRect;
    scroller.viewport = viewport.getComponent<RectTransform>();

    auto& manager = canvasObject.addComponent<LeaderboardManager>();
    manager.contentPanel = &contentRect;
    manager.rowDistance = leaderboardRowHeight + leaderboardRowSpacing;
    manager.row = &Prefabs::instantiate("RowTemplate", &content.transform());
    manager.myRow = &Prefabs::instantiate("RowTemplate", &content.transform(), "mine");
    for (GameObject* row : {manager.row, manager.myRow}) {
        row->getComponent<RectTransform>()->setAnchoredPosition({0, -leaderboardRowHeight / 2});
        row->setActive(false);
    }

    Button& weekly = tagged(button(root, "WeeklyButton", {0.5f, 1}, {-205, -300}, {400, 110}, "WEEKLY", panelBlue),
                            "leaderboard.weekly");
    weekly.onClick.addListener([&manager] { manager.setLeaderboardWeekly(); });
    Button& allTime = tagged(button(root, "AllTimeButton", {0.5f, 1}, {205, -300}, {400, 110}, "ALL TIME", panelBlue),
                             "leaderboard.allTime");
    allTime.onClick.addListener([&manager] { manager.setLeaderboardWorld(); });
    // The way back to the game, and on to the profile, is the screen's tab bar.
    buildScreenNavigation(root, ScreenTab::Ranks);
}

} // namespace updraft
