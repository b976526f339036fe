// The reading side of the persistent manager: producing objects for file
// entries, reading them on the main thread or the loading thread, and handing
// them over to the main thread through the activation queue.
#include <algorithm>

#include <atomic>

#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The or-ed flags have to be cast back to the enum type. Each object woken or queued for waking in
// the code below gets this mode, whichever thread read it.
const AwakeFromLoadMode kAwakeLoaded = static_cast<AwakeFromLoadMode>(kAwakeLoadedFromDisk | kAwakeLoadedThreaded);

const char* const kRecursiveSerializationError =
    "Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors of C# classes may not load "
    "objects either eg. VavadeVOREreveri.TextContent should be moved to OnEnable. See stacktrace.)";

// Atomic because it can be set while another thread is producing objects. Null means no callback
// is made.
std::atomic<PersistentManager::ProducedScriptComponentCallback*> s_ProducedScriptComponent{nullptr};
} // namespace

void PersistentManager::SetProducedScriptComponentCallback(ProducedScriptComponentCallback* callback)
{
    // The release store pairs with the acquire load in ProduceObjectInternal: what the setting
    // thread wrote before this call is visible to the thread that runs the callback.
    s_ProducedScriptComponent.store(callback, std::memory_order_release);
}

// Creates the bare object for a file entry without reading its data; ReadAndActivateObjectThreaded
// fills it in later. Returns null if the file has no entry for the local ID or the class cannot be
// produced. The object is not registered here, so until integration it is reached through the
// activation queue.
Object* PersistentManager::ProduceObjectInternal(SerializedFile& file, const SerializedObjectIdentifier& identifier, int instanceID,
                                                 ObjectCreationMode mode)
{
    SInt32 classID = 0;
    LocalSerializedObjectIdentifier scriptReference;
    MemLabelId label = kMemBaseObject;
    if (!file.GetProduceData(identifier.localIdentifierInFile, classID, scriptReference, label))
        return nullptr;

    Object* object = Object::Produce(classID, instanceID, label, mode);
    if (object == nullptr)
    {
        ErrorString("Could not produce class with ID " + std::to_string(classID));
        return nullptr;
    }

    // A local ID of 0 means the entry names no script, so the lookup and the callback are both
    // skipped.
    if (scriptReference.localIdentifierInFile != 0 && object->IsDerivedFrom(CLASS_ZeruVizorozud))
    {
        int scriptInstanceID = 0;
        LocalSerializedObjectIdentifierToInstanceIDInternal(identifier.serializedFileIndex, scriptReference, scriptInstanceID);
        Object* script = nullptr;
        {
            // The queue is searched before the registered objects, because a script loaded in the
            // same batch may still be waiting for integration. CreateThreadActivationQueueEntry
            // already holds this mutex when it gets here, so the mutex has to be re-entrant.
            Mutex::AutoLock lock(m_IntegrationMutex);
            ActivationQueue::const_iterator found = m_ThreadedObjectActivationQueue.find(scriptInstanceID);
            if (found != m_ThreadedObjectActivationQueue.end())
                script = found->second.object;
        }
        if (script == nullptr || !script->IsDerivedFrom(CLASS_MonoScript))
            script = Object::IDToPointer(scriptInstanceID);

        // The pointer is loaded once into a local, so a callback cleared between the test and the
        // call cannot lead to a call through null. The callback gets the script's instance ID even
        // when no script object was found; the last argument is then null.
        if (ProducedScriptComponentCallback* callback = s_ProducedScriptComponent.load(std::memory_order_acquire))
            callback(*object, scriptInstanceID, script != nullptr && script->IsDerivedFrom(CLASS_MonoScript) ? script : nullptr);
    }
    return object;
}

