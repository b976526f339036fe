/*
 * Answers the 2D ray, shape cast and overlap queries of the physics manager from the one Box2D
 * world. A manager operation checks its input, turns direction and distance into a segment where
 * it has to, and builds a short-lived query object that appends to a result array. The query
 * object is itself the Box2D callback: the world's tree search hands fixtures to its
 * ReportFixture, which passes them through FilterQueryFixture2D before any exact test. Several
 * fixtures of one collider are folded into one result, and new results are ordered before the
 * count is returned. Rays and casts share the marks that ColliderHitIndex2D leaves on colliders,
 * so two of them must not run interleaved.
 */
#include "Runtime/Physics2D/Physics2DQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// An infinite distance is this long for the segment.
constexpr float kInfiniteSegment = 100000.0f;
// Segments this short (squared) are not cast.
constexpr float kMinSegmentSquared = 1.4210855e-14f;
// Cast shapes this small, and circles this small for overlaps.
constexpr float kMinCastExtent = 0.0001f;
constexpr float kMinOverlapRadius = 0.00001f;
// A 3D ray that changes z by no more than this does not cross depths.
constexpr float kMinDepthChange = 0.000001f;
// Bodies lie within a million units of the origin and their shapes within a
// million units of their bodies: nothing a query can find lies further out,
// and the library's distance and time-of-impact routines fail on coordinates
// far beyond that. Query points beyond it find nothing; longer segments and
// larger overlap shapes are cut to it.
constexpr float kQueryRange = 2000000.0f;

// With no settings object the answer is true, so queries made without one include sensors.
bool QueriesHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->GetRaycastsHitTriggers();
}

// True as well when there is no settings object. Raycast2DQuery then also lists the colliders that
// contain the ray's start.
bool QueriesStartInColliders()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->GetRaycastsStartInColliders();
}

bool AllFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool AllFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

b2Vec2 QueryVec(const Vector2f& v)
{
    return b2Vec2(v.x, v.y);
}

Vector2f QueryPoint(const b2Vec2& v)
{
    return Vector2f(v.x, v.y);
}

// A NaN component fails the comparison, so it counts as out of range, as an infinite one does.
bool WithinRange(const Vector2f& v)
{
    return std::fabs(v.x) <= kQueryRange && std::fabs(v.y) <= kQueryRange;
}

// The direction made unit length (a zero one stays zero), without the
// overflow of squaring a huge component.
Vector2f UnitDirection(const Vector2f& direction)
{
    // Dividing by the largest component first keeps the squares in Magnitude small. For (3e30,
    // 4e30), whose squares overflow a float, the scaled vector is (0.75, 1), its length 1.25 and
    // the result (0.6, 0.8).
    const float largest = std::max(std::fabs(direction.x), std::fabs(direction.y));
    if (!(largest > 0.0f))
        return Vector2f(0.0f, 0.0f);
    const Vector2f scaled = direction / largest;
    return scaled / Magnitude(scaled);
}

Vector3f UnitDirection(const Vector3f& direction)
{
    const float largest = std::max(std::fabs(direction.x), std::max(std::fabs(direction.y), std::fabs(direction.z)));
    if (!(largest > 0.0f))
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f scaled = direction / largest;
    return scaled / Magnitude(scaled);
}

// The segment's end for the direction and distance, with the infinite-
// distance rule, and what its fractions are multiplied by to read along the
// given distance (100000 for an infinite one, so they read as distances);
// false when the input cannot make a segment.
bool MakeSegment(const Vector2f& origin, const Vector2f& direction, float distance, Vector2f& end, float& fractionScale)
{
    // An infinite distance is accepted here and given a fixed length below; only a NaN one is
    // refused.
    if (!AllFinite(origin) || !WithinRange(origin) || !AllFinite(direction) || std::isnan(distance))
        return false;
    const bool infinite = std::isinf(distance);
    float length = infinite ? kInfiniteSegment : distance;
    fractionScale = infinite ? kInfiniteSegment : 1.0f;
    // A distance of 4000000 is cut to 2000000 and the scale becomes 0.5. A hit halfway along the
    // cut segment, 1000000 units out, then reads 0.5 * 0.5 = 0.25 of the distance the caller gave.
    // The cut keeps the sign, so a negative distance still casts backwards and the scale stays
    // positive.
    if (std::fabs(length) > kQueryRange)
    {
        const float cut = std::copysign(kQueryRange, length);
        fractionScale = cut / length;
        length = cut;
    }
    // A zero direction leaves the end on the origin; the query then works with a segment of no
    // length.
    end = origin + UnitDirection(direction) * length;
    return true;
}

// Rescales only the hits from index first on, since those before it were in the caller's array
// already. Distances are left alone because the queries write them in world units. With an
// infinite distance a fraction of 0.0005 becomes 50.
void ScaleFractions(dynamic_array<RaycastHit2D>& hits, size_t first, float scale)
{
    if (scale == 1.0f)
        return;
    for (size_t i = first; i < hits.size(); ++i)
        hits[i].fraction *= scale;
}

