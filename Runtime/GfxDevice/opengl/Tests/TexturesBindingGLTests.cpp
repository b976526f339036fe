// Texture units, program binding and the per-draw values of the OpenGL
// device, against Mesa through EGL, with GL calls counted.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "Testing/GLTestSupport.h"
#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Testing/LogCapture.h"

namespace
{
// The tests share one device, so the caches and GL state an earlier test left are still there.
// Tests that count calls or read state back call InvalidateState first; otherwise a binding
// remembered from before could hide a call or add one.
GfxDeviceGL& BindingDevice()
{
    return UseSharedTestGLDevice();
}

// A texture ID with a GL name (2D, bilinear, clamped).
TextureID MakeTexture(GfxDeviceGL& device)
{
    TextureID id = device.CreateTextureID();
    // No pixels are uploaded here. Setting the parameters is what gives the ID its GL name, which
    // a later QueryNativeTexture relies on; an ID straight from CreateTextureID has none.
    device.SetTextureParams(id, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, kTexColorSpaceLinear);
    return id;
}

// Asks GL itself about the texture bound to the active unit, so the caller must have just set its
// texture on that unit. The start value -1 is no compare mode, so a query that writes nothing
// cannot pass for GL_NONE, which is 0.
GLint CompareMode()
{
    GLint mode = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, &mode);
    return mode;
}

// Owns a compiled program together with its parameters and a value buffer, so a test can bind it
// without a shader or material. Bind hands the device pointers into this object, so the object has
// to outlive the binding; the destructor ends the binding itself.
struct BoundProgram
{
    CreateGpuProgramOutput output;
    // Must stay declared after output: members are initialised in declaration order, and
    // CreateGpuProgram fills output while program is being initialised.
    GpuProgram* program;
    std::vector<uint8_t> values;
    explicit BoundProgram(const char* source) : program(CreateGpuProgram(source, output))
    {
        // The 16 extra bytes keep the vector non-empty, so data() points at real storage even for
        // a program whose values take no space.
        values.resize(output.GetParams()->GetValuesSize() + 16);
        // An empty sheet stands in for a material. Tests that need particular values set them
        // after binding, through a property block or the world matrix.
        Kromel::PropertySheet sheet;
        bool missing = false;
        output.GetParams()->PrepareValues(&sheet, Kromel::GetSharedPassContext(), values.data(), values.data(), nullptr, &missing);
    }
    // Binds null for all stages before deleting, because the device would otherwise still point at
    // the program, at the parameters in output and at values, all of which go away with this
    // object.
    ~BoundProgram()
    {
        GpuProgram* none[kShaderTypeCount] = {};
        const GpuProgramParameters* noParams[kShaderTypeCount] = {};
        const uint8_t* noValues[kShaderTypeCount] = {};
        GetRealGfxDeviceGL().SetShadersThreadable(none, noParams, noValues);
        ORVIK_DELETE(program, kMemGfxDevice);
    }
    void Bind(GfxDeviceGL& device)
    {
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        // One entry is enough: the GLSL source holds both stages in a single linked program, so
        // the vertex slot stands for the whole of it.
        programs[kShaderVertex] = program;
        params[kShaderVertex] = output.GetParams();
        buffers[kShaderVertex] = values.data();
        // As the render thread calls it: through the threadable interface.
        GfxThreadableDevice& threadable = device;
        threadable.SetShadersThreadable(programs, params, buffers);
    }
};

// The vertex stage applies nothing but _Object2World, so vertex positions are clip-space positions
// moved by that matrix. The constant green output lets a test tell from one channel whether a
// pixel was covered.
const char* const kWorldProgram = "!!GLSL\n"
                                  "uniform mat4 _Object2World;\n"
                                  "#ifdef VERTEX\n"
                                  "void main() { gl_Position = _Object2World * gl_Vertex; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n"
                                  "#endif\n";

