/*
 * Turns a mesh asset into a physics shape and rebuilds or rescales that shape as the mesh, the
 * convex flag or the transform changes. Create drops the old shape, asks ExtractMeshGeometry for a
 * kit mesh and hands it to CreateShape. The extraction also sets m_MeshIsShared, which records who
 * owns the kit mesh: a shared one belongs to the Mesh, a private one has to be released here once
 * no shape uses it. Cleanup and ScaleChanged rely on that flag, so it must describe the mesh the
 * current shape holds.
 */
#include "Runtime/Dynamics/Dynamics3/MeshCollider.h"

#include <cmath>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxGeometry.h"
#include "External/PhysX/PxMeshes.h"
#include "External/PhysX/PxShape.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Dynamics3/NxMeshCreation.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kConcaveTrigger = "Triggers on concave MeshColliders are not supported";
const char* const kConcaveOnMovingBody = "Non-convex MeshColliders with non-kinematic Rigidbodies are no longer supported in Orvik 5.0.";
// Off-diagonal elements above this make a scale skewed.
const float kSkewTolerance = 0.01f;

// The kit mesh a shape's geometry holds (convex or triangle), or null.
PhysicsModuleMesh* MeshOfShape(const physx::PxShape& shape)
{
    // A getter succeeds just when the shape's geometry is of its type, so at most one of the two
    // branches returns a mesh.
    physx::PxConvexMeshGeometry convex;
    if (shape.getConvexMeshGeometry(convex))
        return ToModuleMesh(convex.convexMesh);
    physx::PxTriangleMeshGeometry triangles;
    if (shape.getTriangleMeshGeometry(triangles))
        return ToModuleMesh(triangles.triangleMesh);
    return nullptr;
}

// The handle does not carry its type, so convex must match how the mesh was cooked; the wrong flag
// would cast it to the other kit class. Null is accepted and does nothing.
void ReleaseKitMesh(PhysicsModuleMesh* mesh, bool convex)
{
    if (mesh == nullptr)
        return;
    if (convex)
        ToConvexMesh(mesh)->release();
    else
        ToTriangleMesh(mesh)->release();
}

void OnDidDeleteMesh(void* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->DidDeleteMesh();
}
} // namespace

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_Convex(false), m_MeshIsShared(false), m_CreatedMesh(0), m_MeshNode(this)
{
}

MeshCollider::~MeshCollider() {}

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Convex, "m_Convex");
    // Pads after the bool so that the reference behind it starts aligned. Reading and writing both
    // run through this template, so the order here is the stored layout.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

Object* MeshCollider::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(MeshCollider, label)(label, mode);
}

void MeshCollider::RegisterClass()
{
    // The base class has to be known before a class can be registered as derived from it.
    if (Object::ClassIDToRTTI(56) == nullptr)
        Collider::RegisterClass();
    Object::RegisterClass(64, 56, "MeshCollider", sizeof(MeshCollider), MeshCollider::PRODUCE, false, true);
}

void MeshCollider::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(64, kDidDeleteMesh, OnDidDeleteMesh, CLASS_Mesh);
}

void MeshCollider::MainThreadCleanup()
{
    // Both nodes sit in lists that other objects hold, so they are unlinked before the object goes
    // away.
    m_MeshNode.RemoveFromList();
    m_DeferredError.node.RemoveFromList();
    Collider::MainThreadCleanup();
}

void MeshCollider::Reset()
{
    Collider::Reset();
    // A mesh already assigned is kept; the MeshFilter beside the collider only supplies one when
    // the reference is empty.
    if (GetGameObjectPtr() != nullptr && m_Mesh.GetInstanceID() == 0)
    {
        if (MeshFilter* filter = QueryComponent<MeshFilter>())
        {
            const PPtr<Mesh> mesh = filter->GetSharedMesh();
            if (mesh != m_Mesh)
            {
                m_Mesh = mesh;
                if (IsActive())
                    Create(nullptr);
            }
        }
    }
    m_Convex = false;
}

bool MeshCollider::IsScaleBakingRequired(const Matrix4x4f& scale, TransformType scaleClass)
{
    if ((scaleClass & kTransformNonUniformScale) == 0)
        return false;
    if (scale.Get(0, 0) < 0.0f || scale.Get(1, 1) < 0.0f || scale.Get(2, 2) < 0.0f)
        return true;
    // A mesh scale along the axes cannot express skew. With scales (2, 1, 1), an off-diagonal
    // element of 0.005 is tolerated and the shared mesh is used, while 0.02 forces baking.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && std::fabs(scale.Get(row, column)) > kSkewTolerance)
                return true;
    return false;
}

