// Shader variant warm-up and compute shader values.
//
// - shaders/warmup_1000: warming a collection of 1,000 listed variants (one
//   shader, ten keywords, each set resolving to one of 16 compiled GLSL
//   variants) on the OpenGL device (Mesa's llvmpipe, headless): engine
//   ShaderVariantCollection::WarmupShaders (pass lookup, keywords, pass
//   application, one zero-area triangle each), against a plain loop of the
//   device calls each warm-up makes (peer "naive": the variant's values
//   prepared, SetShadersThreadable, the four device states, DrawChunk), with
//   the variants resolved beforehand.
// - shaders/compute_set_values: 16 SetValueParam calls of 16 bytes into a
//   compute shader of 4 constant buffers with 16 parameters each (engine),
//   against a std::unordered_map from the name to its buffer offsets followed
//   by the same copies and dirty bits (peer "std").
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"

namespace
{
// Stays below 1,024, the number of sets that ten on/off keywords can form, so that each index
// gives a different keyword set. Raising it past that needs more keywords as well.
const int kWarmupVariants = 1000;
const int kWarmupKeywords = 10;

// 16 GLSL variants over the keywords BENCH_WARM_0..3 (each variant writes
// its own colour), the rest of the ten keywords unused by the program.
std::string WarmupShaderText()
{
    std::string vertex, fragment;
    for (int v = 0; v < 16; ++v)
    {
        std::string keywords;
        // Bit n of v selects keyword n: v = 5 (binary 0101) gives BENCH_WARM_0 and BENCH_WARM_2.
        // For v = 0 the string stays empty and the Keywords block is left out altogether.
        for (int bit = 0; bit < 4; ++bit)
            if ((v >> bit) & 1)
                keywords += " \"BENCH_WARM_" + std::to_string(bit) + "\"";
        const std::string head = keywords.empty() ? "" : "Keywords {" + keywords + " } ";
        // Both GLSL stages travel in the vertex entry, split by the VERTEX and FRAGMENT defines.
        // The red value v / 16 (0.3125 for v = 5) makes the 16 sources differ from each other.
        vertex += "SubProgram \"opengl \" { " + head +
                  "Bind \"vertex\" Vertex \"!!GLSL\n#ifdef VERTEX\nvoid main () { gl_Position = "
                  "gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n#ifdef FRAGMENT\nvoid main () { gl_FragData[0] = vec4 (" +
                  std::to_string(v / 16.0) + ", 0.5, 0.25, 1.0); }\n#endif\n\" }\n";
        // The fragment entry holds only the GLSL header, but repeats the keywords of its vertex
        // entry, so that one keyword set picks the matching pair in both programs.
        fragment += "SubProgram \"opengl \" { " + head + "\"!!GLSL\" }\n";
    }
    return "Shader \"Bench/Warmup\" { SubShader { Pass {\nProgram \"vp\" {\n" + vertex + "}\nProgram \"fp\" {\n" + fragment + "}\n} } }";
}

struct WarmupData
{
    // The pointers stay null when no GL device can be created. Both warm-up benchmarks test them
    // before use and skip the run.
    GfxDeviceGL* device = nullptr;
    Shader* shader = nullptr;
    ShaderVariantCollection* collection = nullptr;
    // Keeps the sets in the order they were listed, so that the naive side can resolve exactly the
    // variants that the collection holds.
    std::vector<ShaderKeywordSet> sets;

