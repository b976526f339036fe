/*
 * Builds cloth fabrics from triangle and quad meshes and steps the cloths made from them.
 * PxClothFabricCreate turns a checked mesh into particle pairs with rest lengths and into tethers;
 * createCloth then gives a cloth its own particles over that shared fabric. The setters refuse to
 * change a cloth while its scene steps, since Step reads the same fields. Step moves particles by
 * the difference between their current and previous positions, corrects them for stretch, tethers,
 * collisions, separation and motion limits in that order, and puts a cloth that stays slow to
 * sleep.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxMeshes.h"

namespace physx
{
// A fabric: per phase type the particle pairs and rest lengths, and each
// free particle's tether (anchor and length). Held by its creator and by
// every cloth made from it.
class KitClothFabric final : public PxClothFabric
{
public:
    explicit KitClothFabric(KitPhysics& physics) : m_PhysicsLink(this), m_Physics(physics) {}
    ~KitClothFabric() override { m_PhysicsLink.Unlink(); }

    // Gives up the creator's hold. The fabric lives on while a cloth still uses it.
    void release() override { RemoveUser(); }
    uint32_t getNbParticles() const override { return m_ParticleCount; }
    // Phases are not stored: each type that has pairs counts as one phase, in the order of the
    // type values.
    uint32_t getNbPhases() const override
    {
        uint32_t count = 0;
        for (int type = 1; type < PxClothFabricPhaseType::eCOUNT; ++type)
            count += m_Pairs[type].size() != 0;
        return count;
    }
    PxClothFabricPhaseType::Enum getPhaseType(uint32_t phase) const override
    {
        for (int type = 1; type < PxClothFabricPhaseType::eCOUNT; ++type)
        {
            // The countdown runs only for types that have pairs, because the first test cuts the
            // second short. So phase 1 gives the second non-empty type, and a number past the last
            // phase falls through to eINVALID.
            if (m_Pairs[type].size() != 0 && phase-- == 0)
                return static_cast<PxClothFabricPhaseType::Enum>(type);
        }
        return PxClothFabricPhaseType::eINVALID;
    }
    uint32_t getNbConstraints(PxClothFabricPhaseType::Enum type) const override
    {
        if (type <= PxClothFabricPhaseType::eINVALID || type >= PxClothFabricPhaseType::eCOUNT)
            return 0;
        return static_cast<uint32_t>(m_Pairs[type].size() / 2);
    }
    uint32_t getNbTethers() const override
    {
        uint32_t count = 0;
        for (int i = 0; i < m_TetherAnchors.size(); ++i)
            count += m_TetherAnchors[i] != kNoAnchor;
        return count;
    }

    void AddUser() { ++m_Users; }
    // May delete the fabric, so the caller must not touch it afterwards.
    void RemoveUser()
    {
        if (--m_Users == 0)
            KitDelete(this);
    }

    static constexpr uint32_t kNoAnchor = 0xFFFFFFFFu;
    KitLink m_PhysicsLink;
    KitPhysics& m_Physics;
    // Starts at 1 for the creator; each cloth adds one in its constructor and takes it back in its
    // destructor.
    int m_Users = 1;
    uint32_t m_ParticleCount = 0;
    // Two particle indices per constraint: constraint c joins entries c * 2 and c * 2 + 1, and its
    // rest length is entry c of the array below.
    btAlignedObjectArray<uint32_t> m_Pairs[PxClothFabricPhaseType::eCOUNT];
    btAlignedObjectArray<float> m_RestLengths[PxClothFabricPhaseType::eCOUNT];
    // One entry per particle, kNoAnchor where it has no tether. BuildTethers sizes both tether
    // arrays even when nothing is pinned, so Step can index them without a check.
    btAlignedObjectArray<uint32_t> m_TetherAnchors;
    btAlignedObjectArray<float> m_TetherLengths;
};

namespace
{
const float kEpsilon = 1e-6f;
// Slower than the sleep velocity this long, a cloth sleeps.
const float kSleepDelay = 0.4f;
// No step takes more solver iterations than this, whatever the frequency.
const int kMaxIterationsPerStep = 1000;

// One key for an edge whichever way a triangle runs along it: the smaller index goes in the upper
// half. Both (7, 3) and (3, 7) give 3 above and 7 below, and the index pair is read back from the
// two halves.
uint64_t EdgeKey(uint32_t a, uint32_t b)
{
    return a < b ? (static_cast<uint64_t>(a) << 32) | b : (static_cast<uint64_t>(b) << 32) | a;
}

// One triangle's view of an edge: the edge's key and the triangle's third corner. Two such entries
// with the same key are two triangles that meet there.
struct EdgeCorner
{
    uint64_t edge;
    uint32_t corner;
};

struct EdgeCornerLess
{
    // Sorting by edge brings the triangles of an edge together; the corner as second key puts
    // equal corners side by side, where the bending pass can skip them.
    bool operator()(const EdgeCorner& a, const EdgeCorner& b) const { return a.edge < b.edge || (a.edge == b.edge && a.corner < b.corner); }
};

struct KeyLess
{
    bool operator()(uint64_t a, uint64_t b) const { return a < b; }
};

// The stride counts bytes, so points may be interleaved with other data. The description must have
// a pointer and a stride for three floats, which isValid checks.
PxVec3 PointOf(const PxClothMeshDesc& desc, uint32_t i)
{
    const float* point = reinterpret_cast<const float*>(static_cast<const uint8_t*>(desc.points.data) + size_t(i) * desc.points.stride);
    return PxVec3(point[0], point[1], point[2]);
}

// Without a mass array each particle weighs the same and none is pinned, so such a mesh gets no
// tethers.
float InverseMassOf(const PxClothMeshDesc& desc, uint32_t i)
{
    if (desc.invMasses.data == nullptr)
        return 1.0f;
    return *reinterpret_cast<const float*>(static_cast<const uint8_t*>(desc.invMasses.data) + size_t(i) * desc.invMasses.stride);
}

// The stride leads to the triangle or quad, and the flag decides whether its corners are read as
// 16 or 32 bits. No range check is made here; isValid compares the indices with the point count.
uint32_t IndexOf(const PxBoundedData& data, uint16_t flags, uint32_t element, uint32_t corner)
{
    const uint8_t* base = static_cast<const uint8_t*>(data.data) + size_t(element) * data.stride;
    if (flags & PxMeshFlag::e16_BIT_INDICES)
        return reinterpret_cast<const uint16_t*>(base)[corner];
    return reinterpret_cast<const uint32_t*>(base)[corner];
}

// The mesh's triangles (each quad as two), three indices each.
void CollectTriangles(const PxClothMeshDesc& desc, btAlignedObjectArray<uint32_t>& triangles)
{
    for (uint32_t t = 0; t < desc.triangles.count; ++t)
    {
        for (uint32_t c = 0; c < 3; ++c)
            triangles.push_back(IndexOf(desc.triangles, desc.flags, t, c));
    }
    for (uint32_t q = 0; q < desc.quads.count; ++q)
    {
        // The split runs along the diagonal from corner 0 to corner 2. That diagonal becomes an
        // edge of the fabric, and corners 1 and 3, which face each other across it, become a
        // bending pair.
        const uint32_t corners[6] = {0, 1, 2, 0, 2, 3};
        for (uint32_t c : corners)
            triangles.push_back(IndexOf(desc.quads, desc.flags, q, c));
    }
}

// The shortest way from each particle to a pinned one, along the edges
// (geodesic) or straight; a cloth without pinned particles has no tethers.
void BuildTethers(KitClothFabric& fabric, const PxClothMeshDesc& desc, const btAlignedObjectArray<uint64_t>& edges, bool geodesic)
{
    const uint32_t n = fabric.m_ParticleCount;
    fabric.m_TetherAnchors.resize(static_cast<int>(n), KitClothFabric::kNoAnchor);
    fabric.m_TetherLengths.resize(static_cast<int>(n), 0.0f);
    btAlignedObjectArray<uint32_t> pinned;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (InverseMassOf(desc, i) == 0.0f)
            pinned.push_back(i);
    }
    if (pinned.size() == 0)
        return;
    if (!geodesic)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            // Pinned particles get no tether of their own.
            if (InverseMassOf(desc, i) == 0.0f)
                continue;
            float best = std::numeric_limits<float>::max();
            for (int k = 0; k < pinned.size(); ++k)
            {
                const float d = (PointOf(desc, i) - PointOf(desc, pinned[k])).magnitude();
                if (d < best)
                {
                    best = d;
                    fabric.m_TetherAnchors[static_cast<int>(i)] = pinned[k];
                    fabric.m_TetherLengths[static_cast<int>(i)] = d;
                }
            }
        }
        return;
    }
    // Adjacency in compressed rows, then a search from every pinned particle at once.
    btAlignedObjectArray<uint32_t> first;
    // Counts are kept one place further on, so that the running sum turns them into row starts.
    // For edges 0-1 and 1-2 the counts are 0, 1, 2, 1 and the sums 0, 1, 3, 4: particle 1 has its
    // neighbours at places 1 and 2.
    first.resize(static_cast<int>(n + 1), 0);
    for (int e = 0; e < edges.size(); ++e)
    {
        ++first[static_cast<int>(edges[e] >> 32) + 1];
        ++first[static_cast<int>(edges[e] & 0xFFFFFFFFu) + 1];
    }
    for (uint32_t i = 0; i < n; ++i)
        first[static_cast<int>(i + 1)] += first[static_cast<int>(i)];
    // How many places of each particle's row are taken so far. Each edge is entered twice, once in
    // the row of either end.
    btAlignedObjectArray<uint32_t> fill;
    fill.resize(static_cast<int>(n), 0);
    btAlignedObjectArray<uint32_t> neighbours;
    neighbours.resize(first[static_cast<int>(n)], 0);
    for (int e = 0; e < edges.size(); ++e)
    {
        const uint32_t a = static_cast<uint32_t>(edges[e] >> 32), b = static_cast<uint32_t>(edges[e] & 0xFFFFFFFFu);
        neighbours[static_cast<int>(first[static_cast<int>(a)] + fill[static_cast<int>(a)]++)] = b;
        neighbours[static_cast<int>(first[static_cast<int>(b)] + fill[static_cast<int>(b)]++)] = a;
    }
    btAlignedObjectArray<float> distance;
    distance.resize(static_cast<int>(n), std::numeric_limits<float>::max());
    // A way found to a particle: its length so far and the pinned particle it set out from.
    struct Entry
    {
        float distance;
        uint32_t particle;
        uint32_t anchor;
    };
    btAlignedObjectArray<Entry> heap;
    // The standard heap puts the largest entry on top, so the comparison is turned round to bring
    // out the shortest way first.
    const auto greater = [](const Entry& a, const Entry& b) { return a.distance > b.distance; };
    // With the pinned particles all starting at distance 0, one search finds the nearest of them
    // for each particle it reaches. Particles with no path to a pinned one keep kNoAnchor.
    for (int k = 0; k < pinned.size(); ++k)
        heap.push_back(Entry{0.0f, pinned[k], pinned[k]});
    std::make_heap(&heap[0], &heap[0] + heap.size(), greater);
    while (heap.size() != 0)
    {
        std::pop_heap(&heap[0], &heap[0] + heap.size(), greater);
        const Entry entry = heap[heap.size() - 1];
        heap.pop_back();
        const int p = static_cast<int>(entry.particle);
        // A particle can sit in the heap several times, as entries are not changed when a shorter
        // way turns up. The shortest comes out first and settles it; later ones end here. Using >=
        // also drops a tie.
        if (entry.distance >= distance[p])
            continue;
        distance[p] = entry.distance;
        // Pinned particles pass the search on to their neighbours but are not tethered themselves.
        if (InverseMassOf(desc, entry.particle) != 0.0f)
        {
            fabric.m_TetherAnchors[p] = entry.anchor;
            fabric.m_TetherLengths[p] = entry.distance;
        }
        for (uint32_t k = first[p]; k < first[p + 1]; ++k)
        {
            const uint32_t q = neighbours[static_cast<int>(k)];
            const float d = entry.distance + (PointOf(desc, entry.particle) - PointOf(desc, q)).magnitude();
            if (d < distance[static_cast<int>(q)])
            {
                heap.push_back(Entry{d, q, entry.anchor});
                std::push_heap(&heap[0], &heap[0] + heap.size(), greater);
            }
        }
    }
}

// Tells a sphere that limits its particle from one that doesn't: an infinite, NaN or largest-float
// radius means that Step skips the constraint for that particle.
bool IsFiniteSphere(const PxVec3& centre, float radius)
{
    return centre.isFinite() && std::isfinite(radius) && radius < std::numeric_limits<float>::max();
}

PxTransform Interpolate(const PxTransform& from, const PxTransform& to, float t)
{
    PxQuat b = to.q;
    // A quaternion and its negative are the same rotation. Turning the sign when the dot product
    // is negative makes the blend take the shorter way round.
    if (from.q.x * b.x + from.q.y * b.y + from.q.z * b.z + from.q.w * b.w < 0.0f)
        b = PxQuat(-b.x, -b.y, -b.z, -b.w);
    PxQuat q(from.q.x + (b.x - from.q.x) * t, from.q.y + (b.y - from.q.y) * t, from.q.z + (b.z - from.q.z) * t,
             from.q.w + (b.w - from.q.w) * t);
    // A straight blend of two unit quaternions is shorter than 1, so it is scaled back to unit
    // length. If nearly nothing is left to scale, the target rotation is taken.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length > kEpsilon)
        q = PxQuat(q.x / length, q.y / length, q.z / length, q.w / length);
    else
        q = to.q;
    return PxTransform(from.p + (to.p - from.p) * t, q);
}

// Pushes the point out of the sphere; the push, or zero.
PxVec3 PushOutOfSphere(const PxVec3& point, const PxVec3& centre, float radius)
{
    const PxVec3 d = point - centre;
    const float length = d.magnitude();
    // Points on the surface or outside need no push. A point at the centre gets none either, as it
    // has no direction to go and the division below would fail.
    if (length >= radius || length < kEpsilon)
        return PxVec3();
    // With radius 2 and a point 1.5 from the centre the factor is 0.5 / 1.5, so the push is 0.5
    // long and ends on the surface.
    return d * ((radius - length) / length);
}

// The point's push out of the capsule between two spheres (the radius runs
// from one to the other).
PxVec3 PushOutOfCapsule(const PxVec3& point, const PxClothCollisionSphere& a, const PxClothCollisionSphere& b)
{
    const PxVec3 axis = b.pos - a.pos;
    const float lengthSquared = axis.dot(axis);
    // The nearest place on the axis as a fraction of its length, held to 0 … 1 so that the ends
    // are round. If both centres coincide, the first sphere is used.
    float t = lengthSquared > kEpsilon ? (point - a.pos).dot(axis) / lengthSquared : 0.0f;
    t = std::min(1.0f, std::max(0.0f, t));
    // The radius is blended by the same fraction: halfway between radii 1 and 3 the point is
    // tested against a sphere of radius 2.
    return PushOutOfSphere(point, a.pos + axis * t, a.radius + (b.radius - a.radius) * t);
}

// Where the move from start to end first enters the sphere, as a fraction of
// the move; false when it does not (or starts inside).
bool SweepIntoSphere(const PxVec3& start, const PxVec3& end, const PxVec3& centre, float radius, float& t)
{
    const PxVec3 d = end - start;
    const PxVec3 m = start - centre;
    const float a = d.dot(d);
    const float c = m.dot(m) - radius * radius;
    // A move too short to divide by is no sweep, and c <= 0 means the start is inside or on the
    // sphere, which is left to the push.
    if (a < kEpsilon * kEpsilon || c <= 0.0f)
        return false;
    const float b = m.dot(d);
    const float discriminant = b * b - a * c;
    // b >= 0 means the move does not approach the centre; a negative discriminant means its line
    // misses the sphere.
    if (b >= 0.0f || discriminant < 0.0f)
        return false;
    t = (-b - std::sqrt(discriminant)) / a;
    return t <= 1.0f;
}
} // namespace

// The layout is checked before the contents: the loops below read through the pointers and strides
// that the first tests accept. Empty triangle and quad lists pass.
bool PxClothMeshDesc::isValid() const
{
    if (points.count == 0 || points.data == nullptr || points.stride < sizeof(float) * 3)
        return false;
    if (invMasses.data != nullptr && invMasses.stride < sizeof(float))
        return false;
    const uint32_t indexSize = (flags & PxMeshFlag::e16_BIT_INDICES) ? 2 : 4;
    if (triangles.count != 0 && (triangles.data == nullptr || triangles.stride < indexSize * 3))
        return false;
    if (quads.count != 0 && (quads.data == nullptr || quads.stride < indexSize * 4))
        return false;
    // 16 bits can name particles 0 to 65535, so 65536 points is the most such indices can reach.
    if ((flags & PxMeshFlag::e16_BIT_INDICES) && points.count > 65536)
        return false;
    for (uint32_t i = 0; i < points.count; ++i)
    {
        if (!PointOf(*this, i).isFinite())
            return false;
        const float invMass = InverseMassOf(*this, i);
        if (!std::isfinite(invMass) || invMass < 0.0f)
            return false;
    }
    for (uint32_t t = 0; t < triangles.count; ++t)
    {
        for (uint32_t c = 0; c < 3; ++c)
        {
            if (IndexOf(triangles, flags, t, c) >= points.count)
                return false;
        }
    }
    for (uint32_t q = 0; q < quads.count; ++q)
    {
        for (uint32_t c = 0; c < 4; ++c)
        {
            if (IndexOf(quads, flags, q, c) >= points.count)
                return false;
        }
    }
    return true;
}

// Rest lengths, phases and tethers come from the mesh's points, not from the particles a cloth is
// later made with. The result is null when the input is refused or memory for the fabric object
// runs out.
PxClothFabric* PxClothFabricCreate(PxPhysics& physics, const PxClothMeshDesc& desc, const PxVec3& gravityDir, bool useGeodesicTether)
{
    if (!desc.isValid() || !gravityDir.isFinite())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxClothFabricCreate: the mesh description is not valid.");
        return nullptr;
    }
    KitPhysics& kit = static_cast<KitPhysics&>(physics);
    KitClothFabric* fabric = KIT_NEW(KitClothFabric, kit);
    if (fabric == nullptr)
        return nullptr;
    fabric->m_ParticleCount = desc.points.count;

    btAlignedObjectArray<uint32_t> triangles;
    CollectTriangles(desc, triangles);
    // The distinct edges, and each edge's corners across its triangles.
    btAlignedObjectArray<uint64_t> edges;
    btAlignedObjectArray<EdgeCorner> corners;
    for (int t = 0; t + 2 < triangles.size(); t += 3)
    {
        for (int c = 0; c < 3; ++c)
        {
            const uint32_t a = triangles[t + c], b = triangles[t + (c + 1) % 3], opposite = triangles[t + (c + 2) % 3];
            // A triangle that names a particle twice has an edge of no length; it gives neither a
            // constraint nor a bending corner.
            if (a == b)
                continue;
            edges.push_back(EdgeKey(a, b));
            corners.push_back(EdgeCorner{EdgeKey(a, b), opposite});
        }
    }
    // After sorting, equal keys are neighbours, and one pass keeps the first of each run. An edge
    // shared by two triangles would otherwise be solved twice.
    edges.quickSort(KeyLess());
    int unique = 0;
    for (int e = 0; e < edges.size(); ++e)
    {
        if (unique == 0 || edges[unique - 1] != edges[e])
            edges[unique++] = edges[e];
    }
    edges.resize(unique);

    const float gravityLength = gravityDir.magnitude();
    // With no usable gravity direction this is zero, so each edge counts as horizontal below.
    const PxVec3 down = gravityLength > kEpsilon ? gravityDir * (1.0f / gravityLength) : PxVec3();
    for (int e = 0; e < edges.size(); ++e)
    {
        const uint32_t a = static_cast<uint32_t>(edges[e] >> 32), b = static_cast<uint32_t>(edges[e] & 0xFFFFFFFFu);
        const PxVec3 d = PointOf(desc, b) - PointOf(desc, a);
        const float length = d.magnitude();
        const float along = length > kEpsilon ? d.dot(down) / length : 0.0f;
        // A squared cosine above one half means the edge lies within 45 degrees of the gravity
        // line, up or down. For an edge (1, -2, 0) with gravity along -y it is 4 / 5, so the edge
        // is vertical.
        const int type = along * along > 0.5f ? PxClothFabricPhaseType::eVERTICAL : PxClothFabricPhaseType::eHORIZONTAL;
        fabric->m_Pairs[type].push_back(a);
        fabric->m_Pairs[type].push_back(b);
        fabric->m_RestLengths[type].push_back(length);
    }
    // Bending: the far corners of each two triangles that share an edge.
    corners.quickSort(EdgeCornerLess());
    for (int i = 0; i < corners.size();)
    {
        int j = i + 1;
        while (j < corners.size() && corners[j].edge == corners[i].edge)
            ++j;
        // Neighbouring entries of one edge's run are paired. An edge with one triangle gives no
        // pair, the usual two give one, and three give two.
        for (int k = i; k + 1 < j; ++k)
        {
            const uint32_t a = corners[k].corner, b = corners[k + 1].corner;
            // Two triangles over the same three particles have the same far corner, and a particle
            // cannot bend against itself.
            if (a == b)
                continue;
            fabric->m_Pairs[PxClothFabricPhaseType::eBENDING].push_back(a);
            fabric->m_Pairs[PxClothFabricPhaseType::eBENDING].push_back(b);
            fabric->m_RestLengths[PxClothFabricPhaseType::eBENDING].push_back((PointOf(desc, a) - PointOf(desc, b)).magnitude());
        }
        i = j;
    }
    BuildTethers(*fabric, desc, edges, useGeodesicTether);
    fabric->m_PhysicsLink.InsertBefore(kit.m_Fabrics);
    return fabric;
}

// The filter data of the two objects is not read, so no pair is ruled out here. A pair with a
// trigger reports the start and end of touching; other pairs get their contacts found and
// resolved.
PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData, PxFilterObjectAttributes attributes1,
                                              PxFilterData, PxPairFlags& pairFlags, const void*, uint32_t)
{
    if ((attributes0 | attributes1) & PxFilterObjectAttribute::eTRIGGER_SHAPE)
    {
        pairFlags = PxPairFlag::eTOUCH_FOUND | PxPairFlag::eTOUCH_LOST;
        return PxFilterFlag::eDEFAULT;
    }
    pairFlags = PxPairFlag::eRESOLVE_CONTACTS | PxPairFlag::eDISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

// ---- the cloth

PxCloth* KitPhysics::createCloth(const PxTransform& pose, PxClothFabric& fabric, const PxClothParticle* particles, uint32_t flags)
{
    if ((GetRegisteredParts() & kKitCloth) == 0)
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "createCloth: cloth is not registered on the physics object.");
        return nullptr;
    }
    if (!pose.isValid() || particles == nullptr)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createCloth: the pose or the particles are not valid.");
        return nullptr;
    }
    KitClothFabric& kitFabric = static_cast<KitClothFabric&>(fabric);
    for (uint32_t i = 0; i < kitFabric.m_ParticleCount; ++i)
    {
        if (!particles[i].pos.isFinite() || !std::isfinite(particles[i].invWeight) || particles[i].invWeight < 0.0f)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createCloth: particle %u is not valid.", i);
            return nullptr;
        }
    }
    KitCloth* cloth = KIT_NEW(KitCloth, *this, kitFabric, pose);
    if (cloth == nullptr)
        return nullptr;
    if (!cloth->Allocate(particles))
    {
        // The cloth is not yet in the physics object's list, so deleting it is enough; its
        // destructor gives the hold on the fabric back.
        KitDelete(cloth);
        return nullptr;
    }
    // Swept contact is the one flag taken over from the argument.
    cloth->setClothFlag(PxClothFlag::eSWEPT_CONTACT, (flags & PxClothFlag::eSWEPT_CONTACT) != 0);
    cloth->m_PhysicsLink.InsertBefore(m_Cloths);
    return cloth;
}

// Cloths go first, because their destructors still use their fabric. The fabrics that remain are
// deleted whatever their user count, as a creator may never have released them. Each deletion
// unlinks the object, which is what moves the loops on.
void KitReleaseAllCloths(KitPhysics& physics)
{
    while (physics.m_Cloths.IsLinked())
        physics.m_Cloths.next->Owner<KitCloth>()->release();
    while (physics.m_Fabrics.IsLinked())
        KitDelete(physics.m_Fabrics.next->Owner<KitClothFabric>());
}

KitCloth::KitCloth(KitPhysics& physics, KitClothFabric& fabric, const PxTransform& pose)
    : m_Physics(physics), m_Fabric(fabric), m_PhysicsLink(this), m_SceneLink(this), m_Task(*this), m_Pose(pose), m_Target(pose)
{
    // The hold keeps the fabric alive even if its creator releases it while the cloth exists.
    m_Fabric.AddUser();
}

KitCloth::~KitCloth()
{
    // m_Current is the start of the one block that also holds the previous particles and both
    // constraint arrays, so this frees them too.
    KitFree(m_Current);
    m_Fabric.RemoveUser();
}

// Cuts one block into four arrays: current particles, previous particles, motion and separation
// constraints. The separation part is measured by the motion constraint's size, so the two types
// must stay equally large. Counting at least one particle avoids a request for zero bytes.
bool KitCloth::Allocate(const PxClothParticle* particles)
{
    m_Count = m_Fabric.m_ParticleCount;
    const size_t particleBytes = sizeof(PxClothParticle) * std::max<uint32_t>(m_Count, 1);
    const size_t sphereBytes = sizeof(PxClothParticleMotionConstraint) * std::max<uint32_t>(m_Count, 1);
    uint8_t* block = static_cast<uint8_t*>(KitAllocate(particleBytes * 2 + sphereBytes * 2, "cloth particles", __FILE_NAME__, __LINE__));
    if (block == nullptr)
        return false;
    m_Current = reinterpret_cast<PxClothParticle*>(block);
    m_Previous = reinterpret_cast<PxClothParticle*>(block + particleBytes);
    m_Motion = reinterpret_cast<PxClothParticleMotionConstraint*>(block + particleBytes * 2);
    m_Separation = reinterpret_cast<PxClothParticleSeparationConstraint*>(block + particleBytes * 2 + sphereBytes);
    std::memcpy(m_Current, particles, sizeof(PxClothParticle) * m_Count);
    // Equal current and previous positions mean that the cloth starts at rest.
    std::memcpy(m_Previous, particles, sizeof(PxClothParticle) * m_Count);
    return true;
}

void KitCloth::release()
{
    if (m_Scene != nullptr)
    {
        // A running step may be using this cloth's particles, so its end is waited for before the
        // cloth leaves the scene.
        if (m_Scene->IsSimulating())
            m_Scene->fetchResults(true);
        m_Scene->removeActor(*this);
    }
    m_PhysicsLink.Unlink();
    KitDelete(this);
}

PxScene* KitCloth::getScene() const
{
    return m_Scene;
}

// Guards the setters, which would otherwise change data under a running Step. A cloth outside a
// scene can be changed at any time.
bool KitCloth::CheckNotSimulating(const char* operation) const
{
    if (m_Scene == nullptr || !m_Scene->IsSimulating())
        return true;
    KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "%s: not allowed while the cloth's scene steps.", operation);
    return false;
}

void KitCloth::setActorFlag(PxActorFlag::Enum flag, bool value)
{
    if (!CheckNotSimulating("setActorFlag"))
        return;
    m_ActorFlags = value ? (m_ActorFlags | flag) : (m_ActorFlags & ~static_cast<PxActorFlags>(flag));
}

PxClothFabric* KitCloth::getFabric() const
{
    return &m_Fabric;
}

void KitCloth::setGlobalPose(const PxTransform& pose)
{
    if (!pose.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setGlobalPose: the pose is not valid.");
        return;
    }
    if (CheckNotSimulating("setGlobalPose"))
        m_Pose = m_Target = pose;
}

// Leaves the present pose alone. The next Step blends from it to the target over its iterations,
// and the particles feel that motion through the inertia scale.
void KitCloth::setTargetPose(const PxTransform& pose)
{
    if (!pose.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setTargetPose: the pose is not valid.");
        return;
    }
    if (CheckNotSimulating("setTargetPose"))
        m_Target = pose;
}

// Takes the target as already reached, so the pending motion has no effect on the particles.
void KitCloth::clearInterpolation()
{
    if (CheckNotSimulating("clearInterpolation"))
        m_Pose = m_Target;
}

// Either array may be null. Without current particles the positions stay; without previous ones
// they are set equal to the current, which stops the cloth. Passing two nulls therefore just takes
// its speed away.
void KitCloth::setParticles(const PxClothParticle* currentParticles, const PxClothParticle* previousParticles)
{
    if (!CheckNotSimulating("setParticles"))
        return;
    // Both arrays are checked in full before the copying starts, so a refused call changes
    // nothing.
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        const bool currentValid =
            currentParticles == nullptr || (currentParticles[i].pos.isFinite() && currentParticles[i].invWeight >= 0.0f);
        const bool previousValid =
            previousParticles == nullptr || (previousParticles[i].pos.isFinite() && previousParticles[i].invWeight >= 0.0f);
        if (!currentValid || !previousValid)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setParticles: particle %u is not valid.", i);
            return;
        }
    }
    if (currentParticles != nullptr)
        std::memcpy(m_Current, currentParticles, sizeof(PxClothParticle) * m_Count);
    std::memcpy(m_Previous, previousParticles != nullptr ? previousParticles : m_Current, sizeof(PxClothParticle) * m_Count);
}

PxClothParticleData* KitCloth::lockParticleData(uint32_t)
{
    if (m_Scene != nullptr && m_Scene->IsSimulating())
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "lockParticleData: not allowed while the cloth's scene steps.");
        return nullptr;
    }
    // Hands out the live arrays, not copies, through one record kept in the cloth. A second call
    // returns the same record.
    m_Locked.particles = m_Current;
    m_Locked.previousParticles = m_Previous;
    return &m_Locked;
}

void KitCloth::setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config)
{
    // A stretch limit of at least 1 and a compression limit of at most 1 keep the rest length
    // inside the allowed band, so Step never finds a pair too long and too short at once.
    if (type <= PxClothFabricPhaseType::eINVALID || type >= PxClothFabricPhaseType::eCOUNT || !std::isfinite(config.stiffness) ||
        config.stiffness < 0.0f || config.stiffness > 1.0f || !std::isfinite(config.stretchLimit) || config.stretchLimit < 1.0f ||
        !std::isfinite(config.compressionLimit) || config.compressionLimit < 0.0f || config.compressionLimit > 1.0f ||
        !std::isfinite(config.stiffnessMultiplier))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setStretchConfig: the phase type or the configuration is not valid.");
        return;
    }
    if (CheckNotSimulating("setStretchConfig"))
        m_Stretch[type] = config;
}

PxClothStretchConfig KitCloth::getStretchConfig(PxClothFabricPhaseType::Enum type) const
{
    if (type <= PxClothFabricPhaseType::eINVALID || type >= PxClothFabricPhaseType::eCOUNT)
        return PxClothStretchConfig();
    return m_Stretch[type];
}

void KitCloth::setTetherConfig(const PxClothTetherConfig& config)
{
    if (!std::isfinite(config.stiffness) || config.stiffness < 0.0f || config.stiffness > 1.0f || !std::isfinite(config.stretchLimit) ||
        config.stretchLimit < 1.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setTetherConfig: the configuration is not valid.");
        return;
    }
    if (CheckNotSimulating("setTetherConfig"))
        m_Tether = config;
}

namespace
{
// Refuses NaN as well, through the finiteness test.
bool InUnitRange(float value)
{
    return std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}
} // namespace

void KitCloth::setDampingCoefficient(const PxVec3& damping)
{
    if (!InUnitRange(damping.x) || !InUnitRange(damping.y) || !InUnitRange(damping.z))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setDampingCoefficient: each part must lie in 0 … 1.");
        return;
    }
    if (CheckNotSimulating("setDampingCoefficient"))
        m_Damping = damping;
}

void KitCloth::setFrictionCoefficient(float friction)
{
    if (!InUnitRange(friction))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setFrictionCoefficient: %f does not lie in 0 … 1.", friction);
        return;
    }
    if (CheckNotSimulating("setFrictionCoefficient"))
        m_Friction = friction;
}

void KitCloth::setCollisionMassScale(float scale)
{
    if (!std::isfinite(scale) || scale < 0.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setCollisionMassScale: %f is not a finite value of at least 0.", scale);
        return;
    }
    if (CheckNotSimulating("setCollisionMassScale"))
        m_CollisionMassScale = scale;
}

// At 0 the particles ride along with the cloth's frame; at 1 they keep their place in the world
// while the frame moves away under them. Other finite values are taken too.
void KitCloth::setInertiaScale(float scale)
{
    if (!std::isfinite(scale))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setInertiaScale: the scale must be finite.");
        return;
    }
    if (CheckNotSimulating("setInertiaScale"))
        m_InertiaScale = scale;
}

// Iterations per second. Zero is refused because Step works out its iteration count from this
// value.
void KitCloth::setSolverFrequency(float frequency)
{
    if (!std::isfinite(frequency) || frequency <= 0.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setSolverFrequency: %f is not a finite value above 0.", frequency);
        return;
    }
    if (CheckNotSimulating("setSolverFrequency"))
        m_SolverFrequency = frequency;
}

void KitCloth::setSleepLinearVelocity(float velocity)
{
    if (!std::isfinite(velocity) || velocity < 0.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setSleepLinearVelocity: %f is not a finite value of at least 0.", velocity);
        return;
    }
    if (CheckNotSimulating("setSleepLinearVelocity"))
        m_SleepVelocity = velocity;
}

void KitCloth::setClothFlag(PxClothFlag::Enum flag, bool value)
{
    if (CheckNotSimulating("setClothFlag"))
        m_Flags = value ? (m_Flags | flag) : (m_Flags & ~static_cast<PxClothFlags>(flag));
}

void KitCloth::setExternalAcceleration(const PxVec3& acceleration)
{
    if (!acceleration.isFinite())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setExternalAcceleration: the acceleration must be finite.");
        return;
    }
    if (CheckNotSimulating("setExternalAcceleration"))
        m_ExternalAcceleration = acceleration;
}

// Null switches the constraints off but keeps the array's memory. Otherwise one sphere per
// particle is copied, without a check of its values; Step skips spheres that are not finite.
void KitCloth::setMotionConstraints(const PxClothParticleMotionConstraint* constraints)
{
    if (!CheckNotSimulating("setMotionConstraints"))
        return;
    m_HasMotion = constraints != nullptr;
    if (constraints != nullptr)
        std::memcpy(m_Motion, constraints, sizeof(PxClothParticleMotionConstraint) * m_Count);
}

bool KitCloth::getMotionConstraints(PxClothParticleMotionConstraint* constraints) const
{
    if (!m_HasMotion)
        return false;
    std::memcpy(constraints, m_Motion, sizeof(PxClothParticleMotionConstraint) * m_Count);
    return true;
}

void KitCloth::setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints)
{
    if (!CheckNotSimulating("setSeparationConstraints"))
        return;
    m_HasSeparation = constraints != nullptr;
    if (constraints != nullptr)
        std::memcpy(m_Separation, constraints, sizeof(PxClothParticleSeparationConstraint) * m_Count);
}

bool KitCloth::getSeparationConstraints(PxClothParticleSeparationConstraint* constraints) const
{
    if (!m_HasSeparation)
        return false;
    std::memcpy(constraints, m_Separation, sizeof(PxClothParticleSeparationConstraint) * m_Count);
    return true;
}

// Capsules name spheres by index, so a new set of spheres drops them all; they have to be added
// again afterwards.
void KitCloth::setCollisionSpheres(const PxClothCollisionSphere* spheres, uint32_t count)
{
    if (count > kMaxCollisionSpheres || (count != 0 && spheres == nullptr))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setCollisionSpheres: at most %u spheres are taken.", kMaxCollisionSpheres);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!spheres[i].pos.isFinite() || !std::isfinite(spheres[i].radius) || spheres[i].radius < 0.0f)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setCollisionSpheres: sphere %u is not valid.", i);
            return;
        }
    }
    if (!CheckNotSimulating("setCollisionSpheres"))
        return;
    std::copy(spheres, spheres + count, m_Spheres);
    m_SphereCount = count;
    m_Capsules.clear();
}

// Either pointer may be null. The buffers must have room for each sphere and for two indices per
// capsule.
void KitCloth::getCollisionData(PxClothCollisionSphere* spheres, uint32_t* capsulePairs) const
{
    if (spheres != nullptr)
        std::copy(m_Spheres, m_Spheres + m_SphereCount, spheres);
    if (capsulePairs != nullptr)
    {
        for (int i = 0; i < m_Capsules.size(); ++i)
            capsulePairs[i] = m_Capsules[i];
    }
}

// Spheres must be set before the capsules that join them. The same pair may be added twice and is
// then tested twice.
void KitCloth::addCollisionCapsule(uint32_t first, uint32_t second)
{
    if (first >= m_SphereCount || second >= m_SphereCount || first == second)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "addCollisionCapsule: spheres %u and %u are not two of the cloth's %u spheres.", first,
                  second, m_SphereCount);
        return;
    }
    if (!CheckNotSimulating("addCollisionCapsule"))
        return;
    m_Capsules.push_back(first);
    m_Capsules.push_back(second);
}

// Each virtual particle takes four numbers: three particle indices and the index of its weights.
// The point lies at the weighted sum of the three positions and collides in their place, which
// catches shapes that would slip between particles.
void KitCloth::setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const PxVec3* weights)
{
    if ((count != 0 && indices == nullptr) || (weightCount != 0 && weights == nullptr))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setVirtualParticles: the arrays are missing.");
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (indices[i * 4] >= m_Count || indices[i * 4 + 1] >= m_Count || indices[i * 4 + 2] >= m_Count ||
            indices[i * 4 + 3] >= weightCount)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setVirtualParticles: virtual particle %u names a particle or weight it lacks.", i);
            return;
        }
    }
    for (uint32_t i = 0; i < weightCount; ++i)
    {
        if (!weights[i].isFinite())
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setVirtualParticles: weight %u is not finite.", i);
            return;
        }
    }
    if (!CheckNotSimulating("setVirtualParticles"))
        return;
    m_VirtualIndices.resize(static_cast<int>(count * 4));
    for (uint32_t i = 0; i < count * 4; ++i)
        m_VirtualIndices[static_cast<int>(i)] = indices[i];
    m_VirtualWeights.resize(static_cast<int>(weightCount));
    for (uint32_t i = 0; i < weightCount; ++i)
        m_VirtualWeights[static_cast<int>(i)] = weights[i];
}

// Boxes the particles at their world positions, not the collision spheres. The inflation scales
// the half size: a box from 0 to 2 with 1.5 becomes -0.5 to 2.5, and 1 leaves it as it is.
PxBounds3 KitCloth::getWorldBounds(float inflation) const
{
    if (m_Count == 0)
        return PxBounds3(m_Pose.p, m_Pose.p);
    PxVec3 lo = m_Pose.transform(m_Current[0].pos), hi = lo;
    for (uint32_t i = 1; i < m_Count; ++i)
    {
        const PxVec3 p = m_Pose.transform(m_Current[i].pos);
        for (int axis = 0; axis < 3; ++axis)
        {
            lo[axis] = std::min(lo[axis], p[axis]);
            hi[axis] = std::max(hi[axis], p[axis]);
        }
    }
    const PxVec3 centre = (lo + hi) * 0.5f;
    const PxVec3 extent = (hi - lo) * (0.5f * inflation);
    return PxBounds3(centre - extent, centre + extent);
}

void KitCloth::wakeUp()
{
    m_Sleeping = false;
    // Without this reset a cloth that had been still long enough would fall asleep again at its
    // next slow step.
    m_StillTime = 0.0f;
}

void KitCloth::putToSleep()
{
    m_Sleeping = true;
    // Speed is the difference of the two arrays, so making them equal lets the cloth wake at rest.
    std::memcpy(m_Previous, m_Current, sizeof(PxClothParticle) * m_Count);
}

// The step length and gravity are read from the cloth, so they must be set there before the task
// runs.
void KitClothTask::run()
{
    m_Cloth.Step(m_Cloth.m_StepLength, m_Cloth.m_StepGravity);
}

// Moves particles, then virtual particles, out of the spheres and capsules, whose positions are in
// the cloth's own frame. It relies on previous holding the position from before this iteration's
// move, for the sweep and for friction.
void KitCloth::SolveCollisions(PxClothParticle* current, PxClothParticle* previous, bool swept)
{
    if (m_SphereCount == 0)
        return;
    const uint32_t capsuleCount = static_cast<uint32_t>(m_Capsules.size() / 2);
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        if (current[i].invWeight == 0.0f)
            continue;
        PxVec3& x = current[i].pos;
        if (swept)
        {
            // A move that went through a sphere stops where it entered.
            float earliest = 2.0f;
            // Fractions run from 0 to 1, so the starting value of 2 stands for no hit. Capsules
            // are not swept; they act through the push below.
            for (uint32_t s = 0; s < m_SphereCount; ++s)
            {
                float t;
                if (SweepIntoSphere(previous[i].pos, x, m_Spheres[s].pos, m_Spheres[s].radius, t) && t < earliest)
                    earliest = t;
            }
            if (earliest <= 1.0f)
                x = previous[i].pos + (x - previous[i].pos) * earliest;
        }
        PxVec3 push;
        // Each shape is tested at the point already moved by the earlier ones, so overlapping
        // shapes do not add their full pushes. A later shape can still push the point back into an
        // earlier one.
        for (uint32_t s = 0; s < m_SphereCount; ++s)
            push = push + PushOutOfSphere(x + push, m_Spheres[s].pos, m_Spheres[s].radius);
        for (uint32_t c = 0; c < capsuleCount; ++c)
            push = push + PushOutOfCapsule(x + push, m_Spheres[m_Capsules[int(c * 2)]], m_Spheres[m_Capsules[int(c * 2 + 1)]]);
        if (push.dot(push) == 0.0f)
            continue;
        x = x + push;
        // Friction takes away part of the motion along the surface.
        const float pushLength = push.magnitude();
        const PxVec3 normal = push * (1.0f / pushLength);
        const PxVec3 motion = x - previous[i].pos;
        const PxVec3 tangent = motion - normal * motion.dot(normal);
        // Speed is current minus previous, so moving the previous position along the surface slows
        // the next iteration. With friction 0.25 and a slide of 0.04 it moves by 0.01 and leaves
        // 0.03.
        previous[i].pos = previous[i].pos + tangent * m_Friction;
    }
    const int virtualCount = m_VirtualIndices.size() / 4;
    for (int v = 0; v < virtualCount; ++v)
    {
        const uint32_t* entry = &m_VirtualIndices[v * 4];
        const PxVec3& weight = m_VirtualWeights[static_cast<int>(entry[3])];
        PxClothParticle* p[3] = {&current[entry[0]], &current[entry[1]], &current[entry[2]]};
        const PxVec3 point = p[0]->pos * weight.x + p[1]->pos * weight.y + p[2]->pos * weight.z;
        PxVec3 push;
        for (uint32_t s = 0; s < m_SphereCount; ++s)
            push = push + PushOutOfSphere(point + push, m_Spheres[s].pos, m_Spheres[s].radius);
        for (uint32_t c = 0; c < capsuleCount; ++c)
            push = push + PushOutOfCapsule(point + push, m_Spheres[m_Capsules[int(c * 2)]], m_Spheres[m_Capsules[int(c * 2 + 1)]]);
        if (push.dot(push) == 0.0f)
            continue;
        // Shared out so that the weighted point moves by the push.
        const float w[3] = {weight.x * p[0]->invWeight, weight.y * p[1]->invWeight, weight.z * p[2]->invWeight};
        const float sum = weight.x * w[0] + weight.y * w[1] + weight.z * w[2];
        // The three particles are pinned, or carry too little weight to move the point.
        if (sum <= kEpsilon)
            continue;
        for (int k = 0; k < 3; ++k)
            p[k]->pos = p[k]->pos + push * (w[k] / sum);
    }
}

// Advances the cloth by one scene step, split into equal iterations. Each iteration integrates the
// particles in the cloth's frame and then applies the constraints one after another, each working
// on positions the earlier ones have already changed. Hence the order of the blocks decides which
// rule wins: what comes last holds best.
void KitCloth::Step(float elapsed, const PxVec3& gravity)
{
    if (elapsed <= 0.0f || m_Count == 0)
        return;
    // A sleeping cloth wakes by itself when its target pose differs from its present one.
    const bool moved = m_Pose.p != m_Target.p || m_Pose.q.x != m_Target.q.x || m_Pose.q.y != m_Target.q.y || m_Pose.q.z != m_Target.q.z ||
                       m_Pose.q.w != m_Target.q.w;
    if (m_Sleeping && moved)
        wakeUp();
    if (m_Sleeping)
        return;
    // A frequency of 300 with a step of 1/60 gives 5 iterations of 1/300 each. The limits are
    // applied to the double, before the cast, because a large frequency could exceed the range of
    // int.
    const double wanted = std::round(static_cast<double>(m_SolverFrequency) * elapsed);
    const int iterations = wanted < 1.0 ? 1 : wanted > kMaxIterationsPerStep ? kMaxIterationsPerStep : static_cast<int>(wanted);
    const float h = elapsed / static_cast<float>(iterations);
    const PxVec3 worldAcceleration = ((m_ActorFlags & PxActorFlag::eDISABLE_GRAVITY) ? PxVec3() : gravity) + m_ExternalAcceleration;
    // The share of speed kept per iteration, chosen so that the result does not depend on the
    // iteration count. Damping 0.5 keeps 0.5 ^ 0.01, about 0.993, in an iteration of 0.01 and so
    // one half after a full second. Damping 1 keeps nothing.
    const PxVec3 keep(std::pow(1.0f - m_Damping.x, h), std::pow(1.0f - m_Damping.y, h), std::pow(1.0f - m_Damping.z, h));
    PxClothParticle* const x = m_Current;
    PxClothParticle* const xp = m_Previous;
    const PxTransform start = m_Pose;
    PxTransform from = start;
    float fastest = 0.0f;
    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        // Blended from the start of the step each time, so that the last iteration has fraction 1
        // and arrives at the target.
        const PxTransform to = Interpolate(start, m_Target, static_cast<float>(iteration + 1) / static_cast<float>(iterations));
        // The frame's motion over this iteration: free particles keep the
        // inertia scale's share of their world motion.
        const PxTransform shift = to.getInverse() * from;
        const bool frameMoved = shift.p.dot(shift.p) > 0.0f || shift.q.w < 1.0f;
        // The acceleration is turned into the cloth's frame, where the particles live, and
        // multiplied by the squared iteration time to give a distance.
        const PxVec3 a = to.q.rotateInv(worldAcceleration) * (h * h);
        // Reset in each iteration, so the sleep test after the loop sees the speeds of the last
        // one.
        fastest = 0.0f;
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (x[i].invWeight == 0.0f)
            {
                // A pinned particle keeps its local position and so follows the frame. Equal
                // positions give it no speed unless the motion constraint moves it below.
                xp[i].pos = x[i].pos;
                continue;
            }
            if (frameMoved && m_InertiaScale != 0.0f)
            {
                // Current and previous position are shifted alike, so that the frame's move is not
                // mistaken for the particle's own speed.
                x[i].pos = x[i].pos + (shift.transform(x[i].pos) - x[i].pos) * m_InertiaScale;
                xp[i].pos = xp[i].pos + (shift.transform(xp[i].pos) - xp[i].pos) * m_InertiaScale;
            }
            // The difference has to be taken before the previous position is overwritten.
            const PxVec3 v = x[i].pos - xp[i].pos;
            xp[i].pos = x[i].pos;
            x[i].pos = x[i].pos + PxVec3(v.x * keep.x, v.y * keep.y, v.z * keep.z) + a;
        }
        from = to;

        for (int type = 1; type < PxClothFabricPhaseType::eCOUNT; ++type)
        {
            const PxClothStretchConfig& config = m_Stretch[type];
            const btAlignedObjectArray<uint32_t>& pairs = m_Fabric.m_Pairs[type];
            const btAlignedObjectArray<float>& rest = m_Fabric.m_RestLengths[type];
            if (config.stiffness <= 0.0f)
                continue;
            // Corrections take effect at once, so a pair sees those made before it, and a result
            // depends on the order of the pairs in the fabric.
            for (int c = 0; c < rest.size(); ++c)
            {
                PxClothParticle& pa = x[pairs[c * 2]];
                PxClothParticle& pb = x[pairs[c * 2 + 1]];
                const float w = pa.invWeight + pb.invWeight;
                // Two pinned ends cannot move, and the correction divides by this sum.
                if (w == 0.0f)
                    continue;
                const PxVec3 d = pb.pos - pa.pos;
                const float length = d.magnitude();
                if (length < kEpsilon)
                    continue;
                float target;
                // With rest length 2 and limits 1.1 and 0.5, lengths from 1 to 2.2 are left alone;
                // a pair at 2.5 is drawn towards 2.2 and one at 0.8 pushed towards 1.
                if (length > rest[c] * config.stretchLimit)
                    target = rest[c] * config.stretchLimit;
                else if (length < rest[c] * config.compressionLimit)
                    target = rest[c] * config.compressionLimit;
                else
                    continue;
                // Shared by inverse weight. At stiffness 1, a pair 0.3 too long moves by 0.15 at
                // each end when the weights are equal, or by 0.3 at the free end when the other is
                // pinned.
                const PxVec3 correction = d * ((length - target) / length * config.stiffness / w);
                pa.pos = pa.pos + correction * pa.invWeight;
                pb.pos = pb.pos - correction * pb.invWeight;
            }
        }
        if (m_Tether.stiffness > 0.0f)
        {
            for (uint32_t i = 0; i < m_Count; ++i)
            {
                const uint32_t anchor = m_Fabric.m_TetherAnchors[static_cast<int>(i)];
                if (anchor == KitClothFabric::kNoAnchor || x[i].invWeight == 0.0f)
                    continue;
                // Only the tethered particle moves, and only when it is too far away. With length
                // 2, limit 1.1 and stiffness 0.5, a particle at 2.7 is past 2.2 by 0.5 and comes
                // back by half of that, to 2.45.
                const PxVec3 d = x[i].pos - x[anchor].pos;
                const float length = d.magnitude();
                const float limit = m_Fabric.m_TetherLengths[static_cast<int>(i)] * m_Tether.stretchLimit;
                if (length > limit && length > kEpsilon)
                    x[i].pos = x[i].pos - d * ((length - limit) / length * m_Tether.stiffness);
            }
        }
        // Runs after the stretch and tether corrections, since those can pull particles into a
        // shape.
        SolveCollisions(x, xp, (m_Flags & PxClothFlag::eSWEPT_CONTACT) != 0);
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (m_HasSeparation && IsFiniteSphere(m_Separation[i].pos, m_Separation[i].radius) && x[i].invWeight != 0.0f)
                x[i].pos = x[i].pos + PushOutOfSphere(x[i].pos, m_Separation[i].pos, m_Separation[i].radius);
            // The motion constraint holds last: pinned particles follow it too.
            if (m_HasMotion && IsFiniteSphere(m_Motion[i].pos, m_Motion[i].radius))
            {
                // A radius below zero counts as zero, which holds the particle at the sphere's
                // centre.
                const float radius = std::max(0.0f, m_Motion[i].radius);
                const PxVec3 d = x[i].pos - m_Motion[i].pos;
                const float length = d.magnitude();
                if (length > radius)
                    x[i].pos = length > kEpsilon ? m_Motion[i].pos + d * (radius / length) : m_Motion[i].pos;
            }
            // Measured after the constraints, so a particle that is pulled but held in place
            // counts as still.
            const PxVec3 v = x[i].pos - xp[i].pos;
            fastest = std::max(fastest, v.dot(v));
        }
    }
    // Copied exactly, not taken from the blend, so that rounding cannot make the cloth look moved
    // in the next step and keep it awake.
    m_Pose = m_Target;
    // Distance per iteration divided by its time gives a speed, measured in the cloth's frame. The
    // comparison is strict, so a sleep velocity of 0 keeps the cloth awake.
    if (std::sqrt(fastest) / h < m_SleepVelocity)
    {
        // Still time adds up over steps, about 24 of them at 1/60 each, and one faster step starts
        // it again from zero.
        m_StillTime += elapsed;
        if (m_StillTime >= kSleepDelay)
            putToSleep();
    }
    else
        m_StillTime = 0.0f;
}
} // namespace physx
