// bindings/mesh_vertices_65000: a script setting 65,000 vertices of a mesh and
// reading them back (two internal calls, the mesh's write, a new managed
// array and the read) against copying the same 780,000 bytes twice between
// buffers made beforehand.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchScripting.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"

namespace
{
// Measures a round trip of a vertex array between managed code and a mesh, beside two plain copies
// of equal size. The engine side looks up the script methods, has one of them build the array
// once, then invokes the other in the timed loop with the mesh's wrapper and that array. The
// script returns a vertex count, which is checked in each iteration.
const int kMeshBenchVertices = 65000;

void MeshVerticesEngine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    MonoManager* manager = GetBenchMonoManager();
    // Each lookup runs only if the previous one succeeded, so a missing runtime, class or method
    // ends in the single skip below.
    MonoClass* klass = manager != nullptr ? manager->GetMonoClassWithAssemblyName("BenchMesh", "", "Assembly-CSharp.dll") : nullptr;
    MonoMethod* roundTrip = klass != nullptr ? mono::class_get_method_from_name(klass, "VerticesRoundTrip", 2) : nullptr;
    MonoMethod* make = klass != nullptr ? mono::class_get_method_from_name(klass, "MakeVertices", 1) : nullptr;
    if (roundTrip == nullptr || make == nullptr)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    mesh->AwakeFromLoad(kAwakeCreatedFromCode);
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(mesh);
    int count = kMeshBenchVertices;
    void* makeArguments[1] = {&count};
    MonoObject* exception = nullptr;
    MonoObject* vertices = mono::runtime_invoke(make, nullptr, makeArguments, &exception);
    // The handle keeps the array reachable for the garbage collector during the loop; 0 means it
    // isn't pinned. It must be freed afterwards.
    const uint32_t handle = mono::gchandle_new(vertices, 0);
    for (auto _ : state)
    {
        // Objects are passed as they are, whereas a value type such as the count above is passed
        // by address.
        void* arguments[2] = {wrapper, vertices};
        MonoObject* result = mono::runtime_invoke(roundTrip, nullptr, arguments, &exception);
        // The exception is tested first, since the result can't be unboxed after a throw.
        if (exception != nullptr || *static_cast<int*>(mono::object_unbox(result)) != kMeshBenchVertices)
        {
            state.SkipWithError("the vertices did not come back");
            // Leaving by break, not return, lets the handle and the mesh still be released.
            break;
        }
    }
    // 65,000 * 12 * 2 = 1,560,000 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * kMeshBenchVertices * int64_t(sizeof(Vector3f)) * 2);
    mono::gchandle_free(handle);
    DestroySingleObject(mesh);
}

void MeshVerticesMemcpy(benchmark::State& state)
{
    std::vector<Vector3f> source(kMeshBenchVertices);
    for (int i = 0; i < kMeshBenchVertices; ++i)
        source[size_t(i)] = Vector3f(float(i), i * 0.5f, float(-i));
    std::vector<Vector3f> stored(source.size()), read(source.size());
    for (auto _ : state)
    {
        std::memcpy(stored.data(), source.data(), source.size() * sizeof(Vector3f));
        // Makes the compiler treat the first copy as observed, so it can't read straight from
        // source in the second.
        benchmark::ClobberMemory();
        std::memcpy(read.data(), stored.data(), stored.size() * sizeof(Vector3f));
        benchmark::DoNotOptimize(read.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kMeshBenchVertices * int64_t(sizeof(Vector3f)) * 2);
}
} // namespace

BENCHMARK(MeshVerticesEngine)->Name("bindings/mesh_vertices_65000/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(MeshVerticesMemcpy)->Name("bindings/mesh_vertices_65000/memcpy")->Unit(benchmark::kMicrosecond);
