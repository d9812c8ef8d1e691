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
};

} // namespace updraft
