// The unused-asset pass over 100,000 loaded assets of which half are
// unreachable, against a plain mark-and-sweep over the same graph (standard
// hash map, explicit stack, the same reference walk and the same deletion).
// The graph is rebuilt before each iteration outside the timed region.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <random>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Testing/KeepLoadedObjects.h"
#include "Runtime/Misc/RegisterAllClasses.h"

namespace
{
// Each iteration builds a graph of registered objects, times one collection pass over it, then
// looks every node up by instance ID to check the outcome and empty the graph for the next round.
// Both benchmarks share one Graph and one runner, RunCollection, so they differ only in the pass
// they hand it. During the run a log handler adds up the phase times the engine pass logs, and the
// runner turns these into per-iteration counters.
const int kObjectCount = 100000;
const int kReachableCount = kObjectCount / 2;
const int kGCBenchClassID = 298;

class GCBenchNode : public EditorExtension
{
public:
    GCBenchNode(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kGCBenchClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(GCBenchNode, label)(label, mode); }
    static void RegisterClass()
    {
        Object::RegisterClass(kGCBenchClassID, CLASS_EditorExtension, "GCBenchNode", sizeof(GCBenchNode), &PRODUCE, false, false);
    }
    // Shows a visitor both outgoing references. NaiveCollector finds edges through this call
    // alone, so a reference field left out here would make its target look unreachable to it.
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override
    {
        transfer.Transfer(m_Child, "m_Child");
        transfer.Transfer(m_Other, "m_Other");
    }

    PPtr<Object> m_Child;
    PPtr<Object> m_Other;
};

// The pass's phase timings, summed from its console lines, which are not printed.
double s_PhaseMs[4];

bool SwallowConsole(LogType, const char* format, va_list args)
{
    const std::string line = VFormat(format, args);
    double total = 0.0;
    double phases[4] = {};
    // All five numbers must parse before anything is added, so other log lines leave the sums
    // alone. The total is read only to get past it.
    if (std::sscanf(line.c_str(),
                    "Total: %lf ms (FindLiveObjects: %lf ms CreateObjectMapping: %lf ms MarkObjects: %lf ms  DeleteObjects: %lf ms)",
                    &total, &phases[0], &phases[1], &phases[2], &phases[3]) == 5)
    {
        for (int i = 0; i < 4; ++i)
            s_PhaseMs[i] += phases[i];
    }
    return false;
}

// The graph: nodes 0 to 49,999 form a binary tree under node 0 (hide flag
// 32) whose leaves refer back into it; nodes 50,000 and up refer to random
// nodes of either half, but nothing live refers to them.
class Graph
{
public:
    Graph()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        // The base class has to be registered before GCBenchNode, which names it as its parent.
        // Both lookups skip work already done in this process.
        if (Object::ClassIDToRTTI(CLASS_EditorExtension) == nullptr)
            RegisterAllClasses();
        if (Object::ClassIDToRTTI(kGCBenchClassID) == nullptr)
        {
            RegisterInitializeClassCallback(kGCBenchClassID, &GCBenchNode::RegisterClass, nullptr, nullptr, nullptr);
            Object::InitializeAllClasses();
        }
    }

    void Build()
    {
        m_Others.Protect();
        // The fixed seed gives every build the same edges by node index, so all iterations and
        // both passes face the same shape of graph.
        std::mt19937 random(1234);
        m_IDs.resize(kObjectCount);
        std::vector<GCBenchNode*> nodes(kObjectCount);
        for (int i = 0; i < kObjectCount; ++i)
        {
            nodes[i] = static_cast<GCBenchNode*>(Object::Produce(kGCBenchClassID, 0, kMemBaseObject, kCreateRegistered));
            nodes[i]->SetIsPersistent(true);
            // IDs are kept instead of pointers because the pass deletes half the nodes; Clear can
            // still look up an ID whose object is gone.
            m_IDs[i] = nodes[i]->GetInstanceID();
        }
        // The bounds are inclusive, hence the minus one. Edges are set in a second loop because
        // they need the IDs of nodes created later.
        std::uniform_int_distribution<int> live(0, kReachableCount - 1);
        std::uniform_int_distribution<int> any(0, kObjectCount - 1);
        for (int i = 0; i < kObjectCount; ++i)
        {
            if (i < kReachableCount)
            {
                // A binary tree; the leaves refer back into it.
                const int left = 2 * i + 1;
                const int right = 2 * i + 2;
                // Node 24,999 has left child 49,999, the last live node, but its right index of
                // 50,000 falls outside the half, so that reference goes to a random live node.
                // From node 25,000 on, both references are random.
                nodes[i]->m_Child = PPtr<Object>(left < kReachableCount ? m_IDs[left] : m_IDs[live(random)]);
                nodes[i]->m_Other = PPtr<Object>(right < kReachableCount ? m_IDs[right] : m_IDs[live(random)]);
            }
            else
            {
                nodes[i]->m_Child = PPtr<Object>(m_IDs[any(random)]);
                nodes[i]->m_Other = PPtr<Object>(m_IDs[any(random)]);
            }
        }
        // Node 0 is the root that keeps the whole tree alive. It is flagged last, once every edge
        // is in place.
        nodes[0]->Object::SetHideFlags(kHideFlagDontUnloadUnusedAsset);
    }