    WarmupData()
    {
        StartEngineCoreForBenchmarks();
        device = CreateGLGfxDevice();
        if (device == nullptr)
            return;
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        Kromel::InitKromel();
        Kromel::ShaderPassContextStaticInitialize();
        // Another user may have created the manager already, so it is made only when absent.
        if (GetMeshVertexFormatManagerPtr() == nullptr)
            CreateMeshVertexFormatManager();
        shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(WarmupShaderText());
        collection = CreateShaderVariantCollection();
        int keywords[kWarmupKeywords];
        for (int i = 0; i < kWarmupKeywords; ++i)
            keywords[i] = keywords::Create(("BENCH_WARM_" + std::to_string(i)).c_str());
        // The bits of v choose the keywords. v = 21 (binary 10101) enables 0, 2 and 4; the program
        // knows only 0 to 3, so this set ends at the same sub-programs as v = 5. The 1,000 sets
        // thus share 16 variants, 62 or 63 sets to each.
        for (int v = 0; v < kWarmupVariants; ++v)
        {
            ShaderKeywordSet set;
            for (int bit = 0; bit < kWarmupKeywords; ++bit)
                if ((v >> bit) & 1)
                    set.Enable(keywords[bit]);
            sets.push_back(set);
            collection->AddVariant(shader, 0, set);
        }
        // The first warm-up compiles every variant and fills the caches.
        collection->WarmupShaders();
        device->FinishRendering();
    }
};

// The function-local static is built on the first call and shared by both warm-up benchmarks. The
// library may run a benchmark function several times to settle its iteration count; shader
// compilation is paid once and stays out of the timed loops.
WarmupData& Warmup()
{
    static WarmupData s_Data;
    return s_Data;
}

// One iteration of each side, kept out of line so that an instruction count
// (callgrind --toggle-collect) can compare them per call.
__attribute__((noinline)) void WarmupCollectionOnce(WarmupData& data)
{
    // A change makes the next warm-up run again.
    data.collection->RemoveVariant(data.shader, 0, data.sets[0]);
    // Putting the same set back keeps the list at 1,000 entries, which the item count relies on.
    // sets[0] comes from v = 0 and has no keyword enabled.
    data.collection->AddVariant(data.shader, 0, data.sets[0]);
    data.collection->WarmupShaders();
}

void ShadersWarmupEngine(benchmark::State& state)
{
    WarmupData& data = Warmup();
    if (data.device == nullptr || data.shader == nullptr || data.shader->GetShader() == nullptr)
    {
        state.SkipWithError("no GL device or shader");
        return;
    }
    // One frame spans the whole timed loop, so beginning and ending it is not charged to an
    // iteration. The naive side brackets its loop in the same way, which keeps the two comparable.
    data.device->BeginFrame();
    for (auto _ : state)
        WarmupCollectionOnce(data);
    data.device->EndFrame();
    data.device->FinishRendering();
    state.SetItemsProcessed(state.iterations() * kWarmupVariants);
}
BENCHMARK(ShadersWarmupEngine)->Name("shaders/warmup_1000/engine")->Unit(benchmark::kMicrosecond);

// A listed variant's sub-programs, resolved before the naive loop.
struct ResolvedVariant
{
    // An entry stays null for a stage without a program in the pass. NaiveWarmupOnce hands such a
    // stage to the device as null.
    Kromel::SubProgram* stages[kShaderTypeCount] = {};
};

// Borrows everything the naive loop needs and owns nothing: the references point at locals of
// ShadersWarmupNaive and at the shared shader data, which must outlive it. It is filled by
// position, so the order of the fields has to match the braces there.
struct NaiveWarmup
{
    GfxDeviceGL& device;
    const std::vector<ResolvedVariant>& resolved;
    const Kromel::PropertySheet* sheet;
    Kromel::ShaderPassContext& context;
    const Kromel::ShaderState::DeviceStates* states;
    const ChannelAssigns& channels;
    VertexDeclaration* declaration;
};

// Returns false when the dynamic vertex buffer gives no chunk, before matrices, shaders or states
// are touched. Otherwise it fills one triangle and draws it once for each resolved variant.
__attribute__((noinline)) bool NaiveWarmupOnce(NaiveWarmup& naive)
{
    GfxDeviceGL& device = naive.device;
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    // Each stage has its own 512 bytes, because the pointers of all stages go to the device in a
    // single call after the stage loop. Sharing one block would let a later stage overwrite the
    // values of an earlier one.
    alignas(16) uint8_t block[kShaderTypeCount][512];
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    if (!vbo.GetChunk(60, 3, 0, kPrimitiveTriangleStrip, &vertices, nullptr))
        return false;
    // 180 bytes are the 3 vertices of 60 bytes requested above, so the numbers must change
    // together. With all three vertices at one point the triangle covers no pixels, which leaves
    // the cost of shaders and states to be measured.
    std::memset(vertices, 0, 180);
    vbo.ReleaseChunk(3, 0);
    DeviceMVPMatricesState saved(device);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
    for (const ResolvedVariant& variant : naive.resolved)
    {
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            Kromel::SubProgram* chosen = variant.stages[stage];
            // The arrays outlive the loop body, so every entry is written again for each variant,
            // null included. Otherwise a stage that this variant lacks would keep the program of
            // the one before.
            programs[stage] = chosen != nullptr ? chosen->GetGpuProgram() : nullptr;
            params[stage] = chosen != nullptr ? &chosen->GetParams() : nullptr;
            buffers[stage] = nullptr;
            if (chosen != nullptr)
            {
                chosen->GetParams().PrepareValues(naive.sheet, naive.context, block[stage], block[stage], nullptr, nullptr);
                buffers[stage] = block[stage];
            }
        }
        device.SetShadersThreadable(programs, params, buffers);
        device.SetBlendState(naive.states->blend, 0.0f);
        device.SetDepthState(naive.states->depth);
        device.SetRasterState(naive.states->raster);
        device.SetStencilState(naive.states->stencil, 0);
        vbo.DrawChunk(naive.channels, naive.declaration);
    }
    return true;
}

