// LOD selection and the line builder against glm loops doing the same
// arithmetic on the same data: CalculateLODMasks for 100,000 groups of three
// LODs (graphics/lod_masks_100k), Build3DLine of 1,000 points
// (graphics/build_line_1000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Filters/Misc/LineBuilder.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Both comparisons prepare their inputs before the timed loop, from a fixed seed or a formula, so
// the engine and glm work on equal data. For the LODs, each timed pass writes one mask and one
// fade value per group. For the line, each pass turns 1,000 points into 2,000 vertices and a
// bounding box. The outputs of the two sides are not compared, so a change to the arithmetic on
// one side has to be carried over to the other by hand.
const int kGroups = 100000;
const int kLinePoints = 1000;
// Only the glm loop reads these. The engine side uses the LODs its group has after Reset and
// SmartReset, so the two select alike only while those agree with these heights.
const float kHeights[3] = {0.6f, 0.3f, 0.1f};

// The groups' reference points and sizes, the same for both sides.
struct GroupData
{
    std::vector<Vector3f> points;
    std::vector<float> sizes;
};

const GroupData& Groups()
{
    static GroupData data;
    if (data.points.empty())
    {
        // The fixed seed gives the same sequence in each run, which keeps results comparable
        // between runs.
        std::mt19937 engine(7);
        std::uniform_real_distribution<float> u(-200.0f, 200.0f), s(0.5f, 4.0f);
        for (int i = 0; i < kGroups; ++i)
        {
            // The factor 0.1 flattens the cloud: y stays within 20 units of zero while x and z
            // reach 200.
            data.points.push_back(Vector3f(u(engine), u(engine) * 0.1f, u(engine)));
            data.sizes.push_back(s(engine));
        }
    }
    return data;
}

CullingParameters Camera60()
{
    CullingParameters p;
    p.lodPosition = Vector3f(3, 2, -5);
    p.lodFieldOfView = 60.0f;
    return p;
}

void LODMasksEngine(benchmark::State& state)
{
    // The engine core has to be running before an engine object can be produced.
    StartEngineCoreForBenchmarks();
    LODGroup* group = static_cast<LODGroup*>(Object::Produce(CLASS_LODGroup, 0, kMemBaseObject, kCreateRegistered));
    group->Reset();
    group->SmartReset();
    const GroupData& data = Groups();
    LODGroupManager manager(kMemRenderer);
    manager.ReserveInternalArray(kGroups + 1);
    // One LODGroup stands in for all 100,000 entries; only the reference point and size differ, so
    // all entries share the same LOD heights.
    for (int i = 0; i < kGroups; ++i)
        manager.AddLODGroup(*group, data.points[i], data.sizes[i]);
    // Sized by the manager's own count rather than kGroups, because the manager fills these
    // arrays.
    std::vector<uint8_t> masks(manager.GetLODGroupCount());
    std::vector<float> fades(manager.GetLODGroupCount());
    const CullingParameters camera = Camera60();
    for (auto _ : state)
    {
        manager.CalculateLODMasks(camera, masks.data(), fades.data());
        benchmark::DoNotOptimize(masks.data());
        benchmark::DoNotOptimize(fades.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGroups);
    DestroySingleObject(group);
}

// The same selection in glm: squared distance times the squared scale
// against each LOD's squared end distance.
void LODMasksGlm(benchmark::State& state)
{
    const GroupData& data = Groups();
    std::vector<glm::vec3> points(kGroups);
    std::vector<glm::vec3> ends(kGroups); // the three squared LOD end distances
    std::vector<float> maxSqr(kGroups);
    for (int i = 0; i < kGroups; ++i)
    {
        points[i] = glm::vec3(data.points[i].x, data.points[i].y, data.points[i].z);
        // An LOD ends at size / height: size 3 gives distances 5, 10 and 30, stored squared as 25,
        // 100 and 900.
        const glm::vec3 d = glm::vec3(data.sizes[i]) / glm::vec3(kHeights[0], kHeights[1], kHeights[2]);
        ends[i] = d * d;
        // The largest of the three, squared on the next line, is the distance past which no LOD is
        // chosen; for size 3 it is 900.
        maxSqr[i] = std::max(d.x, std::max(d.y, d.z));
        maxSqr[i] *= maxSqr[i];
    }
    std::vector<uint8_t> masks(kGroups + 1);
    std::vector<float> fades(kGroups + 1);
    const CullingParameters camera = Camera60();
    for (auto _ : state)
    {
        // Worked out once per pass, inside the timed loop. A 60 degree field of view gives a half
        // angle of 0.5236, a scale of 2 * tan = 1.1547 and a squared scale of 1.3333.
        const float halfAngle = ((camera.lodFieldOfView / 360.0f) * 2.0f * 3.1415927f) * 0.5f;
        const float scale = 2.0f * static_cast<float>(std::tan(static_cast<double>(halfAngle)));
        const float scaleSqr = scale * scale;
        const glm::vec3 eye(camera.lodPosition.x, camera.lodPosition.y, camera.lodPosition.z);
        for (int i = 0; i < kGroups; ++i)
        {
            const glm::vec3 d = points[i] - eye;
            // Comparing squares avoids a square root per group. At distance 8 this is 64 * 1.3333
            // = 85.3, which lies between 25 and 100, so the size 3 group above gets mask 2.
            const float d2 = glm::dot(d, d) * scaleSqr;
            uint8_t mask = 0;
            // The first LOD whose end lies beyond the distance wins, so at most one bit is set. A
            // distance exactly at the last end passes this test but fails the strict ones below,
            // and the mask stays 0.
            if (d2 <= maxSqr[i])
                mask = ends[i].x > d2 ? 1 : ends[i].y > d2 ? 2 : ends[i].z > d2 ? 4 : 0;
            // Results start at index 1; entry 0 keeps its initial zero, which is why the arrays
            // have kGroups + 1 elements.
            masks[i + 1] = mask;
            fades[i + 1] = 0.0f;
        }
        benchmark::DoNotOptimize(masks.data());
        benchmark::DoNotOptimize(fades.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGroups);
}

std::vector<Vector3f> LinePoints()
{
    std::vector<Vector3f> points;
    for (int i = 0; i < kLinePoints; ++i)
    {
        // Runs from 0 to 9.99, giving a curve that winds in x and y while z advances evenly.
        const float t = 0.01f * float(i);
        points.push_back(Vector3f(std::cos(t) * 5.0f, std::sin(t * 0.7f) * 3.0f, t));
    }
    return points;
}

Matrix4x4f LineCamera()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, -2, -8), AxisAngleToQuaternion(Normalize(Vector3f(0.2f, 1, 0.1f)), 0.4f), Vector3f(1, 1, 1));
    return m;
}

