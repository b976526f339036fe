// The mesh asset (class 43): vertex data in up to four streams, one 16-bit
// index buffer cut into submeshes, bind poses and bone influences, blend
// shapes, bounds, and the device buffers made from them. The bulk data is a
// reference-counted SharedMeshData shared copy-on-write with readers on other
// threads: every change on the main thread first gives the mesh its own copy
// while the data is shared. Uploads and bounds are lazy: edits set pending or
// dirty flags, and the work happens at the next draw request.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/IntermediateUsers.h"
#include "Runtime/Graphics/Mesh/CollisionMeshData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

class IndexBuffer;
class MeshVertexFormat;
class MessageIdentifier;
class SafeBinaryRead;
class VertexBuffer;
class VertexDeclaration;

// One range of the index buffer.
struct SubMesh
{
    GfxPrimitiveType topology = kPrimitiveTriangles;
    // Byte offset of the first index (twice its position).
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t vertexBias = 0;
    // The vertices the indices use.
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    // Where the upload placed the triangle-list copy of a strip or quad list.
    uint32_t convertedFirstByte = 0;
    uint32_t convertedIndexCount = 0;
    AABB localAABB = AABB(Vector3f::zero, Vector3f::zero);

    // Stored as "SubMesh" version 2 (version 1: a strip flag in place of
    // the topology); defined in MeshTransfer.cpp.
    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
typedef dynamic_array<SubMesh> SubMeshContainer;

// What drawing code receives of an uploaded mesh.
struct MeshBuffers
{
    IndexBuffer* indexBufferHandle = nullptr;
    int streamCount = 0;
    VertexStreamSource streams[kMaxVertexStreams];
    VertexDeclaration* declaration = nullptr;
};

// Appends triangle-list copies of the strip and quad submeshes to the indices
// and records where. A submesh whose indices do not lie wholly inside the
// array gets an empty range and one error naming the mesh.
void ConvertSubMeshesToTriangles(SubMeshContainer& submeshes, dynamic_array<uint16_t>& indices, const char* meshName = "");

// Per-bone boxes in bind-pose space: every vertex position (and, with blend
// shapes, its lowest and highest shaped position) through the bind pose of
// each bone with a weight above 0. Shape entries naming no vertex are skipped.
void ComputeBoneBindPoseAABB(const Matrix4x4f* bindPoses, size_t boneCount, StrideIterator<Vector3f> positions,
                             const BoneInfluence* influences, uint32_t vertexCount, const BlendShapeVertices& blendShapeVertices,
                             MinMaxAABB* outBounds);

class Mesh : public NamedObject
{
    // The stored form (MeshTransfer.cpp). A reader checks what it read once:
    // a mesh whose data would index past its own arrays is loaded empty.
    DECLARE_OBJECT_SERIALIZE()

public:
    // The device buffers of an uploaded mesh.
    struct UploadedData
    {
        struct Stream
        {
            VertexBuffer* buffer = nullptr;
            uint32_t stride = 0;
        };
        UploadedData() {}
        ~UploadedData() { Unload(); }
        UploadedData(const UploadedData&) = delete;
        UploadedData& operator=(const UploadedData&) = delete;

        void Unload();
        void UnloadIndexBuffer();
        void UnloadVertexStream(int stream);
        size_t GetRuntimeMemorySize() const;

        IndexBuffer* deviceIndexBuffer = nullptr;
        Stream vertexStreams[kMaxVertexStreams];
    };

    Mesh(MemLabelId label, ObjectCreationMode mode);
    ~Mesh() override;

    static int GetClassIDStatic() { return CLASS_Mesh; }
    int GetClassIDVirtualInternal() const override { return CLASS_Mesh; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // Scripts may read and write the data only while the mesh is readable.
    bool CanAccessFromScript() const { return m_IsReadable; }
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }
    uint32_t GetMeshID() const { return m_MeshID; }
    // The stored compression level (0-3) and the hashes of the bone names.
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    int GetInstanceOwnerID() const { return m_InstanceOwnerID; }

    // ---- shared data
    // One more reference for a reader; it gives it back through the device's
    // ReleaseSharedMeshData.
    SharedMeshData* AcquireSharedMeshData() const;
    // Gives the mesh its own copy while others hold the data.
    void UnshareMeshData();
    const SharedMeshData& GetSharedMeshData() const { return *m_SharedMeshData; }
    // For writers that have unshared first.
    SharedMeshData& GetWritableSharedMeshData() { return *m_SharedMeshData; }
    const VertexData& GetVertexData() const { return m_SharedMeshData->m_VertexData; }
    VertexData& GetWritableVertexData() { return m_SharedMeshData->m_VertexData; }
    uint32_t GetVertexCount() const { return m_SharedMeshData->m_VertexData.GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return m_SharedMeshData->m_VertexData.GetChannelMask(); }

