#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <cstdint>

class b2Body;

namespace updraft {

class PhysicsWorld;

enum class BodyType {
    Dynamic,   // moved by gravity, velocity and contacts
    Kinematic, // moved by its velocity or its transform, never by contacts
    Static,    // stands still unless its transform is moved
};

// Freezes parts of a dynamic body's motion (bit flags).
enum BodyConstraints : uint32_t {
    FreezeNone = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezeRotation = 4,
};

// A 2D rigid body in its scene's physics world. The colliders on its object and on child
// objects without a body of their own are its shapes. After every physics step the body
// writes its position and rotation back into its object's transform; moving the transform
// from code teleports the body before the next step.
class RigidBody2D : public Component {
public:
    RigidBody2D() = default;
    explicit RigidBody2D(BodyType type) : type(type) {}
    ~RigidBody2D() override;

    BodyType bodyType() const { return type; }
    void setBodyType(BodyType value);
    // Multiplies the world's gravity for this body (0: it floats).
    float gravityScale() const { return gravity; }
    void setGravityScale(float value);
    // World units per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 value);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    uint32_t constraints() const { return frozen; }
    void setConstraints(uint32_t value);
    float mass() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;

    BodyType type = BodyType::Dynamic;
    float gravity = 1;
    uint32_t frozen = FreezeNone;
    // Kept while no world body exists (set before the body joined its world).
    Vec2 pendingVelocity;
    float pendingAngular = 0;

    PhysicsWorld* world = nullptr;
    b2Body* body = nullptr;
    uint32_t syncedChange = 0; // the transform's change count the body last matched
};

} // namespace updraft
