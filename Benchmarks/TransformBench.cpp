// World matrices of transform hierarchies against a naive recursive glm
// product on the same local values, and the change walk of SetLocalPosition.
#include <benchmark/benchmark.h>

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Misc/RegisterAllClasses.h"

namespace
{
// The tree's nodes have up to four children each; the chain's have at most one. kWalkCount counts
// descendants only, so the walk's root comes on top of it.
const int kTreeCount = 100000;
const int kTreeBranching = 4;
const int kChainDepth = 1000;
const int kWalkCount = 10000;

// The Hierarchy constructor calls this before it produces any transform. The RTTI lookup keeps the
// classes from being registered a second time when an earlier hierarchy or other code in the
// process has done it.
void EnsureClasses()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (Object::ClassIDToRTTI(CLASS_Transform) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
    }
}

// The same hierarchy twice: engine transforms, and parent indices with glm
// local matrices for the naive product.
struct Hierarchy
{
    // Index i means the same node in all three vectors, so they are filled together, one entry
    // each per node.
    std::vector<Transform*> transforms;
    std::vector<int> parents;
    std::vector<glm::mat4> locals;

    // Node i's parent is parentOf(i); node 0 is the root.
    template <class ParentOf> Hierarchy(int count, ParentOf parentOf)
    {
        EnsureClasses();
        // transforms[parent] is read while the vector is still being filled, so parentOf(i) must
        // return an index below i.
        for (int i = 0; i < count; ++i)
        {
            Transform* t = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
            t->Reset();
            // The root is not passed to parentOf: with the tree's formula (0 - 1) / 4 truncates to
            // 0, which would make node 0 its own parent.
            const int parent = i > 0 ? parentOf(i) : -1;
            if (parent >= 0)
                t->SetParent(transforms[parent], kKeepLocalValues);
            // f runs from 0 to 0.96 and repeats every 97 nodes, so the values vary along the
            // hierarchy yet are the same in each run. Node 100 has 100 % 97 = 3 and f = 0.03.
            const float f = static_cast<float>(i % 97) * 0.01f;
            const Vector3f position(f, 0.5f - f, 0.25f);
            const Quaternionf rotation = NormalizeSafe(Quaternionf(f, 0.1f, -f * 0.5f, 1.0f));
            // Every fifth node is stretched along y alone: node 10 has f = 0.10 and the scale (1,
            // 1.1, 1).
            const Vector3f scale = i % 5 == 0 ? Vector3f(1.0f, 1.0f + f, 1.0f) : Vector3f(1, 1, 1);
            t->SetLocalTRS(position, rotation, scale);
            transforms.push_back(t);
            parents.push_back(parent);
            // Translation times rotation times scale, so a point is scaled first and moved last.
            // The glm::quat constructor takes w before x, y and z.
            locals.push_back(glm::translate(glm::mat4(1.0f), glm::vec3(position.x, position.y, position.z)) *
                             glm::mat4_cast(glm::quat(rotation.w, rotation.x, rotation.y, rotation.z)) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(scale.x, scale.y, scale.z)));
        }
    }

    // Recurses up to the root and multiplies on the way back, keeping nothing between calls. In
    // the tree, node 5 has parent 1 and yields locals[0] * locals[1] * locals[5]. In the chain,
    // node 999 needs 999 products and a recursion 1,000 calls deep.
    glm::mat4 NaiveWorld(int i) const { return parents[i] < 0 ? locals[i] : NaiveWorld(parents[i]) * locals[i]; }
};

// Built on the first call and then shared by the tree benchmarks, so a filtered run builds just
// the shapes it uses. Nodes 1 to 4 hang under node 0 and nodes 5 to 8 under node 1; the last node,
// 99,999, lies nine levels below the root.
Hierarchy& Tree()
{
    static Hierarchy s_Tree(kTreeCount, [](int i) { return (i - 1) / kTreeBranching; });
    return s_Tree;
}

Hierarchy& Chain()
{
    static Hierarchy s_Chain(kChainDepth, [](int i) { return i - 1; });
    return s_Chain;
}

// Every node, the last (deepest) first.
void QueryEngine(const Hierarchy& h)
{
    Matrix4x4f m;
    // The comparison happens before the decrement, so the unsigned index stops after node 0
    // instead of wrapping round inside the body.
    for (size_t i = h.transforms.size(); i-- > 0;)
    {
        h.transforms[i]->CalculateTransformMatrix(m);
        benchmark::DoNotOptimize(m);
    }
}

