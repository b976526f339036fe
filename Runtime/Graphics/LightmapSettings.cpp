/*
 * Turns a scene's serialized lightmap references into texture IDs that can be bound by index, and
 * answers light probe queries with the scene's GI scale applied. Loading, SetLightmaps,
 * AppendLightmaps and ClearLightmaps change the reference list and then call Rebuild, which
 * derives the baked ID array from it; code that edits m_Lightmaps directly has to call Rebuild
 * itself. Real-time records don't come from that list and arrive through
 * SetDynamicGILightmapTextures. The GI scene mapping likewise derives its renderer lookup table
 * from its record list, after each read.
 */
#include "Runtime/Graphics/LightmapSettings.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

// The real-time GI scene mapping.

template <class TransferFunction> void EnlightenRendererInformation::Transfer(TransferFunction& transfer)
{
    // The order and the names given here make up the stored layout, so changing either affects how
    // existing data is read.
    transfer.Transfer(renderer, "renderer");
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
    transfer.Transfer(systemId, "systemId");
    transfer.Transfer(instanceHash, "instanceHash");
}

template <class TransferFunction> void EnlightenSystemInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(rendererIndex, "rendererIndex");
    transfer.Transfer(rendererSize, "rendererSize");
    transfer.Transfer(atlasIndex, "atlasIndex");
    transfer.Transfer(atlasOffsetX, "atlasOffsetX");
    transfer.Transfer(atlasOffsetY, "atlasOffsetY");
    transfer.Transfer(inputSystemHash, "inputSystemHash");
    transfer.Transfer(radiositySystemHash, "radiositySystemHash");
}

template <class TransferFunction> void EnlightenSystemAtlasInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(atlasSize, "atlasSize");
    transfer.Transfer(atlasHash, "atlasHash");
    transfer.Transfer(firstSystemId, "firstSystemId");
}

template <class TransferFunction> void EnlightenTerrainChunksInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstSystemId, "firstSystemId");
    transfer.Transfer(numChunksInX, "numChunksInX");
    transfer.Transfer(numChunksInY, "numChunksInY");
}

template <class TransferFunction> void EnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Renderers, "m_Renderers");
    transfer.Transfer(m_Systems, "m_Systems");
    transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
    // All four lists are transferred before the table is rebuilt, since BuildRemapTables needs the
    // finished m_Renderers.
    transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
    if constexpr (TransferFunction::IsReading())
        BuildRemapTables();
}

// Has to run again after any change to m_Renderers, because the table holds positions in that
// list.
void EnlightenSceneMapping::BuildRemapTables()
{
    // Sorted once rather than inserted one by one: the lists come from data.
    RendererIndexMap::container pairs;
    pairs.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        pairs.push_back(std::make_pair(m_Renderers[i].renderer.GetInstanceID(), static_cast<unsigned int>(i)));
    // A stable sort keeps records with equal IDs in list order, and unique keeps the first of each
    // run. IDs 30, 10, 30 become (10,1), (30,0), (30,2) after sorting, and (10,1), (30,0) after
    // the erase.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Records naming the same object (the chunks of one terrain): the lowest index wins.
    pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), pairs.end());
    m_RendererIndexByInstanceID.clear();
    // Swapping the vector in bypasses the map's own insertion, so the pairs must already be sorted
    // and free of duplicates for lower_bound to work.
    m_RendererIndexByInstanceID.get_vector().swap(pairs);
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetRendererInformation(int instanceID) const
{
    auto found = m_RendererIndexByInstanceID.lower_bound(instanceID);
    // lower_bound stops at the first key not below the ID, so a miss can land on a larger key:
    // with keys 10 and 30, a search for 20 finds 30 and the comparison rejects it. The index test
    // covers a table older than a since shortened m_Renderers.
    if (found == m_RendererIndexByInstanceID.end() || found->first != instanceID || found->second >= m_Renderers.size())
        return nullptr;
    return &m_Renderers[found->second];
}

// GI settings.

