#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace updraft {

class BoardStatus;
class Button;
class LeaderBoardRow;
class RectTransform;
class VerticalLayoutGroup;
struct LeaderboardResponse;
struct LeaderboardUser;

// The main menu's leaderboard: the world's top 25 of this week or of all time, one row per
// player in the order the backend sends them. The player's own row is marked; a pinned copy
// of it waits below the list while the row itself is scrolled out of view (MyRow).
class LeaderBoardManager : public Component {
public:
    static constexpr const char* limit = "25";

    LeaderBoardRow* rowTemplate = nullptr;   // another player's row: the first child of content
    LeaderBoardRow* myRowTemplate = nullptr; // the player's own row, with a MyRow: the second child
    LeaderBoardRow* myRow = nullptr;         // the pinned copy, below the list
    RectTransform* content = nullptr;        // the list's scrolling content, a vertical layout
    RectTransform* scrollView = nullptr;
    Button* allTime = nullptr; // the two tab buttons
    Button* weekly = nullptr;
    BoardStatus* status = nullptr; // "no connection" with RETRY, or "no scores yet", in place of rows
    // The menu's loading panel (UiManager's setLoadingPanel); none: no indicator.
    std::function<void(bool)> setLoadingPanel;

    void start() override;

    // Bound to the tab buttons; tapping the tab already shown does nothing.
    void setLeaderboardWeekly();
    void setLeaderboardWorld();

    void success(const LeaderboardResponse& response);
    void failure(const std::string& message);

    // Called by MyRow.
    void myRawVisible();
    void myRawInVisible();

    // The status line's RETRY: loads the board shown again.
    void reload() { load(isWeekly); }

    bool showsWeekly() const { return isWeekly; }

private:
    void load(bool weeklyBoard);
    void resetLeaderboard();
    void setPlayers(const std::optional<std::vector<LeaderboardUser>>& users);
    void extendScrollView();
    void setScrollViewBack();
    void showLoading(bool shown);
    void highlight(Button* active);

    Vec2 scrollViewBottom;
    bool isWeekly = false;
};

} // namespace updraft
