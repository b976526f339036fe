// Fuzzes billboards from data: a billboard asset read (by the reader the first
// byte picks) is registered with the batch manager, which batches it (or
// refuses it) before a camera renders; a batch of instances of it, and one of
// an asset the batch does not hold, is submitted to the recording device,
// whose dynamic buffer receives the expanded outlines. The asset is then
// edited, the manager rearranges before a second camera and the batch is
// submitted again; temporary properties for one billboard are made from it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Fuzz/FuzzBillboardRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
// The recording device with a dynamic buffer in memory, so that the outline
// expansion writes where AddressSanitizer watches.
class BillboardFuzzDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
};

BillboardFuzzDevice* s_Device = nullptr;
Camera* s_Camera = nullptr;
Material* s_Material = nullptr;

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    s_Device = new BillboardFuzzDevice();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    Orvik::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    s_Material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    s_Material->Reset();
    s_Material->AwakeFromLoad(kAwakeCreatedFromCode);
    // A camera turned a little about y, looking along z.
    s_Camera = static_cast<Camera*>(Object::Produce(CLASS_Camera, 0, kMemBaseObject, kCreateRegistered));
    Matrix4x4f toCamera;
    toCamera.SetTRS(Vector3f(0, -1, 5), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.3f), Vector3f(1, 1, -1));
    s_Camera->SetWorldToCameraMatrix(toCamera);
    FuzzTypeTreeOf(CLASS_BillboardAsset);
}

float ReadFloat(const uint8_t* data)
{
    float v;
    std::memcpy(&v, data, 4);
    return v;
}

void Submit(BillboardBatchManager& manager, BillboardAsset& asset, int count, float a, float b, float c)
{
    const PPtr<BillboardAsset> reference(&asset);
    Material* material = manager.GetMaterial(reference);
    (void)manager.GetMaterialIntermediate(reference);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord1);
    if (!manager.BeginBatch(material, &channels))
        return;
    for (int i = 0; i < count; ++i)
        manager.AddBatchInstance(asset.GetInstanceID(), Vector3f(float(i), 0, float(i % 7)), a, b, c, 0.0f);
    // An asset the batch does not hold.
    manager.AddBatchInstance(s_Material->GetInstanceID(), Vector3f(0, 0, 0), 1.0f, 1.0f, 0.0f, 0.0f);
    manager.EndBatchAndSubmit();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    BillboardBatchManager* manager = GetBillboardBatchManager();
    if (size < kFuzzBillboardHeaderSize || manager == nullptr)
        return 0;
    const uint8_t reader = data[0] % 4;
    const int count = data[1];
    const uint8_t edits = data[2];
    const float a = ReadFloat(data + 4), b = ReadFloat(data + 8), c = ReadFloat(data + 12);

    BillboardAsset* asset = static_cast<BillboardAsset*>(Object::Produce(CLASS_BillboardAsset, 0, kMemBaseObject, kCreateRegistered));
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(reader), FuzzTypeTreeOf(CLASS_BillboardAsset), data + kFuzzBillboardHeaderSize,
                     size - kFuzzBillboardHeaderSize, [&](auto& read) { asset->VirtualRedirectTransfer(read); });
    Billboard& billboard = asset->GetDataForEditing();
    if (billboard.material.GetInstanceID() == kFuzzBillboardMaterialToken)
        billboard.material = s_Material;

    const PPtr<BillboardAsset> reference(asset);
    manager->Register(reference);
    BillboardBatchManager::BeforeRender(*s_Camera);
    Submit(*manager, *asset, count, a, b, c);

    if (edits & 1)
        billboard.width += 1.0f;
    if (edits & 2)
        billboard.vertices.push_back(Vector2f(0.5f, 1.0f));
    if (edits & 4)
    {
        billboard.imageTexCoords.clear();
        billboard.rotated.clear();
    }
    BillboardBatchManager::BeforeRender(*s_Camera);
    Submit(*manager, *asset, count, a, b, c);

    MaterialPropertyBlock block;
    manager->MakeTempProperties(block, *s_Camera, reference, a, b, c, 0.0f);

    manager->Unregister(reference);
    DestroySingleObject(asset);
    s_Device->ClearCalls();
    return 0;
}
