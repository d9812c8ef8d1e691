/*
 * Slides and fades a list of controls out in leaveSeconds. leave() records where each control
 * stands and stops its touches; update() advances the clock, and apply() places each control from
 * its record instead of from its last position.
 */
#include "MenuExit.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace updraft {

void MenuExit::leave() {
    if (started) return;
    started = true;
    elapsed = 0;
    starts.clear();
    // A control without a rectangle still gets an empty record, so that starts and leaving keep
    // the same indices.
    for (const Leaving& item : leaving) {
        Start s;
        if (item.rect) {
            s.position = item.rect->anchoredPosition();
            GameObject& object = item.rect->gameObject();
            s.group = object.getComponent<CanvasGroup>();
            if (!s.group) s.group = &object.addComponent<CanvasGroup>();
            s.group->interactable = false;
            s.group->blocksRaycasts = false;
        }
        starts.push_back(s);
    }
    apply(0);
}

void MenuExit::update() {
    if (!started || elapsed >= leaveSeconds) return;
    // The cap makes the last step land on exactly 1: full offset, alpha 0.
    elapsed = std::min(leaveSeconds, elapsed + static_cast<float>(Time::unscaledDeltaTime()));
    apply(elapsed / leaveSeconds);
}

void MenuExit::apply(float t) {
    // Halfway, at 0.15 s, t is 0.5: a quarter of the offset is covered and alpha is 0.5.
    float eased = t * t; // slow off the mark, quick out of sight
    for (size_t i = 0; i < leaving.size() && i < starts.size(); ++i) {
        if (!leaving[i].rect) continue;
        leaving[i].rect->setAnchoredPosition(starts[i].position + leaving[i].offset * eased);
        if (starts[i].group) starts[i].group->alpha = 1 - t;
    }
}

} // namespace updraft
