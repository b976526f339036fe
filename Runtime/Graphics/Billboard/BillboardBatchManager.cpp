#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Billboard/BillboardChecks.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/OrvikPropertySheet.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr uint32_t kBillboardChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);

BillboardBatchManager* s_billboardBatchManager = nullptr;

struct BillboardPropertyNames
{
    Kromel::FastPropertyName instanceData{"_InstanceData"};
    Kromel::FastPropertyName treeInfo[4] = {Kromel::FastPropertyName("_TreeInfo0"), Kromel::FastPropertyName("_TreeInfo1"),
                                            Kromel::FastPropertyName("_TreeInfo2"), Kromel::FastPropertyName("_TreeInfo3")};
    Kromel::FastPropertyName treeSize[4] = {Kromel::FastPropertyName("_TreeSize0"), Kromel::FastPropertyName("_TreeSize1"),
                                            Kromel::FastPropertyName("_TreeSize2"), Kromel::FastPropertyName("_TreeSize3")};
    Kromel::FastPropertyName imageTexCoords[32];
    Kromel::FastPropertyName tangent{"_BillboardTangent"};
    Kromel::FastPropertyName normal{"_BillboardNormal"};
    Kromel::FastPropertyName cameraXZAngle{"_CameraXZAngle"};
    BillboardPropertyNames()
    {
        for (int i = 0; i < 32; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "_ImageTexCoords%d", i);
            imageTexCoords[i].Init(name);
        }
    }
};

const BillboardPropertyNames& Names()
{
    static const BillboardPropertyNames names;
    return names;
}

// The loaded asset of an instance ID (no loading), or null.
BillboardAsset* FindLoadedAsset(int instanceID)
{
    return dynamic_cast<BillboardAsset*>(Object::IDToPointer(instanceID));
}

// The default layout with the second texture coordinate widened to four
// floats: 40 bytes a vertex.
const VertexChannelsLayout& GetBillboardVertexLayout()
{
    static const VertexChannelsLayout layout = []
    {
        VertexChannelsLayout l = VertexLayouts::kVertexChannelsDefault;
        l.channels[kShaderChannelTexCoord1].dimension = 4;
        return l;
    }();
    return layout;
}

RegisterRuntimeInitializeAndCleanup s_Initializer(InitializeBillboardBatchManager, DestroyBillboardBatchManager, 0);
} // namespace

BillboardBatchManager* GetBillboardBatchManager()
{
    return s_billboardBatchManager;
}

namespace
{
void DeviceTransformBillboards(uint8_t* vertices, uint16_t* indices, uint32_t baseVertex, const void* const* billboards,
                               uint32_t billboardCount, const float* instanceData, uint32_t floatCount, uint32_t& vertexCount,
                               uint32_t& indexCount)
{
    TransformBillboards(vertices, indices, baseVertex, reinterpret_cast<const Billboard* const*>(billboards), billboardCount, instanceData,
                        floatCount, vertexCount, indexCount);
}
} // namespace

void InitializeBillboardBatchManager()
{
    SetTransformBillboardsHook(DeviceTransformBillboards);
    if (s_billboardBatchManager == nullptr)
        s_billboardBatchManager = ORVIK_NEW(BillboardBatchManager, kMemTerrain)();
}

void DestroyBillboardBatchManager()
{
    ORVIK_DELETE(s_billboardBatchManager, kMemTerrain);
    s_billboardBatchManager = nullptr;
}

bool BillboardBatchManager::GetFaceCameraPositionSetting()
{
    const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
    return level != nullptr && level->billboardsFaceCameraPosition;
}

int BillboardBatchManager::BillboardBatch::GetImageCountExcept(const AssetEntry* skip) const
{
    int count = 0;
    for (const AssetEntry* e : m_Assets)
        if (e != nullptr && e != skip)
            count += e->second.m_BillboardCopy.GetImageCount();
    return count;
}

bool BillboardBatchManager::BillboardBatch::HasOtherOccupiedSlot(const AssetEntry* entry) const
{
    for (const AssetEntry* e : m_Assets)
        if (e != nullptr && e != entry)
            return true;
    return false;
}

int BillboardBatchManager::BillboardBatch::FindSlot(const AssetEntry* entry) const
{
    for (size_t i = 0; i < m_Assets.size(); ++i)
        if (m_Assets[i] == entry)
            return static_cast<int>(i);
    return -1;
}

