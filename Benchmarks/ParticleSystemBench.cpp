// A three-key two-curve MinMaxCurve evaluated at 100,000 (t, r) pairs through
// its polynomial forms, against the keyed curves evaluated and blended by r
// in a plain loop (particlesystem/minmax_curve_100k); and the frame of 100
// particle systems (particlesystem/update_100x2000); the draw's sort by
// distance of 100,000 particles with every channel, in place, against
// std::sort of the same entries and a gather into new arrays
// (particlesystem/sort_distance_100k), and their billboard corners with sheet
// frames against a loop that writes each corner on its own
// (particlesystem/billboards_100k).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemSort.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kPairs = 100000;

// Parallel arrays: t[i] and r[i] form one pair, and both hold kPairs values.
struct Pairs
{
    std::vector<float> t;
    std::vector<float> r;
};

// The particles' normalized ages and random values, the same for both sides.
const Pairs& CurvePairs()
{
    static Pairs pairs;
    // Filled on the first call only. The fixed seed makes the values repeat from run to run, and t
    // and r are drawn in turn from one engine, so swapping the two pushes would change the pairs.
    if (pairs.t.empty())
    {
        std::mt19937 engine(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kPairs; ++i)
        {
            pairs.t.push_back(unit(engine));
            pairs.r.push_back(unit(engine));
        }
    }
    return pairs;
}

// Two segments, 0 to 0.4 and 0.4 to 1, with fixed slopes whatever the values. The middle key has
// equal slopes on both sides, so the curve has no kink there. The slopes not set here face
// outwards from the first and last key, where t in 0 to 1 doesn't go.
void SetThreeKeys(AnimationCurve& curve, float a, float b, float c)
{
    Keyframe keys[3] = {Keyframe(0.0f, a), Keyframe(0.4f, b), Keyframe(1.0f, c)};
    keys[0].outSlope = 2.0f;
    keys[1].inSlope = keys[1].outSlope = -1.0f;
    keys[2].inSlope = 0.5f;
    curve.Assign(keys, keys + 3);
}

// Both sides build their curve here, so they evaluate the same keys and scalar.
MinMaxCurve TwoCurves()
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxTwoCurves;
    curve.scalar = 1.5f;
    SetThreeKeys(curve.editorCurves.maxCurve, 1.0f, 3.0f, 2.0f);
    SetThreeKeys(curve.editorCurves.minCurve, -1.0f, 0.5f, 0.0f);
    // As reading the curve from data decides it.
    curve.isOptimizedCurve = BuildCurves(curve.polyCurves, curve.editorCurves, curve.scalar, curve.minMaxState);
    return curve;
}

void MinMaxCurveEngine(benchmark::State& state)
{
    const MinMaxCurve curve = TwoCurves();
    // The comparison is about the polynomial forms, so a curve that BuildCurves turned down is
    // reported instead of timed.
    if (!curve.isOptimizedCurve)
    {
        state.SkipWithError("the curve did not take its polynomial forms");
        return;
    }
    const Pairs& pairs = CurvePairs();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kPairs; ++i)
            sum += Evaluate(curve, pairs.t[i], pairs.r[i]);
        // Without a use of the sum the compiler could drop the whole loop.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

void MinMaxCurveNaive(benchmark::State& state)
{
    const MinMaxCurve source = TwoCurves();
    // Only the keyed curves and the scalar are taken over; the polynomial forms built by TwoCurves
    // play no part on this side.
    AnimationCurveTpl<float> maxCurve = source.editorCurves.maxCurve;
    AnimationCurveTpl<float> minCurve = source.editorCurves.minCurve;
    const float scalar = source.scalar;
    const Pairs& pairs = CurvePairs();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kPairs; ++i)
        {
            const float t = pairs.t[i];
            const float r = pairs.r[i];
            // r weighs the maximum curve and 1 - r the minimum. At t = 0.4 the keys give 3 and
            // 0.5, the scalar makes them 4.5 and 0.75, and r = 0.25 blends them to 1.125 + 0.5625
            // = 1.6875.
            sum += maxCurve.Evaluate(t) * scalar * r + minCurve.Evaluate(t) * scalar * (1.0f - r);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
} // namespace

BENCHMARK(MinMaxCurveEngine)->Name("particlesystem/minmax_curve_100k/engine");
BENCHMARK(MinMaxCurveNaive)->Name("particlesystem/minmax_curve_100k/naive");

