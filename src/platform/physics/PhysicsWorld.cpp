/*
 * Keeps a Box2D world in step with the scene's components and turns its contacts into callbacks. A
 * collider's shapes become fixtures on the nearest enabled rigid body at or above its object, or
 * on a kinematic body of its own when there is none. Changes in the hierarchy only set flags, and
 * the next step resolves attachments, rebuilds fixtures and moves bodies before Box2D runs.
 * Box2D's user data points back at the components, so a component must leave this world before it
 * dies. Touching pairs are sorted by collider serial and compared with the previous step's list,
 * and the differences become the enter and exit calls.
 */
#include "PhysicsWorld.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/RigidBody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace updraft {
namespace {

constexpr int velocityIterations = 8;
constexpr int positionIterations = 3;

b2BodyType box2dType(BodyType type) {
    switch (type) {
    case BodyType::Dynamic: return b2_dynamicBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
    }
    // Reached only by a value outside the enumerators, which then stands still.
    return b2_staticBody;
}

// Reads back the pointer buildFixtures stored, so a collider must outlive its fixtures.
Collider2D* colliderOf(b2Fixture* fixture) { return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer); }

// The map from the collider's object space into its body's space: the object's world matrix
// followed by the inverse of the body's pose (position and angle, no scale).
std::array<float, 6> localToBody(const Transform& transform, const b2Body& body) {
    const Affine2& m = transform.localToWorld();
    b2Vec2 p = body.GetPosition();
    // Most bodies never turn: no sine and cosine for them (the turn by 0 changes nothing).
    if (body.GetAngle() == 0) return {m.a, m.b, m.c, m.d, m.tx - p.x, m.ty - p.y};
    // The inverse turn. A body at (2, 0) turned by 90 degrees and an object at (2, 1) give the
    // offset (0, 1), which becomes (1, 0) in the body's space.
    b2Rot q(-body.GetAngle());
    auto turn = [&](float x, float y) { return b2Mul(q, b2Vec2(x, y)); };
    b2Vec2 ax = turn(m.a, m.b), ay = turn(m.c, m.d), t = turn(m.tx - p.x, m.ty - p.y);
    return {ax.x, ax.y, ay.x, ay.y, t.x, t.y};
}

// The tolerance absorbs rounding, so a child of a moving body isn't rebuilt each step. Callers
// compare with the matrix the fixtures were built with, so slow drift adds up until it does cause
// a rebuild.
bool nearlySame(const std::array<float, 6>& a, const std::array<float, 6>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5f) return false;
    return true;
}

b2Vec2 apply(const std::array<float, 6>& m, Vec2 p) {
    return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]};
}

// Box2D refuses polygons whose corners nearly meet or that enclose almost nothing.
bool isUsablePolygon(const b2Vec2* corners, int count) {
    if (count < 3 || count > b2_maxPolygonVertices) return false;
    float area = 0;
    for (int i = 0; i < count; ++i) {
        const b2Vec2& p = corners[i];
        const b2Vec2& q = corners[(i + 1) % count];
        // The sum is twice the area, negative for clockwise corners. The test below takes its
        // absolute value, so an outline mirrored by a negative scale still passes.
        area += p.x * q.y - q.x * p.y;
        // Squared form of "closer than two slops": 0.01 units with Box2D's default slop of 0.005.
        if (b2DistanceSquared(p, q) < 4 * b2_linearSlop * b2_linearSlop) return false;
    }
    return std::fabs(area) * 0.5f > 1e-4f;
}

// Disabled or dying bodies are passed over, so their colliders fall to the next body up the
// hierarchy. Null means the collider needs a body of its own.
RigidBody2D* nearestBody(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (auto* body = t->gameObject().getComponent<RigidBody2D>();
            body && body->isActiveAndEnabled() && !body->isBeingDestroyed())
            return body;
    return nullptr;
}