    // ---- vertex layout
    void ResizeVertices(uint32_t vertexCount, uint32_t channels);
    void ResizeVertices(uint32_t vertexCount, uint32_t channels, uint32_t reformatChannels, const VertexChannelsLayout& channelsLayout);
    void ResizeVertices(uint32_t vertexCount, uint32_t channels, uint32_t reformatChannels, const VertexChannelsLayout& channelsLayout,
                        const VertexStreamsLayout& streamsLayout);
    // The hot/cold split for skinned or shaped meshes; otherwise the current
    // streams, with every channel not in streams 1-3 in stream 0.
    VertexStreamsLayout CalculateStreamsLayout() const;
    void CreateDefaultFormatChannel(ShaderChannel channel);
    void CreateCustomFormatChannel(ShaderChannel channel, VertexChannelFormat format, uint8_t dimension);
    void RemoveChannel(ShaderChannel channel);
    void InitChannelsToDefaultValues(uint32_t firstVertex, uint32_t vertexCount, uint32_t channels);
    // Marks uploads pending and tells the users (code that writes the vertex
    // data directly calls it afterwards).
    void SetChannelsDirty(uint32_t channels, bool indicesChanged);

    // ---- submeshes and indices
    const SubMeshContainer& GetSubMeshes() const { return m_SubMeshes; }
    SubMeshContainer& GetWritableSubMeshes() { return m_SubMeshes; }
    uint32_t GetSubMeshCount() const { return static_cast<uint32_t>(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(uint32_t index) const { return m_SubMeshes[index]; }
    // The submesh's first index, or null when its first byte is outside the
    // index buffer.
    uint16_t* GetSubMeshBuffer16(int submesh);
    const uint16_t* GetSubMeshBuffer16(int submesh) const;
    // The submesh's indices when it has some and all of them lie inside the
    // index buffer; else null (for indices outside, with one error naming the
    // mesh and the reader).
    const uint16_t* GetSubMeshIndicesChecked(int submesh, const char* reader) const;
    uint32_t GetTotalIndexCount() const { return m_SharedMeshData->GetIndexCount(); }
    void ByteSwapIndices();
    // False when an index is not below vertexCount (indices null: the mesh's own).
    bool ValidateVertexCount(uint32_t vertexCount, const uint16_t* indices, size_t count) const;
    uint32_t GetTopologyMask() const;
    bool HasTopology(GfxPrimitiveType topology) const;
    // Every submesh uses at most 300 vertices.
    bool IsSuitableSizeForDynamicBatching() const;

    void Clear(bool keepVertexLayout);

    // ---- users
    // Components that reference the mesh link a node naming themselves; they
    // unlink it themselves.
    void AddObjectUser(ListNode<Object>& node) { m_ObjectUsers.push_back(node); }
    void NotifyObjectUsers(const MessageIdentifier& message);
    IntermediateUsers& GetIntermediateUsers() { return m_IntermediateUsers; }
    bool HasObjectUsers() const { return !m_ObjectUsers.empty(); }

    // ---- blend shapes
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes != nullptr ? m_Shapes->data : NoBlendShapes(); }
    // One more reference to the blend shapes for a reader on another thread,
    // which gives it back with Release(kMemGeometry); null when the mesh has
    // none.
    SharedBlendShapeData* AcquireSharedBlendShapeData() const;
    // Data this mesh holds alone (a copy when a reader still holds them).
    BlendShapeData& GetWritableBlendShapeData();
    // One past the largest vertex a blend-shape entry names, 0 without
    // entries, UINT32_MAX when a channel or frame names records outside the
    // data. Skinning compares it with the vertex count, which edits may
    // lower below it. Cached until the blend shapes are written.
    uint32_t GetBlendShapeVertexLimit() const;
    int GetBlendShapeChannelCount() const { return static_cast<int>(GetBlendShapeData().channels.size()); }
    void SwapBlendShapeData(const BlendShapeData& data);

    // ---- physics
    PhysicsModuleMesh* GetSharedPxMesh() { return m_CollisionData.GetSharedNxMesh(*this); }
    PhysicsModuleMesh* GetSharedPxConvexMesh() { return m_CollisionData.GetSharedNxConvexMesh(*this); }
    CollisionMeshData& GetCollisionMeshData() { return m_CollisionData; }

    // ---- device buffers
    MeshBuffers GetMeshBuffers(uint32_t wantedChannels, Mesh* additionalMesh = nullptr);
    DrawBuffersRange GetSubMeshDrawBuffersRange(int submesh, bool tessellationActive) const;
    void GetVertexBufferData(VertexBufferData& out) const;
    // Uploads whatever is pending.
    void CreateMesh();
    void UploadMeshData(bool markNoLongerReadable);
    void MarkDynamic() { m_UploadBufferMode = kGfxBufferModeDynamic; }
    void SetUploadBufferLabel(GfxBufferLabel label) { m_UploadBufferLabel = static_cast<uint8_t>(label); }
    void UnloadFromGfxDevice();
    void ReloadToGfxDevice();
    void CheckIfBuffersLost() {}
    void UpdateVertexFormat();
    void SwizzleVertexColorsIfNeeded(bool modifyData);
    void UnswizzleVertexColors(bool modifyData);
    VertexBuffer* QueryGpuSkinSourceBuffer(int bonesPerVertex);
    void InvalidateGpuSkinSourceBuffers();
    const UploadedData& GetUploadedData() const { return m_DeviceBuffers; }
    MeshVertexFormat* GetUploadedFormat() const { return m_UploadedFormat; }
    bool IsVertexUploadPending() const { return m_VertexUploadPending; }
    bool IsIndexUploadPending() const { return m_IndexUploadPending; }
    bool GetColorsInDeviceOrder() const { return m_ColorsInDeviceOrder; }

    // ---- skin
    bool SetBoneWeights(const BoneInfluence* weights, uint32_t count);
    const void* GetSkinInfluence(int bonesPerVertex) { return m_SharedMeshData->m_Skinning.GetSkinInfluence(bonesPerVertex); }
    bool HasBoneWeights() const { return !m_SharedMeshData->m_Skinning.m_Skin.empty(); }
    uint32_t GetBindposeCount() const { return static_cast<uint32_t>(m_SharedMeshData->m_Skinning.m_BindPose.size()); }
    // False with a negative bone index, else whether the largest is below boneCount.
    bool VerifyBoneIndices(uint32_t boneCount);
    const dynamic_array<MinMaxAABB>& GetCachedBonesBounds();
    void ClearSkinCache();

    // ---- bounds, extraction, copies
    void RecalculateBounds();
    void RecalculateSubmeshBounds(int submesh);
    void RecalculateBoundsInternal();
    void RecalculateSubmeshBoundsInternal(int submesh);
    void UpdateSubMeshVertexRange(int submesh);
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void SetLocalAABB(const AABB& box) { m_LocalAABB = box; }

    void ExtractVertexArray(Vector3f* out) const;
    void ExtractNormalArray(Vector3f* out) const;
    void ExtractTangentArray(Vector4f* out) const;
    void ExtractUvArray(int set, float* out, int dimension) const;
    void ExtractColorArray(ColorRGBA32* out) const;
    void ExtractColorArray(ColorRGBAf* out) const;

    // Bakes source through the matrix into this mesh (text meshes).
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    // The per-owner instance a mesh filter hands out when its mesh is written.
    static Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner);
    // The channel itself when present, else the nearest lower texture
    // coordinate set present; -1 when none or not a texture coordinate.
    int GetPreferredTexCoordChannel(int channel) const;

