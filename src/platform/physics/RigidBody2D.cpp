/*
 * Each setter stores its value in the component and passes it on to the Box2D body if there is
 * one, so a body can be configured before it joins a world. Enabling registers it with its
 * PhysicsWorld, while disabling or destroying takes it out again. Angles are in degrees here and
 * in radians in Box2D, converted on the way in and out.
 */
#include "RigidBody2D.h"

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

namespace updraft {

RigidBody2D::~RigidBody2D() {
    if (world) world->removeBody(*this);
}

void RigidBody2D::onEnable() {
    if (!world) PhysicsWorld::forObject(gameObject()).addBody(*this);
}

void RigidBody2D::onDisable() {
    if (!world) return;
    // Both speeds are saved before removeBody, because the getters read the live body while there
    // is one.
    pendingVelocity = velocity();
    pendingAngular = angularVelocity();
    world->removeBody(*this);
}

void RigidBody2D::setBodyType(BodyType value) {
    type = value;
    if (!body) return;
    switch (value) {
    case BodyType::Dynamic: body->SetType(b2_dynamicBody); break;
    case BodyType::Kinematic: body->SetType(b2_kinematicBody); break;
    case BodyType::Static: body->SetType(b2_staticBody); break;
    }
}

void RigidBody2D::setGravityScale(float value) {
    gravity = value;
    if (body) body->SetGravityScale(value);
}

Vec2 RigidBody2D::velocity() const {
    if (!body) return pendingVelocity;
    b2Vec2 v = body->GetLinearVelocity();
    return {v.x, v.y};
}

void RigidBody2D::setVelocity(Vec2 value) {
    pendingVelocity = value;
    if (body) body->SetLinearVelocity({value.x, value.y});
}

float RigidBody2D::angularVelocity() const { return body ? body->GetAngularVelocity() * radToDeg : pendingAngular; }

void RigidBody2D::setAngularVelocity(float degreesPerSecond) {
    pendingAngular = degreesPerSecond;
    if (body) body->SetAngularVelocity(degreesPerSecond * degToRad);
}

// Only the rotation bit is passed to Box2D here; the position bits are just kept in `frozen`.
void RigidBody2D::setConstraints(uint32_t value) {
    frozen = value;
    if (body) body->SetFixedRotation((value & FreezeRotation) != 0);
}

float RigidBody2D::mass() const { return body ? body->GetMass() : 0.0f; }

} // namespace updraft
