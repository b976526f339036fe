// The bulk of a mesh, shared copy-on-write: vertex data, the 16-bit index
// buffer of all submeshes and the skin. Readers on other threads (jobs, the
// render thread, device uploads) hold a counted reference; the main thread
// copies the data before it changes it while the count is above 1, so no lock
// guards it. The last reference destroys it (label kMemVertexData), which the
// device's ReleaseSharedMeshData may do on the render thread.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

// Four weights, then four bone indices (32 bytes a vertex). A weight of 0
// contributes nothing.
struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];

    // Stored as "BoneInfluence": eight plain words, so arrays of them are
    // read as one block.
    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight[0], "weight[0]");
        transfer.Transfer(weight[1], "weight[1]");
        transfer.Transfer(weight[2], "weight[2]");
        transfer.Transfer(weight[3], "weight[3]");
        transfer.Transfer(boneIndex[0], "boneIndex[0]");
        transfer.Transfer(boneIndex[1], "boneIndex[1]");
        transfer.Transfer(boneIndex[2], "boneIndex[2]");
        transfer.Transfer(boneIndex[3], "boneIndex[3]");
    }
};
static_assert(sizeof(BoneInfluence) == 32, "a bone influence is 32 bytes");

// The first two influences, their weights divided by their sum.
struct TwoBoneInfluence
{
    float weight[2];
    int32_t boneIndex[2];
};
static_assert(sizeof(TwoBoneInfluence) == 16, "a two-bone influence is 16 bytes");

class MeshSkinningData
{
public:
    explicit MeshSkinningData(MemLabelId label);
    MeshSkinningData(const MeshSkinningData&) = default;
    MeshSkinningData& operator=(const MeshSkinningData&) = delete;

    // Null without a skin; 4 gives the influences, 2 and 1 the reduced forms
    // (built on the first request); other counts null.
    const void* GetSkinInfluence(int bonesPerVertex);
    // Frees the two reduced forms.
    void ClearReducedInfluences();

    // One per bone; their count is the bone count.
    dynamic_array<Matrix4x4f, 16> m_BindPose;
    // One per vertex, or empty: a mesh is skinned exactly when it is not.
    dynamic_array<BoneInfluence, 16> m_Skin;
    dynamic_array<TwoBoneInfluence, 16> m_TwoBoneInfluences;
    dynamic_array<int32_t> m_OneBoneIndices;
};

class SharedMeshData : public ThreadSharedObject
{
public:
    // The skin's arrays take the mesh's label.
    explicit SharedMeshData(MemLabelId meshLabel);
    // A copy with a count of 1 (identical vertex layouts copied as one block).
    SharedMeshData(const SharedMeshData& other);
    ~SharedMeshData() override;

    uint32_t GetIndexCount() const { return static_cast<uint32_t>(m_IndexBuffer.size() / 2); }
    const uint16_t* GetIndices() const { return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data()); }
    uint16_t* GetIndices() { return reinterpret_cast<uint16_t*>(m_IndexBuffer.data()); }

    VertexData m_VertexData;
    // The 16-bit indices of every submesh back to back, native byte order.
    dynamic_array<uint8_t, 16> m_IndexBuffer;
    MeshSkinningData m_Skinning;
};
