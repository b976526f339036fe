// Mesh processing against meshoptimizer on the same data.
//
// - graphics/stripify_20k: Stripify of a 100 x 100 quad grid (20,000
//   triangles, diagonals alternating) into one strip against meshopt_stripify
//   with degenerate joins (restart index 0); the strip lengths are counters.
// - graphics/optimize_triangles_20k: the 16-entry FIFO vertex-cache order of
//   that grid's triangles shuffled, against meshopt_optimizeVertexCacheFifo
//   with 16 entries; the cache misses of both orders are counters.
// - graphics/weld_vertex_array_65k: WeldVertexArray of 65,536 positions of
//   which a third repeat earlier ones, against meshopt_generateVertexRemap on
//   the positions; both copy the positions first (the weld works in place).
#include <benchmark/benchmark.h>

#include <meshoptimizer.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Graphics/Mesh/MeshOptimizer.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Graphics/Mesh/MeshWelding.h"

namespace
{
// Runs strip building, vertex-cache ordering and vertex welding on generated data, through the
// engine and through meshoptimizer. Inputs are function-local statics, built on first use and
// returned by const reference, so both sides read the same arrays and neither can alter them.
// Besides time, the benchmarks report a quality counter taken from the last iteration's output,
// because a faster result may also be a worse one.
const int kGrid = 100;

const std::vector<uint32_t>& GridTriangles()
{
    static const std::vector<uint32_t> triangles = []
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x)
            {
                // Corners go around the cell as a, b, c, d, with 101 vertices per row. Cell x = 1,
                // y = 0 has a = 1, b = 2, c = 103, d = 102; its x + y is odd, so it splits along
                // a-c into (1, 2, 103) and (1, 103, 102). Even cells split along b-d. Both cases
                // keep the same winding.
                const uint32_t a = uint32_t(y * (kGrid + 1) + x), b = a + 1, c = a + kGrid + 2, d = a + kGrid + 1;
                if ((x + y) & 1)
                    out.insert(out.end(), {a, b, c, a, c, d});
                else
                    out.insert(out.end(), {a, b, d, b, c, d});
            }
        return out;
    }();
    return triangles;
}

// 101 * 101 = 10,201, one more than the cells along each side.
const uint32_t kGridVertices = (kGrid + 1) * (kGrid + 1);

const std::vector<uint32_t>& ShuffledTriangles()
{
    static const std::vector<uint32_t> triangles = []
    {
        const std::vector<uint32_t>& grid = GridTriangles();
        // Whole triangles are shuffled, not single indices: 60,000 indices give 20,000 entries,
        // and each one later copies its three corners in their old order, which preserves the
        // winding.
        std::vector<size_t> order(grid.size() / 3);
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::mt19937 random(62);
        std::shuffle(order.begin(), order.end(), random);
        std::vector<uint32_t> out;
        for (size_t t : order)
            out.insert(out.end(), grid.begin() + t * 3, grid.begin() + t * 3 + 3);
        return out;
    }();
    return triangles;
}

void BM_Stripify_Engine(benchmark::State& state)
{
    const std::vector<uint32_t>& triangles = GridTriangles();
    std::vector<uint32_t> strip;
    for (auto _ : state)
    {
        Stripify(triangles.data(), int(triangles.size()), strip);
        benchmark::DoNotOptimize(strip.data());
    }
    state.counters["strip_length"] = double(strip.size());
}
BENCHMARK(BM_Stripify_Engine)->Name("graphics/stripify_20k/engine");

void BM_Stripify_Meshoptimizer(benchmark::State& state)
{
    const std::vector<uint32_t>& triangles = GridTriangles();
    // Sized for the worst case, as meshopt_stripify requires. The real strip is usually shorter,
    // so the counter uses the returned length and not the size of this vector.
    std::vector<uint32_t> strip(meshopt_stripifyBound(triangles.size()));
    size_t length = 0;
    for (auto _ : state)
    {
        length = meshopt_stripify(strip.data(), triangles.data(), triangles.size(), kGridVertices, 0);
        benchmark::DoNotOptimize(strip.data());
    }
    state.counters["strip_length"] = double(length);
}
BENCHMARK(BM_Stripify_Meshoptimizer)->Name("graphics/stripify_20k/meshoptimizer");

