/*
 * Registers a collider with its scene's physics world while it is enabled and leaves the Box2D
 * work to PhysicsWorld. Setters only raise needsRebuild, so several changes between two steps cost
 * one rebuild.
 */
#include "Collider2D.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <limits>

namespace updraft {
namespace {

// Serials rise in construction order, which lets PhysicsWorld order its colliders without
// depending on addresses.
uint64_t nextSerial = 1;

} // namespace

GameObject& Collision2D::gameObject() const { return collider->gameObject(); }
Transform& Collision2D::transform() const { return collider->transform(); }

Collider2D::Collider2D() : serialNumber(nextSerial++) {}

Collider2D::~Collider2D() {
    if (world) world->removeCollider(*this);
}

void Collider2D::setTrigger(bool value) {
    trigger = value;
    shapeChanged();
}

void Collider2D::setOffset(Vec2 value) {
    shift = value;
    shapeChanged();
}

void Collider2D::shapeChanged() { needsRebuild = true; }

const std::string& Collider2D::tag() const { return gameObject().tag(); }

Rect Collider2D::bounds() const {
    float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first fixture's box replaces it whole. Without fixtures the
    // infinities would remain, hence the empty rectangle below.
    b2AABB box{{inf, inf}, {-inf, -inf}};
    for (b2Fixture* f : fixtures) box.Combine(f->GetAABB(0));
    if (fixtures.empty()) return {};
    return {box.lowerBound.x, box.lowerBound.y, box.upperBound.x - box.lowerBound.x,
            box.upperBound.y - box.lowerBound.y};
}

void Collider2D::onEnable() {
    if (!world) PhysicsWorld::forObject(gameObject()).addCollider(*this);
}

void Collider2D::onDisable() {
    if (world) world->removeCollider(*this);
}

} // namespace updraft