// Keeps the front of the list, so the order the query left decides which results a small buffer
// receives. The capacity must not be negative; the callers return early unless it is positive.
template <class T> int CopyResults(const dynamic_array<T>& all, T* results, int capacity)
{
    const int count = std::min(static_cast<int>(all.size()), capacity);
    std::copy(all.begin(), all.begin() + count, results);
    return count;
}

} // namespace

// ---- the common parts

QueryDepthRange2D::QueryDepthRange2D(float minValue, float maxValue)
{
    // Infinite bounds become FLT_MAX because FilterQueryFixture2D compares with exactly these
    // values to recognise the whole depth range.
    minDepth = minValue == -std::numeric_limits<float>::infinity() ? -FLT_MAX : minValue;
    maxDepth = maxValue == std::numeric_limits<float>::infinity() ? FLT_MAX : maxValue;
    // Bounds may come in either order: (10, -5) becomes -5 to 10. GetRayIntersectionAll relies on
    // this when its ray runs towards lower z.
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);
}

// The depth of a collider is the z of its transform. The collider must be on a game object, as
// nothing is checked here.
float GetColliderDepth2D(const Collider2D& collider)
{
    return collider.GetGameObject().GetTransform().GetPosition().z;
}

// Returns the fixture's collider if it passes the trigger, layer and depth tests, else null. The
// tests run from cheap to costly, and the transform is read only when the depth range really
// limits something.
Collider2D* FilterQueryFixture2D(const b2Fixture* fixture, int layerMask, const QueryDepthRange2D& depth, bool hitTriggers)
{
    if (fixture->IsSensor() && !hitTriggers)
        return nullptr;
    Collider2D* collider = GetFixtureCollider2D(fixture);
    if (collider == nullptr)
        return nullptr;
    // A full mask and the whole depth range admit every collider on a game
    // object, and a collider has fixtures only while it is on an active one:
    // neither the game object nor the transform need be asked.
    const bool allDepths = depth.minDepth == -FLT_MAX && depth.maxDepth == FLT_MAX;
    if (layerMask == ~0 && allDepths)
        return collider;
    // Has to precede the layer and depth tests, which both go through the game object.
    if (collider->GetGameObjectPtr() == nullptr)
        return nullptr;
    // The mask has one bit per layer: layer 8 passes if bit 0x100 is set. The & 31 keeps the shift
    // inside 32 bits, and the unsigned operands make bit 31 usable.
    if ((static_cast<uint32_t>(layerMask) & (1u << (collider->GetGameObject().GetLayer() & 31))) == 0)
        return nullptr;
    if (allDepths)
        return collider;
    const float z = GetColliderDepth2D(*collider);
    // Both bounds are inclusive, so a collider lying exactly on minDepth or maxDepth is kept.
    if (z < depth.minDepth || z > depth.maxDepth)
        return nullptr;
    return collider;
}

// Each index takes a fresh mark, so marks left on colliders by earlier queries simply don't match
// and need no clearing. The counter is a plain static, which is sound only because queries stay on
// one thread.
ColliderHitIndex2D::ColliderHitIndex2D()
{
    static unsigned s_LastMark = 0;
    // 0 is the mark of a collider no index has seen.
    if (++s_LastMark == 0)
        ++s_LastMark;
    m_Mark = s_LastMark;
}

// Returns the stored position of a collider this index has seen, or -1 after recording the given
// one. On -1 the caller must put its hit at exactly that position. A collider remembers one mark
// only, so a second index that touches it in between makes this one treat it as new.
int ColliderHitIndex2D::FindOrAdd(Collider2D* collider, int index)
{
    if (collider->GetQueryMark() == m_Mark)
        return collider->GetQueryIndex();
    collider->SetQueryMark(m_Mark, index);
    return -1;
}

// Lowest z first. The comparison is strict, so a stable sort leaves colliders of equal depth in
// the order they were found.
bool ColliderHitsByDepthComparitor::operator()(const Collider2D* a, const Collider2D* b) const
{
    return GetColliderDepth2D(*a) < GetColliderDepth2D(*b);
}

bool RayHitsByDepthComparitor::operator()(const RaycastHit2D& a, const RaycastHit2D& b) const
{
    return GetColliderDepth2D(*a.collider) < GetColliderDepth2D(*b.collider);
}

bool RayHitsByInverseDepthComparitor::operator()(const RaycastHit2D& a, const RaycastHit2D& b) const
{
    return GetColliderDepth2D(*a.collider) > GetColliderDepth2D(*b.collider);
}

// ---- rays

Raycast2DQuery::Raycast2DQuery(const Vector2f& from, const Vector2f& to, int layerMask, const QueryDepthRange2D& depth,
                               dynamic_array<RaycastHit2D>& results)
    : m_LayerMask(layerMask), m_Depth(depth), m_From(from), m_To(to), m_Length(Magnitude(to - from)), m_HitTriggers(QueriesHitTriggers()),
      m_First(results.size()), m_Results(results)
{
}