// Returns the queued object for an instance ID, producing it if there is no entry yet, so one ID
// never gets two objects in the queue. With loadStarted false the entry is only a preallocation,
// which LoadRemainingPreallocatedObjectsInternal reads later. The optional slot remembers where
// the entry lies, to spare the caller a second lookup.
Object* PersistentManager::CreateThreadActivationQueueEntry(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                                                            int instanceID, bool loadStarted, ActivationQueueSlot* slot)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    // One probe finds the entry or makes room for it; an empty entry stands
    // in while the object is produced (under this mutex, so no other thread
    // sees it).
    // An insertion may rehash the table, even to the same bucket count
    // (dropping deleted entries): every new entry starts a new generation.
    std::pair<ActivationQueue::iterator, bool> inserted =
        m_ThreadedObjectActivationQueue.insert(ActivationQueue::value_type(instanceID, ThreadedAwakeData()));
    if (inserted.second)
        ++m_ActivationQueueGeneration;
    ThreadedAwakeData* data = &inserted.first->second;
    if (!inserted.second)
    {
        // The flag is only ever raised here. A later preallocation passing false must not reset
        // it, or an object already being read would be collected and read again.
        if (loadStarted)
            data->loadStarted = true;
        if (slot != nullptr)
        {
            slot->data = data;
            slot->generation = m_ActivationQueueGeneration;
        }
        return data->object;
    }

    // Producing an object can run the script callback, and this mutex can be re-entered on the
    // same thread, so the queue may change meanwhile. If the generation moved, the data pointer
    // may point into a table that has been replaced, and the entry is looked up again.
    const UInt32 generation = m_ActivationQueueGeneration;
    Object* object = ProduceObjectInternal(file, identifier, instanceID, kCreateOnLoadingThread);
    if (generation != m_ActivationQueueGeneration)
        data = FindActivationQueueEntry(instanceID, nullptr);
    if (object == nullptr)
    {
        if (data != nullptr)
        {
            // The placeholder must not stay behind without an object: the extraction methods
            // dereference the object of each entry they take.
            m_ThreadedObjectActivationQueue.erase(instanceID);
            ++m_ActivationQueueGeneration;
        }
        return nullptr;
    }
    if (data == nullptr)
    {
        // Taken out of the queue while the object was produced.
        data = &m_ThreadedObjectActivationQueue[instanceID];
        ++m_ActivationQueueGeneration;
    }
    // The entry is filled only now, with completedThreadAwake false. That keeps ReadObject from
    // integrating the object before its data has been read.
    data->instanceID = instanceID;
    data->oldType = nullptr;
    data->object = object;
    data->safeLoaded = false;
    data->completedThreadAwake = false;
    data->loadStarted = loadStarted;
    if (slot != nullptr)
    {
        slot->data = data;
        // Stored after the last change to the queue, so the slot starts out valid. Any later
        // insertion, removal or reserve makes it stale.
        slot->generation = m_ActivationQueueGeneration;
    }
    return object;
}

// Finds an entry, using the slot as a shortcut while it is still valid. A slot taken at generation
// 7 is ignored once the counter is 8, and the normal lookup runs instead. The caller must hold
// m_IntegrationMutex, and the returned pointer is good only until the queue next changes.
ThreadedAwakeData* PersistentManager::FindActivationQueueEntry(int instanceID, const ActivationQueueSlot* slot)
{
    if (slot != nullptr && slot->data != nullptr && slot->generation == m_ActivationQueueGeneration)
        return slot->data;
    ActivationQueue::iterator found = m_ThreadedObjectActivationQueue.find(instanceID);
    return found != m_ThreadedObjectActivationQueue.end() ? &found->second : nullptr;
}

// Reads the data into an object that is already queued, then marks its entry as ready for
// integration. The callers hold m_Mutex throughout, while m_IntegrationMutex is taken only after
// the slow read, so the main thread can integrate other finished objects in the meantime.
void PersistentManager::ReadAndActivateObjectThreaded(Object& object, const SerializedObjectIdentifier& identifier, SerializedFile& file,
                                                      bool isPersistent, const ActivationQueueSlot* slot)
{
    const TypeTree* oldType = nullptr;
    bool didSafeRead = false;
    // The entry is not completed, so the main thread leaves it alone while
    // the integration mutex is free during the read.
    SetActiveNameSpace(identifier.serializedFileIndex, kStreamNameSpaceRead);
    // Reading may preallocate the objects this one refers to, which inserts entries and can move
    // the table. That is why the entry is found again below instead of being held across the read.
    file.ReadObject(identifier.localIdentifierInFile, kCreateOnLoadingThread, isPersistent, &oldType, &didSafeRead, object);
    ClearActiveNameSpace(kStreamNameSpaceRead);

    Mutex::AutoLock lock(m_IntegrationMutex);
    object.AwakeFromLoadThreaded();
    ThreadedAwakeData* data = FindActivationQueueEntry(object.GetInstanceID(), slot);
    // The entry may have been taken out or replaced during the read. Comparing the object pointer
    // keeps the results from being written to an entry that belongs to another object.
    if (data != nullptr && data->object == &object)
    {
        data->oldType = oldType;
        data->safeLoaded = didSafeRead;
        // This flag hands the object over: ReadObject and GetPartiallyLoadedObject accept an entry
        // only once it is set. It changes under the mutex together with oldType and safeLoaded, so
        // nobody sees it without them.
        data->completedThreadAwake = true;
    }
}

