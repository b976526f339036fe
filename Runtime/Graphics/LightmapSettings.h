// The lightmap settings (class 157, manager-context slot 21): each scene's
// list of baked lightmaps that renderers address by index, its lightmap and
// GI workflow modes, its real-time GI scene mapping and GI settings. The
// stored form, what scene loading needs, the decode vectors and the lookup of
// binding records are here so far; building the records (the lightmaps'
// device IDs) and the probe queries belong to the lighting code. Main thread only.
#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/vector_map.h"

// One lightmap list entry. The texture class is not built yet, so the
// references are held untyped and stored as "PPtr<Texture2D>".
struct LightmapData
{
    PPtr<Object> m_Lightmap;
    PPtr<Object> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(m_Lightmap, "m_Lightmap", "PPtr<Texture2D>");
        transfer.TransferWithTypeString(m_IndirectLightmap, "m_IndirectLightmap", "PPtr<Texture2D>");
    }
};

// What a renderer's static lightmap index binds: the device IDs of an
// entry's two textures (0: none).
struct LightmapIDData
{
    TextureID m_Lightmap;
    TextureID m_IndirectLightmap;
};

// What a renderer's real-time lightmap index binds.
struct RealtimeLightmapIDData
{
    TextureID m_Lightmap;
    TextureID m_Directionality;
    TextureID m_Normal;
};