TEST(TexturesBindingGL, SameTextureOnTheSameUnitBindsOnce)
{
    GfxDeviceGL& device = BindingDevice();
    device.InvalidateState();
    const TextureID texture = MakeTexture(device);
    device.SetTexture(kShaderFragment, 1, 1, texture, kTexDim2D, INFINITY);
    // Counting starts after the first SetTexture, whose bind is expected. The repeat has to be
    // answered from what the device remembers of the unit, without even a glActiveTexture.
    GLCallCountingScope counting;
    device.SetTexture(kShaderFragment, 1, 1, texture, kTexDim2D, INFINITY);
    EXPECT_EQ(0u, GetGLCallCountTotal());
    device.DeleteTexture(texture);
}

TEST(TexturesBindingGL, DepthCompareBiasValues)
{
    GfxDeviceGL& device = BindingDevice();
    device.InvalidateState();
    const TextureID texture = MakeTexture(device);
    // The texture and unit stay the same through all three calls and only the last argument
    // changes: 1337 and infinity turn depth comparison on, -1337 turns it off. A device that
    // skipped the call because the texture is already bound would fail the last check.
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 1337.0f);
    EXPECT_EQ(GL_COMPARE_R_TO_TEXTURE_ARB, CompareMode());
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    EXPECT_EQ(GL_COMPARE_R_TO_TEXTURE_ARB, CompareMode());
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, -1337.0f);
    EXPECT_EQ(GL_NONE, CompareMode());
    device.DeleteTexture(texture);
}

TEST(TexturesBindingGL, DeletedTextureMakesItsUnitsRebind)
{
    GfxDeviceGL& device = BindingDevice();
    device.InvalidateState();
    const TextureID first = MakeTexture(device);
    // The name has to be read before the deletion, since the map answers 0 for the ID afterwards.
    const GLuint firstName = static_cast<GLuint>(TextureIdMap::QueryNativeTexture(first));
    device.SetTexture(kShaderFragment, 2, 2, first, kTexDim2D, INFINITY);
    // Two units hold the texture, so forgetting it on just one of them would show as a missing
    // bind further down.
    device.SetTexture(kShaderFragment, 3, 3, first, kTexDim2D, INFINITY);
    device.DeleteTexture(first);
    EXPECT_EQ(0, TextureIdMap::QueryNativeTexture(first));

    // A texture registered under the freed name (GL may hand it out again):
    // the units must not take it for the texture they had.
    const TextureID second = device.CreateTextureID();
    // Registering the old name by hand makes the reuse certain, whatever name GL would give next.
    // If the units still remembered firstName, both calls below would look redundant and the bind
    // count would be 0 instead of 2.
    TextureIdMap::UpdateTexture(second, static_cast<intptr_t>(firstName));
    GLCallCountingScope counting;
    device.SetTexture(kShaderFragment, 2, 2, second, kTexDim2D, INFINITY);
    device.SetTexture(kShaderFragment, 3, 3, second, kTexDim2D, INFINITY);
    EXPECT_EQ(2u, GetGLCallCount(kGLEntry_BindTexture));
    device.DeleteTexture(second);
}

TEST(TexturesBindingGL, UnitsOutsideTheTableBindNothing)
{
    GfxDeviceGL& device = BindingDevice();
    device.InvalidateState();
    const TextureID texture = MakeTexture(device);
    LogCapture log;
    GLCallCountingScope counting;
    // The first call has a bad unit with a valid dimension, the second a good unit with a
    // dimension value the device does not know. They are separate so that each check is exercised
    // alone.
    device.SetTexture(kShaderFragment, 32, 0, texture, kTexDim2D, INFINITY);
    device.SetTexture(kShaderFragment, 0, 0, texture, static_cast<TextureDimension>(9), INFINITY);
    EXPECT_EQ(0u, GetGLCallCountTotal());
    // One error per call: neither refusal may be silent or logged twice.
    EXPECT_EQ(2u, log.Lines(LogType_Error).size());
    device.DeleteTexture(texture);
}