// Reads one object and leaves it in the queue; registering and waking it is up to the integration
// methods. m_Mutex is taken before m_IntegrationMutex, an order that all the code here has to keep
// to avoid a deadlock.
Object* PersistentManager::ReadObjectThreaded(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        ActivationQueue::const_iterator found = m_ThreadedObjectActivationQueue.find(instanceID);
        // An entry whose load has started is returned as it is, perhaps still half read. This ends
        // cycles: if A refers to B and B back to A, the second request for A gets the pointer
        // instead of a second read.
        if (found != m_ThreadedObjectActivationQueue.end() && found->second.loadStarted)
            return found->second.object;
    }

    SerializedObjectIdentifier identifier;
    SerializedFile* file = GetSerializedFileOfObjectInternal(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    ActivationQueueSlot slot;
    Object* object = CreateThreadActivationQueueEntry(*file, identifier, instanceID, true, &slot);
    if (object == nullptr)
        return nullptr;
    ReadAndActivateObjectThreaded(*object, identifier, *file, true, &slot);
    return object;
}

// Gives out a pointer for an ID without reading its data, so that references can be resolved
// during a read. The entry stays in the queue with loadStarted false until
// LoadRemainingPreallocatedObjectsInternal picks it up.
Object* PersistentManager::PreallocateObjectThreaded(int instanceID)
{
    {
        // This scope closes before m_Mutex is taken. Waiting for m_Mutex with the integration
        // mutex held would reverse the lock order.
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        if (Object* object = Object::IDToPointer(instanceID))
            return object;
        ActivationQueue::const_iterator found = m_ThreadedObjectActivationQueue.find(instanceID);
        if (found != m_ThreadedObjectActivationQueue.end())
            return found->second.object;
    }

    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    SerializedFile* file = GetSerializedFileOfObjectInternal(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    return CreateThreadActivationQueueEntry(*file, identifier, instanceID, false);
}

// Reads the objects that were only preallocated, round after round, until a pass finds none. If
// reading A preallocates B and C, the first round reads A and the second B and C. It does not look
// at IsLoadingCancelled, so preallocated objects are still read after a cancelled load.
void PersistentManager::LoadRemainingPreallocatedObjectsInternal()
{
    dynamic_array<int> pending(kMemTempAlloc);
    pending.reserve(100);
    for (;;)
    {
        pending.clear();
        {
            // The IDs are copied out first, since reading inserts into the queue and would
            // invalidate an iterator over it.
            Mutex::AutoLock integrationLock(m_IntegrationMutex);
            for (ActivationQueue::const_iterator i = m_ThreadedObjectActivationQueue.begin(); i != m_ThreadedObjectActivationQueue.end();
                 ++i)
            {
                if (!i->second.loadStarted)
                    pending.push_back(i->first);
            }
        }
        if (pending.empty())
            return;
        // Reading one object can preallocate others, hence the loop.
        for (size_t i = 0; i < pending.size(); ++i)
        {
            if (ReadObjectThreaded(pending[i]) == nullptr)
            {
                // An entry that cannot be read must not be collected again.
                Mutex::AutoLock integrationLock(m_IntegrationMutex);
                ActivationQueue::iterator found = m_ThreadedObjectActivationQueue.find(pending[i]);
                if (found != m_ThreadedObjectActivationQueue.end())
                    found->second.loadStarted = true;
            }
        }
    }
}

// Overwrites the IDs that are already queued with 0, which the loading loops take as "skip". The
// array is changed in place and keeps its length, so positions still match any parallel array of
// local IDs.
void PersistentManager::CheckInstanceIDsLoadedInActivationQueue(int* instanceIDs, int count)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    if (m_ThreadedObjectActivationQueue.empty())
        return;
    for (int i = 0; i < count; ++i)
    {
        const int id = instanceIDs[i];
        // The empty and deleted keys are reserved by the hash map for marking its own buckets and
        // must not be looked up.
        if (id != 0 && id != kInstanceIDMapEmptyKey && id != kInstanceIDMapDeletedKey &&
            m_ThreadedObjectActivationQueue.find(id) != m_ThreadedObjectActivationQueue.end())
            instanceIDs[i] = 0;
    }
}

