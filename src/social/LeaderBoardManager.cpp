/*
 * Loads one of two boards and turns the answer into rows. A tab tap or RETRY ends in load(), which
 * clears the old rows and sends the request; the answer comes back through success() or failure().
 * setPlayers() clones a row per player and fills the pinned copy of the player's own row. MyRow's
 * calls then swap that copy for list space and back.
 */
#include "LeaderBoardManager.h"

#include "BoardStatus.h"
#include "LeaderBoardRow.h"
#include "MyRow.h"

#include "backend/GameService.h"
#include "backend/LeaderboardRecords.h"
#include "backend/ServerComponent.h"
#include "interface/UiBuild.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Prefabs.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <vector>

namespace updraft {

void LeaderBoardManager::start() {
    // Must be read before extendScrollView() sets the bottom to 0, or setScrollViewBack() would
    // have no room to restore for the pinned row.
    if (scrollView) scrollViewBottom = scrollView->offsetMin();
    extendScrollView();
    // Gets past the "already shown" guard because isWeekly starts as false.
    setLeaderboardWeekly();
}

void LeaderBoardManager::setLeaderboardWeekly() {
    if (isWeekly) return;
    load(true);
}

void LeaderBoardManager::setLeaderboardWorld() {
    if (!isWeekly) return;
    load(false);
}

void LeaderBoardManager::load(bool weeklyBoard) {
    // Comes before the request: the reset stops what the server component is running, and the new
    // request must not be among it.
    resetLeaderboard();
    showLoading(true);
    if (status) status->showLoading();
    // An answer that comes after the screen is gone (a scene switch) finds nobody to show it.
    Ref<LeaderBoardManager> self(this);
    GameService::getScores(
        "single", weeklyBoard ? "weekly" : "total", "world", limit,
        [self](const LeaderboardResponse& response) {
            if (self) self->success(response);
        },
        [self](const std::string& message) {
            if (self) self->failure(message);
        });
    highlight(weeklyBoard ? weekly : allTime);
    // Changes with the request, not with the answer, so reload() after a failure asks for the
    // board that failed. It goes straight to load(), past the guards of the tab setters.
    isWeekly = weeklyBoard;
}

void LeaderBoardManager::resetLeaderboard() {
    // A board still loading is never shown.
    ServerComponent::Instance().stopAll();
    if (!content) return;
    std::vector<Transform*> rows;
    // Children 0 and 1 are the two templates, which setPlayers() needs again; the clones of
    // earlier loads start at 2.
    for (size_t i = 2; i < content->transform().childCount(); ++i) rows.push_back(&content->transform().child(i));
    for (Transform* row : rows) {
        row->gameObject().setActive(false); // out of the layout now; destroyed at the end of the frame
        destroy(row->gameObject());
    }
}

void LeaderBoardManager::success(const LeaderboardResponse& response) {
    showLoading(false);
    // An answer can arrive and still carry an error: any result but "success" takes the same path
    // as a lost connection.
    if (response.result != "success") {
        failure(response.result);
        return;
    }
    if (response.data) setPlayers(response.data->users);
    // Missing data or a missing list counts as 0 rows and so shows the "no scores yet" line.
    if (status) status->showRows(response.data && response.data->users ? response.data->users->size() : 0);
}

// A board that cannot be loaded says so, with a way to try again: a blank list reads as a broken
// screen.
void LeaderBoardManager::failure(const std::string& message) {
    showLoading(false);
    logLine("leaderboard: the board could not be loaded: " + message);
    if (status) status->showFailure();
}

// Appends the clones in the order received, so the vertical layout shows them as ranked. The rank
// is the index plus one; equal scores still get different ranks. A missing list leaves everything
// as it is.
void LeaderBoardManager::setPlayers(const std::optional<std::vector<LeaderboardUser>>& users) {
    if (!users || !content || !rowTemplate || !myRowTemplate) return;
    if (myRow) myRow->gameObject().setActive(false);
    std::string ownRank = "not among them";
    for (size_t i = 0; i < users->size(); ++i) {
        const LeaderboardUser& user = (*users)[i];
        const std::string rank = "#" + std::to_string(i + 1);
        if (user.isCurrentUser) ownRank = rank;
        LeaderBoardRow* template_ = user.isCurrentUser ? myRowTemplate : rowTemplate;
        GameObject& clone = Prefabs::clone(template_->gameObject(), &content->transform());
        if (user.isCurrentUser) {
            // A clone is built afresh: its watcher takes the template's references.
            if (auto* watcher = clone.getComponent<MyRow>(); watcher)
                if (auto* original = myRowTemplate->getComponent<MyRow>()) {
                    watcher->leaderboardManager = this;
                    watcher->viewPort = original->viewPort;
                    watcher->canvas = original->canvas;
                }
            // The pinned copy starts out shown, with the scroll view shortened to make room for
            // it; myRawVisible() hides it once the row itself is in view.
            if (myRow) {
                myRow->gameObject().setActive(true);
                myRow->init(rank, user.name, user.score);
            }
            setScrollViewBack();
        }
        if (auto* row = clone.getComponent<LeaderBoardRow>()) row->init(rank, user.name, user.score);
        clone.setActive(true);
    }
    const float spacing =
        content->getComponent<VerticalLayoutGroup>() ? content->getComponent<VerticalLayoutGroup>()->spacing : 0;
    const float rowHeight = rowTemplate->gameObject().getComponent<RectTransform>()->rect().height;
    // Axis 1 is the height. With rows of 120 and a spacing of 14, 25 players give 134 * 25 = 3350,
    // which counts one gap more than lies between the rows.
    content->setSizeWithCurrentAnchors(1, (rowHeight + spacing) * static_cast<float>(users->size()));
    logDebug("leaderboard: " + std::to_string(users->size()) + " rows, the player's own " + ownRank);
}

// The list takes over the pinned row's room as the copy goes; myRawInVisible() undoes both steps,
// so the copy and the list do not overlap.
void LeaderBoardManager::myRawVisible() {
    if (myRow) myRow->gameObject().setActive(false);
    extendScrollView();
}

void LeaderBoardManager::myRawInVisible() {
    if (myRow) myRow->gameObject().setActive(true);
    setScrollViewBack();
}

void LeaderBoardManager::extendScrollView() {
    if (scrollView) scrollView->setOffsetMin({scrollView->offsetMin().x, 0});
}

void LeaderBoardManager::setScrollViewBack() {
    if (scrollView) scrollView->setOffsetMin(scrollViewBottom);
}

void LeaderBoardManager::showLoading(bool shown) {
    if (setLoadingPanel) setLoadingPanel(shown);
}

void LeaderBoardManager::highlight(Button* active) {
    for (Button* tab : {weekly, allTime}) {
        if (!tab) continue;
        const bool on = tab == active;
        if (auto* image = tab->getComponent<Image>()) image->color = on ? ui::gemCyan : ui::panelBlue;
        // The label is taken to be the tab's first child; a tab without children only changes its
        // panel colour.
        if (Transform* label = tab->transform().childCount() ? &tab->transform().child(0) : nullptr)
            if (auto* text = label->gameObject().getComponent<Text>()) text->color = on ? ui::navy : ui::softWhite;
    }
}

} // namespace updraft