// A texture without a GL texture (the null record, one never uploaded) on a
// unit leaves no earlier texture showing there: the unit reads GL's default
// texture, and a second such binding costs nothing.
TEST(TexturesBindingGL, ATextureWithoutAGLTextureUnbindsTheUnitOnce)
{
    GfxDeviceGL& device = BindingDevice();
    device.InvalidateState();
    const TextureID texture = MakeTexture(device);
    for (const TextureID none : {TextureID(), device.CreateTextureID()})
    {
        // Puts a real texture on the unit in each pass, so there is something to unbind whichever
        // kind of nameless ID comes next.
        device.SetTexture(kShaderFragment, 2, 2, texture, kTexDim2D, INFINITY);
        GLCallCountingScope counting;
        device.SetTexture(kShaderFragment, 2, 2, none, kTexDim2D, INFINITY);
        EXPECT_EQ(1u, GetGLCallCount(kGLEntry_BindTexture));
        // GL_TEXTURE_BINDING_2D is answered for the active unit, so unit 2 is selected before the
        // query. The expected 0 is the name of GL's default texture.
        glActiveTexture(GL_TEXTURE2);
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(0, bound);
        device.SetTexture(kShaderFragment, 2, 2, none, kTexDim2D, INFINITY);
        // The count runs on from the start of the scope, so a total still at 1 means the second
        // call sent no bind.
        EXPECT_EQ(1u, GetGLCallCount(kGLEntry_BindTexture));
        // glActiveTexture was called here without going through the device, so its remembered
        // state is dropped before the next pass.
        device.InvalidateState();
    }
    device.DeleteTexture(texture);
}

TEST(TexturesBindingGL, UnbindingClearsTheFixedFunctionUnitsOnce)
{
    GfxDeviceGL& device = BindingDevice();
    device.InvalidateState();
    GLCallCountingScope counting;
    // After InvalidateState the device cannot assume that any unit is already clear, so this first
    // call has to do the work. The second one, counted from zero, may rely on it.
    device.UnbindObjects();
    // Units past the fixed-function ones have no targets to disable.
    EXPECT_LT(GetGLCallCount(kGLEntry_ActiveTexture), static_cast<size_t>(gGraphicsCaps.maxTexUnits));
    ResetGLCallCounts();
    device.UnbindObjects();
    EXPECT_EQ(0u, GetGLCallCount(kGLEntry_Disable));
    EXPECT_EQ(0u, GetGLCallCount(kGLEntry_ActiveTexture));
}

TEST(TexturesBindingGL, ProgramInUseIsActiveForEveryStageAndUnbinds)
{
    GfxDeviceGL& device = BindingDevice();
    device.InvalidateState();
    {
        BoundProgram program(kWorldProgram);
        // An ASSERT returns from the test at once, but the BoundProgram is a local object, so its
        // destructor still unbinds and deletes the program.
        ASSERT_TRUE(program.program->IsSupported());
        program.Bind(device);
        // Bind filled the vertex slot alone, yet all stages have to report active, because a
        // linked GLSL program serves them all.
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            EXPECT_TRUE(device.IsShaderActive(static_cast<ShaderType>(stage))) << stage;
        // The device must answer with the indices of this very program; the location of the world
        // matrix is compared as a sample of them.
        EXPECT_EQ(program.output.GetParams()->GetBuiltinParams().mat[kShaderInstanceMatM].gpuIndex,
                  device.GetBuiltinParamIndices(kShaderVertex).mat[kShaderInstanceMatM].gpuIndex);
        device.UnbindObjects();
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            EXPECT_FALSE(device.IsShaderActive(static_cast<ShaderType>(stage))) << stage;
        GLint current = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(0, current);
    }
}

