// The skinned mesh renderer (class 137): draws its mesh deformed by bones and
// blend-shape weights. Bones are transforms (one per bind pose) or, when the
// animator optimised its hierarchy away, nodes of the animator's skeleton
// bound by bone-name hash. Renderers that a camera sees, that are enabled and
// on an active game object are listed in gActiveSkinnedMeshes; once a frame
// UpdateAllSkinnedMeshes prepares a skin record for each and hands the CPU
// deformations to the device as geometry jobs that write straight into the
// renderer's own vertex buffer, which Render draws in place of the mesh's
// first stream. Main thread only; jobs see a renderer only through its record.
#pragma once

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

class GfxDevice;
class JobBatchDispatcher;
class VertexBuffer;
struct CalculateSkinMatricesTask;
struct GeometryJobInstruction;
namespace Orvik
{
class Cloth;
}

class SkinnedMeshRenderer : public Renderer
{
public:
    enum UpdateType
    {
        kUpdateCloth = 0,
        kUpdateNonCloth = 1
    };
    // What PrepareSkinCommon may do.
    enum PrepareFlags
    {
        kPrepareNoDeviceBuffer = 1,
        kPrepareToCpuBuffer = 2,
        kPrepareAllowGpu = 8
    };

    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;
    static int GetClassIDStatic() { return CLASS_SkinnedMeshRenderer; }
    int GetClassIDVirtualInternal() const override { return CLASS_SkinnedMeshRenderer; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // ---- life
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Deactivate(Orvik::DeactivateOperation operation) override;
    void UpdateRenderer() override;
    void UpdateTransformInfo() override;

    // ---- visibility
    void BecameVisible();
    void BecameInvisible();
    // Listed while camera-visible, enabled and active.
    void UpdateVisibleSkinnedMeshQueue(bool active);
    bool IsInActiveList() const { return m_ActiveListNode.IsInList(); }
    bool GetSkinAtRender() const { return m_SkinAtRender; }

    // ---- mesh
    Mesh* GetMesh() const;
    void SetMesh(Mesh* mesh);
    Mesh* GetResolvedMesh() const { return m_ResolvedMesh; }
    void Setup(Mesh* mesh, const dynamic_array<PPtr<Transform>>& bones);
    void UpdateCachedMesh();
    void DidDeleteMesh();
    // A deformation job may still read the mesh's blend shapes, which live
    // outside the shared data the job holds: it finishes first.
    void DidModifyMesh() { EndCurrentSkinningInstance(); }

    // ---- bones
    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(const dynamic_array<PPtr<Transform>>& bones);
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    Transform& GetActualRootBone() const;
    Transform& GetActualRootBoneFromAnyThread() const { return GetActualRootBone(); }

    // ---- quality, offscreen updates, bounds
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    void SetLocalAABB(const AABB& box);
    const AABB& GetStoredAABB() const { return m_AABB; }
    bool GetDirtyAABB() const { return m_DirtyAABB; }
    void GetSkinnedMeshLocalAABB(AABB& out);
    int GetBonesPerVertexCount() const;

    // ---- blend-shape weights
    // 0 for an index past the mesh's channels or the weights.
    float GetBlendShapeWeight(uint32_t index) const;
    void SetBlendShapeWeight(uint32_t index, float weight);
    size_t GetBlendShapeWeightCount() const { return m_BlendShapeWeights.size(); }
    // One past the last of the first min(channels, weights) weights above 0.0001.
    int GetValidBlendShapeWeightCount() const;

    // ---- device
    void UnloadFromGfxDevice();
    void ReloadToGfxDevice();
    VertexBuffer* GetSkinOutputBuffer() const { return m_SkinOutputBuffer; }
    const dynamic_array<uint8_t>& GetCpuSkinBuffer() const { return m_CpuSkinBuffer; }

    // ---- cloth (set and cleared by the cloth component)
    void SetCloth(Orvik::Cloth* cloth);
    Orvik::Cloth* GetCloth() const { return m_AttachedCloth; }

    // ---- skinning (SkinnedMeshSkinning.cpp)
    // Skins every listed renderer of the type; renderers (may be null)
    // receives the renderers that were skinned, in list order.
    static void UpdateAllSkinnedMeshes(UpdateType type, dynamic_array<SkinnedMeshRenderer*>* renderers);
    static void UploadCloths(const dynamic_array<SkinnedMeshRenderer*>& renderers);
    SkinMeshInfo* PrepareSkinCommon(int flags, JobBatchDispatcher* dispatcher);
    bool DoesQualifyForGPUSkinning() const;
    void SkinMesh(SkinMeshInfo* info, bool lastGpuRecord, GfxDevice& device, GeometryJobInstruction* instructions, int& count);
    bool SkinMeshImmediate();
    void EndCurrentSkinningInstance();
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void BakeMesh(Mesh& mesh);
    void UpdateClothData();
    void ReadSkinningDataForCloth(const SkinMeshInfo& info, bool first);
    bool CalculateSkinningMatrices(const Matrix4x4f& rootMatrix, Matrix4x4f* out, int count);
    CalculateSkinMatricesTask* CreateSkinMatricesTask(Matrix4x4f* output, int count, bool withBindPoses);

    // ---- poses, animator binding and bounds (SkinnedMeshBounds.cpp)
    void CreateCachedAnimatorBinding();
    void ClearCachedAnimatorBinding();
    static void AnimatorModifiedCallback(void* userData, Object* sender, int event);
    Orvik::Component* GetAnimator();
    const dynamic_array<uint16_t>& GetOptBones();
    dynamic_array<uint16_t>& GetOptBonesWritable();
    uint16_t GetRootSkeletonIndex() const { return m_RootSkeletonIndex; }
    Orvik::Component* GetBoundAnimator() const { return m_BoundAnimator; }
    int GetBindposeCount() const;
    bool CalculateAnimatedPoses(Matrix4x4f* poses, int count);
    bool CalculateBoneBasedBounds(const Matrix4x4f* poses, int count, MinMaxAABB& bounds);
    bool CalculateRootLocalSpaceBounds(MinMaxAABB& bounds);
    bool HasUsableBinding() const { return m_BoundAnimator != nullptr && !m_BoneSkeletonIndices.empty(); }

    // The renderers skinned next frame, front first.
    static List<SkinnedMeshRenderer>& GetActiveSkinnedMeshes();
    // Pushed by the player core's settings callbacks: the quality level's
    // bones per vertex, and the player setting that allows GPU skinning.
    static void SetQualityBlendWeights(int bonesPerVertex);
    // Every skinned renderer's device data, around a device's re-creation
    // (and wherever the current device is replaced).
    static void UnloadAllFromGfxDevice();
    static void ReloadAllToGfxDevice();
    static void SetGPUSkinningSetting(bool enabled);

private:
    // The root: m_RootBone when it names a loaded transform, else our own.
    Transform& GetRootTransform() const;
    void CompleteMatrixJob();
    // Whether the first stream holds Float32 positions (and normals and
    // tangents when present) inside its stride, as the kernels read them.
    bool CheckSkinnableLayout(const Mesh& mesh);
    void ReportDataFault(const std::string& message);

    JobFence m_MatrixJobFence;
    UniqueSmallID m_PendingGeometryJob;
    PPtr<Mesh> m_Mesh;
    Mesh* m_ResolvedMesh;
    dynamic_array<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    dynamic_array<uint16_t> m_BoneSkeletonIndices;
    uint16_t m_RootSkeletonIndex;
    Orvik::Component* m_BoundAnimator;
    uint32_t m_MeshShapeChannelCount;
    dynamic_array<float> m_BlendShapeWeights;
    AABB m_AABB;
    int m_Quality;
    bool m_UpdateWhenOffscreen;
    bool m_DirtyAABB;
    bool m_CameraVisible;
    bool m_SkinAtRender;
    VertexBuffer* m_SkinOutputBuffer;
    // The mode the output buffer was last specified with (-1: never).
    int m_SkinOutputBufferMode;
    dynamic_array<uint8_t> m_CpuSkinBuffer;
    uint32_t m_SourceChannels;
    Orvik::Cloth* m_AttachedCloth;
    void* m_PoseBuffer;
    ListNode<Object> m_MeshUserNode;
    ListNode<SkinnedMeshRenderer> m_ActiveListNode;
    // Data faults are reported once per mesh binding, not every frame.
    bool m_ReportedDataFault;
};
