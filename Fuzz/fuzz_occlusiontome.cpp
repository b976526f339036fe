// Fuzzes occlusion data: the input is loaded as a tome through the occlusion
// module. When it loads, the scene settings get it with renderer and portal
// lists made from the input (renderers in and out of the scene, references to
// nothing and to objects of the wrong class), the render scene builds its
// static part from it, portals open and close, and cameras at positions drawn
// from the input cull the scene with occlusion on the job queue (six portal
// query jobs). Every list the scene and the culling produce is checked to
// stay inside its nodes. Everything an input made is destroyed before the
// next one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Umbra/UmbraModule.h"

namespace
{
const int kFuzzRendererClassID = 297;
const size_t kMaxInput = 1 << 20;

class FuzzRenderer : public Renderer
{
public:
    FuzzRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kFuzzRendererClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(FuzzRenderer, label)(label, mode); }
    static void RegisterClass()
    {
        Object::RegisterClass(kFuzzRendererClassID, CLASS_Renderer, "FuzzRenderer", sizeof(FuzzRenderer), PRODUCE, false, false);
    }
    void UpdateTransformInfo() override
    {
        TransformInfo& info = GetWritableTransformInfo();
        info.worldMatrix.SetTranslate(position);
        info.localAABB = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f));
        info.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
    }
    Vector3f position;
};

// Numbers drawn from the input: a hash of the bytes seeds them.
class InputRandom
{
public:
    InputRandom(const uint8_t* data, size_t size) : m_State(1469598103934665603ull)
    {
        for (size_t i = 0; i < size; ++i)
            m_State = (m_State ^ data[i]) * 1099511628211ull;
    }
    uint32_t Next(uint32_t bound)
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 7;
        m_State ^= m_State << 17;
        return bound == 0 ? 0 : static_cast<uint32_t>(m_State % bound);
    }
    float Coordinate() { return static_cast<float>(Next(2401)) / 100.0f - 12.0f; }

private:
    uint64_t m_State;
};

Object* Make(int classID, std::vector<Object*>& made)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(object);
    object->Reset();
    made.push_back(object);
    return object;
}

void CheckScene(const Orvik::Scene& scene, int objectCount)
{
    FuzzCheck(scene.GetStaticObjectCount() == objectCount);
    FuzzCheck(scene.GetRendererNodeCount() >= objectCount);
    for (int i = 0; i < scene.GetRendererNodeCount(); ++i)
    {
        const BaseRenderer* renderer = scene.GetRendererNode(i).renderer;
        if (renderer != nullptr)
            FuzzCheck(static_cast<const Renderer*>(renderer)->GetSceneHandle() == i);
        else
            FuzzCheck(i < objectCount);
    }
}

