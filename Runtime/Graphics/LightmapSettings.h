// The lightmap settings (class 157, manager-context slot 21): each scene's
// list of baked lightmaps that renderers address by index, with the device
// IDs of their textures ready for binding, its lightmap and GI workflow
// modes, its real-time GI scene mapping and GI settings, and the scene's
// light probes with the queries that go through them. Main thread only.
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

class BaseRenderer;
class LightProbes;
class Texture2D;
struct SphericalHarmonicsL2;
struct Vector3f;

// One lightmap list entry: the references are held untyped and stored as
// "PPtr<Texture2D>".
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
    // The record's hashes, or the zero hash for a miss.
    Hash128 GetInstanceHash(int instanceID) const;
    Hash128 GetInputSystemHash(int instanceID) const;
    Hash128 GetRadiosityHashForRenderer(const Object* renderer) const;

    // A system's first instance record and its record count; null and 0 for
    // an index out of range or a range that leaves the records.
    const EnlightenRendererInformation* GetRenderersBegin(int systemIndex) const;
    int GetRenderersSize(int systemIndex) const;
    // The atlas a system names, or null.
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;

    // Linear scans of the systems in order; the first match wins.
    int GetSystemIdFromInputSystemHash(const Hash128& hash) const;
    const EnlightenSystemInformation* GetEnlightenSystemForInputSystemHash(const Hash128& hash) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlasForInputSystemHash(const Hash128& hash) const;
    bool RadiositySystemExists(const Hash128& hash) const;
    void GetRadiositySystemHashes(dynamic_array<Hash128>& out) const;

    // Terrains split into chunk systems: linear scans of the chunk records.
    bool GetTerrainMainChunkSystemId(int& systemId, int terrainInstanceID, int* numChunksInX, int* numChunksInY) const;
    Hash128 GetTerrainInstanceHash(int terrainInstanceID) const;
    bool GetTerrainNumChunks(int& numChunksInX, int& numChunksInY, const Hash128& inputSystemHash) const;
    // The scale-offset of the chunk whose system has that hash inside the
    // terrain's lightmap; false (out unchanged) when none does.
    bool GetTerrainChunkUVST(Vector4f& out, int terrainInstanceID, const Hash128& inputSystemHash) const;

    // A renderer's real-time lightmap scale-offset inside its system's atlas.
    static Vector4f GetDynamicLightmapSTInSystem(const BaseRenderer* renderer, const EnlightenRendererInformation& record);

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
    // The system a record names, or null.
    const EnlightenSystemInformation* GetSystem(int systemId) const;
    // The chunk record's main system when the chunk belongs to the terrain.
    bool ChunkBelongsToTerrain(const EnlightenTerrainChunksInformation& chunk, int terrainInstanceID) const;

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
    // Empties the list and both binding arrays.
    void ClearLightmaps();
    // The binding records of the list: each entry's texture IDs, the black
    // texture for a reference that is unset or does not resolve.
    void Rebuild();

    // The real-time GI runtime's records, one per system atlas (copied).
    void SetDynamicGILightmapTextures(const RealtimeLightmapIDData* records, unsigned count);
    int GetLightmapIDCount() const { return static_cast<int>(m_LightmapIDs.size()); }
    int GetRealtimeLightmapIDCount() const { return static_cast<int>(m_RealtimeLightmapIDs.size()); }

    void SetGIWorkflowMode(GIWorkflowMode mode) { m_GIWorkflowMode = mode; }
    int GetGIWorkflowMode() const { return m_GIWorkflowMode; }
    // The legacy mode only counts in the legacy workflow; 0 otherwise.
    int GetLightmapsModeLegacy() const { return m_GIWorkflowMode == kGIWorkflowLegacy ? m_LightmapsModeLegacy : 0; }
    bool GetUseDualLightmapsInForward() const { return m_LightmapsModeLegacy == kDualLightmapsMode && m_UseDualLightmapsInForward; }

    // The binding record of a static or real-time index; an index at or past
    // the records binds the null record (all IDs 0).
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

    void SetLightProbes(LightProbes* lightProbes);
    // The scene's probes (loaded on demand), or null when unset, missing or
    // of another class.
    LightProbes* GetLightProbes() const;
    bool AreLightProbesBaked() const;
    bool HasLightProbeTetrahedra() const;
    // Probe lighting at a point from the caller's cached cell (updated), and
    // of one probe; zero lighting without probes.
    void GetInterpolatedLightProbe(const Vector3f& position, int& tetrahedronIndex, SphericalHarmonicsL2& out) const;
    bool GetNonInterpolatedLightProbe(int probeIndex, SphericalHarmonicsL2& out) const;

    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    // Copies the lists and the renderer table as they are.
    void SetEnlightenSceneMapping(const EnlightenSceneMapping& mapping);
    const GISettings& GetGISettings() const { return m_GISettings; }
    GISettings& GetGISettingsMutable() { return m_GISettings; }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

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

// Keep or let go of an entry's textures (a release to zero destroys one).
void RetainLightmaps(LightmapData& data);
void ReleaseLightmaps(LightmapData& data);
// The texture's device ID, or the built-in black texture's for null.
TextureID GetTextureIDOrBlackFallback(Texture2D* texture);
// The scene's GI settings; the lightmap settings must exist.
GISettings& GetGISettings();

// The settings in context slot 21; they must exist.
LightmapSettings& GetLightmapSettings();
// The settings in context slot 21, or null while no scene manager exists.
LightmapSettings* GetLightmapSettingsPtr();