// Called by b2World::RayCast for a fixture the segment meets, in no promised order. Returning -1
// tells Box2D to ignore the fixture and carry on; 1 means carry on with the segment at full
// length.
float Raycast2DQuery::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction)
{
    Collider2D* collider = FilterQueryFixture2D(fixture, m_LayerMask, m_Depth, m_HitTriggers);
    if (collider == nullptr)
        return -1.0f;
    RaycastHit2D hit;
    hit.centroid = hit.point = QueryPoint(point);
    hit.normal = QueryPoint(normal);
    // The fraction is relative to the segment as cast: on a segment 20 long, 0.25 gives a distance
    // of 5. RaycastAll may rescale the fraction later but not the distance.
    hit.fraction = fraction;
    // The point lies at this fraction of the segment from its start.
    hit.distance = fraction > 0.0f ? fraction * m_Length : 0.0f;
    hit.collider = collider;
    // Positions count from m_First, since the array may already hold the caller's earlier hits.
    // When another fixture or chain edge of the same collider is hit, the smaller fraction wins.
    // An entry from the start overlap has fraction 0 and is therefore never replaced.
    const int found = m_Index.FindOrAdd(collider, static_cast<int>(m_Results.size() - m_First));
    if (found < 0)
        m_Results.push_back(hit);
    else if (fraction < m_Results[m_First + found].fraction)
        m_Results[m_First + found] = hit;
    // Never clip: every collider along the whole segment is reported.
    return 1.0f;
}

// Works in two steps: first the colliders that contain the start point, if the settings allow it,
// then the ray itself. The first step is needed because Box2D's ray cast reports no circle or
// polygon that the ray starts inside.
int Raycast2DQuery::RunQuery()
{
    const Vector2f segment = m_To - m_From;
    const float squared = SqrMagnitude(segment);
    if (QueriesStartInColliders())
    {
        dynamic_array<Collider2D*> inside(kMemTempAlloc);
        // The same mask and depth range apply to the start test. The overlap query lists a
        // collider once, so its results can be added without looking for duplicates.
        OverlapPointQuery2D overlap(m_From, m_LayerMask, m_Depth, inside);
        overlap.RunQuery();
        const float length = std::sqrt(squared);
        // A start hit has no surface to take a normal from, so it gets the reverse of the ray's
        // direction, or zero when the segment has no length.
        const Vector2f back = length > 0.0f ? -segment / length : Vector2f(0.0f, 0.0f);
        for (Collider2D* collider : inside)
        {
            RaycastHit2D hit;
            hit.centroid = hit.point = m_From;
            hit.normal = back;
            hit.distance = 0.0f;
            hit.fraction = 0.0f;
            hit.collider = collider;
            // The returned -1 is not needed; the call marks the collider so that ReportFixture
            // finds this entry if the ray also meets the collider further on.
            m_Index.FindOrAdd(collider, static_cast<int>(m_Results.size() - m_First));
            m_Results.push_back(hit);
        }
    }
    b2World* world = GetPhysicsWorld2D();
    // Box2D's tree asserts that a ray has some length. A segment too short to cast still returns
    // the start hits collected above.
    if (squared > kMinSegmentSquared && world != nullptr)
    {
        world->RayCast(this, QueryVec(m_From), QueryVec(m_To));
        // The tree is walked depth first, so hits along a ray often come in
        // order or in reverse order: both are seen in one pass.
        RaycastHit2D* first = m_Results.begin() + m_First;
        RaycastHit2D* last = m_Results.end();
        // The pointers are taken after the cast because adding hits can move the array. Only this
        // query's hits are ordered; the caller's earlier ones keep their places.
        if (!std::is_sorted(first, last, RaycastHitsByFractionComparitor()))
        {
            if (std::is_sorted(first, last, [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction > b.fraction; }))
                std::reverse(first, last);
            else
                std::sort(first, last, RaycastHitsByFractionComparitor());
        }
    }
    return static_cast<int>(m_Results.size() - m_First);
}

// ---- shape casts

Cast2DQueryBase::Cast2DQueryBase(const Vector2f& start, const Vector2f& end, float angle, int layerMask, const QueryDepthRange2D& depth,
                                 dynamic_array<RaycastHit2D>& results)
    : m_Start(start), m_End(end), m_Angle(angle), m_LayerMask(layerMask), m_Depth(depth), m_HitTriggers(QueriesHitTriggers()),
      m_Candidates(kMemTempAlloc), m_Results(results), m_Initialized(false)
{
}

// Start (0, 0) and end (10, 0) give (2.5, 0) for t = 0.25. It matches the straight sweep given to
// the time-of-impact routine, so fractions from there can be turned back into positions here.
b2Vec2 Cast2DQueryBase::CastPositionAt(float t) const
{
    return QueryVec(m_Start + (m_End - m_Start) * t);
}

