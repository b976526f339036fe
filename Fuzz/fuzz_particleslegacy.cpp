// Fuzzes the legacy particle components from data: the input's first byte
// picks the reader (streamed or by name against each class's type tree,
// either byte order) of an ellipsoid emitter, a mesh emitter, an animator, a
// world collider and a renderer (FuzzLegacyParticlesRecord.h). Two active
// game objects carry them: the ellipsoid emitter with the animator, the
// collider and the renderer, and the mesh emitter (over a small strip mesh)
// with an animator and a renderer read from the same records. Both wake,
// run 20 frames of the legacy update under a floor ray cast that answers
// with the first game object, and draw through the renderer on the
// recording device, whose dynamic buffer is memory AddressSanitizer watches.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzLegacyParticlesRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticlesLegacy/MeshParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
class LegacyFuzzDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
};

// The floor y = 0, owned by whichever game object is set.
class LegacyFuzzRaycast : public IRaycast
{
public:
    bool Raycast(const Ray& ray, float distance, uint32_t, RaycastHit& hit) const override
    {
        const float dy = ray.GetDirection().y;
        if (!(dy < 0.0f))
            return false;
        const float t = -ray.GetOrigin().y / dy;
        if (!(t >= 0.0f && t <= distance))
            return false;
        hit.point = ray.GetOrigin() + ray.GetDirection() * t;
        hit.normal = Vector3f(0, 1, 0);
        hit.distance = t;
        return true;
    }
    Orvik::GameObject* GetGameObjectForRaycastHit(const RaycastHit&) const override
    {
        Object* o = Object::IDToPointer(owner);
        return o != nullptr && o->IsDerivedFrom(CLASS_GameObject) ? static_cast<Orvik::GameObject*>(o) : nullptr;
    }
    int owner = 0;
};

int s_DestroyRequests = 0;
void CountDestroyRequest(Object*, float)
{
    ++s_DestroyRequests;
}

LegacyFuzzDevice* s_Device = nullptr;
Camera* s_Camera = nullptr;
Mesh* s_Mesh = nullptr;
LegacyFuzzRaycast s_Raycast;

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    s_Device = new LegacyFuzzDevice();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    Orvik::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
        SetManagerPtrInContext(ManagerContext::kTimeManager, FuzzMake<TimeManager>(CLASS_TimeManager));
    SetIsWorldPlaying(true);
    SetRaycastInterface(&s_Raycast);
    // There is no delayed-call manager: an autodestructing animator's request
    // is counted instead.
    ParticleAnimator::SetDestroyObjectDelayedFunction(CountDestroyRequest);
    s_Camera = FuzzMake<Camera>(CLASS_Camera);
    s_Camera->Reset();
    Matrix4x4f toCamera;
    toCamera.SetTRS(Vector3f(0, -1, -8), Quaternionf::identity(), Vector3f(1, 1, -1));
    s_Camera->SetWorldToCameraMatrix(toCamera);
    // A quad as a strip with a degenerate first triangle.
    s_Mesh = FuzzMake<Mesh>(CLASS_Mesh);
    const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    const Vector3f normals[] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    const uint16_t indices[] = {0, 0, 1, 2, 3};
    s_Mesh->SetVertices(vertices, 4);
    s_Mesh->SetNormals(normals, 4);
    s_Mesh->SetIndices(indices, 5, 0, kPrimitiveTriangleStrip);
    for (int classID : {15, 87, 12, 76, 26})
        FuzzTypeTreeOf(classID);
}

uint32_t ReadSize(const uint8_t* data)
{
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

template <class T> T* ReadComponent(FuzzRecordReader reader, int classID, const uint8_t* data, size_t size)
{
    T* component = FuzzMake<T>(classID);
    component->Reset();
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(classID), data, size, [&](auto& read) { component->VirtualRedirectTransfer(read); });
    component->CheckConsistency();
    return component;
}

Orvik::GameObject* MakeGameObject(const Vector3f& position)
{
    Orvik::GameObject* go = FuzzMake<Orvik::GameObject>(CLASS_GameObject);
    Transform* transform = FuzzMake<Transform>(CLASS_Transform);
    go->Reset();
    transform->Reset();
    go->AddComponentInternal(transform);
    transform->SetLocalPosition(position);
    go->Activate();
    return go;
}