    // ---- editing (MeshEditing.cpp): checks log an error and leave the
    // geometry as it was; channel setters take a null array or a count of 0
    // as "remove the channel".
    enum SetIndicesFlags
    {
        kSetIndicesSource16Bit = 1,
        kSetIndicesMarkCollisionChanged = 4,
        // Size the submesh's range only; the caller writes the indices.
        kSetIndicesSizeOnly = 8,
        // Submesh 0 spans the whole mesh (range and bounds without a scan).
        kSetIndicesWholeMesh = 16,
        kSetIndicesKeepBounds = 32
    };
    enum AppendTrianglesResult
    {
        kAppendTrianglesSubMeshOutOfRange,
        kAppendTrianglesCannotConvert,
        kAppendTrianglesDone
    };
    void SetVertices(const Vector3f* vertices, size_t count);
    void SetNormals(const Vector3f* normals, size_t count);
    void SetTangents(const Vector4f* tangents, size_t count);
    void SetColors(const ColorRGBA32* colors, size_t count);
    void SetColors(const ColorRGBAf* colors, size_t count);
    void SetUv(int set, const Vector2f* uvs, size_t count);
    void SetUv(int set, const float* uvs, int dimension, size_t count);
    bool SetVertexData(const void* data, size_t elementSize, size_t count, size_t destOffset, int stream);
    bool GetVertexData(void* dest, size_t elementSize, size_t count, int stream) const;
    bool SetIndices(const uint32_t* indices, uint32_t count, uint32_t submesh, GfxPrimitiveType topology);
    bool SetIndices(const uint16_t* indices, uint32_t count, uint32_t submesh, GfxPrimitiveType topology);
    bool SetIndicesComplex(const void* data, uint32_t count, uint32_t submesh, GfxPrimitiveType topology, int flags);
    // Unchecked: resizes the submesh's range, moves the later submeshes, and
    // copies the indices unless kSetIndicesSizeOnly.
    void SetIndexData(uint32_t submesh, uint32_t count, const void* data, GfxPrimitiveType topology, int flags);
    bool GetIndices(dynamic_array<uint32_t>& out, uint32_t submesh) const;
    void GetTriangles(dynamic_array<uint32_t>& out) const;
    bool GetTriangles(dynamic_array<uint32_t>& out, uint32_t submesh) const;
    bool AppendTriangles(dynamic_array<uint32_t>& out, uint32_t submesh) const;
    static AppendTrianglesResult AppendTriangles(dynamic_array<uint32_t>& out, uint32_t submesh, const SubMeshContainer& submeshes,
                                                 const SharedMeshData& data);
    // Three indices of one triangle of the triangle list of all submeshes.
    bool ExtractTriangle(uint32_t triangle, uint32_t* out) const;
    void SetSubMeshCount(uint32_t count, bool recalculateBoundsOnGrow = true);
    uint32_t GetPrimitiveCount() const;
    uint32_t CalculateTriangleCount() const;
    void SetBindposes(const Matrix4x4f* poses, int count);
    void SetBounds(const AABB& box);
    void SetBounds(uint32_t submesh, const AABB& box);
    void RecalculateNormals();
    void RebuildCollisionTriangles();
    dynamic_array<uint32_t>& GetWritableBoneNameHashes() { return m_BoneNameHashes; }
    void SetColorsInDeviceOrder(bool deviceOrder) { m_ColorsInDeviceOrder = deviceOrder; }