// InitializeCastShape has to come first, since the boxes and the proxy are made from the shape it
// sets up. The proxy points into that shape's own vertices, so the shape must stay in place and
// unchanged while m_TOIInput is in use.
void Cast2DQueryBase::InitializeQuery()
{
    InitializeCastShape();
    const b2Shape& shape = GetCastShape();
    m_ShapeTransform.Set(QueryVec(m_Start), m_Angle);
    b2Transform atEnd(QueryVec(m_End), m_ShapeTransform.q);
    b2AABB endBox;
    shape.ComputeAABB(&m_SweptAABB, m_ShapeTransform, 0);
    shape.ComputeAABB(&endBox, atEnd, 0);
    // The cast shape doesn't turn on its way, so the box around its start and end boxes covers the
    // whole sweep. A circle of radius 1 going from x = 0 to x = 10 searches x from -1 to 11.
    m_SweptAABB.Combine(endBox);
    m_TOIInput.proxyA.Set(&shape, 0);
    m_TOIInput.sweepA.localCenter.SetZero();
    m_TOIInput.sweepA.c0 = QueryVec(m_Start);
    m_TOIInput.sweepA.c = QueryVec(m_End);
    // Equal angles at both ends make the sweep a pure translation.
    m_TOIInput.sweepA.a0 = m_TOIInput.sweepA.a = m_Angle;
    m_TOIInput.sweepA.alpha0 = 0.0f;
    m_TOIInput.tMax = 1.0f;
    m_Initialized = true;
}

// Only gathers fixtures whose boxes meet the swept box; the exact tests wait until the tree search
// is over. Returning true keeps the search going, for refused fixtures too.
bool Cast2DQueryBase::ReportFixture(b2Fixture* fixture)
{
    if (FilterQueryFixture2D(fixture, m_LayerMask, m_Depth, m_HitTriggers) == nullptr)
        return true;
    FixtureContact candidate;
    candidate.fixture = fixture;
    m_Candidates.push_back(candidate);
    return true;
}

// Collects candidates by box, finds the earliest touching child of each, drops those never
// touched, sorts the rest and converts them to hits, one per collider. The fraction and bestChild
// a FixtureContact is created with are the starting values of the search for the earliest child,
// so they are part of this algorithm.
int Cast2DQueryBase::RunQuery()
{
    if (!m_Initialized)
        InitializeQuery();
    const size_t first = m_Results.size();
    m_Candidates.clear();
    b2World* world = GetPhysicsWorld2D();
    if (world == nullptr)
        return 0;
    world->QueryAABB(this, m_SweptAABB);

    size_t kept = 0;
    for (FixtureContact& candidate : m_Candidates)
    {
        // The fixture's body stands still at its pose.
        const b2Body* body = candidate.fixture->GetBody();
        b2TOIInput input = m_TOIInput;
        // A Box2D sweep describes the motion of the centre of mass. With a zero local centre it
        // describes the body's origin instead, which is what GetPosition returns.
        input.sweepB.localCenter.SetZero();
        input.sweepB.c0 = input.sweepB.c = body->GetPosition();
        input.sweepB.a0 = input.sweepB.a = body->GetAngle();
        input.sweepB.alpha0 = 0.0f;
        const b2Shape* shape = candidate.fixture->GetShape();
        for (int child = 0; child < shape->GetChildCount(); ++child)
        {
            input.proxyB.Set(shape, child);
            b2TOIOutput output;
            b2TimeOfImpact(&output, &input);
            // Only e_touching counts. A child that is never reached, or that ends in another state
            // such as e_overlapped, sets no fraction. Among several children, such as the edges of
            // a chain, the earliest touch is kept.
            if (output.state == b2TOIOutput::e_touching && output.t < candidate.fraction)
            {
                candidate.fraction = output.t;
                candidate.bestChild = child;
            }
        }
        if (candidate.bestChild < 0)
            continue;
        b2DistanceInput& distance = candidate.distanceInput;
        distance.proxyA = m_TOIInput.proxyA;
        distance.proxyB.Set(shape, candidate.bestChild);
        distance.transformA.Set(CastPositionAt(candidate.fraction), m_Angle);
        distance.transformB = body->GetTransform();
        distance.useRadii = true;
        b2SimplexCache cache;
        // b2Distance reads the cache as a starting guess, so the count must be zero for a first
        // call.
        cache.count = 0;
        b2Distance(&candidate.distanceOutput, &cache, &distance);
        // Survivors move down within the same array. kept never passes the candidate being read,
        // so no unread one is overwritten: if the first misses and the second touches, the second
        // goes to slot 0.
        m_Candidates[kept++] = candidate;
    }
    m_Candidates.resize_uninitialized(kept);
    std::stable_sort(m_Candidates.begin(), m_Candidates.end());

    ColliderHitIndex2D index;
    for (const FixtureContact& candidate : m_Candidates)
    {
        RaycastHit2D hit;
        // A candidate that can't be converted is skipped before it reaches the index, so the
        // recorded positions stay in step with the array.
        if (!ConvertToRaycastHit(candidate, hit))
            continue;
        const int found = index.FindOrAdd(hit.collider, static_cast<int>(m_Results.size() - first));
        if (found < 0)
            m_Results.push_back(hit);
        else if (hit.fraction < m_Results[first + found].fraction)
            m_Results[first + found] = hit;
    }
    return static_cast<int>(m_Results.size() - first);
}

