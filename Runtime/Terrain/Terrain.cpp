/*
 * Connects one terrain component to the TerrainData it references and draws it through a separate
 * set of ground, tree and detail renderers for each camera. Joining the manager creates the splat
 * materials and registers the game object as a user of the data; leaving undoes both and drops the
 * renderers. GetRenderer builds a camera's set on first use, and GarbageCollectRenderers or Flush
 * destroys it. Data changes arrive through callbacks installed in InitializeClass; some act at
 * once, while others collect in m_DirtyFlags until FlushDirty runs. Setters store a value first,
 * then push it to whatever materials or renderers exist, since those made later read the stored
 * fields.
 */
#include "Runtime/Terrain/Terrain.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Lightmap placement: hidden, and not driven by animation.
constexpr TransferMetaFlags kLightmapFieldFlags = TransferMetaFlags(0x800001);
// Scale in x and y, offset in z and w, so this value leaves lightmap coordinates unchanged.
const Vector4f kIdentityST(1.0f, 1.0f, 0.0f, 0.0f);

// This and the next callback are plain functions because TerrainData holds them as pointers and
// hands back a bare Component. The static_cast is unchecked, so the component passed in must
// really be a Terrain.
void OnTerrainChangedCall(Orvik::Component& terrain, int flags)
{
    static_cast<Terrain&>(terrain).OnTerrainChanged(flags);
}

void OnTreeUpdatedCall(Orvik::Component& terrain, int index)
{
    static_cast<Terrain&>(terrain).OnTreeUpdated(index);
}

// Without a time manager every call yields 0, so renderer ages then compare as equal and nothing
// expires by age.
int CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The callback carries no lightmap type, so it reaches only the non-dynamic index, type 0.
void SetLightmapIndexCall(Orvik::Component& terrain, int index)
{
    static_cast<Terrain&>(terrain).SetLightmapIndex(index, 0);
}
} // namespace

Terrain::Terrain(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Renderers(kMemTerrain)
{
    SetDefaultValues();
}

Terrain::~Terrain()
{
    // Normally gone already (MainThreadCleanup); the destructor may run on
    // the batch-delete thread, so it leaves the manager alone.
    ORVIK_DELETE(m_SplatMaterials, kMemTerrain);
    m_SplatMaterials = nullptr;
    // After MainThreadCleanup the list is already empty and this does nothing; it matters only for
    // an object destroyed without that step.
    Flush();
}

void Terrain::DestroyProxyMesh()
{
    if (m_ProxyMesh != nullptr)
        DestroySingleObject(m_ProxyMesh);
    m_ProxyMesh = nullptr;
}

void Terrain::MainThreadCleanup()
{
    // The proxy mesh is an engine object of its own, destroyed through DestroySingleObject, so it
    // goes here on the main thread and not in the destructor.
    DestroyProxyMesh();
    // Destroyed while still listed (without a deactivation first): the
    // manager forgets it here, on the main thread, before the destructor
    // runs on the batch-delete thread; the splat materials and the renderers
    // with their device buffers go with it.
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveTerrain(this);
    ORVIK_DELETE(m_SplatMaterials, kMemTerrain);
    // Cleared because the destructor deletes the same pointer again; a stale value would be freed
    // twice.
    m_SplatMaterials = nullptr;
    Flush();
    Behaviour::MainThreadCleanup();
}

// Builds a flat unit quad in the xz plane on the first call and returns that same mesh until
// DestroyProxyMesh clears it. The terrain keeps ownership, so callers must not destroy it. Heights
// and terrain size play no part in its shape.
Mesh* Terrain::GetEnlightenProxyMesh()
{
    if (m_ProxyMesh != nullptr)
        return m_ProxyMesh;
    m_ProxyMesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    m_ProxyMesh->Reset();
    m_ProxyMesh->AwakeFromLoad(kAwakeCreatedFromCode);
    m_ProxyMesh->SetHideFlags(61);
    const Vector3f positions[4] = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f),
                                   Vector3f(1.0f, 0.0f, 1.0f)};
    // Each uv equals the x and z of its vertex, so the quad covers the full 0 to 1 range once.
    const Vector2f uvs[4] = {Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f)};
    // Two triangles sharing the edge between vertices 1 and 2, listed so that both wind the same
    // way and face the same side.
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    m_ProxyMesh->SetVertices(positions, 4);
    m_ProxyMesh->SetUv(0, uvs, 4);
    m_ProxyMesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    return m_ProxyMesh;
}

