// Fuzzes LOD selection, lines and trails from data: a LOD group, a line
// renderer and a trail renderer read (by the reader the first byte picks) on
// one active game object; the group registers with the global manager,
// which computes masks for perspective and orthographic cameras at the
// fuzzed distance, and every renderer's fade is taken from them; the line
// and the trail update and draw on the recording device.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Fuzz/FuzzLODRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
RecordingGfxDevice* s_Device = nullptr;
Camera* s_Camera = nullptr;

Orvik::GameObject* MakeGameObject(Transform*& transform)
{
    Orvik::GameObject* go = FuzzMake<Orvik::GameObject>(CLASS_GameObject);
    transform = FuzzMake<Transform>(CLASS_Transform);
    go->Reset();
    transform->Reset();
    go->AddComponentInternal(transform);
    return go;
}

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    s_Device = new RecordingGfxDevice();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    Orvik::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    InitializeLODGroupManager();
    // Trails read the time manager's clock.
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
        SetManagerPtrInContext(ManagerContext::kTimeManager, FuzzMake<Object>(CLASS_TimeManager));
    // A camera at (0, 0, -10), current for the draws.
    Transform* transform = nullptr;
    Orvik::GameObject* go = MakeGameObject(transform);
    transform->SetLocalPosition(Vector3f(0, 0, -10));
    s_Camera = FuzzMake<Camera>(CLASS_Camera);
    go->AddComponentInternal(s_Camera);
    GetRenderManager().SetCurrentCamera(s_Camera);
    FuzzTypeTreeOf(CLASS_LODGroup);
    FuzzTypeTreeOf(CLASS_LineRenderer);
    FuzzTypeTreeOf(CLASS_TrailRenderer);
}

void Read(Object& object, uint8_t reader, const uint8_t* data, size_t size)
{
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(reader), FuzzTypeTreeOf(object.GetClassID()), data, size,
                     [&](auto& read) { object.VirtualRedirectTransfer(read); });
}

float ReadFloat(const uint8_t* data)
{
    float v;
    std::memcpy(&v, data, 4);
    return v;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < kFuzzLODHeaderSize)
        return 0;
    const uint8_t reader = data[0] % 4;
    const int maximumLevel = data[1] % 10;
    uint32_t groupSize, lineSize;
    std::memcpy(&groupSize, data + 2, 4);
    std::memcpy(&lineSize, data + 6, 4);
    const float distance = ReadFloat(data + 10);
    const float fov = ReadFloat(data + 14);
    const float orthoSize = ReadFloat(data + 18);
    const float bias = ReadFloat(data + 22);
    const uint8_t* records = data + kFuzzLODHeaderSize;
    size_t rest = size - kFuzzLODHeaderSize;
    if (groupSize > rest)
        groupSize = static_cast<uint32_t>(rest);
    rest -= groupSize;
    if (lineSize > rest)
        lineSize = static_cast<uint32_t>(rest);
    rest -= lineSize;

    LODGroup* group = FuzzMake<LODGroup>(CLASS_LODGroup);
    LineRenderer* line = FuzzMake<LineRenderer>(CLASS_LineRenderer);
    TrailRenderer* trail = FuzzMake<TrailRenderer>(CLASS_TrailRenderer);
    Read(*group, reader, records, groupSize);
    Read(*line, reader, records + groupSize, lineSize);
    Read(*trail, reader, records + groupSize + lineSize, rest);
    // The tokens name this input's own renderers.
    LODGroup::LODArray lods = group->GetLODArray();
    for (LODGroup::LOD& lod : lods)
    {
        for (LODGroup::LODRenderer& entry : lod.renderers)
        {
            if (entry.renderer.GetInstanceID() == kFuzzLODLineToken)
                entry.renderer = PPtr<Renderer>(line);
            else if (entry.renderer.GetInstanceID() == kFuzzLODTrailToken)
                entry.renderer = PPtr<Renderer>(trail);
        }
    }
    group->SetLODArray(lods);

    Transform* transform = nullptr;
    Orvik::GameObject* go = MakeGameObject(transform);
    Orvik::GameObject::AddComponentInternal(*go, *line);
    Orvik::GameObject::AddComponentInternal(*go, *trail);
    Orvik::GameObject::AddComponentInternal(*go, *group);
    group->CheckConsistency();
    line->CheckConsistency();
    trail->CheckConsistency();
    go->Activate();
    Renderer::UpdateAllRenderersInternal();

    LODGroupManager& manager = GetLODGroupManager();
    manager.m_MaximumLODLevel = maximumLevel;
    manager.m_LODBias = bias;
    std::vector<uint8_t> masks(manager.GetLODGroupCount(), 0xFF);
    std::vector<float> fades(manager.GetLODGroupCount(), 0.0f);
    for (const bool ortho : {false, true})
    {
        CullingParameters camera;
        camera.isOrthographic = ortho;
        camera.lodPosition = Vector3f(0, 0, -distance);
        camera.lodFieldOfView = fov;
        camera.orthoSize = orthoSize;
        manager.CalculateLODMasks(camera, masks.data(), fades.data());
        const int index = group->GetLODGroupManagerIndex() < 0 ? 0 : group->GetLODGroupManagerIndex();
        for (uint32_t rendererMask = 0; rendererMask < 256; rendererMask += 17)
            (void)LODGroupManager::CalculateLODFade(static_cast<uint32_t>(index), rendererMask, masks.data(), fades.data());
    }
    manager.m_MaximumLODLevel = 0;
    manager.m_LODBias = 1.0f;
    if (group->GetLODCount() > 0)
        ForceLODLevel(*group, data[1] % (group->GetLODCount() + 1) - 1);
    CalculateLODGroupBoundingBox(*group);

    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    AABB bounds;
    line->GetWorldAABB(bounds);
    line->Render(0, channels);
    transform->SetLocalPosition(Vector3f(1, 2, 3));
    Renderer::UpdateAllRenderersInternal();
    trail->Render(0, channels);
    trail->GetWorldAABB(bounds);

    // Components first, the game object after.
    DestroySingleObject(group);
    DestroySingleObject(line);
    DestroySingleObject(trail);
    DestroySingleObject(transform);
    DestroySingleObject(go);
    s_Device->ClearCalls();
    return 0;
}