TEST(TexturesBindingGL, DrawsUploadTheWorldMatrixOnlyWhenItChanges)
{
    GfxDeviceGL& device = BindingDevice();
    device.InvalidateState();
    device.SetViewport(RectT<int>(0, 0, 64, 64));
    GfxRasterState noCull;
    // With culling off, the winding of the two triangles cannot decide whether the quad shows up.
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));
    device.SetDepthState(device.CreateDepthState(GfxDepthState()));
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);

    BoundProgram program(kWorldProgram);
    ASSERT_TRUE(program.program->IsSupported());
    // A negative index would mean that the program has no world matrix uniform. The later check
    // for zero uploads would then pass without proving anything.
    ASSERT_GE(program.output.GetParams()->GetBuiltinParams().mat[kShaderInstanceMatM].gpuIndex, 0);
    program.Bind(device);
    Matrix4x4f right;
    // Moves the quad from x -0.25..0.25 to 0.25..0.75 in clip space. In the 64 pixel viewport that
    // is (0.25 + 1) * 32 = 40 up to 56, while y stays at 24 to 40.
    right.SetTranslate(Vector3f(0.5f, 0.0f, 0.0f));
    device.SetWorldMatrix(right);

    const float quad[12] = {-0.25f, -0.25f, 0, 0.25f, -0.25f, 0, 0.25f, 0.25f, 0, -0.25f, 0.25f, 0};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    VertexBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(quad), quad, 0);
    IndexBuffer* indices = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(indices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(triangles), triangles, 0);
    VertexChannelsInfo info;
    info[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
    VertexStreamSource stream;
    stream.buffer = vertices;
    // Three 4-byte floats per vertex, matching the single position channel at offset 0 of stream
    // 0.
    stream.stride = 12;
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    device.DrawBuffers(indices, &stream, 1, &range, 1, device.GetVertexDeclaration(info), *program.output.GetChannelAssigns());
    {
        GLCallCountingScope counting;
        // The first draw already sent the matrix. Nothing changed since, so an identical draw must
        // not send it again.
        device.DrawBuffers(indices, &stream, 1, &range, 1, device.GetVertexDeclaration(info), *program.output.GetChannelAssigns());
        EXPECT_EQ(0u, GetGLCallCount(kGLEntry_UniformMatrix4fv));
    }

    uint8_t moved[4] = {}, centre[4] = {};
    // Pixel (48, 32) lies inside the moved quad and (32, 32) outside it. Had the matrix been left
    // out, the quad would cover 24 to 40 and the centre would be green instead. Index 1 is the
    // green channel.
    device.CaptureScreenshot(48, 32, 1, 1, moved);
    device.CaptureScreenshot(32, 32, 1, 1, centre);
    EXPECT_EQ(255, moved[1]);
    EXPECT_EQ(0, centre[1]);
    device.DeleteVertexBuffer(vertices);
    device.DeleteIndexBuffer(indices);
}

TEST(TexturesBindingGL, FixedFunctionDrawSendsHalfTheVertexLightColour)
{
    GfxDeviceGL& device = BindingDevice();
    device.InvalidateState();
    GfxVertexLight light = {};
    light.type = kLightDirectional;
    light.position = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    light.color = Vector4f(0.5f, 1.0f, 0.25f, 1.0f);
    device.SetLight(1, light);
    // Stands in for a draw: the light is looked at in GL only after this call, so SetLight is free
    // to just record it.
    device.BeforeDrawCall();
    float diffuse[4] = {}, specular[4] = {};
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glGetLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    // Half of (0.5, 1, 0.25, 1), alpha included. The same colour is expected for the diffuse and
    // the specular term.
    const float expected[4] = {0.25f, 0.5f, 0.125f, 0.5f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(expected[i], diffuse[i]) << i;
        EXPECT_FLOAT_EQ(expected[i], specular[i]) << i;
    }
    GLCallCountingScope counting;
    device.BeforeDrawCall();
    EXPECT_EQ(0u, GetGLCallCount(kGLEntry_Lightfv));
}
// Has one uniform of each kind a property block can override: vector, matrix, float and texture.
// All four are used in the code, because a linker may drop an unused uniform and its location
// would then be -1.
const char* const kOverridesProgram = "!!GLSL\n"
                                      "uniform vec4 _Tint;\n"
                                      "uniform mat4 _Xform;\n"
                                      "uniform float _Scale;\n"
                                      "uniform sampler2D _Detail;\n"
                                      "#ifdef VERTEX\n"
                                      "void main() { gl_Position = _Xform * gl_Vertex * _Scale; }\n"
                                      "#endif\n"
                                      "#ifdef FRAGMENT\n"
                                      "void main() { gl_FragColor = _Tint * texture2D(_Detail, vec2(0.5)); }\n"
                                      "#endif\n";

