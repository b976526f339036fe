// Scene queries: the broad phase names the candidate objects, each candidate
// shape goes through the filter callback and its own exact test (rays by
// the kit's geometry test, sweeps and overlaps by the library's convex
// tests), and the hits reach the caller's callback as its closest blocking
// hit and its touches. Everything a query keeps lives on its own stack.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <type_traits>

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitLibrary.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxExtensions.h"

namespace physx
{
namespace
{
// Longer queries are cut here, so that their bounds stay finite.
const float kLongestQuery = 1e6f;

// One shape to test with its world pose, worked out once when it is collected, so the exact tests
// need not go back to the actor.
struct Candidate
{
    KitShape* shape;
    PxTransform pose;
};

// A list that keeps its first N entries on the query's stack and only the
// rest in the library's heap: most queries meet a handful of objects, and a
// block taken and given back per query cost about as much as a ray's walk
// over a height field.
template <class T, int N> class InlineList
{
public:
    InlineList() = default;
    InlineList(const InlineList&) = delete;
    InlineList& operator=(const InlineList&) = delete;
    // Inline entries are built by placement new in raw bytes, so T needs no default constructor.
    // Entry N and later go to the heap array, and because nothing is ever removed, the first N
    // entries stay inline.
    void push_back(const T& value)
    {
        if (m_Count < N)
            new (&m_Items[m_Count]) T(value);
        else
            m_More.push_back(value);
        ++m_Count;
    }
    int size() const { return m_Count; }
    // The index is not checked against the size. With N = 16, index 15 reads the last inline slot
    // and index 17 reads m_More[1].
    const T& operator[](int i) const { return i < N ? *std::launder(reinterpret_cast<const T*>(&m_Items[i])) : m_More[i - N]; }

private:
    static_assert(std::is_trivially_destructible_v<T>, "the inline entries are never destroyed");
    struct alignas(T) Slot
    {
        unsigned char bytes[sizeof(T)];
    };
    Slot m_Items[N];
    int m_Count = 0;
    btAlignedObjectArray<T> m_More;
};
using ObjectArray = InlineList<const btCollisionObject*, 16>;
using CandidateArray = InlineList<Candidate, 16>;

// The objects the broad phase finds, in its order.
struct ObjectList final : public btBroadphaseAabbCallback
{
    ObjectArray objects;
    // Takes every object without filtering, since the query's flags are applied later by
    // CollectShapes. Returning true lets the broad phase go on.
    bool process(const btBroadphaseProxy* proxy) override
    {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// The candidate shapes of the objects a ray's broad phase finds, collected as
// it finds them.
struct RayObjectList final : public btBroadphaseRayCallback
{
    CandidateArray candidates;
    PxQueryFlags flags;
    // The ray from `from` along the unit `unitDir` for `distance`; a
    // direction that is not of unit length is measured from the end points.
    RayObjectList(const btVector3& from, const btVector3& to, const btVector3& unitDir, btScalar distance, PxQueryFlags queryFlags)
        : flags(queryFlags)
    {
        btVector3 direction = unitDir;
        m_lambda_max = distance;
        // With a direction of length 2 and a distance of 5, the end points lie 10 apart, so the
        // direction is halved and m_lambda_max becomes 10. A zero direction stays zero, with a
        // length of 0.
        if (std::fabs(unitDir.length2() - btScalar(1.0)) > btScalar(1e-6))
        {
            direction = to - from;
            const btScalar length = direction.length();
            if (length > 0.0f)
                direction /= length;
            m_lambda_max = direction.dot(to - from);
        }
        for (int i = 0; i < 3; ++i)
        {
            // The broad phase tests boxes by multiplying with the inverse direction. A zero
            // component gets a huge finite number instead of a division by zero, and the sign
            // tells which side of a box the ray meets first on that axis.
            m_rayDirectionInverse[i] = direction[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
    }
    bool process(const btBroadphaseProxy* proxy) override;
};

// A rotation that turns nothing, as static actors' and shapes' mostly are
// (a terrain's never turn): turning by it gives every value back exactly, so
// the queries skip it.
bool Unturned(const PxQuat& q)
{
    // The comparison is exact on purpose: a nearly unturned rotation must still be applied. The
    // quaternion with w = -1 also turns nothing, but it simply takes the full path.
    return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f;
}

// Gives the world pose of a shape from its actor's pose and its local pose. With an unturned actor
// the product comes down to adding the positions and keeping the inner rotation.
PxTransform Compose(const PxTransform& outer, const PxTransform& inner)
{
    if (Unturned(outer.q))
        return PxTransform(outer.p + inner.p, inner.q);
    return outer * inner;
}

// A shape must carry the scene-query flag, and its actor's kind must be asked for. Query flags
// with neither eSTATIC nor eDYNAMIC therefore match no shape at all.
bool Wanted(const KitShape& shape, PxQueryFlags flags)
{
    if (!(shape.getFlags() & PxShapeFlag::eSCENE_QUERY_SHAPE))
        return false;
    return (flags & (shape.m_Actor.m_Dynamic ? PxQueryFlag::eDYNAMIC : PxQueryFlag::eSTATIC)) != 0;
}

// The scene-query shapes of one object, with their world poses.
void CollectShapes(const btCollisionObject* object, PxQueryFlags flags, CandidateArray& out)
{
    // The user pointer means different things here: for a rigid body it is the actor, for any
    // other object it is a single shape. Whoever sets these pointers must keep to that, since the
    // casts from void cannot check it.
    if (const btRigidBody* body = btRigidBody::upcast(object))
    {
        PxRigidActor* self = static_cast<PxRigidActor*>(body->getUserPointer());
        // The type is tested before the downcast to KitRigidDynamic below, which is valid for
        // dynamic actors only.
        if (self == nullptr || self->getType() != PxActorTypeFlag::eDYNAMIC_ACTOR)
            return;
        KitRigidCore& core = static_cast<KitRigidDynamic*>(self)->m_Core;
        // The shape list is a ring through its head, so coming back to the head ends the walk, and
        // an empty list ends it at once. One body stands for all its compound children, and each
        // child becomes a candidate of its own.
        for (KitLink* link = core.m_Shapes.next; link != &core.m_Shapes; link = link->next)
        {
            KitShape* shape = link->Owner<KitShape>();
            if (shape->IsCompoundChild() && Wanted(*shape, flags))
                out.push_back(Candidate{shape, Compose(core.m_Pose, shape->m_LocalPose)});
        }
        return;
    }
    KitShape* shape = static_cast<KitShape*>(object->getUserPointer());
    if (shape != nullptr && Wanted(*shape, flags))
        out.push_back(Candidate{shape, Compose(shape->m_Actor.m_Pose, shape->m_LocalPose)});
}

void CollectShapes(const ObjectArray& objects, PxQueryFlags flags, CandidateArray& out)
{
    for (int i = 0; i < objects.size(); ++i)
        CollectShapes(objects[i], flags, out);
}

// Collects while the broad phase is still walking, which spares the ray a list of objects in
// between; the exact tests start only after the walk.
bool RayObjectList::process(const btBroadphaseProxy* proxy)
{
    CollectShapes(static_cast<const btCollisionObject*>(proxy->m_clientObject), flags, candidates);
    return true;
}

// The library's convex shape of a geometry, made in place.
class QueryShape
{
public:
    // An unsupported geometry leaves m_Shape null, and callers must test Get() for that before
    // using it.
    explicit QueryShape(const PxGeometry& geometry)
    {
        switch (geometry.getType())
        {
        case PxGeometryType::eBOX:
        {
            const PxVec3& h = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
            m_Shape = new (m_Storage) btBoxShape(btVector3(h.x, h.y, h.z));
            break;
        }
        case PxGeometryType::eSPHERE:
            m_Shape = new (m_Storage) btSphereShape(static_cast<const PxSphereGeometry&>(geometry).radius);
            break;
        case PxGeometryType::eCAPSULE:
        {
            const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
            // The library's capsule height runs between the centres of the two caps. A radius of
            // 0.5 with a half height of 1 gives a height of 2 and a total length of 3.
            m_Shape = new (m_Storage) btCapsuleShapeX(capsule.radius, 2.0f * capsule.halfHeight);
            break;
        }
        default:
            break;
        }
    }
    ~QueryShape()
    {
        // The shape was built in m_Storage by placement new, so its destructor is called by hand
        // and no memory is freed.
        if (m_Shape != nullptr)
            m_Shape->~btConvexShape();
    }
    QueryShape(const QueryShape&) = delete;
    QueryShape& operator=(const QueryShape&) = delete;
    const btConvexShape* Get() const { return m_Shape; }

private:
    alignas(16) unsigned char m_Storage[sizeof(btCapsuleShapeX) > sizeof(btBoxShape) ? sizeof(btCapsuleShapeX) : sizeof(btBoxShape)];
    btConvexShape* m_Shape = nullptr;
};

// Null means the convex tests cannot take the shape: either it has no library shape or that shape
// is not convex.
const btConvexShape* ConvexOf(const KitShape& shape)
{
    const btCollisionShape* library = shape.m_LibraryShape;
    return library != nullptr && library->isConvex() ? static_cast<const btConvexShape*>(library) : nullptr;
}

// The signed distance between two convex shapes (negative while they overlap).
btScalar Separation(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b, const btTransform& poseB)
{
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    // The penetration solver is what makes overlapping shapes come out with a negative distance;
    // the simplex solver alone serves shapes that are apart.
    btGjkPairDetector detector(&a, &b, &simplex, &penetration);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = poseA;
    input.m_transformB = poseB;
    btPointCollector result;
    detector.getClosestPoints(input, result, nullptr);
    // Without a result the shapes count as very far apart, so callers that compare with 0 see no
    // overlap.
    return result.m_hasResult ? result.m_distance : btScalar(BT_LARGE_FLOAT);
}

// The union of the world bounds of a convex shape at two poses.
void SweptBounds(const btConvexShape& shape, const btTransform& from, const btTransform& to, btVector3& lo, btVector3& hi)
{
    // The bounds at the two ends enclose the whole path only because both poses share one rotation
    // and the shape moves in a straight line. A turning shape could swing outside them.
    btVector3 lo1, hi1;
    shape.getAabb(from, lo, hi);
    shape.getAabb(to, lo1, hi1);
    lo.setMin(lo1);
    hi.setMax(hi1);
}

// The hits of one query: the filter, then the closest block and the touches.
template <class Hit> class Collector
{
public:
    Collector(PxHitCallback<Hit>& callback, const PxQueryFilterData& filterData, PxQueryFilterCallback* filter, PxHitFlags hitFlags)
        : m_Callback(callback), m_Data(filterData), m_Filter(filter), m_HitFlags(hitFlags)
    {
        // Cleared at once, so a callback used again does not report an earlier query's hits, even
        // when the query returns early on bad input.
        m_Callback.hasBlock = false;
        m_Callback.nbTouches = 0;
    }

    // The hit type of the shape before its test; eNONE skips it.
    PxQueryHitType::Enum Before(const KitShape& shape)
    {
        // Once an eANY_HIT query has its hit, every further candidate is skipped here, before its
        // filter call and its exact test.
        if (m_Done)
            return PxQueryHitType::eNONE;
        // Without a prefilter every shape starts out as a block.
        PxQueryHitType::Enum type = PxQueryHitType::eBLOCK;
        if ((m_Data.flags & PxQueryFlag::ePREFILTER) && m_Filter != nullptr)
        {
            PxHitFlags flags = m_HitFlags;
            type = m_Filter->preFilter(m_Data.data, &shape, &shape.m_Actor.m_Self, flags);
        }
        return type;
    }

    void Add(Hit& hit, PxQueryHitType::Enum type, float distance)
    {
        // The postfilter's answer replaces the type from Before. The steps after it depend on this
        // order: a hit turned down by the filter must be dropped before eNO_BLOCK or eANY_HIT can
        // accept it.
        if ((m_Data.flags & PxQueryFlag::ePOSTFILTER) && m_Filter != nullptr)
            type = m_Filter->postFilter(m_Data.data, hit);
        if (type == PxQueryHitType::eNONE)
            return;
        if (m_Data.flags & PxQueryFlag::eNO_BLOCK)
            type = PxQueryHitType::eTOUCH;
        if (m_Data.flags & PxQueryFlag::eANY_HIT)
        {
            // The first accepted hit is final, whatever its distance, and is reported as the
            // block.
            m_Callback.block = hit;
            m_Callback.hasBlock = true;
            m_Done = true;
            return;
        }
        if (type == PxQueryHitType::eBLOCK)
        {
            // The comparison is strict, so of two blocks at the same distance the one found first
            // stays.
            if (!m_Callback.hasBlock || distance < m_BlockDistance)
            {
                m_Callback.block = hit;
                m_Callback.hasBlock = true;
                m_BlockDistance = distance;
            }
            return;
        }
        // Stored even if it lies behind the present block; Finish sorts that out against the final
        // one.
        m_Touches.push_back(hit);
        m_TouchDistances.push_back(distance);
    }

    // The touches nearer than the block, in the order found, batch by batch.
    bool Finish()
    {
        bool touched = false;
        bool going = true;
        for (int i = 0; i < m_Touches.size() && going; ++i)
        {
            // A touch at exactly the block's distance is kept. With the block at 5 and touches at
            // 3, 5 and 7, the first two are delivered.
            if (m_Callback.hasBlock && m_TouchDistances[i] > m_BlockDistance)
                continue;
            if (m_Callback.maxNbTouches == 0 || m_Callback.touches == nullptr)
                break;
            // A full buffer is handed over only when another touch needs room. With a buffer of 8
            // and 9 touches, processTouches gets 8 and the ninth stays in the buffer for
            // finalizeQuery or the caller. If processTouches returns false, the remaining touches
            // are dropped.
            if (m_Callback.nbTouches == m_Callback.maxNbTouches)
            {
                going = m_Callback.processTouches(m_Callback.touches, m_Callback.nbTouches);
                m_Callback.nbTouches = 0;
                if (!going)
                    break;
            }
            m_Callback.touches[m_Callback.nbTouches++] = m_Touches[i];
            touched = true;
        }
        // Called on every path, including a stopped query and invalid input, so a callback can
        // rely on it to take the last partial batch.
        m_Callback.finalizeQuery();
        return m_Callback.hasBlock || touched;
    }

private:
    PxHitCallback<Hit>& m_Callback;
    const PxQueryFilterData& m_Data;
    PxQueryFilterCallback* m_Filter;
    PxHitFlags m_HitFlags;
    bool m_Done = false;
    // Means something only after a hit was stored as the closest block; until then hasBlock keeps
    // it from being read.
    float m_BlockDistance = 0.0f;
    btAlignedObjectArray<Hit> m_Touches;
    // Runs parallel to m_Touches: entry i is the distance of touch i, so the two must always grow
    // together.
    btAlignedObjectArray<float> m_TouchDistances;
};

// The triangles of a triangle-mesh shape within bounds of its frame.
struct TriangleGatherer final : public btTriangleCallback
{
    // The corners are copied because the array belongs to the caller and may be reused for the
    // next triangle. Each triangle adds three entries in a row, which the loops over the corners
    // depend on.
    void processTriangle(btVector3* triangle, int, int) override
    {
        for (int i = 0; i < 3; ++i)
            corners.push_back(triangle[i]);
    }
    btAlignedObjectArray<btVector3> corners;
};

// The cast is valid only because the geometry type is tested first. For every other type the
// result is null and the callers turn to ConvexOf.
const btConcaveShape* TrianglesOf(const KitShape& shape)
{
    return shape.getGeometryType() == PxGeometryType::eTRIANGLEMESH && shape.m_LibraryShape != nullptr
               ? static_cast<const btConcaveShape*>(shape.m_LibraryShape)
               : nullptr;
}

// Whether a convex shape at a pose overlaps a triangle-mesh shape.
bool OverlapsTriangles(const btConvexShape& query, const btTransform& at, const btConcaveShape& mesh, const btTransform& meshPose)
{
    // The query shape is brought into the mesh's frame once, so the triangles can be used as
    // stored and the mesh can be asked for only those near the shape's local bounds.
    const btTransform local = meshPose.inverse() * at;
    btVector3 lo, hi;
    query.getAabb(local, lo, hi);
    TriangleGatherer gathered;
    mesh.processAllTriangles(&gathered, lo, hi);
    const btTransform identity = btTransform::getIdentity();
    for (int i = 0; i + 2 < gathered.corners.size(); i += 3)
    {
        btTriangleShape triangle(gathered.corners[i], gathered.corners[i + 1], gathered.corners[i + 2]);
        // A triangle shape has a collision margin by default, which would make it thicker and
        // report overlaps before the surfaces meet.
        triangle.setMargin(0.0f);
        // A distance of exactly 0, where the shapes just touch, counts as an overlap.
        if (Separation(query, local, triangle, identity) <= 0.0f)
            return true;
    }
    return false;
}

// A convex shape swept against each triangle of a triangle-mesh shape in
// its way: the first one met.
bool SweepTriangles(const btConvexShape& query, const btTransform& from, const PxVec3& unitDir, float distance, const btConcaveShape& mesh,
                    const btTransform& meshPose, PxSweepHit& hit)
{
    const btTransform inverse = meshPose.inverse();
    const btTransform localFrom = inverse * from;
    // Only the origin moves and the rotation stays that of the start, as SweptBounds needs.
    btTransform localTo = localFrom;
    localTo.setOrigin(inverse * (from.getOrigin() + ToLibrary(unitDir) * distance));
    btVector3 lo, hi;
    SweptBounds(query, localFrom, localTo, lo, hi);
    TriangleGatherer gathered;
    mesh.processAllTriangles(&gathered, lo, hi);
    const btTransform identity = btTransform::getIdentity();
    bool found = false;
    // Starts above 1, the largest fraction accepted, so the first valid hit always replaces it.
    float bestFraction = 2.0f;
    btVector3 bestNormal(0.0f, 1.0f, 0.0f), bestPoint(0.0f, 0.0f, 0.0f);
    for (int i = 0; i + 2 < gathered.corners.size(); i += 3)
    {
        btTriangleShape triangle(gathered.corners[i], gathered.corners[i + 1], gathered.corners[i + 2]);
        triangle.setMargin(0.0f);
        // A triangle overlapped at the start ends the search, even if an earlier triangle already
        // gave a hit farther on, since nothing can be nearer than 0. With no direction of entry to
        // go by, the normal simply faces back along the sweep.
        if (Separation(query, localFrom, triangle, identity) <= 0.0f)
        {
            hit.distance = 0.0f;
            hit.position = FromLibrary(from.getOrigin());
            hit.normal = -unitDir;
            return true;
        }
        btVoronoiSimplexSolver simplex;
        btGjkConvexCast cast(&query, &triangle, &simplex);
        btConvexCast::CastResult result;
        // The triangle stands still, so both of its poses are the identity. Only a fraction below
        // the best so far is taken, which leaves the nearest triangle at the end.
        if (cast.calcTimeOfImpact(localFrom, localTo, identity, identity, result) && result.m_fraction <= 1.0f &&
            result.m_fraction < bestFraction)
        {
            bestFraction = result.m_fraction;
            bestNormal = result.m_normal;
            bestPoint = result.m_hitPoint;
            found = true;
        }
    }
    if (!found)
        return false;
    // The fraction is a share of the way: 0.25 of a sweep of 8 is a distance of 2.
    hit.distance = bestFraction * distance;
    // The normal only turns with the mesh, so the basis is applied without the translation; the
    // hit point below needs the full pose.
    btVector3 normal = meshPose.getBasis() * bestNormal;
    if (normal.length2() > 0.0f)
        normal.normalize();
    // The reported normal must face against the sweep, whichever side of the triangle the cast
    // took it from.
    if (normal.dot(ToLibrary(unitDir)) > 0.0f)
        normal = -normal;
    hit.normal = FromLibrary(normal);
    hit.position = FromLibrary(meshPose * bestPoint);
    return true;
}

// One shape swept from a pose: true with the hit (distance 0 for a shape it
// starts in).
bool SweepOne(const btConvexShape& query, const btTransform& from, const PxVec3& unitDir, float distance, const Candidate& target,
              PxSweepHit& hit)
{
    const btConvexShape* other = ConvexOf(*target.shape);
    if (const btConcaveShape* mesh = TrianglesOf(*target.shape))
        return SweepTriangles(query, from, unitDir, distance, *mesh, ToLibrary(target.pose), hit);
    if (other == nullptr)
        return false;
    const btTransform targetPose = ToLibrary(target.pose);
    // The overlap at the start is settled before the cast, which then has to deal only with shapes
    // that begin apart.
    if (Separation(query, from, *other, targetPose) <= 0.0f)
    {
        hit.distance = 0.0f;
        hit.position = FromLibrary(from.getOrigin());
        hit.normal = -unitDir;
        return true;
    }
    btTransform to = from;
    to.setOrigin(from.getOrigin() + ToLibrary(unitDir) * distance);
    btVoronoiSimplexSolver simplex;
    btGjkConvexCast cast(&query, other, &simplex);
    btConvexCast::CastResult result;
    // The target does not move, so the same pose is given for its start and end.
    if (!cast.calcTimeOfImpact(from, to, targetPose, targetPose, result) || result.m_fraction > 1.0f)
        return false;
    hit.distance = result.m_fraction * distance;
    btVector3 normal = result.m_normal;
    if (normal.length2() > 0.0f)
        normal.normalize();
    if (normal.dot(ToLibrary(unitDir)) > 0.0f)
        normal = -normal;
    hit.normal = FromLibrary(normal);
    hit.position = FromLibrary(result.m_hitPoint);
    return true;
}

// A swept sphere or capsule as a segment (its centre, unit axis and half
// length; 0 for a sphere) grown by a radius; `round` is false for a box.
struct RoundShape
{
    bool round = false;
    PxVec3 axis{1.0f, 0.0f, 0.0f};
    float halfLength = 0.0f;
    float radius = 0.0f;
};

// The query capsule's axis is its local x, turned into the world. A sphere keeps a half length of
// 0, so its default axis carries no meaning, and a box comes back with `round` false and is left
// to the library's tests.
RoundShape RoundShapeOf(const PxGeometry& geometry, const PxQuat& rotation)
{
    RoundShape shape;
    if (geometry.getType() == PxGeometryType::eSPHERE)
    {
        shape.round = true;
        shape.radius = static_cast<const PxSphereGeometry&>(geometry).radius;
    }
    else if (geometry.getType() == PxGeometryType::eCAPSULE)
    {
        const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        shape.round = true;
        shape.axis = rotation.rotate(PxVec3(1.0f, 0.0f, 0.0f));
        shape.halfLength = capsule.halfHeight;
        shape.radius = capsule.radius;
    }
    return shape;
}

// Below this a component of a unit axis counts as 0: an axis this close to
// another bends the shapes' sum by less than a millionth of its length.
const double kAxisSlack = 1e-6;

// The closed forms subtract squares of nearly equal size, which single precision cannot carry over
// long sweeps. At a distance of 1e6 the square is 1e12, where neighbouring floats lie 65536 apart
// but neighbouring doubles about 0.0001.
struct Vec3d
{
    double x, y, z;
    Vec3d(double a, double b, double c) : x(a), y(b), z(c) {}
    explicit Vec3d(const PxVec3& v) : x(v.x), y(v.y), z(v.z) {}
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    Vec3d operator+(const Vec3d& o) const { return Vec3d(x + o.x, y + o.y, z + o.z); }
    Vec3d operator-(const Vec3d& o) const { return Vec3d(x - o.x, y - o.y, z - o.z); }
    Vec3d operator*(double s) const { return Vec3d(x * s, y * s, z * s); }
    double dot(const Vec3d& o) const { return x * o.x + y * o.y + z * o.z; }
    PxVec3 single() const { return PxVec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)); }
};

// The first t in [0, length] at which p + d t (d not 0) comes within
// `radius` of the segment a-b, for a start farther away than that: the first
// entry into the side of the cylinder between the ends or into either end's
// ball.
bool RayMeetsCapsule(const Vec3d& p, const Vec3d& d, double length, const Vec3d& a, const Vec3d& b, double radius, double& t)
{
    double best = std::numeric_limits<double>::infinity();
    const Vec3d axis = b - a;
    const double axisSqr = axis.dot(axis);
    const double dd = d.dot(d);
    const Vec3d fromA = p - a;
    if (axisSqr > 0.0)
    {
        // |(fromA + d t) x axis|^2 = radius^2 |axis|^2.
        const double da = d.dot(axis);
        const double pa = fromA.dot(axis);
        // The equation is qa t^2 + 2 qb t + qc = 0, so the usual factors 2 and 4 drop out. For a =
        // (0,0,0), b = (4,0,0), p = (2,5,0), d = (0,-1,0) and radius 1, qa is 16, qb is -80 and qc
        // is 384, and the smaller root is (80 - 16) / 16 = 4.
        const double qa = axisSqr * dd - da * da;
        const double qb = axisSqr * d.dot(fromA) - pa * da;
        const double qc = axisSqr * fromA.dot(fromA) - pa * pa - radius * radius * axisSqr;
        const double disc = qb * qb - qa * qc;
        // With qa near 0 the ray runs along the axis, where the division would be meaningless;
        // such a ray can only enter through an end's ball, handled below.
        if (qa > 1e-12 * axisSqr * dd && disc >= 0.0)
        {
            const double root = (-qb - std::sqrt(disc)) / qa;
            const double along = pa + root * da;
            // The position along the axis is scaled by the squared axis length, so 0 is at a and
            // axisSqr at b. A root outside that span meets the endless cylinder but not this piece
            // of it.
            if (root >= 0.0 && along >= 0.0 && along <= axisSqr)
                best = root;
        }
    }
    // Both balls are tried even after a hit on the side, and the smallest root wins. When a equals
    // b the segment is a point and this loop alone gives the sphere's answer.
    for (const Vec3d* end : {&a, &b})
    {
        const Vec3d m = p - *end;
        const double half = m.dot(d);
        const double disc = half * half - dd * (m.dot(m) - radius * radius);
        if (disc < 0.0)
            continue;
        const double root = (-half - std::sqrt(disc)) / dd;
        // A negative root lies behind the start. The start is outside the ball by precondition, so
        // the smaller root is the entry.
        if (root >= 0.0 && root < best)
            best = root;
    }
    // Also turns down the infinity left when nothing was met, and t stays unwritten on a miss.
    if (!(best <= length))
        return false;
    t = best;
    return true;
}

// The same for the box of half extents e about the origin along its own
// axes, rounded by `radius`: the entry into the box grown by the radius is
// the hit where at most one coordinate lies past the box; past two or
// three, the ray meets the capsules of the edges there, or nothing.
bool RayMeetsRoundedBox(const Vec3d& p, const Vec3d& d, double length, const Vec3d& e, double radius, double& t)
{
    // Clips the ray against the three pairs of planes of the grown box. What is left between enter
    // and leave is the stretch inside all three, and an empty stretch is a miss.
    double enter = 0.0, leave = length;
    for (int i = 0; i < 3; ++i)
    {
        const double lo = -e[i] - radius, hi = e[i] + radius;
        // A ray parallel to a pair of planes never crosses them, so it either lies between them
        // for its whole length or misses the box.
        if (std::fabs(d[i]) < 1e-12)
        {
            if (p[i] < lo || p[i] > hi)
                return false;
            continue;
        }
        double t1 = (lo - p[i]) / d[i], t2 = (hi - p[i]) / d[i];
        if (t1 > t2)
            std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (enter > leave)
            return false;
    }
    // The grown box has sharp corners while the rounded one does not, so the entry point decides
    // which part is really met.
    const Vec3d at = p + d * enter;
    int past = 0;
    Vec3d corner(0.0, 0.0, 0.0);
    for (int i = 0; i < 3; ++i)
    {
        past += std::fabs(at[i]) > e[i] ? 1 : 0;
        corner[i] = at[i] >= 0.0 ? e[i] : -e[i];
    }
    // For half extents of 1, radius 0.5, p = (-4,0,0) and d = (1,0,0), the entry is at x = -1.5
    // with one coordinate past the box, so t is 2.5. Here the grown and the rounded box share the
    // flat face.
    if (past <= 1)
    {
        t = enter;
        return true;
    }
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k)
    {
        // Past two coordinates, the one edge along the third; past all
        // three, the three edges from the corner.
        if (past == 2 && std::fabs(at[k]) > e[k])
            continue;
        Vec3d a = corner, b = corner;
        if (past == 2)
        {
            a[k] = -e[k];
            b[k] = e[k];
        }
        else
            b[k] = -corner[k];
        double hit;
        if (RayMeetsCapsule(p, d, length, a, b, radius, hit) && hit < best)
            best = hit;
    }
    if (!(best <= length))
        return false;
    t = best;
    return true;
}

// Needs lo <= hi; the callers pass a half length or half extent with its negative, which are not
// negative themselves.
double Clamp(double v, double lo, double hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A sphere or capsule swept against a sphere, a capsule with its axis along
// the swept one's, or a box whose own axes take the swept capsule's axis
// along one of theirs, in closed form: the swept centre moves against the
// sum of the two shapes (a capsule, or a box rounded by the two radii).
// `done` is false, and nothing written, for any other pair.
bool SweepRound(const RoundShape& query, const PxVec3& origin, const PxVec3& unitDir, float distance, const Candidate& target,
                PxSweepHit& hit, bool& done)
{
    done = false;
    const btCollisionShape* library = target.shape->m_LibraryShape;
    // The comparison is written so that a NaN radius is refused along with zero and negative ones.
    if (!query.round || library == nullptr || !(query.radius > 0.0f))
        return false;
    const int type = library->getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE)
    {
        const btBoxShape& box = *static_cast<const btBoxShape*>(library);
        const PxQuat& q = target.pose.q;
        const Vec3d axis(q.rotateInv(query.axis));
        // The library's box is treated as an inner box rounded by its margin. The margin therefore
        // joins the radius of the sum, and the inner extents are used here so that it is not
        // counted twice.
        const btVector3& inner = box.getHalfExtentsWithoutMargin();
        Vec3d e(inner.x(), inner.y(), inner.z());
        const double margin = box.getMargin();
        Vec3d sum = e;
        if (query.halfLength > 0.0f)
        {
            int along = -1;
            for (int i = 0; i < 3; ++i)
            {
                // For a unit axis at most one component can come this close to 1, so `along` is
                // not ambiguous. The absolute value lets the capsule point either way.
                if (std::fabs(axis[i]) >= 1.0 - kAxisSlack)
                    along = i;
            }
            // A slanted capsule leaves `done` false, which sends the caller to the general cast.
            if (along < 0)
                return false;
            // With inner half extents (1,1,1) and a capsule of half length 2 along x, the sum is
            // (3,1,1).
            sum[along] += query.halfLength;
        }
        // From here on the answer is final: false now means a miss, and the caller must not run
        // the general cast as well.
        done = true;
        const double radius = query.radius + margin;
        const Vec3d p(q.rotateInv(origin - target.pose.p));
        const Vec3d d(q.rotateInv(unitDir));
        // The vector from the nearest point of the summed box to c; it is zero when c lies inside.
        // The same helper serves the start test and the normal at the hit.
        auto offset = [&](const Vec3d& c)
        { return c - Vec3d(Clamp(c.x, -sum.x, sum.x), Clamp(c.y, -sum.y, sum.y), Clamp(c.z, -sum.z, sum.z)); };
        if (offset(p).dot(offset(p)) <= radius * radius)
        {
            hit.distance = 0.0f;
            hit.position = origin;
            hit.normal = -unitDir;
            return true;
        }
        double t;
        // A direction of about zero would be divided by in RayMeetsCapsule. Without motion only
        // the overlap at the start can hit, and that has been tested.
        if (!(d.dot(d) > 1e-12) || !RayMeetsRoundedBox(p, d, distance, sum, radius, t))
            return false;
        const Vec3d centre = p + d * t;
        const Vec3d away = offset(centre);
        const double length = std::sqrt(away.dot(away));
        // A centre exactly on the core has no outward direction, so the normal falls back to
        // facing the motion.
        const Vec3d n = length > 0.0 ? away * (1.0 / length) : d * -1.0;
        const Vec3d core = centre - away;
        // The nearest point of the sum may lie past the real box by the capsule's half length. In
        // the example above, an x of 2.5 is brought back to 1, the end of the box, before the
        // margin is added along the normal.
        const Vec3d onBox(Clamp(core.x, -e.x, e.x), Clamp(core.y, -e.y, e.y), Clamp(core.z, -e.z, e.z));
        hit.distance = static_cast<float>(t);
        hit.normal = q.rotate(n.single());
        hit.position = target.pose.p + q.rotate((onBox + n * margin).single());
        return true;
    }
    if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE)
        return false;
    PxVec3 targetAxis(1.0f, 0.0f, 0.0f);
    double targetHalf = 0.0;
    double targetRadius;
    if (type == SPHERE_SHAPE_PROXYTYPE)
        targetRadius = static_cast<const btSphereShape*>(library)->getRadius();
    else
    {
        const btCapsuleShape& capsule = *static_cast<const btCapsuleShape*>(library);
        // The closed form takes the target's axis to be its local x; a library capsule along
        // another axis goes to the general cast.
        if (capsule.getUpAxis() != 0)
            return false;
        targetAxis = target.pose.q.rotate(PxVec3(1.0f, 0.0f, 0.0f));
        targetHalf = capsule.getHalfHeight();
        targetRadius = capsule.getRadius();
    }
    // Two segments sum to one only when they lie along one line.
    if (targetHalf > 0.0 && query.halfLength > 0.0f && std::fabs(targetAxis.dot(query.axis)) < 1.0 - kAxisSlack)
        return false;
    done = true;
    // A sphere has no axis of its own, so the swept shape's is used. If both are spheres, half is
    // 0 and the axis has no effect.
    const Vec3d axis(targetHalf > 0.0 ? targetAxis : query.axis);
    // The swept shape shrinks to its centre and the target grows by it. Half lengths of 1 and 2
    // make a segment of half length 3, and radii of 0.5 and 0.25 make one of 0.75.
    const double half = targetHalf + query.halfLength;
    const double radius = targetRadius + query.radius;
    const Vec3d centre(target.pose.p);
    const Vec3d p(origin);
    // The signed distance along the axis from the target's centre to the point nearest c, held
    // within the summed segment.
    auto nearest = [&](const Vec3d& c) { return Clamp((c - centre).dot(axis), -half, half); };
    const Vec3d startAway = p - (centre + axis * nearest(p));
    if (startAway.dot(startAway) <= radius * radius)
    {
        hit.distance = 0.0f;
        hit.position = origin;
        hit.normal = -unitDir;
        return true;
    }
    double t;
    const Vec3d d(unitDir);
    if (!(d.dot(d) > 1e-12) || !RayMeetsCapsule(p, d, distance, centre - axis * half, centre + axis * half, radius, t))
        return false;
    const Vec3d at = p + d * t;
    const double along = nearest(at);
    const Vec3d away = at - (centre + axis * along);
    const double length = std::sqrt(away.dot(away));
    const Vec3d n = length > 0.0 ? away * (1.0 / length) : d * -1.0;
    // The contact belongs on the target itself, so the position along the axis is cut back to the
    // target's own half length and then moved out by its own radius.
    const Vec3d onTarget = centre + axis * Clamp(along, -targetHalf, targetHalf);
    hit.distance = static_cast<float>(t);
    hit.normal = n.single();
    hit.position = (onTarget + n * targetRadius).single();
    return true;
}

// Only these three types can be swept or overlapped, the same ones for which QueryShape builds a
// shape.
bool IsQueryable(const PxGeometry& geometry, const PxTransform& pose)
{
    return pose.isValid() && (geometry.getType() == PxGeometryType::eBOX || geometry.getType() == PxGeometryType::eSPHERE ||
                              geometry.getType() == PxGeometryType::eCAPSULE);
}
} // namespace

bool KitScene::raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, PxRaycastCallback& hits, PxHitFlags hitFlags,
                       const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    // Must come before the broad phase is asked, so that actors still waiting to enter the scene
    // can be found.
    EnterWaitingActorsForQuery();
    // Made before the input is checked, so that even a refused ray clears the callback and goes
    // through Finish.
    Collector<PxRaycastHit> collector(hits, filterData, filterCall, hitFlags);
    if (!origin.isFinite() || !unitDir.isFinite() || std::isnan(distance) || distance < 0.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "raycast: the ray or the distance is not valid.");
        return collector.Finish();
    }
    // An infinite distance is allowed and cut here; NaN was turned down above, as std::min would
    // not reliably remove it.
    distance = std::min(distance, kLongestQuery);
    const btVector3 from = ToLibrary(origin);
    const btVector3 to = ToLibrary(origin + unitDir * distance);
    RayObjectList objects(from, to, ToLibrary(unitDir), distance, filterData.flags);
    m_Broadphase->rayTest(from, to, objects);
    const CandidateArray& candidates = objects.candidates;
    for (int i = 0; i < candidates.size(); ++i)
    {
        const Candidate& candidate = candidates[i];
        const PxQueryHitType::Enum type = collector.Before(*candidate.shape);
        if (type == PxQueryHitType::eNONE)
            continue;
        PxRaycastHit hit;
        if (candidate.shape->getGeometryType() == PxGeometryType::eHEIGHTFIELD)
        {
            // A height field's ray walks the shape's own library shape.
            float t = 0.0f;
            PxVec3 normal;
            uint32_t face = 0;
            const bool turned = !Unturned(candidate.pose.q);
            // The ray is moved into the height field's frame. Turning and shifting keep lengths,
            // so the t found there is also the distance in the world, and only the normal has to
            // be turned back.
            const PxVec3 localOrigin = turned ? candidate.pose.transformInv(origin) : origin - candidate.pose.p;
            const PxVec3 localDir = turned ? candidate.pose.q.rotateInv(unitDir) : unitDir;
            if (!KitRaycastHeightField(candidate.shape->m_Geometry.heightField(), localOrigin, localDir, distance, t, normal, face,
                                       candidate.shape->m_LibraryShape) ||
                t > distance)
                continue;
            hit.distance = t;
            hit.position = origin + unitDir * t;
            hit.normal = turned ? candidate.pose.q.rotate(normal) : normal;
            hit.faceIndex = face;
            hit.u = hit.v = 0.0f;
        }
        else if (PxGeometryQuery::raycast(origin, unitDir, candidate.shape->getGeometry().any(), candidate.pose, distance, hitFlags, 1,
                                          &hit) == 0)
            continue;
        // The geometry tests know nothing of shapes or actors, so the owners are filled in here,
        // before a postfilter sees the hit.
        hit.shape = candidate.shape;
        hit.actor = &candidate.shape->m_Actor.m_Self;
        collector.Add(hit, type, hit.distance);
    }
    return collector.Finish();
}

