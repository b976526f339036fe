// The terrain component (class 218): places a TerrainData asset at its game
// object's position, holds the drawing settings and the lightmap placement,
// and keeps one record of renderers (terrain, tree, detail) per camera that
// draws it. While enabled in an active game object it is listed by the
// terrain manager and is a user of its data, whose change notifications it
// turns into renderer reloads. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class DetailRenderer;
class Material;
class Mesh;
class SplatMaterials;
class TerrainData;
class TerrainRenderer;
class TreeRenderer;
struct TreeInstance;

class Terrain : public Behaviour
{
public:
    enum MaterialType
    {
        kBuiltInStandard = 0,
        kBuiltInLegacyDiffuse = 1,
        kBuiltInLegacySpecular = 2,
        kCustom = 3,
    };
    enum EditorRenderFlags
    {
        kRenderHeightmap = 1,
        kRenderTrees = 2,
        kRenderDetails = 4,
    };
    enum
    {
        kNoLightmap = 0xFFFF,
        // A record not used for more frames than this goes at the next cull.
        kRendererFrameLimit = 100,
    };

    // The renderers that draw the terrain for one camera.
    struct Renderers
    {
        Camera* camera;
        TerrainRenderer* terrain;
        TreeRenderer* trees;
        DetailRenderer* details;
        int lastUsedFrame;
    };

    Terrain(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~Terrain() override;

    int GetClassIDVirtualInternal() const override { return CLASS_Terrain; }
    static int GetClassIDStatic() { return CLASS_Terrain; }
    static void RegisterClass();
    // Installs the calls through which terrain data reaches its users.
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // Version 3; stored versions 2 and lower choose the material type from
    // the template.
    DECLARE_OBJECT_SERIALIZE()

    // Destroys the proxy mesh.
    void MainThreadCleanup() override;
    void Reset() override;
    void SmartReset() override;
    void SetDefaultValues();

    void AddToManager() override;
    void RemoveFromManager() override;

    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    void SetTerrainData(PPtr<TerrainData> data);

    // The renderer record of the render manager's current camera, made on
    // demand; null without a camera, for a camera that does not see the
    // layer, and without loadable data.
    Renderers* GetRenderer();
    // The current camera's terrain renderer without making a record or
    // marking it used.
    TerrainRenderer* GetTerrainRendererDontCreate();
    const dynamic_array<Renderers>& GetRenderers() const { return m_Renderers; }
    void GarbageCollectRenderers();
    // Destroys every record.
    void Flush();
    // From the terrain data: the data's change flags.
    void OnTerrainChanged(int flags);
    void FlushDirty();
    void OnTreeUpdated(int index);

    Vector3f GetPosition() const;
    // The last position the renderers were built at (the manager's).
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    void SetLastPosition(const Vector3f& position) { m_LastPosition = position; }
    AABB GetWorldAABB() const;
    // The height under a world position relative to the terrain's position;
    // 0 with an error without loadable data.
    float SampleHeight(const Vector3f& worldPosition) const;
    void ApplyDelayedHeightmapModification();
    void AddTreeInstance(const TreeInstance& instance);
    // Position normalised over the terrain (x, z in x, y).
    void RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);

    // Type 0 static, 1 dynamic. -1 and 0 … 65535 are stored as 16 bits;
    // anything else clears the index with an error.
    void SetLightmapIndex(int index, int type = 0);
    int GetLightmapIndex(int type = 0) const { return type == 0 ? m_LightmapIndex : m_LightmapIndexDynamic; }
    // Adds the offset to a static index other than none.
    void ShiftLightmapIndex(int offset);
    void SetLightmapST(const Vector4f& scaleOffset, int type = 0);
    const Vector4f& GetLightmapST(int type = 0) const { return type == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic; }
    Vector4f GetLightmapSTConsideringDynamicUVRect(int type) const;
    void UpdateTerrainRendererLightmapST(int type);
    void SetDynamicUVST(const Vector4f& dynamicUVST, const Vector4f& chunkDynamicUVST);
    const Vector4f& GetChunkDynamicUVST() const { return m_ChunkDynamicUVST; }

