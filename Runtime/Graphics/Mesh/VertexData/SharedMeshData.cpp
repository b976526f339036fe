/*
 * Builds the reduced skin forms on demand and copies the whole mesh data for a writer that needs
 * its own. GetSkinInfluence keeps its results in the skinning object and rebuilds them when they
 * are empty, so code that changes m_Skin has to call ClearReducedInfluences before the next
 * request.
 */
#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"

MeshSkinningData::MeshSkinningData(MemLabelId label) : m_BindPose(label), m_Skin(label), m_TwoBoneInfluences(label), m_OneBoneIndices(label)
{
}

const void* MeshSkinningData::GetSkinInfluence(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    const size_t count = m_Skin.size();
    switch (bonesPerVertex)
    {
    case 4:
        return m_Skin.data();
    case 2:
        if (m_TwoBoneInfluences.empty())
        {
            m_TwoBoneInfluences.resize_uninitialized(count);
            for (size_t i = 0; i < count; ++i)
            {
                const BoneInfluence& in = m_Skin[i];
                // Dividing by the sum makes the two kept weights add up to 1: weights 0.5, 0.3,
                // 0.1, 0.1 give 0.625 and 0.375.
                const float sum = in.weight[0] + in.weight[1];
                TwoBoneInfluence& out = m_TwoBoneInfluences[i];
                out.weight[0] = in.weight[0] / sum;
                out.weight[1] = in.weight[1] / sum;
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return m_TwoBoneInfluences.data();
    case 1:
        if (m_OneBoneIndices.empty())
        {
            m_OneBoneIndices.resize_uninitialized(count);
            for (size_t i = 0; i < count; ++i)
                m_OneBoneIndices[i] = m_Skin[i].boneIndex[0];
        }
        return m_OneBoneIndices.data();
    default:
        return nullptr;
    }
}

void MeshSkinningData::ClearReducedInfluences()
{
    m_TwoBoneInfluences.clear_dealloc();
    m_OneBoneIndices.clear_dealloc();
}

SharedMeshData::SharedMeshData(MemLabelId meshLabel) : m_IndexBuffer(kMemVertexData), m_Skinning(meshLabel) {}

// The base is default-constructed instead of copied, so the new object does not take over the
// other's reference count.
SharedMeshData::SharedMeshData(const SharedMeshData& other)
    : ThreadSharedObject(), m_VertexData(other.m_VertexData, other.m_VertexData.GetChannelMask()), m_IndexBuffer(kMemVertexData),
      m_Skinning(other.m_Skinning)
{
    m_IndexBuffer.assign(other.m_IndexBuffer.begin(), other.m_IndexBuffer.end());
}

SharedMeshData::~SharedMeshData() {}
