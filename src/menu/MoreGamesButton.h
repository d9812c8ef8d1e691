#pragma once

#include "platform/core/Component.h"

#include <string>

namespace updraft {

class Button;

// A button that opens a store page of the maker's other games.
class MoreGamesButton : public Component {
public:
    Button* myButton = nullptr;
    std::string link;

    void start() override;
    void goToLink();

    // The store page of the maker's games for the platform the game runs on.
    static std::string platformLink();
};

} // namespace updraft