    // The survivors; false unless exactly the reachable half survived.
    bool Clear()
    {
        int alive = 0;
        bool right = true;
        for (int i = 0; i < kObjectCount; ++i)
        {
            Object* object = Object::IDToPointer(m_IDs[i]);
            // A wrong survivor or a wrong deletion makes the result false for good, but the loop
            // carries on so that every remaining node is still unloaded.
            right = right && (object != nullptr) == (i < kReachableCount);
            if (object != nullptr)
            {
                ++alive;
                object->SetIsPersistent(false);
                UnloadObject(object);
            }
        }
        m_Others.Release();
        return right && alive == kReachableCount;
    }

private:
    std::vector<int> m_IDs;
    // Objects that other benchmarks keep loaded are not this graph's business.
    KeepLoadedObjects m_Others;
};

Graph& GetGraph()
{
    static Graph s_Graph;
    return s_Graph;
}

// The peer: mark from the hide-flag-32 objects through a hash map and a
// stack, then delete every unmarked object.
class NaiveCollector : public InstanceIDFunctor
{
public:
    // Called for each reference the visitor meets. Marking before pushing means an object enters
    // the stack at most once, so cycles end. IDs absent from the map are ignored, and returning
    // the ID unchanged leaves the reference as it was.
    int GenerateInstanceID(int instanceID, TransferMetaFlags) override
    {
        std::unordered_map<int, Node>::iterator found = m_Nodes.find(instanceID);
        if (found != m_Nodes.end() && !found->second.marked)
        {
            found->second.marked = true;
            m_Stack.push_back(found->second.object);
        }
        return instanceID;
    }

    void Collect()
    {
        m_Nodes.clear();
        m_Stack.clear();
        // The lock covers only the copying of the global table. Marking and deletion then work on
        // m_Nodes, so unloading objects cannot disturb the iteration.
        LockObjectCreation();
        m_Nodes.reserve(Object::ms_IDToPointer->size());
        for (InstanceIdToObjectPtrHashMap::const_iterator i = Object::ms_IDToPointer->begin(); i != Object::ms_IDToPointer->end(); ++i)
        {
            if (i->second != nullptr)
                m_Nodes.emplace(i->first, Node{i->second, false});
        }
        UnlockObjectCreation();
        for (auto& entry : m_Nodes)
        {
            if ((entry.second.object->GetHideFlags() & kHideFlagDontUnloadUnusedAsset) != 0)
            {
                entry.second.marked = true;
                m_Stack.push_back(entry.second.object);
            }
        }
        RemapPPtrTransfer visitor(kNoTransferInstructionFlags, false);
        visitor.SetGenerateIDFunctor(this);
        while (!m_Stack.empty())
        {
            Object* object = m_Stack.back();
            // Popped before the walk, because the walk pushes newly marked objects onto this same
            // stack through GenerateInstanceID.
            m_Stack.pop_back();
            object->VirtualRedirectTransfer(visitor);
        }
        for (auto& entry : m_Nodes)
        {
            if (!entry.second.marked)
                UnloadObject(entry.second.object);
        }
    }

private:
    struct Node
    {
        Object* object;
        bool marked;
    };
    std::unordered_map<int, Node> m_Nodes;
    std::vector<Object*> m_Stack;
};

template <class Pass> void RunCollection(benchmark::State& state, Pass pass)
{
    Graph& graph = GetGraph();
    // The sums are global, so values from an earlier benchmark must be cleared first.
    for (double& phase : s_PhaseMs)
        phase = 0.0;
    SetLogEntryHandler(SwallowConsole);
    for (auto _ : state)
    {
        graph.Build();
        const auto start = std::chrono::steady_clock::now();
        pass();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!graph.Clear())
        {
            state.SkipWithError("the survivors are not the reachable half");
            // SkipWithError does not leave the loop by itself. The break still reaches the line
            // below that removes the log handler.
            break;
        }
    }
    SetLogEntryHandler(nullptr);
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    // Stays zero when no timing line was logged, as with the naive pass, which then reports no
    // phase counters. Otherwise each sum becomes a mean: 50 ms over 10 iterations gives 5.
    if (s_PhaseMs[0] > 0.0)
    {
        const char* const names[4] = {"find_ms", "mapping_ms", "mark_ms", "delete_ms"};
        for (int i = 0; i < 4; ++i)
            state.counters[names[i]] = benchmark::Counter(s_PhaseMs[i] / static_cast<double>(state.iterations()));
    }
}

void CollectEngine(benchmark::State& state)
{
    RunCollection(state, [] { GarbageCollectSharedAssets(false); });
}

void CollectNaive(benchmark::State& state)
{
    // Lives outside the runner, so one collector serves all iterations; Collect clears its map and
    // stack first, dropping pointers from the previous graph.
    NaiveCollector collector;
    RunCollection(state, [&collector] { collector.Collect(); });
}
} // namespace

// A fixed count bounds the untimed rebuilding too, which manual timing does not see.
BENCHMARK(CollectEngine)
    ->Name("misc/unload_unused_100k_half_unreachable/engine")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(CollectNaive)
    ->Name("misc/unload_unused_100k_half_unreachable/naive")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
