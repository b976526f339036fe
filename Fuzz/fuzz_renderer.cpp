// Fuzzes a mesh filter and a mesh renderer read from data (by the reader the
// first byte picks) over a fixture mesh: both are woken on an active game
// object, the renderer's slots are healed, the per-frame renderer update
// runs, and every slot is drawn through Render and RenderMultiple on the
// recording device.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzRendererRecord.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
Mesh* s_Fixture = nullptr;
RecordingGfxDevice* s_Device = nullptr;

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
    // A quad in two submeshes: position, normal and one set of texture coordinates.
    s_Fixture = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const Vector2f uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    s_Fixture->SetVertices(positions, 4);
    s_Fixture->SetNormals(normals, 4);
    s_Fixture->SetUv(0, uvs, 4);
    s_Fixture->SetSubMeshCount(2);
    const uint16_t first[3] = {0, 1, 2};
    const uint16_t second[3] = {0, 2, 3};
    s_Fixture->SetIndices(first, 3, 0, kPrimitiveTriangles);
    s_Fixture->SetIndices(second, 3, 1, kPrimitiveTriangles);
    s_Fixture->AwakeFromLoad(kAwakeCreatedFromCode);
    FuzzTypeTreeOf(CLASS_MeshFilter);
    FuzzTypeTreeOf(CLASS_MeshRenderer);
}

void Read(Object& object, uint8_t reader, const uint8_t* data, size_t size)
{
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(reader), FuzzTypeTreeOf(object.GetClassID()), data, size,
                     [&](auto& read) { object.VirtualRedirectTransfer(read); });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 5)
        return 0;
    const uint8_t reader = data[0] % kFuzzRendererReaderCount;
    uint32_t filterSize;
    std::memcpy(&filterSize, data + 1, 4);
    const size_t rest = size - 5;
    if (filterSize > rest)
        filterSize = static_cast<uint32_t>(rest);

    MeshFilter* filter = static_cast<MeshFilter*>(Object::Produce(CLASS_MeshFilter, 0, kMemBaseObject, kCreateRegistered));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(Object::Produce(CLASS_MeshRenderer, 0, kMemBaseObject, kCreateRegistered));
    Read(*filter, reader, data + 5, filterSize);
    Read(*renderer, reader, data + 5 + filterSize, rest - filterSize);
    if (filter->GetSharedMesh().GetInstanceID() == kFuzzRendererFixtureMeshToken)
        filter->SetSharedMesh(PPtr<Mesh>(s_Fixture));
    if (renderer->GetAdditionalVertexStreams() == nullptr)
        renderer->SetAdditionalVertexStreams(nullptr);

    Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    go->Reset();
    transform->Reset();
    go->AddComponentInternal(transform);
    // As a scene loads: the components join the game object their records
    // are given to (whatever game object the data named), are checked, and
    // wake when it activates.
    Orvik::GameObject::AddComponentInternal(*go, *renderer);
    Orvik::GameObject::AddComponentInternal(*go, *filter);
    renderer->CheckConsistency();
    filter->CheckConsistency();
    go->Activate();

    Renderer::UpdateAllRenderersInternal();
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    const int slots = renderer->GetMaterialCount() < 8 ? renderer->GetMaterialCount() : 8;
    BatchInstanceData instances[8];
    for (int i = 0; i < slots; ++i)
    {
        renderer->Render(renderer->GetSubsetIndex(i), channels);
        instances[i].xform.SetIdentity();
        instances[i].renderer = renderer;
        instances[i].subsetIndex = renderer->GetSubsetIndex(i);
        instances[i].xformType = 0;
    }
    RenderMultipleMeshData batch;
    batch.instances = instances;
    batch.count = slots;
    renderer->RenderMultiple(batch, channels);

    // Components first, the game object after.
    DestroySingleObject(filter);
    DestroySingleObject(renderer);
    DestroySingleObject(transform);
    DestroySingleObject(go);
    s_Device->ClearCalls();
    return 0;
}
