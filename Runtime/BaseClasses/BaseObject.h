// The root of every engine object: an instance ID, one packed word (memory
// label, temporary flags, hide flags, persistent flag, cached class ID), the
// event list and the link to the scripting wrapper. Also the class registry's
// statics, the instance-ID map and the creation and destruction entry points.
#pragma once

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/dynamic_bitset.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
struct EventEntry;

// Transfer visitors; each serializable class forwards every overload of
// VirtualRedirectTransfer to its Transfer template.
template <bool kSwap> class StreamedBinaryWrite;
template <bool kSwap> class StreamedBinaryRead;
class RemapPPtrTransfer;
class ProxyTransfer;
class SafeBinaryRead;

// Robert Jenkins' 32-bit integer hash.
struct InstanceIDHashFunctor
{
    size_t operator()(int key) const
    {
        uint32_t a = static_cast<uint32_t>(key);
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return a;
    }
};

// Robert Jenkins' hash over runs of 2^kRunBits consecutive IDs (IDs are
// even): the IDs of one run hash to neighbouring values, the runs are spread.
// Objects loaded or created together then share cache lines in a hash table.
template <int kRunBits> struct InstanceIDRunHashFunctor
{
    size_t operator()(int key) const
    {
        const uint32_t n = static_cast<uint32_t>(key) >> 1;
        const size_t run = InstanceIDHashFunctor()(static_cast<int>(n >> kRunBits));
        return (run << kRunBits) | (n & ((1u << kRunBits) - 1u));
    }
};

class InstanceIdToObjectPtrHashMap;

enum
{
    // Keys the instance-ID map reserves for its own use.
    kInstanceIDMapEmptyKey = -1,
    kInstanceIDMapDeletedKey = -2,
    // Buckets the map starts with, so that loading a large scene does not rehash.
    kInstanceIDMapInitialBuckets = 131072,
};

// The instance-ID map: open addressing with linear probing over buckets of
// (instance ID, object), both read and written atomically, under the label
// kMemSTL. Writers are serialised by the creation lock (or run while no other
// thread can). Lookups on the main thread take no lock, so a writer never
// disturbs a table a reader may be walking:
// - it fills an empty bucket object first, then key; changes a mapped object
//   in place; and empties a bucket for good (object null, then the deleted
//   key), so a bucket never holds another key than the one a reader saw;
// - it builds a grown or cleaned table aside and publishes it whole; the old
//   table is freed at once when the writer is the main thread, else by the
//   next write on the main thread (until then the main thread may still read
//   it).
// Other threads look IDs up under the creation lock (Object::IDToPointer).
// Four consecutive IDs share one 64-byte line of buckets and the lines are
// spread by the integer hash: objects loaded or created together are mapped
// and found together.
class InstanceIdToObjectPtrHashMap
{
public:
    typedef std::pair<int, Object*> value_type;

    // Walks the mapped entries in bucket order; the creation lock must be held
    // (or no other thread may write) while an iterator is used.
    class const_iterator
    {
    public:
        const value_type& operator*() const { return m_Current; }
        const value_type* operator->() const { return &m_Current; }
        const_iterator& operator++()
        {
            ++m_Index;
            Settle();
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_Index == o.m_Index; }
        bool operator!=(const const_iterator& o) const { return m_Index != o.m_Index; }

    private:
        friend class InstanceIdToObjectPtrHashMap;
        const_iterator(const InstanceIdToObjectPtrHashMap* map, size_t index);
        void Settle();

        const InstanceIdToObjectPtrHashMap* m_Map;
        size_t m_Index;
        value_type m_Current;
    };
    typedef const_iterator iterator;

    // Room for `expectedCount` entries at most half full.
    explicit InstanceIdToObjectPtrHashMap(size_t expectedCount);
    ~InstanceIdToObjectPtrHashMap();
    InstanceIdToObjectPtrHashMap(const InstanceIdToObjectPtrHashMap&) = delete;
    InstanceIdToObjectPtrHashMap& operator=(const InstanceIdToObjectPtrHashMap&) = delete;

    // The mapped object, or null; never the reserved keys. Takes no lock: see
    // the class comment for who may call it.
    Object* Lookup(int instanceID) const;
    bool Contains(int instanceID) const;

    // Writers. Insert maps the ID to the object, replacing another mapping.
    void Insert(int instanceID, Object* object);
    // Removes the ID's entry when it maps to `object`; true when it did.
    bool Erase(int instanceID, const Object* object);
    // Makes room for `count` more entries with one rehash at most.
    void Reserve(size_t count);

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t bucket_count() const { return m_Table.load(std::memory_order_acquire)->mask + 1; }
    // Counts entries removed or replaced; while it stays the same, every ID
    // still maps to the object it mapped to.
    uint32_t GetRemovalCount() const { return m_Removals.load(std::memory_order_relaxed); }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, bucket_count()); }

