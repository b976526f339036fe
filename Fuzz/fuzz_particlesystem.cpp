// Fuzzes a whole particle system from data with its renderer and a particle
// mesh: the input's first byte picks the reader (streamed or by name against
// each class's type tree, either byte order) of the three records
// (FuzzParticleSystemRecord.h). The loaded system and renderer wake on an
// active game object (the renderer's first two mesh slots name the loaded
// mesh), emit 100 particles and run ten updates of 0.1 s under a test
// gravity; then the renderer draws them on the recording device, whose
// dynamic buffer is memory AddressSanitizer watches, alone (`Render`) and as
// a run of two instances (`RenderMultiple`) in the render and sort modes its
// record names. Four wind zones, one of each mode (a spherical one without
// a radius at the system's origin among them), push the particles.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Fuzz/FuzzParticleSystemRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
class FuzzPhysics : public IPhysics
{
public:
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
};

// The recording device with a dynamic buffer in memory.
class ParticleFuzzDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
};

volatile float s_Sink;
ParticleFuzzDevice* s_Device = nullptr;
Camera* s_Camera = nullptr;

template <class T> T* Make(int classID)
{
    return static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
}

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    s_Device = new ParticleFuzzDevice();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    Orvik::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    // Prewarming and culling read the time manager, as the player has one.
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
    {
        TimeManager* time = Make<TimeManager>(CLASS_TimeManager);
        time->SetFixedDeltaTime(0.02f);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    static FuzzPhysics s_Physics;
    SetIPhysics(&s_Physics);
    SetIsWorldPlaying(true);
    // A camera a little above the system, looking along z.
    s_Camera = Make<Camera>(CLASS_Camera);
    s_Camera->Reset();
    Matrix4x4f toCamera;
    toCamera.SetTRS(Vector3f(0, -1, -8), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.2f), Vector3f(1, 1, -1));
    s_Camera->SetWorldToCameraMatrix(toCamera);
    // Wind zones of each mode for the external forces: directional,
    // spherical around the system, spherical without a radius at the
    // system's origin, and of no known mode. They live for the whole run.
    struct ZoneSetting
    {
        int mode;
        Vector3f position;
        float radius;
    };
    const ZoneSetting zones[] = {{WindZone::kDirectional, Vector3f(0, 0, 0), 20.0f},
                                 {WindZone::kSpherical, Vector3f(1.5f, 2.0f, 3.0f), 6.0f},
                                 {WindZone::kSpherical, Vector3f(1.0f, 2.0f, 3.0f), 0.0f},
                                 {3, Vector3f(0, 0, 0), 5.0f}};
    for (const ZoneSetting& setting : zones)
    {
        Orvik::GameObject* go = Make<Orvik::GameObject>(CLASS_GameObject);
        Transform* transform = Make<Transform>(CLASS_Transform);
        go->Reset();
        transform->Reset();
        go->AddComponentInternal(transform);
        transform->SetLocalPosition(setting.position);
        transform->SetLocalScale(Vector3f(1.0f, 1.0f, 2.0f));
        WindZone* zone = Make<WindZone>(CLASS_WindZone);
        zone->SetMode(setting.mode);
        zone->SetRadius(setting.radius);
        zone->SetWindPulseMagnitude(1.0f);
        zone->SetWindPulseFrequency(0.5f);
        Orvik::GameObject::AddComponentInternal(*go, *zone);
        go->Activate();
    }
    FuzzTypeTreeOf(CLASS_ParticleSystem);
    FuzzTypeTreeOf(CLASS_ParticleSystemRenderer);
    FuzzTypeTreeOf(CLASS_Mesh);
}

uint32_t ReadSize(const uint8_t* data)
{
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

void Draw(ParticleSystemRenderer& renderer)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord1);
    channels.Bind(kShaderChannelTangent, kVertexCompTexCoord2);
    Camera* previous = GetRenderManager().GetCurrentCameraPtr();
    GetRenderManager().SetCurrentCamera(s_Camera);
    s_Device->SetViewMatrix(s_Camera->GetWorldToCameraMatrix());
    renderer.Render(0, channels);
    BatchInstanceData instances[2] = {};
    instances[0].renderer = &renderer;
    instances[0].xform = Matrix4x4f::identity;
    instances[1] = instances[0];
    RenderMultipleMeshData batch;
    batch.instances = instances;
    batch.count = 2;
    renderer.RenderMultiple(batch, channels);
    GetRenderManager().SetCurrentCamera(previous);
    s_Device->ClearCalls();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < kFuzzParticleSystemHeaderSize)
        return 0;
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>(data[0] % 4);
    size_t systemSize = ReadSize(data + 1);
    size_t rendererSize = ReadSize(data + 5);
    const uint8_t* records = data + kFuzzParticleSystemHeaderSize;
    const size_t rest = size - kFuzzParticleSystemHeaderSize;
    systemSize = systemSize < rest ? systemSize : rest;
    rendererSize = rendererSize < rest - systemSize ? rendererSize : rest - systemSize;

    ParticleSystem* system = Make<ParticleSystem>(CLASS_ParticleSystem);
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_ParticleSystem), records, systemSize,
                     [&](auto& read) { system->VirtualRedirectTransfer(read); });
    ParticleSystemRenderer* renderer = Make<ParticleSystemRenderer>(CLASS_ParticleSystemRenderer);
    renderer->Reset();
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_ParticleSystemRenderer), records + systemSize, rendererSize,
                     [&](auto& read) { renderer->VirtualRedirectTransfer(read); });
    Mesh* mesh = Make<Mesh>(CLASS_Mesh);
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_Mesh), records + systemSize + rendererSize, rest - systemSize - rendererSize,
                     [&](auto& read) { mesh->VirtualRedirectTransfer(read); });
    mesh->AwakeFromLoadThreaded();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);

    Orvik::GameObject* go = Make<Orvik::GameObject>(CLASS_GameObject);
    Transform* transform = Make<Transform>(CLASS_Transform);
    go->Reset();
    transform->Reset();
    go->AddComponentInternal(transform);
    go->Activate();
    transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Orvik::GameObject::AddComponentInternal(*go, *system);
    Orvik::GameObject::AddComponentInternal(*go, *renderer);
    for (int slot = 0; slot < kParticleSystemMaxMeshes; ++slot)
        renderer->GetMeshReference(slot) = slot < 2 ? PPtr<Mesh>(mesh) : PPtr<Mesh>();
    renderer->CheckConsistency();
    renderer->AwakeFromLoad(kAwakeLoadedFromDisk);
    system->AwakeFromLoad(kAwakeLoadedFromDisk);
    system->Emit(100);
    for (int i = 0; i < 10; ++i)
        ParticleSystem::Update(*system, 0.1f, false, false);
    const MinMaxAABB& bounds = system->GetState().minMaxAABB;
    s_Sink = bounds.m_Min.x + bounds.m_Max.y + static_cast<float>(system->GetParticleCount()) + renderer->GetLocalBounds().GetCenter().x;
    Draw(*renderer);

    system->RemoveFromManager();
    Orvik::GameObject::RemoveComponentFromGameObjectInternal(*renderer);
    Orvik::GameObject::RemoveComponentFromGameObjectInternal(*system);
    DestroySingleObject(renderer);
    DestroySingleObject(mesh);
    DestroySingleObject(system);
    DestroySingleObject(transform);
    DestroySingleObject(go);
    return 0;
}
