#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <optional>
#include <vector>

namespace updraft {

// An orthographic 2D camera looking down the z axis from its object's position. It draws
// the world pass into its viewport, clearing it with its background colour first.
//
// Three spaces: world units; viewport (0..1 across the camera's view, from its lower-left
// corner); screen pixels (origin at the lower-left corner of the screen, as Input reports).
// The screen is Input::screenSize(), which the platform keeps equal to the display's size.
class Camera : public Component {
public:
    // The main camera: the first enabled camera on an active object tagged "MainCamera", or
    // else the first enabled camera; null when there is none.
    static Camera* main();
    // Enabled cameras on active objects, in the order they are drawn (by depth, then age).
    static std::vector<Camera*> allCameras();
    // The same into a list the caller keeps, so that a frame's drawing allocates nothing.
    static void allCameras(std::vector<Camera*>& out);

    // Half the view's height in world units.
    float orthographicSize() const { return size; }
    void setOrthographicSize(float halfHeight) { size = halfHeight; }
    // The clear colour.
    Color backgroundColor() const { return background; }
    void setBackgroundColor(Color color) { background = color; }
    // The colour the bars beside a portrait play area lean on: the clear colour unless the
    // world draws a sky of another colour over it (a dark night sky over a light clear colour).
    Color surroundColor() const { return surround.value_or(background); }
    void setSurroundColor(std::optional<Color> color) { surround = color; }
    bool clearsBackground() const { return clears; }
    void setClearsBackground(bool value) { clears = value; }
    // The part of the screen drawn into, in screen fractions (default: the whole screen).
    Rect viewport() const { return viewportRect; }
    void setViewport(Rect rect) { viewportRect = rect; }
    // Cameras draw from the lowest depth up.
    int depth() const { return drawDepth; }
    void setDepth(int value) { drawDepth = value; }

    // Width over height of the view.
    float aspect() const;
    // Screen pixels per world unit.
    float pixelsPerUnit() const;
    // The world rectangle the camera sees.
    Rect viewBounds() const;
    // The camera's viewport in screen pixels.
    Rect pixelRect() const;

    // z carries through: world z minus the camera's z, and back.
    Vec3 worldToViewportPoint(Vec3 world) const;
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    Vec3 worldToScreenPoint(Vec3 world) const;
    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec3 screenToViewportPoint(Vec3 screen) const;
    Vec3 viewportToScreenPoint(Vec3 viewport) const;

    void onEnable() override;
    void onDisable() override;
    ~Camera() override;

private:
    float size = 5;
    Color background = Color::fromHex(0x000E3F);
    std::optional<Color> surround;
    bool clears = true;
    Rect viewportRect{0, 0, 1, 1};
    int drawDepth = 0;
    bool listed = false;
};

} // namespace updraft
