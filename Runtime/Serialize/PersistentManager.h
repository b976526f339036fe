// The persistent manager knows which objects live in which serialized file.
// It names every file by a stream index, opens files lazily, translates
// between instance IDs and (stream index, local ID) pairs in both directions,
// and reads objects: singly on the main thread when a reference is
// dereferenced, or in bulk on the loading thread, handing them to the main
// thread through the activation queue.
//
// Locks, always taken in this order: the manager mutex (streams, files, maps,
// the remapper), the integration mutex (the activation queue), the
// object-creation lock. The memory-stream-set mutex is taken last and alone.
#pragma once

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/vector_map.h"

class Object;
class SerializedFile;
class TypeTree;
class AwakeFromLoadQueue;
class TimeSliceAwakeFromLoadQueue;

enum UnpersistMode
{
    kDontDestroyFromFile = 0,
    kDestroyFromFile = 1,
};

struct StreamNameSpace
{
    // Null while the file is closed.
    SerializedFile* stream = nullptr;
    SInt64 highestID = 0;
    // Created on first use; objects listed here are never produced again.
    dynamic_array<SInt64>* destroyedObjects = nullptr;
    // The file was refused when it was opened (a corrupt header or type
    // tree): it is not opened again, nor its error logged again, at later
    // lookups, until the stream is unloaded or loaded explicitly.
    bool refused = false;

    bool IsDestroyed(SInt64 localID) const;
};

// One object of the activation queue: read (or to be read) on the loading
// thread and waiting to be integrated on the main thread.
struct ThreadedAwakeData
{
    int instanceID = 0;
    const TypeTree* oldType = nullptr;
    Object* object = nullptr;
    bool safeLoaded = false;
    // Read and woken with AwakeFromLoadThreaded.
    bool completedThreadAwake = false;
    // A read has begun or is requested.
    bool loadStarted = false;
};

// The caller's progress record of a bulk load.
struct LoadProgress
{
    typedef void ObjectLoadedCallback(Object& object, void* userData);

    float* progress = nullptr;
    float scale = 1.0f;
    float totalItems = 0.0f;
    float currentItem = 0.0f;
    ObjectLoadedCallback* callback = nullptr;
    void* userData = nullptr;

    LoadProgress() = default;
    LoadProgress(float* output, float progressScale, float total, ObjectLoadedCallback* loaded = nullptr, void* data = nullptr)
        : progress(output), scale(progressScale), totalItems(total), callback(loaded), userData(data)
    {
    }

    void ItemProcessed();
    void ObjectLoaded(Object& object)
    {
        if (callback != nullptr)
            callback(object, userData);
    }
};

class PersistentManager
{
public:
    typedef std::set<int, std::less<int>, stl_allocator<int, kMemSerializationId>> InstanceIDSet;
    typedef void InOrderDeleteCallbackFunction(const InstanceIDSet& instanceIDs, bool safeToUnloadAssets);

