/*
 * Gives a renderer its starting state and keeps lightmap indices within their 16-bit field.
 */
#include "Runtime/Camera/BaseRenderer.h"

BaseRenderer::BaseRenderer(RendererType type)
    : m_RendererType(static_cast<UInt8>(type)), m_CastShadows(kShadowCastingOn), m_ReceiveShadows(true), m_IsVisibleInScene(false),
      m_ReflectionProbeUsage(0), m_TransformDirty(true), m_BoundsDirty(true), m_CustomProperties(nullptr), m_SortingKey(0x80008000u),
      m_LightProbeUsage(0), m_LightProbeCellIndex(-1)
{
    for (int i = 0; i < 2; ++i)
    {
        // Scale 1 and offset 0 leave lightmap coordinates unchanged.
        m_LightmapST[i] = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        m_LightmapIndex[i] = kNoLightmap;
    }
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.worldAABB = AABB::zero;
    m_TransformInfo.localAABB = AABB::zero;
    m_TransformInfo.transformType = kTransformNoScale;
}

BaseRenderer::~BaseRenderer() {}

void BaseRenderer::RenderMultiple(const RenderMultipleMeshData&, const ChannelAssigns&) {}

// Index -1 clears the slot silently. Other values outside 16 bits clear it and log an error;
// 70000, for example, would otherwise be cut to 4464 by the cast. The type indexes a two-entry
// array unchecked.
void BaseRenderer::SetLightmapIndexIntNoDirty(int index, LightmapType type)
{
    if (index == -1)
        m_LightmapIndex[type] = kNoLightmap;
    else if (index >= 0 && index <= 0xFFFF)
        m_LightmapIndex[type] = static_cast<UInt16>(index);
    else
    {
        m_LightmapIndex[type] = kNoLightmap;
        ErrorStringMsg("Lightmap index must be less than %d", 0xFFFF);
    }
}
