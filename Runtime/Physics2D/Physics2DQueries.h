// The 2D scene queries: small objects made on the stack per call that drive
// the library's ray cast or box query and collect hits or colliders. Every
// query filters by layer mask and by a depth range (the z of each collider's
// transform) and sees triggers only while the settings let queries hit them.
// The manager wraps them into its single, capacity and "All" operations.
// Main thread only, outside the world's step.
#pragma once

#include <cfloat>

#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/Box2D.h"
#include <box2d/b2_distance.h>
#include <box2d/b2_time_of_impact.h>
#include "Runtime/Utilities/dynamic_array.h"

class Collider2D;

// The depth range a query admits, made usable: infinite ends become the
// float limits and a reversed range is swapped.
struct QueryDepthRange2D
{
    QueryDepthRange2D(float minDepth, float maxDepth);
    float minDepth;
    float maxDepth;
};

// The collider of a fixture that a query may report, or null when the
// trigger rule, the layer mask or the depth range leaves it out.
Collider2D* FilterQueryFixture2D(const b2Fixture* fixture, int layerMask, const QueryDepthRange2D& depth, bool hitTriggers);

// Where each collider's hit lies in a hit list, so a list holds one per
// collider: each index takes a fresh mark and leaves it on the colliders it
// is told of (marking them rather than hashing them). Indexes run one after
// another, never interleaved.
class ColliderHitIndex2D
{
public:
    ColliderHitIndex2D();
    // The index stored for the collider, or -1 after storing `index` for it.
    int FindOrAdd(Collider2D* collider, int index);

private:
    unsigned m_Mark;
};

class Raycast2DQuery : public b2RayCastCallback
{
public:
    // Hits are appended to `results` (one per collider, sorted by fraction).
    Raycast2DQuery(const Vector2f& from, const Vector2f& to, int layerMask, const QueryDepthRange2D& depth,
                   dynamic_array<RaycastHit2D>& results);
    ~Raycast2DQuery() override {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;
    int RunQuery();

    struct RaycastHitsByFractionComparitor
    {
        bool operator()(const RaycastHit2D& a, const RaycastHit2D& b) const { return a.fraction < b.fraction; }
    };

private:
    int m_LayerMask;
    QueryDepthRange2D m_Depth;
    Vector2f m_From;
    Vector2f m_To;
    float m_Length;
    bool m_HitTriggers;
    size_t m_First;
    dynamic_array<RaycastHit2D>& m_Results;
    ColliderHitIndex2D m_Index;
};

class Cast2DQueryBase : public b2QueryCallback
{
public:
    // One fixture the cast shape may meet.
    struct FixtureContact
    {
        b2Fixture* fixture = nullptr;
        int bestChild = -1;
        float fraction = FLT_MAX;
        b2DistanceInput distanceInput;
        b2DistanceOutput distanceOutput;
        bool operator<(const FixtureContact& other) const { return fraction < other.fraction; }
    };

    // `angle` in radians. Hits are appended to `results`.
    Cast2DQueryBase(const Vector2f& start, const Vector2f& end, float angle, int layerMask, const QueryDepthRange2D& depth,
                    dynamic_array<RaycastHit2D>& results);
    ~Cast2DQueryBase() override {}
    bool ReportFixture(b2Fixture* fixture) override;
    int RunQuery();

protected:
    virtual void InitializeCastShape() = 0;
    virtual const b2Shape& GetCastShape() const = 0;

private:
    void InitializeQuery();
    // The hit of a candidate from the manifold of the cast shape at its time
    // of impact against the fixture; false when the manifold has no point.
    bool ConvertToRaycastHit(const FixtureContact& candidate, RaycastHit2D& hit) const;
    b2Vec2 CastPositionAt(float t) const;

