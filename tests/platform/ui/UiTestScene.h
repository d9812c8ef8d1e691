#pragma once

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineHarness.h"

namespace updraft::test {

// A harness with an overlay canvas on a 1080 × 1920 screen (one canvas unit per pixel).
struct UiFixture {
    EngineHarness h;
    GameObject& canvasObject = makeCanvas();
    Canvas& canvas = *canvasObject.getComponent<Canvas>();

    static GameObject& makeCanvas(Vec2 screen = {1080, 1920}) {
        Input::setScreenSize(screen);
        auto& object = GameObject::create("Canvas");
        object.addComponent<RectTransform>();
        object.addComponent<Canvas>();
        return object;
    }

    // An element under `parent` with its rectangle given by anchors, pivot, position and size.
    template <class... Components>
    GameObject& element(const char* name, Transform& parent, Vec2 anchoredPosition, Vec2 size,
                        Vec2 anchor = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
        auto& object = GameObject::create(name, &parent);
        auto& rt = object.addComponent<RectTransform>();
        rt.setAnchors(anchor, anchor);
        rt.setPivot(pivot);
        rt.setSizeDelta(size);
        rt.setAnchoredPosition(anchoredPosition);
        (object.addComponent<Components>(), ...);
        return object;
    }

    void layout() { UiSystem::instance().layoutNow(); }
};

} // namespace updraft::test