bool KitScene::sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, float distance, PxSweepCallback& hits,
                     PxHitFlags hitFlags, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    EnterWaitingActorsForQuery();
    Collector<PxSweepHit> collector(hits, filterData, filterCall, hitFlags);
    const RoundShape round = RoundShapeOf(geometry, pose.q);
    // The library's shape is made for the first candidate without a closed
    // form (always for a box).
    const bool roundBounds = round.round && round.radius > 0.0f && round.halfLength >= 0.0f;
    std::optional<QueryShape> query;
    if (!roundBounds)
        query.emplace(geometry);
    // The library shape, if made, is checked for null first, so the sweep never goes on with a
    // type QueryShape does not know.
    if ((query.has_value() && query->Get() == nullptr) || !IsQueryable(geometry, pose) || !unitDir.isFinite() || std::isnan(distance) ||
        distance < 0.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "sweep: the geometry, the pose, the direction or the distance is not valid.");
        return collector.Finish();
    }
    distance = std::min(distance, kLongestQuery);
    const btTransform from = ToLibrary(pose);
    btTransform to = from;
    to.setOrigin(from.getOrigin() + ToLibrary(unitDir) * distance);
    btVector3 lo, hi;
    if (roundBounds)
    {
        // The segment's ends at both poses, grown by the radius.
        const PxVec3 reach = PxVec3(std::fabs(round.axis.x), std::fabs(round.axis.y), std::fabs(round.axis.z)) * round.halfLength +
                             PxVec3(round.radius, round.radius, round.radius);
        // For an axis along x with half length 2 and radius 0.5, the reach is (2.5, 0.5, 0.5),
        // added around the box of the two centres. The bounds of the whole sweep are thus found
        // without building a library shape.
        const PxVec3 end = pose.p + unitDir * distance;
        lo = ToLibrary(PxVec3(std::min(pose.p.x, end.x), std::min(pose.p.y, end.y), std::min(pose.p.z, end.z)) - reach);
        hi = ToLibrary(PxVec3(std::max(pose.p.x, end.x), std::max(pose.p.y, end.y), std::max(pose.p.z, end.z)) + reach);
    }
    else
        SweptBounds(*query->Get(), from, to, lo, hi);
    ObjectList objects;
    m_Broadphase->aabbTest(lo, hi, objects);
    CandidateArray candidates;
    CollectShapes(objects.objects, filterData.flags, candidates);
    for (int i = 0; i < candidates.size(); ++i)
    {
        const PxQueryHitType::Enum type = collector.Before(*candidates[i].shape);
        if (type == PxQueryHitType::eNONE)
            continue;
        PxSweepHit hit;
        bool done;
        // SweepRound always sets `done`. If it is true, `met` is the whole answer; if it is false,
        // `hit` is untouched and SweepOne decides.
        const bool met = SweepRound(round, pose.p, unitDir, distance, candidates[i], hit, done);
        // Built at most once per sweep and kept for the remaining candidates.
        if (!done && !query.has_value())
            query.emplace(geometry);
        if (done ? !met : !SweepOne(*query->Get(), from, unitDir, distance, candidates[i], hit))
            continue;
        hit.shape = candidates[i].shape;
        hit.actor = &candidates[i].shape->m_Actor.m_Self;
        collector.Add(hit, type, hit.distance);
    }
    return collector.Finish();
}

