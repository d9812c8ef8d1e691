#pragma once

#include "platform/core/Math.h"

namespace updraft {

class Collider2D;
class GameObject;
class RigidBody2D;
class Transform;

// What a component learns about a collision that began in the last physics step.
struct Collision2D {
    Collider2D* collider = nullptr;      // the other collider
    Collider2D* otherCollider = nullptr; // the collider of the receiving side
    RigidBody2D* rigidbody = nullptr;    // the other collider's body (null: moved by its transform)
    Vec2 relativeVelocity;               // the other's velocity minus ours, world units per second

    GameObject& gameObject() const; // the other collider's object
    Transform& transform() const;
};

} // namespace updraft
