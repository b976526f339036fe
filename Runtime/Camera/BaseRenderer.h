// The part of every renderer that the camera culls and draws. Only what the
// game-object bounds helpers need is here so far: the transform info with its
// two dirty flags, the bounds getters and the renderer's own refresh.
#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Utilities/LogAssert.h"

// Which of a renderer's two lightmaps: the baked one or the real-time GI one.
enum LightmapType
{
    kStaticLightmap = 0,
    kDynamicLightmap = 1,
};

struct TransformInfo
{
    UInt8 transformDirty;
    UInt8 boundsDirty;
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
};

class BaseRenderer
{
public:
    BaseRenderer()
    {
        m_TransformInfo.transformDirty = 1;
        m_TransformInfo.boundsDirty = 1;
        m_TransformInfo.worldMatrix.SetIdentity();
        m_TransformInfo.worldAABB = AABB::zero;
        m_TransformInfo.localAABB = AABB::zero;
        m_LightmapIndex[kStaticLightmap] = m_LightmapIndex[kDynamicLightmap] = kNoLightmap;
    }
    virtual ~BaseRenderer() {}

    // Recomputes the world matrix and both bounds from the transform and the geometry.
    virtual void UpdateTransformInfo() = 0;

    void GetWorldAABB(AABB& out)
    {
        RefreshTransformInfo();
        out = m_TransformInfo.worldAABB;
    }
    void GetLocalAABB(AABB& out)
    {
        RefreshTransformInfo();
        out = m_TransformInfo.localAABB;
    }

    bool IsTransformInfoDirty() const { return m_TransformInfo.transformDirty != 0 || m_TransformInfo.boundsDirty != 0; }
    void RefreshTransformInfo()
    {
        if (!IsTransformInfoDirty())
            return;
        UpdateTransformInfo();
        m_TransformInfo.transformDirty = 0;
        m_TransformInfo.boundsDirty = 0;
    }
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    TransformInfo& GetWritableTransformInfo() { return m_TransformInfo; }

    // The index into the scene's lightmap list (static) or the real-time GI
    // lightmaps (dynamic); 0xFFFF, no lightmap, reads as -1. A static 0xFFFE
    // also selects no baked lightmap and reads as it is.
    int GetLightmapIndexInt(LightmapType type) const { return m_LightmapIndex[type] == kNoLightmap ? -1 : m_LightmapIndex[type]; }
    // -1 and values past 65535 store "no lightmap"; the latter are reported.
    void SetLightmapIndexIntNoDirty(int index, LightmapType type)
    {
        if (index < -1 || index > 0xFFFF)
            ErrorStringMsg("Lightmap index must be less than %d", 0xFFFF);
        m_LightmapIndex[type] = index >= 0 && index <= 0xFFFF ? static_cast<UInt16>(index) : kNoLightmap;
    }
    // The two indices as stored: "m_LightmapIndex" and "m_LightmapIndexDynamic".
    template <class TransferFunction> void TransferLightmapIndices(TransferFunction& transfer)
    {
        const TransferMetaFlags flags = static_cast<TransferMetaFlags>(0x800001);
        transfer.Transfer(m_LightmapIndex[kStaticLightmap], "m_LightmapIndex", flags);
        transfer.Transfer(m_LightmapIndex[kDynamicLightmap], "m_LightmapIndexDynamic", flags);
    }

    static const UInt16 kNoLightmap = 0xFFFF;

protected:
    TransformInfo m_TransformInfo;
    UInt16 m_LightmapIndex[2];
};
