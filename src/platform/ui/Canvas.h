#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace updraft {

class RectTransform;

// The root of an interface: everything below it is drawn after the world, in hierarchy
// order, and takes pointer input. An overlay canvas covers the screen and scales a
// 1080 × 1920 reference layout to it; a world-space canvas lives in the world like a sprite.
class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

    static constexpr Vec2 referenceResolution{1080, 1920};

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Higher orders draw later (on top) and take the pointer first.
    int sortingOrder = 0;
    // A canvas inside another is drawn as part of it, unless it overrides the sorting: then it
    // takes its own place among the top-level canvases by its sortingOrder (its layout and its
    // visibility still follow the canvas it sits in).
    bool overrideSorting = false;
    // A modal prompt: while one is shown it owns the screen, and views that float over the
    // screens (the promotion banner) step aside (UiSystem::modalShown).
    bool modal = false;
    // How an overlay canvas fits the reference to the screen: 0 matches the width,
    // 1 the height, values between blend the two (logarithmically).
    float matchWidthOrHeight = 0.5f;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // Screen pixels per reference unit (the canvas's scale; a nested canvas's is its outer one's).
    float scaleFactor() const;
    RectTransform& rectTransform() const;
    // Sizes and places an overlay canvas for a screen of `pixels`. Called by the interface system.
    void fitScreen(Vec2 pixels);
    // Which canvas a world point would hit first is decided by order, then creation.
    uint64_t creationIndex() const { return created; }

private:
    float scale = 1;
    uint64_t created = 0;
};

// Fades and locks a whole branch of the interface: alpha multiplies every element below,
// interactable false makes every control below refuse the pointer.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// The effective alpha and interactable state of an element, from the canvas groups above it.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState groupStateOf(const Component& element);

} // namespace updraft