PhysicsModuleMesh* MeshCollider::ExtractMeshGeometry(Vector3f& scale)
{
    Mesh* mesh = dynamic_pptr_cast<Mesh*>(m_Mesh);
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return nullptr;
    Matrix4x4f delta;
    const TransformType scaleClass = GetComponent<Transform>().CalculateTransformMatrixScaleDelta(delta);
    if (IsScaleBakingRequired(delta, scaleClass) || mesh->GetCollisionMeshData().IsDirty())
    {
        // The matrix goes into the cooked vertices here, so the mesh scale must be one; passing
        // the real scale too would apply it twice.
        m_MeshIsShared = false;
        scale = Vector3f(1.0f, 1.0f, 1.0f);
        IPhysics* physics = GetIPhysics();
        return physics != nullptr ? physics->CreateNxMeshFromOrvikMesh(*mesh, m_Convex, delta, scaleClass) : nullptr;
    }
    m_MeshIsShared = true;
    // No baking is needed, so the diagonal is the whole scale: a delta of (2, 1, 3) on the
    // diagonal gives the shared mesh the scale (2, 1, 3).
    scale = Vector3f(delta.Get(0, 0), delta.Get(1, 1), delta.Get(2, 2));
    return m_Convex ? mesh->GetSharedPxConvexMesh() : mesh->GetSharedPxMesh();
}

// Cleanup must run before ExtractMeshGeometry, since it reads m_MeshIsShared to decide about the
// old kit mesh and the extraction overwrites that flag. Without a usable mesh the collider is left
// with no shape.
void MeshCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    // Recorded even if no shape results; SetSharedMesh and AwakeFromLoad compare against it to see
    // whether the mesh reference has changed.
    m_CreatedMesh = m_Mesh.GetInstanceID();
    Vector3f scale;
    PhysicsModuleMesh* kitMesh = ExtractMeshGeometry(scale);
    if (kitMesh == nullptr)
        return;
    // The node can be in one list at a time, so it leaves the former mesh's users before joining
    // the new one's.
    m_MeshNode.RemoveFromList();
    if (Mesh* mesh = dynamic_pptr_cast<Mesh*>(m_Mesh))
        mesh->AddObjectUser(m_MeshNode);
    CreateShape(kitMesh, ignore, scale);
}

void MeshCollider::CreateShape(PhysicsModuleMesh* kitMesh, const Rigidbody* ignore, const Vector3f& scale)
{
    if (kitMesh == nullptr)
        return;
    // A message still queued from an earlier attempt no longer describes this one.
    m_DeferredError.node.RemoveFromList();
    const physx::PxMeshScale meshScale(ToPx(scale), physx::PxQuat());
    if (m_Convex)
    {
        FinalizeCreate(physx::PxConvexMeshGeometry(ToConvexMesh(kitMesh), meshScale), ignore);
    }
    else
    {
        // The body is looked up without the ignored one, so a shape can be rebuilt as if that
        // Rigidbody were not there.
        Rigidbody* body = FindNewAttachedRigidbody(ignore);
        if (body != nullptr && !body->GetIsKinematic())
        {
            m_DeferredError.message = kConcaveOnMovingBody;
            m_DeferredError.contextInstanceID = GetInstanceID();
            if (PhysicsManager* manager = GetPhysicsManagerPtr())
                manager->m_DeferredErrors.push_back(m_DeferredError.node);
            // The private copy made for this shape is nobody's now.
            if (!m_MeshIsShared)
                ReleaseKitMesh(kitMesh, false);
            return;
        }
        FinalizeCreate(physx::PxTriangleMeshGeometry(ToTriangleMesh(kitMesh), meshScale), ignore);
    }
    // A shape the kit refused leaves a private copy unused.
    if (m_Shape == nullptr && !m_MeshIsShared)
        ReleaseKitMesh(kitMesh, m_Convex);
}

void MeshCollider::Cleanup()
{
    m_MeshNode.RemoveFromList();
    m_DeferredError.node.RemoveFromList();
    if (m_Shape == nullptr)
        return;
    // Type and mesh are read from the shape, not from m_Convex, which may have changed since the
    // shape was built. Both must be fetched before the base cleanup, and the private mesh is
    // released after it, when the shape no longer needs it.
    const bool convex = m_Shape->getGeometryType() == physx::PxGeometryType::eCONVEXMESH;
    PhysicsModuleMesh* kitMesh = MeshOfShape(*m_Shape);
    Collider::Cleanup();
    if (!m_MeshIsShared)
        ReleaseKitMesh(kitMesh, convex);
}

