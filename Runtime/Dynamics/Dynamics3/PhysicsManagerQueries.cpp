// The scene queries: rays, capsule casts, capsule and sphere overlaps and
// body sweeps through the kit scene with one filter (the layer mask,
// triggers as the settings say, the sweeping body's own shapes, hits at
// distance zero where asked), the hit records and their script array, and
// the texture coordinate at a hit. Without a scene every query hits nothing.
#include <cmath>
#include <cstring>
#include <limits>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxExtensions.h"
#include "External/PhysX/PxHeightField.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxShape.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/MeshCollider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
using physx::PxQueryFlag;
using physx::PxQueryHitType;

const physx::PxHitFlags kHitAll =
    physx::PxHitFlag::ePOSITION | physx::PxHitFlag::eNORMAL | physx::PxHitFlag::eDISTANCE | physx::PxHitFlag::eUV;
// With ePOSTFILTER set, CastFilter::postFilter sees the candidate hits and drops those at distance
// zero. RaycastAll and SweepRigidbodyTestAll use these flags too: the filter's eTOUCH answer, not
// the flags, makes them collect more than the nearest hit.
const physx::PxQueryFlags kClosest = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER;
// eANY_HIT lets the kit stop at the first accepted hit, which need not be the nearest.
const physx::PxQueryFlags kAny = kClosest | PxQueryFlag::eANY_HIT;
// Without ePOSTFILTER, shapes already touched at the start, at distance zero, stay in the results.
// CapsuleCastAll depends on that, and for OverlapSphere there is no distance to test.
const physx::PxQueryFlags kAll = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER;
const physx::PxQueryFlags kOverlapAny =
    PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER | PxQueryFlag::eANY_HIT | PxQueryFlag::eNO_BLOCK;
// Bound on d.x + length in ToPxCapsule. Below it the segment points almost exactly along -x, and
// the general rotation formula would divide by a norm near zero.
const float kCapsuleTurnLimit = 0.0001f;

// Rays and body sweeps take +infinity as the longest finite distance.
float FiniteDistance(float distance)
{
    return distance == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : distance;
}

Collider* ColliderOfShape(const physx::PxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

void SweepToRaycastHit(const physx::PxSweepHit& kitHit, RaycastHit& hit)
{
    hit.collider = ColliderOfShape(kitHit.shape);
    hit.point = FromPx(kitHit.position);
    hit.normal = FromPx(kitHit.normal);
    hit.distance = kitHit.distance;
    // The face index is kept for triangle meshes alone; other shapes get 0xFFFFFFFF, meaning no
    // triangle. A sweep hit carries no barycentric coordinates, so they are set to zero, which
    // CalculateRaycastTexcoord would read as the triangle's first corner.
    const bool mesh = kitHit.shape != nullptr && kitHit.shape->getGeometryType() == physx::PxGeometryType::eTRIANGLEMESH;
    hit.triangleIndex = mesh ? kitHit.faceIndex : 0xFFFFFFFFu;
    hit.barycentric = Vector2f(0.0f, 0.0f);
}

// Every touch the kit hands over, as a hit record into the manager's result
// list; the last batch too, which stays in the buffer.
template <class KitHit, void (*Convert)(const KitHit&, RaycastHit&)> class HitListCallback final : public physx::PxHitCallback<KitHit>
{
public:
    HitListCallback(KitHit* buffer, uint32_t capacity, dynamic_array<RaycastHit>& out)
        : physx::PxHitCallback<KitHit>(buffer, capacity), m_Out(out)
    {
    }
    // The kit may call this several times in one query, once per full buffer, so it appends and
    // leaves clearing the list to the caller. Returning true asks the kit to go on.
    bool processTouches(const KitHit* hits, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            RaycastHit hit;
            Convert(hits[i], hit);
            m_Out.push_back(hit);
        }
        return true;
    }
    void finalizeQuery() override
    {
        processTouches(this->touches, this->nbTouches);
        this->nbTouches = 0;
    }

private:
    dynamic_array<RaycastHit>& m_Out;
};

using RaycastCallback = HitListCallback<physx::PxRaycastHit, PxToRaycastHit>;
using SweepCallback = HitListCallback<physx::PxSweepHit, SweepToRaycastHit>;

