// The animation core's skeleton passes against the same work written with
// glm's vectors and quaternions in plain loops, on the same data: the global
// pose of a 1,000-node skeleton, and the muscle values of 1,000 joints with
// type-1 axes (the glm side with the exact std::atan).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace
{
using namespace gaitrix::skeleton;
using math::float4;
using math::xform;

const UInt32 kNodes = 1000;

glm::quat ToGlm(const float4& q)
{
    return glm::quat(q.w, q.x, q.y, q.z);
}
glm::vec3 ToGlm3(const float4& v)
{
    return glm::vec3(v.x, v.y, v.z);
}

// A skeleton of 1,000 nodes, parents before children, with type-1 axes and a
// local pose; the same data as glm values beside it.
struct Scene
{
    gaitrix::memory::GaitrixAllocator allocator{kMemTempAlloc};
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    std::vector<int> parents;
    std::vector<glm::vec3> t, s;
    std::vector<glm::quat> q;
    std::vector<glm::vec3> gt, gs;
    std::vector<glm::quat> gq;

    Scene()
    {
        std::mt19937 random(17);
        std::uniform_real_distribution<float> u(-1, 1);
        skeleton = CreateSkeleton(kNodes, kNodes, allocator);
        local = CreateSkeletonPose(*skeleton, allocator);
        global = CreateSkeletonPose(*skeleton, allocator);
        for (UInt32 i = 0; i < kNodes; ++i)
        {
            const int parent = i == 0 ? -1 : int(std::uniform_int_distribution<UInt32>(i > 8 ? i - 8 : 0, i - 1)(random));
            skeleton->m_Node[i].m_ParentId = parent;
            skeleton->m_Node[i].m_AxesId = SInt32(i);
            math::Axes& axes = skeleton->m_AxesArray[i];
            axes.m_Type = 1;
            axes.m_PreQ = math::Normalize(float4(u(random), u(random), u(random), 2));
            axes.m_PostQ = math::Normalize(float4(u(random), u(random), u(random), 2));
            axes.m_Sgn = float4(1, -1, 1, 1);
            axes.m_Limit.m_Min = float4(-1.2f, -0.8f, -1.5f, 0);
            axes.m_Limit.m_Max = float4(0.9f, 1.4f, 0.6f, 0);
            const float scale = 1.0f + 0.1f * u(random);
            local->m_X[i] =
                xform(float4(u(random), u(random), u(random), 0), math::Normalize(float4(u(random), u(random), u(random), 1.5f)),
                      float4(scale, 1.0f + 0.05f * u(random), scale, 1));
            parents.push_back(parent);
            t.push_back(ToGlm3(local->m_X[i].t));
            q.push_back(ToGlm(local->m_X[i].q));
            s.push_back(ToGlm3(local->m_X[i].s));
        }
        gt.resize(kNodes);
        gq.resize(kNodes);
        gs.resize(kNodes);
    }
    ~Scene()
    {
        DestroySkeletonPose(global, allocator);
        DestroySkeletonPose(local, allocator);
        DestroySkeleton(skeleton, allocator);
    }
};

void GlobalPoseEngine(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        SkeletonPoseComputeGlobal(*scene.skeleton, *scene.local, *scene.global);
        benchmark::DoNotOptimize(scene.global->m_X.Get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void GlobalPoseGlm(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        scene.gt[0] = scene.t[0];
        scene.gq[0] = scene.q[0];
        scene.gs[0] = scene.s[0];
        for (UInt32 i = 1; i < kNodes; ++i)
        {
            const int p = scene.parents[i];
            scene.gt[i] = scene.gt[p] + scene.gq[p] * (scene.gs[p] * scene.t[i]);
            scene.gq[i] = glm::normalize(scene.gq[p] * scene.q[i]);
            scene.gs[i] = scene.gs[p] * scene.s[i];
        }
        benchmark::DoNotOptimize(scene.gt.data());
        benchmark::DoNotOptimize(scene.gq.data());
        benchmark::DoNotOptimize(scene.gs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void MuscleValuesEngine(benchmark::State& state)
{
    Scene scene;
    std::vector<float4> values(kNodes);
    for (auto _ : state)
    {
        for (UInt32 i = 0; i < kNodes; ++i)
            values[i] = SkeletonGetDoF(*scene.skeleton, *scene.local, SInt32(i));
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

float Project(float v, float min, float max)
{
    if (v < 0)
        return min < 0 ? v / -min : (min > 0 ? v : 0);
    return max > 0 ? v / max : (max < 0 ? v : 0);
}

void MuscleValuesGlm(benchmark::State& state)
{
    Scene scene;
    struct Frame
    {
        glm::quat pre, post;
        glm::vec3 sign, min, max;
    };
    std::vector<Frame> frames;
    for (UInt32 i = 0; i < kNodes; ++i)
    {
        const math::Axes& axes = scene.skeleton->m_AxesArray[i];
        frames.push_back({glm::conjugate(ToGlm(axes.m_PreQ)), ToGlm(axes.m_PostQ), ToGlm3(axes.m_Sgn), ToGlm3(axes.m_Limit.m_Min),
                          ToGlm3(axes.m_Limit.m_Max)});
    }
    std::vector<glm::vec3> values(kNodes);
    for (auto _ : state)
    {
        for (UInt32 i = 0; i < kNodes; ++i)
        {
            const Frame& f = frames[i];
            const glm::quat qa = glm::normalize(f.pre * scene.q[i] * f.post);
            const float w = qa.w == 0 ? 0.000001f : qa.w;
            const float x = qa.x / w, y = qa.y / w, z = qa.z / w;
            const float d = 1 + x * x;
            const glm::vec3 v = glm::vec3(x, (y - z * x) / d, (y * x + z) / d) * f.sign;
            values[i] = glm::vec3(Project(2 * std::atan(v.x), f.min.x, f.max.x), Project(2 * std::atan(v.y), f.min.y, f.max.y),
                                  Project(2 * std::atan(v.z), f.min.z, f.max.z));
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
} // namespace

BENCHMARK(GlobalPoseEngine)->Name("gaitrix/skeleton_global_pose/engine");
BENCHMARK(GlobalPoseGlm)->Name("gaitrix/skeleton_global_pose/glm");
BENCHMARK(MuscleValuesEngine)->Name("gaitrix/muscle_values/engine");
BENCHMARK(MuscleValuesGlm)->Name("gaitrix/muscle_values/glm");
