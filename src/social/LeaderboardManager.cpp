/*
 * Shows a board on its own screen, placing rows by arithmetic instead of a layout group. load()
 * clears the list, puts up the pop-up and sends the request; success() and failure() both take the
 * pop-up down before the rows or the status line show. The last requested type is kept so that
 * reload() can repeat it.
 */
#include "LeaderboardManager.h"

#include "BoardStatus.h"
#include "RowTemplate.h"

#include "backend/GameService.h"
#include "backend/LeaderboardRecords.h"
#include "backend/ServerComponent.h"
#include "boot/PopUpManager.h"
#include "localisation/LanguageManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Prefabs.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

#include <cmath>
#include <vector>

namespace updraft {

// Rows are placed in the canvas's units, which the canvas scales from the 1080-wide reference to
// the screen: a distance divided by the screen's ratio as well would put rows on top of one
// another on any screen narrower than 1080 pixels. The ratio is kept for what reads pixels.
void LeaderboardManager::start() {
    // A screen 540 pixels wide gives 2, one 1080 wide gives 1.
    ratio = 1080.0f / Input::screenSize().x;
    // Measured before the first load, since setPlayers() grows the content by this height for each
    // row.
    if (row) rowHeight = row->getComponent<RectTransform>()->rect().height;
    setLeaderboardWeekly();
}

void LeaderboardManager::load(const char* type) {
    // Keeps the pointer, not a copy of the text, so the type must outlive the call; the setters
    // pass string literals.
    shownType = type;
    resetLeaderboard();
    if (status) status->showLoading();
    if (PopUpManager::Instance)
        PopUpManager::Instance->show(LanguageManager::text("popup.loadingShort", "Loading"), false, "YES", "NO",
                                     nullptr, nullptr);
    // An answer that comes after the screen is gone (a scene switch) finds nobody to show it.
    Ref<LeaderboardManager> self(this);
    GameService::getScores(
        "single", type, "world", "25",
        [self](const LeaderboardResponse& response) {
            if (self) self->success(response);
        },
        [self](const std::string& message) {
            if (self) self->failure(message);
        });
}

void LeaderboardManager::resetLeaderboard() {
    ServerComponent::Instance().stopAll();
    if (!contentPanel) return;
    // Climbs from the content past its parent to the scroll view. Position 1 is the top, so a new
    // board opens at its first rank even if the old one was scrolled down.
    if (Transform* view = contentPanel->transform().parent() ? contentPanel->transform().parent()->parent() : nullptr)
        if (auto* scroll = view->gameObject().getComponent<ScrollRect>()) scroll->setVerticalNormalizedPosition(1);
    std::vector<Transform*> rows;
    // The first two children are left in place; clones are appended after them.
    for (size_t i = 2; i < contentPanel->transform().childCount(); ++i)
        rows.push_back(&contentPanel->transform().child(i));
    for (Transform* r : rows) {
        r->gameObject().setActive(false);
        destroy(r->gameObject());
    }
}

void LeaderboardManager::success(const LeaderboardResponse& response) {
    if (response.result != "success") {
        // Leaves before the hide() below because failure() takes the pop-up down itself.
        failure(response.result);
        return;
    }
    if (PopUpManager::Instance) PopUpManager::Instance->hide();
    if (response.data) setPlayers(response.data->users);
    if (status) status->showRows(response.data && response.data->users ? response.data->users->size() : 0);
}

void LeaderboardManager::failure(const std::string& message) {
    if (PopUpManager::Instance) PopUpManager::Instance->hide();
    logLine("leaderboard: the board could not be loaded: " + message);
    if (status) status->showFailure();
}

// Clones the template that fits each player and moves it down by its index. Without a list, a
// panel or both templates it does nothing.
void LeaderboardManager::setPlayers(const std::optional<std::vector<LeaderboardUser>>& users) {
    if (!users || !contentPanel || !row || !myRow) return;
    std::vector<RectTransform*> made;
    for (size_t i = 0; i < users->size(); ++i) {
        const LeaderboardUser& user = (*users)[i];
        GameObject& original = user.isCurrentUser ? *myRow : *row;
        GameObject& clone = Prefabs::clone(original, &contentPanel->transform());
        auto* placed = clone.getComponent<RectTransform>();
        const Vec2 at = original.getComponent<RectTransform>()->anchoredPosition();
        // Rows start from their own template's position: from y = -60 at a distance of 140 they
        // land at -60, -200 and -340. Both templates need the same y, or the player's row would
        // break the even spacing.
        placed->setAnchoredPosition({at.x, at.y - rowDistance * static_cast<float>(i)});
        clone.transform().setLocalRotation(0);
        contentPanel->setSizeWithCurrentAnchors(1, contentPanel->rect().height + rowHeight);
        clone.setActive(true);
        if (auto* info = clone.getComponent<RowTemplate>())
            info->setInfo(static_cast<int32_t>(i + 1), user.name, user.score);
        made.push_back(placed);
    }
    if (made.size() >= 2) {
        const float step = std::fabs(made[1]->anchoredPosition().y - made[0]->anchoredPosition().y);
        // With two or more rows this replaces the height built up in the loop: 25 rows 140 apart
        // make 3500. The step is measured from the first two rows, and fabs() is needed as y falls
        // going down.
        contentPanel->setSizeWithCurrentAnchors(1, step * static_cast<float>(users->size()));
    }
    // Later loads therefore clone an inactive template, which is why each clone is activated
    // explicitly.
    row->setActive(false);
}

} // namespace updraft
