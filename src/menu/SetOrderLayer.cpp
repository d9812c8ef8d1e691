/*
 * Applies the sorting order once at start; an object without a renderer is left alone.
 */
#include "SetOrderLayer.h"

#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"

namespace updraft {

void SetOrderLayer::start() {
    if (auto* renderer = gameObject().getComponent<Renderer>()) renderer->setSortingOrder(sortingOder);
}

} // namespace updraft
