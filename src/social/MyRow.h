#pragma once

#include "platform/core/Component.h"

namespace updraft {

class Canvas;
class LeaderBoardManager;
class RectTransform;

// Watches the player's own row inside the menu's list: while it is scrolled more than a row
// below the visible part the pinned copy shows; once its upper half reaches into view the
// copy hides. In between nothing changes, so the copy does not flicker at the edge.
class MyRow : public Component {
public:
    LeaderBoardManager* leaderboardManager = nullptr;
    RectTransform* viewPort = nullptr; // the list's visible rectangle, its pivot at its top
    Canvas* canvas = nullptr;

    void start() override;
    void update() override;

private:
    float viewPortHeight = 0;
    float botY = 0;
    RectTransform* m_rectTransform = nullptr;
};

} // namespace updraft
