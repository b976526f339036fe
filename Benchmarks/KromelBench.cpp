// The Kromel shader parser and the GPU program blob reader.
//
// - shaders/parse_1mb: one parse (scanner, grammar, tree, then its release)
//   of a 1 MB shader text: a subshader of passes that each hold render
//   state, a texture stage and a program with two GLSL sub-programs and
//   their parameters, as the compiled shaders of a game look. Peer
//   "memcpy": copying the same text once. Bytes per second are the text's.
// - shaders/gpu_program_blob: reading one blob of 16 keywords, 4 KB of code,
//   8 bindings, three parameter blocks of 8 parameters and 8 resources into a
//   sub-program, then releasing it. Peer "memcpy": copying the blob once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/Kromel/GpuProgramBlob.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

namespace
{
// Two inputs are built on first use and shared by the benchmarks: a shader text that repeats this
// pass inside one subshader, and a byte blob written field by field. The engine loops create and
// release their result inside the timed loop, so allocation and release count towards the time.
// The memcpy loops copy the same bytes into a buffer allocated beforehand. All four report bytes
// processed, which makes the rates comparable. An input that does not parse or load ends its
// benchmark with an error, so edits to this text must keep it valid.
const char kBenchPass[] = R"(
    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardBase" }
        ZWrite On ZTest LEqual Cull Back
        Blend SrcAlpha OneMinusSrcAlpha
        ColorMask RGB
        Stencil { Ref [_StencilRef] Comp Always Pass Replace }
        Program "vp" {
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" "SHADOWS_OFF" "LIGHTMAP_OFF" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [_Object2World]
                Vector 4 [_MainTex_ST]
                Vector 5 [_WorldSpaceLightPos0]
                "!!GLSL
#ifdef VERTEX
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_TEXCOORD1;
uniform mat4 _Object2World;
uniform vec4 _MainTex_ST;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  xlv_TEXCOORD1 = (_Object2World * vec4 (gl_Normal, 0.0)).xyz;
}
#endif
"
            }
            SubProgram "d3d9 " {
                Bind "vertex" Vertex
                Matrix 0 [glstate_matrix_mvp]
                "vs_2_0
dcl_position0 v0
dp4 oPos.x, v0, c0
"
            }
        }
        Program "fp" {
            SubProgram "opengl " {
                Vector 0 [_Color]
                SetTexture 0 [_MainTex] 2D 0
                "!!GLSL"
            }
        }
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant DOUBLE, texture * primary }
    }
)";

const std::string& BenchShaderText()
{
    static std::string s_Text;
    // An empty string means not built yet; later calls return the same text, so both sides work on
    // identical bytes.
    if (s_Text.empty())
    {
        // Leaves the braces of the shader and the subshader open, so that the passes appended
        // below land inside the subshader.
        s_Text = "Shader \"Bench/Large\" {\nProperties {\n    _MainTex (\"Base\", 2D) = \"white\" {}\n"
                 "    _Color (\"Color\", Color) = (1, 1, 1, 1)\n}\nSubShader {\n    Tags { \"RenderType\" = \"Opaque\" }\n";
        // The size is checked before each append, so the text stops at the first pass that reaches
        // 1048376 bytes and overshoots that by less than one pass.
        while (s_Text.size() < 1024 * 1024 - 200)
            s_Text += kBenchPass;
        // Closes the subshader, then adds the fallback, then closes the shader, matching the two
        // braces left open above.
        s_Text += "}\nFallback \"Diffuse\"\n}\n";
    }
    return s_Text;
}

