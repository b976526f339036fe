// The part of every renderer that the camera culls and draws. Only what the
// game-object bounds helpers need is here so far: the transform info with its
// two dirty flags, the bounds getters and the renderer's own refresh.
#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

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

protected:
    TransformInfo m_TransformInfo;
};