// Serves the constructor as well as both reset paths. The fields are written directly and not
// through the setters, so nothing is pushed to materials or renderers from here.
void Terrain::SetDefaultValues()
{
    DestroyProxyMesh();
    m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_TerrainData = PPtr<TerrainData>();
    m_HeightmapPixelError = 5.0f;
    m_HeightmapMaximumLOD = 0;
    m_SplatMapDistance = 1000.0f;
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80.0f;
    m_DetailObjectDensity = 1.0f;
    m_CastShadows = true;
    m_DrawHeightmap = true;
    m_DrawTreesAndFoliage = true;
    m_CollectDetailPatches = true;
    m_ReflectionProbeUsage = 1;
    m_MaterialType = kBuiltInStandard;
    m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    m_LegacyShininess = 0.078125f;
    m_UseDefaultSmoothness = true;
    m_DefaultSmoothness = 0.0f;
    m_MaterialTemplate = PPtr<Material>();
    m_LightmapTilingOffset = kIdentityST;
    m_LightmapTilingOffsetDynamic = kIdentityST;
    m_LightmapIndex = kNoLightmap;
    m_LightmapIndexDynamic = kNoLightmap;
    m_DynamicUVST = kIdentityST;
    m_ChunkDynamicUVST = kIdentityST;
    m_BakeLightProbesForTrees = true;
    // An empty reference means there is no neighbour on that side.
    m_LeftNeighbor = m_RightNeighbor = m_BottomNeighbor = m_TopNeighbor = PPtr<Terrain>();
    m_EditorRenderFlags = kRenderHeightmap | kRenderTrees | kRenderDetails;
    m_DirtyFlags = 0;
}

void Terrain::Reset()
{
    SetDefaultValues();
}

void Terrain::SmartReset()
{
    SetDefaultValues();
}