void PushWord(std::vector<uint8_t>& out, uint32_t value)
{
    // Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PushString(std::vector<uint8_t>& out, const std::string& text)
{
    // The length goes first and neither a terminator nor padding follows: "abc" takes 4 + 3 = 7
    // bytes. Words written after a string therefore need not start at a multiple of four.
    PushWord(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

const std::vector<uint8_t>& BenchBlob()
{
    static std::vector<uint8_t> s_Blob;
    if (s_Blob.empty())
    {
        // The blob has no field names or offsets, so the order of the pushes is the format. Each
        // count is written just before its items and must change together with the loop that
        // writes them.
        std::vector<uint8_t>& b = s_Blob;
        // The last word, 16, is the number of keyword strings pushed by the next loop.
        for (uint32_t word : {Kromel::kGpuProgramBlobMagic, 1u, 2u, 3u, 4u, 16u})
            PushWord(b, word);
        for (int k = 0; k < 16; ++k)
            PushString(b, "BENCH_KEYWORD_" + std::to_string(k));
        // 7 characters of prefix and 4096 of filler make a string of 4103 bytes, after its 4-byte
        // length.
        PushString(b, "!!GLSL\n" + std::string(4096, 'x'));
        PushWord(b, 0);
        PushWord(b, 8);
        for (int i = 0; i < 8; ++i)
        {
            // Each of the 8 bindings is a pair of words; the second runs from 4 to 11.
            PushWord(b, 3);
            PushWord(b, 4 + static_cast<uint32_t>(i));
        }
        PushWord(b, 3);
        for (int block = 0; block < 3; ++block)
        {
            PushString(b, "Block" + std::to_string(block));
            PushWord(b, 256);
            PushWord(b, 8);
            for (int p = 0; p < 8; ++p)
            {
                PushString(b, "_Param" + std::to_string(block) + "_" + std::to_string(p));
                // Six words follow each parameter's name. The fourth alternates between 0 and 1,
                // and the last steps by 16, from 0 to 112.
                for (uint32_t word : {0u, 4u, 4u, static_cast<uint32_t>(p & 1), 0u, static_cast<uint32_t>(p * 16)})
                    PushWord(b, word);
            }
        }
        PushWord(b, 8);
        for (int r = 0; r < 8; ++r)
        {
            PushString(b, "_Texture" + std::to_string(r));
            PushWord(b, 0);
            PushWord(b, static_cast<uint32_t>(r));
            // Packs two values into one word, 2 in the low byte and the index from bit 8 up: index
            // 3 gives 0x302.
            PushWord(b, 2u | (static_cast<uint32_t>(r) << 8));
        }
    }
    return s_Blob;
}

void ShadersParse1MbEngine(benchmark::State& state)
{
    const std::string& text = BenchShaderText();
    for (auto _ : state)
    {
        // A new error list for each parse, so that nothing reported by one iteration carries over
        // into the next.
        ShaderErrors errors;
        Kromel::ParserShader* shader = Kromel::PreParseShader(text.data(), text.size(), kGfxRendererOpenGL, errors);
        // A returned tree is not enough: a parse that also reported errors is rejected, since its
        // time would not stand for a full parse.
        if (shader == nullptr || errors.HasErrors())
        {
            state.SkipWithError("the benchmark text did not parse");
            break;
        }
        benchmark::DoNotOptimize(shader->subShaders.size());
        // Released inside the loop, so the cost of tearing down the tree is measured and memory
        // does not grow with the iterations.
        Kromel::DestroyParsedShader(shader);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void ShadersParse1MbMemcpy(benchmark::State& state)
{
    const std::string& text = BenchShaderText();
    std::vector<char> copy(text.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void ShadersGpuProgramBlobEngine(benchmark::State& state)
{
    const std::vector<uint8_t>& blob = BenchBlob();
    for (auto _ : state)
    {
        // Takes the blob as a range whose end is one past the last byte.
        Kromel::ParserSubProgram* program = Kromel::LoadGpuProgramFromData(blob.data(), blob.data() + blob.size());
        if (program == nullptr)
        {
            state.SkipWithError("the benchmark blob did not load");
            break;
        }
        benchmark::DoNotOptimize(program->code.size());
        // Freed in each iteration, so the time covers the release as well as the read.
        ORVIK_DELETE(program, kMemShader);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(blob.size()));
}

void ShadersGpuProgramBlobMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t>& blob = BenchBlob();
    std::vector<uint8_t> copy(blob.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), blob.data(), blob.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(blob.size()));
}
} // namespace

// The parse pair is shown in milliseconds, while the blob pair below keeps the default unit of
// nanoseconds.
BENCHMARK(ShadersParse1MbEngine)->Name("shaders/parse_1mb/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(ShadersParse1MbMemcpy)->Name("shaders/parse_1mb/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(ShadersGpuProgramBlobEngine)->Name("shaders/gpu_program_blob/engine");
BENCHMARK(ShadersGpuProgramBlobMemcpy)->Name("shaders/gpu_program_blob/memcpy");
