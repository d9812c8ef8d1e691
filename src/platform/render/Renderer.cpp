#include "Renderer.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

#include <algorithm>

namespace updraft {
namespace {

std::vector<Renderer*>& listedRenderers() {
    static std::vector<Renderer*> renderers;
    return renderers;
}

uint64_t nextSerial = 1;

} // namespace

WorldView WorldView::of(const Camera& camera) {
    WorldView view;
    view.camera = &camera;
    view.world = camera.viewBounds();
    view.screen = camera.pixelRect();
    view.pixelsPerUnit = camera.pixelsPerUnit();
    return view;
}

Renderer::Renderer() : serialNumber(nextSerial++) {}

PixelRect Renderer::opaqueArea(const DrawContext&, const WorldView&) const { return {}; }

Renderer::~Renderer() {
    if (listed) std::erase(listedRenderers(), this);
}

const std::vector<Renderer*>& Renderer::enabledRenderers() { return listedRenderers(); }

void Renderer::onEnable() {
    if (listed) return;
    // Kept in creation order, so the list is the draw order's last tie-breaker already.
    auto& list = listedRenderers();
    auto at = std::upper_bound(list.begin(), list.end(), serialNumber,
                               [](uint64_t serial, const Renderer* r) { return serial < r->serialNumber; });
    list.insert(at, this);
    listed = true;
}

void Renderer::onDisable() {
    if (!listed) return;
    std::erase(listedRenderers(), this);
    listed = false;
    // A renderer switched off on a live object is no longer seen; a deactivated object gets
    // no calls, and is seen afresh when it comes back.
    if (visible && gameObject().activeInHierarchy() && !gameObject().isBeingDestroyed()) setVisible(false);
    visible = false;
}

void Renderer::setVisible(bool value) {
    visible = value;
    for (size_t i = 0; i < gameObject().components().size(); ++i) {
        Component& c = *gameObject().components()[i];
        if (!c.isActiveAndEnabled() || c.isBeingDestroyed()) continue;
        if (value)
            Engine::safeCall(c, "onBecameVisible", [&] { c.onBecameVisible(); });
        else
            Engine::safeCall(c, "onBecameInvisible", [&] { c.onBecameInvisible(); });
    }
}

} // namespace updraft
