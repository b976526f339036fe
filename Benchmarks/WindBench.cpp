// The tree wind manager's per-tree work in a frame: each of 10,000 tree
// instances sharing one wind record takes the record's phase increments and
// fills its prepared full property block in place by position, against the
// same values put into the same blocks the plain way: each block cleared and
// its sixteen properties added by name, then hashed.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const int kInstances = 10000;
// The order is that of the shader table: name v takes the floats 4v to 4v + 3. _ST_WindBranch, at
// 2, is given floats 8 to 11, so a name moved here would receive another vector's values.
const char* const kVectorNames[15] = {
    "_ST_WindVector",       "_ST_WindGlobal",           "_ST_WindBranch",      "_ST_WindBranchTwitch", "_ST_WindBranchWhip",
    "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences", "_ST_WindLeaf1Ripple",  "_ST_WindLeaf1Tumble",
    "_ST_WindLeaf1Twitch",  "_ST_WindLeaf2Ripple",      "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch",  "_ST_WindFrondRipple",
};

// One directional zone on an active game object and an asset whose
// oscillators run: every tree shares the one global record.
struct WindScene
{
    SpeedTreeWindAsset* asset = nullptr;
    std::vector<LightweightSTWindInstance> instances;
    std::vector<MaterialPropertyBlock> blocks;
    std::vector<AABB> boxes;
    float time = 0.0f;

    WindScene()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        // Another benchmark of the program may have registered the classes already; they are
        // registered only when GameObject has no type information yet.
        if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        Orvik::GameObject& go = *static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        go.Reset();
        Transform& transform = *static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
        transform.Reset();
        Orvik::GameObject::AddComponentInternal(go, transform);
        WindZone& zone = *static_cast<WindZone*>(Object::Produce(CLASS_WindZone, 0, kMemBaseObject, kCreateRegistered));
        Orvik::GameObject::AddComponentInternal(go, zone);
        go.Activate();
        asset = static_cast<SpeedTreeWindAsset*>(Object::Produce(CLASS_SpeedTreeWindAsset, 0, kMemBaseObject, kCreateRegistered));
        // Each curve rises from 1.0 in steps of 0.1 (point 3 is 1.3), so that no oscillator is
        // left with a zero curve.
        for (auto& curve : asset->m_Wind.GetParamsMutable().m_afOscillation)
            for (int k = 0; k < SpeedTreeWind::kCurvePoints; ++k)
                curve[k] = 1.0f + 0.1f * k;
        instances.resize(kInstances);
        blocks.resize(kInstances);
        for (int i = 0; i < kInstances; ++i)
        {
            // A grid of 100 by 100 trees, 3 units apart: tree 250 has its centre at x = 150, z =
            // 6.
            boxes.push_back(AABB(Vector3f(float(i % 100) * 3.0f, 2.0f, float(i / 100) * 3.0f), Vector3f(1.0f, 2.0f, 1.0f)));
            // Lays the block out once; the engine's fill later writes into that layout instead of
            // adding properties.
            SpeedTreeWindManager::PrepareWindProperties(blocks[i], false);
        }
        Step();
    }

    // The frame's manager step, at a new time so that the trees take new
    // increments.
    void Step()
    {
        time += 0.02f;
        // Asks for the record before Update, so that it is there to be advanced. One box will do,
        // as the trees share the record.
        SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
        (void)manager.GetWindData(boxes[0], *asset);
        manager.Update(time);
    }
};

WindScene& Scene()
{
    // Allocated and not deleted, so no destructor runs at exit among the engine's own global
    // clean-up. Both benchmarks work on this one scene, and its time keeps rising across them.
    static WindScene* s_Scene = new WindScene();
    return *s_Scene;
}

void FillWindPropertiesEngine(benchmark::State& state)
{
    WindScene& scene = Scene();
    SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Step();
        state.ResumeTiming();
        for (int i = 0; i < kInstances; ++i)
        {
            // TickWind comes first: it updates the instance's phases, which FillWindProperties
            // then takes together with the record.
            const SpeedTreeWindManager::WindData* record = manager.TickWind(scene.instances[i], scene.boxes[i], *scene.asset);
            SpeedTreeWindManager::FillWindProperties(scene.blocks[i], true, false, record, scene.instances[i]);
        }
        benchmark::DoNotOptimize(scene.blocks[kInstances - 1].GetHash());
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}

void FillWindPropertiesNaive(benchmark::State& state)
{
    WindScene& scene = Scene();
    SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    // Places in the shader table that hold a phase, one per oscillator. Float 10 is the z of
    // vector 2, _ST_WindBranch; float 56 is the x of vector 14, _ST_WindFrondRipple. These floats
    // come from the tree, the others from the shared record.
    const int phaseFloats[SpeedTreeWind::kOscillators] = {4, 8, 10, 32, 36, 42, 44, 48, 54, 56};
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Step();
        state.ResumeTiming();
        for (int i = 0; i < kInstances; ++i)
        {
            LightweightSTWindInstance& instance = scene.instances[i];
            const SpeedTreeWindManager::WindData* record = manager.TickWind(instance, scene.boxes[i], *scene.asset);
            // Zeroed so that a null record gives fifteen zero vectors, along with _WindEnabled at
            // 0.
            float table[SpeedTreeWind::kShaderTableSize] = {};
            if (record != nullptr)
            {
                const float* shared = record->m_Model.GetShaderTable();
                for (int f = 0; f < SpeedTreeWind::kShaderTableSize; ++f)
                    table[f] = shared[f];
                // Must follow the copy, which would otherwise overwrite the tree's own phases with
                // the shared ones.
                for (int p = 0; p < SpeedTreeWind::kOscillators; ++p)
                    table[phaseFloats[p]] = instance.m_afOscillationPhases[p];
            }
            MaterialPropertyBlock& block = scene.blocks[i];
            // The blocks are reused in each iteration; without Clear the properties of the last
            // one would still be there when these are added.
            block.Clear();
            block.AddPropertyFloat(Kromel::FastPropertyName("_WindEnabled"), record != nullptr ? 1.0f : 0.0f);
            for (int v = 0; v < 15; ++v)
                block.AddPropertyVector(Kromel::FastPropertyName(kVectorNames[v]),
                                        Vector4f(table[4 * v], table[4 * v + 1], table[4 * v + 2], table[4 * v + 3]));
            block.ComputeHash();
        }
        benchmark::DoNotOptimize(scene.blocks[kInstances - 1].GetHash());
    }
    state.SetItemsProcessed(state.iterations() * kInstances);
}
} // namespace

// Registered before the naive peer, and so run before it by default: the peer clears the shared
// blocks and with them the layout that PrepareWindProperties made.
BENCHMARK(FillWindPropertiesEngine)->Name("wind/fill_wind_properties_10k/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(FillWindPropertiesNaive)->Name("wind/fill_wind_properties_10k/naive")->Unit(benchmark::kMicrosecond);