void PersistentManager::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    if (instanceIDs == nullptr || count <= 0)
        return;
    CheckInstanceIDsLoadedInActivationQueue(instanceIDs, count);
    Object::CheckInstanceIDsLoaded(instanceIDs, count);
}

// Loads a list of objects and leaves them in the queue for the main thread. IDs that are 0,
// already loaded or not found in a file are skipped without an error, and a cancelled load keeps
// what it has read so far.
void PersistentManager::LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress& progress)
{
    if (count <= 0 || instanceIDs == nullptr)
        return;
    Mutex::AutoLock lock(m_Mutex);
    dynamic_array<int> ids(kMemTempAlloc);
    // A private copy, because the check below writes zeros over the IDs that need no loading and
    // the caller's array is const.
    ids.assign(instanceIDs, instanceIDs + count);
    CheckInstanceIDsLoaded(ids.data(), count);

    ReserveActivationQueue(count);
    for (int i = 0; i < count && !IsLoadingCancelled(); ++i)
    {
        // Counted before the skips, so progress still reaches its total when many of the objects
        // are already loaded.
        progress.ItemProcessed();
        const int instanceID = ids[i];
        if (instanceID == 0)
            continue;
        SerializedObjectIdentifier identifier;
        SerializedFile* file = GetSerializedFileOfObjectInternal(instanceID, identifier);
        if (file == nullptr)
            continue;
        ActivationQueueSlot slot;
        Object* object = CreateThreadActivationQueueEntry(*file, identifier, instanceID, true, &slot);
        if (object == nullptr)
            continue;
        ReadAndActivateObjectThreaded(*object, identifier, *file, true, &slot);
        progress.ObjectLoaded(*object);
    }
    LoadRemainingPreallocatedObjectsInternal();
}

// Loads the listed objects of one file, or all of them if count is -1 or localIDs is null. Returns
// 0 on success and 1 if the path or its stream cannot be had or a scene does not fit into the ID
// range; a cancelled load also returns 0. The objects are left in the queue and are not woken
// here.
int PersistentManager::LoadFileCompletelyThreaded(const std::string& path, SInt64* localIDs, int* instanceIDs, int count, bool sceneLoad,
                                                  LoadProgress& progress)
{
    Mutex::AutoLock lock(m_Mutex);
    const int pathID = InsertPathNameInternal(path, true);
    if (pathID == -1)
        return 1;
    SerializedFile* file = GetStreamNameSpaceInternal(pathID).stream;
    if (file == nullptr)
        return 1;

    dynamic_array<SInt64> fileIDs(kMemTempAlloc);
    dynamic_array<int> temporaryInstanceIDs(kMemTempAlloc);
    if (count == -1 || localIDs == nullptr)
    {
        GetAllFileIDs(path, fileIDs);
        count = static_cast<int>(fileIDs.size());
        localIDs = fileIDs.data();
        progress.totalItems += static_cast<float>(count);
        // A caller's array may be too small for all the objects in the file, so it is dropped in
        // favour of the temporary one.
        instanceIDs = nullptr;
    }
    if (count < 0)
        count = 0;
    if (instanceIDs == nullptr)
    {
        temporaryInstanceIDs.resize_initialized(static_cast<size_t>(count), 0);
        instanceIDs = temporaryInstanceIDs.data();
    }

    if (sceneLoad)
    {
        // Starting at 0 leaves negative local IDs out of the range computation.
        SInt64 largestLocalID = 0;
        for (int i = 0; i < count; ++i)
            largestLocalID = std::max(largestLocalID, localIDs[i]);
        // One ID per possible local ID: a range that does not fit into
        // positive int32 IDs is refused rather than wrapped.
        if (!m_Remapper->SetupRemappingRange(pathID, largestLocalID))
        {
            ErrorStringMsg("The scene '%s' can not be loaded: its largest local ID %lld needs more instance IDs than are left.",
                           path.c_str(), static_cast<long long>(largestLocalID));
            return 1;
        }
    }
    // Fills the caller's array when there is one, so the caller learns which instance ID each
    // local ID received.
    for (int i = 0; i < count; ++i)
        instanceIDs[i] = m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier(pathID, localIDs[i]));
    // Outside a scene load, objects that already exist have their IDs set to 0 and are not read
    // twice; the caller sees those zeros too. A scene gets a newly reserved range, so this check
    // is left out.
    if (!sceneLoad)
        CheckInstanceIDsLoaded(instanceIDs, count);

    ReserveActivationQueue(count);
    SetActiveNameSpace(pathID, kStreamNameSpaceRead);
    for (int i = 0; i < count && !IsLoadingCancelled(); ++i)
    {
        progress.ItemProcessed();
        const int instanceID = instanceIDs[i];
        if (instanceID == 0)
            continue;
        const SerializedObjectIdentifier identifier(pathID, localIDs[i]);
        // A listed local ID that the file cannot supply is skipped, and the rest still load.
        if (GetSerializedFileInternalIfObjectAvailable(pathID, identifier.localIdentifierInFile) == nullptr)
            continue;
        ActivationQueueSlot slot;
        Object* object = CreateThreadActivationQueueEntry(*file, identifier, instanceID, true, &slot);
        if (object == nullptr)
            continue;
        // Scene objects are read as not persistent, all others as persistent.
        ReadAndActivateObjectThreaded(*object, identifier, *file, !sceneLoad, &slot);
        progress.ObjectLoaded(*object);
    }
    ClearActiveNameSpace(kStreamNameSpaceRead);

    // Has to run before the range is cleared: IDs from the range are not in the remapper's maps,
    // so preallocated scene objects could no longer be traced back to their file entries.
    LoadRemainingPreallocatedObjectsInternal();
    if (sceneLoad)
        m_Remapper->ClearRemappingRange();
    return 0;
}

