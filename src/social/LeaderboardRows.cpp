/*
 * Builds the leaderboard's interface in code: two row prefabs that share one look, the status
 * line, and the menu panel with its tabs, scrolling list and pinned row. The panel builder also
 * does the wiring: it hands the manager its templates, rectangles and buttons, and points the tabs
 * and RETRY back at it. registerLeaderboardPrefabs() has to run before the panel is built, because
 * the panel instantiates its templates by prefab name.
 */
#include "LeaderboardRows.h"

#include "BoardStatus.h"
#include "LeaderBoardManager.h"
#include "LeaderBoardRow.h"
#include "MyRow.h"
#include "RowTemplate.h"

#include "interface/UiBuild.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace updraft {

using namespace ui;

namespace {

// Carries the labels out of rowLook(), so that each caller can hand them to its own row component.
struct RowLabels {
    Text* rank;
    Text* name;
    Text* score;
};

// A rounded bar: rank on the left, the name after it, the score on the right. The player's own
// row is the bright one.
RowLabels rowLook(GameObject& row, bool mine) {
    // The bar does not catch the pointer, so it does not block what lies behind it.
    roundedPanel(row, mine ? gemCyan : Color{panelBlue.r, panelBlue.g, panelBlue.b, 0.92f}, 36).raycastTarget = false;
    const Color ink = mine ? navy : softWhite;
    Transform& t = row.transform();
    Text& rank = label(element("Rank", t, {0, 0.5f}, {24, 0}, {150, 90}), "#1", 52, ink, FontFace::TitleHeavy,
                       TextAnchor::MiddleLeft);
    Text& name =
        label(element("Name", t, {0, 0.5f}, {180, 0}, {520, 90}), "", 48, ink, FontFace::Text, TextAnchor::MiddleLeft);
    Text& score = label(element("Score", t, {1, 0.5f}, {-30, 0}, {240, 90}), "0", 52, ink, FontFace::Title,
                        TextAnchor::MiddleRight);
    return {&rank, &name, &score};
}

// Spans the parent's width and hangs from its top edge. The vertical anchors coincide, so the size
// delta is the height itself, 120. The pivot is the centre: a row flush with the top sits at y =
// -60.
GameObject& rowObject(Transform* parent, const char* name) {
    auto& row = GameObject::create(name, parent);
    auto& rt = row.addComponent<RectTransform>();
    rt.setAnchors({0, 1}, {1, 1});
    rt.setPivot({0.5f, 0.5f});
    rt.setSizeDelta({0, leaderboardRowHeight});
    return row;
}

GameObject& buildMenuRow(Transform* parent, std::string_view variant) {
    // Any variant other than "mine", an empty one included, gives another player's row.
    const bool mine = variant == "mine";
    GameObject& row = rowObject(parent, mine ? "MyRow" : "Row");
    RowLabels labels = rowLook(row, mine);
    auto& component = row.addComponent<LeaderBoardRow>();
    component.rank = labels.rank;
    component.playerName = labels.name;
    component.score = labels.score;
    // Added without references; the panel builder fills in the template's, and
    // LeaderBoardManager::setPlayers() those of each clone.
    if (mine) row.addComponent<MyRow>();
    return row;
}

// Same look and variants as buildMenuRow(), but with a RowTemplate and no MyRow: nothing is pinned
// on the stand-alone screen.
GameObject& buildStandaloneRow(Transform* parent, std::string_view variant) {
    const bool mine = variant == "mine";
    GameObject& row = rowObject(parent, mine ? "MyRow" : "Row");
    RowLabels labels = rowLook(row, mine);
    auto& component = row.addComponent<RowTemplate>();
    component.rank = labels.rank;
    component.userName = labels.name;
    component.score = labels.score;
    return row;
}

// The two tabs sit at x = -205 and 205 and are 400 wide, which leaves a gap of 10 between them.
Button& tab(Transform& parent, const char* name, float x, const char* text) {
    return button(parent, name, {0.5f, 1}, {x, -240}, {400, 110}, text, panelBlue, softWhite);
}

} // namespace

BoardStatus& buildBoardStatus(Transform& parent, float y) {
    auto& line = element("BoardStatus", parent, {0.5f, 1}, {0, -y}, {900, 420});
    auto& status = line.addComponent<BoardStatus>();
    // Starts empty: BoardStatus sets the text for the state it shows.
    status.message =
        &label(element("Message", line.transform(), {0.5f, 1}, {0, 0}, {900, 220}), "", 56, softWhite, FontFace::Text);
    status.retryButton =
        &tagged(button(line.transform(), "RetryButton", {0.5f, 0}, {0, 20}, {460, 140}, "RETRY", warmOrange),
                "leaderboard.retry");
    // Relies on button() making the label its first child, as LeaderBoardManager::highlight() does
    // for the tabs.
    status.retryLabel = status.retryButton->transform().child(0).gameObject().getComponent<Text>();
    return status;
}

void registerLeaderboardPrefabs() {
    Prefabs::registerPrefab("LeaderBoardRow", buildMenuRow);
    Prefabs::registerPrefab("RowTemplate", buildStandaloneRow);
}

