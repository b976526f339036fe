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
// a radius at the system's origin among them), push the particles. A ray
// cast interface answers world collision against the ground plane (with one
// result naming no ray of its batch), and the collision module's first
// plane slot may name a ground transform. Two more systems read from the
// same record join it as sub-emitters: the input's hash links the three
// (chains, cycles and systems naming themselves), updates them in the frame
// of every listed system on the workers, then fast-forwards the first by a
// hashed length (from a restart or not) and plays it again (prewarming when
// its record says so).
#include <algorithm>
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
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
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

// The ground plane y = 0, hit by segments that cross it downwards; where a
// batch leaves room, one more result names no ray of it.
class FuzzRaycast : public IRaycast
{
public:
    int BatchIntersect(const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results, uint32_t,
                       bool) const override
    {
        int hits = 0;
        for (size_t i = 0; i < rays.size(); ++i)
        {
            const Vector3f a = rays[i].start, b = rays[i].end;
            if (!(a.y > 0.0f && b.y <= 0.0f) || Magnitude(b - a) <= kMinBatchRayLength)
                continue;
            BatchedRaycastResult& r = results[hits++];
            r.index = static_cast<int32_t>(i);
            r.point = a + (b - a) * (a.y / (a.y - b.y));
            r.normal = Vector3f(0, 1, 0);
            r.colliderInstanceID = 7;
            r.rigidBodyOrColliderInstanceID = 7;
        }
        if (static_cast<size_t>(hits) < rays.size())
        {
            BatchedRaycastResult& stray = results[hits++];
            stray = BatchedRaycastResult();
            stray.index = hits % 2 == 0 ? -1 : static_cast<int32_t>(rays.size());
        }
        return hits;
    }
};

// A small generator over the input's hash: the links, the flags and the
// fast-forward's length.
struct FuzzChoices
{
    explicit FuzzChoices(const uint8_t* data, size_t size) : state(14695981039346656037ull)
    {
        for (size_t i = 0; i < size; ++i)
            state = (state ^ data[i]) * 1099511628211ull;
    }
    uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    uint64_t state;
};