bool KitScene::overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hits, const PxQueryFilterData& filterData,
                       PxQueryFilterCallback* filterCall) const
{
    EnterWaitingActorsForQuery();
    // An overlap has no hit flags and passes a distance of 0 for every hit, so the first block
    // found stays and no touch is dropped as lying behind it.
    Collector<PxOverlapHit> collector(hits, filterData, filterCall, 0);
    QueryShape query(geometry);
    if (query.Get() == nullptr || !IsQueryable(geometry, pose))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "overlap: the geometry or the pose is not valid.");
        return collector.Finish();
    }
    const btTransform at = ToLibrary(pose);
    btVector3 lo, hi;
    query.Get()->getAabb(at, lo, hi);
    ObjectList objects;
    m_Broadphase->aabbTest(lo, hi, objects);
    CandidateArray candidates;
    CollectShapes(objects.objects, filterData.flags, candidates);
    for (int i = 0; i < candidates.size(); ++i)
    {
        const PxQueryHitType::Enum type = collector.Before(*candidates[i].shape);
        if (type == PxQueryHitType::eNONE)
            continue;
        const btConvexShape* other = ConvexOf(*candidates[i].shape);
        const btConcaveShape* mesh = TrianglesOf(*candidates[i].shape);
        // A mesh is tested triangle by triangle, anything else needs a convex library shape.
        // Shapes that only touch, at a distance of 0, count as overlapping.
        if (mesh != nullptr ? !OverlapsTriangles(*query.Get(), at, *mesh, ToLibrary(candidates[i].pose))
                            : (other == nullptr || Separation(*query.Get(), at, *other, ToLibrary(candidates[i].pose)) > 0.0f))
            continue;
        PxOverlapHit hit;
        hit.shape = candidates[i].shape;
        hit.actor = &candidates[i].shape->m_Actor.m_Self;
        collector.Add(hit, type, 0.0f);
    }
    return collector.Finish();
}

