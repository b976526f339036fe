// GLSL programs on the OpenGL device: compilation and its warnings, the
// parameters and vertex inputs read back from GL, and the uniform cache seen
// through the counting dispatch table.
#include <gtest/gtest.h>

#include <vector>

#include "Testing/GLTestSupport.h"
#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Testing/LogCapture.h"

namespace
{
// Many tests call this only for its effect, since compiling a program needs a current GL context.
GfxDeviceGL& ProgramDevice()
{
    return UseSharedTestGLDevice();
}

int Name(const char* text)
{
    // Parameters and property sheets are keyed by this index, so a name has to go through here
    // before it can be set or looked up.
    return Kromel::FastPropertyName(text).index;
}

// One source holds both stages, and each is selected by its own define. The vertex stage uses no
// matrices, so positions are taken as clip space directly.
const char* const kColorProgram = "!!GLSL\n"
                                  "#ifdef VERTEX\n"
                                  "void main() { gl_Position = gl_Vertex; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "uniform vec4 _GlslColor;\n"
                                  "void main() { gl_FragColor = _GlslColor; }\n"
                                  "#endif\n";

// Sixteen vectors and four matrices, as the benchmark uses.
const char* const kManyUniformsProgram = "!!GLSL\n"
                                         "uniform vec4 _V[16];\n"
                                         "uniform mat4 _M0, _M1, _M2, _M3;\n"
                                         "#ifdef VERTEX\n"
                                         "void main() {\n"
                                         "  vec4 s = vec4(0.0);\n"
                                         "  for (int i = 0; i < 16; ++i) s += _V[i];\n"
                                         "  gl_Position = _M0 * _M1 * _M2 * _M3 * gl_Vertex + s;\n"
                                         "}\n"
                                         "#endif\n"
                                         "#ifdef FRAGMENT\n"
                                         "void main() { gl_FragColor = vec4(1.0); }\n"
                                         "#endif\n";

// Compiles a source on construction and owns the resulting program. Prepare turns a property sheet
// into a block of values laid out by this program's parameters, and Apply sends that block to GL.
// A block therefore belongs to the program that prepared it.
struct Program
{
    // Must stay declared before program. Members are initialised in declaration order, and
    // CreateGpuProgram fills this object while program is being initialised.
    CreateGpuProgramOutput output;
    GpuProgram* program;
    explicit Program(const char* source) : program(CreateGpuProgram(source, output)) {}
    ~Program()
    {
        if (program != nullptr)
            ORVIK_DELETE(program, kMemGfxDevice);
    }
    // The block is sized from the parameters, with 16 bytes to spare. It is returned by value, so
    // a test can keep it and apply it many times without preparing it again.
    std::vector<uint8_t> Prepare(const Kromel::PropertySheet& sheet)
    {
        GpuProgramParameters& params = *output.GetParams();
        std::vector<uint8_t> block(params.GetValuesSize() + 16);
        bool missing = false;
        params.PrepareValues(&sheet, Kromel::GetSharedPassContext(), block.data(), block.data(), nullptr, &missing);
        return block;
    }
    void Apply(const std::vector<uint8_t>& block) { program->ApplyGpuProgram(*output.GetParams(), block.data()); }
};

// Adds up the uniform uploads only. Comparing it with the total of all GL calls separates value
// uploads from other work such as binding the program.
size_t UniformCalls()
{
    size_t total = 0;
    for (GLEntryIndex entry :
         {kGLEntry_Uniform1fv, kGLEntry_Uniform2fv, kGLEntry_Uniform3fv, kGLEntry_Uniform4fv, kGLEntry_Uniform1iv, kGLEntry_Uniform2iv,
          kGLEntry_Uniform3iv, kGLEntry_Uniform4iv, kGLEntry_Uniform1i, kGLEntry_UniformMatrix4fv})
        total += GetGLCallCount(entry);
    return total;
}

TEST(GlslGpuProgram, IndexedQuadTakesItsColourFromThePreparedValues)
{
    GfxDeviceGL& device = ProgramDevice();
    Program program(kColorProgram);
    ASSERT_NE(nullptr, program.program);
    ASSERT_TRUE(program.program->IsSupported());
    ASSERT_NE(nullptr, program.output.GetParams()->FindParam(Name("_GlslColor")));
    ASSERT_NE(nullptr, program.output.GetChannelAssigns());
    // The program's vertex inputs are read back after linking. The shader uses gl_Vertex, so the
    // vertex channel must be bound to it.
    EXPECT_EQ(kShaderChannelVertex, program.output.GetChannelAssigns()->GetSourceForTarget(kVertexCompVertex));

    // The device is shared, so this test sets the viewport, depth, raster and blend states itself
    // instead of relying on what another test left.
    device.InvalidateState();
    device.SetViewport(RectT<int>(0, 0, 64, 64));
    device.SetDepthState(device.CreateDepthState(GfxDepthState()));
    GfxRasterState noCull;
    // Culling is off, so the quad's winding cannot decide whether it appears.
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);