template <class TransferFunction> void Terrain::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    // A remap pass only visits object references, so it works on the two members in place and
    // skips the plain values and the setters below.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_TerrainData, "m_TerrainData");
        transfer.Transfer(m_MaterialTemplate, "m_MaterialTemplate");
        return;
    }
    // Read into a local because SetTerrainData compares against the old member and must still
    // reach the old data to unregister from it. Reading straight into the member would make the
    // two equal, and the user lists and renderers would stay as they were.
    PPtr<TerrainData> data = m_TerrainData;
    transfer.Transfer(data, "m_TerrainData");
    transfer.Transfer(m_TreeDistance, "m_TreeDistance");
    transfer.Transfer(m_TreeBillboardDistance, "m_TreeBillboardDistance");
    transfer.Transfer(m_TreeCrossFadeLength, "m_TreeCrossFadeLength");
    transfer.Transfer(m_TreeMaximumFullLODCount, "m_TreeMaximumFullLODCount");
    transfer.Transfer(m_DetailObjectDistance, "m_DetailObjectDistance");
    transfer.Transfer(m_DetailObjectDensity, "m_DetailObjectDensity");
    transfer.Transfer(m_HeightmapPixelError, "m_HeightmapPixelError");
    transfer.Transfer(m_SplatMapDistance, "m_SplatMapDistance");
    transfer.Transfer(m_HeightmapMaximumLOD, "m_HeightmapMaximumLOD");
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_DrawHeightmap, "m_DrawHeightmap");
    transfer.Transfer(m_DrawTreesAndFoliage, "m_DrawTreesAndFoliage");
    // Pads after the run of one-byte flags so that the wider field that follows starts on an
    // aligned offset; the other Align calls do the same.
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_MaterialType, "m_MaterialType");
    transfer.Transfer(m_LegacySpecular, "m_LegacySpecular");
    transfer.Transfer(m_LegacyShininess, "m_LegacyShininess");
    transfer.Transfer(m_UseDefaultSmoothness, "m_UseDefaultSmoothness");
    transfer.Align();
    transfer.Transfer(m_DefaultSmoothness, "m_DefaultSmoothness");
    PPtr<Material> materialTemplate = m_MaterialTemplate;
    transfer.Transfer(materialTemplate, "m_MaterialTemplate");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kLightmapFieldFlags);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kLightmapFieldFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kLightmapFieldFlags);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", kLightmapFieldFlags);
    transfer.Transfer(m_BakeLightProbesForTrees, "m_BakeLightProbesForTrees");
    transfer.Align();
    transfer.Transfer(m_DynamicUVST, "m_DynamicUVST", kLightmapFieldFlags);
    transfer.Transfer(m_ChunkDynamicUVST, "m_ChunkDynamicUVST", kLightmapFieldFlags);
    if constexpr (TransferFunction::IsReading())
    {
        SetTerrainData(data);
        SetMaterialTemplate(materialTemplate);
        // Data of version 2 or lower takes its material type from the template: a set reference
        // gives kCustom, an empty one gives kBuiltInLegacyDiffuse. The test looks at the instance
        // ID and not at the object, so the template need not be loaded yet.
        if (transfer.IsVersionSmallerOrEqual(2))
            m_MaterialType = m_MaterialTemplate.GetInstanceID() != 0 ? kCustom : kBuiltInLegacyDiffuse;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Terrain)

Object* Terrain::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW_ALIGNED(Terrain, label, 16)(label, mode);
}

void Terrain::RegisterClass()
{
    // The base class must be known before a derived one is registered, and the order in which
    // classes register themselves is not relied on.
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_Terrain, CLASS_Behaviour, "Terrain", sizeof(Terrain), PRODUCE, false, false);
}

// Hands TerrainData a table of functions, so that it can notify terrain components without
// depending on this class.
void Terrain::InitializeClass()
{
    TerrainData::TerrainComponentCalls calls;
    calls.onTerrainChanged = OnTerrainChangedCall;
    calls.onTreeUpdated = OnTreeUpdatedCall;
    calls.setLightmapIndex = SetLightmapIndexCall;
    TerrainData::SetTerrainComponentCalls(calls);
}

void RegisterClass_Terrain()
{
    RegisterInitializeClassCallback(CLASS_Terrain, Terrain::RegisterClass, Terrain::InitializeClass, nullptr, nullptr);
}

TerrainData* Terrain::GetLoadedTerrainData() const
{
    return m_TerrainData;
}

// The materials are created only when absent, so an existing set survives a repeated call. They
// start from the current fields, which is why the setters may skip the push while m_SplatMaterials
// is null.
void Terrain::AddToManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->AddTerrain(this);
    if (m_SplatMaterials == nullptr)
        m_SplatMaterials =
            ORVIK_NEW(SplatMaterials, kMemTerrain)(m_TerrainData, GetTemplateForType(), GetDefaultShaderNames(m_MaterialType),
                                                   m_LegacySpecular, m_LegacyShininess, GetSmoothnessForMaterials());
    if (TerrainData* data = GetLoadedTerrainData())
        data->AddUser(GetGameObjectPtr());
}

void Terrain::RemoveFromManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveTerrain(this);
    // Must name the same data that AddToManager registered with. SetTerrainData keeps this true by
    // moving the registration whenever the reference changes while the terrain is listed.
    if (TerrainData* data = GetLoadedTerrainData())
        data->RemoveUser(GetGameObjectPtr());
    ORVIK_DELETE(m_SplatMaterials, kMemTerrain);
    m_SplatMaterials = nullptr;
    Flush();
}

