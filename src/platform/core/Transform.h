#pragma once

#include "platform/core/Math.h"

#include <string_view>
#include <vector>

namespace updraft {

class GameObject;

// A 2D affine map (rotation, non-uniform scale and translation in x and y) with z carried
// along: world z = parent z + local z. Rotation is about the z axis only.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1; // [a c; b d] maps the local axes
    float tx = 0, ty = 0, tz = 0;

    Vec3 apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
    Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const;
    Affine2 inverse() const;
    static Affine2 trs(Vec3 position, float rotationDegrees, Vec3 scale);
};

// Position, rotation about z and scale of a game object, relative to its parent.
// Every game object has exactly one; it is part of the object, not a component.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner; }

    Vec3 localPosition() const { return localPos; }
    void setLocalPosition(Vec3 position);
    float localRotation() const { return localRot; } // degrees about z
    void setLocalRotation(float degrees);
    Vec3 localScale() const { return localScl; }
    void setLocalScale(Vec3 scale);

    Vec3 position() const; // world
    void setPosition(Vec3 worldPosition);
    float rotation() const; // world, degrees
    void setRotation(float worldDegrees);
    // The world scale, ignoring the shear that rotated non-uniform parents can add.
    Vec3 lossyScale() const;
    void translate(Vec3 delta) { setPosition(position() + delta); }
    void rotate(float degrees) { setLocalRotation(localRot + degrees); }

    const Affine2& localToWorld() const;
    Affine2 worldToLocal() const { return localToWorld().inverse(); }
    Vec3 transformPoint(Vec3 local) const { return localToWorld().apply(local); }
    Vec3 inverseTransformPoint(Vec3 world) const { return worldToLocal().apply(world); }
    // A direction turned by the world rotation only (its length kept).
    Vec2 transformDirection(Vec2 local) const;
    // A vector turned and scaled by the world matrix, without translation.
    Vec2 transformVector(Vec2 local) const { return localToWorld().applyVector(local); }
    Vec2 right() const { return transformDirection({1, 0}); }
    Vec2 up() const { return transformDirection({0, 1}); }

    Transform* parent() const { return parentTransform; }
    // Re-parents; with keepWorld the world position, rotation and scale stay as they were.
    void setParent(Transform* newParent, bool keepWorld = true);
    size_t childCount() const { return childList.size(); }
    Transform& child(size_t index) const { return *childList.at(index); }
    const std::vector<Transform*>& children() const { return childList; }
    Transform* find(std::string_view childName) const; // direct children by name
    Transform& root();
    size_t siblingIndex() const;
    void setSiblingIndex(size_t index);
    void setAsLastSibling();
    void setAsFirstSibling() { setSiblingIndex(0); }
    bool isChildOf(const Transform& other) const;

    // Increments whenever this transform or an ancestor moves; renderers and colliders
    // compare it to skip work for things that stood still.
    uint32_t changeCount() const { return changes; }

private:
    friend class Engine;
    void removeChild(Transform& child);
    void markDirty();
    void detachFromParent();

    GameObject* owner;
    Transform* parentTransform = nullptr;
    std::vector<Transform*> childList;
    Vec3 localPos;
    float localRot = 0;
    Vec3 localScl{1, 1, 1};
    mutable Affine2 world;
    mutable bool worldDirty = true;
    uint32_t changes = 0;
};

} // namespace updraft