    Kromel::PropertySheet material;
    // Magenta differs from the black clear in red and blue but not in green, so the centre probe
    // checks that the components arrive in order.
    material.SetVector(Name("_GlslColor"), Vector4f(1.0f, 0.0f, 1.0f, 1.0f));
    program.Apply(program.Prepare(material));

    // Positions only: four vertices of three floats, hence the stride of 12. The corners at -0.5
    // and 0.5 cover pixels 16 to 48, which leaves the probe at (1, 62) outside.
    const float quad[12] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    VertexBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(quad), quad, 0);
    IndexBuffer* indices = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(indices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(triangles), triangles, 0);
    VertexChannelsInfo info;
    info[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 12;
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    device.DrawBuffers(indices, &stream, 1, &range, 1, device.GetVertexDeclaration(info), *program.output.GetChannelAssigns());

    uint8_t centre[4] = {}, corner[4] = {};
    device.CaptureScreenshot(32, 32, 1, 1, centre);
    device.CaptureScreenshot(1, 62, 1, 1, corner);
    EXPECT_EQ(255, centre[0]);
    EXPECT_EQ(0, centre[1]);
    EXPECT_EQ(255, centre[2]);
    EXPECT_EQ(0, corner[0]);
    device.DeleteVertexBuffer(vertices);
    device.DeleteIndexBuffer(indices);
    device.InvalidateState();
}