void EngineCold(benchmark::State& state, Hierarchy& h)
{
    for (auto _ : state)
    {
        // The root is marked dirty with the timer stopped, so the measured time covers the queries
        // and not the invalidation.
        state.PauseTiming();
        h.transforms[0]->SetCacheDirty();
        state.ResumeTiming();
        QueryEngine(h);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(h.transforms.size()));
}

void EngineWarm(benchmark::State& state, Hierarchy& h)
{
    // An untimed pass first, because the same hierarchy may have been left dirty by the cold
    // benchmark.
    QueryEngine(h);
    for (auto _ : state)
        QueryEngine(h);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(h.transforms.size()));
}

// The naive product has no cache: cold and warm are the same work.
void Naive(benchmark::State& state, Hierarchy& h)
{
    for (auto _ : state)
    {
        for (size_t i = h.parents.size(); i-- > 0;)
        {
            glm::mat4 m = h.NaiveWorld(static_cast<int>(i));
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(h.parents.size()));
}

void BM_TreeColdEngine(benchmark::State& state)
{
    EngineCold(state, Tree());
}
void BM_TreeWarmEngine(benchmark::State& state)
{
    EngineWarm(state, Tree());
}
void BM_TreeNaive(benchmark::State& state)
{
    Naive(state, Tree());
}
void BM_ChainColdEngine(benchmark::State& state)
{
    EngineCold(state, Chain());
}
void BM_ChainWarmEngine(benchmark::State& state)
{
    EngineWarm(state, Chain());
}
void BM_ChainNaive(benchmark::State& state)
{
    Naive(state, Chain());
}

BENCHMARK(BM_TreeColdEngine)->Name("transform/world_matrix_tree_cold/engine")->Unit(benchmark::kMillisecond);
// The naive function is registered under both the cold and the warm name, so that each engine
// result has a partner with the same prefix to compare with.
BENCHMARK(BM_TreeNaive)->Name("transform/world_matrix_tree_cold/naive")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeWarmEngine)->Name("transform/world_matrix_tree_warm/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeNaive)->Name("transform/world_matrix_tree_warm/naive")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainColdEngine)->Name("transform/world_matrix_chain_cold/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainNaive)->Name("transform/world_matrix_chain_cold/naive")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainWarmEngine)->Name("transform/world_matrix_chain_warm/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainNaive)->Name("transform/world_matrix_chain_warm/naive")->Unit(benchmark::kMillisecond);

// SetLocalPosition on a root with 10,000 descendants: the engine's change
// walk (cache invalidation and change flags over the subtree) against a plain
// recursive walk that clears a flag per node of the same tree shape.
struct WalkNode
{
    std::vector<WalkNode*> children;
    bool dirty = false;
};

void NaiveWalk(WalkNode& node)
{
    node.dirty = true;
    for (WalkNode* child : node.children)
        NaiveWalk(*child);
}

void BM_SetLocalPositionEngine(benchmark::State& state)
{
    // A hierarchy of its own, so moving this root leaves the shared tree of the world matrix
    // benchmarks untouched.
    static Hierarchy s_Walk(kWalkCount + 1, [](int i) { return (i - 1) / kTreeBranching; });
    Transform& root = *s_Walk.transforms[0];
    float x = 0.0f;
    for (auto _ : state)
    {
        // The position differs from the previous iteration's, so no call asks for the value the
        // root already has.
        x += 1.0f;
        root.SetLocalPosition(Vector3f(x, 0, 0));
    }
}

void BM_SetLocalPositionNaive(benchmark::State& state)
{
    // Sized once and not grown afterwards: the children lists hold pointers into this vector,
    // which a reallocation would leave dangling.
    static std::vector<WalkNode> s_Nodes(kWalkCount + 1);
    static bool s_Built = false;
    // The benchmark library may call this function several times with different iteration counts.
    // Without the flag each call would append the children again and the walk would visit nodes
    // repeatedly.
    if (!s_Built)
    {
        for (int i = 1; i <= kWalkCount; ++i)
            s_Nodes[(i - 1) / kTreeBranching].children.push_back(&s_Nodes[i]);
        s_Built = true;
    }
    for (auto _ : state)
    {
        NaiveWalk(s_Nodes[0]);
        // Makes the compiler treat the written flags as observed, so the stores of one walk cannot
        // be merged with those of the next.
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_SetLocalPositionEngine)->Name("transform/set_local_position_10k/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetLocalPositionNaive)->Name("transform/set_local_position_10k/naive")->Unit(benchmark::kMicrosecond);
} // namespace
