// Growth of dynamic_array by push_back against std::vector on the same data.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// One template does the timing, and four thin wrappers choose the container and the element maker,
// so each engine and std pair runs the same loop.
const int kElements = 1000000;

struct Item24
{
    uint64_t a, b, c;
};

// The array is created inside the timed loop without a reserve, so every iteration pays for all
// growth from empty and for the final release. T is deduced from the maker and should match the
// array's element type.
template <class Array, class T> void PushBack(benchmark::State& state, T (*make)(int))
{
    for (auto _ : state)
    {
        Array array;
        for (int i = 0; i < kElements; ++i)
            array.push_back(make(i));
        benchmark::DoNotOptimize(array.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

int MakeInt(int i)
{
    return i;
}

// Fills all 24 bytes from the index: 2 gives 2, 6 and 0x5557.
Item24 MakeItem(int i)
{
    return Item24{uint64_t(i), uint64_t(i) * 3, uint64_t(i) ^ 0x5555};
}

void PushBackIntEngine(benchmark::State& state)
{
    PushBack<dynamic_array<int>>(state, MakeInt);
}
void PushBackIntStd(benchmark::State& state)
{
    PushBack<std::vector<int>>(state, MakeInt);
}
void PushBackStructEngine(benchmark::State& state)
{
    PushBack<dynamic_array<Item24>>(state, MakeItem);
}
void PushBackStructStd(benchmark::State& state)
{
    PushBack<std::vector<Item24>>(state, MakeItem);
}
} // namespace

BENCHMARK(PushBackIntEngine)->Name("utilities/dynamic_array_push_back_int/engine");
BENCHMARK(PushBackIntStd)->Name("utilities/dynamic_array_push_back_int/std");
BENCHMARK(PushBackStructEngine)->Name("utilities/dynamic_array_push_back_struct24/engine");
BENCHMARK(PushBackStructStd)->Name("utilities/dynamic_array_push_back_struct24/std");
