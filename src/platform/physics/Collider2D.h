#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class b2Body;
class b2Fixture;

namespace updraft {

class PhysicsWorld;
class RigidBody2D;

// A shape in its scene's physics world, carrying its object's tag. It belongs to the nearest
// enabled RigidBody2D on its object or an ancestor; without one it is moved by its transform
// (kept in sync before every step) and never by contacts.
//
// Contacts reach the components of the collider's object and of its body's object after the
// step that found them: onTriggerEnter2D/onTriggerExit2D when either side is a trigger,
// onCollisionEnter2D otherwise. A disabled collider or one on an inactive object takes no
// part; turning it off while it touches something reports the exit after the next step.
//
// Box2D makes no contacts between two bodies that are both non-dynamic. Triggers close that
// gap for the game's wheel: a trigger on a kinematic RigidBody2D also meets colliders that are
// static or moved by their transform, and the reverse.
class Collider2D : public Component {
public:
    Collider2D();
    ~Collider2D() override;

    bool isTrigger() const { return trigger; }
    void setTrigger(bool value);
    // Shift of the shape from its object's origin, in the object's local space.
    Vec2 offset() const { return shift; }
    void setOffset(Vec2 value);
    const std::string& tag() const;
    // The body the collider belongs to (null: moved by its transform).
    RigidBody2D* attachedRigidbody() const { return attached; }
    // The world rectangle around the shape as it was at the last physics step.
    Rect bounds() const;

    void onEnable() override;
    void onDisable() override;

    uint64_t serial() const { return serialNumber; }

protected:
    // A convex outline (at most 8 corners) or a circle, in the object's local space. Held
    // in place, so that rebuilding a collider's fixtures allocates nothing.
    struct Shape {
        static constexpr size_t maxCorners = 8; // Box2D's limit for one polygon
        std::array<Vec2, maxCorners> corners{};
        size_t cornerCount = 0; // 0 for a circle
        Vec2 centre;
        float radius = 0;

        static Shape circle(Vec2 centre, float radius) { return {{}, 0, centre, radius}; }
        // The first maxCorners of the corners.
        template <class Corners>
        static Shape polygon(const Corners& corners) {
            Shape shape;
            for (Vec2 corner : corners) {
                if (shape.cornerCount == maxCorners) break;
                shape.corners[shape.cornerCount++] = corner;
            }
            return shape;
        }
    };
    virtual void buildShapes(std::vector<Shape>& out) const = 0;
    // Subclasses call this when their geometry changes.
    void shapeChanged();

private:
    friend class PhysicsWorld;

    bool trigger = false;
    Vec2 shift;
    uint64_t serialNumber;

    PhysicsWorld* world = nullptr;
    RigidBody2D* attached = nullptr;
    b2Body* ownBody = nullptr; // when no RigidBody2D holds it
    std::vector<b2Fixture*> fixtures;
    std::array<float, 6> builtWith{}; // the local-to-body map the fixtures were made with
    uint32_t syncedChange = 0;
    bool needsRebuild = true;
};

} // namespace updraft