void BM_OptimizeTriangles_Engine(benchmark::State& state)
{
    const std::vector<uint32_t>& source = ShuffledTriangles();
    std::vector<uint32_t> dest(source.size());
    for (auto _ : state)
    {
        // A new optimizer per iteration, so no state carries over and its setup is part of the
        // time.
        VertexCacheOptimizer<unsigned int, 16> optimizer;
        optimizer.OptimizeTriangles(dest.data(), kGridVertices, source.data(), uint32_t(source.size() / 3));
        benchmark::DoNotOptimize(dest.data());
    }
    // Both orders are judged by the same simulated 16-entry cache. Every vertex has to be
    // transformed at least once, so 10,201 is the lower limit, and 60,000, a miss on every index,
    // the upper one.
    state.counters["misses"] = double(meshopt_analyzeVertexCache(dest.data(), dest.size(), kGridVertices, 16, 0, 0).vertices_transformed);
}
BENCHMARK(BM_OptimizeTriangles_Engine)->Name("graphics/optimize_triangles_20k/engine");

void BM_OptimizeTriangles_Meshoptimizer(benchmark::State& state)
{
    const std::vector<uint32_t>& source = ShuffledTriangles();
    std::vector<uint32_t> dest(source.size());
    for (auto _ : state)
    {
        meshopt_optimizeVertexCacheFifo(dest.data(), source.data(), source.size(), kGridVertices, 16);
        benchmark::DoNotOptimize(dest.data());
    }
    state.counters["misses"] = double(meshopt_analyzeVertexCache(dest.data(), dest.size(), kGridVertices, 16, 0, 0).vertices_transformed);
}
BENCHMARK(BM_OptimizeTriangles_Meshoptimizer)->Name("graphics/optimize_triangles_20k/meshoptimizer");

const std::vector<Vector3f>& WeldPositions()
{
    static const std::vector<Vector3f> positions = []
    {
        std::mt19937 random(65);
        std::uniform_real_distribution<float> value(-100.0f, 100.0f);
        std::vector<Vector3f> out(65536);
        // Repeats start at i = 2, so the modulo never divides by zero and always picks an element
        // already written. The 21,845 repeats leave about 43,691 distinct positions.
        for (size_t i = 0; i < out.size(); ++i)
        {
            // Every third position repeats an earlier one.
            if (i % 3 == 2)
                out[i] = out[random() % i];
            else
                out[i] = Vector3f(value(random), value(random), value(random));
        }
        return out;
    }();
    return positions;
}

void BM_WeldVertexArray_Engine(benchmark::State& state)
{
    const std::vector<Vector3f>& source = WeldPositions();
    dynamic_array<Vector3f> positions;
    dynamic_array<uint16_t> indices, remap;
    for (auto _ : state)
    {
        // Welding shrinks the array to the unique positions, so it must be brought back to full
        // size before the copy, which would otherwise write past its end from the second iteration
        // on.
        positions.resize_uninitialized(source.size());
        std::memcpy(positions.data(), source.data(), source.size() * sizeof(Vector3f));
        benchmark::DoNotOptimize(WeldVertexArray(positions, indices, remap));
    }
    state.counters["unique"] = double(positions.size());
}
BENCHMARK(BM_WeldVertexArray_Engine)->Name("graphics/weld_vertex_array_65k/engine");

void BM_WeldVertexArray_Meshoptimizer(benchmark::State& state)
{
    const std::vector<Vector3f>& source = WeldPositions();
    std::vector<Vector3f> positions(source.size());
    std::vector<unsigned int> remap(source.size());
    size_t unique = 0;
    for (auto _ : state)
    {
        std::memcpy(positions.data(), source.data(), source.size() * sizeof(Vector3f));
        // With a null index pointer the vertices are taken as an unindexed list, so the index
        // count equals the vertex count. Only the remap table is written; positions are not
        // compacted, and the unique count comes from the return value.
        unique = meshopt_generateVertexRemap(remap.data(), nullptr, positions.size(), positions.data(), positions.size(), sizeof(Vector3f));
        benchmark::DoNotOptimize(remap.data());
    }
    state.counters["unique"] = double(unique);
}
BENCHMARK(BM_WeldVertexArray_Meshoptimizer)->Name("graphics/weld_vertex_array_65k/meshoptimizer");
} // namespace