    PersistentManager(int cacheCount);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // Stream index of the file, or -1 (created when asked). Manager mutex held.
    virtual int InsertFileIdentifierInternal(const FileIdentifier& file, bool create) = 0;
    virtual int InsertPathNameInternal(const std::string& path, bool create) = 0;
    virtual std::string PathIDToPathNameInternal(int pathID) = 0;
    // Only the path is set.
    virtual FileIdentifier PathIDToFileIdentifierInternal(int pathID) = 0;

    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }

    // ---- Streams and paths

    // Opens the stream's file when it is closed (manager mutex held).
    StreamNameSpace& GetStreamNameSpaceInternal(int pathID);
    StreamNameSpace* GetStreamNameSpaceInternal(const std::string& path);
    SerializedFile* GetSerializedFileInternal(int pathID);
    SerializedFile* GetSerializedFileInternal(const std::string& path);

    // Opens a file held inside an archive or bundle under a stream name.
    bool LoadFileStream(const std::string& streamName, const std::string& filePath, TransferInstructionFlags options, SInt32 readOffset = 0,
                        SInt32 readEnd = -1);
    bool IsStreamLoaded(const std::string& path);
    bool HasMemoryOrCachedSerializedFile(const std::string& path);

    // An empty target removes the remap; an existing remap stays unchanged.
    void SetPathRemap(const std::string& from, const std::string& to);
    std::string RemapToAbsolutePath(const std::string& path);

    // Instance-ID pairs survive unloading: a reopened file keeps its IDs.
    void UnloadStream(const std::string& path, bool dropDestroyedIDs = false);
    void UnloadNonDirtyStreams();
    void UnloadStreams();
    void UnloadMemoryStreams();
    void ResetHighestFileIDAtPath(const std::string& path);

    static void RegisterInOrderDeleteCallback(InOrderDeleteCallbackFunction* callback);

    // Binds a script component the reader just produced to its script: the
    // object with scriptInstanceID, or null when it is not loaded (nor being
    // loaded). The scripting host installs it with its classes; without it a
    // script component stays unbound.
    typedef void ProducedScriptComponentCallback(Object& component, int scriptInstanceID, Object* script);
    static void SetProducedScriptComponentCallback(ProducedScriptComponentCallback* callback);

    // ---- Identity

    int GetInstanceIDFromPathAndFileID(const std::string& path, SInt64 localID);
    int SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier);
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier);
    SInt64 GetLocalFileID(int instanceID);
    std::string GetPathName(int instanceID);
    int GetClassIDFromPathAndFileID(const std::string& path, SInt64 localID);
    int GetSerializedClassID(int instanceID);
    bool IsObjectAvailable(int instanceID);
    bool IsObjectAvailableDontCheckActualFile(int instanceID);
    void GetAllFileIDs(const std::string& path, dynamic_array<SInt64>& localIDs);
    void GetAllFileIDsAndClassIDsFromPath(const std::string& path, dynamic_array<SInt64>& localIDs, dynamic_array<int>& classIDs);
    void GetInstanceIDsAtPath(const std::string& path, std::set<int>* instanceIDs);
    void GetInstanceIDsAtPath(const std::string& path, std::vector<int>* instanceIDs);
    int CountInstanceIDsAtPath(const std::string& path);
    void GetLoadedInstanceIDsAtPath(const std::string& path, std::set<int>* instanceIDs);

    // Translations used by reference transfers; the caller holds the manager
    // mutex and has set the active stream.
    void LocalSerializedObjectIdentifierToInstanceIDInternal(int activeNameSpace, const LocalSerializedObjectIdentifier& local,
                                                             int& instanceID);
    void LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& local, int& instanceID);
    void InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID, LocalSerializedObjectIdentifier& local);
    int GlobalToLocalSerializedFileIndexInternal(const SerializedObjectIdentifier& identifier);

    // Stream 0: the stream being read; 1: the stream references are written for.
    void SetActiveNameSpace(int pathID, int which) { m_ActiveNameSpace[which] = pathID; }
    void ClearActiveNameSpace(int which) { m_ActiveNameSpace[which] = -1; }
    int GetActiveNameSpace(int which) const { return m_ActiveNameSpace[which]; }

    // ---- Forgetting objects

    void MakeObjectUnpersistent(int instanceID, UnpersistMode mode);
    bool RemoveObjectsFromPath(const std::string& path);
    void DestroyFromFileInternal(int instanceID);

    // The global managers keep IDs below 10000.
    void DoneLoadingManagers();

    // ---- Reading and integration

    // Main thread: the loaded and woken object, or null.
    Object* ReadObject(int instanceID, AwakeFromLoadMode awakeMode = kAwakeDefault);
    // Any thread: the object read into the activation queue.
    Object* ReadObjectThreaded(int instanceID);
    // The object shell for an ID, without reading it.
    Object* PreallocateObjectThreaded(int instanceID);
    void LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress& progress);
    // 0 when the file was read, 1 when it could not be opened (or its IDs do
    // not fit). With the scene flag the objects get one contiguous ID range
    // and stay non-persistent.
    int LoadFileCompletelyThreaded(const std::string& path, SInt64* localIDs, int* instanceIDs, int count, bool sceneLoad,
                                   LoadProgress& progress);
    // The whole file, read and integrated at once.
    int LoadFileCompletely(const std::string& path);
    // Zeroes the IDs already loaded (in memory or in the activation queue).
    void CheckInstanceIDsLoaded(int* instanceIDs, int count);

    // Entered holding the integration mutex; releases it before waking.
    Object* IntegrateObjectAndUnlockIntegrationMutexInternal(int instanceID);
    void ExtractAwakeFromLoadQueue(AwakeFromLoadQueue& queue);
    // Stops once loading is cancelled: the rest stays in the activation queue.
    // With `assetsOnDemand` the assets moved (the queue's asset bucket) stay
    // reachable: until the queue is woken or forgotten, dereferencing one
    // takes it out of the queue, registers and wakes it, as for an object
    // still in the activation queue (a scene's time-sliced materials refer to
    // its packages and shaders before the scene wakes).
    void ExtractAwakeFromLoadQueue(const int* instanceIDs, int count, AwakeFromLoadQueue& queue, bool assetsOnDemand = false);
    // Before the queue is woken, registered by its owner or deleted.
    void ForgetAssetsOnDemand(const AwakeFromLoadQueue& queue);
    void ExtractTimeSliceAwakeFromLoadQueue(TimeSliceAwakeFromLoadQueue& queue);
    void LoadAndIntegrateAllPreallocatedObjects();
    void IntegrateAllThreadedObjects();
    void LoadRemainingPreallocatedObjectsInternal();

    Object* GetPartiallyLoadedObject(int instanceID);
    Object* GetFromActivationQueue(int instanceID);
    bool HasThreadedObjectsToIntegrate();
    // Deletes every object of the activation queue: read (or preallocated)
    // on a loading thread and never integrated, as what an abandoned load
    // leaves is.
    void DeleteThreadedObjectsNeverIntegrated();
    bool HasPreallocatedObjects();

    bool ReloadFromDisk(Object* object);

    Mutex& GetIntegrationMutex() { return m_IntegrationMutex; }
    // Bulk loads (whole files and lists) read nothing more once set;
    // nothing clears it.
    void CancelLoading() { m_CancelLoading.store(true, std::memory_order_release); }
    bool IsLoadingCancelled() const { return m_CancelLoading.load(std::memory_order_acquire); }

    // For tests and the benchmark.
    Remapper& GetRemapper() { return *m_Remapper; }

