#pragma once

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

#include <functional>
#include <memory>
#include <vector>

namespace updraft {

class Canvas;
class Graphic;
class InputField;
class RectTransform;
class ScrollRect;
class Selectable;
class TextTextureCache;
class UiPainter;

// Lays out, routes the pointer to and draws every canvas. One per engine.
//
// Pointer routing: the top-most raycast target under a press (highest canvas order, then the
// element drawn last) decides; the nearest control above it takes the press, and a release
// over the same control clicks it. Controls that are not interactable, or under a canvas group
// that is not, take nothing. A drag past a few pixels goes to the enclosing scroll view and
// cancels the click. The press still counts as the game's touch: input is never consumed.
class UiSystem : public EngineSystem {
public:
    static constexpr float dragThresholdPixels = 12;

    UiSystem();
    ~UiSystem() override;

    static UiSystem& instance();
    static bool exists();

    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);

    void beginFrame() override;
    void render() override;
    int renderOrder() const override { return 100; }

    // Places every element from its canvas down (done each frame; tests may call it).
    void layoutNow();
    // The raycast target under a screen point, or null.
    Graphic* raycast(Vec2 screen);
    // The control that would take a press at a screen point (it may be non-interactable).
    Selectable* selectableAt(Vec2 screen);
    // Did the press of this frame (or the one held) land on the interface?
    bool isPointerOverInterface() const { return pressOnInterface; }

    void setFocus(InputField* field);
    void clearFocus(InputField* field);
    InputField* focusedField() const;

    // Maps world points to screen points for world-space canvases (set by the renderer).
    std::function<Vec2(Vec3)> worldToScreen;
    std::function<Vec3(Vec2)> screenToWorld;

    // Draws into a renderer (tests and the gallery call it directly).
    void drawAll(UiPainter& painter);

private:
    void routePointer();
    std::vector<Canvas*> sortedCanvases(bool topFirst);
    Graphic* raycastIn(class Transform& node, Vec2 point, bool insideMasks);
    void drawTree(class Transform& node, UiPainter& painter, float alpha);
    void layoutTree(RectTransform& node);

    std::vector<Canvas*> canvases;
    Ref<Selectable> pressed;
    Ref<ScrollRect> pressScroll;
    Ref<InputField> focused;
    Vec2 pressPosition;
    bool dragStarted = false;
    bool pressOnInterface = false;
    std::unique_ptr<TextTextureCache> textTextures;
};

} // namespace updraft