// Places the cast shape where it touched, lets Box2D build the contact manifold there and reads
// point and normal from it. Returns false, with the hit not to be used, if the shapes give no
// contact point or the fixture has no collider.
bool Cast2DQueryBase::ConvertToRaycastHit(const FixtureContact& candidate, RaycastHit2D& hit) const
{
    const b2Shape& cast = GetCastShape();
    const b2Shape* other = candidate.fixture->GetShape();
    const b2Transform castTransform(CastPositionAt(candidate.fraction), m_ShapeTransform.q);
    const b2Transform otherTransform = candidate.fixture->GetBody()->GetTransform();
    b2EdgeShape childEdge;
    // The collision routines below take single edges, so the touched edge of a chain is copied
    // into childEdge. From here on other points at that local copy, whose radius is also the one
    // read further down.
    if (other->GetType() == b2Shape::e_chain)
    {
        static_cast<const b2ChainShape*>(other)->GetChildEdge(&childEdge, candidate.bestChild);
        other = &childEdge;
    }

    // The manifold in the shape order a contact of the two would have: a
    // circle is second against polygons and edges, an edge always first.
    b2Manifold manifold;
    // Box2D leaves a new manifold uninitialised. The zero makes the default case below end as no
    // hit.
    manifold.pointCount = 0;
    // Records which shape was passed first, because both the world manifold's arguments and the
    // sign of the normal depend on it.
    bool castIsA = true;
    // Any cast shape that isn't a circle is read as a polygon, so a derived query must supply one
    // of these two.
    const bool castIsCircle = cast.GetType() == b2Shape::e_circle;
    // Each shape is read as its own type only.
    auto castCircle = [&] { return static_cast<const b2CircleShape*>(&cast); };
    auto castPolygon = [&] { return static_cast<const b2PolygonShape*>(&cast); };
    switch (other->GetType())
    {
    case b2Shape::e_circle:
        if (castIsCircle)
            b2CollideCircles(&manifold, castCircle(), castTransform, static_cast<const b2CircleShape*>(other), otherTransform);
        else
            b2CollidePolygonAndCircle(&manifold, castPolygon(), castTransform, static_cast<const b2CircleShape*>(other), otherTransform);
        break;
    case b2Shape::e_polygon:
        if (castIsCircle)
        {
            b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(other), otherTransform, castCircle(), castTransform);
            castIsA = false;
        }
        else
            b2CollidePolygons(&manifold, castPolygon(), castTransform, static_cast<const b2PolygonShape*>(other), otherTransform);
        break;
    case b2Shape::e_edge:
        if (castIsCircle)
            b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(other), otherTransform, castCircle(), castTransform);
        else
            b2CollideEdgeAndPolygon(&manifold, static_cast<const b2EdgeShape*>(other), otherTransform, castPolygon(), castTransform);
        castIsA = false;
        break;
    default:
        break;
    }
    if (manifold.pointCount <= 0)
        return false;

    b2WorldManifold world;
    // Transforms and radii must be given in the order used for the collision call. Box2D's normal
    // points from the first shape to the second, which is why the sign is turned below when the
    // cast shape came first.
    if (castIsA)
        world.Initialize(&manifold, castTransform, cast.m_radius, otherTransform, other->m_radius);
    else
        world.Initialize(&manifold, otherTransform, other->m_radius, castTransform, cast.m_radius);
    hit.collider = GetFixtureCollider2D(candidate.fixture);
    // A flat contact can have two points; only the first is reported.
    hit.point = QueryPoint(world.points[0]);
    // From the hit collider towards the cast shape.
    hit.normal = castIsA ? -QueryPoint(world.normal) : QueryPoint(world.normal);
    hit.fraction = candidate.fraction;
    // Measured from the start of the cast to the contact point, not to where the shape stopped. A
    // circle of radius 1 cast from (0, 0) to (10, 0) against a wall at x = 5 gives a fraction of
    // about 0.4, a centroid near (4, 0), a point near (5, 0) and a distance of about 5.
    hit.distance = candidate.fraction > 0.0f ? Magnitude(hit.point - m_Start) : 0.0f;
    hit.centroid = QueryPoint(castTransform.p);
    return hit.collider != nullptr;
}

// ---- overlaps

OverlapQueryBase2D::OverlapQueryBase2D(int layerMask, const QueryDepthRange2D& depth, dynamic_array<Collider2D*>& results)
    : m_LayerMask(layerMask), m_Depth(depth), m_HitTriggers(QueriesHitTriggers()), m_First(results.size()), m_Results(results)
{
}

// Null means refused by the filter or already in this query's results; callers treat both the
// same. The scan starts at m_First, so a collider from the caller's earlier results can be listed
// again. Its cost grows with the number of results, as no mark is used here.
Collider2D* OverlapQueryBase2D::Candidate(const b2Fixture* fixture)
{
    Collider2D* collider = FilterQueryFixture2D(fixture, m_LayerMask, m_Depth, m_HitTriggers);
    if (collider == nullptr)
        return nullptr;
    // Listed already: nothing more to test.
    for (size_t i = m_First; i < m_Results.size(); ++i)
    {
        if (m_Results[i] == collider)
            return nullptr;
    }
    return collider;
}

// Makes no check for duplicates, so it must be given only what Candidate has just returned.
void OverlapQueryBase2D::Add(Collider2D* collider)
{
    m_Results.push_back(collider);
}

