// Fuzzes stored cooked collision bytes, as a mesh file hands them over: the
// bytes go to the physics module's reader as a triangle mesh and as a convex
// mesh; each kit mesh it accepts is cast at by a ray, put on a static actor
// in the scene and swept at by a box and overlapped, then released.
#include <cstddef>
#include <cstdint>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxExtensions.h"
#include "External/PhysX/PxGeometry.h"
#include "External/PhysX/PxMeshes.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxQueryFiltering.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxShape.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/NxMeshCreation.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Interfaces/IPhysics.h"

namespace
{
void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    Orvik::GameObject::InitializeMessageIdentifiers();
    // Starts the kit and its scene among the classes' set-up.
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    // The module's interface, as the module table publishes it in the player.
    if (GetIPhysics() == nullptr)
        InitializeModule_Physics();
    if (GetManagerPtrFromContext(ManagerContext::kPhysicsManager) == nullptr)
        SetManagerPtrInContext(ManagerContext::kPhysicsManager,
                               Object::Produce(CLASS_PhysicsManager, 0, kMemBaseObject, kCreateRegistered));
}

void Query(const physx::PxGeometry& geometry)
{
    physx::PxRaycastHit hit;
    (void)physx::PxGeometryQuery::raycast(physx::PxVec3(0.3f, 10.0f, 0.2f), physx::PxVec3(0.0f, -1.0f, 0.0f), geometry,
                                          physx::PxTransform(), 100.0f, 0, 1, &hit);
    (void)physx::PxGeometryQuery::getWorldBounds(geometry, physx::PxTransform(), 1.0f);
    physx::PxMaterial* material = PhysicsManager::GetDefaultPxMaterial();
    if (material == nullptr)
        return;
    physx::PxRigidStatic* actor = gPhysicsSDK->createRigidStatic(physx::PxTransform());
    if (actor == nullptr)
        return;
    if (actor->createShape(geometry, &material, 1) != nullptr)
    {
        gPhysicsScene->addActor(*actor);
        const physx::PxBoxGeometry box(physx::PxVec3(0.25f, 0.25f, 0.25f));
        physx::PxSweepBuffer swept;
        (void)gPhysicsScene->sweep(box, physx::PxTransform(physx::PxVec3(0.1f, 20.0f, -0.2f)), physx::PxVec3(0.0f, -1.0f, 0.0f), 40.0f,
                                   swept, 0, physx::PxQueryFilterData(), nullptr);
        physx::PxOverlapBuffer overlapping;
        (void)gPhysicsScene->overlap(box, physx::PxTransform(), overlapping, physx::PxQueryFilterData(), nullptr);
        physx::PxRaycastBuffer rayed;
        (void)gPhysicsScene->raycast(physx::PxVec3(-0.4f, 10.0f, 0.1f), physx::PxVec3(0.0f, -1.0f, 0.0f), 100.0f, rayed, 0,
                                     physx::PxQueryFilterData(), nullptr);
    }
    actor->release();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || gPhysicsSDK == nullptr || gPhysicsScene == nullptr)
        return 0;
    if (PhysicsModuleMesh* mesh = physics->CreateNxMeshFromNxStream(false, data, size))
    {
        Query(physx::PxTriangleMeshGeometry(ToTriangleMesh(mesh)));
        Query(physx::PxTriangleMeshGeometry(ToTriangleMesh(mesh), physx::PxMeshScale(physx::PxVec3(2.0f, -1.0f, 0.5f), physx::PxQuat())));
        physics->ReleaseNxTriangleMesh(mesh);
    }
    if (PhysicsModuleMesh* mesh = physics->CreateNxMeshFromNxStream(true, data, size))
    {
        Query(physx::PxConvexMeshGeometry(ToConvexMesh(mesh)));
        Query(physx::PxConvexMeshGeometry(ToConvexMesh(mesh), physx::PxMeshScale(physx::PxVec3(0.5f, 3.0f, 1.0f), physx::PxQuat())));
        physics->ReleaseNxConvexMesh(mesh);
    }
    return 0;
}
