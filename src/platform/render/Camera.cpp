/*
 * Keeps a shared list of the enabled cameras, from which the main camera and the drawing order are
 * picked, and converts points between world, viewport and screen space. The conversions rest on
 * two rectangles, the world area seen and the pixels drawn into, both worked out afresh on each
 * call from the transform, the size and the screen.
 */
#include "Camera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"

#include <algorithm>

namespace updraft {
namespace {

std::vector<Camera*>& enabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

} // namespace

// Returns at the first tagged camera, remembering the first untagged one as the fallback. Cameras
// being destroyed can still be in the list and are skipped.
Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : enabledCameras()) {
        if (c->isBeingDestroyed()) continue;
        if (c->gameObject().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> list;
    allCameras(list);
    return list;
}

void Camera::allCameras(std::vector<Camera*>& out) {
    out.clear();
    // Insertion by depth keeps equal depths in the order they were enabled (and, unlike a
    // stable sort, needs no buffer).
    for (Camera* c : enabledCameras()) {
        if (c->isBeingDestroyed()) continue;
        // upper_bound gives the place after all cameras of the same depth: depths 1, 0, 1 enabled
        // in that order come out as 0, then the two 1s, oldest first.
        auto at = std::upper_bound(out.begin(), out.end(), c->depth(),
                                   [](int depth, const Camera* other) { return depth < other->depth(); });
        out.insert(at, c);
    }
}

void Camera::onEnable() {
    // `listed` keeps a camera from entering the list twice, and lets onDisable run again
    // harmlessly.
    if (!listed) enabledCameras().push_back(this);
    listed = true;
}

void Camera::onDisable() {
    if (listed) std::erase(enabledCameras(), this);
    listed = false;
}

// Leaves the list even if onDisable was not called before, as the list holds plain pointers that
// would otherwise dangle.
Camera::~Camera() { onDisable(); }

Rect Camera::pixelRect() const {
    Vec2 screen = Input::screenSize();
    return {viewportRect.x * screen.x, viewportRect.y * screen.y, viewportRect.width * screen.x,
            viewportRect.height * screen.y};
}

float Camera::aspect() const {
    Rect pixels = pixelRect();
    return pixels.height > 0 ? pixels.width / pixels.height : 1.0f;
}

// The view is 2 * size units high: a size of 5 on 1080 pixels gives 108 pixels per unit.
float Camera::pixelsPerUnit() const { return size > 0 ? pixelRect().height / (2 * size) : 0.0f; }

// The height is fixed by the size and the width follows the aspect: size 5 at an aspect of 2 sees
// 20 by 10 units, centred on the camera.
Rect Camera::viewBounds() const {
    Vec3 at = transform().position();
    float halfWidth = size * aspect();
    return {at.x - halfWidth, at.y - size, 2 * halfWidth, 2 * size};
}

// Divides by the view's extent, so the size and the viewport must not be zero.
Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    Rect view = viewBounds();
    return {(world.x - view.x) / view.width, (world.y - view.y) / view.height, world.z - transform().position().z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 viewport) const {
    Rect view = viewBounds();
    return {view.x + viewport.x * view.width, view.y + viewport.y * view.height, viewport.z + transform().position().z};
}

Vec3 Camera::viewportToScreenPoint(Vec3 viewport) const {
    Rect pixels = pixelRect();
    return {pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height, viewport.z};
}

Vec3 Camera::screenToViewportPoint(Vec3 screen) const {
    Rect pixels = pixelRect();
    return {(screen.x - pixels.x) / pixels.width, (screen.y - pixels.y) / pixels.height, screen.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }

Vec3 Camera::screenToWorldPoint(Vec3 screen) const { return viewportToWorldPoint(screenToViewportPoint(screen)); }

} // namespace updraft