// A kinematic RigidBody2D's body (a collider's own body, also kinematic, carries no user data).
bool isKinematicRigidBody(b2Body& body) {
    auto* rb = reinterpret_cast<const RigidBody2D*>(body.GetUserData().pointer);
    return rb && rb->bodyType() == BodyType::Kinematic;
}

// Child index 0 is enough because buildFixtures makes only circles and polygons, which have a
// single child each.
bool overlaps(const b2Fixture& a, const b2Fixture& b) {
    return b2TestOverlap(a.GetShape(), 0, b.GetShape(), 0, a.GetBody()->GetTransform(), b.GetBody()->GetTransform());
}

// The trigger pairs that Box2D leaves out: a sensor and another fixture, both on non-dynamic
// bodies, one of them a kinematic RigidBody2D. The overlap is tested from the kinematic body's
// side, and from both sides when both are kinematic.
bool meetAsNonDynamicTriggers(b2Fixture& a, b2Fixture& b) {
    b2Body& bodyA = *a.GetBody();
    b2Body& bodyB = *b.GetBody();
    // Pairs with a dynamic body get a contact from Box2D and arrive through collectTouching. The
    // same-body test also drops the querying fixture itself, which its own box query reports.
    if (&bodyA == &bodyB || bodyA.GetType() == b2_dynamicBody || bodyB.GetType() == b2_dynamicBody) return false;
    if (!a.IsSensor() && !b.IsSensor()) return false;
    return (isKinematicRigidBody(bodyA) && overlaps(a, b)) || (isKinematicRigidBody(bodyB) && overlaps(b, a));
}

// Every such pair has a sensor and a kinematic RigidBody2D's fixture, so the pass queries from
// whichever of the two sets is smaller. A pair met from both of its sides is found twice.
class NonDynamicTriggerQuery : public b2QueryCallback {
public:
    b2Fixture* from = nullptr;
    std::vector<b2Fixture*>* found = nullptr;
    // The query reports candidates by bounding box only, so the exact shape test decides.
    // Returning false would end the query early.
    bool ReportFixture(b2Fixture* other) override {
        if (meetAsNonDynamicTriggers(*from, *other)) found->push_back(other);
        return true;
    }
};

// The components that hear about a collider's contacts: its object's and its body's object's.
template <class F>
void forEachReceiver(Collider2D& collider, const char* step, F&& call) {
    GameObject* objects[2] = {&collider.gameObject(), nullptr};
    if (RigidBody2D* body = collider.attachedRigidbody(); body && &body->gameObject() != objects[0])
        objects[1] = &body->gameObject();
    for (GameObject* object : objects) {
        if (!object) continue;
        Ref<GameObject> alive(object);
        // Goes by index and reads the size anew each turn, because a callback may add or remove
        // components. The check of alive ends the loop once a callback has destroyed the object.
        for (size_t i = 0; alive && i < object->components().size(); ++i) {
            Component& c = *object->components()[i];
            if (!c.isActiveAndEnabled() || c.isBeingDestroyed()) continue;
            Engine::safeCall(c, step, [&] { call(c); });
        }
    }
}

// A collider without a rigid body counts as at rest, even while its transform is being moved.
Vec2 velocityOf(const Collider2D& collider) {
    RigidBody2D* body = collider.attachedRigidbody();
    return body ? body->velocity() : Vec2{};
}

} // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : world(std::make_unique<b2World>(b2Vec2(0, -9.81f))), home(&scene) {}

