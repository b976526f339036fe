// Asset bundles made from data (a memory block through a web stream, an
// "OrvikRaw" container file mounted in place), the loads scripts make from a
// loaded bundle, and the bundle unload.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class AssetBundle;
class ArchiveFileSystemStorage;
class Object;
class OrvikWebStream;
class WWW;

// "CAB…"/"CustomAssetBundle…": the name and "/"; "BuildPlayer…": the last
// component without its extension and "/"; anything else: empty.
std::string GetAssetBundlePrefix(const std::string& fileName);
// "archive:/" followed by the prefix.
std::string GetAbsoluteAssetBundlePrefix(const std::string& fileName);
bool IsSerializedFileAssetFilePath(const std::string& path);
bool IsAssetBundleFilename(const std::string& name);
void UnloadAssetBundleFileStreams(const std::vector<std::string>& paths);

// From a finished download: null (the download's own error logged) when it
// may not be read yet, and null without a message when its data was not a web
// stream.
AssetBundle* ExtractAssetBundle(WWW& download);
// From a memory block: waits for its decompression.
AssetBundle* ExtractAssetBundle(const void* bytes, int size, bool checkCompatibility);
// From an uncompressed container file, read in place.
AssetBundle* ExtractAssetBundle(const std::string& path);
// From a decompressed web stream.
AssetBundle* ExtractAssetBundle(OrvikWebStream* stream, const std::string& name, bool checkCompatibility);
AssetBundle* InitializeAssetBundle(const std::string& name, const std::string& mainPath, ArchiveFileSystemStorage* storage,
                                   OrvikWebStream* stream, bool checkCompatibility);

// A bundle made from memory on the loading thread.
class AssetBundleCreateRequest : public PreloadManagerOperation
{
public:
    // Queued unless the block's header is incomplete (then done at once).
    // One reference for the caller.
    static AssetBundleCreateRequest* Create(const void* bytes, int size);
    ~AssetBundleCreateRequest() override;

    float GetProgress() override;
    void Perform() override;
    void IntegrateMainThread() override;

    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    // Main thread, before the bundle is made (the check runs there too).
    void DisableCompatibilityChecks() { m_CheckCompatibility = false; }

private:
    AssetBundleCreateRequest();

    OrvikWebStream* m_WebStream;
    int m_AssetBundleInstanceID;
    bool m_CheckCompatibility;
};

// Loads the objects of an asset's preload range (only the scripts when asked)
// with what the dependency bundles need for them.
void ForcePreload(AssetBundle& bundle, int preloadIndex, int preloadSize, bool onlyScripts);
// Loads by managed type: the first match of the name, or every match (every
// entry for an empty name).
Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const std::string& name, MonoClass* type);
void LoadAssetWithSubAssetFromAssetBundle(AssetBundle& bundle, const std::string& name, MonoClass* type, std::vector<Object*>& out);
Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle);
void GetAllAssetNamesFromAssetBundle(const AssetBundle& bundle, std::vector<std::string>& out);
void GetAllScenePathsFromAssetBundle(const AssetBundle& bundle, std::vector<std::string>& out);

// Removes the bundle from the registry and the bundle file system, destroys
// the bundle object, and destroys (or only cuts loose) its loaded objects.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);
// Deletes every object loaded from the file and forgets the file's objects.
void DestroyAllAtPath(const std::string& path);
void CollectWorldObjects(dynamic_array<int>& ids, bool);
void DestroyWorldObjects(const dynamic_array<int>& ids);
void DestroyWorld(bool);
