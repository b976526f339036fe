/*
 * Destroys loaded objects that nothing live reaches, in one mark-and-sweep pass. The pass copies
 * the global ID map into a table, drops scene objects from it, marks the roots, and then builds a
 * hash index of the entries still unmarked. Marking turns each reference into an instance ID,
 * looks it up in that index and sets a bit in the entry; an ID the index lacks ends the walk
 * there. The index stores table positions, so the table must not be reordered or shrunk once the
 * index is built. Whatever is unmarked at the end is deleted as one batch.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <atomic>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The reference visitor's instruction flags.
const TransferInstructionFlags kGarbageCollectorTransferFlags = static_cast<TransferInstructionFlags>(0x2002000);

typedef GarbageCollectorState::Entry Entry;

int EntryClassID(const Entry& entry)
{
    // The low 29 bits hold the class and the top three hold flags. A persistent object of class
    // 114 has bits 0x40000072, and the mask gives back 0x72, which is 114.
    return static_cast<int>(entry.bits & GarbageCollectorState::kClassIDMask);
}

bool IsReservedID(int instanceID)
{
    // 0 is the null reference. The other two are the index's own marker keys, which a
    // dense_hash_map must never be searched for, so they have to be turned away before the lookup.
    return instanceID == 0 || instanceID == kInstanceIDMapEmptyKey || instanceID == kInstanceIDMapDeletedKey;
}

// Sets the marked bit; true when this call set it. Atomic because marking
// threads share the table.
bool TryMark(Entry& entry)
{
    // fetch_or returns the old value, so when two threads reach one entry only one of them sees
    // the bit clear and queues it. Relaxed order is enough because the bit announces no other
    // data.
    const UInt32 before = std::atomic_ref<UInt32>(entry.bits).fetch_or(GarbageCollectorState::kMarkedBit, std::memory_order_relaxed);
    return (before & GarbageCollectorState::kMarkedBit) == 0;
}

// The entry of an unmarked candidate, or null.
Entry* FindCandidate(int instanceID, GarbageCollectorState& state, int& index)
{
    if (IsReservedID(instanceID))
        return nullptr;
    GarbageCollectorState::IndexMap::const_iterator found = state.indexMap.find(instanceID);
    // Several cases end here alike: an object that is not loaded, a scene object dropped from the
    // table, and a root marked before the index was built. None of them needs marking.
    if (found == state.indexMap.end())
        return nullptr;
    // The index is not updated while marking runs, so the entry may have been marked since it was
    // built. Callers must still go through TryMark.
    index = found->second;
    return &state.objects[index];
}

double MillisecondsSince(ABSOLUTE_TIME start)
{
    // The division takes the profile time as nanoseconds: 2,500,000 becomes 2.5 ms.
    return static_cast<double>(GetProfileTime(GetAbsoluteTime() - start)) / 1.0e6;
}

int InstanceIDMapSize()
{
    LockObjectCreation();
    // Counts map slots, including IDs reserved without an object, so the result compares directly
    // with initialObjectCount.
    const int size = Object::ms_IDToPointer != nullptr ? static_cast<int>(Object::ms_IDToPointer->size()) : 0;
    UnlockObjectCreation();
    return size;
}

// Step 1: one entry per mapped object.
void FindLiveObjects(GarbageCollectorState& state)
{
    // Held across both walks, because the second one dereferences the pointers that the first one
    // collected.
    LockObjectCreation();
    if (InstanceIdToObjectPtrHashMap* map = Object::ms_IDToPointer)
    {
        state.initialObjectCount = static_cast<int>(map->size());
        state.objects.reserve(map->size());
        for (InstanceIdToObjectPtrHashMap::const_iterator i = map->begin(); i != map->end(); ++i)
        {
            // An ID may be reserved for an object that is not there yet.
            if (i->second != nullptr)
                state.objects.push_back(Entry{i->second, 0, i->first});
        }
        // The objects lie in map order all over the heap: reading their flags
        // in a second walk lets the next ones be fetched while one is read.
        const size_t count = state.objects.size();
        const size_t kPrefetchDistance = 16;
        for (size_t i = 0; i < count; ++i)
        {
            if (i + kPrefetchDistance < count)
                __builtin_prefetch(state.objects[i + kPrefetchDistance].object);
            Entry& entry = state.objects[i];
            const Object& object = *entry.object;
            // The mask keeps the class number out of the flag bits; the marked bit starts out
            // clear.
            UInt32 bits = static_cast<UInt32>(object.GetClassID()) & GarbageCollectorState::kClassIDMask;
            if (object.IsPersistent())
                bits |= GarbageCollectorState::kPersistentBit;
            if ((object.GetHideFlags() & kHideFlagDontUnloadUnusedAsset) != 0)
                bits |= GarbageCollectorState::kDontUnloadBit;
            entry.bits = bits;
        }
    }
    UnlockObjectCreation();
}

void MarkTableRoot(GarbageCollectorState& state, int index)
{
    Entry& entry = state.objects[index];
    // TryMark comes first so that a leaf class is still marked, and therefore kept, although it is
    // not queued.
    if (TryMark(entry) && !IsGarbageCollectorLeafClass(EntryClassID(entry)))
        state.rootStack.push_back(index);
}

// Step 2: scene objects leave the table, scene components and objects that
// must stay loaded become roots.
void FindRootsAndExclusions(GarbageCollectorState& state)
{
    size_t i = 0;
    while (i < state.objects.size())
    {
        Entry& entry = state.objects[i];
        const int classID = EntryClassID(entry);
        const bool persistent = (entry.bits & GarbageCollectorState::kPersistentBit) != 0;
        // Persistent game objects and transforms stay in the table and can be unloaded. Asset
        // bundles leave it whether persistent or not, so this pass never deletes one. A later
        // reference to a dropped object finds no index entry and is ignored.
        if ((!persistent && (classID == CLASS_GameObject || classID == CLASS_Transform)) || classID == CLASS_AssetBundle)
        {
            // The last entry takes this place and is examined next.
            entry = state.objects.back();
            // If the entry is itself the last one, it is assigned to itself and popped, and the
            // loop ends because i now equals the size.
            state.objects.pop_back();
            continue;
        }

        bool root = false;
        if (!persistent)
        {
            // A behaviour counts as a scene component only while it has a game object. One without
            // stays a candidate and survives only if something refers to it.
            if (classID == CLASS_ZeruVizorozud)
                root = static_cast<ZeruVizorozud*>(entry.object)->GetGameObjectPtr() != nullptr;
            else
                root = Object::IsDerivedFromClassID(classID, CLASS_Component);
        }
        // The hide flag is tested outside the persistent check, so it also keeps persistent assets
        // loaded.
        if (root || (entry.bits & GarbageCollectorState::kDontUnloadBit) != 0)
            MarkTableRoot(state, static_cast<int>(i));
        ++i;
    }
}

// Step 3.
void CreateObjectMapping(GarbageCollectorState& state)
{
    // Counted beforehand so that the index is sized once and does not rehash while it is filled.
    size_t candidates = 0;
    for (size_t i = 0; i < state.objects.size(); ++i)
        candidates += (state.objects[i].bits & GarbageCollectorState::kMarkedBit) == 0 ? 1 : 0;
    // A fuller table than the default half: half the memory to touch, and
    // lookups of IDs that are not candidates still end within a few probes.
    state.indexMap.max_load_factor(0.8f);
    // The argument is a number of elements, and the bucket count is the next power of two that
    // respects the load factor. 100 candidates get 128 buckets at 0.8, where a factor of one half
    // would take 256.
    state.indexMap.resize(candidates);
    for (size_t i = 0; i < state.objects.size(); ++i)
    {
        const Entry& entry = state.objects[i];
        if ((entry.bits & GarbageCollectorState::kMarkedBit) == 0)
            state.indexMap.insert(std::make_pair(entry.instanceID, static_cast<int>(i)));
    }
}

void MarkComponentsOfGameObject(Orvik::GameObject& go, GarbageCollectorThreadState& state)
{
    const Orvik::GameObject::Container& components = go.GetComponentContainerInternal();
    for (size_t i = 0; i < components.size(); ++i)
        MarkInstanceIDAsRoot(components[i].second.GetInstanceID(), state);
}

void MarkTransformDependencies(Transform& transform, bool persistent, GarbageCollectorThreadState& state)
{
    // Reaching one transform of a persistent hierarchy keeps the whole of it: the links go down to
    // the children, up to the parent, and through each game object to its components.
    if (persistent)
        MarkInstanceIDAsRoot(transform.GetGameObjectInstanceID(), state);
    Transform::TransformComList& children = transform.GetChildrenInternal();
    for (size_t i = 0; i < children.size(); ++i)
        MarkInstanceIDAsRoot(children[i].GetInstanceID(), state);
    MarkInstanceIDAsRoot(transform.GetParentPtrInternal().GetInstanceID(), state);
}

void WalkFromCoroutine(MonoObject* enumerator, void* livenessHandle)
{
    // Adapts the liveness call to the visitor's signature; the opaque pointer must be the handle
    // of the pass that is running.
    scripting_liveness_calculation_from_root(enumerator, static_cast<ScriptingLivenessState*>(livenessHandle));
}

// True when the behaviour's references were followed completely.
bool MarkScriptDependencies(ZeruVizorozud& behaviour, bool persistent, GarbageCollectorThreadState& state)
{
    if (persistent)
        MarkInstanceIDAsRoot(behaviour.GetGameObjectInstanceID(), state);
    // False sends the caller on to the serialized walk, which then stands in for the managed one.
    // The game object has been marked by then in either case.
    if (!state.state->m_IncludeScriptReferences)
        return false;
    MarkInstanceIDAsRoot(behaviour.GetScriptInstanceID(), state);
    // The managed instance and its running coroutines reach further engine
    // objects through their fields.
    MonoObject* wrapper = behaviour.GetCachedScriptingObject();
    // What the walk finds arrives in RegisterFilteredObjectCallback, which queues it on this
    // thread's pendingStack. MarkObjects follows it from there, so long reference chains do not
    // recurse through this function.
    if (wrapper != nullptr && state.livenessHandle != nullptr)
        scripting_liveness_calculation_from_root(wrapper, state.livenessHandle);
    if (state.livenessHandle != nullptr)
        behaviour.VisitCoroutineEnumerators(WalkFromCoroutine, state.livenessHandle);
    return true;
}
} // namespace

GarbageCollectorState::GarbageCollectorState(bool includeScripts)
    : objects(kMemTempAlloc), rootStack(kMemDynamicArray), rootCounter(0), initialObjectCount(0), m_IncludeScriptReferences(includeScripts)
{
    // dense_hash_map requires its empty key before the first insertion. Both keys must match the
    // ones IsReservedID rejects.
    indexMap.set_empty_key(kInstanceIDMapEmptyKey);
    indexMap.set_deleted_key(kInstanceIDMapDeletedKey);
}

GarbageCollectorThreadState::GarbageCollectorThreadState(GarbageCollectorState& shared)
    : livenessHandle(nullptr), state(&shared), pendingStack(kMemDynamicArray), rootsTaken(0), seconds(0.0f), collector(*this),
      referenceVisitor(kGarbageCollectorTransferFlags, false)
{
    // The visitor points to the collector and the collector refers back to this object, so the
    // state must stay at the address where it was constructed.
    referenceVisitor.SetGenerateIDFunctor(&collector);
    // Every entry is queued at most once (it is marked first), so marking
    // never grows the stack: the thread may not allocate while the scripting
    // runtime walks its heap.
    pendingStack.reserve(shared.objects.size());
}

bool IsGarbageCollectorLeafClass(int classID)
{
    switch (classID)
    {
    case CLASS_Texture:
    case CLASS_Texture2D:
    case CLASS_Mesh:
    case CLASS_TagManager:
    case CLASS_RenderTexture:
    case CLASS_Cubemap:
    case CLASS_MonoScript:
    case CLASS_Texture3D:
    case CLASS_AssetBundle:
    // Being a leaf does not put an object up for deletion; it only stops the walk. An asset listed
    // by a marked resource manager and referred to by nothing else is still unloaded.
    case 147: // ResourceManager
    case 149: // NetworkManager
    case 150: // PreloadData
    case 158: // WebCamTexture
    case 171: // SparseTexture
        return true;
    default:
        return false;
    }
}

// Needs the index, and must run before rootCounter is stored: a root pushed later would lie above
// the counter and never be taken.
void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorState& state)
{
    int index = 0;
    if (Entry* entry = FindCandidate(instanceID, state, index))
    {
        if (TryMark(*entry) && !IsGarbageCollectorLeafClass(EntryClassID(*entry)))
            state.rootStack.push_back(index);
    }
}

void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorThreadState& state)
{
    int index = 0;
    if (Entry* entry = FindCandidate(instanceID, *state.state, index))
    {
        if (TryMark(*entry) && !IsGarbageCollectorLeafClass(EntryClassID(*entry)))
            state.pendingStack.push_back(index);
    }
}

void MarkObjectAsRoot(const Object& object, GarbageCollectorThreadState& state)
{
    MarkInstanceIDAsRoot(object.GetInstanceID(), state);
}

void MarkObjectAsRoot(const Object* object, GarbageCollectorThreadState& state)
{
    if (object != nullptr)
        MarkInstanceIDAsRoot(object->GetInstanceID(), state);
}

int GenericSlowGarbageCollector::GenerateInstanceID(int instanceID, TransferMetaFlags)
{
    ProcessReference(instanceID);
    return instanceID;
}

void GenericSlowGarbageCollector::ProcessReference(int instanceID)
{
    MarkInstanceIDAsRoot(instanceID, m_State);
}

void MarkDependencies(GarbageCollectorThreadState& state, unsigned entryIndex)
{
    const Entry& entry = state.state->objects[entryIndex];
    Object& object = *entry.object;
    const bool persistent = (entry.bits & GarbageCollectorState::kPersistentBit) != 0;
    // Material, renderer, filter and collider classes have no fields of their
    // own yet; their references are found by the serialized walk below.
    switch (EntryClassID(entry))
    {
    case CLASS_GameObject:
        if (persistent)
            MarkComponentsOfGameObject(static_cast<Orvik::GameObject&>(object), state);
        // The hand-written cases return because they have already named the references that
        // matter; the serialized walk is for the remaining classes.
        return;
    case CLASS_Transform:
        MarkTransformDependencies(static_cast<Transform&>(object), persistent, state);
        return;
    case CLASS_ZeruVizorozud:
        if (MarkScriptDependencies(static_cast<ZeruVizorozud&>(object), persistent, state))
            return;
        break;
    default:
        break;
    }
    // The visitor offers the references it meets to the collector, which marks them and queues
    // them on this thread's stack. Behaviours come here too when script references are left out.
    object.VirtualRedirectTransfer(state.referenceVisitor);
}

void MarkObjects(GarbageCollectorThreadState& state)
{
    const ABSOLUTE_TIME start = GetAbsoluteTime();
    GarbageCollectorState& shared = *state.state;
    for (;;)
    {
        // fetch_sub returns the value before the subtraction, so the result less one is an index
        // no other thread gets. With three roots the threads draw 2, 1 and 0, and each later draw
        // is negative and ends its loop.
        const int root = shared.rootCounter.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (root < 0)
            break;
        ++state.rootsTaken;
        MarkDependencies(state, static_cast<unsigned>(shared.rootStack[root]));
        // Emptied before the next root is taken. Reference cycles end because an entry is queued
        // only by the call that marked it.
        while (!state.pendingStack.empty())
        {
            const int index = state.pendingStack.back();
            state.pendingStack.pop_back();
            MarkDependencies(state, static_cast<unsigned>(index));
        }
    }
    // Objects the scripting runtime reported after the last root was taken.
    while (!state.pendingStack.empty())
    {
        const int index = state.pendingStack.back();
        state.pendingStack.pop_back();
        MarkDependencies(state, static_cast<unsigned>(index));
    }
    state.seconds += static_cast<float>(MillisecondsSince(start) / 1000.0);
}

void RegisterFilteredObjectCallback(MonoObject** objects, int count, void* userData)
{
    GarbageCollectorThreadState& state = *static_cast<GarbageCollectorThreadState*>(userData);
    if (objects == nullptr)
        return;
    // Wrappers whose ID is 0, or whose object is no candidate, fall out in the lookup, so the
    // report needs no filtering here.
    for (int i = 0; i < count; ++i)
        MarkInstanceIDAsRoot(Scripting::GetInstanceIDFromScriptingWrapper(objects[i]), state);
}

void GarbageCollectSharedAssets(bool includeScriptReferences)
{
    const ABSOLUTE_TIME passStart = GetAbsoluteTime();
    GarbageCollectorState state(includeScriptReferences);

    FindLiveObjects(state);
    FindRootsAndExclusions(state);
    const double findMs = MillisecondsSince(passStart);

    ABSOLUTE_TIME phaseStart = GetAbsoluteTime();
    CreateObjectMapping(state);
    const double mappingMs = MillisecondsSince(phaseStart);

    phaseStart = GetAbsoluteTime();
    // Managers are marked by ID, which works only once the index exists. Empty slots are skipped.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        if (Object* manager = GetManagerPtrFromContext(slot))
            MarkInstanceIDAsRoot(manager->GetInstanceID(), state);
    }
    // Stored after the last root is pushed; from here on the root stack is only read. The release
    // order lets a thread that takes a root see the stack's contents.
    state.rootCounter.store(static_cast<int>(state.rootStack.size()), std::memory_order_release);

    {
        GarbageCollectorThreadState thread(state);
        if (includeScriptReferences)
        {
            MonoClass* objectClass = ClassIDToScriptingClassOrNull(CLASS_Object);
            thread.livenessHandle = scripting_liveness_calculation_begin(objectClass, static_cast<int>(state.objects.size()),
                                                                         RegisterFilteredObjectCallback, &thread);
            // The ban begins after the liveness calculation has been set up and is lifted before
            // it is ended, so both of those calls may allocate. Everything in between has to
            // manage with memory reserved earlier, such as pendingStack.
            GetMemoryManager().DisallowAllocationsOnThisThread();
            // Objects reachable from static fields are queued before MarkObjects starts, and its
            // final loop follows them even if there are no roots at all.
            if (thread.livenessHandle != nullptr)
                scripting_liveness_calculation_from_statics(thread.livenessHandle);
        }
        MarkObjects(thread);
        if (includeScriptReferences)
        {
            GetMemoryManager().ReallowAllocationsOnThisThread();
            if (thread.livenessHandle != nullptr)
                scripting_liveness_calculation_end(thread.livenessHandle);
            thread.livenessHandle = nullptr;
        }
    }
    const double markMs = MillisecondsSince(phaseStart);

    // Marking must not load or destroy anything, since the table is a snapshot. A changed map size
    // is logged and the pass goes on.
    if (InstanceIDMapSize() != state.initialObjectCount)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");

    phaseStart = GetAbsoluteTime();
    dynamic_array<int> unused(kMemTempAlloc);
    dynamic_array<int> unusedScripts(kMemTempAlloc);
    unused.reserve(state.indexMap.size());
    // Works from the table alone, taking ID and class from the entry without following the object
    // pointer. Both lists are complete before a script callback can change anything.
    for (size_t i = 0; i < state.objects.size(); ++i)
    {
        const Entry& entry = state.objects[i];
        if ((entry.bits & GarbageCollectorState::kMarkedBit) != 0)
            continue;
        unused.push_back(entry.instanceID);
        if (EntryClassID(entry) == CLASS_ZeruVizorozud)
            unusedScripts.push_back(entry.instanceID);
    }
    // Taken before the callbacks, so objects they destroy are counted as unloaded too: 1000 before
    // and 940 after prints 60.
    const int countBefore = InstanceIDMapSize();
    for (size_t i = 0; i < unusedScripts.size(); ++i)
    {
        // Looked up again: an earlier script may have destroyed this one.
        Object* object = Object::IDToPointer(unusedScripts[i]);
        // The class is checked again before the cast, because the ID alone does not prove what it
        // now names.
        if (object != nullptr && object->GetClassID() == CLASS_ZeruVizorozud)
            static_cast<ZeruVizorozud*>(object)->WillUnloadScriptableObject();
    }
    // Runs after the last callback, so a script being unloaded can still reach other unused
    // objects that the batch is about to delete.
    BatchDeleteObjectInternal(unused.data(), static_cast<int>(unused.size()));
    const int countAfter = InstanceIDMapSize();
    const double deleteMs = MillisecondsSince(phaseStart);

    printf_console("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", countBefore - countAfter, countAfter);
    // The FindLiveObjects figure also covers the search for roots, and MarkObjects includes the
    // managers and the liveness setup. The size check and the first log line belong to no phase,
    // so the parts add up to slightly less than the total.
    printf_console("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                   MillisecondsSince(passStart), findMs, mappingMs, markMs, deleteMs);
}