PhysicsWorld::~PhysicsWorld() {
    // Objects kept across the load (dontDestroyOnLoad) move on to the next scene's world;
    // their fixtures go with this one.
    std::vector<RigidBody2D*> movingBodies;
    std::vector<Collider2D*> movingColliders;
    // All pointers into Box2D are cleared first, because the bodies and fixtures are freed with
    // the world member right after this destructor.
    for (RigidBody2D* b : bodies) {
        b->world = nullptr;
        b->body = nullptr;
        if (Scene* now = b->gameObject().scene(); now && now != home) movingBodies.push_back(b);
    }
    for (Collider2D* c : colliders) {
        c->world = nullptr;
        c->fixtures.clear();
        c->ownBody = nullptr;
        c->attached = nullptr;
        if (Scene* now = c->gameObject().scene(); now && now != home) movingColliders.push_back(c);
    }
    // The engine has made the next scene by now (it is the active one while this one goes).
    if (movingColliders.empty() && movingBodies.empty()) return;
    // While home is still the active scene, forObject could lead back to the scene whose world is
    // going away.
    if (!Engine::exists() || &Engine::current().activeScene() == home) return;
    // Bodies join before colliders, so that addCollider finds a body ready to take its fixtures
    // and doesn't make a temporary one.
    for (RigidBody2D* b : movingBodies) forObject(b->gameObject()).addBody(*b);
    for (Collider2D* c : movingColliders) forObject(c->gameObject()).addCollider(*c);
}

PhysicsWorld& PhysicsWorld::forObject(const GameObject& object) {
    Engine& engine = Engine::current();
    Scene* scene = object.scene();
    if (!scene || scene == &engine.persistentScene()) scene = &engine.activeScene();
    return of(*scene);
}

