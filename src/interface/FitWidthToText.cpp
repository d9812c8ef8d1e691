/*
 * Measures the label on start and again on every update, so a changed text widens or narrows the
 * pill without any call from outside.
 */
#include "FitWidthToText.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace updraft {

void FitWidthToText::awake() { rect = gameObject().getComponent<RectTransform>(); }

void FitWidthToText::start() { fit(); }

void FitWidthToText::update() { fit(); }

void FitWidthToText::fit() {
    if (!rect || !text) return;
    // A text 87.3 wide with padding 20 gives 88 + 40 = 128.
    float width = std::max(minWidth, std::ceil(text->preferredSize().x) + 2 * padding);
    Vec2 size = rect->sizeDelta();
    if (std::fabs(size.x - width) >= 0.5f) rect->setSizeDelta({width, size.y});
}

} // namespace updraft