private:
    struct Bucket
    {
        std::atomic<int> key;
        std::atomic<Object*> object;
    };
    struct Table
    {
        size_t mask;
        Table* nextRetired;
        Bucket* buckets;
    };

    static Table* CreateTable(size_t bucketCount);
    static void DestroyTable(Table* table);
    static size_t HomeBucket(int instanceID, size_t mask);
    void Rehash(size_t liveCount);
    void FreeRetiredTables();

    std::atomic<Table*> m_Table;
    Table* m_Retired;
    size_t m_Size;
    size_t m_Deleted;
    std::atomic<uint32_t> m_Removals;
};

// The creation lock serialises the writers of the instance-ID map (and other
// threads' lookups, see the map) and guards the run-time ID counter.
void LockObjectCreation();
void UnlockObjectCreation();

// The run-time ID counter: the next run-time object gets this value minus 2.
// Guarded by the creation lock.
extern int gLowestInstanceID;

class Object
{
public:
    typedef Object* FactoryFunction(MemLabelId label, ObjectCreationMode mode);
    typedef void EventCallback(void* userData, Object* sender, int eventCode);
    typedef void DestroyedCallbackFunction(int instanceID);

    // The registry record of one class.
    struct RTTI
    {
        RTTI* base;
        FactoryFunction* factory;
        int classID;
        const char* className;
        int size;
        bool isAbstract;
        bool isSealed;
    };

    Object(MemLabelId label, ObjectCreationMode mode);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Each class's destructor performs its ThreadedCleanup; it may run on the
    // batch-deletion thread, so it must not need the main thread.
    virtual ~Object();
    virtual void MainThreadCleanup() {}
    virtual void AwakeFromLoad(AwakeFromLoadMode) {}
    virtual void AwakeFromLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void SmartReset() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char*) {}
    virtual bool ShouldIgnoreInGarbageDependencyTracking() { return false; }
    virtual void SetHideFlags(int flags);
    virtual size_t GetRuntimeMemorySize() const { return 0; }
    virtual int GetClassIDVirtualInternal() const { return CLASS_Object; }
    virtual void SetCachedScriptingObject(MonoObject* wrapper);
    virtual bool GetNeedsPerObjectTypeTree() const { return false; }
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>&) {}
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer&) {}
    virtual void VirtualRedirectTransfer(ProxyTransfer&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<true>&) {}
    virtual void VirtualRedirectTransfer(SafeBinaryRead&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}
    // Object has no serialized fields; derived Transfer routines call it first.
    template <class TransferFunction> void Transfer(TransferFunction&) {}

    static int GetClassIDStatic() { return CLASS_Object; }
    static void RegisterClass();

    int GetInstanceID() const { return m_InstanceID; }
    // The cached class ID; written whenever an ID is assigned or registered.
    int GetClassID() const { return static_cast<int>(m_Bits >> kClassIDShift); }
    bool IsDerivedFrom(int classID) const { return IsDerivedFromClassID(GetClassID(), classID); }
    template <class T> bool IsDerivedFrom() const { return IsDerivedFrom(T::GetClassIDStatic()); }
    const char* GetClassName() const;

    MemLabelId GetMemoryLabel() const { return MemLabelId(static_cast<int32_t>(m_Bits & kMemLabelMask)); }
    int GetHideFlags() const { return static_cast<int>((m_Bits >> kHideFlagsShift) & kHideFlagsMask); }
    int GetTemporaryFlags() const { return static_cast<int>((m_Bits >> kTemporaryFlagsShift) & 3u); }
    void SetTemporaryFlags(int flags)
    {
        m_Bits = (m_Bits & ~(3u << kTemporaryFlagsShift)) | ((static_cast<uint32_t>(flags) & 3u) << kTemporaryFlagsShift);
    }
    bool IsPersistent() const { return (m_Bits & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);

    // Scripting wrapper link.
    MonoObject* GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    uint32_t GetScriptingObjectHandle() const { return m_MonoReference; }
    void SetupWeakHandle();
    bool RevertWeakHandle();

    // Events: the newest entry is called first; a callback may remove its own entry.
    void AddEvent(EventCallback* callback, void* userData);
    void RemoveEvent(EventCallback* callback, void* userData);
    bool HasEvent(EventCallback* callback, void* userData) const;
    void InvokeEvent(int eventCode);

    // Instance IDs and the map.
    static Object* AllocateAndAssignInstanceID(Object* object);
    static Object* AllocateAndAssignInstanceIDNoLock(Object* object);
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDNoLock(Object* object);
    // Makes room in the map for `count` more objects with one rehash at most,
    // ahead of a batch that is registered one object at a time.
    static void ReserveInstanceIDs(size_t count);
    static void InsertObjectInMap(Object* object);
    static void CalculateCachedClassID(Object* object);
    static void DoneLoadingManagers();
    static void CheckInstanceIDsLoaded(int* instanceIDs, int count);
    // The mapped object of an ID, or null; loads nothing. The main thread
    // reads the map without the lock; other threads take it.
    static Object* IDToPointer(int instanceID);
    // Entries removed from the map or replaced so far (see the map).
    static uint32_t GetInstanceIDMapRemovalCount() { return ms_IDToPointer != nullptr ? ms_IDToPointer->GetRemovalCount() : 0; }
    // Gives an object its instance ID without mapping it (loading code).
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

    static int FindAllDerivedObjects(int classID, std::vector<int>* out, bool sorted);
    static int FindObjectsOfType(int classID, std::vector<Object*>* out, bool sorted);
    static int FindObjectsOfType(int classID, dynamic_array<Object*>* out, bool sorted);

    static Object* Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode);
    static void RegisterDestroyedCallback(DestroyedCallbackFunction* callback);

    // Class registry.
    static void RegisterClass(int classID, int superClassID, const std::string& name, int size, FactoryFunction* factory, bool isAbstract,
                              bool isSealed);
    static void InitializeAllClasses();
    static void CallInitializeClass();
    static void CallPostInitializeClass();
    static void CleanupAllClasses();
    static const RTTI* ClassIDToRTTI(int classID);
    static const char* ClassIDToString(int classID);
    static int StringToClassID(const std::string& name);
    static int StringToClassID(const char* name);
    static int StringToClassIDCaseInsensitive(const std::string& name);
    static int GetSuperClassID(int classID);
    static bool IsClassIDSealed(int classID);
    static void FindAllDerivedClasses(int classID, std::vector<int>* out, bool onlyNonAbstract);

    // True when class `derivedClassID` is class `baseClassID` or derives from
    // it. IDs outside the matrix (they come from files) answer false.
    static bool IsDerivedFromClassID(int derivedClassID, int baseClassID)
    {
        uint32_t max = static_cast<uint32_t>(ms_MaxClassID);
        uint32_t derived = static_cast<uint32_t>(derivedClassID);
        uint32_t base = static_cast<uint32_t>(baseClassID);
        if (derived >= max || base >= max)
            return false;
        return ms_IsDerivedFromBitMap.test(base + derived * max);
    }

    static InstanceIdToObjectPtrHashMap* ms_IDToPointer;
    static dynamic_bitset ms_IsDerivedFromBitMap;
    static int ms_MaxClassID;