Vec2 PhysicsWorld::gravity() const {
    b2Vec2 g = world->GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::setGravity(Vec2 value) { world->SetGravity({value.x, value.y}); }

void PhysicsWorld::addCollider(Collider2D& collider) {
    // Keeps the list sorted by serial even when an older collider is enabled again: 5 joining 3,
    // 7, 9 goes between 3 and 7.
    auto at = std::upper_bound(colliders.begin(), colliders.end(), collider.serial(),
                               [](uint64_t serial, const Collider2D* c) { return serial < c->serial(); });
    colliders.insert(at, &collider);
    collider.world = this;
    collider.attached = nearestBody(collider.gameObject());
    buildFixtures(collider);
}

// Sends no exit itself. The pair stays in touching until the next step finds it gone, and a
// trigger exit is then reported if both colliders still exist.
void PhysicsWorld::removeCollider(Collider2D& collider) {
    destroyFixtures(collider);
    if (collider.ownBody) world->DestroyBody(collider.ownBody);
    collider.ownBody = nullptr;
    collider.attached = nullptr;
    collider.world = nullptr;
    std::erase(colliders, &collider);
}

void PhysicsWorld::addBody(RigidBody2D& rb) {
    const Transform& t = rb.transform();
    b2BodyDef def;
    def.type = box2dType(rb.type);
    def.position = {t.position().x, t.position().y};
    def.angle = t.rotation() * degToRad;
    def.gravityScale = rb.gravity;
    def.fixedRotation = (rb.frozen & FreezeRotation) != 0;
    def.allowSleep = false; // a body whose velocity is set every step must keep falling
    def.linearVelocity = {rb.pendingVelocity.x, rb.pendingVelocity.y};
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    def.angularVelocity = rb.pendingAngular * degToRad;
    rb.body = world->CreateBody(&def);
    rb.world = this;
    // Marks the pose as already matched, so the first sync doesn't teleport the body.
    rb.syncedChange = t.changeCount();
    bodies.push_back(&rb);
    // Colliders already here may now belong to this body. They lose their old fixtures at once and
    // get new ones in the next sync.
    reattach = true;
    resolveAttachments();
}

void PhysicsWorld::removeBody(RigidBody2D& rb) {
    for (Collider2D* c : colliders)
        if (c->attached == &rb) {
            // Must come before DestroyBody, which frees the body's fixtures and would leave the
            // collider's list dangling.
            destroyFixtures(*c);
            c->attached = nullptr;
            // Needed even if no other body is found: attached would then be null before and after,
            // and resolveAttachments would take the collider as unchanged.
            c->needsRebuild = true;
        }
    if (rb.body) world->DestroyBody(rb.body);
    rb.body = nullptr;
    rb.world = nullptr;
    std::erase(bodies, &rb);
    reattach = true;
}

void PhysicsWorld::resolveAttachments() {
    if (!reattach) return;
    reattach = false;
    for (Collider2D* c : colliders) {
        RigidBody2D* body = nearestBody(c->gameObject());
        if (body == c->attached && !c->needsRebuild) continue;
        destroyFixtures(*c);
        c->attached = body;
        c->needsRebuild = true;
    }
}

void PhysicsWorld::destroyFixtures(Collider2D& c) {
    for (b2Fixture* f : c.fixtures) f->GetBody()->DestroyFixture(f);
    c.fixtures.clear();
}

void PhysicsWorld::buildFixtures(Collider2D& c) {
    destroyFixtures(c);
    c.needsRebuild = false;
    const Transform& t = c.transform();
    c.syncedChange = t.changeCount();
    b2Body* target = nullptr;
    if (c.attached && c.attached->body) {
        if (c.ownBody) world->DestroyBody(c.ownBody);
        c.ownBody = nullptr;
        target = c.attached->body;
    } else {
        if (!c.ownBody) {
            b2BodyDef def;
            def.type = b2_kinematicBody;
            c.ownBody = world->CreateBody(&def);
        }
        // The pose is set before localToBody reads it, so builtWith keeps just the scale: an
        // object at (3, 2) scaled by 2 gives {2, 0, 0, 2, 0, 0}.
        c.ownBody->SetTransform({t.position().x, t.position().y}, t.rotation() * degToRad);
        target = c.ownBody;
    }
    // Stored even if every shape below is skipped, so a collider flattened to nothing is built
    // once its scale grows again.
    c.builtWith = localToBody(t, *target);

    std::vector<Collider2D::Shape>& shapes = shapeScratch;
    shapes.clear();
    c.buildShapes(shapes);
    b2FixtureDef def;
    def.isSensor = c.trigger;
    // Mass follows from area: a 2 by 1 box adds 2 to a dynamic body.
    def.density = 1;
    def.friction = 0.4f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    const auto& m = c.builtWith;
    for (const auto& shape : shapes) {
        if (shape.cornerCount == 0) {
            b2CircleShape circle;
            circle.m_p = apply(m, shape.centre);
            // A circle can't become an ellipse, so the longer axis wins: radius 0.5 under scale
            // (2, 3) becomes 1.5.
            float scale = std::max(std::hypot(m[0], m[1]), std::hypot(m[2], m[3]));
            circle.m_radius = shape.radius * scale;
            if (circle.m_radius <= 0) continue;
            // Box2D clones the shape in CreateFixture, so pointing at a local is fine.
            def.shape = &circle;
            c.fixtures.push_back(target->CreateFixture(&def));
        } else {
            b2Vec2 corners[b2_maxPolygonVertices];
            static_assert(Collider2D::Shape::maxCorners <= b2_maxPolygonVertices);
            int count = static_cast<int>(shape.cornerCount);
            for (int i = 0; i < count; ++i) corners[i] = apply(m, shape.corners[static_cast<size_t>(i)]);
            if (!isUsablePolygon(corners, count)) continue;
            b2PolygonShape polygon;
            polygon.Set(corners, count);
            def.shape = &polygon;
            c.fixtures.push_back(target->CreateFixture(&def));
        }
    }
}

void PhysicsWorld::syncCollider(Collider2D& c) {
    if (c.needsRebuild) {
        buildFixtures(c);
        return;
    }
    const Transform& t = c.transform();
    if (t.changeCount() == c.syncedChange) return;
    c.syncedChange = t.changeCount();
    b2Body* target = c.ownBody;
    if (target) {
        Vec3 p = t.position();
        float angle = t.rotation() * degToRad;
        if (target->GetPosition() != b2Vec2(p.x, p.y) || target->GetAngle() != angle)
            target->SetTransform({p.x, p.y}, angle);
    } else if (c.attached && c.attached->body) {
        target = c.attached->body;
    } else {
        return;
    }
    // Scaled, or moved relative to its body: the shapes are made again.
    if (!nearlySame(localToBody(t, *target), c.builtWith)) buildFixtures(c);
}

void PhysicsWorld::syncIntoWorld() {
    // Bodies go before colliders, which are measured against their body's pose. If a parent moves
    // from 0 to 5 with a child 1 ahead, 6 - 5 is still 1 and nothing is rebuilt.
    for (RigidBody2D* rb : bodies) {
        const Transform& t = rb->transform();
        if (t.changeCount() == rb->syncedChange) continue;
        rb->body->SetTransform({t.position().x, t.position().y}, t.rotation() * degToRad);
        rb->syncedChange = t.changeCount();
    }
    for (Collider2D* c : colliders) syncCollider(*c);
}

void PhysicsWorld::writeBack() {
    for (RigidBody2D* rb : bodies) {
        b2Body* b = rb->body;
        // Kinematic bodies go on and write back too, since their velocity moves them.
        if (b->GetType() == b2_staticBody) continue;
        Transform& t = rb->transform();
        Vec3 before = t.position();
        b2Vec2 p = b->GetPosition();
        if (rb->frozen & (FreezePositionX | FreezePositionY)) {
            b2Vec2 v = b->GetLinearVelocity();
            // Box2D can't lock a single axis, so the step's motion is undone: an x of 2 that
            // became 2.3 returns to 2 and its speed to 0.
            if (rb->frozen & FreezePositionX) p.x = before.x, v.x = 0;
            if (rb->frozen & FreezePositionY) p.y = before.y, v.y = 0;
            b->SetTransform(p, b->GetAngle());
            b->SetLinearVelocity(v);
        }
        t.setPosition({p.x, p.y, before.z});
        if (!(rb->frozen & FreezeRotation)) t.setRotation(b->GetAngle() * radToDeg);
        // Taken after the writes above, or the next sync would take them for a move from code.
        rb->syncedChange = t.changeCount();
    }
}

void PhysicsWorld::collectTouching(std::vector<Pair>& out) {
    for (b2Contact* contact = world->GetContactList(); contact; contact = contact->GetNext()) {
        // The contact list also holds pairs whose bounding boxes merely overlap.
        if (!contact->IsTouching()) continue;
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider2D* a = colliderOf(fa);
        Collider2D* b = colliderOf(fb);
        if (a == b) continue;
        // Gives a pair the same key whichever fixture comes first: serials 9 and 4 become (4, 9).
        if (a->serial() > b->serial()) std::swap(a, b);
        out.push_back({a->serial(), b->serial(), a, b, fa->IsSensor() || fb->IsSensor()});
    }
}

void PhysicsWorld::collectNonDynamicTriggers(std::vector<Pair>& out) {
    queryFrom.clear();
    for (RigidBody2D* rb : bodies)
        if (rb->type == BodyType::Kinematic)
            for (b2Fixture* f = rb->body->GetFixtureList(); f; f = f->GetNext()) queryFrom.push_back(f);
    size_t kinematicFixtures = queryFrom.size();
    if (kinematicFixtures == 0) return;
    for (Collider2D* collider : colliders) {
        if (!collider->trigger) continue;
        for (b2Fixture* f : collider->fixtures)
            if (f->GetBody()->GetType() != b2_dynamicBody) queryFrom.push_back(f);
    }
    size_t sensorFixtures = queryFrom.size() - kinematicFixtures;
    // The kinematic fixtures lie in front, the sensors behind. With 3 against 40 the front 3 stay;
    // with 40 against 3 the front is erased.
    if (kinematicFixtures <= sensorFixtures)
        queryFrom.resize(kinematicFixtures);
    else
        queryFrom.erase(queryFrom.begin(), queryFrom.begin() + static_cast<std::ptrdiff_t>(kinematicFixtures));

    NonDynamicTriggerQuery query;
    query.found = &foundFixtures;
    for (b2Fixture* f : queryFrom) {
        query.from = f;
        foundFixtures.clear();
        world->QueryAABB(&query, f->GetAABB(0));
        for (b2Fixture* other : foundFixtures) {
            Collider2D* a = colliderOf(f);
            Collider2D* b = colliderOf(other);
            if (a->serial() > b->serial()) std::swap(a, b);
            out.push_back({a->serial(), b->serial(), a, b, true});
        }
    }
}

void PhysicsWorld::fixedStep(double seconds) {
    if (seconds <= 0) return;
    resolveAttachments();
    syncIntoWorld();
    world->Step(static_cast<float>(seconds), velocityIterations, positionIterations);
    writeBack();
    scratch.clear();
    collectTouching(scratch);
    collectNonDynamicTriggers(scratch);
    // Both std::unique, which drops only neighbouring duplicates, and the merge in dispatch rely
    // on this order.
    std::sort(scratch.begin(), scratch.end());
    // Several fixtures of one polygon may touch the same collider: one pair.
    scratch.erase(std::unique(scratch.begin(), scratch.end(), [](const Pair& x, const Pair& y) { return x.sameAs(y); }),
                  scratch.end());
    dispatch(scratch);
}

void PhysicsWorld::dispatch(const std::vector<Pair>& now) {
    exits.clear();
    entries.clear();
    size_t i = 0, k = 0;
    // Walks two sorted lists side by side. From (1,2), (3,4) to (3,4), (3,5), the pair (1,2)
    // exits, (3,5) enters and (3,4) stays silent.
    while (i < touching.size() || k < now.size()) {
        if (k == now.size() || (i < touching.size() && touching[i] < now[k])) {
            exits.push_back(touching[i++]);
        } else if (i == touching.size() || now[k] < touching[i]) {
            entries.push_back(now[k++]);
        } else {
            ++i, ++k;
        }
    }
    // Copied before the callbacks run, so touchingPairCount already tells them the new state.
    touching = now;

    for (const Pair& p : exits) {
        Collider2D* a = p.a.get();
        Collider2D* b = p.b.get();
        if (!a || !b || !p.trigger) continue; // collisions report their start only
        forEachReceiver(*a, "onTriggerExit2D", [&](Component& c) { c.onTriggerExit2D(*b); });
        // Checked again because the first side's callbacks may have destroyed either collider.
        if (p.b.get() && p.a.get())
            forEachReceiver(*b, "onTriggerExit2D", [&](Component& c) { c.onTriggerExit2D(*a); });
    }
    for (const Pair& p : entries) {
        Collider2D* a = p.a.get();
        Collider2D* b = p.b.get();
        if (!a || !b) continue;
        if (p.trigger) {
            forEachReceiver(*a, "onTriggerEnter2D", [&](Component& c) { c.onTriggerEnter2D(*b); });
            if (p.b.get() && p.a.get())
                forEachReceiver(*b, "onTriggerEnter2D", [&](Component& c) { c.onTriggerEnter2D(*a); });
        } else {
            // Read once before any callback can change them, so both sides see opposite values:
            // with a at (3, 0) and b at rest, a is told (-3, 0) and b (3, 0).
            Vec2 va = velocityOf(*a), vb = velocityOf(*b);
            Collision2D seenByA{b, a, b->attachedRigidbody(), vb - va};
            Collision2D seenByB{a, b, a->attachedRigidbody(), va - vb};
            forEachReceiver(*a, "onCollisionEnter2D", [&](Component& c) { c.onCollisionEnter2D(seenByA); });
            if (p.b.get() && p.a.get())
                forEachReceiver(*b, "onCollisionEnter2D", [&](Component& c) { c.onCollisionEnter2D(seenByB); });
        }
    }
}

} // namespace updraft
