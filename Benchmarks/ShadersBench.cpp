// Runtime shaders.
//
// - shaders/variant_lookup: choosing the variant of a program of 64 variants
//   for a keyword set already cached (the program's own cache, engine),
//   against a std::unordered_map keyed by the two keyword words (peer "std").
// - shaders/apply_pass: applying a two-stage GLSL pass on the OpenGL device
//   (Mesa's llvmpipe, headless) whose values do not change (engine:
//   Pass::ApplyPass with variant choice, prepared values, fixed state and the
//   four device states), against a plain loop of the device calls it ends in
//   (peer "naive": PrepareValues, SetShadersThreadable, the blend, depth,
//   raster and stencil states). The counter allocs_per_call is the change in
//   live blocks of every labelled allocator per call.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"

namespace
{
// Holds two pairs of benchmarks, each pair working on the same data. The lookup pair shares one
// program whose variants differ by keyword set, and steps through the sets in turn. The pass pair
// builds its shader from the source text below, warms it up before the loop, and deletes it
// afterwards. Both pass benchmarks need the OpenGL device, and are skipped with an error when it
// cannot be made or the shader does not build.
const int kVariants = 64;

// The two vectors run in parallel: sets[v] is the keyword set of variants[v]. The peer relies on
// this when it fills its map.
struct VariantData
{
    Kromel::Program* program = nullptr;
    std::vector<ShaderKeywordSet> sets;
    std::vector<Kromel::SubProgram*> variants;

    VariantData()
    {
        int keywords[8];
        for (int i = 0; i < 8; ++i)
            keywords[i] = keywords::Create(("BENCH_KEYWORD_" + std::to_string(i)).c_str());
        program = ORVIK_NEW(Kromel::Program, kMemShader)(kVariants, kShaderVertex);
        for (int v = 0; v < kVariants; ++v)
        {
            ShaderKeywordSet set;
            // Bit n of v switches keyword n on, so the 64 values of v give 64 different sets. For
            // v = 5, binary 000101, keywords 0 and 2 are enabled; v = 0 is the empty set.
            for (int bit = 0; bit < 6; ++bit)
                if ((v >> bit) & 1)
                    set.Enable(keywords[bit]);
            Kromel::SubProgram* variant = ORVIK_NEW(Kromel::SubProgram, kMemShader)("!!GLSL", nullptr);
            variant->SetKeywords(set);
            program->AddSubProgram(variant);
            sets.push_back(set);
            variants.push_back(variant);
        }
    }
};

VariantData& Variants()
{
    static VariantData s_Data;
    return s_Data;
}

void ShadersVariantLookupEngine(benchmark::State& state)
{
    VariantData& data = Variants();
    ShaderKeywordSet used;
    Kromel::ShaderSnippetResult result;
    // Looks every set up once before timing, so that the loop meets sets the program has already
    // resolved and not the slower first match.
    for (const ShaderKeywordSet& set : data.sets)
        data.program->GetMatchingSubProgram(nullptr, nullptr, set, used, result);
    size_t i = 0;
    for (auto _ : state)
    {
        Kromel::SubProgram* found = data.program->GetMatchingSubProgram(nullptr, nullptr, data.sets[i], used, result);
        benchmark::DoNotOptimize(found);
        // The mask wraps the index without a division: (63 + 1) & 63 is 0. It works because
        // kVariants is a power of two; another count would need a remainder here and in the peer.
        i = (i + 1) & (kVariants - 1);
    }
}
BENCHMARK(ShadersVariantLookupEngine)->Name("shaders/variant_lookup/engine");

// The standard library has no hash for a pair. Multiplying the second hash before the xor keeps
// two equal words from cancelling to 0, and keeps (a, b) apart from (b, a).
struct WordsHash
{
    size_t operator()(const std::pair<uint64_t, uint64_t>& key) const
    {
        return std::hash<uint64_t>()(key.first) ^ (std::hash<uint64_t>()(key.second) * 0x9E3779B97F4A7C15ull);
    }
};

void ShadersVariantLookupStd(benchmark::State& state)
{
    VariantData& data = Variants();
    std::unordered_map<std::pair<uint64_t, uint64_t>, Kromel::SubProgram*, WordsHash> map;
    std::vector<std::pair<uint64_t, uint64_t>> keys;
    for (int v = 0; v < kVariants; ++v)
    {
        // The keys are taken out before timing, so the peer pays for hashing and finding but not
        // for reading the words from the sets.
        keys.emplace_back(data.sets[v].GetWord(0), data.sets[v].GetWord(1));
        map[keys.back()] = data.variants[v];
    }
    size_t i = 0;
    for (auto _ : state)
    {
        // Each key was inserted above, so find cannot return end() and the result is dereferenced
        // without a test.
        auto found = map.find(keys[i]);
        benchmark::DoNotOptimize(found->second);
        i = (i + 1) & (kVariants - 1);
    }
}
BENCHMARK(ShadersVariantLookupStd)->Name("shaders/variant_lookup/std");

// The device is made once, and a null result is kept too, so a failed creation is not tried again.
// Callers must test for null.
GfxDeviceGL* ShaderBenchGLDevice()
{
    static GfxDeviceGL* device = CreateGLGfxDevice();
    if (device != nullptr)
    {
        // Done on every call, not just the first, so this device becomes the current one again if
        // other code has set another in between.
        SetGfxDevice(device);
        SetRealGfxDevice(device);
    }
    return device;
}

// The vertex program's text carries both stages, split by VERTEX and FRAGMENT, and the fragment
// program holds just the header. _Color and _Scale are the material values that have to be
// prepared for each apply.
const char* const kPassShader = R"(Shader "Bench/Two Stage" {
Properties { _Color ("Color", Color) = (0.2, 0.6, 0.9, 1) _Scale ("Scale", Vector) = (1, 1, 1, 1) }
SubShader { Pass {
  Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex "!!GLSL
uniform vec4 _Color;
uniform vec4 _Scale;
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * (gl_Vertex * _Scale); }
#endif
#ifdef FRAGMENT
void main () { gl_FragData[0] = _Color; }
#endif
" } }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
} }
})";

