// The one service through which billboards are drawn. For each billboard
// asset in use it keeps a copy of the asset's data, a small per-asset mesh and
// a slot in a batch: up to four assets of equivalent materials whose images
// number at most 32 together. Each batch has two materials (one for billboard
// renderers, one for intermediate renderers such as terrain trees) carrying
// the shader of the assets' material and, as colour properties, the size,
// image layout and atlas rectangles of every asset of the batch. Before each
// camera renders, unused assets are dropped, changed ones rebuilt (found by
// checksum) and the camera-dependent properties computed.
#pragma once

#include <map>
#include <set>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class ChannelAssigns;
class Material;
class Mesh;
class OrvikPropertySheet;
class VertexDeclaration;

class BillboardBatchManager
{
public:
    struct BillboardBatch;

    struct BillboardAssetData
    {
        BillboardAssetData() : m_BillboardCopy(kMemTerrain) {}
        int m_RefCount = 0;
        uint32_t m_ImageCRC = 0;
        uint32_t m_GeometryCRC = 0;
        BillboardBatch* m_Batch = nullptr;
        // The asset's data as last batched; the render thread reads it.
        Billboard m_BillboardCopy;
        Mesh* m_Mesh = nullptr;
        // The last device fence of a submission that read the copy (0: none).
        uint32_t m_Fence = 0;
    };

    typedef std::map<int, BillboardAssetData> AssetTable;
    typedef AssetTable::value_type AssetEntry;

    struct BillboardBatch
    {
        BillboardBatch() : m_Assets(kMemTerrain) {}
        int m_MaterialHash = 0;
        Material* m_Material = nullptr;
        bool m_MaterialDirty = true;
        Material* m_MaterialIntermediate = nullptr;
        bool m_MaterialIntermediateDirty = true;
        // The slots; null is a free slot. At most four.
        dynamic_array<AssetEntry*> m_Assets;

        int GetImageCountExcept(const AssetEntry* skip) const;
        bool HasOtherOccupiedSlot(const AssetEntry* entry) const;
        int FindSlot(const AssetEntry* entry) const;
    };

    static constexpr int kMaxSlots = 4;
    static constexpr int kMaxImages = 32;

    BillboardBatchManager();
    ~BillboardBatchManager();
    BillboardBatchManager(const BillboardBatchManager&) = delete;
    BillboardBatchManager& operator=(const BillboardBatchManager&) = delete;

    void Register(PPtr<BillboardAsset> asset);
    void Unregister(PPtr<BillboardAsset> asset);
    Material* GetMaterial(PPtr<BillboardAsset> asset);
    Material* GetMaterialIntermediate(PPtr<BillboardAsset> asset);
    Mesh* GetMesh(PPtr<BillboardAsset> asset) const;
    bool FindData(PPtr<BillboardAsset> asset, BillboardAssetData*& data);
    // Everything a single billboard of the asset needs, for the scripting interface.
    void MakeTempProperties(MaterialPropertyBlock& block, const Camera& camera, PPtr<BillboardAsset> asset, float a, float b, float c,
                            float d);

    // ---- submission of many instances of one batch
    // Opens a submission for the batch owning `material` (either of its two
    // materials); false, and nothing changes, when no batch owns it.
    bool BeginBatch(Material* material, const ChannelAssigns* channels);
    // One instance: its world position and four values for the shader. Values
    // with a <= 0 or b <= 0, and assets not in the open batch, add nothing.
    void AddBatchInstance(int assetInstanceID, const Vector3f& position, float a, float b, float c, float d);
    BillboardBatch* GetCurrentBatch() const { return m_CurrentBatch; }
    const dynamic_array<float>& GetInstanceData() const { return m_InstanceData; }
    uint32_t GetBatchVertexCount() const { return m_VertexCount; }
    uint32_t GetBatchIndexCount() const { return m_IndexCount; }
    // Hands the open submission's instances to the device as one dynamic
    // batch (one draw) and closes it; the entries read are stamped with the
    // fence the device inserts after it.
    void EndBatchAndSubmit();
    // Forgets the open submission.
    void ResetBatch();
    // The device's declaration of the billboard vertex format for the
    // channels in the mask.
    static VertexDeclaration* GetBillboardVertexDeclaration(uint32_t channelMask);

    // Run through the before-camera-render list.
    static void BeforeRender(const Camera& camera);
    void BeforeRenderInternal(const Camera& camera);

    static int ComputeBillboardMaterialHash(Material* material);
    static void FillBatchProperties(OrvikPropertySheet& sheet, const Billboard& billboard, int slot, int& imageCounter);
    static void FillCameraProperties(MaterialPropertyBlock& block, const Camera& camera);
    static Mesh* CreateBillboardMesh(const Billboard& billboard, int slot);

    const AssetTable& GetAssetTable() const { return m_AssetTable; }
    const std::set<BillboardBatch*>& GetBatches() const { return m_Batches; }
    const MaterialPropertyBlock& GetCameraProperties() const { return m_CameraProperties; }

    // The current quality level's "billboards face the camera position" flag
    // (false without a level).
    static bool GetFaceCameraPositionSetting();

private:
    bool Batch(AssetEntry& entry);
    void Unbatch(AssetEntry& entry);
    void UpdateBatchMaterial(BillboardBatch& batch, Material*& slot);
    void PurgeUnreferencedBillboardAssets();
    void RearrangeBatchesIfAssetChanged();
    void DestroyEntryMesh(AssetEntry& entry);

    AssetTable m_AssetTable;
    std::set<BillboardBatch*> m_Batches;
    bool m_BillboardsFaceCameraPosition = false;
    MaterialPropertyBlock m_CameraProperties;
    BillboardBatch* m_CurrentBatch = nullptr;
    const ChannelAssigns* m_CurrentChannels = nullptr;
    dynamic_array<float> m_InstanceData{kMemTempAlloc};
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
};

// The floats of one instance record: position, slot word, four values.
constexpr uint32_t kBillboardInstanceFloats = 8;
constexpr uint32_t kBillboardVertexStride = 40;

// Expands instance records into 40-byte billboard vertices and 16-bit indices
// (rebased from `baseVertex`); `billboards` holds the batch's four slots. A
// record whose slot is not below 4 or whose slot has no billboard adds
// nothing. Writes the counts it wrote.
void TransformBillboards(uint8_t* vertices, uint16_t* indices, uint32_t baseVertex, const Billboard* const* billboards,
                         uint32_t billboardCount, const float* instanceData, uint32_t floatCount, uint32_t& vertexCount,
                         uint32_t& indexCount);

// Null before initialisation and after clean-up.
BillboardBatchManager* GetBillboardBatchManager();
void InitializeBillboardBatchManager();
void DestroyBillboardBatchManager();
