#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider2D.h"

#include <cstdint>
#include <memory>
#include <vector>

class b2World;
class b2Body;
class b2Fixture;

namespace updraft {

class Collider2D;
class GameObject;
class RigidBody2D;

// The 2D physics world of one scene (Scene::system<PhysicsWorld>()), stepped by the engine
// every fixed step of game time, after fixedUpdate. One step:
//   bodies and colliders moved from code are synced into the world -> the world steps ->
//   dynamic bodies write their pose back to their transforms -> the contacts that began or
//   ended are handed to the components, in a stable order (exits, then entries, each by the
//   age of the colliders).
// Contacts are judged by what touches after each step: a pair that ends and begins again
// within one step reports nothing, and every entry is followed by exactly one exit.
class PhysicsWorld : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    // The world of a scene (made on first use).
    static PhysicsWorld& of(Scene& scene) { return scene.system<PhysicsWorld>(); }
    // The world an object takes part in: its scene's, or for objects kept across loads the
    // loaded scene's (they move on to the next one at every load).
    static PhysicsWorld& forObject(const GameObject& object);

    Vec2 gravity() const;
    void setGravity(Vec2 value);
    void fixedStep(double seconds) override;
    // Number of colliders that take part now.
    size_t colliderCount() const { return colliders.size(); }
    // Pairs touching after the last step.
    size_t touchingPairCount() const { return touching.size(); }

    b2World& box2d() { return *world; }

private:
    friend class Collider2D;
    friend class RigidBody2D;

    struct Pair {
        uint64_t first, second; // collider serials, first < second
        Ref<Collider2D> a, b;
        bool trigger;
        bool operator<(const Pair& o) const { return first != o.first ? first < o.first : second < o.second; }
        bool sameAs(const Pair& o) const { return first == o.first && second == o.second; }
    };

    void addCollider(Collider2D& collider);
    void removeCollider(Collider2D& collider);
    void addBody(RigidBody2D& body);
    void removeBody(RigidBody2D& body);
    void attachmentsChanged() { reattach = true; }

    void resolveAttachments();
    void syncIntoWorld();
    void syncCollider(Collider2D& collider);
    void buildFixtures(Collider2D& collider);
    void destroyFixtures(Collider2D& collider);
    void writeBack();
    void collectTouching(std::vector<Pair>& out);
    void collectNonDynamicTriggers(std::vector<Pair>& out);
    void dispatch(const std::vector<Pair>& now);

    std::unique_ptr<b2World> world;
    Scene* home;
    std::vector<Collider2D*> colliders; // enabled, oldest first
    std::vector<RigidBody2D*> bodies;
    std::vector<Pair> touching; // sorted
    std::vector<Pair> scratch;
    std::vector<b2Fixture*> queryFrom, foundFixtures; // reused by the trigger pass
    std::vector<Pair> exits, entries;                 // reused by dispatch
    std::vector<Collider2D::Shape> shapeScratch;      // reused by buildFixtures
    bool reattach = false;
};

} // namespace updraft