protected:
    // Appends an empty stream (name space and both maps) for a new path.
    void AddStream();

private:
    typedef vector_map<int, int, std::less<int>, stl_allocator<std::pair<int, int>, kMemSerializationId>> IndexMap;
    struct CompareStringInsensitive
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    typedef vector_map<std::string, std::string, CompareStringInsensitive,
                       stl_allocator<std::pair<std::string, std::string>, kMemSerializationId>>
        PathRemap;
    typedef google::dense_hash_map<int, ThreadedAwakeData, InstanceIDRunHashFunctor<4>, std::equal_to<int>,
                                   stl_allocator<std::pair<const int, ThreadedAwakeData>, kMemSerializationId>>
        ActivationQueue;

    void PostLoadStreamNameSpace(StreamNameSpace& nameSpace, int pathID);
    bool IsExternalReferenceAllowed(const std::string& path);
    SerializedFile* GetSerializedFileInternalIfObjectAvailable(int pathID, SInt64 localID);
    // The open file holding the object of an instance ID, with its identifier;
    // null when the ID names no stored object that is still available.
    SerializedFile* GetSerializedFileOfObjectInternal(int instanceID, SerializedObjectIdentifier& identifier);
    void ReleaseStreamInternal(int pathID);
    void RemoveFromMemoryStreamSet(const std::string& path);

    Object* ProduceObjectInternal(SerializedFile& file, const SerializedObjectIdentifier& identifier, int instanceID,
                                  ObjectCreationMode mode);
    // Where an activation-queue entry was left: valid while the queue's
    // generation stays the same (no entry inserted or erased, no resize or
    // reset since), so the loading thread completes the entry it made
    // without looking it up again.
    struct ActivationQueueSlot
    {
        ThreadedAwakeData* data = nullptr;
        UInt32 generation = 0;
    };
    // The entry's object, or null when it could not be produced; `slot`
    // receives where the entry stands.
    Object* CreateThreadActivationQueueEntry(SerializedFile& file, const SerializedObjectIdentifier& identifier, int instanceID,
                                             bool loadStarted, ActivationQueueSlot* slot = nullptr);
    // Reads the object into the entry and completes it; manager mutex held.
    void ReadAndActivateObjectThreaded(Object& object, const SerializedObjectIdentifier& identifier, SerializedFile& file,
                                       bool isPersistent, const ActivationQueueSlot* slot = nullptr);
    // The entry of the ID (the slot's when still valid), or null; integration mutex held.
    ThreadedAwakeData* FindActivationQueueEntry(int instanceID, const ActivationQueueSlot* slot);
    void CheckInstanceIDsLoadedInActivationQueue(int* instanceIDs, int count);
    static void InitializeActivationQueue(ActivationQueue& queue);
    void ResetActivationQueue();
    void ReserveActivationQueue(int count);

    dynamic_array<StreamNameSpace> m_Streams;
    dynamic_array<IndexMap> m_GlobalToLocalNameSpace;
    dynamic_array<IndexMap> m_LocalToGlobalNameSpace;
    Remapper* m_Remapper;
    PathRemap m_Remap;
    int m_CacheCount;
    int m_ActiveNameSpace[2];
    std::set<std::string> m_MemoryStreams;

    Mutex m_Mutex;
    Mutex m_IntegrationMutex;
    Mutex m_MemoryStreamsMutex;

    ActivationQueue m_ThreadedObjectActivationQueue;
    struct AssetOnDemand
    {
        Object* object;
        AwakeFromLoadQueue* queue;
    };
    // Guarded by the integration mutex.
    vector_map<int, AssetOnDemand, std::less<int>, stl_allocator<std::pair<int, AssetOnDemand>, kMemSerializationId>> m_AssetsOnDemand;
    // Changes whenever activation-queue entries may have moved or gone (an
    // entry inserted, erased, the table resized or replaced); guarded by the
    // integration mutex.
    UInt32 m_ActivationQueueGeneration;
    std::atomic<bool> m_CancelLoading;
};

// Creates the player's manager (cache count 2) and makes it the global one.
void InitPathNamePersistentManager();
void CleanupPersistentManager();
PersistentManager& GetPersistentManager();
// Null while no persistent manager exists.
PersistentManager* GetPersistentManagerPtr();

enum
{
    kStreamNameSpaceRead = 0,
    kStreamNameSpaceWrite = 1,
};