// Overlap counterpart of HitListCallback: an overlap has no point, normal or distance, so just the
// collider is kept. An entry is added for each reported shape, null if the shape has no collider.
class OverlapCallback final : public physx::PxOverlapCallback
{
public:
    OverlapCallback(physx::PxOverlapHit* buffer, uint32_t capacity, dynamic_array<Collider*>& out)
        : physx::PxOverlapCallback(buffer, capacity), m_Out(out)
    {
    }
    bool processTouches(const physx::PxOverlapHit* hits, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            m_Out.push_back(ColliderOfShape(hits[i].shape));
        return true;
    }
    void finalizeQuery() override
    {
        processTouches(touches, nbTouches);
        nbTouches = 0;
    }

private:
    dynamic_array<Collider*>& m_Out;
};
} // namespace

// ---- the filter

CastFilter::CastFilter(PxQueryHitType::Enum postFilterType, const physx::PxRigidActor* ignore, UInt32 layerMask, bool blocking)
    : m_PostFilterType(postFilterType), m_Ignore(ignore), m_LayerMask(layerMask), m_Blocking(blocking)
{
}

PxQueryHitType::Enum CastFilter::preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                           const physx::PxRigidActor* actor, physx::PxHitFlags&)
{
    if (actor != nullptr && actor == m_Ignore)
        return PxQueryHitType::eNONE;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool hitTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
    if (!hitTriggers && (shape->getFlags() & physx::PxShapeFlag::eTRIGGER_SHAPE))
        return PxQueryHitType::eNONE;
    // The remainder keeps the shift below 32, past which it would be undefined: a word0 of 5 tests
    // bit 5, and so does 1029.
    const UInt32 layer = shape->getQueryFilterData().word0 % 32;
    if ((m_LayerMask & (1u << layer)) == 0)
        return PxQueryHitType::eNONE;
    // The querying side's collider travels packed in two filter words; when there is none, the
    // ignore lists play no part.
    const Collider* querying = Collider::WordsToPointer(filterData.word1, filterData.word3);
    const Collider* hit = ColliderOfShape(shape);
    if (querying != nullptr && hit != nullptr && querying->ShouldIgnoreCollision(*hit))
        return PxQueryHitType::eNONE;
    // eBLOCK narrows the query to the nearest hit, eTOUCH lets it go on past each one. The queries
    // here pair the blocking flag with the matching post-filter type, because under ePOSTFILTER
    // the answer of postFilter has the last word.
    return m_Blocking ? PxQueryHitType::eBLOCK : PxQueryHitType::eTOUCH;
}

// A distance of zero means the shapes already overlapped at the start, and such a hit would
// otherwise win as the nearest. With hits at 0 and 2.5, the first is refused and the second gets
// m_PostFilterType.
PxQueryHitType::Enum CastFilter::postFilter(const physx::PxFilterData&, const physx::PxQueryHit& hit)
{
    // Only location hits are post-filtered; the queries never ask it of overlaps.
    return static_cast<const physx::PxLocationHit&>(hit).distance > 0.0f ? m_PostFilterType : PxQueryHitType::eNONE;
}

// ---- geometry

physx::PxCapsuleGeometry ToPxCapsule(const Vector3f& point1, const Vector3f& point2, float radius, physx::PxTransform& pose)
{
    const Vector3f d = point2 - point1;
    const float length = Magnitude(d);
    // A PhysX capsule lies along its local x axis, so the pose must turn +x onto point2 - point1.
    // This default is a half turn about z, for segments pointing along -x. Coincident points end
    // here too, where the rotation makes no difference because the capsule is then a sphere.
    physx::PxQuat rotation(0.0f, 0.0f, 1.0f, 0.0f);
    if (d.x + length >= kCapsuleTurnLimit)
    {
        // The vector part is the cross product of +x and d, the scalar part d.x + length;
        // normalising gives the shortest turn. For d = (0, 2, 0) this is (0, 0, 2, 2), which
        // becomes (0, 0, 0.707, 0.707), a quarter turn from x to y.
        rotation = physx::PxQuat(0.0f, -d.z, d.y, d.x + length);
        const float norm = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w);
        rotation = physx::PxQuat(rotation.x / norm, rotation.y / norm, rotation.z / norm, rotation.w / norm);
    }
    pose = physx::PxTransform(ToPx((point1 + point2) * 0.5f), rotation);
    // The kit wants half the distance between the two cap centres, without the radius: points 2
    // apart give 1.
    return physx::PxCapsuleGeometry(radius, length * 0.5f);
}