int PersistentManager::LoadFileCompletely(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadProgress progress;
    const int result = LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, progress);
    // m_Mutex is still held, so no other thread can start a load between reading the file and
    // integrating its objects.
    IntegrateAllThreadedObjects();
    return result;
}

// ---------------------------------------------------------------------------
// Integration on the main thread

Object* PersistentManager::IntegrateObjectAndUnlockIntegrationMutexInternal(int instanceID)
{
    // The caller has to hold m_IntegrationMutex, and each path out of this method releases it. It
    // is released before waking, since CheckConsistency and the wake may start loads that take
    // m_Mutex first.
    ActivationQueue::iterator found = m_ThreadedObjectActivationQueue.find(instanceID);
    if (found == m_ThreadedObjectActivationQueue.end() || !found->second.completedThreadAwake)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = found->second.object;
    m_ThreadedObjectActivationQueue.erase(found);
    ++m_ActivationQueueGeneration;
    // Registered before the mutex is released. Otherwise another thread could find the ID neither
    // in the queue nor among the registered objects and load it a second time.
    Object::RegisterInstanceID(object);
    m_IntegrationMutex.Unlock();
    // Made consistent before it is woken; both may load further objects.
    object->CheckConsistency();
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, kAwakeLoaded);
    return object;
}

// Returns an object ready for use, trying the cheapest source first: a finished queue entry, then
// an asset waiting with its scene, then an existing object, and only then the file. The first two
// need no m_Mutex, so they do not wait for a load running on another thread.
Object* PersistentManager::ReadObject(int instanceID, AwakeFromLoadMode)
{
    m_IntegrationMutex.Lock();
    ActivationQueue::const_iterator found = m_ThreadedObjectActivationQueue.find(instanceID);
    if (found != m_ThreadedObjectActivationQueue.end() && found->second.completedThreadAwake)
        return IntegrateObjectAndUnlockIntegrationMutexInternal(instanceID);
    if (!m_AssetsOnDemand.empty())
    {
        auto waiting = m_AssetsOnDemand.find(instanceID);
        if (waiting != m_AssetsOnDemand.end())
        {
            // Loaded with a scene that is not woken yet: woken first, on its own.
            Object* object = waiting->second.object;
            // Removed from the scene's queue so that it is not woken a second time with the rest
            // of the scene.
            waiting->second.queue->Remove(*object);
            m_AssetsOnDemand.erase(waiting);
            Object::RegisterInstanceID(object);
            m_IntegrationMutex.Unlock();
            object->CheckConsistency();
            AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, kAwakeLoaded);
            return object;
        }
    }
    m_IntegrationMutex.Unlock();

    // If another thread is still reading this very object, the wait for this lock lasts until that
    // load is done.
    Mutex::AutoLock lock(m_Mutex);
    // Asked twice for one ID, the second caller must not make a duplicate.
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    // Reads happen under m_Mutex, which this thread now holds, so an open name space means the
    // call came from inside a read on the same thread.
    if (GetActiveNameSpace(kStreamNameSpaceRead) != -1)
    {
        ErrorString(kRecursiveSerializationError);
        return nullptr;
    }
    Object* object = ReadObjectThreaded(instanceID);
    // References met during the read were only preallocated. They are read and woken together with
    // the object before it is returned.
    if (object != nullptr)
        LoadAndIntegrateAllPreallocatedObjects();
    return object;
}

