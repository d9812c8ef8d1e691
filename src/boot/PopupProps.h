#pragma once

#include "platform/core/Component.h"

namespace updraft {

class Button;
class Image;
class Text;

// The parts of a pop-up that PopUpManager fills in, all set by the pop-up's template.
class PopupProps : public Component {
public:
    Image* Panel = nullptr; // the card behind the message and the buttons
    Text* status = nullptr; // the message
    Button* yes = nullptr;
    Button* no = nullptr;
    Text* yesText = nullptr;
    Text* noText = nullptr;
};

} // namespace updraft