void GISettings::Reset()
{
    // The constructor relies on this method for the first value of every field, as none has an
    // initializer.
    m_BounceScale = 1.0f;
    m_IndirectOutputScale = 1.0f;
    m_AlbedoBoost = 1.0f;
    m_TemporalCoherenceThreshold = 1.0f;
    m_EnvironmentLightingMode = 0;
    m_EnableBakedLightmaps = true;
    m_EnableRealtimeLightmaps = true;
}

template <class TransferFunction> void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    transfer.Align();

    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Older data had a dynamic-environment switch instead of the mode.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // Starts as true so that only a switch really read as false selects mode 1; a stored
            // true or an absent field gives 0.
            bool dynamicEnvironment = true;
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
            m_EnvironmentLightingMode = transfer.DidReadLastProperty() && !dynamicEnvironment ? 1 : 0;
        }
    }
}

// The manager.

LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_GIWorkflowMode(kGIWorkflowIterative), m_Lightmaps(kMemRenderer),
      m_LightmapsModeLegacy(kDualLightmapsMode), m_LightmapsMode(1), m_UseDualLightmapsInForward(false), m_RuntimeCPUUsage(25),
      m_LightmapIDs(kMemRenderer), m_RealtimeLightmapIDs(kMemRenderer)
{
}

// The destructor frees both binding arrays with the members.
LightmapSettings::~LightmapSettings() {}

// The lightmap list is not touched, so the binding records stay valid and no Rebuild is needed.
void LightmapSettings::Reset()
{
    LevelGameManager::Reset();
    m_LightmapsMode = 1;
    m_RuntimeCPUUsage = 25;
    m_GISettings.Reset();
}

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    LevelGameManager::AwakeFromLoad(mode);
    // The texture IDs are not serialized, so they are derived here from the references just
    // loaded.
    Rebuild();
}

void LightmapSettings::SetLightmaps(const Lightmaps& lightmaps)
{
    // Passing this object's own list skips the copy but still refreshes the records, which suits a
    // list edited in place.
    if (&lightmaps != &m_Lightmaps)
        m_Lightmaps = lightmaps;
    Rebuild();
}

void LightmapSettings::AppendLightmaps(const Lightmaps& lightmaps)
{
    const int given = static_cast<int>(lightmaps.size());
    const int current = static_cast<int>(m_Lightmaps.size());
    int appended = given;
    // Added in 64 bits so that the sum of two large counts can't overflow an int.
    if (static_cast<SInt64>(current) + given > kMaxLightmaps)
    {
        // With 250 entries and 10 given, 254 - 250 leaves room for 4, taken from the front.
        // SetLightmaps may have stored more than the limit, and then the difference is negative:
        // 300 entries give -46, raised to 0.
        appended = std::max(kMaxLightmaps - current, 0);
        ErrorStringMsg("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i lightmaps. Objects "
                       "that use lightmaps past that limit won't get proper lightmaps.",
                       given, kMaxLightmaps, appended);
    }
    // An empty input or a full list ends here, with the list and its records unchanged.
    if (appended <= 0)
        return;
    // The entries may be this list's own: copy them before the list grows.
    const Lightmaps added(lightmaps.begin(), lightmaps.begin() + appended, kMemTempAlloc);
    m_Lightmaps.insert(m_Lightmaps.end(), added.begin(), added.end());
    Rebuild();
}

void LightmapSettings::ClearLightmaps()
{
    m_Lightmaps.clear_dealloc();
    // With the list empty this also empties the baked records; the real-time ones have another
    // source and are cleared separately.
    Rebuild();
    m_RealtimeLightmapIDs.clear_dealloc();
}

namespace
{
// A lightmap reference's texture, or null when unset, missing or not a 2D texture.
Texture2D* ResolveLightmap(const PPtr<Object>& reference)
{
    // Instance ID 0 marks an unset reference, so no lookup is made for it.
    if (reference.GetInstanceID() == 0)
        return nullptr;
    return dynamic_pptr_cast<Texture2D*>(reference);
}
} // namespace

