#pragma once

#include "platform/core/Component.h"

#include <cstdint>
#include <string_view>

namespace updraft {

class Text;

// One row of the stand-alone leaderboard screen.
class RowTemplate : public Component {
public:
    Text* rank = nullptr;
    Text* userName = nullptr;
    Text* score = nullptr;

    // The rank reads "# 1".
    void setInfo(int32_t rankNumber, std::string_view name, std::string_view scoreText);
};

} // namespace updraft
