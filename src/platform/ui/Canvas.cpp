/*
 * Fits overlay canvases to the screen and combines the canvas groups that affect an element.
 * fitScreen() stores the scale that scaleFactor() reports, also for canvases nested inside.
 */
#include "Canvas.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <cmath>
#include <stdexcept>

namespace updraft {

namespace {
// Starts at 1, so a creationIndex() of 0 means awake() has not run.
uint64_t nextCanvasIndex = 1;
}

void Canvas::awake() {
    created = nextCanvasIndex++;
    if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>();
}

void Canvas::onEnable() { UiSystem::instance().addCanvas(*this); }

void Canvas::onDisable() { UiSystem::instance().removeCanvas(*this); }

float Canvas::scaleFactor() const {
    // Recursion ends at the outermost canvas; a nested canvas's own `scale` is ignored.
    for (Transform* parent = transform().parent(); parent; parent = parent->parent())
        if (auto* outer = parent->gameObject().getComponent<Canvas>()) return outer->scaleFactor();
    return scale;
}

RectTransform& Canvas::rectTransform() const {
    // awake() adds one; only removing it by hand leaves a canvas without.
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) throw std::logic_error("canvas \"" + gameObject().name() + "\" has no RectTransform");
    return *rt;
}

void Canvas::fitScreen(Vec2 pixels) {
    if (renderMode != RenderMode::ScreenSpaceOverlay) return;
    float widthScale = pixels.x / referenceResolution.x;
    float heightScale = pixels.y / referenceResolution.y;
    // With 2160 × 960 pixels and an even match, the scales 2 and 0.5 have logarithms 1 and -1,
    // which cancel to a scale of 1; a plain average would give 1.25.
    scale =
        std::pow(2.0f, std::log2(widthScale) * (1 - matchWidthOrHeight) + std::log2(heightScale) * matchWidthOrHeight);
    RectTransform& rt = rectTransform();
    // Size times scale gives the pixels back: 2160 × 3840 at scale 2 makes a 1080 × 1920 root.
    rt.setRootSize({pixels.x / scale, pixels.y / scale});
    rt.setPivot({0.5f, 0.5f});
    Transform& t = transform();
    Vec3 wantedPosition{pixels.x * 0.5f, pixels.y * 0.5f, 0};
    if (t.localPosition() != wantedPosition) t.setLocalPosition(wantedPosition);
    if (t.localScale() != Vec3{scale, scale, 1}) t.setLocalScale({scale, scale, 1});
    if (t.localRotation() != 0) t.setLocalRotation(0);
}

GroupState groupStateOf(const Component& element) {
    GroupState state;
    for (const Transform* t = &element.transform(); t; t = t->parent()) {
        // Disabled groups are skipped; two enabled ones at alpha 0.5 give 0.25.
        if (auto* group = t->gameObject().getComponent<CanvasGroup>(); group && group->enabled()) {
            state.alpha *= group->alpha;
            state.interactable = state.interactable && group->interactable;
            state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
        }
        // Checked after the group, so one on the canvas's own object still counts.
        if (t->gameObject().getComponent<Canvas>()) break;
    }
    return state;
}

} // namespace updraft