void BuildLineEngine(benchmark::State& state)
{
    const std::vector<Vector3f> points = LinePoints();
    std::vector<LineVertex> vertices(points.size() * 2);
    LineParameters p;
    p.worldToCamera = LineCamera();
    p.startWidth = 0.5f;
    p.endWidth = 0.05f;
    p.m_StartColor = ColorRGBA32(255, 40, 20, 255);
    p.m_EndColor = ColorRGBA32(20, 60, 255, 0);
    for (auto _ : state)
    {
        // A new box for each pass, so the output pointer has to be set again inside the loop.
        MinMaxAABB bounds;
        p.outVertices = vertices.data();
        p.outBounds = &bounds;
        Build3DLine(p, points.data(), kLinePoints);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(&bounds);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLinePoints);
}

struct GlmLineVertex
{
    glm::vec3 position;
    uint32_t color;
    glm::vec2 uv;
};

// The same strip in glm: transform, side vector, width and colour lerps, two
// vertices per point and the bounds of the input.
void BuildLineGlm(benchmark::State& state)
{
    const std::vector<Vector3f> source = LinePoints();
    std::vector<glm::vec3> points(source.size());
    for (size_t i = 0; i < source.size(); ++i)
        points[i] = glm::vec3(source[i].x, source[i].y, source[i].z);
    // make_mat4 copies sixteen floats column by column, so the temporary matrix only has to live
    // until the end of this statement.
    const glm::mat4 m = glm::make_mat4(LineCamera().GetPtr());
    std::vector<GlmLineVertex> vertices(points.size() * 2);
    const glm::vec4 start = glm::vec4(255, 40, 20, 255) / 255.0f, end = glm::vec4(20, 60, 255, 0) / 255.0f;
    for (auto _ : state)
    {
        // The infinities let the first point set both bounds. The direction lives outside the
        // point loop so that a value can carry over to the last point.
        glm::vec3 lo(INFINITY), hi(-INFINITY), direction(0.0f);
        const float last = float(kLinePoints - 1);
        for (int i = 0; i < kLinePoints; ++i)
        {
            const glm::vec3 q = glm::vec3(m * glm::vec4(points[i], 1.0f));
            // The last point has no successor and keeps the direction of the segment before it.
            if (i < kLinePoints - 1)
                direction = q - glm::vec3(m * glm::vec4(points[i + 1], 1.0f));
            const float s = float(i) / last;
            // These are the x and y of the cross product of q and the direction, so the strip
            // widens across both the segment and the line of sight from the camera at the origin.
            const glm::vec2 c(q.y * direction.z - q.z * direction.y, q.z * direction.x - q.x * direction.z);
            const float l = glm::dot(c, c);
            // A zero side vector, as from a segment pointing straight at the camera, gives a
            // factor of 0: both vertices fall on the point and nothing is divided by zero.
            const float k = l != 0.0f ? 1.0f / std::sqrt(l) : 0.0f;
            // The width goes from 0.5 to 0.05 and is halved because each vertex moves to its own
            // side: 0.25 at the start, 0.025 at the end.
            const float half = ((1.0f - s) * 0.5f + 0.05f * s) * 0.5f;
            const glm::vec2 o = c * (k * half);
            // Adding 0.5 makes the integer casts below round to nearest. The clamp limits each
            // channel to 255.5, which truncates to 255 and still fits a byte.
            const glm::vec4 v = glm::clamp(start * (1.0f - s) + end * s, 0.0f, 1.0f) * 255.0f + 0.5f;
            // Red goes in the lowest byte and alpha in the highest, so the start colour packs to
            // 0xFF1428FF.
            const uint32_t color = uint32_t(v.x) | uint32_t(v.y) << 8 | uint32_t(v.z) << 16 | uint32_t(v.w) << 24;
            vertices[2 * i] = GlmLineVertex{glm::vec3(q.x - o.x, q.y - o.y, q.z), color, glm::vec2(s, 1.0f)};
            vertices[2 * i + 1] = GlmLineVertex{glm::vec3(q.x + o.x, q.y + o.y, q.z), color, glm::vec2(s, 0.0f)};
            lo = glm::min(lo, points[i]);
            hi = glm::max(hi, points[i]);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(&lo);
        benchmark::DoNotOptimize(&hi);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLinePoints);
}
} // namespace

BENCHMARK(LODMasksEngine)->Name("graphics/lod_masks_100k/engine");
BENCHMARK(LODMasksGlm)->Name("graphics/lod_masks_100k/glm");
BENCHMARK(BuildLineEngine)->Name("graphics/build_line_1000/engine");
BENCHMARK(BuildLineGlm)->Name("graphics/build_line_1000/glm");