// Reads the uniform back from GL, not from any copy the device keeps. The buffer holds 16 floats
// because glGetUniformfv writes as many as the uniform has, up to a mat4 here; the result is then
// cut to count. Floats never written stay -1.
std::vector<float> UniformValues(GLuint program, const char* name, int count)
{
    std::vector<float> values(16, -1.0f);
    glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
    values.resize(count);
    return values;
}

// Sums the calls that carry a property's value: float, vector and matrix uploads and texture
// binds. Other calls, such as glActiveTexture, are left out.
size_t ProgramUploadCalls()
{
    return GetGLCallCount(kGLEntry_Uniform1fv) + GetGLCallCount(kGLEntry_Uniform4fv) + GetGLCallCount(kGLEntry_UniformMatrix4fv) +
           GetGLCallCount(kGLEntry_BindTexture);
}

TEST(TexturesBindingGL, PropertyBlockOverridesWhatTheProgramReadsByNameAndKind)
{
    GfxDeviceGL& device = BindingDevice();
    device.InvalidateState();
    const TextureID texture = MakeTexture(device);
    BoundProgram program(kOverridesProgram);
    ASSERT_TRUE(program.program->IsSupported());
    const GLuint name = static_cast<GlslGpuProgram*>(program.program)->GetProgramName();
    // Looks up the sampler's record by name, because the texture unit it was given is stored there
    // and is needed for the check on the binding.
    const GpuProgramParameters::TextureParameter* detail = nullptr;
    for (const GpuProgramParameters::TextureParameter& t : program.output.GetParams()->GetTextureParams())
        if (t.m_Name == Kromel::FastPropertyName("_Detail").index)
            detail = &t;
    ASSERT_NE(nullptr, detail);
    program.Bind(device);

    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Element 12 is the x translation of the column-major matrix. It sets the matrix apart from a
    // plain identity that might already be in the uniform.
    matrix.m_Data[12] = 0.25f;
    MaterialPropertyBlock block;
    block.AddPropertyVector(Kromel::FastPropertyName("_Tint"), Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    block.AddPropertyMatrix(Kromel::FastPropertyName("_Xform"), matrix);
    block.AddPropertyFloat(Kromel::FastPropertyName("_Scale"), 2.0f);
    block.AddPropertyTexture(Kromel::FastPropertyName("_Detail"), kTexDim2D, texture);
    // Skipped: a name the program lacks, and records of the other kind.
    block.AddPropertyVector(Kromel::FastPropertyName("_NotInTheProgram"), Vector4f(9.0f, 9.0f, 9.0f, 9.0f));
    // These two names do exist in the program, but with the other kind. They come after the
    // correct records, so applying them in order would overwrite the values checked below.
    block.AddPropertyMatrix(Kromel::FastPropertyName("_Tint"), matrix);
    block.AddPropertyVector(Kromel::FastPropertyName("_Xform"), Vector4f(9.0f, 9.0f, 9.0f, 9.0f));
    device.SetMaterialProperties(block);

    EXPECT_EQ(std::vector<float>({0.1f, 0.2f, 0.3f, 0.4f}), UniformValues(name, "_Tint", 4));
    EXPECT_EQ(std::vector<float>(matrix.GetPtr(), matrix.GetPtr() + 16), UniformValues(name, "_Xform", 16));
    EXPECT_EQ(std::vector<float>({2.0f}), UniformValues(name, "_Scale", 1));
    // The top byte of m_Index is the texture unit: 0x02000000, for example, shifts down to unit 2.
    const int unit = detail->m_Index >> 24;
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLint>(TextureIdMap::QueryNativeTexture(texture)), bound);
    // The checks changed the active unit without the device knowing. State is dropped, and the
    // program and block are set once more, so the counted call starts from caches that agree with
    // GL.
    device.InvalidateState();
    program.Bind(device);
    device.SetMaterialProperties(block);

    // The same block again sends nothing.
    GLCallCountingScope counting;
    device.SetMaterialProperties(block);
    EXPECT_EQ(0u, GetGLCallCountTotal());
    device.DeleteTexture(texture);
}

