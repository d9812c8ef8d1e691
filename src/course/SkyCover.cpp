/*
 * Each late update widens the sections' skies when the view has outgrown them, then tints the
 * surround with the sky of the first section whose vertical bounds hold the camera's height.
 */
#include "SkyCover.h"

#include "course/SectionLook.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace updraft {

void SkyCover::lateUpdate() {
    Camera* camera = gameObject().getComponent<Camera>();
    if (!camera) return;
    const float needed = camera->viewBounds().width + margin;
    // The width only grows, so a narrower window changes nothing; the small slack keeps rounding
    // from widening the sections again.
    if (needed > width + 1e-3f) {
        width = needed;
        for (SectionLook* section : sections)
            if (section) section->coverWidth(width);
    }
    const float height = transform().position().y;
    for (const SectionLook* section : sections) {
        if (!section || !section->sky) continue;
        Rect bounds = section->sky->worldBounds();
        if (height < bounds.y || height > bounds.y + bounds.height) continue;
        camera->setSurroundColor(section->skyColor());
        return;
    }
    camera->setSurroundColor(std::nullopt);
}

} // namespace updraft