protected:
    friend void delete_object_internal_step1(Object* object);
    friend void delete_object_internal_step2(Object* object);

private:
    enum : uint32_t
    {
        kMemLabelMask = 0xFFFu,
        kTemporaryFlagsShift = 12,
        kHideFlagsShift = 14,
        kPersistentBit = 1u << 20,
        kClassIDShift = 21,
        kClassIDMask = 0x7FFu,
    };

    int m_InstanceID;
    uint32_t m_Bits;
    EventEntry* m_EventIndex;
    uint32_t m_MonoReference;
    MonoObject* m_CachedScriptingObject;
};

// Resolution of a persistent reference: the mapped object, else null for a
// run-time ID (negative) and the persistent manager's answer for a positive one.
Object* InstanceIDToObject(int instanceID);
bool IsObjectAvailable(int instanceID);
Object* InstanceIDToObjectPartiallyLoadedThreadSafe(int instanceID, bool threaded);
Object* ReadObjectFromPersistentManager(int instanceID);
Object* PreallocateObjectFromPersistentManager(int instanceID, bool threaded);

// Translations between an instance ID and the (file index, local ID) pair a
// serialized file stores, done by the persistent manager. Without one, every
// ID translates to (0, 0) and every pair to 0.
struct LocalSerializedObjectIdentifier;
void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& identifier);
void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& instanceID);

// Destruction. Step 1 (events, map, destroyed callback, MainThreadCleanup, ID
// 0, scripting wrapper) runs on the main thread; step 2 (destructor and memory)
// may run on the batch-deletion thread. Null is ignored by all of them.
void delete_object_internal(Object* object);
void delete_object_internal_step1(Object* object);
void delete_object_internal_step2(Object* object);
void DestroySingleObject(Object* object);
void UnloadObject(Object* object);
void DestroyWithoutLoadingButDontDestroyFromFile(int instanceID);

void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();
bool IsWorldPlaying();
void SetIsWorldPlaying(bool playing);

bool CompareInstanceID(const Object* a, const Object* b);

// The two static entries that create and free the registry's containers and
// the instance-ID map (runtime initialisation registry, order 0).
struct BaseObjectManager
{
    static void StaticInitialize();
    static void StaticDestroy();
};
