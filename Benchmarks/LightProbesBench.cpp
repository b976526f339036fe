// Light-probe queries (camera/light_probe_query): 100,000 points moving
// slowly along a path through a tetrahedralization of about 1,000 cells,
// each query starting from the cell the previous one found, against a plain
// loop that tests every tetrahedron's weights in order until one holds the
// point.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Camera/LightProbes.h"
#include "Tools/LightProbeWriter/LightProbeWriter.h"

namespace
{
// One benchmark iteration walks the whole path, so a reported time covers this many queries.
const int kQueries = 100000;

struct ProbeQueryData
{
    LightProbes::LightProbeData data;
    std::vector<Vector3f> path;
};

// Builds the probes and the path once and shares them. The path is filled last, so a non-empty
// path also means the cells are ready.
const ProbeQueryData& QueryData()
{
    static ProbeQueryData d;
    if (d.path.empty())
    {
        // 165 probes in a ball of radius 10 give about 1,000 cells.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::vector<Vector3f> positions;
        // Draws points in a cube and keeps those inside the unit ball: (0.9, 0.9, 0) has the
        // squared length 1.62 and is drawn again. The fixed seed repeats the same probes from run
        // to run.
        while (positions.size() < 165)
        {
            const Vector3f p(unit(random), unit(random), unit(random));
            if (SqrMagnitude(p) <= 1.0f)
                positions.push_back(p * 10.0f);
        }
        std::string error;
        LightProbeWriter::Build(positions.data(), static_cast<int>(positions.size()), d.data, error);
        // A slow loop well inside the hull.
        for (int i = 0; i < kQueries; ++i)
        {
            // The angle stops one step short of a full turn, so the start point is not repeated.
            // Neighbouring points lie less than 0.0005 apart, which keeps most steps within one
            // cell.
            const float a = 6.2831853f * i / kQueries;
            d.path.push_back(Vector3f(5.0f * std::cos(a), 4.0f * std::sin(a), 2.0f * std::sin(3.0f * a)));
        }
    }
    return d;
}

void LightProbeQueryEngine(benchmark::State& state)
{
    const ProbeQueryData& d = QueryData();
    for (auto _ : state)
    {
        // Each iteration starts with no known cell. The query then updates the variable by
        // reference, and the next point begins its search there.
        int cell = -1;
        float sum = 0.0f;
        for (const Vector3f& p : d.path)
        {
            Vector4f weights;
            float t;
            int steps;
            d.data.GetLightProbeInterpolationWeights(p, cell, weights, t, steps);
            sum += weights.x;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(cell);
    }
    state.counters["cells"] = static_cast<double>(d.data.m_Tetrahedralization.m_Tetrahedra.size());
}

void LightProbeQueryNaive(benchmark::State& state)
{
    const ProbeQueryData& d = QueryData();
    const dynamic_array<Tetrahedron>& cells = d.data.m_Tetrahedralization.m_Tetrahedra;
    for (auto _ : state)
    {
        float sum = 0.0f;
        int found = -1;
        for (const Vector3f& p : d.path)
        {
            for (size_t c = 0; c < cells.size(); ++c)
            {
                const Tetrahedron& cell = cells[c];
                // A negative fourth index means the cell has no fourth probe, and it could not be
                // used to index the positions below.
                if (cell.indices[3] < 0)
                    continue;
                const Matrix3x4f& m = cell.matrix;
                // The matrix turns the offset from the fourth corner into the first three weights,
                // and the last is what remains of 1. Weights 0.2, 0.3 and 0.4 leave 0.1, so the
                // point is inside; 0.5, 0.4 and 0.3 leave -0.2, so it is outside.
                const Vector3f v = p - d.data.m_Positions[cell.indices[3]];
                const float w0 = m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z;
                const float w1 = m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z;
                const float w2 = m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z;
                if (w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f && 1.0f - w0 - w1 - w2 >= 0.0f)
                {
                    sum += w0;
                    found = static_cast<int>(c);
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(LightProbeQueryEngine)->Name("camera/light_probe_query/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(LightProbeQueryNaive)->Name("camera/light_probe_query/naive")->Unit(benchmark::kMillisecond);
} // namespace