// Swaps mesh and scale inside the existing shape instead of building a new one. Moving between
// shared and private meshes is possible here, for instance when a scale turns negative.
void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    // ExtractMeshGeometry overwrites the flag, but the ownership of the outgoing mesh is still
    // needed at the end, and the flag has to be put back if no new mesh comes.
    const bool wasShared = m_MeshIsShared;
    Vector3f scale;
    PhysicsModuleMesh* kitMesh = ExtractMeshGeometry(scale);
    if (kitMesh == nullptr)
    {
        m_MeshIsShared = wasShared;
        return;
    }
    const physx::PxMeshScale meshScale(ToPx(scale), physx::PxQuat());
    PhysicsModuleMesh* replaced = MeshOfShape(*m_Shape);
    const bool convex = m_Shape->getGeometryType() == physx::PxGeometryType::eCONVEXMESH;
    if (convex)
    {
        physx::PxConvexMeshGeometry geometry;
        // Starts from the current geometry so that its other settings survive; just the mesh and
        // scale are replaced.
        m_Shape->getConvexMeshGeometry(geometry);
        geometry.convexMesh = ToConvexMesh(kitMesh);
        geometry.scale = meshScale;
        m_Shape->setGeometry(geometry);
    }
    else
    {
        physx::PxTriangleMeshGeometry geometry;
        m_Shape->getTriangleMeshGeometry(geometry);
        geometry.triangleMesh = ToTriangleMesh(kitMesh);
        geometry.scale = meshScale;
        m_Shape->setGeometry(geometry);
    }
    // Released after setGeometry, so the shape does not point at a freed mesh. A shared mesh still
    // belongs to the Mesh and is left alone.
    if (!wasShared && replaced != kitMesh)
        ReleaseKitMesh(replaced, convex);
}

void MeshCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    if (m_Shape == nullptr)
    {
        // An earlier attempt may have failed, so a transform change is a chance to try again.
        if (GetGameObjectPtr() != nullptr && IsActive() && GetEnabled())
            Create(nullptr);
        return;
    }
    // Under a non-uniformly scaled parent a turn changes the skew as well.
    bool rescale = (mask & kChangedScale) != 0;
    if (!rescale && (mask & kChangedRotation))
    {
        Matrix4x4f delta;
        rescale = (GetComponent<Transform>().CalculateTransformMatrixScaleDelta(delta) & kTransformNonUniformScale) != 0;
    }
    if (rescale)
        ScaleChanged();
    if (m_Shape == nullptr)
        return;
    Rigidbody* body = GetRigidbody();
    if (body != nullptr)
    {
        Matrix4x4f relative;
        // Under a body the shape's pose is stored relative to that body's transform.
        if (GetRelativePositionAndRotation(body->GetTransform(), relative))
            SetShapeLocalPoseAndWakeUpActor(*m_Shape, *m_Shape->getActor(), relative);
        // A collider on the body's own object keeps its place relative to the body when moved, so
        // the mass changes only by rescaling; one on another object can shift within the body.
        if (body->GetGameObjectPtr() != GetGameObjectPtr() || rescale)
            RigidbodyMassDistributionChanged();
        return;
    }
    Collider::FetchPoseFromTransform();
}

void MeshCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        const bool shapeIsConvex = m_Shape->getGeometryType() == physx::PxGeometryType::eCONVEXMESH;
        const bool active = GetGameObjectPtr() != nullptr && IsActive();
        // Loading writes m_Convex directly, without passing through SetConvex, so the mismatch
        // with the live shape is detected and settled here.
        if (shapeIsConvex != m_Convex)
        {
            // The trigger rule wins over the loaded value: the flag goes back to what the existing
            // shape is.
            if (!m_Convex && GetIsTrigger())
            {
                DebugStringToFile(kConcaveTrigger, 0, __FILE__, __LINE__, kError, GetInstanceID());
                m_Convex = shapeIsConvex;
            }
            else if (active)
                Create(nullptr);
        }
        // If the branch above has already called Create, m_CreatedMesh equals the current id and
        // the shape is not built twice.
        if (m_Mesh.GetInstanceID() != m_CreatedMesh && active)
            Create(nullptr);
    }
    Collider::AwakeFromLoad(mode);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    // Assigning the mesh last used by Create does not rebuild the shape. On an inactive object the
    // reference is just stored.
    if (mesh.GetInstanceID() != m_CreatedMesh && GetGameObjectPtr() != nullptr && IsActive())
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    // The counterpart of the check in SetIsTrigger: together they refuse both ways of reaching a
    // concave trigger, and the old value stays.
    if (GetIsTrigger() && !convex)
    {
        DebugStringToFile(kConcaveTrigger, 0, __FILE__, __LINE__, kError, GetInstanceID());
        return;
    }
    m_Convex = convex;
    if (GetGameObjectPtr() != nullptr && IsActive())
        Create(nullptr);
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
    {
        DebugStringToFile(kConcaveTrigger, 0, __FILE__, __LINE__, kError, GetInstanceID());
        return;
    }
    Collider::SetIsTrigger(trigger);
}

void RegisterClass_MeshCollider()
{
    RegisterInitializeClassCallback(64, MeshCollider::RegisterClass, MeshCollider::InitializeClass, nullptr, nullptr);
}
