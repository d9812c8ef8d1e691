#pragma once

#include "platform/core/Component.h"

namespace updraft {

class Animator;

// A button that plays its animation ("Start") when clicked.
class PlayButtomAnim : public Component {
public:
    Animator* buttonAnim = nullptr;

    void start() override;
    void playAnim();
};

} // namespace updraft