// Keeps m_LightmapIDs parallel to m_Lightmaps, so one index addresses the same entry in both. The
// IDs are copies taken now: a later change to a reference shows only after another call.
void LightmapSettings::Rebuild()
{
    m_LightmapIDs.clear_dealloc();
    m_LightmapIDs.resize_initialized(m_Lightmaps.size(), LightmapIDData());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        // Each reference falls back on its own, so an entry with just m_Lightmap set binds that
        // texture together with black. This differs from an index past the end, which gets the
        // null record.
        m_LightmapIDs[i].m_Lightmap = GetTextureIDOrBlackFallback(ResolveLightmap(m_Lightmaps[i].m_Lightmap));
        m_LightmapIDs[i].m_IndirectLightmap = GetTextureIDOrBlackFallback(ResolveLightmap(m_Lightmaps[i].m_IndirectLightmap));
    }
}

void LightmapSettings::SetDynamicGILightmapTextures(const RealtimeLightmapIDData* records, unsigned count)
{
    // The old records go before the new ones are copied, so the source must not lie in this array.
    // A null pointer or a zero count just leaves it empty.
    m_RealtimeLightmapIDs.clear_dealloc();
    if (count != 0 && records != nullptr)
        m_RealtimeLightmapIDs.assign(records, records + count);
}

TextureID GetTextureIDOrBlackFallback(Texture2D* texture)
{
    return texture != nullptr ? texture->GetTextureID() : builtintex::GetBlackTextureID();
}

// Counts each reference separately: an entry naming one texture twice retains it twice, and
// ReleaseLightmaps undoes both. References that don't resolve are skipped.
void RetainLightmaps(LightmapData& data)
{
    for (const PPtr<Object>* reference : {&data.m_Lightmap, &data.m_IndirectLightmap})
        if (Texture2D* texture = ResolveLightmap(*reference))
            texture->Retain();
}

// Resolves the references afresh, so call it before overwriting the entry, or the counts are taken
// from different textures than the ones retained.
void ReleaseLightmaps(LightmapData& data)
{
    for (const PPtr<Object>* reference : {&data.m_Lightmap, &data.m_IndirectLightmap})
        if (Texture2D* texture = ResolveLightmap(*reference))
            texture->Release();
}

// Light probes.

void LightmapSettings::SetLightProbes(LightProbes* lightProbes)
{
    // Just the instance ID is kept, with 0 for none, and GetLightProbes resolves it again on each
    // query.
    m_LightProbes.SetInstanceID(lightProbes != nullptr ? lightProbes->GetInstanceID() : 0);
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    if (m_LightProbes.GetInstanceID() == 0)
        return nullptr;
    return dynamic_pptr_cast<LightProbes*>(m_LightProbes);
}

bool LightmapSettings::AreLightProbesBaked() const
{
    const LightProbes* probes = GetLightProbes();
    // A probes object may exist and hold no probes, so its presence alone doesn't count as baked.
    return probes != nullptr && probes->GetNumProbes() > 0;
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && !probes->GetTetrahedra().empty();
}

void LightmapSettings::GetInterpolatedLightProbe(const Vector3f& position, int& tetrahedronIndex, SphericalHarmonicsL2& out) const
{
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr)
    {
        // Callers ask AreLightProbesBaked first; without probes there is no lighting.
        out.SetZero();
        // Drops the caller's cached cell, so an index from earlier probes isn't carried over to a
        // later set.
        tetrahedronIndex = -1;
        return;
    }
    Vector4f weights;
    float t = 0.0f;
    // The output scale is read at query time, so a changed setting applies from the next query.
    // The weights and t stay local; the caller gets back the cell index and the lighting.
    probes->GetInterpolatedLightProbe(position, m_GISettings.m_IndirectOutputScale, tetrahedronIndex, weights, t, out);
}

bool LightmapSettings::GetNonInterpolatedLightProbe(int probeIndex, SphericalHarmonicsL2& out) const
{
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr)
    {
        out.SetZero();
        return false;
    }
    // The cast turns a negative index into a very large one: -1 arrives as 4294967295.
    return probes->GetCombinedProbe(static_cast<unsigned int>(probeIndex), m_GISettings.m_IndirectOutputScale, out);
}

