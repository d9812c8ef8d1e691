/*
 * Compares the row's height on screen with the bottom edge of the list, measured once in start(),
 * and tells the manager on each update which side it is on.
 */
#include "MyRow.h"

#include "LeaderBoardManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace updraft {

void MyRow::start() {
    m_rectTransform = getComponent<RectTransform>();
    if (!viewPort || !canvas) return;
    viewPortHeight = viewPort->rect().height * canvas->scaleFactor();
    botY = viewPort->transform().position().y - viewPortHeight;
}

void MyRow::update() {
    if (!leaderboardManager || !m_rectTransform || !canvas) return;
    const float y = transform().position().y;
    const float h = m_rectTransform->rect().height;
    const float s = canvas->scaleFactor();
    // With h = 120, s = 1 and botY = 180, the copy hides once y is above 120, when the row's top
    // edge enters the view, and shows once y is below 0. From 0 to 120 neither call is made.
    if (y + 0.5f * h * s > botY)
        leaderboardManager->myRawVisible();
    else if (y + 1.5f * h * s < botY)
        leaderboardManager->myRawInVisible();
}

} // namespace updraft