void Terrain::SetTerrainData(PPtr<TerrainData> data)
{
    if (data == m_TerrainData)
        return;
    if (IsAddedToManager())
    {
        // GetLoadedTerrainData resolves the member, so the old user has to be removed before
        // m_TerrainData is overwritten below.
        if (TerrainData* old = GetLoadedTerrainData())
            old->RemoveUser(GetGameObjectPtr());
        if (TerrainData* loaded = data)
            loaded->AddUser(GetGameObjectPtr());
        if (m_SplatMaterials != nullptr)
            m_SplatMaterials->SetTerrainData(data);
    }
    m_TerrainData = data;
    // Existing renderers were built from the previous data, so they are dropped here and
    // GetRenderer builds new ones when a camera next asks.
    Flush();
}

// Returns the current camera's renderer set, creating it if needed, or null when there is no
// current camera, the camera's mask excludes this layer, or a new set is needed and no data is
// loaded. The pointer refers into m_Renderers, so it must not be held across a call that adds,
// compacts or clears records.
Terrain::Renderers* Terrain::GetRenderer()
{
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCameraPtr() : nullptr;
    // The mask has one bit per layer: an object on layer 8 is drawn only if bit 8, value 256, is
    // set.
    if (camera == nullptr || (camera->GetCullingMask() & (1u << GetGameObject().GetLayer())) == 0)
        return nullptr;
    const int frame = CurrentFrame();
    for (Renderers& record : m_Renderers)
    {
        if (record.camera == camera)
        {
            // Marks the set as in use; GarbageCollectRenderers measures its age from this frame.
            record.lastUsedFrame = frame;
            return &record;
        }
    }
    TerrainData* data = GetLoadedTerrainData();
    if (data == nullptr)
        return nullptr;
    const Vector3f position = GetPosition();
    Renderers record;
    record.camera = camera;
    record.terrain = ORVIK_NEW(TerrainRenderer, kMemTerrain)(GetGameObject().GetInstanceID(), m_TerrainData, position);
    record.trees = ORVIK_NEW(TreeRenderer, kMemTerrain)(data->GetTreeDatabase(), position);
    record.details = ORVIK_NEW(DetailRenderer, kMemTerrain)(m_TerrainData, position);
    record.lastUsedFrame = frame;
    // CopyLightmapIndices and CopyLightmapST only reach records already in the list, so a new one
    // has to be given the current values for both types, 0 and the dynamic 1.
    for (int type = 0; type < 2; ++type)
    {
        record.terrain->SetLightmapIndex(GetLightmapIndex(type), type);
        record.details->SetLightmapIndex(GetLightmapIndex(type), type);
        record.terrain->SetLightmapST(GetLightmapSTConsideringDynamicUVRect(type), type);
        record.details->SetLightmapST(GetLightmapSTConsideringDynamicUVRect(type), type);
    }
    m_Renderers.push_back(record);
    return &m_Renderers.back();
}

// Applies the same camera and layer test as GetRenderer but leaves lastUsedFrame alone, so looking
// a renderer up here does not keep it from being collected.
TerrainRenderer* Terrain::GetTerrainRendererDontCreate()
{
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr || (camera->GetCullingMask() & (1u << GetGameObject().GetLayer())) == 0)
        return nullptr;
    for (Renderers& record : m_Renderers)
    {
        if (record.camera == camera)
            return record.terrain;
    }
    return nullptr;
}

// Frees the three renderers but leaves the record in the list; the caller must then remove or
// overwrite it, since other loops use these pointers without a null check.
void Terrain::DestroyRenderers(Renderers& record)
{
    ORVIK_DELETE(record.trees, kMemTerrain);
    ORVIK_DELETE(record.terrain, kMemTerrain);
    ORVIK_DELETE(record.details, kMemTerrain);
    record.trees = nullptr;
    record.terrain = nullptr;
    record.details = nullptr;
}

