/*
 * Keeps the registered canvases and takes them through layout, pointer routing and drawing.
 * beginFrame lays out before it routes, so a press is tested against rectangles placed in the same
 * frame; draw, run as a render pass, lays out again before painting. Each stage gets its canvases
 * from sortedCanvases and recurses through child transforms, and hit testing visits canvases and
 * children in the reverse of drawing order so that what lies on top wins. What a press landed on
 * is held in pressed and pressScroll from the press until the release, and routePointer decides
 * between click and scroll from them.
 */
#include "UiSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TextTextureCache.h"
#include "platform/ui/UiPainter.h"

#include <algorithm>

namespace updraft {

namespace {
constexpr const char* passName = "interface";
// The canvas a canvas sits in, or null for a top-level one.
const Canvas* enclosingCanvas(const Canvas& canvas) {
    // The search starts at the parent, so a canvas is not reported as its own enclosure.
    for (Transform* parent = canvas.transform().parent(); parent; parent = parent->parent())
        if (auto* outer = parent->gameObject().getComponent<Canvas>()) return outer;
    return nullptr;
}
// The top-level canvas a canvas is drawn under (itself when top-level).
const Canvas& outermostCanvas(const Canvas& canvas) {
    const Canvas* at = &canvas;
    while (const Canvas* outer = enclosingCanvas(*at)) at = outer;
    return *at;
}
// A canvas that overrides its sorting and sits in another is drawn and hit on its own pass.
bool drawnOnItsOwn(const GameObject& object) {
    // A top-level canvas gives false even with overrideSorting set: there is no outer tree that
    // would have to skip it.
    auto* canvas = object.getComponent<Canvas>();
    return canvas && canvas->overrideSorting && enclosingCanvas(*canvas);
}
} // namespace

UiSystem::UiSystem() {
    // The callback captures this, so the pass must not outlive the system; the destructor removes
    // it by the same name.
    RenderSystem::addPass(passName, RenderSystem::uiPassOrder, [this](DrawContext& context) { draw(context); });
}

UiSystem::~UiSystem() { RenderSystem::removePass(passName); }

std::optional<Affine2> UiSystem::canvasToScreen(const Canvas& canvas) {
    // The mode is read from the outermost canvas, so a nested canvas follows its root whatever its
    // own renderMode says.
    if (outermostCanvas(canvas).renderMode != Canvas::RenderMode::WorldSpace) return Affine2{};
    Camera* camera = Camera::main();
    if (!camera) return std::nullopt;
    // An orthographic camera maps the world affinely: three points fix the map.
    Vec3 origin = camera->worldToScreenPoint({0, 0, 0});
    Vec3 x = camera->worldToScreenPoint({1, 0, 0});
    Vec3 y = camera->worldToScreenPoint({0, 1, 0});
    Affine2 map;
    // The images of the unit steps, less the origin's image, are the map's columns. With the
    // origin at (400, 300) and 50 pixels per unit, a and d are 50, b and c are 0, and the world
    // point (2, 1) lands on (500, 350).
    map.a = x.x - origin.x;
    map.b = x.y - origin.y;
    map.c = y.x - origin.x;
    map.d = y.y - origin.y;
    map.tx = origin.x;
    map.ty = origin.y;
    return map;
}

UiSystem& UiSystem::instance() { return Engine::current().ownedSystem<UiSystem>(); }

bool UiSystem::exists() { return Engine::exists(); }

void UiSystem::addCanvas(Canvas& canvas) {
    // Adding a canvas twice leaves one entry; a second would have it laid out and drawn twice. The
    // list holds plain pointers and owns nothing, so a canvas has to be removed before it is
    // destroyed.
    if (std::find(canvases.begin(), canvases.end(), &canvas) == canvases.end()) canvases.push_back(&canvas);
}

void UiSystem::removeCanvas(Canvas& canvas) { std::erase(canvases, &canvas); }

// The result is the caller's own buffer. Layout, raycast and drawing pass different ones, so a
// raycast made while canvases are being drawn does not rewrite the list being walked.
const std::vector<Canvas*>& UiSystem::sortedCanvases(bool topFirst, std::vector<Canvas*>& sorted, bool withOverrides) {
    sorted.clear();
    for (Canvas* c : canvases) {
        // A canvas inside another is drawn as part of it, unless it overrides the sorting.
        bool nested = enclosingCanvas(*c) != nullptr;
        if ((!nested || (withOverrides && c->overrideSorting)) && c->isActiveAndEnabled()) sorted.push_back(c);
    }
    // Creation indices differ, so a plain sort gives the stable order without a buffer.
    std::sort(sorted.begin(), sorted.end(), [](Canvas* a, Canvas* b) {
        // Canvases created as 1, 2, 3 with sorting orders 0, 5, 0 come out as 1, 3, 2, and with
        // topFirst as 2, 3, 1.
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->creationIndex() < b->creationIndex();
    });
    if (topFirst) std::reverse(sorted.begin(), sorted.end());
    return sorted;
}

bool UiSystem::modalShown() const {
    return std::any_of(canvases.begin(), canvases.end(), [](Canvas* c) { return c->modal && c->isActiveAndEnabled(); });
}

void UiSystem::layoutTree(RectTransform& node) {
    // Parents go before children: the group arranges its children first, then each child applies
    // its layout, and only then are its own children visited. A child without a RectTransform ends
    // the descent, so nothing below it is placed.
    if (auto* group = node.gameObject().getComponent<LayoutGroup>(); group && group->isActiveAndEnabled())
        group->arrangeChildren();
    for (Transform* child : node.transform().children()) {
        if (!child->gameObject().activeSelf()) continue;
        if (auto* rt = child->gameObject().getComponent<RectTransform>()) {
            rt->applyLayout();
            layoutTree(*rt);
        }
    }
}

void UiSystem::layoutNow() {
    Vec2 screen = Input::screenSize();
    // A canvas that overrides its sorting is laid out in the canvas it sits in.
    for (Canvas* c : sortedCanvases(false, layoutOrder, false)) {
        // The canvas is fitted first because layoutTree places only what lies below the node it is
        // given.
        c->fitScreen(screen);
        layoutTree(c->rectTransform());
    }
}

// Depth-first search for the top graphic at a point in the canvas's world space. insideMasks is
// passed by value: a mask that misses the point rules out its own object and subtree, while
// siblings keep their state.
Graphic* UiSystem::raycastIn(Transform& node, Vec2 point, bool insideMasks, bool isRoot) {
    GameObject& object = node.gameObject();
    if (!object.activeInHierarchy()) return nullptr;
    // The root is exempt, or a canvas with its own pass would reject itself when that pass starts.
    if (!isRoot && drawnOnItsOwn(object)) return nullptr;
    if (auto* mask = object.getComponent<RectMask>(); mask && mask->enabled())
        if (auto* rt = object.getComponent<RectTransform>(); rt && !rt->containsWorldPoint(point)) insideMasks = false;
    // Children are drawn after their parent, so they are hit first; the last child first.
    const auto& children = node.children();
    // The index is tested before it is lowered, so three children are visited as 2, 1, 0 and an
    // empty list ends at once without wrapping the unsigned counter.
    for (size_t i = children.size(); i-- > 0;)
        if (Graphic* hit = raycastIn(*children[i], point, insideMasks, false)) return hit;
    if (!insideMasks) return nullptr;
    for (auto& component : object.components()) {
        auto* graphic = dynamic_cast<Graphic*>(component.get());
        if (!graphic || !graphic->enabled() || !graphic->raycastTarget) continue;
        if (!groupStateOf(*graphic).blocksRaycasts) continue;
        if (graphic->rectTransform().containsWorldPoint(point)) return graphic;
    }
    return nullptr;
}

Graphic* UiSystem::raycast(Vec2 screen) {
    for (Canvas* c : sortedCanvases(true, raycastOrder)) {
        Vec2 point = screen;
        if (outermostCanvas(*c).renderMode == Canvas::RenderMode::WorldSpace) {
            auto map = canvasToScreen(*c);
            if (!map) continue;
            // Elements of a world canvas are tested in world units, so the screen point goes back
            // through the inverse map: at 50 pixels per unit with the origin at (400, 300), (500,
            // 350) becomes (2, 1).
            point = map->inverse().apply({screen.x, screen.y, 0}).xy();
        }
        if (Graphic* hit = raycastIn(c->transform(), point, true, true)) return hit;
    }
    return nullptr;
}

Selectable* UiSystem::selectableAt(Vec2 screen) {
    Graphic* hit = raycast(screen);
    if (!hit) return nullptr;
    // The climb starts at the graphic's own object and passes over disabled controls. The nearest
    // canvas is still searched before the loop stops there, so a control outside that canvas is
    // not found.
    for (Transform* t = &hit->transform(); t; t = t->parent()) {
        for (auto& component : t->gameObject().components())
            if (auto* s = dynamic_cast<Selectable*>(component.get()); s && s->enabled()) return s;
        if (t->gameObject().getComponent<Canvas>()) break;
    }
    return nullptr;
}

namespace {
// Unlike selectableAt, this climbs past canvases, so a nested canvas still scrolls the view around
// it. A null hit gives null.
ScrollRect* scrollAbove(Graphic* hit) {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (auto* s = t->gameObject().getComponent<ScrollRect>(); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}
} // namespace

void UiSystem::routePointer() {
    Vec2 position = Input::pointerPosition();
    if (Input::interfacePointerDown()) {
        Graphic* hit = raycast(position);
        pressOnInterface = hit != nullptr;
        Selectable* target = selectableAt(position);
        // The old field loses focus before the new target hears of the press. Pressing the focused
        // field keeps it active; pressing anywhere else, even on nothing, ends the input.
        if (InputField* field = focused.get(); field && static_cast<Selectable*>(field) != target)
            field->deactivateInputField();
        pressed = nullptr;
        // Remembered even when no control was hit, so a drag that starts on a plain graphic can
        // scroll.
        pressScroll = scrollAbove(hit);
        pressPosition = position;
        dragStarted = false;
        // A control that is not interactable leaves pressed null, so it gets no drag, cancel or
        // release either.
        if (target && target->isInteractableNow()) {
            pressed = target;
            target->pressed = true;
            Engine::safeCall(*target, "pointerDown", [&] { target->pointerDown(position); });
        }
    } else if (Input::interfacePointerHeld()) {
        // The distance must exceed the threshold: a move of (7, 9), about 11.4 pixels, is still a
        // click, while (9, 9), about 12.7, starts a drag.
        if (!dragStarted && Vec2::distance(position, pressPosition) > dragThresholdPixels) {
            dragStarted = true;
            Selectable* target = pressed.get();
            if (target && target->takesDrags()) {
                // The control keeps the drag (a slider).
            } else if (ScrollRect* scroll = pressScroll.get()) {
                if (target) {
                    target->pressed = false;
                    Engine::safeCall(*target, "pointerCancel", [&] { target->pointerCancel(); });
                    // With pressed cleared, the release below no longer reaches the control, so it
                    // sees a cancel and not a click.
                    pressed = nullptr;
                }
                // Begins at the press position, and the block below passes the current one in the
                // same frame, so the distance spent reaching the threshold is reported to the
                // scroll view too.
                scroll->beginDrag(pressPosition);
            }
        }
        if (dragStarted) {
            if (Selectable* target = pressed.get(); target && target->takesDrags())
                Engine::safeCall(*target, "pointerDrag", [&] { target->pointerDrag(position); });
            else if (ScrollRect* scroll = pressScroll.get(); scroll && scroll->isDragging())
                scroll->drag(position);
        }
    }
    // Tested apart from the press, so a press and release reported in one frame are both handled.
    if (Input::interfacePointerUp()) {
        if (Selectable* target = pressed.get()) {
            target->pressed = false;
            bool over = selectableAt(position) == target;
            Engine::safeCall(*target, "pointerUp", [&] { target->pointerUp(position, over); });
        }
        if (ScrollRect* scroll = pressScroll.get(); scroll && scroll->isDragging()) scroll->endDrag();
        pressed = nullptr;
        pressScroll = nullptr;
    }
    if (float wheel = Input::wheelDelta(); wheel != 0)
        if (ScrollRect* scroll = scrollAbove(raycast(position))) scroll->scrollWheel(wheel);
}

void UiSystem::beginFrame() {
    layoutNow();
    routePointer();
}

void UiSystem::setFocus(InputField* field) {
    // The old field is deactivated before focused changes, so a clearFocus it makes meanwhile
    // cannot wipe out the new field.
    if (InputField* current = focused.get(); current && current != field) current->deactivateInputField();
    focused = field;
}

void UiSystem::clearFocus(InputField* field) {
    // Only the holder can give focus up; a late call from an earlier field leaves the current one
    // alone.
    if (focused.get() == field) focused = nullptr;
}

InputField* UiSystem::focusedField() const { return focused.get(); }

void UiSystem::drawTree(Transform& node, UiPainter& painter, float alpha, bool isRoot) {
    GameObject& object = node.gameObject();
    if (!object.activeSelf()) return;
    if (!isRoot && drawnOnItsOwn(object)) return;
    // Group alphas multiply down the tree: 0.5 inside 0.5 draws at 0.25. A product of 0.001 or
    // less skips the whole subtree.
    if (auto* group = object.getComponent<CanvasGroup>(); group && group->enabled()) alpha *= group->alpha;
    if (alpha <= 0.001f) return;
    for (auto& component : object.components())
        if (auto* graphic = dynamic_cast<Graphic*>(component.get()); graphic && graphic->enabled())
            Engine::safeCall(*graphic, "draw", [&] { graphic->draw(painter, alpha); });
    // The clip is pushed after the object's own graphics, so it limits only the children. It is
    // the upright box around the corners: a square of side 100 turned by 45 degrees clips to a box
    // about 141 wide.
    auto* mask = object.getComponent<RectMask>();
    bool clipping = false;
    if (mask && mask->enabled()) {
        auto corners = object.getComponent<RectTransform>()->worldCorners();
        float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
        for (auto& p : corners) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        painter.pushClip({x0, y0, x1 - x0, y1 - y0});
        clipping = true;
    }
    for (Transform* child : node.children()) drawTree(*child, painter, alpha, false);
    // Must match the push above, or the clip would carry over to the siblings drawn next.
    if (clipping) painter.popClip();
}

void UiSystem::drawAll(UiPainter& painter) {
    layoutNow();
    for (Canvas* c : sortedCanvases(false, drawOrder)) {
        auto map = canvasToScreen(*c);
        if (!map) continue;
        // Set before the tree is drawn, since elements and mask clips are handed over in the
        // canvas's world coordinates.
        painter.setView(*map);
        drawTree(c->transform(), painter, 1, true);
    }
    painter.setView(Affine2{});
}

void UiSystem::draw(DrawContext& context) {
    SDL_Renderer* renderer = context.sdlRenderer();
    // SDL textures belong to the renderer that made them, so a different renderer needs a fresh
    // cache.
    if (!textTextures || textTextures->target() != renderer)
        textTextures = std::make_unique<TextTextureCache>(renderer);
    UiPainter painter(renderer, context.pixelSize(), textTextures.get());
    drawAll(painter);
    textTextures->endFrame();
    context.setClip(std::nullopt);
}

} // namespace updraft