TEST(TexturesBindingGL, PropertyBlocksWithoutAProgramOrWithRecordsOutsideTheValuesSendNothing)
{
    GfxDeviceGL& device = BindingDevice();
    device.InvalidateState();
    MaterialPropertyBlock block;
    block.AddPropertyVector(Kromel::FastPropertyName("_Tint"), Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    {
        GLCallCountingScope counting;
        // With no program in use there is nothing to look _Tint up in, so the block must pass
        // without a single GL call.
        device.SetMaterialProperties(block);
        EXPECT_EQ(0u, GetGLCallCountTotal());
    }

    BoundProgram program(kOverridesProgram);
    ASSERT_TRUE(program.program->IsSupported());
    program.Bind(device);
    const int tint = Kromel::FastPropertyName("_Tint").index;
    const int xform = Kromel::FastPropertyName("_Xform").index;
    // Offsets and sizes as a command stream might carry them from bad data.
    MaterialPropertyBlock::Property records[] = {
        {tint, 1, 4, 0, 0, 1, 2},         // runs past the four floats
        {tint, 1, 4, 0, 0, 1, -1},        // before them
        {xform, 4, 4, 0, 0, 1, 0},        // sixteen floats wanted
        {tint, 1, 4, 0, 0, -1, 0},        // a negative count
        {tint, 1, 4, 0, 0, 0x40000000, 0} // a count whose float total overflows 32 bits
    };
    float values[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // Built from raw records, since the Add methods would lay them out consistently. The last two
    // fields are a count and a start in floats. The first record needs 2 + 4 = 6 of 4 floats; in
    // the last, 0x40000000 * 4 is 2^32, which wraps to 0 in 32 bits and would pass a check done in
    // that width.
    MaterialPropertyBlock bad(records, sizeof(records) / sizeof(records[0]), values, 4);
    GLCallCountingScope counting;
    device.SetMaterialProperties(bad);
    EXPECT_EQ(0u, ProgramUploadCalls());
}

TEST(TexturesBindingGL, DestroyingTheVariantInUseForgetsItsProgram)
{
    GfxDeviceGL& device = BindingDevice();
    device.InvalidateState();
    Kromel::SubProgram* inUse = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kOverridesProgram, nullptr);
    Kromel::SubProgram* other = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kWorldProgram, nullptr);
    for (Kromel::SubProgram* sub : {inUse, other})
    {
        sub->EnsureCompiled();
        ASSERT_NE(nullptr, sub->GetGpuProgram());
        // Once compiled, the variant no longer keeps its source text.
        EXPECT_TRUE(sub->GetSource().empty());
    }
    ASSERT_NE(nullptr, inUse->GetParams().FindParam(Kromel::FastPropertyName("_Tint").index));
    // Kept as a plain number, because the program object it comes from is gone after
    // DestroySubProgram while GL can still be asked about the name.
    const GLuint name = static_cast<GlslGpuProgram*>(inUse->GetGpuProgram())->GetProgramName();

    std::vector<uint8_t> values(inUse->GetParams().GetValuesSize() + 16);
    Kromel::PropertySheet sheet;
    bool missing = false;
    inUse->GetParams().PrepareValues(&sheet, Kromel::GetSharedPassContext(), values.data(), values.data(), nullptr, &missing);
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    // Set up by hand as in BoundProgram::Bind, since here the SubProgram owns both the program and
    // its parameters and DestroySubProgram is to free them.
    programs[kShaderVertex] = inUse->GetGpuProgram();
    params[kShaderVertex] = &inUse->GetParams();
    buffers[kShaderVertex] = values.data();
    GfxThreadableDevice& threadable = device;
    threadable.SetShadersThreadable(programs, params, buffers);
    ASSERT_EQ(static_cast<GlslGpuProgram*>(inUse->GetGpuProgram()), device.GetCurrentProgramGL());

    // Another variant goes without touching the program in use.
    device.DestroySubProgram(other);
    EXPECT_EQ(static_cast<GlslGpuProgram*>(inUse->GetGpuProgram()), device.GetCurrentProgramGL());

    // Remembers the address alone. After the destruction it is compared but never read through, as
    // the parameters behind it no longer exist.
    const BuiltinShaderParamIndices* inUseIndices = &inUse->GetParams().GetBuiltinParams();
    ASSERT_EQ(inUseIndices, &device.GetBuiltinParamIndices(kShaderVertex));
    device.DestroySubProgram(inUse);
    EXPECT_EQ(nullptr, device.GetCurrentProgramGL());
    // The stage no longer points into the freed parameters.
    EXPECT_NE(inUseIndices, &device.GetBuiltinParamIndices(kShaderVertex));
    GLint deleting = GL_FALSE;
    glGetProgramiv(name, GL_DELETE_STATUS, &deleting);
    // GL only marks a program for deletion while it is current, so the name is still valid here
    // with its delete status set. It disappears once UnbindObjects makes another program current,
    // which glIsProgram confirms below.
    EXPECT_EQ(GL_TRUE, deleting);
    MaterialPropertyBlock block;
    block.AddPropertyVector(Kromel::FastPropertyName("_Tint"), Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    {
        GLCallCountingScope counting;
        // GL still has the flagged program current, so an upload would reach it. The device must
        // send none, neither for the block nor for its own per-draw matrices.
        device.SetMaterialProperties(block);
        device.BeforeDrawCall();
        EXPECT_EQ(0u, GetGLCallCount(kGLEntry_Uniform4fv) + GetGLCallCount(kGLEntry_UniformMatrix4fv));
    }
    device.UnbindObjects();
    EXPECT_EQ(GL_FALSE, glIsProgram(name));
    device.DestroySubProgram(nullptr);
}

TEST(TexturesBindingGL, DeviceCreatedOnTheRenderThreadMakesTheMainContextCurrentThere)
{
    GfxDeviceGL& device = BindingDevice();
    void* main = GetMainGraphicsContext()->context;
    // A context can be current on one thread at a time, so this thread has to let go of it before
    // the render thread can take it.
    ASSERT_TRUE(SetCurrentPlatformContextGL(nullptr));
    void* onThread = nullptr;
    std::thread renderThread(
        [&]
        {
            GfxThreadableDevice& threadable = device;
            threadable.OnDeviceCreated(true);
            // Noted before the thread releases the context again, which it must do for this thread
            // to get it back. The join makes the value visible here, where it is compared.
            onThread = GetCurrentPlatformContextGL();
            SetCurrentPlatformContextGL(nullptr);
        });
    renderThread.join();
    EXPECT_EQ(main, onThread);
    EXPECT_TRUE(ActivateMasterContextGL());
}
} // namespace
