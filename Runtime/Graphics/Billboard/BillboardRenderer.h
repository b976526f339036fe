// The billboard renderer (class 227, renderer type 9): draws one instance of a
// billboard asset at its game object's position, turned to the camera by the
// shader. It owns no geometry: while in the render scene it registers its
// asset with the billboard batch manager and draws with the batch material
// and per-asset mesh the manager hands out, alone or many at a time as one
// batch submission. A class-wide table lists the renderers of each asset so
// that the per-camera update pushes new materials and meshes to all of them.
// Main thread only.
#pragma once

#include <map>

#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"

class Camera;
class Mesh;
struct BatchInstanceData;

class BillboardRenderer final : public Renderer
{
public:
    BillboardRenderer(MemLabelId label, ObjectCreationMode mode);
    ~BillboardRenderer() override;

    static int GetClassIDStatic() { return CLASS_BillboardRenderer; }
    int GetClassIDVirtualInternal() const override { return CLASS_BillboardRenderer; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    int GetMaterialCount() const override { return 1; }
    // The batch material for every index (none: instance ID 0).
    PPtr<Material> GetMaterial(int index) const override;
    void UpdateRenderer() override;
    void AddToScene() override;
    void RemoveFromScene() override;

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    bool AllowsBatching() const override { return m_BatchMaterial != nullptr; }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;

    PPtr<BillboardAsset> GetBillboard() const { return m_Billboard; }
    // While registered the renderer moves to the new asset's batch at once;
    // otherwise the reference is only stored.
    void SetBillboard(PPtr<BillboardAsset> asset);

    bool IsRegistered() const { return m_Registered; }
    Material* GetBatchMaterial() const { return m_BatchMaterial; }
    Mesh* GetBatchMesh() const { return m_BatchMesh; }
    float GetWidthScale() const { return m_WidthScale; }
    float GetHeightScale() const { return m_HeightScale; }
    float GetRotation() const { return m_Rotation; }
    // The wind phase a tree hands its billboard (the fourth "_InstanceData" value).
    float GetInstanceExtra() const { return m_InstanceExtra; }
    void SetInstanceExtra(float value) { m_InstanceExtra = value; }

    // The per-camera callback: pushes each asset's batch material and mesh,
    // when they changed, to every renderer of the asset.
    static void UpdateBatchMaterialAndMesh(const Camera& camera);

    // Most vertices and indices one batched run of instances holds: the
    // batch's indices are 16-bit.
    static constexpr uint32_t kMaxRunVertices = 0xFFFF;
    static constexpr uint32_t kMaxRunIndices = 32000;
    // Cuts the instances into runs, each within both limits: the instance
    // that would pass a limit starts the next run, and one that passes a
    // limit alone is a run of its own. `ends` receives the index after each
    // run's last instance.
    static void CutIntoRuns(const BatchInstanceData* instances, int count, bool combine, dynamic_array<int>& ends);
    // The same cutting for entries that each draw the listed mesh (null: no
    // vertices), as a tree's billboard renderers do.
    static void CutIntoRuns(const Mesh* const* meshes, int count, bool combine, dynamic_array<int>& ends);

    // The renderers of one asset, latest registered first, and the material
    // and mesh last pushed to them.
    struct BillboardAssetRenderers
    {
        List<BillboardRenderer>* m_Renderers = nullptr;
        Material* m_CachedMaterial = nullptr;
        Mesh* m_CachedMesh = nullptr;
        bool m_CachedSet = false;
    };
    typedef std::map<int, BillboardAssetRenderers> AssetRenderersMap;
    // Null before the class's run-time initialisation and after its clean-up.
    static AssetRenderersMap* GetAssetRenderersMap();

private:
    void Register();
    void Unregister();
    void RenderInstance(const ChannelAssigns& channels);
    void SetCameraAndOwnProperties();
    static void SubmitBatch(const ChannelAssigns& channels, const BatchInstanceData* first, const BatchInstanceData* last);

    PPtr<BillboardAsset> m_Billboard;
    bool m_Registered = false;
    Material* m_BatchMaterial = nullptr;
    Mesh* m_BatchMesh = nullptr;
    float m_WidthScale = 1.0f;
    float m_HeightScale = 1.0f;
    float m_Rotation = 0.0f;
    float m_InstanceExtra = 0.0f;
    ListNode<BillboardRenderer> m_AssetListNode;
};

void BillboardRendererInit();
void BillboardRendererCleanup();