    int GetMaterialType() const { return m_MaterialType; }
    void SetMaterialType(int type);
    PPtr<Material> GetMaterialTemplate() const { return m_MaterialTemplate; }
    void SetMaterialTemplate(PPtr<Material> material);
    const ColorRGBA32& GetLegacySpecular() const { return m_LegacySpecular; }
    void SetLegacySpecular(const ColorRGBA32& color);
    float GetLegacyShininess() const { return m_LegacyShininess; }
    void SetLegacyShininess(float value);
    bool GetUseDefaultSmoothness() const { return m_UseDefaultSmoothness; }
    void SetUseDefaultSmoothness(bool value);
    float GetDefaultSmoothness() const { return m_DefaultSmoothness; }
    // Clamped to 0 … 1.
    void SetDefaultSmoothness(float value);
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }
    // Clamped to 0 … 1; a change reloads every detail renderer.
    void SetDetailObjectDensity(float value);

    // In the order left, top, right, bottom; null clears a side.
    void SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
    PPtr<Terrain> GetLeftNeighbor() const { return m_LeftNeighbor; }
    PPtr<Terrain> GetTopNeighbor() const { return m_TopNeighbor; }
    PPtr<Terrain> GetRightNeighbor() const { return m_RightNeighbor; }
    PPtr<Terrain> GetBottomNeighbor() const { return m_BottomNeighbor; }

    // The pass materials and the base-map material while listed by the
    // manager (nothing / null otherwise).
    void GetMaterials(dynamic_array<Material*>& out) const;
    Material* TryGetSplatBaseMaterial() const;
    SplatMaterials* GetSplatMaterials() const { return m_SplatMaterials; }
    // Splat, add-pass and base-map shader names of a material type.
    static const char* const* GetDefaultShaderNames(int materialType);

    // A unit quad over x and z with uvs, for global illumination; made once
    // (hidden) and destroyed with the terrain or on a reset.
    Mesh* GetEnlightenProxyMesh();

    int GetEditorRenderFlags() const { return m_EditorRenderFlags; }
    void SetEditorRenderFlags(int flags) { m_EditorRenderFlags = flags; }

    // Drawing settings, stored as given.
    float m_HeightmapPixelError;
    int m_HeightmapMaximumLOD;
    float m_SplatMapDistance;
    float m_TreeDistance;
    float m_TreeBillboardDistance;
    float m_TreeCrossFadeLength;
    int m_TreeMaximumFullLODCount;
    float m_DetailObjectDistance;
    bool m_CastShadows;
    bool m_DrawHeightmap;
    bool m_DrawTreesAndFoliage;
    bool m_CollectDetailPatches;
    int m_ReflectionProbeUsage;
    bool m_BakeLightProbesForTrees;

private:
    TerrainData* GetLoadedTerrainData() const;
    // SampleHeight once the cached data or transform does not serve: resolves
    // the reference again and reads the position through the hierarchy.
    float SampleHeightResolving(const Vector3f& worldPosition) const;
    void DestroyRenderers(Renderers& record);
    void CopyLightmapIndices();
    void DestroyProxyMesh();
    void CopyLightmapST(int type);
    PPtr<Material> GetTemplateForType() const;
    float GetSmoothnessForMaterials() const { return m_UseDefaultSmoothness ? m_DefaultSmoothness : -1.0f; }

    Vector3f m_LastPosition;
    PPtr<TerrainData> m_TerrainData;
    // The data and transform SampleHeight last resolved (main thread): kept
    // while the reference names the same ID and the instance-ID map has
    // removed nothing since, so both objects are still alive at those
    // addresses (a game object's transform is only replaced by destroying it).
    mutable TerrainData* m_SampledData = nullptr;
    mutable Transform* m_SampledTransform = nullptr;
    mutable int m_SampledDataID = 0;
    mutable uint32_t m_SampledDataRemovals = 0;
    float m_DetailObjectDensity;
    int m_MaterialType;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess;
    bool m_UseDefaultSmoothness;
    float m_DefaultSmoothness;
    PPtr<Material> m_MaterialTemplate;
    SplatMaterials* m_SplatMaterials = nullptr;
    Mesh* m_ProxyMesh = nullptr;
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;
    UInt16 m_LightmapIndex;
    UInt16 m_LightmapIndexDynamic;
    Vector4f m_DynamicUVST;
    Vector4f m_ChunkDynamicUVST;
    PPtr<Terrain> m_LeftNeighbor;
    PPtr<Terrain> m_RightNeighbor;
    PPtr<Terrain> m_BottomNeighbor;
    PPtr<Terrain> m_TopNeighbor;
    int m_EditorRenderFlags;
    int m_DirtyFlags;
    dynamic_array<Renderers> m_Renderers;
};