namespace
{
// The body's scene-query shapes swept one by one, each hit with its shape's index.
template <class Visit>
bool SweepBodyShapes(PxRigidBody& body, PxScene& scene, const PxVec3& unitDir, float distance, PxHitFlags flags,
                     const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall, Visit visit)
{
    // The result tells whether the body is in this scene, not whether anything was hit; hits are
    // the visitor's business.
    if (body.getScene() != &scene)
        return false;
    const PxTransform pose = body.getGlobalPose();
    PxShape* shapes[8];
    uint32_t index = 0;
    for (uint32_t start = 0;; start += 8)
    {
        const uint32_t count = body.getShapes(shapes, 8, start);
        for (uint32_t i = 0; i < count; ++i, ++index)
        {
            // A skipped shape still advances the index, because the loop header counts it. The
            // index therefore matches the body's own shape order and not the order of the sweeps.
            if (!(shapes[i]->getFlags() & PxShapeFlag::eSCENE_QUERY_SHAPE))
                continue;
            visit(*shapes[i], pose * shapes[i]->getLocalPose(), index, unitDir, distance, flags, filterData, filterCall);
        }
        // A batch that is not full is the last one. A body with exactly 8 shapes needs a second
        // call, which returns 0 and ends the loop.
        if (count < 8)
            break;
    }
    return true;
}

// Collects into a caller's buffer of touches, with each hit's shape index.
class BodyTouches final : public PxSweepCallback
{
public:
    // The base class is built before m_Batch, so it is handed only the address of a buffer whose
    // hits are constructed after it.
    BodyTouches(PxSweepHit* buffer, uint32_t capacity) : PxSweepCallback(m_Batch, 8), m_Out(buffer), m_Capacity(capacity) {}
    // Always returns true, so the query keeps delivering touches after the caller's buffer is
    // full. The surplus is not stored but sets m_Overflow; with a capacity of 0 the first touch
    // does.
    bool processTouches(const PxSweepHit* hits, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (m_Written < m_Capacity)
            {
                m_Out[m_Written] = hits[i];
                if (m_Indices != nullptr)
                    m_Indices[m_Written] = m_ShapeIndex;
                ++m_Written;
            }
            else
                m_Overflow = true;
        }
        return true;
    }
    // Each shape's sweep ends here, so the last partial batch is written while m_ShapeIndex still
    // names that shape. The count is cleared so that the batch is not delivered twice.
    void finalizeQuery() override
    {
        processTouches(touches, nbTouches);
        nbTouches = 0;
    }