void Attach(Orvik::GameObject& go, Orvik::Component& component)
{
    Orvik::GameObject::AddComponentInternal(go, component);
    component.AwakeFromLoad(kAwakeLoadedFromDisk);
}

void Draw(ParticleRenderer& renderer)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    Camera* previous = GetRenderManager().GetCurrentCameraPtr();
    GetRenderManager().SetCurrentCamera(s_Camera);
    s_Device->SetViewMatrix(s_Camera->GetWorldToCameraMatrix());
    renderer.Render(0, channels);
    AABB bounds;
    renderer.SetBoundsDirty();
    renderer.GetWorldAABB(bounds);
    GetRenderManager().SetCurrentCamera(previous);
    s_Device->ClearCalls();
}

void DestroyGameObject(Orvik::GameObject* go)
{
    go->Deactivate(Orvik::kDeactivateDestroyHierarchy);
    while (go->GetComponentCount() > 0)
    {
        Orvik::Component& component = go->GetComponentAtIndex(0);
        Orvik::GameObject::RemoveComponentFromGameObjectInternal(component);
        DestroySingleObject(&component);
    }
    DestroySingleObject(go);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < kFuzzLegacyParticlesHeaderSize)
        return 0;
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>(data[0] % 4);
    const uint8_t* records = data + kFuzzLegacyParticlesHeaderSize;
    size_t rest = size - kFuzzLegacyParticlesHeaderSize;
    const uint8_t* at[kFuzzLegacyParticlesRecords + 1];
    size_t sizes[kFuzzLegacyParticlesRecords + 1];
    for (size_t i = 0; i < kFuzzLegacyParticlesRecords; ++i)
    {
        const size_t wanted = ReadSize(data + 1 + 4 * i);
        sizes[i] = wanted < rest ? wanted : rest;
        at[i] = records;
        records += sizes[i];
        rest -= sizes[i];
    }
    at[kFuzzLegacyParticlesRecords] = records;
    sizes[kFuzzLegacyParticlesRecords] = rest;

    Orvik::GameObject* first = MakeGameObject(Vector3f(0, 2, 0));
    Orvik::GameObject* second = MakeGameObject(Vector3f(1, 3, -1));
    s_Raycast.owner = first->GetInstanceID();
    EllipsoidParticleEmitter* ellipsoid = ReadComponent<EllipsoidParticleEmitter>(reader, 15, at[0], sizes[0]);
    MeshParticleEmitter* meshEmitter = ReadComponent<MeshParticleEmitter>(reader, 87, at[1], sizes[1]);
    meshEmitter->m_Mesh = s_Mesh;
    Attach(*first, *ellipsoid);
    Attach(*first, *ReadComponent<ParticleAnimator>(reader, 12, at[2], sizes[2]));
    Attach(*first, *ReadComponent<WorldParticleCollider>(reader, 76, at[3], sizes[3]));
    ParticleRenderer* firstRenderer = ReadComponent<ParticleRenderer>(reader, 26, at[4], sizes[4]);
    Attach(*first, *firstRenderer);
    Attach(*second, *meshEmitter);
    Attach(*second, *ReadComponent<ParticleAnimator>(reader, 12, at[2], sizes[2]));
    ParticleRenderer* secondRenderer = ReadComponent<ParticleRenderer>(reader, 26, at[4], sizes[4]);
    Attach(*second, *secondRenderer);

    // An explicit particle that is not a number, as scripts may give.
    ellipsoid->Emit(Vector3f(0, 1, 0), Vector3f(0, -1, 0), 1.0f, static_cast<float>(size % 3 == 0 ? 1e30 : -1.0), ColorRGBA32(), 45.0f,
                    0.0f);
    TimeManager& time = static_cast<TimeManager&>(*GetManagerPtrFromContext(ManagerContext::kTimeManager));
    time.SetDeltaTimeHack(0.05f);
    for (int frame = 0; frame < 20; ++frame)
        ParticleEmitter::UpdateAllParticleSystems();
    Draw(*firstRenderer);
    Draw(*secondRenderer);

    DestroyGameObject(first);
    DestroyGameObject(second);
    return 0;
}
