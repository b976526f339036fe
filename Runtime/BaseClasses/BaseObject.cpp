/*
 * Keeps the table that maps integer instance IDs to live objects, and creates, registers, finds
 * and destroys those objects. Produce makes an object through its class factory and gives it an
 * ID; the lookup functions then find it in the map and, for positive IDs, can fall back to loading
 * it through the persistent manager. Map writes and the run-time ID counter are guarded by one
 * creation mutex, while the main thread looks IDs up without it, so the table publishes its
 * changes through ordered atomic stores. Destruction runs in two steps: the first unhooks the
 * object from events, map and script wrapper, the second runs the destructor and frees the memory.
 * BaseObjectManager has to create the map before the first object is registered.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include <algorithm>
#include <set>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ClassRegistryInternal.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// Null before StaticInitialize; the lookups here then behave as if the map were empty, while
// registering an object reports an error.
InstanceIdToObjectPtrHashMap* Object::ms_IDToPointer = nullptr;

// The last run-time ID handed out, not the next one: allocation subtracts 2 first, so the first
// object gets -12. Run-time IDs are therefore negative and even, and positive IDs are left to
// objects read through the persistent manager.
int gLowestInstanceID = -10;

namespace
{
const int kFirstLowestInstanceID = -10;
const int kLowestInstanceIDAfterManagers = -10000;

// Guards the map's writers, the ID counter and map reads off the main thread. The destroy
// functions below hold it while step 1 locks it again, so it has to stay lockable more than once
// by the same thread.
Mutex gCreateObjectMutex;
bool gIsWorldPlaying = true;
bool gDisableImmediateDestruction = false;
Object::DestroyedCallbackFunction* s_DestroyedCallback = nullptr;
// Set once the run-time counter has run through every negative even ID.
bool s_RunTimeInstanceIDsWrapped = false;

RegisterRuntimeInitializeAndCleanup s_BaseObjectManagerCallbacks(BaseObjectManager::StaticInitialize, BaseObjectManager::StaticDestroy, 0);

// The calling thread's ID, fetched once per thread.
thread_local ThreadId t_CurrentThreadID = ThreadId();

bool OnMainThread()
{
    ThreadId self = t_CurrentThreadID;
    // A default ThreadId means this thread has not asked for its ID yet.
    if (self == ThreadId())
        t_CurrentThreadID = self = Thread::GetCurrentThreadID();
    return self == Thread::mainThreadId;
}

bool IsReservedInstanceID(int instanceID)
{
    return instanceID == 0 || instanceID == kInstanceIDMapEmptyKey || instanceID == kInstanceIDMapDeletedKey;
}

// The map cannot look up its two reserved keys; 0 is never mapped either.
Object* FindInMapNoLock(int instanceID)
{
    InstanceIdToObjectPtrHashMap* map = Object::ms_IDToPointer;
    if (map == nullptr || IsReservedInstanceID(instanceID))
        return nullptr;
    return map->Lookup(instanceID);
}

// Tells whether the ID has an entry at all, whereas FindInMapNoLock answers with the entry's
// pointer. The caller needs the creation lock or must be the main thread.
bool IsMappedNoLock(int instanceID)
{
    InstanceIdToObjectPtrHashMap* map = Object::ms_IDToPointer;
    return map != nullptr && !IsReservedInstanceID(instanceID) && map->Contains(instanceID);
}

// The next run-time ID; the caller holds the creation lock or no other thread
// runs. After about a billion creations the counter would pass the smallest
// int: it is then reported once and starts again, skipping the IDs of objects
// that are still alive, so no live object ever shares its ID.
int AllocateRunTimeInstanceIDNoLock()
{
    // Counts the wraps within this one call. The first may come after a partial pass from wherever
    // the counter stood; a second means a complete pass from the start found no free ID.
    int restarts = 0;
    for (;;)
    {
        // Subtracting 2 from anything below INT_MIN + 2 would overflow a signed int, so the test
        // comes before the step.
        if (gLowestInstanceID < INT_MIN + 2)
        {
            if (!s_RunTimeInstanceIDsWrapped)
                ErrorString("Run-time instance IDs are exhausted: numbering starts again and skips the IDs of live objects");
            s_RunTimeInstanceIDsWrapped = true;
            gLowestInstanceID = kFirstLowestInstanceID;
            if (++restarts > 1)
            {
                // Every ID is taken by a live object: nothing sound is left.
                ErrorString("No free run-time instance ID is left");
                return gLowestInstanceID -= 2;
            }
        }
        gLowestInstanceID -= 2;
        // Before the first wrap each number is new and the map lookup is skipped; afterwards an
        // older object may still hold the number, so each candidate is checked.
        if (!s_RunTimeInstanceIDsWrapped || !IsMappedNoLock(gLowestInstanceID))
            return gLowestInstanceID;
    }
}
} // namespace

// ---------------------------------------------------------------------------
// The instance-ID map

InstanceIdToObjectPtrHashMap::const_iterator::const_iterator(const InstanceIdToObjectPtrHashMap* map, size_t index)
    : m_Map(map), m_Index(index), m_Current(0, nullptr)
{
    Settle();
}

// Walks skip the empty buckets of a table sized for large scenes, so they
// mostly compare reserved keys: the fuzzing builds leave this loop's
// comparisons out of their coverage (they depend on no input, and tracing
// each one made every walk of the objects many times slower).
#if defined(__clang__)
#define ORVIK_NO_COVERAGE_TRACE __attribute__((no_sanitize("coverage")))
#else
#define ORVIK_NO_COVERAGE_TRACE
#endif

// Moves forward from m_Index to the next bucket holding a live entry and copies it into m_Current.
// The table pointer is loaded again on each call while m_Index is kept, so a walk must not overlap
// a rehash; ForEachObjectOfClass holds the creation lock for that reason.
ORVIK_NO_COVERAGE_TRACE void InstanceIdToObjectPtrHashMap::const_iterator::Settle()
{
    static_assert(kInstanceIDMapDeletedKey + 1 == kInstanceIDMapEmptyKey, "the reserved keys are adjacent");
    const Table* table = m_Map->m_Table.load(std::memory_order_acquire);
    const size_t count = table->mask + 1;
    for (; m_Index < count; ++m_Index)
    {
        const int key = table->buckets[m_Index].key.load(std::memory_order_acquire);
        // Neither reserved key (one unsigned comparison for the two).
        if (static_cast<unsigned>(key) - static_cast<unsigned>(kInstanceIDMapDeletedKey) > 1u)
        {
            m_Current = value_type(key, table->buckets[m_Index].object.load(std::memory_order_acquire));
            return;
        }
    }
    // A finished walk rests at the bucket count, whatever index it started from.
    m_Index = count;
}

InstanceIdToObjectPtrHashMap::InstanceIdToObjectPtrHashMap(size_t expectedCount)
    : m_Table(nullptr), m_Retired(nullptr), m_Size(0), m_Deleted(0), m_Removals(0)
{
    // The bucket count stays a power of two because probes wrap with a mask. An expectedCount of
    // 100 doubles 32 up to 256, the first size whose half holds 100 entries.
    size_t buckets = 32;
    while (buckets / 2 < expectedCount)
        buckets *= 2;
    m_Table.store(CreateTable(buckets), std::memory_order_release);
}

InstanceIdToObjectPtrHashMap::~InstanceIdToObjectPtrHashMap()
{
    DestroyTable(m_Table.load(std::memory_order_relaxed));
    FreeRetiredTables();
}

InstanceIdToObjectPtrHashMap::Table* InstanceIdToObjectPtrHashMap::CreateTable(size_t bucketCount)
{
    Table* table = static_cast<Table*>(ORVIK_MALLOC(kMemSTL, sizeof(Table)));
    table->mask = bucketCount - 1;
    table->nextRetired = nullptr;
    table->buckets = static_cast<Bucket*>(ORVIK_MALLOC_ALIGNED(kMemSTL, bucketCount * sizeof(Bucket), 64));
    for (size_t i = 0; i < bucketCount; ++i)
    {
        // The memory is raw, so each atomic is constructed in place. Every key must start as
        // empty, since probes stop only at a match or an empty key.
        new (&table->buckets[i].key) std::atomic<int>(kInstanceIDMapEmptyKey);
        new (&table->buckets[i].object) std::atomic<Object*>(nullptr);
    }
    return table;
}

void InstanceIdToObjectPtrHashMap::DestroyTable(Table* table)
{
    if (table == nullptr)
        return;
    ORVIK_FREE(kMemSTL, table->buckets);
    ORVIK_FREE(kMemSTL, table);
}

size_t InstanceIdToObjectPtrHashMap::HomeBucket(int instanceID, size_t mask)
{
    // Runs of four IDs: one 64-byte line of 16-byte buckets.
    return InstanceIDRunHashFunctor<2>()(instanceID) & mask;
}

// Linear probing from the home bucket. Deleted keys are stepped over, because the wanted entry may
// have been placed beyond a bucket that was erased later. The table pointer is read once, so a
// rehash on another thread leaves this probe on the old table, which stays allocated until the
// main thread frees it.
Object* InstanceIdToObjectPtrHashMap::Lookup(int instanceID) const
{
    const Table* table = m_Table.load(std::memory_order_acquire);
    const size_t mask = table->mask;
    for (size_t i = HomeBucket(instanceID, mask);; i = (i + 1) & mask)
    {
        // Pairs with the release store of the key in Insert: whoever sees the ID also sees the
        // object pointer written before it.
        const int key = table->buckets[i].key.load(std::memory_order_acquire);
        if (key == instanceID)
            return table->buckets[i].object.load(std::memory_order_acquire);
        if (key == kInstanceIDMapEmptyKey)
            return nullptr;
    }
}

bool InstanceIdToObjectPtrHashMap::Contains(int instanceID) const
{
    const Table* table = m_Table.load(std::memory_order_acquire);
    const size_t mask = table->mask;
    for (size_t i = HomeBucket(instanceID, mask);; i = (i + 1) & mask)
    {
        const int key = table->buckets[i].key.load(std::memory_order_acquire);
        if (key == instanceID)
            return true;
        if (key == kInstanceIDMapEmptyKey)
            return false;
    }
}

// Adds an entry or replaces the pointer of an existing one; the caller holds the creation lock.
// Deleted buckets are not reused, so within one table a bucket never passes from one ID to
// another, and a reader that matched a key cannot pick up the object of a different ID.
void InstanceIdToObjectPtrHashMap::Insert(int instanceID, Object* object)
{
    // At most half the buckets are used or deleted, so every probe ends.
    if ((m_Size + m_Deleted + 1) * 2 > bucket_count())
        Rehash(m_Size + 1);
    Table* table = m_Table.load(std::memory_order_relaxed);
    const size_t mask = table->mask;
    for (size_t i = HomeBucket(instanceID, mask);; i = (i + 1) & mask)
    {
        Bucket& bucket = table->buckets[i];
        const int key = bucket.key.load(std::memory_order_relaxed);
        if (key == instanceID)
        {
            // Replacing a pointer counts as a removal of the old object. The count moves before
            // the release store, so a thread that acquires the new pointer also sees the new
            // count.
            if (bucket.object.load(std::memory_order_relaxed) != object)
                m_Removals.fetch_add(1, std::memory_order_relaxed);
            bucket.object.store(object, std::memory_order_release);
            return;
        }
        if (key == kInstanceIDMapEmptyKey)
        {
            // The object goes in first and the key last: a lock-free reader ignores the bucket
            // until the key appears, and by then the pointer is in place.
            bucket.object.store(object, std::memory_order_relaxed);
            bucket.key.store(instanceID, std::memory_order_release);
            ++m_Size;
            return;
        }
    }
}

// Removes the entry only if it still points at the given object, and returns false if the ID is
// missing or belongs to another object. The caller holds the creation lock.
bool InstanceIdToObjectPtrHashMap::Erase(int instanceID, const Object* object)
{
    Table* table = m_Table.load(std::memory_order_relaxed);
    const size_t mask = table->mask;
    for (size_t i = HomeBucket(instanceID, mask);; i = (i + 1) & mask)
    {
        Bucket& bucket = table->buckets[i];
        const int key = bucket.key.load(std::memory_order_relaxed);
        if (key == kInstanceIDMapEmptyKey)
            return false;
        if (key != instanceID)
            continue;
        if (bucket.object.load(std::memory_order_relaxed) != object)
            return false;
        m_Removals.fetch_add(1, std::memory_order_relaxed);
        // The pointer is cleared before the key, so a reader that has already matched the ID gets
        // either the old object or null. The key becomes deleted rather than empty, since an empty
        // one would cut off entries placed further along the same probe run.
        bucket.object.store(nullptr, std::memory_order_release);
        bucket.key.store(kInstanceIDMapDeletedKey, std::memory_order_release);
        --m_Size;
        ++m_Deleted;
        // After a large scene is gone the table would keep its size and its
        // deleted buckets, and every later lookup would walk far more memory
        // than the live entries need: once under a tenth of a grown table is
        // live, it is rebuilt for what is left (at most 40% full, so it does
        // not grow straight back).
        if (m_Size * 10 < bucket_count() && bucket_count() > kInstanceIDMapInitialBuckets)
            Rehash(m_Size);
        return true;
    }
}

// Makes room for count more entries in one rebuild, so that a batch of registrations does not
// trigger a series of them.
void InstanceIdToObjectPtrHashMap::Reserve(size_t count)
{
    if ((m_Size + m_Deleted + count) * 2 > bucket_count())
        Rehash(m_Size + count);
}

// Moves the live entries to a fresh table and drops the deleted buckets. The old table is left
// unchanged, so a reader still probing it gets consistent answers.
void InstanceIdToObjectPtrHashMap::Rehash(size_t liveCount)
{
    // Never below the initial size; at most 40% full afterwards, so that a
    // table grown for a batch takes the whole batch.
    size_t buckets = kInstanceIDMapInitialBuckets;
    // The loop ends once liveCount is at most two fifths of the buckets. For 100000 entries,
    // 131072 buckets are too few (500000 > 262144) and 262144 are enough (500000 <= 524288).
    while (liveCount * 5 > buckets * 2)
        buckets *= 2;
    Table* old = m_Table.load(std::memory_order_relaxed);
    Table* table = CreateTable(buckets);
    const size_t mask = table->mask;
    for (size_t j = 0; j <= old->mask; ++j)
    {
        const int key = old->buckets[j].key.load(std::memory_order_relaxed);
        if (key == kInstanceIDMapEmptyKey || key == kInstanceIDMapDeletedKey)
            continue;
        size_t i = HomeBucket(key, mask);
        // Keys in the old table are unique and the new one has no deleted buckets, so the first
        // empty bucket is the right place and no comparison of IDs is needed.
        while (table->buckets[i].key.load(std::memory_order_relaxed) != kInstanceIDMapEmptyKey)
            i = (i + 1) & mask;
        table->buckets[i].object.store(old->buckets[j].object.load(std::memory_order_relaxed), std::memory_order_relaxed);
        table->buckets[i].key.store(key, std::memory_order_relaxed);
    }
    m_Deleted = 0;
    // Relaxed stores suffice while filling, because no other thread can see the table before this
    // release store publishes it complete.
    m_Table.store(table, std::memory_order_release);
    // The main thread reads without the lock: a table it may be walking
    // waits until it writes itself.
    old->nextRetired = m_Retired;
    m_Retired = old;
    // Only the main thread reads without the lock, and while it is in here it cannot be in the
    // middle of a lookup, so the retired tables, including the one just replaced, have no reader
    // left.
    if (OnMainThread())
        FreeRetiredTables();
}

void InstanceIdToObjectPtrHashMap::FreeRetiredTables()
{
    while (m_Retired != nullptr)
    {
        Table* next = m_Retired->nextRetired;
        DestroyTable(m_Retired);
        m_Retired = next;
    }
}

// Callers that register many objects can hold the lock across the whole batch and use the NoLock
// variants in between.
void LockObjectCreation()
{
    gCreateObjectMutex.Lock();
}

void UnlockObjectCreation()
{
    gCreateObjectMutex.Unlock();
}

// ---------------------------------------------------------------------------
// The object itself

Object::Object(MemLabelId label, ObjectCreationMode)
    : m_InstanceID(0), m_Bits(static_cast<uint32_t>(label.label) & kMemLabelMask), m_EventIndex(nullptr), m_MonoReference(0),
      m_CachedScriptingObject(nullptr)
{
}

Object::~Object() {}

void Object::SetHideFlags(int flags)
{
    // Replaces only the hide-flag field: m_Bits also holds the memory label, the persistent bit
    // and the class ID. Flag bits outside the mask are dropped.
    m_Bits =
        (m_Bits & ~(uint32_t(kHideFlagsMask) << kHideFlagsShift)) | ((static_cast<uint32_t>(flags) & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_Bits |= kPersistentBit;
    else
        m_Bits &= ~kPersistentBit;
}

const char* Object::GetClassName() const
{
    return ClassIDToString(GetClassID());
}

// Copies the virtual class ID into m_Bits. The registration paths do this before the map insert,
// so a thread that finds the object in the map reads finished bits.
void Object::CalculateCachedClassID(Object* object)
{
    uint32_t classID = static_cast<uint32_t>(object->GetClassIDVirtualInternal()) & kClassIDMask;
    object->m_Bits = (object->m_Bits & ~(kClassIDMask << kClassIDShift)) | (classID << kClassIDShift);
}

// ---------------------------------------------------------------------------
// Scripting wrapper link

void Object::SetCachedScriptingObject(MonoObject* wrapper)
{
    if (wrapper != nullptr)
    {
        m_MonoReference = scripting_gchandle_new(wrapper);
        m_CachedScriptingObject = wrapper;
        return;
    }
    if (m_CachedScriptingObject != nullptr)
    {
        // The wrapper's native pointer is cleared while the wrapper is still known, so script code
        // that keeps it does not go on pointing at this object.
        Scripting::SetCachedPtrOnScriptingWrapper(m_CachedScriptingObject, nullptr);
        if (m_MonoReference != 0)
            scripting_gchandle_free(m_MonoReference);
        m_MonoReference = 0;
        m_CachedScriptingObject = nullptr;
    }
}

// Swaps the strong handle for a weak one, letting the garbage collector take the wrapper if
// nothing else refers to it. RevertWeakHandle undoes this.
void Object::SetupWeakHandle()
{
    if (m_MonoReference == 0)
        return;
    // The weak handle is made first, because cutting the link clears m_CachedScriptingObject and
    // frees the handle that kept the wrapper alive.
    uint32_t weak = scripting_gchandle_weak_new(m_CachedScriptingObject);
    SetCachedScriptingObject(nullptr);
    m_MonoReference = weak;
}

// Returns true if the wrapper survived and is strongly held again, false if it was collected or
// there was no handle. In both false cases m_MonoReference ends up 0.
bool Object::RevertWeakHandle()
{
    if (m_MonoReference == 0)
        return false;
    MonoObject* target = scripting_gchandle_get_target(m_MonoReference);
    scripting_gchandle_free(m_MonoReference);
    m_MonoReference = 0;
    if (target == nullptr)
        return false;
    SetCachedScriptingObject(target);
    return true;
}

// ---------------------------------------------------------------------------
// Events

void Object::AddEvent(EventCallback* callback, void* userData)
{
    // The manager returns the new head of this object's event list, which has to be stored.
    // Without a manager the callback is not recorded.
    if (EventManager* manager = GetEventManagerPtr())
        m_EventIndex = manager->AddEvent(callback, userData, m_EventIndex);
}

void Object::RemoveEvent(EventCallback* callback, void* userData)
{
    if (EventManager* manager = GetEventManagerPtr())
        m_EventIndex = manager->RemoveEvent(m_EventIndex, callback, userData);
}

bool Object::HasEvent(EventCallback* callback, void* userData) const
{
    return EventManager::HasEvent(m_EventIndex, callback, userData);
}

void Object::InvokeEvent(int eventCode)
{
    EventManager::InvokeEvent(m_EventIndex, this, eventCode);
}

// ---------------------------------------------------------------------------
// Instance IDs and the map

void Object::InsertObjectInMap(Object* object)
{
    int instanceID = object->m_InstanceID;
    if (IsReservedInstanceID(instanceID))
    {
        ErrorStringMsg("Object of class %d cannot be registered with instance ID %d", object->GetClassID(), instanceID);
        return;
    }
    if (ms_IDToPointer == nullptr)
    {
        ErrorString("The instance-ID map is used before the runtime was initialised");
        return;
    }
    ms_IDToPointer->Insert(instanceID, object);
}

Object* Object::AllocateAndAssignInstanceIDNoLock(Object* object)
{
    object->m_InstanceID = AllocateRunTimeInstanceIDNoLock();
    CalculateCachedClassID(object);
    InsertObjectInMap(object);
    return object;
}

Object* Object::AllocateAndAssignInstanceID(Object* object)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    return AllocateAndAssignInstanceIDNoLock(object);
}

// For objects that already carry their ID, such as those Produce made with an ID in an
// unregistered mode.
void Object::RegisterInstanceIDNoLock(Object* object)
{
    CalculateCachedClassID(object);
    InsertObjectInMap(object);
}

void Object::RegisterInstanceID(Object* object)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    RegisterInstanceIDNoLock(object);
}

void Object::ReserveInstanceIDs(size_t count)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    if (ms_IDToPointer != nullptr)
        ms_IDToPointer->Reserve(count);
}

void Object::DoneLoadingManagers()
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    // Only ever lowers the counter. Managers get IDs from -12 down, and the next object after this
    // call gets -10002; if the counter is already below -10000 it stays, so no ID is handed out
    // twice.
    if (gLowestInstanceID > kLowestInstanceIDAfterManagers)
        gLowestInstanceID = kLowestInstanceIDAfterManagers;
}

// Finds loaded objects only and never loads. The lock covers just the lookup: once it is released,
// nothing here keeps the returned object alive.
Object* Object::IDToPointer(int instanceID)
{
    // Only the main thread reads the map without the lock (see the map).
    if (OnMainThread())
        return FindInMapNoLock(instanceID);
    Mutex::AutoLock lock(gCreateObjectMutex);
    return FindInMapNoLock(instanceID);
}

// Zeroes the IDs that are already in the map, leaving those still to be loaded in their places:
// {12, 14, 16} with 14 loaded becomes {12, 0, 16}.
void Object::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    if (instanceIDs == nullptr)
        return;
    Mutex::AutoLock lock(gCreateObjectMutex);
    for (int i = 0; i < count; ++i)
    {
        if (IsMappedNoLock(instanceIDs[i]))
            instanceIDs[i] = 0;
    }
}

void Object::RegisterDestroyedCallback(DestroyedCallbackFunction* callback)
{
    s_DestroyedCallback = callback;
}

namespace
{
// Walks every filled bucket and hands each object of the class to emit.
template <class Emit> int ForEachObjectOfClass(int classID, Emit emit)
{
    // Held during the emit calls too. An emit function must not register or destroy objects, since
    // a rehash would pull the table from under the walk.
    Mutex::AutoLock lock(gCreateObjectMutex);
    if (Object::ms_IDToPointer == nullptr)
        return 0;
    int count = 0;
    for (const auto& entry : *Object::ms_IDToPointer)
    {
        Object* object = entry.second;
        if (object != nullptr && object->IsDerivedFrom(classID))
        {
            ++count;
            emit(object);
        }
    }
    return count;
}
} // namespace

// Appends to out without clearing it, and a null out just counts. Without sorted the IDs come in
// bucket order; with it the whole vector is sorted, including anything it held before the call.
int Object::FindAllDerivedObjects(int classID, std::vector<int>* out, bool sorted)
{
    int count = ForEachObjectOfClass(classID,
                                     [out](Object* object)
                                     {
                                         if (out != nullptr)
                                             out->push_back(object->GetInstanceID());
                                     });
    if (sorted && out != nullptr && !out->empty())
        std::sort(out->begin(), out->end());
    return count;
}

namespace
{
// The body of FindObjectsOfType for both of its containers.
template <class Container> int CollectObjectsOfClass(int classID, Container* out, bool sorted)
{
    int count = ForEachObjectOfClass(classID,
                                     [out](Object* object)
                                     {
                                         if (out != nullptr)
                                             out->push_back(object);
                                     });
    if (sorted && out != nullptr && !out->empty())
        std::sort(out->begin(), out->end(), CompareInstanceID);
    return count;
}
} // namespace

int Object::FindObjectsOfType(int classID, std::vector<Object*>* out, bool sorted)
{
    return CollectObjectsOfClass(classID, out, sorted);
}

int Object::FindObjectsOfType(int classID, dynamic_array<Object*>* out, bool sorted)
{
    return CollectObjectsOfClass(classID, out, sorted);
}

// Ascending by ID, so run-time objects come before loaded ones and, as the counter runs downwards,
// newer run-time objects usually before older ones. Neither pointer may be null.
bool CompareInstanceID(const Object* a, const Object* b)
{
    return a->GetInstanceID() < b->GetInstanceID();
}

// ---------------------------------------------------------------------------
// Creation

Object* Object::Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode)
{
    const RTTI* rtti = ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return nullptr;

    Object* object = rtti->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        CalculateCachedClassID(object);
        // In any other mode the object carries its ID but stays out of the map, so lookups miss it
        // until RegisterInstanceID or its NoLock variant is called.
        if (mode == kCreateRegisteredNoLock)
            InsertObjectInMap(object);
        else if (mode == kCreateRegistered)
        {
            Mutex::AutoLock lock(gCreateObjectMutex);
            InsertObjectInMap(object);
        }
        return object;
    }

    // Without a given ID the object is registered whatever the mode; the mode decides only whether
    // the lock is taken here or is already held by the caller.
    if (mode == kCreateRegisteredNoLock)
        AllocateAndAssignInstanceIDNoLock(object);
    else
        AllocateAndAssignInstanceID(object);
    return object;
}

// ---------------------------------------------------------------------------
// Persistent references

Object* ReadObjectFromPersistentManager(int instanceID)
{
    // Negative IDs belong to run-time objects, which have no file to be read from.
    if (instanceID <= 0)
        return nullptr;
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->ReadObject(instanceID, kAwakeDefault) : nullptr;
}

// Tries the map first and then loads, so this call may read from a file. A negative ID missing
// from the map yields null at once.
Object* InstanceIDToObject(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    if (instanceID < 0)
        return nullptr;
    return ReadObjectFromPersistentManager(instanceID);
}

void ReportReferenceOfAnotherClass(const Object& object, int wantedClassID)
{
    // Each (object, wanted class) once: a reference is resolved on every use.
    typedef std::set<std::pair<int, int>, std::less<std::pair<int, int>>, stl_allocator<std::pair<int, int>, kMemBaseObjectId>> ReportedSet;
    static Mutex s_ReportedMutex;
    static ReportedSet s_Reported;
    {
        Mutex::AutoLock lock(s_ReportedMutex);
        // The lock covers only the set. The message is formatted and logged after it is released,
        // by the one thread whose insert succeeded.
        if (!s_Reported.insert(std::make_pair(object.GetInstanceID(), wantedClassID)).second)
            return;
    }
    const char* wanted = Object::ClassIDToString(wantedClassID);
    const char* actual = Object::ClassIDToString(object.GetClassID());
    ErrorString(Format("A reference to class %s names '%s' (instance ID %d) of class %s: it is taken as none",
                       wanted != nullptr ? wanted : "?", object.GetName(), object.GetInstanceID(), actual != nullptr ? actual : "?"));
}

Object* PreallocateObjectFromPersistentManager(int instanceID, bool threaded)
{
    if (!threaded)
        return InstanceIDToObject(instanceID);
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->PreallocateObjectThreaded(instanceID) : nullptr;
}

// Reference transfers run while the persistent manager reads or writes a
// file: it holds its mutex and has set the active stream.
void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& identifier)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
    {
        // With no manager a reference is written as zeros, and the function below likewise reads
        // one back as ID 0, no object.
        identifier.localSerializedFileIndex = 0;
        identifier.localIdentifierInFile = 0;
        return;
    }
    manager->InstanceIDToLocalSerializedObjectIdentifierInternal(instanceID, identifier);
}

void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& instanceID)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
    {
        instanceID = 0;
        return;
    }
    manager->LocalSerializedObjectIdentifierToInstanceIDInternal(identifier, instanceID);
}

// True for an object in memory or one the persistent manager reports as available; nothing is
// loaded to find out.
bool IsObjectAvailable(int instanceID)
{
    if (Object::IDToPointer(instanceID) != nullptr)
        return true;
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->IsObjectAvailable(instanceID);
}

Object* InstanceIDToObjectPartiallyLoadedThreadSafe(int instanceID, bool threaded)
{
    if (!threaded)
        return InstanceIDToObject(instanceID);
    {
        // The creation lock is released before the persistent manager is asked, so this function
        // does not hold it during that call.
        Mutex::AutoLock lock(gCreateObjectMutex);
        if (Object* object = FindInMapNoLock(instanceID))
            return object;
    }
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->GetPartiallyLoadedObject(instanceID) : nullptr;
}

// ---------------------------------------------------------------------------
// Destruction

void delete_object_internal_step1(Object* object)
{
    if (object == nullptr)
        return;

    if (object->m_EventIndex != nullptr)
    {
        object->InvokeEvent(kObjectDestroyingEvent);
        if (EventManager* manager = GetEventManagerPtr())
            manager->RemoveAllEvents(object->m_EventIndex);
        object->m_EventIndex = nullptr;
    }

    // Kept in a local because the destroyed callback needs the old ID. The member itself is reset
    // only after MainThreadCleanup, which can therefore still read it.
    int instanceID = object->m_InstanceID;
    {
        // Only this object's own entry: another object registered later under
        // the same ID keeps its place.
        Mutex::AutoLock lock(gCreateObjectMutex);
        InstanceIdToObjectPtrHashMap* map = Object::ms_IDToPointer;
        if (map != nullptr && !IsReservedInstanceID(instanceID))
            map->Erase(instanceID, object);
    }

    if (s_DestroyedCallback != nullptr)
        s_DestroyedCallback(instanceID);

    object->MainThreadCleanup();
    object->m_InstanceID = 0;

    if (object->m_CachedScriptingObject != nullptr)
    {
        // A wrapper that script code still holds gets ID 0, so it no longer names an object,
        // before the link to it is cut.
        Scripting::SetInstanceIDOnScriptingWrapper(object->m_CachedScriptingObject, 0);
        object->SetCachedScriptingObject(nullptr);
    }
}

void delete_object_internal_step2(Object* object)
{
    if (object == nullptr)
        return;
    // The label lives in m_Bits, so it has to be read before the destructor ends the object's
    // life.
    MemLabelId label = object->GetMemoryLabel();
    object->~Object();
    free_alloc_internal(object, label);
}

void delete_object_internal(Object* object)
{
    if (object == nullptr)
        return;
    delete_object_internal_step1(object);
    delete_object_internal_step2(object);
}

// Destroys the object for good: a persistent one is also removed through the persistent manager
// with kDestroyFromFile. That happens before the creation lock is taken. Event callbacks and
// cleanup then run with the lock held.
void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
    {
        if (PersistentManager* manager = GetPersistentManagerPtr())
            manager->MakeObjectUnpersistent(object->GetInstanceID(), kDestroyFromFile);
    }
    Mutex::AutoLock lock(gCreateObjectMutex);
    delete_object_internal_step1(object);
    delete_object_internal_step2(object);
}

// Frees the object without telling the persistent manager, unlike DestroySingleObject, so a
// persistent object's registration there is left alone.
void UnloadObject(Object* object)
{
    if (object == nullptr)
        return;
    Mutex::AutoLock lock(gCreateObjectMutex);
    delete_object_internal_step1(object);
    delete_object_internal_step2(object);
}

// Works from an ID so that an object not in memory need not be loaded first. The persistent
// registration is dropped in either case, and the object is deleted only if the map holds it.
void DestroyWithoutLoadingButDontDestroyFromFile(int instanceID)
{
    if (instanceID == 0)
        return;
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->MakeObjectUnpersistent(instanceID, kDontDestroyFromFile);
    Mutex::AutoLock lock(gCreateObjectMutex);
    if (Object* object = Object::IDToPointer(instanceID))
    {
        delete_object_internal_step1(object);
        delete_object_internal_step2(object);
    }
}

// ---------------------------------------------------------------------------
// Flags

void SetDisableImmediateDestruction(bool disable)
{
    gDisableImmediateDestruction = disable;
}

bool GetDisableImmediateDestruction()
{
    return gDisableImmediateDestruction;
}

bool IsWorldPlaying()
{
    return gIsWorldPlaying;
}

void SetIsWorldPlaying(bool playing)
{
    gIsWorldPlaying = playing;
}

// ---------------------------------------------------------------------------
// Process-wide containers

void BaseObjectManager::StaticInitialize()
{
    if (Object::ms_IDToPointer == nullptr)
    {
        // The constructor's argument is the expected item count; at the
        // maximum load of one half, 0xFFFF items need 131072 buckets.
        Object::ms_IDToPointer = ORVIK_NEW(InstanceIdToObjectPtrHashMap, kMemBaseObject)(kInstanceIDMapInitialBuckets / 2 - 1);
    }
    InitializeClassRegistryContainers();
}

// Only the map and its tables are freed. Objects still registered are not destroyed, so they have
// to be cleaned up before this runs.
void BaseObjectManager::StaticDestroy()
{
    DestroyClassRegistryContainers();
    Mutex::AutoLock lock(gCreateObjectMutex);
    ORVIK_DELETE(Object::ms_IDToPointer, kMemBaseObject);
}