// The tree search calls the derived query's ReportFixture for fixtures near the box. The new
// results are then sorted by rising z, which makes the first one the collider that the
// single-result operations return.
int OverlapQueryBase2D::Search(const b2AABB& box)
{
    b2World* world = GetPhysicsWorld2D();
    if (world == nullptr)
        return 0;
    world->QueryAABB(this, box);
    std::stable_sort(m_Results.begin() + m_First, m_Results.end(), ColliderHitsByDepthComparitor());
    return static_cast<int>(m_Results.size() - m_First);
}

// The tree compares boxes only, so the exact shape is tested here. Box2D's edges and chains
// contain no points, so they never pass this test.
bool OverlapPointQuery2D::ReportFixture(b2Fixture* fixture)
{
    Collider2D* collider = Candidate(fixture);
    if (collider != nullptr && fixture->TestPoint(m_Point))
        Add(collider);
    return true;
}

int OverlapPointQuery2D::RunQuery()
{
    b2AABB box;
    // A box of no size is enough, as the tree looks for boxes that overlap it, touching included.
    box.lowerBound = box.upperBound = m_Point;
    return Search(box);
}

// A radius below kMinOverlapRadius, zero and negative ones included, turns the query into a point
// test, so the box can't be inverted. Centre (3, 4) with radius 2 searches from (1, 2) to (5, 6).
OverlapCircleQuery2D::OverlapCircleQuery2D(const Vector2f& centre, float radius, int layerMask, const QueryDepthRange2D& depth,
                                           dynamic_array<Collider2D*>& results)
    : OverlapQueryBase2D(layerMask, depth, results), m_Centre(centre.x, centre.y), m_PointMode(radius < kMinOverlapRadius)
{
    m_Circle.m_radius = m_PointMode ? 0.0f : radius;
    m_Transform.Set(m_Centre, 0.0f);
    m_Box.lowerBound = m_Centre - b2Vec2(m_Circle.m_radius, m_Circle.m_radius);
    m_Box.upperBound = m_Centre + b2Vec2(m_Circle.m_radius, m_Circle.m_radius);
}

bool OverlapCircleQuery2D::ReportFixture(b2Fixture* fixture)
{
    Collider2D* collider = Candidate(fixture);
    if (collider == nullptr)
        return true;
    if (m_PointMode)
    {
        if (fixture->TestPoint(m_Centre))
            Add(collider);
        return true;
    }
    const b2Shape* shape = fixture->GetShape();
    const b2Transform& transform = fixture->GetBody()->GetTransform();
    for (int child = 0; child < shape->GetChildCount(); ++child)
    {
        // One overlapping child is enough; stopping there also keeps the collider from being added
        // twice.
        if (b2TestOverlap(&m_Circle, 0, shape, child, m_Transform, transform))
        {
            Add(collider);
            break;
        }
    }
    return true;
}

int OverlapCircleQuery2D::RunQuery()
{
    return Search(m_Box);
}

// The two points may be any opposite corners. From (4, 1) and (1, 3) come the bounds (1, 1) and
// (4, 3), half sizes (1.5, 1) and the centre (2.5, 2). If a coordinate isn't finite the rectangle
// is left unbuilt, and RunQuery returns 0 without searching.
OverlapAreaQuery2D::OverlapAreaQuery2D(const Vector2f& pointA, const Vector2f& pointB, int layerMask, const QueryDepthRange2D& depth,
                                       dynamic_array<Collider2D*>& results)
    : OverlapQueryBase2D(layerMask, depth, results), m_Finite(AllFinite(pointA) && AllFinite(pointB))
{
    // The rectangle's corners are stored in world coordinates, so its transform must not move
    // them.
    m_Transform.SetIdentity();
    // Corners beyond the query range are brought to it.
    auto clamp = [](float v) { return std::max(-kQueryRange, std::min(v, kQueryRange)); };
    m_Box.lowerBound.Set(clamp(std::min(pointA.x, pointB.x)), clamp(std::min(pointA.y, pointB.y)));
    m_Box.upperBound.Set(clamp(std::max(pointA.x, pointB.x)), clamp(std::max(pointA.y, pointB.y)));
    if (!m_Finite)
        return;
    // The four corners as they stand: the library's polygon builder would
    // weld a thin rectangle into its fallback box.
    const b2Vec2 half = 0.5f * (m_Box.upperBound - m_Box.lowerBound);
    m_Rectangle.SetAsBox(half.x, half.y, m_Box.GetCenter(), 0.0f);
}

bool OverlapAreaQuery2D::ReportFixture(b2Fixture* fixture)
{
    Collider2D* collider = Candidate(fixture);
    if (collider == nullptr)
        return true;
    const b2Shape* shape = fixture->GetShape();
    const b2Transform& transform = fixture->GetBody()->GetTransform();
    for (int child = 0; child < shape->GetChildCount(); ++child)
    {
        // b2TestOverlap includes the shapes' radii, so polygons also count as overlapping when
        // only their thin outer skins meet.
        if (b2TestOverlap(&m_Rectangle, 0, shape, child, m_Transform, transform))
        {
            Add(collider);
            break;
        }
    }
    return true;
}

int OverlapAreaQuery2D::RunQuery()
{
    return m_Finite ? Search(m_Box) : 0;
}