LeaderBoardManager& buildLeaderBoardPanel(Transform& parent, Canvas& canvas) {
    auto& panel = stretched("LeaderboardPanel", parent);
    auto& manager = panel.addComponent<LeaderBoardManager>();
    Transform& root = panel.transform();
    tagged(label(element("Title", root, {0.5f, 1}, {0, -70}, {1000, 130}), "LEADERBOARD", 100, Color::white(),
                 FontFace::TitleHeavy),
           "leaderboard.title");
    manager.weekly = &tagged(tab(root, "WeeklyButton", -205, "WEEKLY"), "leaderboard.weekly");
    // Capturing the reference by reference reaches the manager itself, not this function's local
    // name, so the listener still works after the builder returns.
    manager.weekly->onClick.addListener([&manager] { manager.setLeaderboardWeekly(); });
    manager.allTime = &tagged(tab(root, "AllTimeButton", 205, "ALL TIME"), "leaderboard.allTime");
    manager.allTime->onClick.addListener([&manager] { manager.setLeaderboardWorld(); });

    // The scroll view: its bottom offset leaves room for the pinned row while that shows.
    auto& scroll = GameObject::create("ScrollView", &root);
    auto& scrollRect = scroll.addComponent<RectTransform>();
    scrollRect.setAnchors({0, 0}, {1, 1});
    // The bottom offset is 120 + 60 = 180. The pinned row takes 30 to 150, so 30 units stay free
    // between it and the list.
    scrollRect.setOffsetMin({50, leaderboardRowHeight + 60});
    scrollRect.setOffsetMax({-50, -390});
    auto& viewport = stretched("Viewport", scroll.transform());
    viewport.getComponent<RectTransform>()->setPivot({0.5f, 1});
    // Clips the rows that are scrolled beyond the viewport.
    viewport.addComponent<RectMask>();
    roundedPanel(viewport, Color{0, 0, 0, 0}, 0); // takes the drags between rows
    auto& content = GameObject::create("Content", &viewport.transform());
    auto& contentRect = content.addComponent<RectTransform>();
    contentRect.setAnchors({0, 1}, {1, 1});
    contentRect.setPivot({0.5f, 1});
    // Has no height until LeaderBoardManager::setPlayers() sizes it to the number of rows.
    contentRect.setSizeDelta({0, 0});
    auto& layout = content.addComponent<VerticalLayoutGroup>();
    layout.spacing = leaderboardRowSpacing;
    auto& scroller = scroll.addComponent<ScrollRect>();
    scroller.content = &contentRect;
    scroller.viewport = viewport.getComponent<RectTransform>();

    // The templates must be the content's first two children, in whatever state the list is:
    // resetLeaderboard() destroys everything from index 2 on. A child added before them would push
    // a template into that range.
    GameObject& rowTemplate = Prefabs::instantiate("LeaderBoardRow", &content.transform());
    rowTemplate.setActive(false);
    GameObject& myRowTemplate = Prefabs::instantiate("LeaderBoardRow", &content.transform(), "mine");
    myRowTemplate.setActive(false);
    auto* watcher = myRowTemplate.getComponent<MyRow>();
    // setPlayers() copies the viewport and the canvas from this template to each clone, so they
    // have to be set here even though the template itself stays hidden.
    watcher->leaderboardManager = &manager;
    watcher->viewPort = viewport.getComponent<RectTransform>();
    watcher->canvas = &canvas;
    manager.rowTemplate = rowTemplate.getComponent<LeaderBoardRow>();
    manager.myRowTemplate = myRowTemplate.getComponent<LeaderBoardRow>();
    manager.content = &contentRect;
    manager.scrollView = &scrollRect;

    // The pinned copy: at the panel's foot, in the room the scroll view leaves.
    auto& pinned = GameObject::create("PinnedRow", &root);
    auto& pinnedRect = pinned.addComponent<RectTransform>();
    pinnedRect.setAnchors({0, 0}, {1, 0});
    pinnedRect.setPivot({0.5f, 0});
    // With both vertical anchors at the bottom edge, the offsets are the row's lower and upper
    // edges: 30 and 150. The side margins of 50 match the scroll view's, so the copy lines up with
    // the list.
    pinnedRect.setOffsetMin({50, 30});
    pinnedRect.setOffsetMax({-50, 30 + leaderboardRowHeight});
    // Dressed directly instead of instantiated as "mine": the copy needs the bright look but no
    // MyRow, since it is the row in the list that is watched.
    RowLabels labels = rowLook(pinned, true);
    auto& pinnedRow = pinned.addComponent<LeaderBoardRow>();
    pinnedRow.rank = labels.rank;
    pinnedRow.playerName = labels.name;
    pinnedRow.score = labels.score;
    // Stays hidden until a board arrives that contains the player.
    pinned.setActive(false);
    manager.myRow = &pinnedRow;
    manager.status = &buildBoardStatus(root, 520);
    manager.status->retry = [&manager] { manager.reload(); };
    return manager;
}

} // namespace updraft
