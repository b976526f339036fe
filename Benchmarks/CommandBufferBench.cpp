// Command buffers: replaying 1,000 recorded mesh draws against making the
// same pass, matrix and mesh draws directly, and recording 100,000 commands
// into a cleared buffer against appending the same bytes to a std::vector.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

namespace
{
// The replay pair shares a setup that swaps in a null device, so the time measured is CPU work on
// the calling side and no drawing. The engine half records its draws once before timing and then
// only executes them, while the naive half issues the calls afresh in each iteration. The
// recording pair needs no setup at all, because its commands are stored and never executed.
const int kReplayDraws = 1000;
const int kRecordCommands = 100000;

// The engine on the null device, a triangle mesh and a one-pass material.
struct CommandBufferBenchSetup
{
    // The engine core, the shader system and the script mapper come up before the shader text is
    // turned into a material. The null device is made current before the mesh and material exist,
    // so whatever they create on a device goes to that one.
    CommandBufferBenchSetup()
    {
        StartEngineCoreForBenchmarks();
        Kromel::InitKromel();
        if (GetManagerPtrFromContext(ManagerContext::kScriptMapper) == nullptr)
            SetManagerPtrInContext(ManagerContext::kScriptMapper,
                                   Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
        saved = GetUncheckedGfxDevice();
        SetGfxDevice(&device);
        mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        const uint16_t indices[3] = {0, 1, 2};
        mesh->SetVertices(positions, 3);
        mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles);
        mesh->AwakeFromLoad(kAwakeCreatedFromCode);
        material = Material::CreateMaterial("Shader \"Bench/CommandBuffer\" { SubShader { Pass { Color (1,0,0,1) } } }", 0);
        // The vector gets its full size first, then each matrix is set in place. Draw 237 lands at
        // x = 7, y = 23.
        for (int i = 0; i < kReplayDraws; ++i)
            matrices.push_back(Matrix4x4f::identity);
        for (int i = 0; i < kReplayDraws; ++i)
            matrices[i].SetTranslate(Vector3f(float(i % 10), float(i / 10), 0.0f));
    }
    // The shader pointer is read from the material before the material is destroyed. The previous
    // device comes back last, after the objects made under the null device are gone and before the
    // device member itself is destroyed.
    ~CommandBufferBenchSetup()
    {
        Shader* shader = material->GetShader();
        DestroySingleObject(material);
        if (shader != nullptr)
            DestroySingleObject(shader);
        DestroySingleObject(mesh);
        SetGfxDevice(saved);
    }
    GfxDeviceNull device;
    GfxDevice* saved = nullptr;
    Mesh* mesh = nullptr;
    Material* material = nullptr;
    std::vector<Matrix4x4f> matrices;
};

// Draws are recorded by instance ID, so the mesh and material have to stay alive while the buffer
// is replayed. The setup is a local that outlives the Release call at the end.
void CommandBufferReplayEngine(benchmark::State& state)
{
    CommandBufferBenchSetup setup;
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    for (int i = 0; i < kReplayDraws; ++i)
        buffer->AddDrawMesh(setup.matrices[i], setup.mesh->GetInstanceID(), setup.material->GetInstanceID(), 0, 0, nullptr);
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    for (auto _ : state)
        buffer->ExecuteCommandBuffer(context);
    state.SetItemsProcessed(state.iterations() * kReplayDraws);
    buffer->Release();
}
BENCHMARK(CommandBufferReplayEngine)->Name("camera/command_buffer_replay/engine");

// The same work made directly: per draw the pass, the matrix, the (empty)
// properties and the mesh draw.
void CommandBufferReplayNaive(benchmark::State& state)
{
    CommandBufferBenchSetup setup;
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    // Fetched after the setup is built, so this is the null device and not the one that was
    // current before.
    GfxDevice& device = GetGfxDevice();
    MaterialPropertyBlock block(nullptr, 0, nullptr, 0);
    for (auto _ : state)
    {
        for (int i = 0; i < kReplayDraws; ++i)
        {
            SetupObjectMatrix(setup.matrices[i], kTransformUniformScale);
            // A pass that yields no channels skips its draw, and the reference passed to
            // DrawMeshRaw is never taken from a null pointer.
            if (const ChannelAssigns* channels = setup.material->SetPass(0, context))
            {
                device.SetMaterialProperties(block);
                DrawUtil::DrawMeshRaw(*channels, *setup.mesh, 0, setup.mesh->GetInstanceID());
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kReplayDraws);
}
BENCHMARK(CommandBufferReplayNaive)->Name("camera/command_buffer_replay/naive");

// Recording set-global-float commands (opcode, property id, value) into a
// cleared buffer: once warm, nothing is allocated.
void CommandBufferRecordEngine(benchmark::State& state)
{
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    for (auto _ : state)
    {
        // Clearing at the start of each iteration leaves exactly 100,000 commands at its end,
        // however many iterations run.
        buffer->ClearCommands();
        // The index serves as both property id and value. It stays below 2^24, so the conversion
        // to float is exact.
        for (int i = 0; i < kRecordCommands; ++i)
            buffer->AddSetGlobalFloat(i, float(i));
        benchmark::DoNotOptimize(buffer->GetBufferData());
    }
    state.SetItemsProcessed(state.iterations() * kRecordCommands);
    buffer->Release();
}
BENCHMARK(CommandBufferRecordEngine)->Name("camera/command_buffer_record/engine");

// Each record takes 12 bytes, 1,200,000 per iteration. Since clear keeps the vector's capacity,
// only the first iteration has to grow it.
void CommandBufferRecordStd(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    for (auto _ : state)
    {
        bytes.clear();
        for (int i = 0; i < kRecordCommands; ++i)
        {
            // Only the first two integers are copied from here; the third just brings the record
            // to 12 bytes. The float then fills bytes 8 to 11, so for i = 1 the record holds 8, 1
            // and 1.0f.
            const int32_t record[3] = {8, i, 0};
            const float value = float(i);
            const size_t at = bytes.size();
            bytes.resize(at + sizeof(record));
            // Copying bytes avoids writing integers and floats through a pointer into a byte
            // vector.
            std::memcpy(bytes.data() + at, record, 8);
            std::memcpy(bytes.data() + at + 8, &value, 4);
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecordCommands);
}
BENCHMARK(CommandBufferRecordStd)->Name("camera/command_buffer_record/std");
} // namespace
