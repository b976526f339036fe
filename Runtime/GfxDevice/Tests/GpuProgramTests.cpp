// Which program texts a device can use, program creation's messages, program
// parameters and the value block PrepareValues lays out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
TEST(GpuProgram, UsabilityByPrefixAndRenderer)
{
    const struct
    {
        const char* text;
        GpuProgramUsability onOpenGL;
        GpuProgramUsability elsewhere;
    } cases[] = {
        {"!!GLSL\n#ifdef VERTEX", kGpuProgramUsable, kGpuProgramOtherAPI},
        {"!!ARBvp1.0 MOV", kGpuProgramUnsupported, kGpuProgramOtherAPI},
        {"3.0-!!ARBfp1.0", kGpuProgramUnsupported, kGpuProgramOtherAPI},
        {"vs_3_0 dcl", kGpuProgramOtherAPI, kGpuProgramOtherAPI},
        {"!!GLES3", kGpuProgramOtherAPI, kGpuProgramOtherAPI},
        {"metal_fs", kGpuProgramOtherAPI, kGpuProgramOtherAPI},
        {"!!error", kGpuProgramUsable, kGpuProgramUsable},
        {"", kGpuProgramUsable, kGpuProgramUsable},
        {"!!GLS", kGpuProgramUsable, kGpuProgramUsable},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.onOpenGL, CheckGpuProgramUsable(c.text, kGfxRendererOpenGL)) << c.text;
        EXPECT_EQ(c.elsewhere, CheckGpuProgramUsable(c.text, static_cast<GfxDeviceRenderer>(1))) << c.text;
        // The null device takes everything.
        EXPECT_EQ(kGpuProgramUsable, CheckGpuProgramUsable(c.text, kGfxRendererNull)) << c.text;
    }
}

TEST(GpuProgram, CreationReportsTextsNoDeviceCanUse)
{
    CreateGpuProgramOutput output;
    {
        LogCapture console(LogCapture::kConsole);
        EXPECT_EQ(nullptr, CreateGpuProgram("!!error", output));
        EXPECT_EQ(1, console.Count("Shader had programs with errors, disabling subshader"));
    }
    LogCapture log;
    EXPECT_EQ(nullptr, CreateGpuProgram("xyz", output));
    EXPECT_EQ(nullptr, CreateGpuProgram("", output));
    EXPECT_EQ(nullptr, CreateGpuProgram("0123456789ABCDEF", output));
    EXPECT_EQ(nullptr, CreateGpuProgram("vs_3_0", output));
    EXPECT_EQ(nullptr, CreateGpuProgram("agal_ps", output));
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(3u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("Failed to create a shader variant (starts with 'xyz'). You probably have precompiled "
                                                "shader asset from an old Orvik version."));
    EXPECT_NE(std::string::npos, errors[1].find("GpuProgram creation error: empty shader string"));
    EXPECT_NE(std::string::npos, errors[2].find("(starts with '0123456789')"));
}

int Name(const char* text)
{
    return Kromel::FastPropertyName(text).index;
}

template <class T> T Read(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// A device whose built-in values the lookups read, and a global sheet.
class PrepareValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        Kromel::GetSharedPassContext().properties.Clear();
    }
    void TearDown() override
    {
        Kromel::GetSharedPassContext().properties.Clear();
        SetGfxDevice(nullptr);
    }

    RecordingGfxDevice m_Device;
};

