#pragma once

#include "platform/core/Component.h"

#include <string_view>

namespace updraft {

class Text;

// One row of the menu's leaderboard: rank, name and score.
class LeaderBoardRow : public Component {
public:
    Text* rank = nullptr;
    Text* playerName = nullptr;
    Text* score = nullptr;

    void init(std::string_view rankText, std::string_view name, std::string_view scoreText);
};

} // namespace updraft
