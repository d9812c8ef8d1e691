#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace updraft {

class Camera;
class Canvas;
class Text;

// Makes the links of the rich text on its object clickable: "id_1" opens the terms of service,
// "id_2" the privacy policy.
class HyperLinkHandler : public Component {
public:
    Text* linkText = nullptr;
    Canvas* canvas = nullptr;
    Camera* camera = nullptr; // none while the canvas is drawn over the screen

    void awake() override;
    // A click is a release of the pointer over the text.
    void update() override;
    void pointerClick(Vec2 screenPosition);
};

} // namespace updraft
