#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

#include <memory>
#include <vector>

namespace updraft {

class Camera;
class DrawContext;

// How one camera maps the world onto the screen, for renderers drawing in its world pass.
struct WorldView {
    const Camera* camera = nullptr;
    Rect world;  // what the camera sees, in world units
    Rect screen; // where it goes, in screen pixels (origin lower-left)
    float pixelsPerUnit = 1;

    Vec2 toScreen(Vec2 p) const {
        return {screen.x + (p.x - world.x) * pixelsPerUnit, screen.y + (p.y - world.y) * pixelsPerUnit};
    }
    static WorldView of(const Camera& camera);
};

// True when two rectangles share any area or edge.
inline bool overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Base of everything drawn in the world pass: sprites, world text, particles, trails.
// The world pass draws renderers by ascending sorting order, then from far to near (larger
// z first), then oldest first. While its object is active and it is enabled a renderer
// takes part; each frame the render system checks whether any camera sees its bounds and
// tells the components of its object when that changes (onBecameVisible when a camera
// starts seeing it, onBecameInvisible when no camera does any more or it is disabled).
class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    int sortingOrder() const { return order; }
    void setSortingOrder(int value) { order = value; }
    // The shared material (may be null: untinted, ordinary blending).
    const std::shared_ptr<Material>& material() const { return sharedMaterial; }
    void setMaterial(std::shared_ptr<Material> material) { sharedMaterial = std::move(material); }
    // Seen by a camera in the last frame rendered.
    bool isVisible() const { return visible; }

    // The world rectangle around everything it draws now.
    virtual Rect worldBounds() const = 0;
    // Draws itself into the world pass of one camera.
    virtual void draw(DrawContext& context, const WorldView& view) = 0;
    // The screen pixels that draw() paints fully opaque (DrawContext::opaqueArea); empty by
    // default. Under pictures that cover the screen the world pass need not clear it.
    virtual PixelRect opaqueArea(const DrawContext& context, const WorldView& view) const;

    // The material's tint (white without one) and blend mode.
    Color materialTint() const { return sharedMaterial ? sharedMaterial->tint() : Color::white(); }
    BlendMode blendMode() const { return sharedMaterial ? sharedMaterial->blendMode() : BlendMode::Alpha; }

    // Subclasses that override these must call them.
    void onEnable() override;
    void onDisable() override;

    // Enabled renderers on active objects, oldest first.
    static const std::vector<Renderer*>& enabledRenderers();
    // Order of creation, the last tie-breaker of the draw order.
    uint64_t serial() const { return serialNumber; }

private:
    friend class RenderSystem;
    void setVisible(bool value);

    int order = 0;
    std::shared_ptr<Material> sharedMaterial;
    bool visible = false;
    bool listed = false;
    bool drawFailed = false;
    uint64_t serialNumber;
};

} // namespace updraft