// ---- the manager's operations

int Physics2DManager::LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                                  dynamic_array<RaycastHit2D>* results)
{
    // End points outside the query range are refused rather than cut, unlike a long distance in
    // RaycastAll. A successful call appends to the array and returns the number of hits it added.
    if (results == nullptr || !AllFinite(start) || !AllFinite(end) || !WithinRange(start) || !WithinRange(end))
        return 0;
    Raycast2DQuery query(start, end, layerMask, QueryDepthRange2D(minDepth, maxDepth), *results);
    return query.RunQuery();
}

// Gathers the complete list first and then copies, so with a small buffer the nearest hits are the
// ones kept.
int Physics2DManager::Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                               RaycastHit2D* results, int capacity)
{
    if (results == nullptr || capacity <= 0)
        return 0;
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    LinecastAll(start, end, layerMask, minDepth, maxDepth, &all);
    return CopyResults(all, results, capacity);
}

int Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                                 float maxDepth, dynamic_array<RaycastHit2D>* results)
{
    Vector2f end;
    float fractionScale = 1.0f;
    if (results == nullptr || !MakeSegment(origin, direction, distance, end, fractionScale))
        return 0;
    // Must be read before the query runs, as it marks where the new hits begin for ScaleFractions.
    const size_t first = results->size();
    Raycast2DQuery query(origin, end, layerMask, QueryDepthRange2D(minDepth, maxDepth), *results);
    const int count = query.RunQuery();
    ScaleFractions(*results, first, fractionScale);
    return count;
}

int Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                              float maxDepth, RaycastHit2D* results, int capacity)
{
    if (results == nullptr || capacity <= 0)
        return 0;
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    RaycastAll(origin, direction, distance, layerMask, minDepth, maxDepth, &all);
    return CopyResults(all, results, capacity);
}

int Physics2DManager::CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                                    float minDepth, float maxDepth, dynamic_array<RaycastHit2D>* results)
{
    Vector2f end;
    float fractionScale = 1.0f;
    // Written as a negated range test so that a NaN radius is refused too.
    if (results == nullptr || !(radius > kMinCastExtent && radius <= kQueryRange) ||
        !MakeSegment(origin, direction, distance, end, fractionScale))
        return 0;
    const size_t first = results->size();
    CircleCast2DQuery query(origin, end, radius, layerMask, QueryDepthRange2D(minDepth, maxDepth), *results);
    const int count = query.RunQuery();
    ScaleFractions(*results, first, fractionScale);
    return count;
}

int Physics2DManager::CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                                 float minDepth, float maxDepth, RaycastHit2D* results, int capacity)
{
    if (results == nullptr || capacity <= 0)
        return 0;
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    CircleCastAll(origin, radius, direction, distance, layerMask, minDepth, maxDepth, &all);
    return CopyResults(all, results, capacity);
}

int Physics2DManager::BoxCastAll(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance,
                                 int layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>* results)
{
    Vector2f end;
    float fractionScale = 1.0f;
    if (results == nullptr || !std::isfinite(angle) || !(size.x > kMinCastExtent && size.x <= kQueryRange) ||
        !(size.y > kMinCastExtent && size.y <= kQueryRange) || !MakeSegment(origin, direction, distance, end, fractionScale))
        return 0;
    const size_t first = results->size();
    // The angle arrives in degrees and Box2D works in radians: 90 becomes about 1.5708.
    BoxCast2DQuery query(origin, end, size, angle * (3.14159265358979f / 180.0f), layerMask, QueryDepthRange2D(minDepth, maxDepth),
                         *results);
    const int count = query.RunQuery();
    ScaleFractions(*results, first, fractionScale);
    return count;
}

int Physics2DManager::BoxCast(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance,
                              int layerMask, float minDepth, float maxDepth, RaycastHit2D* results, int capacity)
{
    if (results == nullptr || capacity <= 0)
        return 0;
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    BoxCastAll(origin, size, angle, direction, distance, layerMask, minDepth, maxDepth, &all);
    return CopyResults(all, results, capacity);
}