// Drops sets whose camera is gone or that went unused for more than kRendererFrameLimit frames; an
// age equal to the limit is still kept.
void Terrain::GarbageCollectRenderers()
{
    const int frame = CurrentFrame();
    // Survivors are moved down over the gaps in order. With three records of which the second
    // expires, the third moves to slot 1 and kept ends at 2. Since kept never passes i, no record
    // is overwritten before it has been examined.
    size_t kept = 0;
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        Renderers& record = m_Renderers[i];
        if (record.camera == nullptr || frame - record.lastUsedFrame > kRendererFrameLimit)
            DestroyRenderers(record);
        else
            m_Renderers[kept++] = record;
    }
    // This only ever shortens the list, so no uninitialized record becomes visible. The cut-off
    // slots hold pointers that were either freed or moved down.
    m_Renderers.resize_uninitialized(kept);
}

void Terrain::Flush()
{
    for (Renderers& record : m_Renderers)
        DestroyRenderers(record);
    m_Renderers.clear();
}

void Terrain::OnTerrainChanged(int flags)
{
    // Detail changes are applied immediately, while the remaining flags wait for FlushDirty.
    if (flags & TerrainData::kDetailsDirty)
    {
        for (Renderers& record : m_Renderers)
            record.details->ReloadDirtyDetails();
    }
    // A full reload discards the renderers, so these flags need not be remembered: the next sets
    // are built from the current data.
    if (flags & TerrainData::kReloadAll)
        Flush();
    else
        m_DirtyFlags |= flags;
}

// Applies the changes gathered since the last call to each camera's renderers. If the data is
// gone, the renderers are flushed first and the loops below find an empty list.
void Terrain::FlushDirty()
{
    if (GetLoadedTerrainData() == nullptr)
        Flush();
    // The delayed flag refreshes only the precomputed error; the full rebuild of the ground is
    // left to kHeightsChanged.
    if (m_DirtyFlags & TerrainData::kHeightsChangedDelayed)
    {
        for (Renderers& record : m_Renderers)
            record.terrain->ReloadPrecomputedError();
    }
    // Trees stand on the ground, so a height change reloads them just as a tree change does.
    if (m_DirtyFlags & (TerrainData::kHeightsChanged | TerrainData::kTreesChanged))
    {
        for (Renderers& record : m_Renderers)
            record.trees->ReloadTrees();
    }
    if (m_DirtyFlags & TerrainData::kHeightsChanged)
    {
        for (Renderers& record : m_Renderers)
            record.details->ReloadAllDetails();
        for (Renderers& record : m_Renderers)
            record.terrain->ReloadAll();
    }
    // Runs on every call whatever the flags, so material updates do not depend on a terrain change
    // having been reported.
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->UpdateMaterials();
    m_DirtyFlags = 0;
}

void Terrain::OnTreeUpdated(int index)
{
    for (Renderers& record : m_Renderers)
        record.trees->TreeUpdated(index);
}

Vector3f Terrain::GetPosition() const
{
    return GetGameObject().GetTransform().GetPosition();
}

// Only the transform's position is applied to the heightmap's bounds; rotation and scale are
// ignored. Without data the result is a box of zero extent at that position.
AABB Terrain::GetWorldAABB() const
{
    const Vector3f position = GetPosition();
    if (TerrainData* data = GetLoadedTerrainData())
    {
        const AABB bounds = data->GetHeightmap().GetBounds();
        return AABB(bounds.GetCenter() + position, bounds.GetExtent());
    }
    return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
}

namespace
{
// The height under a world position over a heightmap placed at `position`.
float SampleHeightAt(const Heightmap& heightmap, const Vector3f& position, const Vector3f& worldPosition)
{
    const Vector3f size = heightmap.GetSize();
    // Turns the offset from the terrain's corner into a fraction of its size. With the terrain at
    // x 100, a width of 500 and a point at x 225, u is 125 / 500 = 0.25. The terrain's own y is
    // not added to the returned height.
    const float u = (worldPosition.x - position.x) / size.x;
    const float v = (worldPosition.z - position.z) / size.z;
    return heightmap.GetInterpolatedHeight(u, v);
}
} // namespace