// 100 listed systems of 2,000 particles under gravity: one frame's
// BeginUpdateAll and EndUpdateAll, one job per system on every worker,
// against the same systems' Update one after another on this thread
// (particlesystem/update_100x2000).
namespace
{
const int kBenchSystems = 100;
const int kBenchParticles = 2000;

// A constant answer, so the update needs no real physics behind it to find its gravity.
class BenchGravity : public IPhysics
{
public:
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
};

// One set of systems shared by both update benchmarks. Particles carry on from where the previous
// benchmark left them, which leaves the amount of work alone because their number doesn't change.
struct ParticleBenchWorld
{
    ParticleBenchWorld()
    {
        StartEngineCoreForBenchmarks();
        // The job system and the time manager are process-wide and may exist already, so each is
        // made only if absent.
        if (!HasJobSystem())
            CreateJobSystem();
        if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
        {
            Object* time = Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered);
            time->Reset();
            SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        }
        // Static because SetIPhysics is given its address, which must stay valid after this
        // constructor returns.
        static BenchGravity s_Gravity;
        SetIPhysics(&s_Gravity);
        SetIsWorldPlaying(true);
        // The same step that ParticleUpdateOneWorker passes by hand. Change both together, or the
        // two sides advance by different amounts.
        static_cast<TimeManager&>(*GetManagerPtrFromContext(ManagerContext::kTimeManager)).SetDeltaTimeHack(0.02f);
        for (int i = 0; i < kBenchSystems; ++i)
        {
            Orvik::GameObject* go =
                static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
            Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
            go->Reset();
            transform->Reset();
            go->AddComponentInternal(transform);
            go->Activate();
            ParticleSystem* system =
                static_cast<ParticleSystem*>(Object::Produce(CLASS_ParticleSystem, 0, kMemBaseObject, kCreateRegistered));
            Orvik::GameObject::AddComponentInternal(*go, *system);
            // Seeds run from 100 to 199: different for each system, the same in every run.
            system->SetRandomSeed(100 + i);
            system->AwakeFromLoad(kDefaultAwakeFromLoad);
            // Set before Emit, so the limit already admits all 2,000 particles asked for below.
            system->SetMaxNumParticles(kBenchParticles);
            // Long-lived particles: the count stays at 2,000 for the whole run.
            system->SetStartLifeTime(100000.0f);
            system->SetGravityModifier(1.0f);
            system->Play();
            // Fills the system to its limit. At 0.02 a step, a lifetime of 100,000 lasts about
            // five million updates, far beyond a run.
            system->Emit(kBenchParticles);
            systems.push_back(system);
        }
    }

    // Built on the first call, so the engine starts when an update benchmark runs and not during
    // static initialization, and not at all if these benchmarks are filtered out.
    static ParticleBenchWorld& Get()
    {
        static ParticleBenchWorld world;
        return world;
    }

    std::vector<ParticleSystem*> systems;
};

void ParticleUpdateEngine(benchmark::State& state)
{
    // Needed even though the loop doesn't use it: this call creates the systems that the two
    // static functions update.
    ParticleBenchWorld& world = ParticleBenchWorld::Get();
    for (auto _ : state)
    {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    benchmark::DoNotOptimize(world.systems.front()->GetParticles().position[0]);
    // 100 * 2,000 = 200,000 particle updates an iteration, counted alike on both sides.
    state.SetItemsProcessed(state.iterations() * kBenchSystems * kBenchParticles);
}

void ParticleUpdateOneWorker(benchmark::State& state)
{
    ParticleBenchWorld& world = ParticleBenchWorld::Get();
    for (auto _ : state)
    {
        for (ParticleSystem* system : world.systems)
            ParticleSystem::Update(*system, 0.02f, false, false);
    }
    benchmark::DoNotOptimize(world.systems.front()->GetParticles().position[0]);
    state.SetItemsProcessed(state.iterations() * kBenchSystems * kBenchParticles);
}
} // namespace

// Wall-clock time, because the calling thread's CPU time would leave out what the workers do. The
// single-threaded side uses it too, so the figures compare.
BENCHMARK(ParticleUpdateEngine)->Name("particlesystem/update_100x2000/engine")->UseRealTime();
BENCHMARK(ParticleUpdateOneWorker)->Name("particlesystem/update_100x2000/one_worker")->UseRealTime();

// ---- the draw: sort by distance, billboard corners