// A lit instance (a renderer, or one chunk of a terrain) of the real-time GI scene mapping.
struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    Vector4f dynamicLightmapSTInSystem = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    int systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemInformation
{
    unsigned int rendererIndex = 0;
    unsigned int rendererSize = 0;
    int atlasIndex = 0;
    int atlasOffsetX = 0;
    int atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemAtlasInformation
{
    int atlasSize = 0;
    Hash128 atlasHash;
    int firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct EnlightenTerrainChunksInformation
{
    int firstSystemId = 0;
    int numChunksInX = 0;
    int numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The scene's map between its lit objects and the real-time GI systems baked for it.
class EnlightenSceneMapping
{
public:
    template <class T> using List = std::vector<T, stl_allocator<T, kMemGIId>>;
    typedef vector_map<int, unsigned int, std::less<int>, stl_allocator<std::pair<int, unsigned int>, kMemGIId>> RendererIndexMap;

    // Renderer instance ID to the lowest index of a record naming it.
    void BuildRemapTables();
    // The record of a renderer, or null.
    const EnlightenRendererInformation* GetRendererInformation(int instanceID) const;

    const List<EnlightenRendererInformation>& GetRenderers() const { return m_Renderers; }
    const List<EnlightenSystemInformation>& GetSystems() const { return m_Systems; }
    const List<EnlightenSystemAtlasInformation>& GetSystemAtlases() const { return m_SystemAtlases; }
    const List<EnlightenTerrainChunksInformation>& GetTerrainChunks() const { return m_TerrainChunks; }

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    List<EnlightenRendererInformation> m_Renderers;
    List<EnlightenSystemInformation> m_Systems;
    List<EnlightenSystemAtlasInformation> m_SystemAtlases;
    List<EnlightenTerrainChunksInformation> m_TerrainChunks;

private:
    // Never stored.
    RendererIndexMap m_RendererIndexByInstanceID;
};

// The scene's GI switches and scales.
struct GISettings
{
    GISettings() { Reset(); }
    void Reset();

    float m_BounceScale;
    float m_IndirectOutputScale;
    float m_AlbedoBoost;
    float m_TemporalCoherenceThreshold;
    // Stored only; nothing reads it at run time.
    unsigned int m_EnvironmentLightingMode;
    bool m_EnableBakedLightmaps;
    bool m_EnableRealtimeLightmaps;

    static const char* GetTypeString() { return "GISettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class LightmapSettings : public LevelGameManager
{
public:
    enum GIWorkflowMode
    {
        kGIWorkflowOnDemand = 0,
        kGIWorkflowIterative = 1,
        kGIWorkflowLegacy = 2,
    };
    enum LightmapsModeLegacy
    {
        kSingleLightmapsMode = 0,
        kDualLightmapsMode = 1,
        kDirectionalLightmapsMode = 2,
    };
    typedef dynamic_array<LightmapData> Lightmaps;

    // No more than this many entries are reached by appending.
    static const int kMaxLightmaps = 254;

    LightmapSettings(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~LightmapSettings() override;

    // The current lightmaps mode 1, the GI workers' share 25 and the GI
    // settings' defaults; the other fields keep their values.
    void Reset() override;

    const Lightmaps& GetLightmaps() const { return m_Lightmaps; }
    int GetLightmapCount() const { return static_cast<int>(m_Lightmaps.size()); }
    // Replaces the list by a copy of the entries; no limit applies.
    void SetLightmaps(const Lightmaps& lightmaps);
    // Appends as many entries as fit below 254 in all; logs an error when
    // some do not fit.
    void AppendLightmaps(const Lightmaps& lightmaps);
    void ClearLightmaps();

    void SetGIWorkflowMode(GIWorkflowMode mode) { m_GIWorkflowMode = mode; }
    int GetGIWorkflowMode() const { return m_GIWorkflowMode; }
    // The legacy mode only counts in the legacy workflow; 0 otherwise.
    int GetLightmapsModeLegacy() const { return m_GIWorkflowMode == kGIWorkflowLegacy ? m_LightmapsModeLegacy : 0; }
    bool GetUseDualLightmapsInForward() const { return m_LightmapsModeLegacy == kDualLightmapsMode && m_UseDualLightmapsInForward; }

    // The binding record of a static or real-time index; an index at or past
    // the records binds the null record (all IDs 0). The records come with
    // the baked and real-time lighting; until then there are none.
    const LightmapIDData& GetLightmapIDs(UInt32 index) const
    {
        return index < m_LightmapIDs.size() ? m_LightmapIDs[index] : m_NullLightmapIDs;
    }
    const RealtimeLightmapIDData& GetRealtimeLightmapIDs(UInt32 index) const
    {
        return index < m_RealtimeLightmapIDs.size() ? m_RealtimeLightmapIDs[index] : m_NullRealtimeLightmapIDs;
    }
    // The shader decode values of the baked lightmaps (the first entry's
    // texture decides for the list) and of the real-time ones.
    Vector4f GetLightmapDecodeValues() const;
    Vector4f GetRealtimeLightmapDecodeValues() const;

    void SetLightProbes(Object* lightProbes) { m_LightProbes = PPtr<Object>(lightProbes); }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    const GISettings& GetGISettings() const { return m_GISettings; }
    GISettings& GetGISettingsMutable() { return m_GISettings; }

    int GetClassIDVirtualInternal() const override { return CLASS_LightmapSettings; }
    static int GetClassIDStatic() { return CLASS_LightmapSettings; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    SInt32 m_GIWorkflowMode;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    // A "PPtr<LightProbes>".
    PPtr<Object> m_LightProbes;
    Lightmaps m_Lightmaps;
    // The scripting bindings read and write both modes directly.
    SInt32 m_LightmapsModeLegacy;
    SInt32 m_LightmapsMode;
    bool m_UseDualLightmapsInForward;
    GISettings m_GISettings;
    SInt32 m_RuntimeCPUUsage;

private:
    dynamic_array<LightmapIDData> m_LightmapIDs;
    dynamic_array<RealtimeLightmapIDData> m_RealtimeLightmapIDs;
    LightmapIDData m_NullLightmapIDs;
    RealtimeLightmapIDData m_NullRealtimeLightmapIDs;
};

// The settings in context slot 21; they must exist.
LightmapSettings& GetLightmapSettings();
// The settings in context slot 21, or null while no scene manager exists.
LightmapSettings* GetLightmapSettingsPtr();