float Terrain::SampleHeight(const Vector3f& worldPosition) const
{
    // Scripts sample many points a frame: the reference is resolved once
    // while nothing has left the instance-ID map, and a root transform's
    // position is read in place; anything else takes the full path.
    const TerrainData* data = m_SampledData;
    // The null test comes first because m_SampledTransform is set only together with loaded data.
    // An unchanged removal count means no object has left the map, so both cached pointers still
    // hold. A parented transform is sent on because its local position is not its world position.
    if (data == nullptr || m_TerrainData.GetInstanceID() != m_SampledDataID ||
        Object::GetInstanceIDMapRemovalCount() != m_SampledDataRemovals || m_SampledTransform->GetParent() != nullptr)
        return SampleHeightResolving(worldPosition);
    return SampleHeightAt(data->GetHeightmap(), m_SampledTransform->GetLocalPosition(), worldPosition);
}

__attribute__((noinline)) float Terrain::SampleHeightResolving(const Vector3f& worldPosition) const
{
    const int dataID = m_TerrainData.GetInstanceID();
    const uint32_t removals = Object::GetInstanceIDMapRemovalCount();
    TerrainData* data = m_SampledData;
    // A terrain with a parent lands here on each sample; its cache may still be valid, so only the
    // position is worked out in full then.
    if (data == nullptr || dataID != m_SampledDataID || removals != m_SampledDataRemovals)
    {
        data = GetLoadedTerrainData();
        // The pointers, ID and removal count are stored as one set, because SampleHeight checks
        // the last two to decide whether it may use the first two. A failed lookup stores null,
        // which makes the next call try again.
        m_SampledData = data;
        m_SampledTransform = data != nullptr ? &GetGameObject().GetTransform() : nullptr;
        m_SampledDataID = dataID;
        m_SampledDataRemovals = removals;
    }
    if (data == nullptr)
    {
        DebugStringToFile("Terrain has no valid TerrainData!", 0, __FILE__, __LINE__, kError, GetInstanceID());
        return 0.0f;
    }
    return SampleHeightAt(data->GetHeightmap(), m_SampledTransform->GetPosition(), worldPosition);
}

void Terrain::ApplyDelayedHeightmapModification()
{
    TerrainData* data = GetLoadedTerrainData();
    if (data == nullptr)
        return;
    dynamic_array<int> invalidPatches(kMemTempAlloc);
    data->GetHeightmap().RecomputeInvalidPatches(invalidPatches);
    // An empty list means no patch was waiting, so trees and renderers are left untouched.
    if (invalidPatches.empty())
        return;
    // The tree database is shared by all cameras and is corrected once, before the loop brings
    // each camera's ground and details up to date.
    data->GetTreeDatabase().RecalculateTreePositions();
    for (Renderers& record : m_Renderers)
    {
        record.terrain->ReloadPrecomputedError();
        record.terrain->ReloadBounds();
        record.details->ReloadAllDetails();
    }
}

void Terrain::AddTreeInstance(const TreeInstance& instance)
{
    TerrainData* data = GetLoadedTerrainData();
    if (data == nullptr)
        return;
    TreeDatabase& database = data->GetTreeDatabase();
    // Has to be read before AddTree, after which the list is no longer empty.
    const bool wasEmpty = database.GetInstances().empty();
    // With no renderers the tree is still in the database, and later renderers will pick it up
    // from there.
    if (!database.AddTree(instance) || m_Renderers.empty())
        return;
    const Vector3f position = GetPosition();
    for (Renderers& record : m_Renderers)
    {
        // The first tree replaces each tree renderer with one built from the filled database;
        // later trees are injected into the existing renderer. The injected entry is the last in
        // the database, which is the tree just added.
        if (wasEmpty)
        {
            ORVIK_DELETE(record.trees, kMemTerrain);
            record.trees = ORVIK_NEW(TreeRenderer, kMemTerrain)(database, position);
        }
        else
        {
            record.trees->InjectTree(database.GetInstances().back());
        }
    }
}

