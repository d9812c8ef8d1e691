#pragma once

#include "platform/core/Component.h"

namespace updraft {

class GameObject;

// The deferred menu set-up of "Game3": at the end of the scene's first frame it shows the
// menu canvas and the balance, and makes the daily check: the first visit of a day opens the
// daily wheel, later visits show the cross-promotion banner. A revived run clears `execute`
// during its start, so none of this happens then.
class InitGameCanvas : public Component {
public:
    GameObject* gameCanvas = nullptr;
    // Set when the component starts; the run controller's start may clear it afterwards,
    // because the scene builder creates this component before the run controller.
    bool execute = false;

    void start() override;

private:
    void setUpMenu();
};

} // namespace updraft