void ShadersWarmupNaive(benchmark::State& state)
{
    WarmupData& data = Warmup();
    if (data.device == nullptr || data.shader == nullptr || data.shader->GetShader() == nullptr)
    {
        state.SkipWithError("no GL device or shader");
        return;
    }
    GfxDeviceGL& device = *data.device;
    Kromel::Pass* pass = data.shader->GetShader()->GetSubShader(0).GetPass(0);
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    const Kromel::PropertySheet* sheet = data.shader->GetShader()->GetDefaultProperties();
    // Every listed variant resolved beforehand: its two sub-programs.
    std::vector<ResolvedVariant> resolved(data.sets.size());
    // Looking up sub-programs by keywords here keeps that work out of the timed loop. Entry v
    // belongs to data.sets[v], and a stage skipped by the continue keeps its null.
    for (size_t v = 0; v < data.sets.size(); ++v)
    {
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            Kromel::Program* program = pass->GetState().programs[stage];
            if (program == nullptr)
                continue;
            ShaderKeywordSet used;
            Kromel::ShaderSnippetResult result;
            resolved[v].stages[stage] = program->GetMatchingSubProgram(data.shader, pass, data.sets[v], used, result);
        }
    }
    // All variants belong to the same pass, so one set of device states, one channel assignment
    // and one vertex declaration serve every draw.
    const Kromel::ShaderState::DeviceStates* states = pass->GetState().FindDeviceStates(0);
    const ChannelAssigns& channels = pass->GetChannels();
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(159);
    VertexDeclaration* declaration = format->GetVertexDeclaration(channels.GetSourceMap(), nullptr);
    NaiveWarmup naive{device, resolved, sheet, context, states, channels, declaration};
    device.BeginFrame();
    for (auto _ : state)
        if (!NaiveWarmupOnce(naive))
            break;
    device.EndFrame();
    device.FinishRendering();
    state.SetItemsProcessed(state.iterations() * kWarmupVariants);
}
BENCHMARK(ShadersWarmupNaive)->Name("shaders/warmup_1000/naive")->Unit(benchmark::kMicrosecond);

// ---- Compute shader values ----

const int kComputeBuffers = 4;
// Sixteen parameters of 16 bytes fill a buffer of 256 bytes; four such buffers give 64 names and
// 1,024 bytes of values.
const int kComputeParams = 16;