void Cull(Orvik::Scene& scene, InputRandom& random)
{
    scene.BeginCameraRender();
    RendererCullData data[kVisibleListCount];
    data[kStaticRenderers] = {scene.GetStaticBoundingBoxes(), scene.GetStaticSceneNodes(),
                              static_cast<uint64_t>(scene.GetStaticObjectCount())};
    data[kDynamicRenderers] = {scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(),
                               static_cast<uint64_t>(scene.GetDynamicObjectCount())};
    {
        CullResults results;
        results.Init(scene.GetUmbraTome(), data);
        SceneCullingParameters& p = results.sceneCullParameters;
        p.umbraTome = scene.GetUmbraTome();
        p.umbraGateState = scene.GetUmbraGateState();
        results.sceneCullingOutput.useUmbraOcclusionCulling = p.umbraTome != nullptr;
        p.position = Vector3f(random.Coordinate(), random.Coordinate(), random.Coordinate());
        Matrix4x4f projection;
        projection.SetPerspective(30.0f + static_cast<float>(random.Next(100)), 1.0f, 0.3f, 100.0f);
        Matrix4x4f view;
        view.SetTranslate(-p.position);
        p.worldToClipMatrix = projection * view;
        Plane planes[CullingParameters::kMaxCullingPlanes];
        ExtractProjectionPlanes(p.worldToClipMatrix, planes);
        const int extra = static_cast<int>(random.Next(5));
        for (int i = 0; i < extra; ++i)
            planes[kPlaneFrustumNum + i] = Plane(Vector3f(random.Coordinate(), random.Coordinate(), 1.0f), random.Coordinate());
        SetCullingPlanes(p, planes, kPlaneFrustumNum + extra);
        CullScene(p, results);
        SyncFenceCullResults(results);
        for (int list = 0; list < kVisibleListCount; ++list)
        {
            const IndexList& visible = results.sceneCullingOutput.visible[list];
            FuzzCheck(visible.size >= 0 && static_cast<uint64_t>(visible.size) <= data[list].rendererCount);
            for (int k = 0; k < visible.size; ++k)
                FuzzCheck(visible.indices[k] >= 0 && static_cast<uint64_t>(visible.indices[k]) < data[list].rendererCount);
        }
    }
    scene.EndCameraRender();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (InitializeFuzzEngine(kFuzzRuntimeOnly))
    {
        RegisterAllClasses();
        RegisterInitializeClassCallback(kFuzzRendererClassID, FuzzRenderer::RegisterClass, nullptr, nullptr, nullptr);
        Object::InitializeAllClasses();
        InitializeUmbraModule();
        CreateJobSystem(3);
    }
    if (size > kMaxInput)
        return 0;
    IUmbra& umbra = *GetIUmbra();
    Umbra::Tome* probe = umbra.LoadUmbraTome(data, size);
    if (probe == nullptr)
        return 0;
    const int objectCount = umbra.GetUmbraObjectCount(probe);
    FuzzCheck(umbra.GetTomeSize(probe) == static_cast<int>(size));
    umbra.CleanupUmbraTomeData(probe);

    Orvik::Scene::CleanupClass();
    Orvik::Scene::InitializeClass();
    Orvik::Scene& scene = Orvik::GetScene();
    InputRandom random(data, size);
    std::vector<Object*> made;

    // Renderers, some in the scene; portals; lists naming them, nothing and the wrong class.
    std::vector<FuzzRenderer*> renderers;
    const int rendererCount = static_cast<int>(random.Next(48));
    for (int i = 0; i < rendererCount; ++i)
    {
        FuzzRenderer* renderer = static_cast<FuzzRenderer*>(Make(kFuzzRendererClassID, made));
        renderer->position = Vector3f(random.Coordinate(), random.Coordinate(), random.Coordinate());
        if (random.Next(4) != 0)
            renderer->AddToScene();
        renderers.push_back(renderer);
    }
    std::vector<OcclusionPortal*> portals;
    const int portalCount = static_cast<int>(random.Next(8));
    for (int i = 0; i < portalCount; ++i)
        portals.push_back(static_cast<OcclusionPortal*>(Make(CLASS_OcclusionPortal, made)));
    auto anyObject = [&]() -> int
    {
        switch (random.Next(4))
        {
        case 0:
            return renderers.empty() ? 0 : renderers[random.Next(static_cast<uint32_t>(renderers.size()))]->GetInstanceID();
        case 1:
            return portals.empty() ? 0 : portals[random.Next(static_cast<uint32_t>(portals.size()))]->GetInstanceID();
        case 2:
            return 0;
        default:
            return static_cast<int>(random.Next(1 << 20)) * 2 + 1;
        }
    };
    SceneSettings::PVSObjectsArray rendererList;
    const int rendererListLength = static_cast<int>(random.Next(64));
    for (int i = 0; i < rendererListLength; ++i)
    {
        PPtr<Renderer> reference;
        reference.SetInstanceID(i < rendererCount && random.Next(3) != 0 ? renderers[i]->GetInstanceID() : anyObject());
        rendererList.push_back(reference);
    }
    SceneSettings::PVSPortalsArray portalList;
    const int portalListLength = static_cast<int>(random.Next(12));
    for (int i = 0; i < portalListLength; ++i)
    {
        PPtr<OcclusionPortal> reference;
        reference.SetInstanceID(anyObject());
        portalList.push_back(reference);
    }

    SceneSettings* settings = static_cast<SceneSettings*>(Make(CLASS_SceneSettings, made));
    SetManagerPtrInContext(ManagerContext::kSceneSettings, settings);
    settings->SetUmbraTome(rendererList, portalList, data, static_cast<int>(size));
    scene.BeginCameraRender();
    CheckScene(scene, objectCount);
    scene.EndCameraRender();

    for (int pass = 0; pass < 3; ++pass)
    {
        for (OcclusionPortal* portal : portals)
            portal->SetIsOpen(random.Next(2) != 0);
        scene.SetOcclusionPortalEnabled(random.Next(8), random.Next(2) != 0);
        Cull(scene, random);
        // A renderer enabled or disabled between cameras.
        if (!renderers.empty())
        {
            FuzzRenderer* renderer = renderers[random.Next(static_cast<uint32_t>(renderers.size()))];
            if (renderer->IsInScene())
                renderer->RemoveFromScene();
            else
                renderer->AddToScene();
        }
    }
    // A rebuild with the renderers as they are now.
    settings->InvalidatePVSOnScene();
    Cull(scene, random);
    CheckScene(scene, objectCount);

    // The settings go first, as when their level unloads.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroySingleObject(*it);
    FuzzCheck(scene.GetUmbraTome() == nullptr);
    SetManagerPtrInContext(ManagerContext::kSceneSettings, nullptr);
    return 0;
}
