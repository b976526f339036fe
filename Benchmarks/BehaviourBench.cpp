// One update pass over 10,000 behaviours through the update manager, against
// a plain loop of virtual calls over the same objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"

namespace
{
const int kBehaviourCount = 10000;

// The two manager hooks are empty, so the behaviour never enters a manager by itself; the fixture
// adds it through its own node.
class BenchBehaviour final : public Behaviour
{
public:
    BenchBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), node(this) {}
    void Update() override { ++counter; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

    BaseBehaviourManager::BehaviourListNode node;
    // Gives each call a small, visible effect, so the passes measure mostly the cost of the
    // dispatch.
    int counter = 0;
};

struct UpdateFixture
{
    BehaviourManager manager;
    std::vector<Behaviour*> behaviours;

    UpdateFixture()
    {
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            BenchBehaviour* b = ORVIK_NEW(BenchBehaviour, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
            behaviours.push_back(b);
            // All share the order -1, so the pass covers one group of 10,000.
            manager.AddBehaviour(b->node, -1);
        }
        // One pass before timing, so first-pass costs stay out of the results.
        manager.Update();
    }
};

UpdateFixture& GetUpdateFixture()
{
    // Built on first use and shared, so both cases run over the same objects in memory.
    static UpdateFixture s_Fixture;
    return s_Fixture;
}

void UpdatePassEngine(benchmark::State& state)
{
    UpdateFixture& fixture = GetUpdateFixture();
    for (auto _ : state)
    {
        fixture.manager.Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(UpdatePassEngine)->Name("gamecode/update_pass_10k/engine");

void UpdatePassNaive(benchmark::State& state)
{
    UpdateFixture& fixture = GetUpdateFixture();
    for (auto _ : state)
    {
        // Walks the objects in creation order through base pointers, with nothing but the virtual
        // call per object.
        for (Behaviour* b : fixture.behaviours)
            b->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(UpdatePassNaive)->Name("gamecode/update_pass_10k/naive");
} // namespace