TEST(GlslGpuProgram, ABrokenVertexShaderLogsOneWarning)
{
    ProgramDevice();
    LogCapture log;
    // Only the vertex stage is broken, by an undeclared name. The fragment stage is valid, so any
    // second message would come from reporting the same failure twice.
    Program program("!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = undefinedThing; }\n#endif\n"
                    "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    // A failed compile still yields an object. Callers have to ask IsSupported, because a non-null
    // pointer does not mean the program can be used.
    ASSERT_NE(nullptr, program.program);
    EXPECT_FALSE(program.program->IsSupported());
    const std::vector<std::string> warnings = log.Lines(LogType_Warning);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(0u, warnings[0].find("GLSL shader load error (stage 1 shader "));
    // Counts messages of every type, so the one warning may not be followed by an error about
    // linking.
    EXPECT_EQ(1u, log.Lines().size());
}

TEST(GlslGpuProgram, UnchangedUniformsAreNotSentAgain)
{
    ProgramDevice();
    Program program(kManyUniformsProgram);
    ASSERT_NE(nullptr, program.program);
    ASSERT_TRUE(program.program->IsSupported());
    GpuProgramParameters& params = *program.output.GetParams();
    // Array elements become parameters of their own, named by appending the index: _V[16] gives
    // _V0 to _V15.
    ASSERT_NE(nullptr, params.FindParam(Name("_V15")));
    ASSERT_NE(nullptr, params.FindParam(Name("_M3")));

    Kromel::PropertySheet sheet;
    // The first component is the index, so every vector holds a different value and one slot
    // cannot stand in for another.
    for (int i = 0; i < 16; ++i)
        sheet.SetVector(Name(("_V" + std::to_string(i)).c_str()), Vector4f(static_cast<float>(i), 1.0f, 2.0f, 3.0f));
    Matrix4x4f matrix;
    matrix.SetIdentity();
    for (const char* name : {"_M0", "_M1", "_M2", "_M3"})
        sheet.SetMatrix(Name(name), matrix);
    std::vector<uint8_t> block = program.Prepare(sheet);

    // Counting is switched on by hand and off again at the end. The checks in between are EXPECTs,
    // which do not leave the test early, so the switch-off is reached.
    SetGLDispatchCounting(true);
    ResetGLCallCounts();
    program.Apply(block);
    // A new program has sent nothing yet, so each value goes out once: 16 vectors and 4 matrices
    // make 20 calls.
    EXPECT_EQ(20u, UniformCalls());
    EXPECT_EQ(16u, GetGLCallCount(kGLEntry_Uniform4fv));
    EXPECT_EQ(4u, GetGLCallCount(kGLEntry_UniformMatrix4fv));
    ResetGLCallCounts();
    for (int i = 0; i < 10000; ++i)
        program.Apply(block);
    // The total covers every counted GL call, not just uniforms, so applying the same program
    // again must not even bind it anew.
    EXPECT_EQ(0u, GetGLCallCountTotal());

    // A changed matrix is sent alone and leaves the vectors' slots alone.
    matrix.m_Data[12] = 5.0f;
    sheet.SetMatrix(Name("_M1"), matrix);
    block = program.Prepare(sheet);
    ResetGLCallCounts();
    program.Apply(block);
    // The second application must add nothing. It shows that the cache took over the new matrix
    // when it was sent.
    program.Apply(block);
    EXPECT_EQ(1u, GetGLCallCount(kGLEntry_UniformMatrix4fv));
    EXPECT_EQ(1u, UniformCalls());
    SetGLDispatchCounting(false);
}

TEST(GlslGpuProgram, LargeArraysAreCutTo99Elements)
{
    ProgramDevice();
    LogCapture log;
    // The array is indexed by a uniform, so the compiler cannot tell which elements are used and
    // has to keep all 120.
    Program program("!!GLSL\nuniform vec4 _Big[120];\nuniform int _Index;\n"
                    "#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex + _Big[_Index]; }\n#endif\n"
                    "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    ASSERT_NE(nullptr, program.program);
    GpuProgramParameters& params = *program.output.GetParams();
    // The warning comes once for the array, not once for each of the 21 elements dropped. _Big0 to
    // _Big98 are the 99 that remain.
    EXPECT_EQ(1, log.Count("GLSL: array sizes larger than 99 not supported"));
    EXPECT_NE(nullptr, params.FindParam(Name("_Big0")));
    EXPECT_NE(nullptr, params.FindParam(Name("_Big98")));
    EXPECT_EQ(nullptr, params.FindParam(Name("_Big99")));
}

TEST(UniformCache, MatricesKeepTheirOwnSlots)
{
    // Indices 0 and 2 are vectors and 1 is a matrix, so the matrix sits between two vectors and
    // would overlap the second if both kinds shared storage.
    GpuProgramParameters params;
    params.AddVectorParam(0, kShaderParamFloat, 4, "_CacheA", -1, nullptr);
    params.AddMatrixParam(1, kShaderParamFloat, "_CacheM", 4, 4, -1, nullptr);
    params.AddVectorParam(2, kShaderParamFloat, 4, "_CacheB", -1, nullptr);
    params.MakeReady();
    UniformCache cache;
    cache.Resize(params, -1, -1);
    // Each table reaches up to its highest index plus one: vector index 2 gives 3 locations and
    // matrix index 1 gives 2. The unused entries are gaps.
    EXPECT_EQ(3u, cache.GetVectorLocations());
    EXPECT_EQ(2u, cache.GetMatrixLocations());
    const float b[4] = {1, 2, 3, 4};
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i);
    // True means the value differs from the cached one and has to be sent. The vector is stored
    // first and checked again after the matrix, so a matrix write that spilled into its slot would
    // turn the later false into true.
    EXPECT_TRUE(cache.UpdateVector(2, b, 4));
    EXPECT_TRUE(cache.UpdateMatrix(1, m));
    EXPECT_FALSE(cache.UpdateVector(2, b, 4));
    EXPECT_FALSE(cache.UpdateMatrix(1, m));
    // A fresh cache differs from any first value, zero included.
    const float zero[4] = {};
    // Were the cache simply zero-filled, a first value of zero would look unchanged and never be
    // sent.
    EXPECT_TRUE(cache.UpdateVector(0, zero, 4));
}
} // namespace
