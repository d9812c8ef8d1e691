/*
 * Loads a board on each request and places its rows by hand instead of through a layout. load()
 * clears the list, opens the "Loading" pop-up and asks GameService; success() and failure() both
 * close the pop-up, and success() goes on to setPlayers(). start() has to run first, since it
 * converts rowDistance to the real screen before any row is placed.
 */
#include "LeaderboardManager.h"

#include "RowTemplate.h"

#include "backend/GameService.h"
#include "backend/LeaderboardRecords.h"
#include "backend/ServerComponent.h"
#include "boot/PopUpManager.h"
#include "localisation/LanguageManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Prefabs.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

#include <cmath>
#include <vector>

namespace updraft {

void LeaderboardManager::start() {
    ratio = 1080.0f / Input::screenSize().x;
    // The field is overwritten with its scaled value, so this may run only once. On a screen 540
    // wide ratio is 2, and a distance of 140 becomes 70.
    rowDistance = rowDistance / ratio;
    if (row) rowHeight = row->getComponent<RectTransform>()->rect().height * ratio;
    setLeaderboardWeekly();
}

void LeaderboardManager::load(const char* type) {
    resetLeaderboard();
    if (PopUpManager::Instance)
        PopUpManager::Instance->show(LanguageManager::text("popup.loadingShort", "Loading"), false, "YES", "NO",
                                     nullptr, nullptr);
    GameService::getScores(
        "single", type, "world", "25", [this](const LeaderboardResponse& response) { success(response); },
        [this](const std::string& message) { failure(message); });
}

void LeaderboardManager::resetLeaderboard() {
    ServerComponent::Instance().stopAll();
    if (!contentPanel) return;
    // The ScrollRect sits two levels above the content; position 1 is its top, so a new board
    // starts at the first row.
    if (Transform* view = contentPanel->transform().parent() ? contentPanel->transform().parent()->parent() : nullptr)
        if (auto* scroll = view->gameObject().getComponent<ScrollRect>()) scroll->setVerticalNormalizedPosition(1);
    std::vector<Transform*> rows;
    // Children 0 and 1 are kept; only the rows after them are removed.
    for (size_t i = 2; i < contentPanel->transform().childCount(); ++i)
        rows.push_back(&contentPanel->transform().child(i));
    for (Transform* r : rows) {
        r->gameObject().setActive(false);
        destroy(r->gameObject());
    }
}

void LeaderboardManager::success(const LeaderboardResponse& response) {
    if (PopUpManager::Instance) PopUpManager::Instance->hide();
    if (response.data) setPlayers(response.data->users);
}

void LeaderboardManager::failure(const std::string&) {
    if (PopUpManager::Instance) PopUpManager::Instance->hide();
}

void LeaderboardManager::setPlayers(const std::optional<std::vector<LeaderboardUser>>& users) {
    if (!users || !contentPanel || !row || !myRow) return;
    std::vector<RectTransform*> made;
    for (size_t i = 0; i < users->size(); ++i) {
        const LeaderboardUser& user = (*users)[i];
        GameObject& original = user.isCurrentUser ? *myRow : *row;
        GameObject& clone = Prefabs::clone(original, &contentPanel->transform());
        auto* placed = clone.getComponent<RectTransform>();
        const Vec2 at = original.getComponent<RectTransform>()->anchoredPosition();
        // Each row lies i distances below its template's own place: with the template at -70 and a
        // distance of 140, the third row (i = 2) lands at -350. Both templates need a
        // RectTransform.
        placed->setAnchoredPosition({at.x, at.y - rowDistance * static_cast<float>(i)});
        clone.transform().setLocalRotation(0);
        contentPanel->setSizeWithCurrentAnchors(1, contentPanel->rect().height + rowHeight * ratio);
        clone.setActive(true);
        if (auto* info = clone.getComponent<RowTemplate>())
            info->setInfo(static_cast<int32_t>(i + 1), user.name, user.score);
        made.push_back(placed);
    }
    // The final height comes from the step between the first two rows, which replaces the height
    // built up in the loop: a step of 70 and 25 users give 1750. With fewer than two rows there is
    // no step to measure.
    if (made.size() >= 2) {
        const float step = std::fabs(made[1]->anchoredPosition().y - made[0]->anchoredPosition().y);
        contentPanel->setSizeWithCurrentAnchors(1, step * static_cast<float>(users->size()));
    }
    // The template can be hidden here and still serve the next load, because each clone is
    // switched on explicitly.
    row->setActive(false);
}

} // namespace updraft
