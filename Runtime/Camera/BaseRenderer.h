// The part of everything a camera culls and draws: the renderer components
// (Renderer, where it is the second base beside the component) and the
// intermediate renderers. The scene registry holds BaseRenderer pointers in its
// nodes, culling copies their transform info, the render loops ask them for
// materials, layers, lightmaps and sorting data and tell them to draw.
//
// Culling jobs read the transform info and the sorting and lighting fields while
// the main thread leaves them alone; UpdateTransformInfo and the dirty flags are
// main-thread only.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/LogAssert.h"

class ChannelAssigns;
class Material;
class MaterialPropertyBlock;
class Transform;
struct RenderMultipleMeshData;

// Which of a renderer's two lightmaps: the baked one or the real-time GI one.
enum LightmapType
{
    kStaticLightmap = 0,
    kDynamicLightmap = 1,
};

// The kind of a renderer. The renderer components number their own kinds;
// intermediate renderers are 10.
enum RendererType
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererBillboard = 9,
    kRendererIntermediate = 10,
};

// Shadow-casting modes: off and on (the renderer components add theirs).
enum ShadowCastingMode
{
    kShadowCastingOff = 0,
    kShadowCastingOn = 1,
};

// What culling copies whole into each visible node.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    // ComputeTransformType of the world matrix.
    TransformType transformType;
};

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type);
    // Nothing to release.
    virtual ~BaseRenderer();

    // Draws one sub-set with the pass already applied.
    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    virtual bool AllowsBatching() const { return false; }
    // Draws all instances of a batch; nothing in the base.
    virtual void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels);
    virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
    virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Material> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual UInt32 GetMeshIDSmall() const { return 0; }
    virtual int GetDistanceSortPriority() const { return 0; }
    // Refreshes the transform info: world matrix, transform type, world and local bounds.
    virtual void UpdateTransformInfo() = 0;

    // Both refresh the transform info first when either dirty flag is set.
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
    // UpdateTransformInfo when either dirty flag is set, then both are cleared.
    void RefreshTransformInfo()
    {
        if (!IsTransformInfoDirty())
            return;
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    bool IsTransformInfoDirty() const { return m_TransformDirty || m_BoundsDirty; }
    void SetTransformDirty() { m_TransformDirty = true; }
    void SetBoundsDirty() { m_BoundsDirty = true; }
    // Both flags cleared without a refresh (renderers whose info is fixed once).
    void ClearTransformInfoDirty()
    {
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    TransformInfo& GetWritableTransformInfo() { return m_TransformInfo; }

    // The index into the scene's lightmap list (static) or the real-time GI
    // lightmaps (dynamic); 0xFFFF, no lightmap, reads as -1. A static 0xFFFE
    // also selects no baked lightmap and reads as it is.
    int GetLightmapIndexInt(LightmapType type) const { return m_LightmapIndex[type] == kNoLightmap ? -1 : m_LightmapIndex[type]; }
    UInt16 GetLightmapIndex(LightmapType type) const { return m_LightmapIndex[type]; }
    // -1 stores 0xFFFF; values past 65535 (or below -1) store 0xFFFF and are reported.
    void SetLightmapIndexIntNoDirty(int index, LightmapType type);
    const Vector4f& GetLightmapST(LightmapType type) const { return m_LightmapST[type]; }
    void SetLightmapSTNoDirty(const Vector4f& scaleOffset, LightmapType type) { m_LightmapST[type] = scaleOffset; }
    // The two indices as stored: "m_LightmapIndex" and "m_LightmapIndexDynamic".
    template <class TransferFunction> void TransferLightmapIndices(TransferFunction& transfer)
    {
        const TransferMetaFlags flags = static_cast<TransferMetaFlags>(0x800001);
        transfer.Transfer(m_LightmapIndex[kStaticLightmap], "m_LightmapIndex", flags);
        transfer.Transfer(m_LightmapIndex[kDynamicLightmap], "m_LightmapIndexDynamic", flags);
    }

    RendererType GetRendererType() const { return static_cast<RendererType>(m_RendererType); }
    int GetShadowCastingMode() const { return m_CastShadows; }
    void SetShadowCastingMode(int mode) { m_CastShadows = static_cast<UInt8>(mode); }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }
    int GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    void SetReflectionProbeUsage(int usage) { m_ReflectionProbeUsage = usage; }
    MaterialPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
    void SetCustomProperties(MaterialPropertyBlock* properties) { m_CustomProperties = properties; }

    // Low 16 bits: the sorting order plus 0x8000; high 16 bits: the sorting
    // layer value with its top bit flipped. Layer value 0, order 0 is 0x80008000.
    UInt32 GetSortingKey() const { return m_SortingKey; }
    void SetSortingLayerAndOrder(SInt16 layerValue, SInt16 order)
    {
        m_SortingKey = (static_cast<UInt32>(static_cast<UInt16>(layerValue) ^ 0x8000u) << 16) |
                       static_cast<UInt16>(static_cast<UInt16>(order) + 0x8000u);
    }

    // 0 off, 1 interpolate probes, 2 one probe directly.
    int GetLightProbeUsage() const { return m_LightProbeUsage; }
    void SetLightProbeUsage(int usage) { m_LightProbeUsage = usage; }
    // The cached start cell of the light-probe search (the probe in mode 2).
    int& GetLightProbeCellIndex() { return m_LightProbeCellIndex; }
    const PPtr<Transform>& GetProbeAnchor() const { return m_ProbeAnchor; }
    void SetProbeAnchor(const PPtr<Transform>& anchor) { m_ProbeAnchor = anchor; }

    static const UInt16 kNoLightmap = 0xFFFF;

protected:
    Vector4f m_LightmapST[2];
    UInt16 m_LightmapIndex[2];
    UInt8 m_RendererType;
    UInt8 m_CastShadows;
    bool m_ReceiveShadows;
    bool m_IsVisibleInScene;
    int m_ReflectionProbeUsage;
    bool m_TransformDirty;
    bool m_BoundsDirty;
    TransformInfo m_TransformInfo;
    MaterialPropertyBlock* m_CustomProperties;
    UInt32 m_SortingKey;
    int m_LightProbeUsage;
    int m_LightProbeCellIndex;
    PPtr<Transform> m_ProbeAnchor;
};
