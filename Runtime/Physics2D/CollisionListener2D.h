// The world's contact filter and listener. The filter decides which fixture
// pairs may touch; the listener keeps one record per pair of touching
// colliders, counts the fixture contacts between them, follows the pair from
// enter through stay to exit and, after each fixed step, sends the collision
// and trigger messages. Main thread only.
#pragma once

#include <unordered_map>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/Box2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Rigidbody2D;

struct Collision2D
{
    enum ContactMode
    {
        kNone = 0,
        kEnter = 1,
        kExit = 2,
        kStay = 3,
        kRecreating = 4,
    };

    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int pointCount = 0;
    int touchCount = 0;
    b2WorldManifold manifold{};
    Vector2f relativeVelocity{0.0f, 0.0f};
    int state = kNone;
    bool flipped = false;
    bool trigger = false;
    bool reported = false;
    bool enabled = false;
};

// The script object a collision message hands over, as the side the record's
// flipped mark names sees it; null without the managed classes.
MonoObject* ConvertCollision2DToScripting(Collision2D* collision);

constexpr int kContactNone2D = Collision2D::kNone;
constexpr int kContactRecreating2D = Collision2D::kRecreating;

class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

class CollisionListener2D : public b2ContactListener
{
public:
    CollisionListener2D() : m_Collisions(32) {}

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    // Sends the messages of the records after a fixed step.
    void ReportCollisions();
    void SetColliderCollisions(Collider2D* collider, int mode);
    void DestroyColliderCollisions(Collider2D* collider);
    void DestroyRigidbodyCollisions(Rigidbody2D* rigidbody);
    bool IsTouching(Collider2D* a, Collider2D* b) const;
    bool IsTouchingLayers(Collider2D* collider, int layerMask) const;

    const Collision2D* FindCollision(Collider2D* a, Collider2D* b) const;
    size_t GetCollisionCount() const { return m_Collisions.size(); }

private:
    std::unordered_map<ColliderPairKey2D, Collision2D, ColliderPairHashFunctor> m_Collisions;
    std::vector<Collision2D> m_Reports;
};
