#pragma once

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

#include <memory>
#include <optional>
#include <vector>

namespace updraft {

class Canvas;
class DrawContext;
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
// cancels the click. The press still counts as the game's touch (input is never consumed), unless
// an overlay has taken the pointer (Input::setPointerTaken).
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

    // Places every element from its canvas down (done each frame; tests may call it).
    void layoutNow();
    // The raycast target under a screen point, or null.
    Graphic* raycast(Vec2 screen);
    // The control that would take a press at a screen point (it may be non-interactable).
    Selectable* selectableAt(Vec2 screen);
    // Is a modal canvas (Canvas::modal) shown?
    bool modalShown() const;
    // Did the press of this frame (or the one held) land on the interface?
    bool isPointerOverInterface() const { return pressOnInterface; }

    void setFocus(InputField* field);
    void clearFocus(InputField* field);
    InputField* focusedField() const;

    // Draws every canvas: the interface's render pass, after the world.
    void draw(DrawContext& context);
    // Draws into a painter (tests call it directly).
    void drawAll(UiPainter& painter);
    // The map from a canvas's world to screen pixels: identity for overlays, the main
    // camera's for a canvas in the world (nullopt when no camera shows it).
    static std::optional<Affine2> canvasToScreen(const Canvas& canvas);

private:
    void routePointer();
    // The top-level canvases from the first drawn (or, topFirst, the last), into `sorted`;
    // withOverrides adds the nested canvases that override their sorting.
    const std::vector<Canvas*>& sortedCanvases(bool topFirst, std::vector<Canvas*>& sorted, bool withOverrides = true);
    Graphic* raycastIn(class Transform& node, Vec2 point, bool insideMasks, bool isRoot);
    void drawTree(class Transform& node, UiPainter& painter, float alpha, bool isRoot);
    void layoutTree(RectTransform& node);

    std::vector<Canvas*> canvases;
    // The orders of this frame's passes, each kept for the next frame (no allocation).
    std::vector<Canvas*> layoutOrder, raycastOrder, drawOrder;
    Ref<Selectable> pressed;
    Ref<ScrollRect> pressScroll;
    Ref<InputField> focused;
    Vec2 pressPosition;
    bool dragStarted = false;
    bool pressOnInterface = false;
    std::unique_ptr<TextTextureCache> textTextures;
};

} // namespace updraft