TEST_F(PrepareValuesTest, TwoVectorsAndAMatrixTakeAHundredBytesWithPatchesForWhatIsNotTheMaterials)
{
    GpuProgramParameters params;
    PropertyNamesSet names;
    // Added out of name order: preparation sorts by name index.
    const int color = Name("_PrepareColor");
    const int tint = Name("_PrepareTint");
    const int matrix = Name("_PrepareMatrix");
    ASSERT_TRUE(params.AddMatrixParam(3, kShaderParamFloat, "_PrepareMatrix", 4, 4, -1, &names));
    ASSERT_TRUE(params.AddVectorParam(2, kShaderParamFloat, 4, "_PrepareTint", -1, &names));
    ASSERT_TRUE(params.AddVectorParam(1, kShaderParamFloat, 4, "_PrepareColor", -1, &names));
    ASSERT_TRUE(params.AddVectorParam(4, kShaderParamFloat, 4, "orvik_LODFade", -1, &names));
    ASSERT_TRUE(params.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, -1, &names));
    ASSERT_TRUE(params.AddTextureParam(0, 0, "_PrepareTex", kTexDim2D, &names));
    EXPECT_EQ(16 + 16 + 68 + 16 + 16, params.GetValuesSize());
    EXPECT_EQ(0, params.GetBuiltinParams().mat[kShaderInstanceMatMVP].gpuIndex);
    // The built-in name and the instance matrix are not the program's own names.
    EXPECT_EQ(4u, names.names.size());
    EXPECT_EQ(16u + 16u + 68u + 16u, names.valueSize);

    Kromel::PropertySheet material;
    material.SetVector(color, Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    Matrix4x4f global;
    for (int i = 0; i < 16; ++i)
        global.m_Data[i] = static_cast<float>(i);
    Kromel::GetSharedPassContext().properties.SetMatrix(matrix, global);
    m_Device.SetLODFade(0.5f);

    std::vector<uint8_t> block(params.GetValuesSize() + 8, 0xCD);
    GfxPatchInfo patches;
    bool missing = false;
    uint8_t* end = params.PrepareValues(&material, Kromel::GetSharedPassContext(), block.data() + 8, block.data(), &patches, &missing);
    EXPECT_EQ(block.data() + block.size(), end);
    EXPECT_TRUE(missing);

    // Value entries in name order; the LOD fade is a built-in (kind bits), last.
    std::vector<int> order = {color, tint, matrix};
    std::sort(order.begin(), order.end());
    const uint8_t* p = block.data() + 8;
    size_t offset = 8;
    for (int name : order)
    {
        if (name == matrix)
        {
            EXPECT_EQ(16, Read<int32_t>(p));
            EXPECT_EQ(0, std::memcmp(p + 4, global.m_Data, 64));
            ASSERT_EQ(1u, patches.GetPatches(GfxPatchInfo::kPatchMatrix).size());
            EXPECT_EQ(offset + 4, patches.GetPatches(GfxPatchInfo::kPatchMatrix)[0].patchOffset);
            EXPECT_EQ(Kromel::GetSharedPassContext().properties.FindMatrix(matrix),
                      patches.GetPatches(GfxPatchInfo::kPatchMatrix)[0].source);
            p += 68;
            offset += 68;
        }
        else
        {
            const Vector4f v = Read<Vector4f>(p);
            if (name == color)
                EXPECT_EQ(3.0f, v.z);
            else
                EXPECT_EQ(0.0f, v.z);
            p += 16;
            offset += 16;
        }
    }
    EXPECT_EQ(0.5f, Read<Vector4f>(p).y);
    p += 16;

    // Vector patches: the tint (not found: no source) and the LOD fade (built-in).
    const dynamic_array<GfxPatchInfo::Patch>& vectors = patches.GetPatches(GfxPatchInfo::kPatchVector);
    ASSERT_EQ(2u, vectors.size());
    for (const GfxPatchInfo::Patch& patch : vectors)
    {
        EXPECT_NE(color, patch.name);
        if (patch.name == tint)
            EXPECT_EQ(nullptr, patch.source);
        else
            EXPECT_EQ(&m_Device.GetBuiltinParamValues().GetVectorParam(kShaderVecLODFade), patch.source);
    }
    // The texture was not found anywhere: an empty binding, no patch.
    EXPECT_EQ(0, Read<TexEnvData>(p).textureID.m_ID);
    EXPECT_EQ(0u, patches.GetTexEnvPatches().size());
    EXPECT_EQ(3u, patches.GetPatchCount());
}

