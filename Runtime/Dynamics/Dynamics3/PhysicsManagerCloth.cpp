// The clothing scene and the frame's cloth pass.
#include "External/PhysX/PxCloth.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Dynamics/Dynamics3/Cloth.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Settings/TimeManager.h"

// Creates the separate PhysX scene for cloth on first request and steps it in the cloth pass.
// SkinnedClothUpdate leads that pass: skinned renderers are updated and listed, the scene is
// stepped, results are read back into their buffers, and the listed renderers are uploaded.
// UpdateCloths releases the scene once it holds no cloth, so a caller should fetch it through the
// getter each time instead of keeping the pointer, and expect null when there is no SDK.
physx::PxScene* PhysicsManager::GetClothingScene()
{
    if (gClothingScene != nullptr || gPhysicsSDK == nullptr)
        return gClothingScene;
    physx::PxSceneDesc desc(gPhysicsSDK->getTolerancesScale());
    desc.cpuDispatcher = &gCpuDispatcher;
    desc.filterShader = physx::PxDefaultSimulationFilterShader;
    gClothingScene = gPhysicsSDK->createScene(desc);
    if (gClothingScene != nullptr)
        gClothingScene->setGravity(ToPx(m_Gravity));
    return gClothingScene;
}

void PhysicsManager::SkinnedClothUpdate()
{
    UpdateCloths();
    FinishUpdatingCloths();
}

void PhysicsManager::UpdateCloths()
{
    m_ClothRenderers.clear();
    // Without a scene the list stays empty, so FinishUpdatingCloths has nothing to upload.
    if (gClothingScene == nullptr)
        return;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &m_ClothRenderers);
    if (gClothingScene->getNbActors(physx::PxActorTypeFlag::eCLOTH) > 0)
        SimulateClothingScene(*gClothingScene);
    else
    {
        gClothingScene->release();
        gClothingScene = nullptr;
    }
}

void PhysicsManager::SimulateClothingScene(physx::PxScene& scene)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // While the world is paused, or with a delta of 0, the step is skipped, yet the loop below
    // still reads back into this frame's buffers.
    if (IsWorldPlaying() && dt > 0.0f && WaitForSimulation(scene, s_ClothCompletionTask, dt))
        scene.fetchResults(true);
    const uint32_t count = scene.getNbActors(physx::PxActorTypeFlag::eCLOTH);
    dynamic_array<physx::PxActor*> actors(kMemTempAlloc);
    // getActors fills the slots right after, so they need no initial value.
    actors.resize_uninitialized(count);
    scene.getActors(physx::PxActorTypeFlag::eCLOTH, actors.data(), count);
    for (physx::PxActor* actor : actors)
    {
        Orvik::Cloth* cloth = static_cast<Orvik::Cloth*>(actor->userData);
        if (cloth == nullptr)
            continue;
        // Only into the buffers handed over in this frame's pass: those of an
        // earlier frame may be gone.
        cloth->ReadBackSkinnedBuffers();
        cloth->ForgetSkinnedBuffers();
    }
}

void PhysicsManager::FinishUpdatingCloths()
{
    if (!m_ClothRenderers.empty())
        SkinnedMeshRenderer::UploadCloths(m_ClothRenderers);
    m_ClothRenderers.clear();
}