BillboardBatchManager::BillboardBatchManager()
{
    Names();
    GlobalCallbacks::Get().beforeCameraRender.Register(BeforeRender);
}

BillboardBatchManager::~BillboardBatchManager()
{
    GlobalCallbacks::Get().beforeCameraRender.Unregister(BeforeRender);
    for (AssetEntry& entry : m_AssetTable)
        Unbatch(entry);
    m_AssetTable.clear();
}

void BillboardBatchManager::Register(PPtr<BillboardAsset> asset)
{
    const int id = asset.GetInstanceID();
    if (id == 0)
        return;
    AssetEntry& entry = *m_AssetTable.try_emplace(id).first;
    entry.second.m_RefCount++;
    Batch(entry);
}

void BillboardBatchManager::Unregister(PPtr<BillboardAsset> asset)
{
    AssetTable::iterator it = m_AssetTable.find(asset.GetInstanceID());
    if (it == m_AssetTable.end())
        return;
    if (it->second.m_RefCount-- == 1)
    {
        Unbatch(*it);
        m_AssetTable.erase(it);
    }
}

Material* BillboardBatchManager::GetMaterial(PPtr<BillboardAsset> asset)
{
    AssetTable::iterator it = m_AssetTable.find(asset.GetInstanceID());
    if (it == m_AssetTable.end() || it->second.m_Batch == nullptr)
        return nullptr;
    BillboardBatch& batch = *it->second.m_Batch;
    if (batch.m_MaterialDirty)
    {
        UpdateBatchMaterial(batch, batch.m_Material);
        batch.m_MaterialDirty = false;
    }
    return batch.m_Material;
}

Material* BillboardBatchManager::GetMaterialIntermediate(PPtr<BillboardAsset> asset)
{
    AssetTable::iterator it = m_AssetTable.find(asset.GetInstanceID());
    if (it == m_AssetTable.end() || it->second.m_Batch == nullptr)
        return nullptr;
    BillboardBatch& batch = *it->second.m_Batch;
    if (batch.m_MaterialIntermediateDirty)
    {
        UpdateBatchMaterial(batch, batch.m_MaterialIntermediate);
        batch.m_MaterialIntermediateDirty = false;
    }
    return batch.m_MaterialIntermediate;
}

Mesh* BillboardBatchManager::GetMesh(PPtr<BillboardAsset> asset) const
{
    AssetTable::const_iterator it = m_AssetTable.find(asset.GetInstanceID());
    return it != m_AssetTable.end() ? it->second.m_Mesh : nullptr;
}

bool BillboardBatchManager::FindData(PPtr<BillboardAsset> asset, BillboardAssetData*& data)
{
    AssetTable::iterator it = m_AssetTable.find(asset.GetInstanceID());
    if (it == m_AssetTable.end())
        return false;
    data = &it->second;
    return true;
}

bool BillboardBatchManager::Batch(AssetEntry& entry)
{
    BillboardAssetData& data = entry.second;
    if (data.m_Batch != nullptr)
        return true;
    BillboardAsset* asset = FindLoadedAsset(entry.first);
    if (asset == nullptr)
        return false;
    const Billboard& billboard = asset->GetData();
    if (billboard.material.GetInstanceID() == 0)
        return false;
    // A reference read from data may name an object of another class.
    Material* material = dynamic_pptr_cast<Material*>(billboard.material);
    if (material == nullptr)
        return false;
    if (!billboard::CanBatchBillboard(billboard, asset->GetName()))
        return false;
    const int n = billboard.GetImageCount();
    const int hash = ComputeBillboardMaterialHash(material);

    BillboardBatch* batch = nullptr;
    for (BillboardBatch* candidate : m_Batches)
    {
        int occupied = 0;
        for (const AssetEntry* e : candidate->m_Assets)
            occupied += e != nullptr ? 1 : 0;
        if (candidate->m_MaterialHash == hash && occupied < kMaxSlots && candidate->GetImageCountExcept(nullptr) + n <= kMaxImages)
        {
            batch = candidate;
            break;
        }
    }
    if (batch == nullptr)
    {
        batch = ORVIK_NEW(BillboardBatch, kMemTerrain)();
        batch->m_MaterialHash = hash;
        m_Batches.insert(batch);
    }
    batch->m_MaterialDirty = batch->m_MaterialIntermediateDirty = true;
    int slot = batch->FindSlot(nullptr);
    if (slot < 0)
    {
        slot = static_cast<int>(batch->m_Assets.size());
        batch->m_Assets.push_back(nullptr);
    }
    batch->m_Assets[slot] = &entry;

    data.m_Batch = batch;
    data.m_BillboardCopy = billboard;
    data.m_ImageCRC = billboard::ComputeImageCRC(billboard);
    data.m_GeometryCRC = billboard::ComputeGeometryCRC(billboard);
    data.m_Mesh = CreateBillboardMesh(billboard, slot);
    return true;
}