namespace
{
const int kDrawParticles = 100000;

// 100,000 particles with every channel, at random positions in front of a
// turned view, rotated, with sheet positions; the same for every side.
struct DrawParticles
{
    DrawParticles()
    {
        std::mt19937 engine(23);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // The optional channels are switched on before the first particle is added, so every
        // particle carries them.
        particles.SetUsesAxisOfRotation();
        particles.SetUsesRotationalSpeed();
        particles.SetUsesEmitAccumulator(2);
        for (int i = 0; i < kDrawParticles; ++i)
        {
            ParticleSystemParticle r = ParticleSystemParticle();
            // x and y lie within 20 of the origin and z between -65 and -5; negative z is the side
            // the view looks towards.
            r.position = Vector3f(40.0f * unit(engine) - 20.0f, 40.0f * unit(engine) - 20.0f, -5.0f - 60.0f * unit(engine));
            r.velocity = Vector3f(unit(engine), unit(engine), unit(engine));
            r.axisOfRotation = Vector3f(0, 1, 0);
            r.rotation = 6.2831855f * unit(engine);
            r.size = 0.2f + unit(engine);
            // The low two bytes of the index become red and green: i = 1000 gives 232 and 3.
            r.color = ColorRGBA32(uint8_t(i), uint8_t(i >> 8), 200, 255);
            // The product wraps modulo 2^32, and since the multiplier is odd, different indices
            // get different seeds.
            r.randomSeed = uint32_t(i) * 2654435761u;
            r.lifetime = unit(engine);
            r.startLifetime = 1.0f;
            particles.AddParticle(&r);
        }
        colors.resize(kDrawParticles);
        sizes.resize(kDrawParticles);
        sheet.resize(kDrawParticles);
        for (int i = 0; i < kDrawParticles; ++i)
        {
            colors[size_t(i)] = particles.color[size_t(i)];
            sizes[size_t(i)] = particles.size[size_t(i)];
            // The factor keeps the position below 1. On a 4 by 4 sheet the largest product is
            // under 15.984, so the frame index stops at 15.
            sheet[size_t(i)] = 0.999f * unit(engine);
        }
        view.SetTR(Vector3f(0.5f, -1.0f, 2.0f), AxisAngleToQuaternion(Normalize(Vector3f(0.2f, 1.0f, 0.1f)), 0.4f));
        // Kept as the exact partner of view: positions go into view space through one, and normals
        // come back to world space through the other.
        InvertMatrix4x4_Full(view.GetPtr(), viewToWorld.GetPtr());
    }
    // Hands out pointers into the three vectors and owns nothing, so the result is good only while
    // this object lives and its vectors aren't resized. A sort given it reorders the vectors
    // themselves.
    ParticleSystemParticlesTempData Temp()
    {
        ParticleSystemParticlesTempData temp;
        temp.color = colors.data();
        temp.size = sizes.data();
        temp.sheetIndex = sheet.data();
        temp.particleCount = sizes.size();
        return temp;
    }