    PxSweepHit m_Batch[8];
    PxSweepHit* m_Out;
    uint32_t* m_Indices = nullptr;
    uint32_t m_Capacity;
    uint32_t m_Written = 0;
    uint32_t m_ShapeIndex = 0;
    bool m_Overflow = false;
};
} // namespace

bool PxRigidBodyExt::linearSweepSingle(PxRigidBody& body, PxScene& scene, const PxVec3& unitDir, float distance, PxHitFlags outputFlags,
                                       PxSweepHit& closestHit, uint32_t& shapeIndex, const PxQueryFilterData& filterData,
                                       PxQueryFilterCallback* filterCall)
{
    bool found = false;
    SweepBodyShapes(body, scene, unitDir, distance, outputFlags, filterData, filterCall,
                    [&](PxShape& shape, const PxTransform& pose, uint32_t index, const PxVec3& dir, float dist, PxHitFlags flags,
                        const PxQueryFilterData& data, PxQueryFilterCallback* filter)
                    {
                        PxSweepBuffer hit;
                        // closestHit is read only after it was set by an earlier shape, as `found`
                        // is tested first. On equal distances the lower shape index stays, and
                        // with no hit both outputs keep the caller's values.
                        if (scene.sweep(shape.getGeometry().any(), pose, dir, dist, hit, flags, data, filter) && hit.hasBlock &&
                            (!found || hit.block.distance < closestHit.distance))
                        {
                            closestHit = hit.block;
                            shapeIndex = index;
                            found = true;
                        }
                    });
    return found;
}