void PersistentManager::ReserveActivationQueue(int count)
{
    // One rehash up front instead of one per doubling while a file loads.
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    m_ThreadedObjectActivationQueue.resize(m_ThreadedObjectActivationQueue.size() + static_cast<size_t>(std::max(count, 0)));
    // The table may have been rebuilt, so slots taken earlier must not be used again.
    ++m_ActivationQueueGeneration;
}

// Empties the queue without touching the objects; the caller must hold m_IntegrationMutex and must
// already have taken over the object pointers.
void PersistentManager::ResetActivationQueue()
{
    // A fresh map starts with 32 buckets (clear() would leave 4).
    ActivationQueue empty;
    InitializeActivationQueue(empty);
    m_ThreadedObjectActivationQueue.swap(empty);
    ++m_ActivationQueueGeneration;
}

void PersistentManager::DeleteThreadedObjectsNeverIntegrated()
{
    Mutex::AutoLock lock(m_Mutex);
    dynamic_array<Object*> objects(kMemTempAlloc);
    {
        // Taken out first: a deleted object's clean-up must not find itself
        // (or change the queue) while the queue is walked.
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        objects.reserve(m_ThreadedObjectActivationQueue.size());
        for (ActivationQueue::iterator i = m_ThreadedObjectActivationQueue.begin(); i != m_ThreadedObjectActivationQueue.end(); ++i)
            objects.push_back(i->second.object);
        ResetActivationQueue();
    }
    // Runs after the integration mutex is released but still under m_Mutex, so no new load starts
    // while the objects are being deleted.
    for (Object* object : objects)
        delete_object_internal(object);
}

// Moves the whole queue over without checking completedThreadAwake, so reading has to be finished
// first. Registering the instance IDs is left to the caller.
void PersistentManager::ExtractAwakeFromLoadQueue(AwakeFromLoadQueue& queue)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    queue.Reserve(m_ThreadedObjectActivationQueue.size());
    for (ActivationQueue::iterator i = m_ThreadedObjectActivationQueue.begin(); i != m_ThreadedObjectActivationQueue.end(); ++i)
        queue.Add(*i->second.object, const_cast<TypeTree*>(i->second.oldType), i->second.safeLoaded, kAwakeLoaded);
    ResetActivationQueue();
}

// Moves only the listed objects and leaves the others queued. IDs that are not queued are skipped,
// and a cancelled load ends the transfer early.
void PersistentManager::ExtractAwakeFromLoadQueue(const int* instanceIDs, int count, AwakeFromLoadQueue& queue, bool assetsOnDemand)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    queue.Reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count && !IsLoadingCancelled(); ++i)
    {
        const int id = instanceIDs[i];
        if (id == kInstanceIDMapEmptyKey || id == kInstanceIDMapDeletedKey)
            continue;
        ActivationQueue::iterator found = m_ThreadedObjectActivationQueue.find(id);
        if (found == m_ThreadedObjectActivationQueue.end())
            continue;
        Object& object = *found->second.object;
        queue.Add(object, const_cast<TypeTree*>(found->second.oldType), found->second.safeLoaded, kAwakeLoaded);
        // Assets can be requested before their scene is woken, so ReadObject must be able to find
        // them here. The record holds the address of the queue, so ForgetAssetsOnDemand has to be
        // called before that queue goes away.
        if (assetsOnDemand && AwakeFromLoadQueue::DetermineQueueIndex(object.GetClassID()) == AwakeFromLoadQueue::kAssetQueue)
            m_AssetsOnDemand.insert(std::make_pair(id, AssetOnDemand{&object, &queue}));
        m_ThreadedObjectActivationQueue.erase(found);
        ++m_ActivationQueueGeneration;
    }
}