TEST_F(PrepareValuesTest, TwoVectorsAndOneMatrixAreAHundredBytesBeforeTheTextures)
{
    GpuProgramParameters params;
    ASSERT_TRUE(params.AddVectorParam(0, kShaderParamFloat, 4, "_PrepareColor", -1, nullptr));
    ASSERT_TRUE(params.AddVectorParam(1, kShaderParamFloat, 2, "_PrepareTint", -1, nullptr));
    ASSERT_TRUE(params.AddMatrixParam(2, kShaderParamFloat, "_PrepareMatrix", 4, 4, -1, nullptr));
    EXPECT_EQ(100, params.GetValuesSize());
    ASSERT_TRUE(params.AddTextureParam(0, 0, "_PrepareTex", kTexDim2D, nullptr));
    std::vector<uint8_t> block(params.GetValuesSize());
    uint8_t* end = params.PrepareValues(nullptr, Kromel::GetSharedPassContext(), block.data(), block.data(), nullptr, nullptr);
    EXPECT_EQ(116, end - block.data());
}

TEST_F(PrepareValuesTest, OneColumnValuesAreAFloatAndThreeZeros)
{
    GpuProgramParameters params;
    ASSERT_TRUE(params.AddVectorParam(0, kShaderParamFloat, 1, "_PrepareGloss", -1, nullptr));
    Kromel::PropertySheet material;
    material.SetFloat(Name("_PrepareGloss"), 2.5f);
    float block[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    uint8_t* start = reinterpret_cast<uint8_t*>(block);
    EXPECT_EQ(start + 16, params.PrepareValues(&material, Kromel::GetSharedPassContext(), start, start, nullptr, nullptr));
    EXPECT_EQ(2.5f, block[0]);
    EXPECT_EQ(0.0f, block[1]);
    EXPECT_EQ(0.0f, block[3]);
}

TEST_F(PrepareValuesTest, ReadyMadeParametersAreCountedAsTheyAreWritten)
{
    // A 3-element float array and a 2x2 matrix: by rows x columns x 4 they
    // would count 12 and 16 bytes, but each is written as 68.
    GpuProgramParameters params;
    GpuProgramParameters::ValueParameter array = {Name("_PrepareArray"), 0, 3, kShaderParamFloat, 1, 1, 0};
    GpuProgramParameters::ValueParameter matrix = {Name("_PrepareSmall"), 1, 1, kShaderParamFloat, 2, 2, 1};
    GpuProgramParameters::ValueParameter vector = {Name("_PrepareVec"), 2, 1, kShaderParamFloat, 1, 3, 0};
    ASSERT_TRUE(params.AddValueParam(array));
    ASSERT_TRUE(params.AddValueParam(matrix));
    ASSERT_TRUE(params.AddValueParam(vector));
    EXPECT_EQ(68 + 68 + 16, params.GetValuesSize());
    std::vector<uint8_t> block(params.GetValuesSize());
    EXPECT_EQ(block.data() + block.size(),
              params.PrepareValues(nullptr, Kromel::GetSharedPassContext(), block.data(), block.data(), nullptr, nullptr));
    EXPECT_NE(nullptr, params.FindParam(Name("_PrepareSmall")));
    EXPECT_EQ(nullptr, params.FindParam(Name("_PrepareNothing")));
}

TEST_F(PrepareValuesTest, BadParametersAndOutOfRangeBuiltinNamesAreRefused)
{
    GpuProgramParameters params;
    LogCapture log;
    EXPECT_FALSE(params.AddVectorParam(0, kShaderParamFloat, 5, "_PrepareWide", -1, nullptr));
    EXPECT_FALSE(params.AddMatrixParam(0, kShaderParamFloat, "_PrepareBig", 5, 4, -1, nullptr));
    EXPECT_EQ(2, log.Count("", LogType_Error));
    EXPECT_EQ(0, params.GetValuesSize());

    // A name read from data with the vector kind and an index past the table.
    Kromel::PropertyLocation location;
    const Vector4f& value = Kromel::shaderprops::GetVector(nullptr, Kromel::GetSharedPassContext(), 0x40000000 | 5000, location);
    EXPECT_EQ(Kromel::kNotFoundProperty, location);
    EXPECT_EQ(0.0f, value.x);
    Kromel::shaderprops::GetMatrix(nullptr, Kromel::GetSharedPassContext(), static_cast<int>(0x80000000u | 16), location);
    EXPECT_EQ(Kromel::kNotFoundProperty, location);
    // Not found: the default slot of the dimension (none before the shader system starts).
    EXPECT_EQ(Kromel::GetDefaultTexEnv(kTexDim2D),
              Kromel::shaderprops::GetTexEnv(nullptr, Kromel::GetSharedPassContext(), -2, kTexDim2D, location));
    EXPECT_EQ(Kromel::kNotFoundProperty, location);
}

TEST_F(PrepareValuesTest, PatchableValuesFollowWhereTheyWereFound)
{
    GfxPatchInfo patches;
    Kromel::PropertySheet material;
    const int own = Name("_PatchOwn");
    const int global = Name("_PatchGlobal");
    material.SetVector(own, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    Kromel::GetSharedPassContext().properties.SetFloat(global, 6.0f);

    // x from a global property, the rest literal: one float patch at x.
    Kromel::VectorVal mixed;
    mixed.val[0].name = global;
    mixed.val[1].val = 2.0f;
    mixed.val[2].val = 3.0f;
    mixed.val[3].val = 4.0f;
    Vector4f out[3];
    patches.AddPatchableVector(mixed, out[1], out, &material, Kromel::GetSharedPassContext());
    EXPECT_EQ(6.0f, out[1].x);
    EXPECT_EQ(4.0f, out[1].w);
    ASSERT_EQ(1u, patches.GetPatches(GfxPatchInfo::kPatchFloat).size());
    EXPECT_EQ(sizeof(Vector4f), patches.GetPatches(GfxPatchInfo::kPatchFloat)[0].patchOffset);

    // The material's own vector: no patch. One found nowhere: a patch without source.
    Kromel::VectorVal ownVector;
    ownVector.name = own;
    patches.AddPatchableVector(ownVector, out[0], out, &material, Kromel::GetSharedPassContext());
    EXPECT_EQ(0u, patches.GetPatches(GfxPatchInfo::kPatchVector).size());
    Kromel::VectorVal missing;
    missing.name = Name("_PatchMissing");
    patches.AddPatchableVector(missing, out[2], out, &material, Kromel::GetSharedPassContext());
    ASSERT_EQ(1u, patches.GetPatches(GfxPatchInfo::kPatchVector).size());
    EXPECT_EQ(nullptr, patches.GetPatches(GfxPatchInfo::kPatchVector)[0].source);

    // Textures: not found gives false and no patch; a built-in one is patched.
    TexEnvData data[2];
    Vector4f scaleOffset;
    EXPECT_FALSE(
        patches.AddPatchableTexEnv(Name("_PatchNoTex"), kTexDim2D, &data[0], nullptr, data, &material, Kromel::GetSharedPassContext()));
    EXPECT_EQ(0u, patches.GetTexEnvPatches().size());
    Kromel::TexEnv& white = m_Device.GetBuiltinParamValues().GetWritableTexEnvParam(kShaderTexEnvWhite);
    white.SetTextureInfo(TextureID(11), kTexDim2D, nullptr, nullptr);
    white.SetScaleOffset(Vector2f(2.0f, 3.0f), Vector2f(0.5f, 2.0f), Vector2f(0.25f, 0.75f));
    EXPECT_TRUE(
        patches.AddPatchableTexEnv(Name("white"), kTexDim2D, &data[1], &scaleOffset, data, &material, Kromel::GetSharedPassContext()));
    ASSERT_EQ(1u, patches.GetTexEnvPatches().size());
    EXPECT_EQ(sizeof(TexEnvData), patches.GetTexEnvPatches()[0].patchOffset);
    EXPECT_EQ(1.0f, scaleOffset.x);
    EXPECT_EQ(6.0f, scaleOffset.y);
    EXPECT_EQ(0.75f, scaleOffset.w);

    patches.Reset();
    EXPECT_EQ(0u, patches.GetPatchCount());
}
} // namespace