    Vector2f m_Start;
    Vector2f m_End;
    float m_Angle;
    int m_LayerMask;
    QueryDepthRange2D m_Depth;
    bool m_HitTriggers;
    b2Transform m_ShapeTransform;
    b2AABB m_SweptAABB;
    b2TOIInput m_TOIInput;
    dynamic_array<FixtureContact> m_Candidates;
    dynamic_array<RaycastHit2D>& m_Results;
    bool m_Initialized;
};

class CircleCast2DQuery : public Cast2DQueryBase
{
public:
    CircleCast2DQuery(const Vector2f& start, const Vector2f& end, float radius, int layerMask, const QueryDepthRange2D& depth,
                      dynamic_array<RaycastHit2D>& results)
        : Cast2DQueryBase(start, end, 0.0f, layerMask, depth, results), m_Radius(radius)
    {
    }

protected:
    void InitializeCastShape() override { m_Circle.m_radius = m_Radius; }
    const b2Shape& GetCastShape() const override { return m_Circle; }

private:
    float m_Radius;
    b2CircleShape m_Circle;
};

class BoxCast2DQuery : public Cast2DQueryBase
{
public:
    BoxCast2DQuery(const Vector2f& start, const Vector2f& end, const Vector2f& size, float angle, int layerMask,
                   const QueryDepthRange2D& depth, dynamic_array<RaycastHit2D>& results)
        : Cast2DQueryBase(start, end, angle, layerMask, depth, results), m_Size(size)
    {
    }

protected:
    void InitializeCastShape() override { m_Box.SetAsBox(m_Size.x * 0.5f, m_Size.y * 0.5f); }
    const b2Shape& GetCastShape() const override { return m_Box; }

private:
    Vector2f m_Size;
    b2PolygonShape m_Box;
};

// The common part of the overlap queries: the filter, one entry per
// collider, and the results sorted by depth.
class OverlapQueryBase2D : public b2QueryCallback
{
public:
    OverlapQueryBase2D(int layerMask, const QueryDepthRange2D& depth, dynamic_array<Collider2D*>& results);

protected:
    // Searches the box and sorts what was found; the count.
    int Search(const b2AABB& box);
    // The fixture's collider when it passes the filter and is not listed yet.
    Collider2D* Candidate(const b2Fixture* fixture);
    void Add(Collider2D* collider);

private:
    int m_LayerMask;
    QueryDepthRange2D m_Depth;
    bool m_HitTriggers;
    size_t m_First;
    dynamic_array<Collider2D*>& m_Results;
    ColliderHitIndex2D m_Index;
};

class OverlapPointQuery2D : public OverlapQueryBase2D
{
public:
    OverlapPointQuery2D(const Vector2f& point, int layerMask, const QueryDepthRange2D& depth, dynamic_array<Collider2D*>& results)
        : OverlapQueryBase2D(layerMask, depth, results), m_Point(point.x, point.y)
    {
    }
    bool ReportFixture(b2Fixture* fixture) override;
    int RunQuery();

private:
    b2Vec2 m_Point;
};

class OverlapCircleQuery2D : public OverlapQueryBase2D
{
public:
    OverlapCircleQuery2D(const Vector2f& centre, float radius, int layerMask, const QueryDepthRange2D& depth,
                         dynamic_array<Collider2D*>& results);
    bool ReportFixture(b2Fixture* fixture) override;
    int RunQuery();

private:
    b2Vec2 m_Centre;
    b2CircleShape m_Circle;
    b2Transform m_Transform;
    b2AABB m_Box;
    bool m_PointMode;
};

class OverlapAreaQuery2D : public OverlapQueryBase2D
{
public:
    OverlapAreaQuery2D(const Vector2f& pointA, const Vector2f& pointB, int layerMask, const QueryDepthRange2D& depth,
                       dynamic_array<Collider2D*>& results);
    bool ReportFixture(b2Fixture* fixture) override;
    int RunQuery();

private:
    b2PolygonShape m_Rectangle;
    b2Transform m_Transform;
    b2AABB m_Box;
    bool m_Finite;
};

// The z of a collider's transform.
float GetColliderDepth2D(const Collider2D& collider);

struct ColliderHitsByDepthComparitor
{
    bool operator()(const Collider2D* a, const Collider2D* b) const;
};
struct RayHitsByDepthComparitor
{
    bool operator()(const RaycastHit2D& a, const RaycastHit2D& b) const;
};
struct RayHitsByInverseDepthComparitor
{
    bool operator()(const RaycastHit2D& a, const RaycastHit2D& b) const;
};