void Terrain::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    TerrainData* data = GetLoadedTerrainData();
    if (data == nullptr)
        return;
    // The result is the number of trees removed, so renderers are touched only when the database
    // really changed.
    if (data->GetTreeDatabase().RemoveTrees(position, radius, prototypeIndex) == 0)
        return;
    for (Renderers& record : m_Renderers)
        record.trees->RemoveTrees(Vector3f(position.x, position.y, 0.0f), radius, prototypeIndex);
}

void Terrain::CopyLightmapIndices()
{
    for (Renderers& record : m_Renderers)
    {
        for (int type = 0; type < 2; ++type)
        {
            record.terrain->SetLightmapIndex(GetLightmapIndex(type), type);
            record.details->SetLightmapIndex(GetLightmapIndex(type), type);
        }
    }
}

void Terrain::CopyLightmapST(int type)
{
    const Vector4f scaleOffset = GetLightmapSTConsideringDynamicUVRect(type);
    for (Renderers& record : m_Renderers)
    {
        record.terrain->SetLightmapST(scaleOffset, type);
        record.details->SetLightmapST(scaleOffset, type);
    }
}

// Type 0 is the ordinary index and any other value the dynamic one. An index of -1 means no
// lightmap and is stored silently as kNoLightmap; others outside the unsigned 16-bit range, such
// as -2 or 70000, log an error and also end as no lightmap.
void Terrain::SetLightmapIndex(int index, int type)
{
    UInt16 stored;
    if (index == -1)
    {
        stored = kNoLightmap;
    }
    else if (index >= 0 && index <= 65535)
    {
        stored = UInt16(index);
    }
    else
    {
        DebugStringToFile(Format("Lightmap index must be less than %d", 65535).c_str(), 0, __FILE__, __LINE__, kError, GetInstanceID());
        stored = kNoLightmap;
    }
    UInt16& field = type == 0 ? m_LightmapIndex : m_LightmapIndexDynamic;
    if (field == stored)
        return;
    field = stored;
    CopyLightmapIndices();
}

void Terrain::ShiftLightmapIndex(int offset)
{
    // The marker for no lightmap must not be shifted, or it would turn into a real index.
    // Otherwise index 3 with offset 2 becomes 5, and 3 with offset -4 becomes -1, which clears it.
    if (m_LightmapIndex == kNoLightmap)
        return;
    SetLightmapIndex(int(m_LightmapIndex) + offset, 0);
}

void Terrain::SetLightmapST(const Vector4f& scaleOffset, int type)
{
    Vector4f& field = type == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    if (field == scaleOffset)
        return;
    field = scaleOffset;
    // Any type other than 0 was stored in the dynamic field, so it is narrowed to 1 to match.
    CopyLightmapST(type == 0 ? 0 : 1);
}

// For the dynamic lightmap, m_DynamicUVST is applied first and the tiling offset on top of its
// result, folded into one scale and offset. With d = (0.5, 0.5, 0.25, 0) and r = (0.5, 0.5, 0.5,
// 0), the scale is 0.25 and the x offset 0.25 + 0.5 * 0.5 = 0.5.
Vector4f Terrain::GetLightmapSTConsideringDynamicUVRect(int type) const
{
    if (type == 0)
        return m_LightmapTilingOffset;
    const Vector4f& d = m_LightmapTilingOffsetDynamic;
    const Vector4f& r = m_DynamicUVST;
    return Vector4f(d.x * r.x, d.y * r.y, d.z + d.x * r.z, d.w + d.y * r.w);
}

void Terrain::UpdateTerrainRendererLightmapST(int type)
{
    CopyLightmapST(type == 0 ? 0 : 1);
}