    ParticleSystemParticles particles;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
    std::vector<float> sheet;
    Matrix4x4f view;
    Matrix4x4f viewToWorld;
};

// The sort benchmarks treat this as read-only and work on their own copy, so the billboard
// benchmarks see the original order whichever runs first.
DrawParticles& SharedDrawParticles()
{
    static DrawParticles s_Particles;
    return s_Particles;
}

// Every channel of the pristine particles copied over the worked ones.
void Restore(const DrawParticles& from, DrawParticles& to)
{
    // The matrices aren't copied, since sorting doesn't change them and both objects are built
    // with the same ones.
    to.particles.array_assign(from.particles);
    to.colors = from.colors;
    to.sizes = from.sizes;
    to.sheet = from.sheet;
}

void SortDistanceEngine(benchmark::State& state)
{
    const DrawParticles& pristine = SharedDrawParticles();
    DrawParticles work;
    for (auto _ : state)
    {
        // The sort is in place, so without a fresh copy every iteration after the first would be
        // handed sorted input. The copying is kept out of the measured time.
        state.PauseTiming();
        Restore(pristine, work);
        state.ResumeTiming();
        ParticleSystemParticlesTempData temp = work.Temp();
        Sort(pristine.view, work.particles, kParticleSortByDistance, &temp, true);
        benchmark::DoNotOptimize(work.particles.position[0]);
    }
}

// The same entries by std::sort, then every channel gathered into new arrays.
void SortDistanceStd(benchmark::State& state)
{
    const DrawParticles& pristine = SharedDrawParticles();
    DrawParticles work;
    std::vector<ParticleSort> entries(kDrawParticles);
    // The third row of the view matrix without its translation. That would add the same amount to
    // every depth and so can't change the order.
    const float axis[3] = {pristine.view.Get(2, 0), pristine.view.Get(2, 1), pristine.view.Get(2, 2)};
    for (auto _ : state)
    {
        state.PauseTiming();
        Restore(pristine, work);
        state.ResumeTiming();
        const ParticleSystemParticles& p = work.particles;
        for (size_t i = 0; i < p.array_size(); ++i)
        {
            const Vector3f& x = p.position[i];
            // View depth as a fixed-point integer with steps of 1/40,000: a depth of -30.5 becomes
            // -1,220,000. Ascending order puts the most negative depth, the farthest particle,
            // first.
            const double key = double(x.x * axis[0] + x.y * axis[1] + x.z * axis[2]) * 40000.0;
            entries[i].index = uint32_t(i);
            // Clamped while still a double, because casting a value outside the int32_t range is
            // undefined. The positions here stay within about 71 of the origin, so keys stay under
            // 3 million in size.
            entries[i].key = key >= 2147483647.0 ? 2147483647 : (key <= -2147483648.0 ? int32_t(-2147483647 - 1) : int32_t(key));
        }
        // Moves only index and key pairs, not whole particles. Equal keys may come out in any
        // order, as std::sort isn't stable.
        std::sort(entries.begin(), entries.end(), [](const ParticleSort& a, const ParticleSort& b) { return a.key < b.key; });
        // The new arrays are made inside the timed loop on purpose of the comparison: their
        // allocation is part of the cost of not sorting in place.
        ParticleSystemParticles sorted;
        sorted.SetUsesAxisOfRotation();
        sorted.SetUsesRotationalSpeed();
        sorted.SetUsesEmitAccumulator(2);
        // Comes after the channels are switched on, so the optional arrays get their length too
        // and the writes below have room.
        sorted.array_resize(p.array_size());
        std::vector<ColorRGBA32> colors(p.array_size());
        std::vector<float> sizes(p.array_size()), sheet(p.array_size());
        for (size_t k = 0; k < entries.size(); ++k)
        {
            // k is the new place and i the old one: if entries[0].index is 512, particle 512 moves
            // to the front.
            const size_t i = entries[k].index;
            sorted.position[k] = p.position[i];
            sorted.velocity[k] = p.velocity[i];
            sorted.animatedVelocity[k] = p.animatedVelocity[i];
            sorted.axisOfRotation[k] = p.axisOfRotation[i];
            sorted.rotation[k] = p.rotation[i];
            sorted.rotationalSpeed[k] = p.rotationalSpeed[i];
            sorted.size[k] = p.size[i];
            sorted.color[k] = p.color[i];
            sorted.randomSeed[k] = p.randomSeed[i];
            sorted.lifetime[k] = p.lifetime[i];
            sorted.startLifetime[k] = p.startLifetime[i];
            sorted.emitAccumulator[0][k] = p.emitAccumulator[0][i];
            sorted.emitAccumulator[1][k] = p.emitAccumulator[1][i];
            colors[k] = work.colors[i];
            sizes[k] = work.sizes[i];
            sheet[k] = work.sheet[i];
        }
        benchmark::DoNotOptimize(sorted.position[0]);
        benchmark::DoNotOptimize(colors[0]);
        benchmark::DoNotOptimize(sizes[0]);
        benchmark::DoNotOptimize(sheet[0]);
    }
}

// BillboardsNaive repeats the far clip and far plane length as its own constants, so a change here
// has to be made there too.
ParticleGeomCameraInput BenchCamera(const DrawParticles& p)
{
    ParticleGeomCameraInput camera;
    camera.viewMatrix = p.view;
    camera.viewToWorld = p.viewToWorld;
    camera.orthographic = false;
    camera.farClip = 1000.0f;
    camera.farPlaneLength = 1155.0f;
    camera.velocity = Vector3f::zero;
    return camera;
}

ParticleSystemRendererData BenchRendererData()
{
    // The empty braces zero every field not set below.
    ParticleSystemRendererData data = {};
    data.maxParticleSize = 0.5f;
    data.lengthScale = 2.0f;
    data.normalDirection = 0.6f;
    return data;
}

void BillboardsEngine(benchmark::State& state)
{
    DrawParticles& p = SharedDrawParticles();
    const ParticleSystemRendererData data = BenchRendererData();
    ParticleSystemGeomConstInputData constants;
    // Worked out once before the loop, so only the corners are timed. The 4 by 4 sheet must match
    // tilesX and tilesY in BillboardsNaive.
    SetupParticleGeomConstants(constants, BenchCamera(p), data, nullptr, kParticleRenderBillboard, 4, 4, true);
    // Four vertices a particle, allocated beforehand so that the loop only writes.
    std::vector<ParticleSystemVertex> out(4 * size_t(kDrawParticles));
    const ParticleSystemParticlesTempData temp = p.Temp();
    for (auto _ : state)
    {
        DrawParticlesInternal(constants, data, p.view, p.viewToWorld, p.particles, temp, out.data(), 0, kDrawParticles,
                              kParticleRenderBillboard);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// The same 208 bytes a particle, corner by corner: each corner takes its own
// sine and cosine and its own matrix products.
void BillboardsNaive(benchmark::State& state)
{
    DrawParticles& p = SharedDrawParticles();
    const ParticleSystemRendererData data = BenchRendererData();
    std::vector<ParticleSystemVertex> out(4 * size_t(kDrawParticles));
    // Maps 0 to 1 onto 0 to 90 degrees in radians: 0.6 gives 54 degrees, about 0.942.
    const float theta = data.normalDirection * 90.0f * 0.017453292f;
    const float farLength = 1155.0f, farClip = 1000.0f;
    const int tilesX = 4, tilesY = 4;
    // The texture and position tables share one corner order, starting at the top left: c = 0 is
    // position (-1, 1) with texture corner (0, 1).
    const float cornerU[4] = {0, 1, 1, 0}, cornerV[4] = {1, 1, 0, 0};
    const float cornerX[4] = {-1, 1, 1, -1}, cornerY[4] = {1, 1, -1, -1};
    for (auto _ : state)
    {
        for (int i = 0; i < kDrawParticles; ++i)
        {
            for (int c = 0; c < 4; ++c)
            {
                ParticleSystemVertex& v = out[size_t(i) * 4 + size_t(c)];
                const Vector3f centre = p.view.MultiplyPoint3(p.particles.position[size_t(i)]);
                float size = p.sizes[size_t(i)];
                // The largest size allowed at this depth, 0.5775 times the distance in front of
                // the view. At z = -1 a size of 0.9 is cut to 0.5775, while at z = -10 the limit
                // is 5.775 and nothing changes. Behind the view the value is negative and the test
                // below leaves the size alone.
                const float clamp = -farLength * data.maxParticleSize / farClip * centre.z;
                if (clamp >= 0.0f && clamp < size)
                    size = clamp;
                const float r = p.particles.rotation[size_t(i)];
                const float s = std::sin(r), co = std::cos(r);
                // Turns the corner clockwise by r: a quarter turn takes the top left (-1, 1) to
                // (1, 1).
                const Vector3f offset(cornerX[c] * co + cornerY[c] * s, cornerY[c] * co - cornerX[c] * s, 0.0f);
                // Corners lie 1 from the centre along each axis, so the half makes the square's
                // side equal to size.
                v.position = centre + 0.5f * size * offset;
                const Vector3f towards = p.viewToWorld.MultiplyVector3(Vector3f(0, 0, 1));
                // Leans the normal from the billboard's outward diagonal towards the viewer. The
                // offset has length sqrt(2), which 0.70710677 brings back to 1. At 54 degrees the
                // parts are about 0.809 towards the viewer and 0.588 outwards.
                v.normal = std::sin(theta) * towards + 0.70710677f * std::cos(theta) * p.viewToWorld.MultiplyVector3(offset);
                v.color = p.colors[size_t(i)];
                // Whole part is the frame, the rest the blend into the next one: 0.4 * 16 = 6.4
                // gives frame 6 and blend 0.4.
                const float h = p.sheet[size_t(i)] * float(tilesX * tilesY);
                const int frame = int(std::floor(h));
                const float w = 1.0f / float(tilesX), t = 1.0f / float(tilesY);
                // Frames run left to right from the top row while v grows upwards, so rows are
                // taken off 1. Frame 6 is column 2 of row 1, with left 0.5 and bottom 0.5.
                const float left = float(frame % tilesX) * w, bottom = 1.0f - t - float(frame / tilesX) * t;
                const float nextLeft = float((frame + 1) % tilesX) * w, nextBottom = 1.0f - t - float((frame + 1) / tilesX) * t;
                v.uv = Vector2f(left + cornerU[c] * w, bottom + cornerV[c] * t);
                // Carries the same corner in the following frame, then the blend fraction as the
                // third value.
                v.nextFrame = Vector4f(nextLeft + cornerU[c] * w, nextBottom + cornerV[c] * t, h - float(frame), 0.0f);
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(SortDistanceEngine)->Name("particlesystem/sort_distance_100k/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(SortDistanceStd)->Name("particlesystem/sort_distance_100k/std")->Unit(benchmark::kMillisecond);
BENCHMARK(BillboardsEngine)->Name("particlesystem/billboards_100k/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BillboardsNaive)->Name("particlesystem/billboards_100k/naive")->Unit(benchmark::kMillisecond);