void LightmapSettings::SetEnlightenSceneMapping(const EnlightenSceneMapping& mapping)
{
    // The lookup table comes along with the lists and is not rebuilt, so a mapping filled by hand
    // needs BuildRemapTables first or its renderers won't be found.
    if (&mapping != &m_EnlightenSceneMapping)
        m_EnlightenSceneMapping = mapping;
}

GISettings& GetGISettings()
{
    return GetLightmapSettings().GetGISettingsMutable();
}

Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    const Texture* texture = nullptr;
    // Entry 0 speaks for the whole list, so all its lightmaps need the same encoding. The empty
    // test must come before the access.
    if (!m_Lightmaps.empty())
        texture = dynamic_cast<const Texture*>(static_cast<Object*>(m_Lightmaps[0].m_Lightmap));
    if (texture == nullptr)
        return GetTextureDecodeValues(kTexUsageNone, 0, 1.0f);
    // The texture's stored color space matters only when shaders work in linear space; otherwise 0
    // is passed.
    const int colorSpace = Kromel::GetShaderColorSpace() == kLinearColorSpace ? texture->GetStoredColorSpace() : 0;
    return GetTextureDecodeValues(texture->GetUsageMode(), colorSpace, 1.0f);
}

Vector4f LightmapSettings::GetRealtimeLightmapDecodeValues() const
{
    // No texture is consulted here, unlike for the baked maps. The second component is 1/2.2,
    // about 0.45, in gamma space and 1 otherwise.
    return Vector4f(5.0f, Kromel::GetShaderColorSpace() == kGammaColorSpace ? 1.0f / 2.2f : 1.0f, 0.0f, 0.0f);
}

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_GIWorkflowMode, "m_GIWorkflowMode");
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    // The member is an untyped PPtr<Object>, so the stored type name has to be given explicitly.
    transfer.TransferWithTypeString(m_LightProbes, "m_LightProbes", "PPtr<LightProbes>");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");

    // Stays false for every transfer except a safe binary read, so all others use the current
    // field names.
    bool oldModes = false;
    if constexpr (TransferFunction::IsSafeBinaryRead())
        oldModes = transfer.IsVersionSmallerOrEqual(2);
    if (oldModes)
    {
        // Version 2 and older stored the legacy mode under the current mode's name.
        transfer.Transfer(m_LightmapsModeLegacy, "m_LightmapsMode");
    }
    else
    {
        transfer.Transfer(m_LightmapsModeLegacy, "m_LightmapsModeLegacy");
        transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    }
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");

    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Runs after the fields are read in order to overrule them. Version 2 data fills the
        // legacy mode and gets 1 here; version 3 data has its stored m_LightmapsMode replaced by
        // 1; version 4 data keeps both values as read.
        if (transfer.IsVersionSmallerOrEqual(3))
            m_LightmapsMode = 1;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

Object* LightmapSettings::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(LightmapSettings, label)(label, mode);
}

void LightmapSettings::RegisterClass()
{
    // The base class is registered first if it has no type record yet, since the registration
    // below names it as the parent.
    if (Object::ClassIDToRTTI(CLASS_LevelGameManager) == nullptr)
        LevelGameManager::RegisterClass();
    Object::RegisterClass(CLASS_LightmapSettings, CLASS_LevelGameManager, "LightmapSettings", sizeof(LightmapSettings), PRODUCE, false,
                          false);
}

LightmapSettings* GetLightmapSettingsPtr()
{
    // The cast is unchecked, so this context slot must hold a LightmapSettings or null; null
    // passes through unchanged.
    return static_cast<LightmapSettings*>(GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
}

LightmapSettings& GetLightmapSettings()
{
    // Without settings there is no object to refer to, so the process stops here. Callers that may
    // run without them should use GetLightmapSettingsPtr and test the result.
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        std::abort();
    return *settings;
}

void RegisterClass_LightmapSettings()
{
    // RegisterClass is handed over as a callback and not called here.
    RegisterInitializeClassCallback(CLASS_LightmapSettings, LightmapSettings::RegisterClass, nullptr, nullptr, nullptr);
}