void Terrain::SetDynamicUVST(const Vector4f& dynamicUVST, const Vector4f& chunkDynamicUVST)
{
    m_DynamicUVST = dynamicUVST;
    m_ChunkDynamicUVST = chunkDynamicUVST;
    // Type 0 does not depend on these rectangles, so only the dynamic values are pushed, without a
    // test for change.
    CopyLightmapST(1);
}

// A template set under a built-in type stays in its field but is withheld from the materials until
// the type becomes kCustom.
PPtr<Material> Terrain::GetTemplateForType() const
{
    return m_MaterialType == kCustom ? m_MaterialTemplate : PPtr<Material>();
}

// kCustom and unknown values fall to the diffuse names. The splat materials keep the returned
// pointer without copying, so it must refer to arrays that outlive them, as these global ones do.
const char* const* Terrain::GetDefaultShaderNames(int materialType)
{
    switch (materialType)
    {
    case kBuiltInStandard:
        return kStandardShaders;
    case kBuiltInLegacySpecular:
        return kSpecularShaders;
    default:
        return kDiffuseShaders;
    }
}

void Terrain::SetMaterialType(int type)
{
    if (type == m_MaterialType)
        return;
    // Assigned before the push because GetTemplateForType reads it.
    m_MaterialType = type;
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->SetTemplateMaterial(GetTemplateForType(), GetDefaultShaderNames(m_MaterialType));
}

void Terrain::SetMaterialTemplate(PPtr<Material> material)
{
    if (material == m_MaterialTemplate)
        return;
    m_MaterialTemplate = material;
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->SetTemplateMaterial(GetTemplateForType(), GetDefaultShaderNames(m_MaterialType));
}

void Terrain::SetLegacySpecular(const ColorRGBA32& color)
{
    if (color == m_LegacySpecular)
        return;
    m_LegacySpecular = color;
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->SetSpecular(m_LegacySpecular, m_LegacyShininess);
}

void Terrain::SetLegacyShininess(float value)
{
    if (value == m_LegacyShininess && !std::isnan(value))
        return;
    m_LegacyShininess = value;
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->SetSpecular(m_LegacySpecular, m_LegacyShininess);
}

void Terrain::SetUseDefaultSmoothness(bool value)
{
    if (value == m_UseDefaultSmoothness)
        return;
    m_UseDefaultSmoothness = value;
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->SetDefaultSmoothness(GetSmoothnessForMaterials());
}

void Terrain::SetDefaultSmoothness(float value)
{
    // A NaN clamps to 0.
    value = value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
    if (value == m_DefaultSmoothness)
        return;
    m_DefaultSmoothness = value;
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->SetDefaultSmoothness(GetSmoothnessForMaterials());
}

// Leaves the array untouched while the terrain has no splat materials.
void Terrain::GetMaterials(dynamic_array<Material*>& out) const
{
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->GetMaterials(out);
}

Material* Terrain::TryGetSplatBaseMaterial() const
{
    return m_SplatMaterials != nullptr ? m_SplatMaterials->GetSplatBaseMaterial() : nullptr;
}

void Terrain::SetDetailObjectDensity(float value)
{
    // Limits the density to 0 through 1, so 1.7 becomes 1 and -0.2 becomes 0; a NaN fails both
    // comparisons and also becomes 0.
    value = value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
    if (value == m_DetailObjectDensity)
        return;
    m_DetailObjectDensity = value;
    // Takes effect at once in each camera's set, without going through m_DirtyFlags.
    for (Renderers& record : m_Renderers)
        record.details->ReloadAllDetails();
}

// Only this terrain's links are written; for a link in both directions, the neighbour needs its
// own call. Note the argument order: left, top, right, bottom.
void Terrain::SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom)
{
    m_LeftNeighbor = PPtr<Terrain>(left);
    m_TopNeighbor = PPtr<Terrain>(top);
    m_RightNeighbor = PPtr<Terrain>(right);
    m_BottomNeighbor = PPtr<Terrain>(bottom);
}
