// Unloading unused assets: a mark-and-sweep pass over every loaded object.
#pragma once

#include <atomic>
#include <functional>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/Backend/ScriptingLiveness.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Utilities/dynamic_array.h"

// Destroys every loaded object that nothing live refers to. Roots are the
// scene's components, the game managers, objects that carry hide flag 32 and,
// when includeScriptReferences is set, what managed code can still reach.
void GarbageCollectSharedAssets(bool includeScriptReferences);

enum
{
    // An object with this hide flag stays loaded whatever refers to it.
    kHideFlagDontUnloadUnusedAsset = 32,
};

// The shared state of one pass.
struct GarbageCollectorState
{
    // One loaded object. The instance ID is kept beside the pointer so that
    // an object destroyed behind the pass's back is never dereferenced when
    // the survivors are sorted out.
    struct Entry
    {
        Object* object;
        UInt32 bits;
        SInt32 instanceID;
    };
    enum : UInt32
    {
        kClassIDMask = 0x1FFFFFFFu,
        kMarkedBit = 1u << 29,
        kPersistentBit = 1u << 30,
        kDontUnloadBit = 1u << 31,
    };
    typedef google::dense_hash_map<int, int, InstanceIDHashFunctor, std::equal_to<int>,
                                   stl_allocator<std::pair<const int, int>, kMemTempAllocId>>
        IndexMap;

    explicit GarbageCollectorState(bool includeScripts);

    dynamic_array<Entry> objects;
    // Entry indices of roots whose references must still be followed.
    dynamic_array<int> rootStack;
    // Roots of rootStack not taken yet; taken by atomic decrement.
    std::atomic<int> rootCounter;
    // Instance ID → entry index, for every entry not marked when it was built.
    IndexMap indexMap;
    int initialObjectCount;
    bool m_IncludeScriptReferences;
};

struct GarbageCollectorThreadState;

// The ID generator of the reference visitor: every reference it is offered is
// marked, and the ID is handed back unchanged, so a visit never alters an object.
class GenericSlowGarbageCollector : public InstanceIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(GarbageCollectorThreadState& state) : m_State(state) {}
    int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) override;
    void ProcessReference(int instanceID);

private:
    GarbageCollectorThreadState& m_State;
};

// The state of one marking thread.
struct GarbageCollectorThreadState
{
    explicit GarbageCollectorThreadState(GarbageCollectorState& shared);
    GarbageCollectorThreadState(const GarbageCollectorThreadState&) = delete;
    GarbageCollectorThreadState& operator=(const GarbageCollectorThreadState&) = delete;

    ScriptingLivenessState* livenessHandle;
    GarbageCollectorState* state;
    // Marked entries whose references this thread must still follow.
    dynamic_array<int> pendingStack;
    int rootsTaken;
    float seconds;
    GenericSlowGarbageCollector collector;
    RemapPPtrTransfer referenceVisitor;
};

// Mark the entry of an instance ID; nothing happens for 0, an ID that is not
// a candidate, or an entry already marked. The entry's references are queued
// to be followed unless its class never holds references worth following:
// the first form queues on the root stack, the second on the thread's stack.
void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorState& state);
void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorThreadState& state);
void MarkObjectAsRoot(const Object& object, GarbageCollectorThreadState& state);
void MarkObjectAsRoot(const Object* object, GarbageCollectorThreadState& state);

// Follows the references of one marked entry.
void MarkDependencies(GarbageCollectorThreadState& state, unsigned entryIndex);

// Takes roots until none is left, following each root's references to the
// end. Several threads may run it over one state, each with its own state.
void MarkObjects(GarbageCollectorThreadState& state);

// The scripting runtime's report of live managed engine objects; userData is
// the GarbageCollectorThreadState that marks them.
void RegisterFilteredObjectCallback(MonoObject** objects, int count, void* userData);

// Classes whose references are never followed (textures, meshes, scripts,
// bundles and the tables that list assets without owning them).
bool IsGarbageCollectorLeafClass(int classID);
