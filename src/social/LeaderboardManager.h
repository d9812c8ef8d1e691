#pragma once

#include "platform/core/Component.h"

#include <optional>
#include <string>
#include <vector>

namespace updraft {

class BoardStatus;
class GameObject;
class RectTransform;
struct LeaderboardResponse;
struct LeaderboardUser;

// The stand-alone leaderboard screen ("Leaderboard"): the same boards as the menu's, with a
// "Loading" pop-up while a board loads and rows placed at a fixed distance. Every tap reloads.
class LeaderboardManager : public Component {
public:
    RectTransform* contentPanel = nullptr; // the list's content, two levels below the scroll view
    GameObject* row = nullptr;             // template of another player's row
    GameObject* myRow = nullptr;           // template of the player's own row
    float rowDistance = 140;               // scene: between rows, in canvas units
    BoardStatus* status = nullptr;         // "no connection" with RETRY, or "no scores yet", in place of rows

    void start() override;

    void setLeaderboardWeekly() { load("weekly"); }
    void setLeaderboardWorld() { load("total"); }
    // The status line's RETRY: loads the board shown again.
    void reload() { load(shownType); }

    void success(const LeaderboardResponse& response);
    void failure(const std::string& message);

    float screenRatio() const { return ratio; }

private:
    void load(const char* type);
    void resetLeaderboard();
    void setPlayers(const std::optional<std::vector<LeaderboardUser>>& users);

    const char* shownType = "weekly";
    float ratio = 1;
    float rowHeight = 0;
};

} // namespace updraft