volatile float s_Sink;
Transform* s_Ground = nullptr;
ParticleFuzzDevice* s_Device = nullptr;
Camera* s_Camera = nullptr;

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
        TimeManager* time = FuzzMake<TimeManager>(CLASS_TimeManager);
        time->SetFixedDeltaTime(0.02f);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    static FuzzPhysics s_Physics;
    SetIPhysics(&s_Physics);
    SetIsWorldPlaying(true);
    // A camera a little above the system, looking along z.
    s_Camera = FuzzMake<Camera>(CLASS_Camera);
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
        Orvik::GameObject* go = FuzzMake<Orvik::GameObject>(CLASS_GameObject);
        Transform* transform = FuzzMake<Transform>(CLASS_Transform);
        go->Reset();
        transform->Reset();
        go->AddComponentInternal(transform);
        transform->SetLocalPosition(setting.position);
        transform->SetLocalScale(Vector3f(1.0f, 1.0f, 2.0f));
        WindZone* zone = FuzzMake<WindZone>(CLASS_WindZone);
        zone->SetMode(setting.mode);
        zone->SetRadius(setting.radius);
        zone->SetWindPulseMagnitude(1.0f);
        zone->SetWindPulseFrequency(0.5f);
        Orvik::GameObject::AddComponentInternal(*go, *zone);
        go->Activate();
    }
    // The frame of every listed system runs its jobs on two workers.
    if (!HasJobSystem())
        CreateJobSystem(2);
    static FuzzRaycast s_Raycast;
    SetRaycastInterface(&s_Raycast);
    // The ground a plane slot may name.
    Orvik::GameObject* ground = FuzzMake<Orvik::GameObject>(CLASS_GameObject);
    s_Ground = FuzzMake<Transform>(CLASS_Transform);
    ground->Reset();
    s_Ground->Reset();
    ground->AddComponentInternal(s_Ground);
    ground->Activate();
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

    ParticleSystem* system = FuzzMake<ParticleSystem>(CLASS_ParticleSystem);
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_ParticleSystem), records, systemSize,
                     [&](auto& read) { system->VirtualRedirectTransfer(read); });
    ParticleSystemRenderer* renderer = FuzzMake<ParticleSystemRenderer>(CLASS_ParticleSystemRenderer);
    renderer->Reset();
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_ParticleSystemRenderer), records + systemSize, rendererSize,
                     [&](auto& read) { renderer->VirtualRedirectTransfer(read); });
    Mesh* mesh = FuzzMake<Mesh>(CLASS_Mesh);
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_Mesh), records + systemSize + rendererSize, rest - systemSize - rendererSize,
                     [&](auto& read) { mesh->VirtualRedirectTransfer(read); });
    mesh->AwakeFromLoadThreaded();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);

    Orvik::GameObject* go = FuzzMake<Orvik::GameObject>(CLASS_GameObject);
    Transform* transform = FuzzMake<Transform>(CLASS_Transform);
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

    // Sub-emitters among three systems of the same record.
    FuzzChoices choices(data, size);
    ParticleSystem* others[2];
    Orvik::GameObject* otherObjects[2];
    for (int k = 0; k < 2; ++k)
    {
        otherObjects[k] = FuzzMake<Orvik::GameObject>(CLASS_GameObject);
        Transform* otherTransform = FuzzMake<Transform>(CLASS_Transform);
        otherObjects[k]->Reset();
        otherTransform->Reset();
        otherObjects[k]->AddComponentInternal(otherTransform);
        otherObjects[k]->Activate();
        others[k] = FuzzMake<ParticleSystem>(CLASS_ParticleSystem);
        ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_ParticleSystem), records, systemSize,
                         [&](auto& read) { others[k]->VirtualRedirectTransfer(read); });
        Orvik::GameObject::AddComponentInternal(*otherObjects[k], *others[k]);
        others[k]->AwakeFromLoad(kAwakeLoadedFromDisk);
    }
    ParticleSystem* trio[3] = {system, others[0], others[1]};
    for (ParticleSystem* member : trio)
    {
        // Every command may ask for as many particles as the rate gives: the
        // limits stay small so that this stage's memory does too.
        member->SetMaxNumParticles(std::min(member->GetMaxNumParticles(), 2000));
        SubModule& sub = member->GetSubModule();
        if (choices.Next() % 4 != 0)
            sub.SetEnabled(true);
        for (int slot = 0; slot < SubModule::kNumSubEmitters; ++slot)
        {
            const uint32_t pick = choices.Next() % 5;
            sub.subEmitters[slot] = pick < 3 ? PPtr<Object>(trio[pick]->GetInstanceID()) : PPtr<Object>();
        }
        CollisionModule& collision = member->GetCollisionModule();
        if (choices.Next() % 2 == 0)
            collision.planes[0] = s_Ground;
        member->Emit(50);
    }
    static_cast<TimeManager&>(*GetManagerPtrFromContext(ManagerContext::kTimeManager)).SetDeltaTimeHack(0.05f);
    for (int i = 0; i < 4; ++i)
    {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    const float length = static_cast<float>(choices.Next() % 64) / 32.0f;
    system->Simulate(length, choices.Next() % 2 == 0);
    system->Play(true);
    ParticleSystem::Update(*system, 0.1f, false, false);
    s_Sink = static_cast<float>(system->GetParticleCount() + others[0]->GetParticleCount() + others[1]->GetParticleCount());
    for (int k = 0; k < 2; ++k)
    {
        others[k]->RemoveFromManager();
        Orvik::GameObject::RemoveComponentFromGameObjectInternal(*others[k]);
        DestroySingleObject(others[k]);
        Transform* otherTransform = otherObjects[k]->QueryComponent<Transform>();
        DestroySingleObject(otherTransform);
        DestroySingleObject(otherObjects[k]);
    }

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
