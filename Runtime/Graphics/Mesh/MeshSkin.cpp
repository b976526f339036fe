// A mesh's skin: the bone influences, the check that their bone indices fit
// the bone count, and the per-bone bounds in bind-pose space that skinned
// renderers bound themselves with.
#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"

// The skin is replaced as a whole: count is either 0, which frees it, or exactly the vertex count.
// The data is unshared first so that other holders keep their skin, and the caches go before the
// influences they were computed from. Bone indices are not examined here; VerifyBoneIndices does
// that later.
bool Mesh::SetBoneWeights(const BoneInfluence* weights, uint32_t count)
{
    UnshareMeshData();
    ClearSkinCache();
    dynamic_array<BoneInfluence, 16>& skin = m_SharedMeshData->m_Skinning.m_Skin;
    if (count == 0)
        skin.clear_dealloc();
    else
    {
        if (count != GetVertexCount() || weights == nullptr)
        {
            ErrorOnMesh("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
            return false;
        }
        skin.assign(weights, weights + count);
        NotifyObjectUsers(kDidModifyMesh);
    }
    UpdateVertexFormat();
    return true;
}

// m_LargestBoneIndex has three states: -1 is not computed yet, -2 means some influence has a
// negative bone index, and anything from 0 up is the largest index found. All four slots count,
// even those with zero weight. An empty skin gives 0.
void Mesh::CalculateLargestBoneIndex()
{
    if (m_LargestBoneIndex != -1)
        return;
    const dynamic_array<BoneInfluence, 16>& skin = m_SharedMeshData->m_Skinning.m_Skin;
    int largest = 0;
    for (const BoneInfluence& influence : skin)
    {
        for (int k = 0; k < 4; ++k)
        {
            if (influence.boneIndex[k] < 0)
            {
                m_LargestBoneIndex = -2;
                return;
            }
            largest = std::max(largest, influence.boneIndex[k]);
        }
    }
    m_LargestBoneIndex = largest;
}

// The largest index has to be below the count: with a largest index of 3, four bones pass and
// three do not. Since an empty skin counts as 0, it still needs one bone.
bool Mesh::VerifyBoneIndices(uint32_t boneCount)
{
    CalculateLargestBoneIndex();
    return m_LargestBoneIndex != -2 && static_cast<uint32_t>(m_LargestBoneIndex) < boneCount;
}

const dynamic_array<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    const uint32_t boneCount = GetBindposeCount();
    // The size alone marks the cache as valid, so whatever changes the skin has to go through
    // ClearSkinCache. After a failure the cache is empty, and the next call with bones tries
    // again.
    if (m_BoneBoundsCache.size() == boneCount)
        return m_BoneBoundsCache;
    CalculateLargestBoneIndex();
    if (m_LargestBoneIndex == -2 || static_cast<uint32_t>(m_LargestBoneIndex) >= boneCount)
    {
        ErrorOnMesh("Bone influences index is not within the number of bones.");
        m_BoneBoundsCache.clear_dealloc();
        return m_BoneBoundsCache;
    }
    // ComputeBoneBindPoseAABB only grows boxes, so each starts from a fresh one; a bone that moves
    // no vertex keeps that starting value.
    m_BoneBoundsCache.resize_initialized(boneCount, MinMaxAABB());
    const VertexData& data = GetVertexData();
    const ChannelInfo& position = data.GetChannel(kShaderChannelVertex);
    StrideIterator<Vector3f> positions;
    // Positions in another format leave the iterator null, and the computation below then returns
    // without touching the boxes.
    if (position.format == kFormatFloat32 && position.dimension >= 3 && data.GetDataPtr() != nullptr)
        positions = StrideIterator<Vector3f>(data.GetChannelDataPtr(kShaderChannelVertex), data.GetChannelStride(kShaderChannelVertex));
    const MeshSkinningData& skinning = m_SharedMeshData->m_Skinning;
    const uint32_t vertexCount = static_cast<uint32_t>(std::min<size_t>(data.GetVertexCount(), skinning.m_Skin.size()));
    ComputeBoneBindPoseAABB(skinning.m_BindPose.data(), boneCount, positions, skinning.m_Skin.data(), vertexCount,
                            GetBlendShapeData().vertices, m_BoneBoundsCache.data());
    return m_BoneBoundsCache;
}

void Mesh::ClearSkinCache()
{
    m_BoneBoundsCache.clear_dealloc();
    // The reduced influences live in the shared data, which readers on other
    // threads may be reading: they are freed only while this mesh holds the
    // data alone. Shared, they still match the skin, which changes only after
    // the mesh has taken a copy of its own.
    if (m_SharedMeshData != nullptr && m_SharedMeshData->GetRefCount() == 1)
        m_SharedMeshData->m_Skinning.ClearReducedInfluences();
    // Back to "not computed", so that the next check scans the new influences.
    m_LargestBoneIndex = -1;
    DeleteSkinInfluenceBuffers();
}

void ComputeBoneBindPoseAABB(const Matrix4x4f* bindPoses, size_t boneCount, StrideIterator<Vector3f> positions,
                             const BoneInfluence* influences, uint32_t vertexCount, const BlendShapeVertices& blendShapeVertices,
                             MinMaxAABB* outBounds)
{
    if (positions.IsNull() || influences == nullptr)
        return;
    // Grows the box of each bone that moves vertex v with a weight above zero, after taking the
    // point into that bone's bind-pose space. The index test keeps the writes inside outBounds.
    auto extend = [&](uint32_t v, const Vector3f& point)
    {
        const BoneInfluence& influence = influences[v];
        for (int k = 0; k < 4; ++k)
        {
            const int bone = influence.boneIndex[k];
            if (influence.weight[k] > 0.0f && bone >= 0 && static_cast<size_t>(bone) < boneCount)
                outBounds[bone].Encapsulate(bindPoses[bone].MultiplyPoint3(point));
        }
    };
    if (blendShapeVertices.empty())
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
            extend(v, positions[v]);
        return;
    }
    // The lowest and highest shaped position of every vertex.
    const size_t bytes = size_t(vertexCount) * sizeof(Vector3f) * 2;
    // Room for 80 vertices: each needs a low and a high position, 24 bytes, so 80 take 1920 bytes
    // and fit, while 81 go to the heap.
    Vector3f stackSpace[2 * 80];
    Vector3f* low = nullptr;
    void* heap = nullptr;
    if (bytes <= sizeof(stackSpace))
        low = stackSpace;
    else
    {
        heap = ORVIK_MALLOC(kMemTempAlloc, bytes);
        low = static_cast<Vector3f*>(heap);
    }
    Vector3f* high = low + vertexCount;
    for (uint32_t v = 0; v < vertexCount; ++v)
        low[v] = high[v] = positions[v];
    for (const BlendShapeVertex& shaped : blendShapeVertices)
    {
        // An entry naming no vertex of the mesh is skipped.
        if (shaped.index >= vertexCount)
            continue;
        // Each entry is added to the unshaped position. For x = 1 with entries of +2 and -0.5, low
        // ends at 0.5 and high at 3.
        const Vector3f moved = positions[shaped.index] + shaped.vertex;
        high[shaped.index] = Max(high[shaped.index], moved);
        low[shaped.index] = Min(low[shaped.index], moved);
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        extend(v, low[v]);
        extend(v, high[v]);
    }
    if (heap != nullptr)
        ORVIK_FREE(kMemTempAlloc, heap);
}