struct ComputeData
{
    GfxDeviceNull device;
    ComputeShader* shader = nullptr;
    std::vector<Kromel::FastPropertyName> names;
    uint8_t value[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    ComputeData()
    {
        StartEngineCoreForBenchmarks();
        GfxDevice* previous = GetUncheckedGfxDevice();
        // The null device is current only while the shader is built, so the variant's target
        // renderer and the device present at AwakeFromLoad agree. The device is a member, and so
        // lives as long as the shared data does.
        SetGfxDevice(&device);
        shader = static_cast<ComputeShader*>(Object::Produce(CLASS_ComputeShader, 0, kMemBaseObject, kCreateRegistered));
        ComputeShaderVariant variant;
        variant.targetRenderer = device.GetRenderer();
        for (int b = 0; b < kComputeBuffers; ++b)
        {
            ComputeShaderCB cb;
            cb.name.Init(("BenchBuffer" + std::to_string(b)).c_str());
            cb.byteSize = kComputeParams * 16;
            for (int p = 0; p < kComputeParams; ++p)
            {
                ComputeShaderParam param;
                param.name.Init(("_Bench_" + std::to_string(b) + "_" + std::to_string(p)).c_str());
                // Parameters are packed without gaps: number 15 starts at 240 and ends at 256,
                // exactly the buffer's byteSize.
                param.offset = p * 16;
                cb.params.push_back(param);
            }
            variant.constantBuffers.push_back(cb);
        }
        shader->GetVariants().push_back(variant);
        shader->AwakeFromLoad(kDefaultAwakeFromLoad);
        // 16 of the 64 names, spread over the four buffers.
        for (int i = 0; i < 16; ++i)
            names.push_back(variant.constantBuffers[i % kComputeBuffers].params[(i * 5) % kComputeParams].name);
        // Puts back whichever device was current, possibly none, so that building this data does
        // not change the device under other benchmarks.
        SetGfxDevice(previous);
    }
};

ComputeData& Compute()
{
    static ComputeData s_Data;
    return s_Data;
}

// The 16 calls of one iteration, out of line for instruction counts.
__attribute__((noinline)) void SetValuesEngineOnce(ComputeData& data)
{
    for (const Kromel::FastPropertyName& name : data.names)
        data.shader->SetValueParam(name, 16, data.value);
}

void ShadersComputeSetValuesEngine(benchmark::State& state)
{
    ComputeData& data = Compute();
    for (auto _ : state)
    {
        SetValuesEngineOnce(data);
        benchmark::DoNotOptimize(data.shader->GetCBData());
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(ShadersComputeSetValuesEngine)->Name("shaders/compute_set_values/engine");

// The offset counts from the start of the joined block, not of the buffer: parameter 3 of buffer 2
// lies at 512 + 48 = 560. The size is that of the whole buffer, 256 bytes.
struct StdPlace
{
    int buffer;
    uint32_t offset;
    uint32_t size;
};
// A list for each name allows the same name in several buffers. Here every name carries its buffer
// number, so each list has one entry.
typedef std::unordered_map<int, std::vector<StdPlace>> StdPlaces;

__attribute__((noinline)) void SetValuesStdOnce(const ComputeData& data, const StdPlaces& map, const uint32_t* start, uint8_t* block,
                                                uint32_t& dirty)
{
    for (const Kromel::FastPropertyName& name : data.names)
    {
        auto found = map.find(name.index);
        if (found == map.end())
            continue;
        for (const StdPlace& place : found->second)
        {
            // Turns the block offset back into one within the buffer and rejects a write past its
            // end. The last parameter gives 240 + 16 = 256, which still fits. The unsigned
            // subtraction needs offset to be at least the buffer's start, as the map is built.
            if (place.offset - start[place.buffer] + 16 > place.size)
                break;
            dirty |= 1u << place.buffer;
            std::memcpy(block + place.offset, data.value, 16);
        }
    }
}

void ShadersComputeSetValuesStd(benchmark::State& state)
{
    ComputeData& data = Compute();
    typedef StdPlace Place;
    StdPlaces map;
    uint32_t start[kComputeBuffers];
    for (int b = 0; b < kComputeBuffers; ++b)
        start[b] = static_cast<uint32_t>(b * kComputeParams * 16);
    const ComputeShaderVariant& variant = data.shader->GetVariants()[0];
    // Reads names and offsets from the engine shader's own variant, so both sides write to the
    // same places.
    for (int b = 0; b < kComputeBuffers; ++b)
        for (const ComputeShaderParam& param : variant.constantBuffers[b].params)
            map[param.name.index].push_back(Place{b, start[b] + static_cast<uint32_t>(param.offset), 16u * kComputeParams});
    std::vector<uint8_t> block(kComputeBuffers * kComputeParams * 16);
    // Never cleared between iterations: the first one touches all four buffers and leaves the mask
    // at 15, later ones set bits that are already set.
    uint32_t dirty = 0;
    for (auto _ : state)
    {
        SetValuesStdOnce(data, map, start, block.data(), dirty);
        benchmark::DoNotOptimize(block.data());
        benchmark::DoNotOptimize(dirty);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(ShadersComputeSetValuesStd)->Name("shaders/compute_set_values/std");
} // namespace