void BillboardBatchManager::DestroyEntryMesh(AssetEntry& entry)
{
    if (entry.second.m_Fence != 0)
        GetGfxDevice().WaitOnCPUFence(entry.second.m_Fence);
    if (entry.second.m_Mesh != nullptr)
        DestroySingleObject(entry.second.m_Mesh);
    entry.second.m_Mesh = nullptr;
}

void BillboardBatchManager::Unbatch(AssetEntry& entry)
{
    BillboardAssetData& data = entry.second;
    BillboardBatch* batch = data.m_Batch;
    if (batch == nullptr)
        return;
    DestroyEntryMesh(entry);
    const int slot = batch->FindSlot(&entry);
    if (slot >= 0)
        batch->m_Assets[slot] = nullptr;
    if (batch->HasOtherOccupiedSlot(nullptr))
        batch->m_MaterialDirty = batch->m_MaterialIntermediateDirty = true;
    else
    {
        if (batch->m_Material != nullptr)
            DestroySingleObject(batch->m_Material);
        if (batch->m_MaterialIntermediate != nullptr)
            DestroySingleObject(batch->m_MaterialIntermediate);
        m_Batches.erase(batch);
        if (m_CurrentBatch == batch)
            ResetBatch();
        ORVIK_DELETE(batch, kMemTerrain);
    }
    data.m_Fence = 0;
    data.m_Batch = nullptr;
    data.m_ImageCRC = data.m_GeometryCRC = 0;
}

int BillboardBatchManager::ComputeBillboardMaterialHash(Material* material)
{
    if (material == nullptr)
        return 0;
    const BillboardPropertyNames& names = Names();
    const ColorRGBAf zero(0.0f, 0.0f, 0.0f, 0.0f);
    material->SetColor(names.instanceData, zero);
    for (int i = 0; i < 4; ++i)
    {
        material->SetColor(names.treeInfo[i], zero);
        material->SetColor(names.treeSize[i], zero);
    }
    for (int i = 0; i < kMaxImages; ++i)
        material->SetColor(names.imageTexCoords[i], zero);
    return static_cast<int>(material->ComputeCRC());
}