// ---- the queries

bool PhysicsManager::Raycast(const Ray& ray, float distance, RaycastHit& out, UInt32 layerMask)
{
    if (gPhysicsScene == nullptr)
        return false;
    CastFilter filter(PxQueryHitType::eBLOCK, nullptr, layerMask, true);
    physx::PxRaycastBuffer hit;
    // The record is written just for a blocking hit, so on a false return the caller's out keeps
    // its old contents.
    if (!gPhysicsScene->raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), FiniteDistance(distance), hit, kHitAll,
                                physx::PxQueryFilterData(kClosest), &filter) ||
        !hit.hasBlock)
        return false;
    PxToRaycastHit(hit.block, out);
    return true;
}

bool PhysicsManager::RaycastTest(const Ray& ray, float distance, UInt32 layerMask)
{
    if (gPhysicsScene == nullptr)
        return false;
    CastFilter filter(PxQueryHitType::eBLOCK, nullptr, layerMask, true);
    physx::PxRaycastBuffer hit;
    return gPhysicsScene->raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), FiniteDistance(distance), hit, 0,
                                  physx::PxQueryFilterData(kAny), &filter);
}

// Returns a reference to the list that CapsuleCastAll and SweepRigidbodyTestAll fill as well, so
// the next such query overwrites it; copy it to keep it. Hits come in the order the kit hands them
// over, not sorted by distance.
const dynamic_array<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float distance, UInt32 layerMask)
{
    m_RaycastHitResults.clear();
    if (gPhysicsScene == nullptr)
        return m_RaycastHitResults;
    CastFilter filter(PxQueryHitType::eTOUCH, nullptr, layerMask, false);
    // m_RaycastHits is just the batch buffer and does not limit the result: with 4 slots, 10
    // touches could arrive as 4, 4 and 2.
    RaycastCallback hits(m_RaycastHits.data(), static_cast<uint32_t>(m_RaycastHits.size()), m_RaycastHitResults);
    gPhysicsScene->raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), FiniteDistance(distance), hits, kHitAll,
                           physx::PxQueryFilterData(kClosest), &filter);
    return m_RaycastHitResults;
}

bool PhysicsManager::CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction, float distance,
                                 RaycastHit& out, UInt32 layerMask)
{
    if (gPhysicsScene == nullptr)
        return false;
    physx::PxTransform pose;
    const physx::PxCapsuleGeometry capsule = ToPxCapsule(point1, point2, radius, pose);
    CastFilter filter(PxQueryHitType::eBLOCK, nullptr, layerMask, true);
    physx::PxSweepBuffer hit;
    if (!gPhysicsScene->sweep(capsule, pose, ToPx(direction), distance, hit, kHitAll, physx::PxQueryFilterData(kClosest), &filter) ||
        !hit.hasBlock)
        return false;
    SweepToRaycastHit(hit.block, out);
    return true;
}

const dynamic_array<RaycastHit>& PhysicsManager::CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
                                                                const Vector3f& direction, float distance, UInt32 layerMask)
{
    m_RaycastHitResults.clear();
    if (gPhysicsScene == nullptr)
        return m_RaycastHitResults;
    physx::PxTransform pose;
    const physx::PxCapsuleGeometry capsule = ToPxCapsule(point1, point2, radius, pose);
    CastFilter filter(PxQueryHitType::eTOUCH, nullptr, layerMask, false);
    SweepCallback hits(m_SweepHits.data(), static_cast<uint32_t>(m_SweepHits.size()), m_RaycastHitResults);
    // Unlike CapsuleCast, this also reports triangles hit from behind (eMESH_BOTH_SIDES) and, as
    // kAll has no post filter, shapes the capsule touches before it moves.
    gPhysicsScene->sweep(capsule, pose, ToPx(direction), distance, hits, kHitAll | physx::PxHitFlag::eMESH_BOTH_SIDES,
                         physx::PxQueryFilterData(kAll), &filter);
    return m_RaycastHitResults;
}

bool PhysicsManager::CapsuleTest(const Vector3f& point1, const Vector3f& point2, float radius, UInt32 layerMask)
{
    if (gPhysicsScene == nullptr)
        return false;
    physx::PxTransform pose;
    const physx::PxCapsuleGeometry capsule = ToPxCapsule(point1, point2, radius, pose);
    CastFilter filter(PxQueryHitType::eBLOCK, nullptr, layerMask, true);
    physx::PxOverlapBuffer hit;
    return gPhysicsScene->overlap(capsule, pose, hit, physx::PxQueryFilterData(kOverlapAny), &filter);
}

