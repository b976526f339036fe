// The GI scene manager: the one object that watches what feeds global
// illumination (the lights and the environment lighting), reduces it to
// content hashes each frame and hands each attached client only what changed
// since it was last told. Main thread only; nothing is written to disk.
#pragma once

#include <map>
#include <set>
#include <string>

#include "Runtime/GI/SortedHashArray.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

// A light as a client knows it: its content hash and its instance ID.
struct LightData
{
    Hash128 hash;
    int32_t instanceID = 0;
};

// The records of the geometry, instance and material steps, which this
// manager never takes.
struct GeometryData
{
    Hash128 hash;
};
struct InstanceData
{
    Hash128 hash;
};
struct MaterialData
{
    Hash128 hash;
};
struct UniqueMaterialData
{
    Hash128 hash;
};

// The steps a client asks Update for (GetCallbackFlags).
enum GISceneManagerCallbackFlags
{
    kGICallbackGeometries = 0x01,
    kGICallbackInstances = 0x02,
    kGICallbackMaterials = 0x04,
    kGICallbackLights = 0x08,
    kGICallbackEnvironment = 0x10,
    kGICallbackPreUpdate = 0x20,
    kGICallbackPostUpdate = 0x40,
};

// A client of the manager. The derived object owns its storage; there is
// no virtual destructor, so a client is never deleted through this base.
class GISceneManagerClient
{
public:
    typedef std::map<int, UniqueMaterialData, std::less<int>> UniqueMaterialMap;

    GISceneManagerClient() : m_Lights(kMemDefault) {}

    virtual int GetClientProcessingOrder() const { return 2147483647; }
    virtual int GetCallbackFlags() { return 0; }
    virtual void OnEnterPlayMode() {}
    virtual void OnLeavePlayMode() {}
    virtual void SceneLoadedEditor() {}
    virtual void SceneLoadedRuntime(const std::string& scene) { (void)scene; }
    virtual bool IsDone() const = 0;
    virtual void ClearIsDone() = 0;
    virtual bool BuildPlayerData(BuildTargetPlatform target, const std::string& folder, std::set<std::string>& files)
    {
        (void)target, (void)folder, (void)files;
        return true;
    }
    virtual void PreUpdate() {}
    virtual void UpdateGeometries(const JobArray<GeometryData, Hash128>& changes, int count) { (void)changes, (void)count; }
    virtual void UpdateInstances(const JobArray<InstanceData, Hash128>& changes, int count) { (void)changes, (void)count; }
    virtual void UpdateMaterials(const JobArray<MaterialData, MaterialData>& changes, int count) { (void)changes, (void)count; }
    // Brings m_Lights to the new set; an override must do the same.
    virtual void UpdateLights(const JobArray<LightData, LightData>& changes, int lightCount);
    // Stores the hash; an override must end by doing the same.
    virtual void UpdateEnvironmentLighting(const Hash128& hash) { m_EnvironmentHash = hash; }
    virtual void OnGeometriesUpToDate() {}
    virtual void OnInstancesUpToDate() {}
    // The lightmapping mask of the lights this client is told about.
    virtual int GetLightsTypeFilter() const { return 3; }
    virtual void PostUpdate() {}
    virtual void ComputeMaterialHashes(UniqueMaterialMap& materials) const { (void)materials; }
    virtual void AbortJobs() {}
    // Back to the state of a new client: every light and the environment
    // come as new at the next update.
    virtual void Clear();
    virtual void GetHashes(dynamic_array<Hash128>& hashes) const { (void)hashes; }
    // -1: no lightmap type.
    virtual int GetLightmapType() const { return -1; }
    virtual void InvalidateMaterialHashes() {}
    virtual Hash128 ComputeHashForEnvironmentLighting() const;
    virtual bool GetActive() const { return true; }

    SortedHashArray<LightData> m_Lights;
    Hash128 m_EnvironmentHash;

protected:
    ~GISceneManagerClient() = default;
};

typedef dynamic_array<GISceneManagerClient*> GIClientList;

class GISceneManager
{
public:
    GISceneManager();

    // Creates the manager: forwarders in the first free entries of the
    // play-mode lists and in the player loop's slot, then the global.
    static void InitializeClass();
    // Frees the manager; the forwarders stay and then do nothing.
    static void CleanupClass();
    static bool IsAvailable();
    static GISceneManager* Get();

    void AttachRuntime(GISceneManagerClient* client);
    void AttachEditor(GISceneManagerClient* client);
    void DetachRuntime(GISceneManagerClient* client);
    void DetachEditor(GISceneManagerClient* client);

    void Update();
    void SceneLoadedRuntime(const std::string& scene);
    void SceneLoadedEditor();
    void OnEnterPlayMode();
    void OnLeavePlayMode();
    void ManageGIWorkflowMode();
    void Clear();
    void AbortJobs();
    void ClearIsDone();
    bool IsDone() const;
    int GetCurrentLightmapType() const;

    const GIClientList& GetClients() const { return m_Clients; }
    int GetCurrentGIWorkflowMode() const { return m_CurrentGIWorkflowMode; }

    GIClientList m_Clients;
    int m_CurrentGIWorkflowMode = 0;

private:
    // Refreshes the workflow mode; false when the legacy workflow is on or
    // there are no clients.
    bool PassesWorkflowGate();
};

extern GISceneManager* gGISceneManager;

// The client sort's "less": a null client is never less, and greater than
// any other.
bool SortByProcessingOrder(const GISceneManagerClient* a, const GISceneManagerClient* b);

namespace gi
{
void PreUpdate(const GIClientList& clients);
void UpdateLights(const GIClientList& clients);
void UpdateEnvironmentLighting(const GIClientList& clients);
void PostUpdate(const GIClientList& clients);
} // namespace gi