// Finds colliders crossed by a 3D ray, treating a collider as a flat shape at its own z. The ray
// is flattened to x and y to gather candidates between its start and end depths. These are ordered
// along the ray and confirmed at the point where it crosses their depth. Unlike the other
// operations it clears the array first, even when the input is then refused.
int Physics2DManager::GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                                            dynamic_array<RaycastHit2D>* results) const
{
    if (results == nullptr)
        return 0;
    results->clear();
    if (!AllFinite(origin) || !AllFinite(direction) || std::isnan(distance) || !WithinRange(Vector2f(origin.x, origin.y)) ||
        !(std::fabs(origin.z) <= kQueryRange))
        return 0;
    const Vector3f unit = UnitDirection(direction);
    const bool infinite = std::isinf(distance);
    // A distance of zero gives no usable inverse, but its segment has no depth either, so the
    // depth test below returns before the value is used.
    const float inverse = infinite ? 1.0f : 1.0f / distance;
    const float segment = infinite ? kInfiniteSegment : std::max(-kQueryRange, std::min(distance, kQueryRange));
    const float endDepth = origin.z + unit.z * segment;
    // A ray that stays at one depth crosses no collider's plane, so there is nothing to find.
    if (!(std::fabs(origin.z - endDepth) > kMinDepthChange))
        return 0;

    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    const Vector2f from(origin.x, origin.y);
    // The depth range may run downwards, as QueryDepthRange2D puts it in order. A ray straight
    // along z gives a segment of no length, so its candidates come only from the start overlap.
    Raycast2DQuery query(from, from + Vector2f(unit.x, unit.y) * segment, layerMask, QueryDepthRange2D(origin.z, endDepth), hits);
    query.RunQuery();
    // The flat query sorted by fraction along its segment; the 3D ray needs the depth it reaches
    // first. The sort is stable, so colliders at one depth keep their order by fraction.
    if (unit.z > 0.0f)
        std::stable_sort(hits.begin(), hits.end(), RayHitsByDepthComparitor());
    else
        std::stable_sort(hits.begin(), hits.end(), RayHitsByInverseDepthComparitor());

    const Ray ray(origin, unit);
    for (RaycastHit2D hit : hits)
    {
        float t = 0.0f;
        // The plane z = depth. With depth 5, origin (0, 0, -10) and unit direction (0.6, 0, 0.8),
        // the ray meets it at t = 15 / 0.8 = 18.75, in the point (11.25, 0, 5).
        const Plane plane(Vector3f(0.0f, 0.0f, 1.0f), -GetColliderDepth2D(*hit.collider));
        if (!IntersectRayPlane(ray, plane, &t))
            continue;
        const Vector3f point = ray.GetPoint(t);
        // A flat hit says only that the ray passes over the collider somewhere. Here the ray must
        // be within its outline at the moment it reaches the collider's depth.
        if (!hit.collider->OverlapPoint(Vector2f(point.x, point.y)))
            continue;
        hit.centroid = hit.point = Vector2f(point.x, point.y);
        hit.fraction = hit.distance = t * inverse;
        results->push_back(hit);
    }
    return static_cast<int>(results->size());
}

int Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                                         RaycastHit2D* results, int capacity) const
{
    if (results == nullptr || capacity <= 0)
        return 0;
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    GetRayIntersectionAll(origin, direction, distance, layerMask, &all);
    return CopyResults(all, results, capacity);
}

// Takes the first confirmed collider along the ray. On false the caller's hit is left untouched. A
// mask with all bits set becomes ~0 as an int, which FilterQueryFixture2D accepts without a layer
// test.
bool Physics2DManager::Raycast(const Ray& ray, float distance, uint32_t mask, RaycastHit2D& hit) const
{
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    if (GetRayIntersectionAll(ray.GetOrigin(), ray.GetDirection(), distance, static_cast<int>(mask), &all) == 0)
        return false;
    hit = all[0];
    return true;
}

int Physics2DManager::OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                                      dynamic_array<Collider2D*>* results)
{
    if (results == nullptr || !AllFinite(point) || !WithinRange(point))
        return 0;
    OverlapPointQuery2D query(point, layerMask, QueryDepthRange2D(minDepth, maxDepth), *results);
    return query.RunQuery();
}

// With several colliders at the point, the one with the lowest z is returned.
Collider2D* Physics2DManager::OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth)
{
    dynamic_array<Collider2D*> all(kMemTempAlloc);
    return OverlapPointAll(point, layerMask, minDepth, maxDepth, &all) > 0 ? all[0] : nullptr;
}

int Physics2DManager::OverlapCircleAll(const Vector2f& centre, float radius, int layerMask, float minDepth, float maxDepth,
                                       dynamic_array<Collider2D*>* results)
{
    // An infinite radius is refused, while a large finite one is cut to the query range. Negative
    // radii pass and end up as a point test.
    if (results == nullptr || !AllFinite(centre) || !WithinRange(centre) || !std::isfinite(radius))
        return 0;
    OverlapCircleQuery2D query(centre, std::min(radius, kQueryRange), layerMask, QueryDepthRange2D(minDepth, maxDepth), *results);
    return query.RunQuery();
}

Collider2D* Physics2DManager::OverlapCircle(const Vector2f& centre, float radius, int layerMask, float minDepth, float maxDepth)
{
    dynamic_array<Collider2D*> all(kMemTempAlloc);
    return OverlapCircleAll(centre, radius, layerMask, minDepth, maxDepth, &all) > 0 ? all[0] : nullptr;
}

int Physics2DManager::OverlapAreaAll(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth,
                                     dynamic_array<Collider2D*>* results)
{
    if (results == nullptr)
        return 0;
    // The corners aren't checked here: the query's constructor cuts distant ones to the range and
    // notes those that aren't finite.
    OverlapAreaQuery2D query(pointA, pointB, layerMask, QueryDepthRange2D(minDepth, maxDepth), *results);
    return query.RunQuery();
}

Collider2D* Physics2DManager::OverlapArea(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth)
{
    dynamic_array<Collider2D*> all(kMemTempAlloc);
    return OverlapAreaAll(pointA, pointB, layerMask, minDepth, maxDepth, &all) > 0 ? all[0] : nullptr;
}
