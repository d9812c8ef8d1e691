/*
 * Keeps a tree of 2D transforms whose world matrices are computed on demand. A change to the local
 * position, rotation, scale or parent goes through markDirty, which flags the whole subtree; the
 * next localToWorld call multiplies up the parent chain and caches the result. World positions go
 * through that matrix or its inverse, while world rotation and lossy scale are gathered from the
 * local values along the chain. The parent pointer and the parent's child list mirror each other,
 * so both must change together.
 */
#include "Transform.h"

#include "platform/core/GameObject.h"

#include <algorithm>
#include <stdexcept>

namespace updraft {

// The product applies o first and this map second, so a parent's matrix stands on the left. With a
// parent of scale 2 and tx 10, a local tx of 3 ends up at 2 * 3 + 10 = 16.
Affine2 Affine2::operator*(const Affine2& o) const {
    Affine2 r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    r.tz = o.tz + tz;
    return r;
}

Affine2 Affine2::inverse() const {
    // For a matrix straight from trs this equals scale.x * scale.y, so one zero scale is enough to
    // make it zero.
    float det = a * d - b * c;
    Affine2 r;
    if (det == 0) { // a zero scale has no inverse; map everything to the origin of the space
        r.a = r.b = r.c = r.d = 0;
        r.tx = r.ty = 0;
        r.tz = -tz;
        return r;
    }
    float inv = 1.0f / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The translation has to be undone through the inverted axes, so r.a to r.d must be set first.
    // Scale 2 with tx 10 gives r.a = 0.5 and r.tx = -5, which takes 16 back to 3.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    r.tz = -tz;
    return r;
}

Affine2 Affine2::trs(Vec3 position, float rotationDegrees, Vec3 scale) {
    float radians = rotationDegrees * degToRad;
    float cs = std::cos(radians), sn = std::sin(radians);
    Affine2 m;
    // (a, b) is the turned x axis and (c, d) the turned y axis, each stretched by its own scale.
    // At 90 degrees with scale (2, 3) they are about (0, 2) and (-3, 0). scale.z does not enter
    // the matrix.
    m.a = cs * scale.x;
    m.b = sn * scale.x;
    m.c = -sn * scale.y;
    m.d = cs * scale.y;
    m.tx = position.x;
    m.ty = position.y;
    m.tz = position.z;
    return m;
}

void Transform::markDirty() {
    ++changes;
    worldDirty = true;
    // Children that are already dirty are visited too, because their change counters must still go
    // up.
    for (Transform* c : childList) c->markDirty();
}

const Affine2& Transform::localToWorld() const {
    if (worldDirty) {
        Affine2 local = Affine2::trs(localPos, localRot, localScl);
        // The recursion refreshes stale ancestors first. Testing only this transform's own flag is
        // enough, since markDirty passes an ancestor's change down to it.
        world = parentTransform ? parentTransform->localToWorld() * local : local;
        worldDirty = false;
    }
    return world;
}

void Transform::setLocalPosition(Vec3 position) {
    localPos = position;
    markDirty();
}

void Transform::setLocalRotation(float degrees) {
    localRot = degrees;
    markDirty();
}

void Transform::setLocalScale(Vec3 scale) {
    localScl = scale;
    markDirty();
}

Vec3 Transform::position() const {
    const Affine2& m = localToWorld();
    return {m.tx, m.ty, m.tz};
}

void Transform::setPosition(Vec3 worldPosition) {
    // Under a parent with a zero scale the inverse gives 0 for x and y, so only z follows the
    // request.
    setLocalPosition(parentTransform ? parentTransform->inverseTransformPoint(worldPosition) : worldPosition);
}

// Angles are summed without wrapping: 350 under a parent at 20 gives 370.
float Transform::rotation() const { return parentTransform ? parentTransform->rotation() + localRot : localRot; }

void Transform::setRotation(float worldDegrees) {
    setLocalRotation(parentTransform ? worldDegrees - parentTransform->rotation() : worldDegrees);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScl;
    for (Transform* p = parentTransform; p; p = p->parentTransform) {
        s.x *= p->localScl.x;
        s.y *= p->localScl.y;
        s.z *= p->localScl.z;
    }
    return s;
}

Vec2 Transform::transformDirection(Vec2 local) const {
    float radians = rotation() * degToRad;
    float cs = std::cos(radians), sn = std::sin(radians);
    return {cs * local.x - sn * local.y, sn * local.x + cs * local.y};
}

void Transform::removeChild(Transform& child) {
    childList.erase(std::remove(childList.begin(), childList.end(), &child), childList.end());
    child.parentTransform = nullptr;
}

// Leaves the cached matrix and the counter alone; setParent calls markDirty once the new link is
// in place.
void Transform::detachFromParent() {
    if (!parentTransform) return;
    auto& siblings = parentTransform->childList;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parentTransform = nullptr;
}

void Transform::setParent(Transform* newParent, bool keepWorld) {
    if (newParent == parentTransform) return;
    // A cycle would keep loops such as the one in root from ending. The check comes before any
    // change, so a throw leaves the tree as it was.
    if (newParent == this || (newParent && newParent->isChildOf(*this)))
        throw std::logic_error("cannot parent \"" + owner->name() + "\" under itself or its own child");
    // These must be read before relinking, as they are derived from the old parent chain.
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec3 worldScale = lossyScale();
    detachFromParent();
    parentTransform = newParent;
    if (newParent) newParent->childList.push_back(this);
    if (keepWorld) {
        Vec3 parentScale = newParent ? newParent->lossyScale() : Vec3{1, 1, 1};
        // A world scale of 6 under a parent scale of 2 becomes a local 3; under a parent scale of
        // 0 it stays 6, which avoids dividing by zero.
        auto safeDiv = [](float v, float by) { return by == 0 ? v : v / by; };
        localScl = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                    safeDiv(worldScale.z, parentScale.z)};
        localRot = newParent ? worldRot - newParent->rotation() : worldRot;
        localPos = newParent ? newParent->inverseTransformPoint(worldPos) : worldPos;
    }
    markDirty();
    owner->parentChanged();
}

Transform* Transform::find(std::string_view childName) const {
    // When several children share a name, the first in sibling order wins.
    for (Transform* c : childList)
        if (c->owner->name() == childName) return c;
    return nullptr;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parentTransform) t = t->parentTransform;
    return *t;
}

size_t Transform::siblingIndex() const {
    if (!parentTransform) return 0;
    auto& siblings = parentTransform->childList;
    return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::setSiblingIndex(size_t index) {
    if (!parentTransform) return;
    auto& siblings = parentTransform->childList;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The index counts positions after the removal, so its largest useful value is the number of
    // other siblings. Moving A to 1 in [A, B, C] gives [B, A, C], and 3 is cut to 2.
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
    // Order does not affect world matrices, so nothing is marked dirty and the children's counters
    // stay put.
    ++changes;
}

// The size still includes this transform and is one too high after the removal; setSiblingIndex
// cuts it to the end.
void Transform::setAsLastSibling() { setSiblingIndex(parentTransform ? parentTransform->childList.size() : 0); }

bool Transform::isChildOf(const Transform& other) const {
    // Starts at the parent, so a transform does not count as its own child; setParent tests that
    // case separately.
    for (const Transform* p = parentTransform; p; p = p->parentTransform)
        if (p == &other) return true;
    return false;
}

} // namespace updraft