// A net count: a block allocated and freed between two readings leaves no trace in the difference.
size_t LiveBlocks()
{
    MemoryManager& manager = GetMemoryManager();
    size_t count = 0;
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        if (BaseAllocator* allocator = manager.GetAllocatorAtIndex(i))
            count += allocator->GetNumberOfAllocations();
    return count;
}

// Returns null when the source does not build. Otherwise the caller owns the shader and deletes it
// with the kMemShader label.
Kromel::IntShader* BuildPassShader()
{
    Kromel::InitKromel();
    const std::string text = kPassShader;
    Kromel::ShaderDependencyList dependencies;
    Kromel::ParserShader* parsed = nullptr;
    ShaderErrors errors;
    Kromel::IntShader* shader =
        Kromel::ParseShader(text.data(), text.size(), dependencies, false, &parsed, errors, kGfxRendererOpenGL, nullptr);
    // The parser's own tree is separate from the built shader, and is freed whether or not the
    // build succeeded.
    if (parsed != nullptr)
        Kromel::DestroyParsedShader(parsed);
    if (shader != nullptr)
        shader->PostLoad();
    return shader;
}

void ShadersApplyPassEngine(benchmark::State& state)
{
    GfxDeviceGL* device = ShaderBenchGLDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    Kromel::IntShader* shader = BuildPassShader();
    if (shader == nullptr)
    {
        state.SkipWithError("the shader did not build");
        return;
    }
    Kromel::Pass* pass = shader->GetSubShader(0).GetPass(0);
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    const Kromel::PropertySheet* sheet = shader->GetDefaultProperties();
    // One apply before the count is taken, so that work done just the first time enters neither
    // the timing nor allocs_per_call.
    pass->ApplyPass(0, sheet, context, nullptr, 0);
    const size_t before = LiveBlocks();
    for (auto _ : state)
        benchmark::DoNotOptimize(pass->ApplyPass(0, sheet, context, nullptr, 0));
    // Both counts become doubles before the subtraction, because size_t would wrap if blocks had
    // been freed: 10 before and 8 after must give -2. The test avoids dividing by zero iterations.
    state.counters["allocs_per_call"] =
        state.iterations() > 0 ? (static_cast<double>(LiveBlocks()) - static_cast<double>(before)) / state.iterations() : 0.0;
    ORVIK_DELETE(shader, kMemShader);
    // The pass applied last has just been deleted with its shader, so the device must not go on
    // treating its state as current.
    device->InvalidateState();
}
BENCHMARK(ShadersApplyPassEngine)->Name("shaders/apply_pass/engine");

void ShadersApplyPassNaive(benchmark::State& state)
{
    GfxDeviceGL* device = ShaderBenchGLDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    Kromel::IntShader* shader = BuildPassShader();
    if (shader == nullptr)
    {
        state.SkipWithError("the shader did not build");
        return;
    }
    Kromel::Pass* pass = shader->GetSubShader(0).GetPass(0);
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    const Kromel::PropertySheet* sheet = shader->GetDefaultProperties();
    // The same programs and states the pass resolves to, looked up once.
    Kromel::SubProgram* chosen[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (Kromel::Program* program = pass->GetState().programs[stage])
        {
            // Each stage of this shader has a single variant, so index 0 is the one keyword
            // matching would choose. Stages without a program stay null and are passed over in the
            // loop.
            chosen[stage] = program->GetVariant(0);
            chosen[stage]->EnsureCompiled();
            chosen[stage]->GetParams().MakeReady();
        }
    const Kromel::ShaderState::DeviceStates* states = pass->GetState().FindDeviceStates(0);
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    // One row per stage, 16-byte aligned since 512 is a multiple of 16. A row must be large enough
    // for all the prepared values of its stage.
    alignas(16) uint8_t block[kShaderTypeCount][512];
    for (auto _ : state)
    {
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            if (chosen[stage] == nullptr)
                continue;
            GpuProgramParameters& table = chosen[stage]->GetParams();
            programs[stage] = chosen[stage]->GetGpuProgram();
            params[stage] = &table;
            table.PrepareValues(sheet, context, block[stage], block[stage], nullptr, nullptr);
            buffers[stage] = block[stage];
        }
        // Comes after the stage loop because it takes all stages at once. The rows of block must
        // stay alive and unchanged until it returns.
        device->SetShadersThreadable(programs, params, buffers);
        device->SetBlendState(states->blend, 0.0f);
        device->SetDepthState(states->depth);
        device->SetRasterState(states->raster);
        device->SetStencilState(states->stencil, 0);
    }
    ORVIK_DELETE(shader, kMemShader);
    device->InvalidateState();
}
BENCHMARK(ShadersApplyPassNaive)->Name("shaders/apply_pass/naive");
} // namespace