    static UniqueIDGenerator& GetMeshIDGenerator();

private:
    // Loading: the first check the data just read fails (null when none),
    // emptying the mesh after one, and the vertex arrays of older records.
    const char* FindLoadFault() const;
    void LoadEmpty(const char* check);
    void ReadLegacyVertexArrays(SafeBinaryRead& transfer);

    // An error with this mesh as its context.
    void ErrorOnMesh(const std::string& message) const;
    void ExtractChannel(ShaderChannel channel, void* out, ChannelFormatDimension format) const;
    void CalculateLargestBoneIndex();
    void DeleteSkinInfluenceBuffers();
    void SwapColorBytes();
    bool GetSubMeshIndexRange(const SubMesh& submesh, uint32_t index, const char* reader) const;
    // Gives a channel this format unless it has it (editing).
    void EnsureChannelFormat(ShaderChannel channel, VertexChannelFormat format, uint8_t dimension);
    void NotifyBoundsChanged();
    // The blend shapes' part of the stored form.
    template <class TransferFunction> void TransferBlendShapes(TransferFunction& transfer);
    // The two forms of the geometry in the record.
    template <class TransferFunction> void TransferUncompressedGeometry(TransferFunction& transfer, const char*& fault);
    template <class TransferFunction> void TransferCompressedGeometry(TransferFunction& transfer);
    // The blend shapes of a mesh that has none (m_Shapes null).
    static const BlendShapeData& NoBlendShapes();
    // Drops this mesh's reference: it has no blend shapes after.
    void ReleaseBlendShapes();

    SharedMeshData* m_SharedMeshData;
    uint8_t m_MeshCompression;
    bool m_IsReadable;
    bool m_KeepVertices;
    bool m_KeepIndices;
    uint32_t m_MeshID;
    int m_MeshUsageFlags;
    SubMeshContainer m_SubMeshes;
    // Null while the mesh has no blend shapes (most meshes).
    SharedBlendShapeData* m_Shapes;
    mutable uint32_t m_BlendShapeVertexLimit = 0;
    mutable bool m_BlendShapeVertexLimitValid = false;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash;
    dynamic_array<MinMaxAABB> m_BoneBoundsCache;
    VertexBuffer* m_SkinInfluenceBuffers[3];
    int m_LargestBoneIndex;
    AABB m_LocalAABB;
    CollisionMeshData m_CollisionData;
    List<Object> m_ObjectUsers;
    IntermediateUsers m_IntermediateUsers;
    int m_InstanceOwnerID;
    UploadedData m_DeviceBuffers;
    MeshVertexFormat* m_UploadedFormat;
    bool m_VertexUploadPending;
    bool m_IndexUploadPending;
    uint8_t m_UploadBufferMode;
    uint8_t m_UploadBufferLabel;
    bool m_ColorsInDeviceOrder;
};