void PersistentManager::ForgetAssetsOnDemand(const AwakeFromLoadQueue& queue)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    // After an erase the returned iterator already stands on the next element; stepping on as well
    // would skip one.
    for (auto i = m_AssetsOnDemand.begin(); i != m_AssetsOnDemand.end();)
        i = i->second.queue == &queue ? m_AssetsOnDemand.erase(i) : i + 1;
}

// Copies only the IDs; the entries stay in the activation queue until something else takes them
// out.
void PersistentManager::ExtractTimeSliceAwakeFromLoadQueue(TimeSliceAwakeFromLoadQueue& queue)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    // Written to the queue a run at a time rather than one ID per write.
    int run[256];
    size_t count = 0;
    for (ActivationQueue::const_iterator i = m_ThreadedObjectActivationQueue.begin(); i != m_ThreadedObjectActivationQueue.end(); ++i)
    {
        run[count++] = i->first;
        if (count == sizeof(run) / sizeof(run[0]))
        {
            queue.AddRange(run, count);
            count = 0;
        }
    }
    // Writes the remainder: 600 entries go out as 256, 256 and 88. For an empty queue or an exact
    // multiple of 256 the count is 0, which AddRange has to accept.
    queue.AddRange(run, count);
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ExtractAwakeFromLoadQueue(queue);
    // The order of waking, taken before registering: objects loaded together
    // are then mapped together.
    queue.SortByInstanceID();
    queue.RegisterObjectInstanceIDs();
    queue.PersistentManagerAwakeFromLoad();
}

void PersistentManager::LoadAndIntegrateAllPreallocatedObjects()
{
    Mutex::AutoLock lock(m_Mutex);
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    // Waking an object can preallocate more, so both steps repeat until the queue stays empty.
    // Each pass empties the queue before it wakes anything.
    while (!m_ThreadedObjectActivationQueue.empty())
    {
        LoadRemainingPreallocatedObjectsInternal();
        IntegrateAllThreadedObjects();
    }
}

// Unlike GetFromActivationQueue, this withholds objects whose data is still unread or being read.
Object* PersistentManager::GetPartiallyLoadedObject(int instanceID)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    if (instanceID == kInstanceIDMapEmptyKey || instanceID == kInstanceIDMapDeletedKey)
        return nullptr;
    ActivationQueue::const_iterator found = m_ThreadedObjectActivationQueue.find(instanceID);
    return found != m_ThreadedObjectActivationQueue.end() && found->second.completedThreadAwake ? found->second.object : nullptr;
}

Object* PersistentManager::GetFromActivationQueue(int instanceID)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    if (instanceID == kInstanceIDMapEmptyKey || instanceID == kInstanceIDMapDeletedKey)
        return nullptr;
    ActivationQueue::const_iterator found = m_ThreadedObjectActivationQueue.find(instanceID);
    return found != m_ThreadedObjectActivationQueue.end() ? found->second.object : nullptr;
}

bool PersistentManager::HasThreadedObjectsToIntegrate()
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    return !m_ThreadedObjectActivationQueue.empty();
}

bool PersistentManager::HasPreallocatedObjects()
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    for (ActivationQueue::const_iterator i = m_ThreadedObjectActivationQueue.begin(); i != m_ThreadedObjectActivationQueue.end(); ++i)
    {
        if (!i->second.loadStarted)
            return true;
    }
    return false;
}

// Reads the stored data again into an existing object, so pointers to it stay valid. The object
// never enters the activation queue and is woken directly; only objects preallocated by the read
// go through the queue, at the end. Returns false for null, for an object without a file entry and
// for an entry that is no longer available.
bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(object->GetInstanceID(), identifier))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = GetSerializedFileInternalIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    const TypeTree* oldType = nullptr;
    bool didSafeRead = false;
    SetActiveNameSpace(identifier.serializedFileIndex, kStreamNameSpaceRead);
    file->ReadObject(identifier.localIdentifierInFile, kCreateOnLoadingThread, true, &oldType, &didSafeRead, *object);
    object->AwakeFromLoadThreaded();
    ClearActiveNameSpace(kStreamNameSpaceRead);
    object->CheckConsistency();
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, kAwakeLoaded);
    LoadAndIntegrateAllPreallocatedObjects();
    return true;
}
