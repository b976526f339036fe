// Skinned mesh renderers. The class (137) is still a row of the placeholder
// table; none exist yet, so the per-frame skinning pass has nothing to do.
// What the blend-shape animation binding uses of it is here: the mesh, the
// weight per blend-shape channel, and the class initialisation that registers
// the binding.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"

class SkinnedMeshRenderer : public Orvik::Component
{
public:
    enum UpdateType
    {
        kUpdateCloth = 0,
        kUpdateNonCloth = 1
    };

    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
        : Orvik::Component(label, mode), m_Mesh(nullptr), m_BlendShapeWeights(label), m_MeshShapeChannelCount(0)
    {
    }
    static int GetClassIDStatic() { return CLASS_SkinnedMeshRenderer; }
    int GetClassIDVirtualInternal() const override { return CLASS_SkinnedMeshRenderer; }

    // Skins every visible skinned mesh (the list null: all of them).
    static void UpdateAllSkinnedMeshes(UpdateType type, void* list)
    {
        (void)type;
        (void)list;
    }

    static void InitializeClass() { InitializeBlendShapeAnimationBindingInterface(); }
    static void CleanupClass() { CleanupBlendShapeAnimationBindingInterface(); }

    Mesh* GetMesh() const { return m_Mesh; }
    void SetMesh(Mesh* mesh)
    {
        m_Mesh = mesh;
        m_MeshShapeChannelCount = mesh != nullptr ? static_cast<uint32_t>(mesh->GetBlendShapeChannelCount()) : 0;
    }

    // 0 for an index past the mesh's channels or the weights.
    float GetBlendShapeWeight(uint32_t index) const
    {
        return index < m_MeshShapeChannelCount && index < m_BlendShapeWeights.size() ? m_BlendShapeWeights[index] : 0.0f;
    }
    void SetBlendShapeWeight(uint32_t index, float weight)
    {
        if (index >= m_MeshShapeChannelCount)
        {
            ErrorString(Format("Array index (%d) is out of bounds (size=%d)", static_cast<int>(index),
                               static_cast<int>(m_BlendShapeWeights.size())));
            return;
        }
        if (index >= m_BlendShapeWeights.size())
            m_BlendShapeWeights.resize_initialized(m_MeshShapeChannelCount, 0.0f);
        m_BlendShapeWeights[index] = weight;
    }
    size_t GetBlendShapeWeightCount() const { return m_BlendShapeWeights.size(); }

private:
    Mesh* m_Mesh;
    dynamic_array<float> m_BlendShapeWeights;
    uint32_t m_MeshShapeChannelCount;
};