bool PhysicsManager::SphereTest(const Vector3f& centre, float radius, UInt32 layerMask)
{
    if (gPhysicsScene == nullptr)
        return false;
    CastFilter filter(PxQueryHitType::eBLOCK, nullptr, layerMask, true);
    physx::PxOverlapBuffer hit;
    return gPhysicsScene->overlap(physx::PxSphereGeometry(radius), physx::PxTransform(ToPx(centre)), hit,
                                  physx::PxQueryFilterData(kOverlapAny), &filter);
}

// The returned list is cleared and refilled by the next call. An entry is added per overlapping
// shape, so two colliders of one body give two entries.
const dynamic_array<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& centre, float radius, UInt32 layerMask)
{
    m_OverlapColliders.clear();
    if (gPhysicsScene == nullptr)
        return m_OverlapColliders;
    CastFilter filter(PxQueryHitType::eTOUCH, nullptr, layerMask, false);
    OverlapCallback hits(m_OverlapHits.data(), static_cast<uint32_t>(m_OverlapHits.size()), m_OverlapColliders);
    gPhysicsScene->overlap(physx::PxSphereGeometry(radius), physx::PxTransform(ToPx(centre)), hits, physx::PxQueryFilterData(kAll),
                           &filter);
    return m_OverlapColliders;
}

// The body's row of the collision matrix serves as the query mask, so a sweep hits the layers the
// body would collide with. For a layer outside 0 to kLayerCount - 1 there is no row, and a mask
// with all bits set lets every layer through.
UInt32 PhysicsManager::LayerMaskOfBody(int layer) const
{
    return layer >= 0 && layer < kLayerCount ? m_LayerCollisionMatrix[layer] : 0xFFFFFFFFu;
}

bool PhysicsManager::SweepRigidbodyTest(physx::PxRigidDynamic& actor, const Vector3f& direction, float distance, RaycastHit& out, int layer)
{
    if (gPhysicsScene == nullptr || actor.getScene() != gPhysicsScene)
        return false;
    // Passing the actor makes preFilter refuse the body's own shapes, which the sweep could
    // otherwise meet at the start.
    CastFilter filter(PxQueryHitType::eBLOCK, &actor, LayerMaskOfBody(layer), true);
    physx::PxSweepHit hit;
    uint32_t shapeIndex = 0;
    if (!physx::PxRigidBodyExt::linearSweepSingle(actor, *gPhysicsScene, ToPx(direction), FiniteDistance(distance), kHitAll, hit,
                                                  shapeIndex, physx::PxQueryFilterData(kClosest), &filter))
        return false;
    SweepToRaycastHit(hit, out);
    return true;
}

const dynamic_array<RaycastHit>& PhysicsManager::SweepRigidbodyTestAll(physx::PxRigidDynamic& actor, const Vector3f& direction,
                                                                       float distance, int layer)
{
    m_RaycastHitResults.clear();
    if (gPhysicsScene == nullptr || actor.getScene() != gPhysicsScene)
        return m_RaycastHitResults;
    CastFilter filter(PxQueryHitType::eTOUCH, &actor, LayerMaskOfBody(layer), false);
    // With eTOUCH as the filter's answer nothing blocks, so block and blockIndex are outputs the
    // call requires and go unread.
    physx::PxSweepHit block;
    int32_t blockIndex = -1;
    bool overflow = false;
    const int32_t count = physx::PxRigidBodyExt::linearSweepMultiple(
        actor, *gPhysicsScene, ToPx(direction), FiniteDistance(distance), kHitAll, m_SweepHits.data(), nullptr,
        static_cast<uint32_t>(m_SweepHits.size()), block, blockIndex, overflow, physx::PxQueryFilterData(kClosest), &filter);
    for (int32_t i = 0; i < count; ++i)
    {
        RaycastHit hit;
        SweepToRaycastHit(m_SweepHits[i], hit);
        m_RaycastHitResults.push_back(hit);
    }
    return m_RaycastHitResults;
}

// ---- for scripts