int32_t PxRigidBodyExt::linearSweepMultiple(PxRigidBody& body, PxScene& scene, const PxVec3& unitDir, float distance,
                                            PxHitFlags outputFlags, PxSweepHit* touches, uint32_t* touchShapeIndices,
                                            uint32_t touchCapacity, PxSweepHit& block, int32_t& blockShapeIndex, bool& overflow,
                                            const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall)
{
    overflow = false;
    blockShapeIndex = -1;
    // A null buffer is given a capacity of 0, so it is never written and any touch shows up as
    // overflow.
    BodyTouches collected(touches, touches != nullptr ? touchCapacity : 0);
    collected.m_Indices = touchShapeIndices;
    const bool inScene = SweepBodyShapes(body, scene, unitDir, distance, outputFlags, filterData, filterCall,
                                         [&](PxShape& shape, const PxTransform& pose, uint32_t index, const PxVec3& dir, float dist,
                                             PxHitFlags flags, const PxQueryFilterData& data, PxQueryFilterCallback* filter)
                                         {
                                             // Must be set before the sweep, because the touches
                                             // are written with this index while the sweep is
                                             // running.
                                             collected.m_ShapeIndex = index;
                                             scene.sweep(shape.getGeometry().any(), pose, dir, dist, collected, flags, data, filter);
                                             // Each sweep clears hasBlock as it starts, so the
                                             // block seen here belongs to this shape. A negative
                                             // blockShapeIndex doubles as the sign that no block
                                             // was stored yet, which keeps the caller's `block`
                                             // from being read unset.
                                             if (collected.hasBlock && (blockShapeIndex < 0 || collected.block.distance < block.distance))
                                             {
                                                 block = collected.block;
                                                 blockShapeIndex = static_cast<int32_t>(index);
                                             }
                                         });
    overflow = collected.m_Overflow;
    // Returns -1 for a body that is not in the scene, which differs from 0 for a sweep without
    // touches; a block may still have been found in the latter case.
    return inScene ? static_cast<int32_t>(collected.m_Written) : -1;
}
} // namespace physx
