#include "Leaderboard.h"

#include "interface/MySlider.h"
#include "interface/UiBuild.h"
#include "menu/PanelScaler.h"
#include "menu/ScreenNavigation.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "social/BoardStatus.h"
#include "social/LeaderboardManager.h"
#include "social/LeaderboardRows.h"

#include <cmath>

namespace updraft {

using namespace ui;

namespace {

// The rows clip this far inside the list's card.
constexpr float listClipInset = 24;

// The list's position as a scroll bar of its own (1 at the top, with no picture): it follows the
// list every frame, since the list also moves when its rows change, and moves the list when it
// is set. The rail beside the list shows only while the rows are more than the list can show.
class ListPosition : public Component {
public:
    ScrollRect* list = nullptr;
    Scrollbar* position = nullptr;
    GameObject* rail = nullptr;

    void start() override {
        position->onValueChanged.addListener([this](float value) {
            // The list reports its own move back: only a real difference moves it.
            if (std::abs(value - list->verticalNormalizedPosition()) > 1e-4f)
                list->setVerticalNormalizedPosition(value);
        });
    }
    void lateUpdate() override {
        rail->setActive(list->content->rect().height > list->viewport->rect().height + 1);
        float now = list->verticalNormalizedPosition();
        if (std::abs(now - position->value()) > 1e-4f) position->setValue(now);
    }
};

// Beside the list, a rail whose thumb goes down as the list does: drag it to scroll. Its slider
// mirrors the list's position (its thumb at 0 at the top).
void buildListRail(Transform& root, GameObject& list, ScrollRect& scroller) {
    auto& positionObject = GameObject::create("ScrollPosition", &list.transform());
    positionObject.addComponent<RectTransform>();
    auto& position = positionObject.addComponent<Scrollbar>();
    position.direction = Slider::Direction::BottomToTop;
    position.setValueWithoutNotify(1);

    const auto* listRect = list.getComponent<RectTransform>();
    auto& rail = GameObject::create("Rail", &root);
    auto& railRect = rail.addComponent<RectTransform>();
    railRect.setAnchors({1, 0}, {1, 1});
    railRect.setOffsetMin({-80, listRect->offsetMin().y});
    railRect.setOffsetMax({-50, listRect->offsetMax().y});
    roundedPanel(rail, Color{1, 1, 1, 0.1f}, 15);
    // The thumb travels inside the rail: its centre stops half its height from either end.
    constexpr float thumbHeight = 140;
    auto& travel = stretched("Travel", rail.transform());
    travel.getComponent<RectTransform>()->setOffsetMin({0, thumbHeight / 2});
    travel.getComponent<RectTransform>()->setOffsetMax({0, -thumbHeight / 2});
    auto& thumb = GameObject::create("Thumb", &travel.transform());
    auto& thumbRect = thumb.addComponent<RectTransform>();
    thumbRect.setAnchors({0, 1}, {1, 1});
    thumbRect.setPivot({0.5f, 0.5f});
    thumbRect.setSizeDelta({0, thumbHeight});
    Image& thumbImage = roundedPanel(thumb, gemCyan, 15);
    thumbImage.raycastTarget = false;
    auto& slider = rail.addComponent<Slider>();
    slider.direction = Slider::Direction::TopToBottom;
    slider.handleRect = &thumbRect;
    slider.targetGraphic = &thumbImage;
    rail.addComponent<MySlider>().couple(position);
    auto& follower = positionObject.addComponent<ListPosition>();
    follower.list = &scroller;
    follower.position = &position;
    follower.rail = &rail;
}

} // namespace

void buildLeaderboard(Scene&) {
    Transform& root = navyScreen();
    GameObject& canvasObject = root.gameObject();
    tagged(label(element("Title", root, {0.5f, 1}, {0, -150}, {1000, 140}), "LEADERBOARD", 108, Color::white(),
                 FontFace::TitleHeavy),
           "leaderboard.title");

    auto& scroll = GameObject::create("ScrollView", &root);
    auto& scrollRect = scroll.addComponent<RectTransform>();
    scrollRect.setAnchors({0, 0}, {1, 1});
    scrollRect.setOffsetMin({50, screenBarHeight + 60});
    scrollRect.setOffsetMax({-100, -510});
    // The rows clip a little inside the list's card, which reaches as far past the list's edges
    // as the rows' clipping edge lies inside them.
    auto& card = stretched("Card", scroll.transform());
    roundedPanel(card, Color{1, 1, 1, 0.05f}, 40).raycastTarget = false;
    auto& viewport = stretched("Viewport", scroll.transform());
    auto* viewportRect = viewport.getComponent<RectTransform>();
    viewportRect->setOffsetMin({0, listClipInset});
    viewportRect->setOffsetMax({0, -listClipInset});
    card.addComponent<PanelScaler>().padding = viewportRect;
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
    buildListRail(root, scroll, scroller);

    auto& manager = canvasObject.addComponent<LeaderboardManager>();
    manager.contentPanel = &contentRect;
    manager.rowDistance = leaderboardRowHeight + leaderboardRowSpacing;
    manager.row = &Prefabs::instantiate("RowTemplate", &content.transform());
    manager.myRow = &Prefabs::instantiate("RowTemplate", &content.transform(), "mine");
    for (GameObject* row : {manager.row, manager.myRow}) {
        row->getComponent<RectTransform>()->setAnchoredPosition({0, -leaderboardRowHeight / 2});
        row->setActive(false);
    }

    manager.status = &buildBoardStatus(root, 600);
    manager.status->retry = [&manager] { manager.reload(); };

    Button& weekly = tagged(button(root, "WeeklyButton", {0.5f, 1}, {-205, -320}, {400, 110}, "WEEKLY", panelBlue),
                            "leaderboard.weekly");
    weekly.onClick.addListener([&manager] { manager.setLeaderboardWeekly(); });
    Button& allTime = tagged(button(root, "AllTimeButton", {0.5f, 1}, {205, -320}, {400, 110}, "ALL TIME", panelBlue),
                             "leaderboard.allTime");
    allTime.onClick.addListener([&manager] { manager.setLeaderboardWorld(); });
    // The way back to the game, and on to the profile, is the screen's tab bar.
    buildScreenNavigation(root, ScreenTab::Ranks);
}

} // namespace updraft