MonoArray* ConvertNativeRaycastHitsToManaged(const dynamic_array<RaycastHit>& hits)
{
    // Null means the script class is not there or the array could not be made; an empty hit list
    // still gives an array of length 0, so the two cases can be told apart.
    MonoClass* klass = GetCommonScriptingClasses().raycastHit;
    if (klass == nullptr)
        return nullptr;
    const int count = static_cast<int>(hits.size());
    MonoArray* array = scripting_array_new(klass, sizeof(RaycastHit), static_cast<uintptr_t>(count));
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        // Every field but the collider, then the collider's script object
        // through the write barrier: a native pointer never sits in a slot
        // the collector reads as a reference.
        char* element = static_cast<char*>(scripting_array_element_ptr(array, i, sizeof(RaycastHit)));
        // Copies the bytes that lie before collider, so collider has to follow the plain fields in
        // RaycastHit, and the script struct must match its layout and size.
        std::memcpy(element, &hits[i], offsetof(RaycastHit, collider));
        MonoObject* wrapper = hits[i].collider != nullptr ? Scripting::ScriptingWrapperFor(hits[i].collider) : nullptr;
        scripting_gc_wbarrier_set_field(reinterpret_cast<MonoObject*>(array), element + offsetof(RaycastHit, collider), wrapper);
    }
    return array;
}

Vector2f CalculateRaycastTexcoord(const Collider* collider, const Vector2f& barycentric, const Vector3f& point, uint32_t triangleIndex,
                                  int channel)
{
    physx::PxShape* shape = collider != nullptr ? collider->GetShape() : nullptr;
    if (shape == nullptr)
        return Vector2f(0.0f, 0.0f);
    // A mesh hit: the hit triangle's texture coordinates weighted by where
    // on it the point lies; channel 1 reads the second set when there is one.
    if (collider->GetClassIDVirtualInternal() == MeshCollider::GetClassIDStatic())
    {
        const Mesh* mesh = dynamic_pptr_cast<Mesh*>(static_cast<const MeshCollider*>(collider)->GetSharedMesh());
        uint32_t corners[3];
        if (mesh == nullptr || !mesh->ExtractTriangle(triangleIndex, corners))
            return Vector2f(0.0f, 0.0f);
        const uint32_t channels = mesh->GetAvailableChannels();
        int set = 0;
        // Channel 1 falls back to the first set when the mesh has no second, and any other channel
        // number reads the first. Without a first set to read, the result is (0, 0).
        if (channel == 1 && (channels & (1u << kShaderChannelTexCoord1)))
            set = 1;
        else if ((channels & (1u << kShaderChannelTexCoord0)) == 0)
            return Vector2f(0.0f, 0.0f);
        dynamic_array<Vector2f> uvs(mesh->GetVertexCount(), kMemTempAlloc);
        mesh->ExtractUvArray(set, &uvs[0].x, 2);
        for (uint32_t corner : corners)
            if (corner >= uvs.size())
                return Vector2f(0.0f, 0.0f);
        const float u = barycentric.x, v = barycentric.y;
        // u weighs the second corner, v the third, and the first takes the rest: (0.25, 0.5)
        // leaves 0.25 for corners[0].
        return uvs[corners[1]] * u + uvs[corners[2]] * v + uvs[corners[0]] * (1.0f - u - v);
    }
    // A terrain's coordinate is where the point lies across its height field,
    // (0, 0) at its first sample and (1, 1) at its last; an extent of 0 gives
    // 0 along that axis.
    if (shape->getGeometryType() != physx::PxGeometryType::eHEIGHTFIELD)
        return Vector2f(0.0f, 0.0f);
    const physx::PxHeightFieldGeometry field = shape->getGeometry().heightField();
    const physx::PxTransform pose = shape->getActor()->getGlobalPose() * shape->getLocalPose();
    // The shape's world pose is undone for the point, so a moved or turned terrain is still
    // measured from its own first sample.
    const physx::PxVec3 local = pose.transformInv(ToPx(point));
    // Rows run along x and columns along z, and n samples span n - 1 cells: 513 rows at a scale of
    // 2 make a width of 1024, so a local x of 256 gives 0.25.
    const float width = static_cast<float>(field.heightField->getNbRows() - 1) * field.rowScale;
    const float length = static_cast<float>(field.heightField->getNbColumns() - 1) * field.columnScale;
    return Vector2f(width > 0.0f ? local.x / width : 0.0f, length > 0.0f ? local.z / length : 0.0f);
}