Mesh* BillboardBatchManager::CreateBillboardMesh(const Billboard& billboard, int slot)
{
    Mesh* mesh = ORVIK_NEW(Mesh, kMemTerrain)(kMemTerrain, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    mesh->AwakeFromLoad(kAwakeCreatedFromCode);
    mesh->SetHideFlags(kHideAndDontSaveEngineFlags);

    const uint32_t count = static_cast<uint32_t>(billboard.vertices.size());
    mesh->ResizeVertices(count, kBillboardChannels, 0, GetBillboardVertexLayout(), VertexLayouts::kVertexStreamsDefault);
    const VertexData& vertexData = mesh->GetVertexData();
    const ChannelInfo* channels = vertexData.GetChannels();
    const uint32_t stride = vertexData.GetStreams()[0].bytesPerVertex;
    dynamic_array<UInt8> bytes(static_cast<size_t>(count) * stride, UInt8(0), kMemTempAlloc);
    const uint32_t color = static_cast<uint32_t>(slot) << 24;
    for (uint32_t i = 0; i < count; ++i)
    {
        UInt8* vertex = bytes.data() + static_cast<size_t>(i) * stride;
        // Position and the second texture coordinate stay zero.
        std::memcpy(vertex + channels[kShaderChannelColor].offset, &color, sizeof(color));
        std::memcpy(vertex + channels[kShaderChannelTexCoord0].offset, &billboard.vertices[i], sizeof(Vector2f));
    }
    if (count > 0)
        mesh->SetVertexData(bytes.data(), stride, count, 0, 0);
    mesh->SetIndices(billboard.indices.data(), static_cast<uint32_t>(billboard.indices.size()), 0, kPrimitiveTriangles);
    mesh->SetChannelsDirty(mesh->GetAvailableChannels(), true);
    return mesh;
}

void BillboardBatchManager::FillBatchProperties(OrvikPropertySheet& sheet, const Billboard& billboard, int slot, int& imageCounter)
{
    const BillboardPropertyNames& names = Names();
    const float n = static_cast<float>(billboard.GetImageCount());
    sheet.m_Colors[names.treeInfo[slot]] = ColorRGBAf(n, 1.0f / (kTwoPi / n), static_cast<float>(imageCounter), 0.0f);
    sheet.m_Colors[names.treeSize[slot]] = ColorRGBAf(billboard.width, billboard.height, billboard.bottom, 0.0f);
    for (size_t i = 0; i < billboard.imageTexCoords.size() && imageCounter < kMaxImages; ++i, ++imageCounter)
    {
        Vector4f rect = billboard.imageTexCoords[i];
        if (i < billboard.rotated.size() && billboard.rotated[i] != 0)
        {
            rect.z = -rect.z;
            rect.w = -rect.w;
        }
        sheet.m_Colors[names.imageTexCoords[imageCounter]] = ColorRGBAf(rect.x, rect.y, rect.z, rect.w);
    }
}

void BillboardBatchManager::UpdateBatchMaterial(BillboardBatch& batch, Material*& slot)
{
    if (slot == nullptr)
    {
        slot = ORVIK_NEW(Material, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(slot);
        slot->Reset();
        slot->AwakeFromLoad(kAwakeCreatedFromCode);
        slot->SetHideFlags(kHideAndDontSaveEngineFlags);
        slot->SetName("BillboardBatchManager Material");
    }
    const AssetEntry* last = nullptr;
    for (const AssetEntry* e : batch.m_Assets)
        if (e != nullptr)
            last = e;
    Material* source = last != nullptr && last->second.m_BillboardCopy.material.GetInstanceID() != 0
                           ? dynamic_pptr_cast<Material*>(last->second.m_BillboardCopy.material)
                           : nullptr;
    if (source == nullptr)
    {
        slot->SetShader(nullptr);
        return;
    }
    OrvikPropertySheet& sheet = slot->GetSavedProperties();
    sheet = OrvikPropertySheet();
    sheet.AddNewSerializedProps(source->GetSavedProperties());
    sheet.m_Colors[Names().instanceData] = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    int counter = 0;
    for (size_t j = 0; j < batch.m_Assets.size(); ++j)
        if (batch.m_Assets[j] != nullptr)
            FillBatchProperties(sheet, batch.m_Assets[j]->second.m_BillboardCopy, static_cast<int>(j), counter);
    slot->SetShader(source->GetShader());
    slot->SetShaderKeywords(source->GetShaderKeywords());
    if (GetFaceCameraPositionSetting())
        slot->EnableKeyword("BILLBOARD_FACE_CAMERA_POS");
    else
        slot->DisableKeyword("BILLBOARD_FACE_CAMERA_POS");
    slot->ClearProperties();
}

void BillboardBatchManager::FillCameraProperties(MaterialPropertyBlock& block, const Camera& camera)
{
    const Matrix4x4f& m = camera.GetCameraToWorldMatrix();
    const Vector4f f = m.GetColumn(2);
    float tx = -f.z, ty = 0.0f, tz = f.x;
    const float lengthSq = tx * tx + tz * tz;
    if (std::fabs(lengthSq) <= 0.000001f)
    {
        const Vector4f first = m.GetColumn(0);
        tx = first.x;
        ty = first.y;
        tz = first.z;
    }
    else
    {
        const float length = std::sqrt(lengthSq);
        tx /= length;
        tz /= length;
    }
    float nx = tz, nz = -tx;
    const float nLength = std::sqrt(nx * nx + nz * nz);
    if (nLength > 0.0f)
    {
        nx /= nLength;
        nz /= nLength;
    }
    float angle = std::atan2(-tx, tz);
    if (angle < 0.0f)
        angle += kTwoPi;
    const BillboardPropertyNames& names = Names();
    block.AddPropertyVector(names.tangent, Vector4f(tx, ty, tz, 0.0f));
    block.AddPropertyVector(names.normal, Vector4f(nx, 0.0f, nz, 0.0f));
    block.AddPropertyFloat(names.cameraXZAngle, angle);
}

void BillboardBatchManager::BeforeRender(const Camera& camera)
{
    if (s_billboardBatchManager != nullptr)
        s_billboardBatchManager->BeforeRenderInternal(camera);
}

void BillboardBatchManager::BeforeRenderInternal(const Camera& camera)
{
    if (camera.GetCullingMask() != 0x80000000u && !camera.GetRenderImmediateObjects())
    {
        PurgeUnreferencedBillboardAssets();
        RearrangeBatchesIfAssetChanged();
    }
    m_CameraProperties.Clear();
    FillCameraProperties(m_CameraProperties, camera);
    m_CameraProperties.ComputeHash();
}

void BillboardBatchManager::PurgeUnreferencedBillboardAssets()
{
    for (AssetTable::iterator it = m_AssetTable.begin(); it != m_AssetTable.end();)
    {
        if (it->second.m_RefCount == 0)
        {
            Unbatch(*it);
            it = m_AssetTable.erase(it);
        }
        else
            ++it;
    }
}

void BillboardBatchManager::RearrangeBatchesIfAssetChanged()
{
    const bool faceCamera = GetFaceCameraPositionSetting();
    for (AssetEntry& entry : m_AssetTable)
    {
        BillboardAssetData& data = entry.second;
        if (data.m_Batch == nullptr && !Batch(entry))
            continue;
        BillboardAsset* asset = FindLoadedAsset(entry.first);
        if (asset == nullptr)
        {
            Unbatch(entry);
            continue;
        }
        const Billboard& billboard = asset->GetData();
        BillboardBatch& batch = *data.m_Batch;
        Material* material = billboard.material.GetInstanceID() != 0 ? dynamic_pptr_cast<Material*>(billboard.material) : nullptr;
        const int hash = ComputeBillboardMaterialHash(material);
        // Data that became malformed (or lost its images or material) leaves its batch.
        if (material == nullptr || !billboard::CanBatchBillboard(billboard, asset->GetName()))
        {
            Unbatch(entry);
            continue;
        }
        if (hash != batch.m_MaterialHash || faceCamera != m_BillboardsFaceCameraPosition)
        {
            if (batch.HasOtherOccupiedSlot(&entry))
            {
                Unbatch(entry);
                Batch(entry);
                continue;
            }
            batch.m_MaterialHash = hash;
            batch.m_MaterialDirty = batch.m_MaterialIntermediateDirty = true;
        }
        if (billboard.GetImageCount() != data.m_BillboardCopy.GetImageCount() &&
            billboard.GetImageCount() + batch.GetImageCountExcept(&entry) >= kMaxImages + 1)
        {
            Unbatch(entry);
            Batch(entry);
            continue;
        }
        bool changed = false;
        const uint32_t imageCRC = billboard::ComputeImageCRC(billboard);
        if (imageCRC != data.m_ImageCRC)
        {
            batch.m_MaterialDirty = batch.m_MaterialIntermediateDirty = true;
            data.m_ImageCRC = imageCRC;
            changed = true;
        }
        const uint32_t geometryCRC = billboard::ComputeGeometryCRC(billboard);
        if (geometryCRC != data.m_GeometryCRC)
        {
            DestroyEntryMesh(entry);
            data.m_Mesh = CreateBillboardMesh(billboard, batch.FindSlot(&entry));
            data.m_GeometryCRC = geometryCRC;
            changed = true;
        }
        if (changed)
            data.m_BillboardCopy = billboard;
    }
    m_BillboardsFaceCameraPosition = faceCamera;
}

void BillboardBatchManager::MakeTempProperties(MaterialPropertyBlock& block, const Camera& camera, PPtr<BillboardAsset> asset, float a,
                                               float b, float c, float d)
{
    block.Clear();
    BillboardAsset* resolved = asset.GetInstanceID() != 0 ? dynamic_pptr_cast<BillboardAsset*>(asset) : nullptr;
    if (resolved == nullptr)
        return;
    if (resolved->GetImageCount() > kMaxImages)
    {
        ErrorStringMsg("Tree '%s' have too many billboard images (max %d).", resolved->GetName(), kMaxImages);
        return;
    }
    OrvikPropertySheet sheet;
    int counter = 0;
    FillBatchProperties(sheet, resolved->GetData(), 0, counter);
    for (const auto& color : sheet.m_Colors)
        block.AddPropertyVector(color.first, Vector4f(color.second.r, color.second.g, color.second.b, color.second.a));
    block.AddPropertyVector(Names().instanceData, Vector4f(a, b, c, d));
    FillCameraProperties(block, camera);
    block.ComputeHash();
}

bool BillboardBatchManager::BeginBatch(Material* material, const ChannelAssigns* channels)
{
    if (material == nullptr)
        return false;
    for (BillboardBatch* batch : m_Batches)
    {
        if (batch->m_Material == material || batch->m_MaterialIntermediate == material)
        {
            ResetBatch();
            m_CurrentBatch = batch;
            m_CurrentChannels = channels;
            return true;
        }
    }
    return false;
}

void BillboardBatchManager::AddBatchInstance(int assetInstanceID, const Vector3f& position, float a, float b, float c, float d)
{
    if (m_CurrentBatch == nullptr || !(a > 0.0f) || !(b > 0.0f))
        return;
    int slot = -1;
    for (size_t i = 0; i < m_CurrentBatch->m_Assets.size() && i < static_cast<size_t>(kMaxSlots); ++i)
    {
        if (m_CurrentBatch->m_Assets[i] != nullptr && m_CurrentBatch->m_Assets[i]->first == assetInstanceID)
        {
            slot = static_cast<int>(i);
            break;
        }
    }
    // An asset of another batch has no outline here: it adds nothing.
    if (slot < 0)
        return;
    const uint32_t slotWord = static_cast<uint32_t>(slot) << 24;
    float slotFloat;
    std::memcpy(&slotFloat, &slotWord, sizeof(slotFloat));
    const float record[kBillboardInstanceFloats] = {position.x, position.y, position.z, slotFloat, a, b, c, d};
    m_InstanceData.insert(m_InstanceData.end(), record, record + kBillboardInstanceFloats);
    const Billboard& copy = m_CurrentBatch->m_Assets[slot]->second.m_BillboardCopy;
    m_VertexCount += static_cast<uint32_t>(copy.vertices.size());
    m_IndexCount += static_cast<uint32_t>(copy.indices.size());
}

namespace
{
// The billboard vertex format, kept with the format manager it came from.
MeshVertexFormat* gBillboardVertexFormat = nullptr;
MeshVertexFormatManager* gBillboardVertexFormatOwner = nullptr;
uint32_t gBillboardVertexStride = 0;
} // namespace

VertexDeclaration* BillboardBatchManager::GetBillboardVertexDeclaration(uint32_t channelMask)
{
    MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr();
    if (formats == nullptr)
        return nullptr;
    if (gBillboardVertexFormat == nullptr || gBillboardVertexFormatOwner != formats)
    {
        ChannelInfo channels[kShaderChannelCount];
        gBillboardVertexStride = BuildSingleStreamChannelInfo(kBillboardChannels, GetBillboardVertexLayout(), channels);
        gBillboardVertexFormat = formats->GetMeshVertexFormat(VertexChannelsInfo(channels));
        gBillboardVertexFormatOwner = formats;
    }
    return gBillboardVertexFormat != nullptr ? gBillboardVertexFormat->GetVertexDeclaration(channelMask, nullptr) : nullptr;
}

void BillboardBatchManager::EndBatchAndSubmit()
{
    if (m_CurrentBatch != nullptr && !m_InstanceData.empty() && m_CurrentChannels != nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        const uint32_t fence = device.GetNextCPUFence();
        const void* pointers[kMaxSlots] = {};
        for (size_t i = 0; i < m_CurrentBatch->m_Assets.size() && i < static_cast<size_t>(kMaxSlots); ++i)
        {
            AssetEntry* entry = m_CurrentBatch->m_Assets[i];
            if (entry == nullptr || entry->second.m_RefCount <= 0)
                continue;
            entry->second.m_Fence = fence;
            pointers[i] = &entry->second.m_BillboardCopy;
        }
        // The declaration covers the shader channels the pass reads (the
        // target map; the source map names vertex components).
        VertexDeclaration* declaration = GetBillboardVertexDeclaration(m_CurrentChannels->GetTargetMap());
        // The device's chunk holds at most 65,535 vertices (16-bit indices):
        // a larger submission goes as several batches, each instance whole in
        // one; an instance too large for any batch is left out.
        const uint32_t records = static_cast<uint32_t>(m_InstanceData.size()) / kBillboardInstanceFloats;
        uint32_t first = 0;
        uint32_t runVertices = 0, runIndices = 0;
        auto flush = [&](uint32_t end)
        {
            if (end > first && runVertices > 0)
            {
                device.BeginDynamicBatching(*m_CurrentChannels, kBillboardChannels, kBillboardVertexStride, declaration, runVertices,
                                            runIndices, kPrimitiveTriangles);
                device.DynamicBatchBillboards(pointers, kMaxSlots, m_InstanceData.data() + size_t(first) * kBillboardInstanceFloats,
                                              (end - first) * kBillboardInstanceFloats);
                device.EndDynamicBatching(kTransformNoScale);
            }
            first = end;
            runVertices = runIndices = 0;
        };
        for (uint32_t r = 0; r < records; ++r)
        {
            uint32_t slotWord;
            std::memcpy(&slotWord, &m_InstanceData[size_t(r) * kBillboardInstanceFloats + 3], sizeof(slotWord));
            const Billboard* b =
                (slotWord >> 24) < static_cast<uint32_t>(kMaxSlots) ? static_cast<const Billboard*>(pointers[slotWord >> 24]) : nullptr;
            const uint32_t v = b != nullptr ? static_cast<uint32_t>(b->vertices.size()) : 0;
            const uint32_t i = b != nullptr ? static_cast<uint32_t>(b->indices.size()) : 0;
            if (v > kDynamicBatchingMaxBatchVertices)
            {
                flush(r);
                first = r + 1;
                continue;
            }
            if (runVertices + v > kDynamicBatchingMaxBatchVertices)
                flush(r);
            runVertices += v;
            runIndices += i;
        }
        flush(records);
        device.InsertCPUFence();
    }
    ResetBatch();
}

void BillboardBatchManager::ResetBatch()
{
    m_CurrentBatch = nullptr;
    m_CurrentChannels = nullptr;
    m_InstanceData.clear_dealloc();
    m_VertexCount = m_IndexCount = 0;
}

namespace
{
// The billboard of a record's slot, or null when the slot is out of range or empty.
const Billboard* RecordBillboard(const Billboard* const* billboards, const float* record, uint32_t& slotWord)
{
    std::memcpy(&slotWord, &record[3], sizeof(slotWord));
    const uint32_t slot = slotWord >> 24;
    return slot < static_cast<uint32_t>(BillboardBatchManager::kMaxSlots) ? billboards[slot] : nullptr;
}
} // namespace

void TransformBillboards(uint8_t* vertices, uint16_t* indices, uint32_t baseVertex, const Billboard* const* billboards, uint32_t,
                         const float* instanceData, uint32_t floatCount, uint32_t& vertexCount, uint32_t& indexCount)
{
    const uint32_t records = floatCount / kBillboardInstanceFloats;
    uint32_t base = baseVertex;
    uint32_t indexTotal = 0;
    for (uint32_t r = 0; r < records; ++r)
    {
        uint32_t slotWord;
        const Billboard* b = RecordBillboard(billboards, instanceData + r * kBillboardInstanceFloats, slotWord);
        if (b == nullptr)
            continue;
        for (UInt16 index : b->indices)
            *indices++ = static_cast<uint16_t>(index + base);
        base += static_cast<uint32_t>(b->vertices.size());
        indexTotal += static_cast<uint32_t>(b->indices.size());
    }
    for (uint32_t r = 0; r < records; ++r)
    {
        const float* record = instanceData + r * kBillboardInstanceFloats;
        uint32_t slotWord;
        const Billboard* b = RecordBillboard(billboards, record, slotWord);
        if (b == nullptr)
            continue;
        // The colour is the slot word with its first and third bytes exchanged.
        const uint32_t color = (slotWord & 0xFF00FF00u) | ((slotWord & 0xFFu) << 16) | ((slotWord >> 16) & 0xFFu);
        for (const Vector2f& outline : b->vertices)
        {
            std::memcpy(vertices, record, 3 * sizeof(float));
            std::memcpy(vertices + 12, &color, sizeof(color));
            std::memcpy(vertices + 16, &outline, sizeof(Vector2f));
            std::memcpy(vertices + 24, record + 4, 4 * sizeof(float));
            vertices += kBillboardVertexStride;
        }
    }
    vertexCount = base - baseVertex;
    indexCount = indexTotal;
}
