// Which program texts a device can use, program creation's messages, program
// parameters and the value block PrepareValues lays out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
TEST(GpuProgram, UsabilityByPrefixAndRenderer)
{
    const struct
    {
        // The table pairs each text with two answers. A text without a known prefix, such as
        // "!!GLS", which stops one letter short of "!!GLSL", still counts as usable here;
        // CreateGpuProgram is where such texts are refused.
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
        // Renderer 1 represents the devices that are neither OpenGL nor null. For them, the OpenGL
        // texts turn from usable or unsupported into texts of another API.
        EXPECT_EQ(c.elsewhere, CheckGpuProgramUsable(c.text, static_cast<GfxDeviceRenderer>(1))) << c.text;
        // The null device takes everything.
        EXPECT_EQ(kGpuProgramUsable, CheckGpuProgramUsable(c.text, kGfxRendererNull)) << c.text;
    }
}

TEST(GpuProgram, CreationReportsTextsNoDeviceCanUse)
{
    CreateGpuProgramOutput output;
    {
        // Kept in a block of its own, so this console capture has ended before the one that
        // collects the errors below begins.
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
    // Five calls give three errors: "vs_3_0" and "agal_ps" are refused without one. This has to be
    // an ASSERT, because the lines below index into the list.
    ASSERT_EQ(3u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("Failed to create a shader variant (starts with 'xyz'). You probably have precompiled "
                                                "shader asset from an old Orvik version."));
    EXPECT_NE(std::string::npos, errors[1].find("GpuProgram creation error: empty shader string"));
    // The message quotes at most the first ten characters of the text, so the letters after the 9
    // are missing, while a short text such as "xyz" appears whole.
    EXPECT_NE(std::string::npos, errors[2].find("(starts with '0123456789')"));
}

// Gives the index under which a property name is known. The same text gives the same index each
// time, so a test can fill a sheet and search patches with it. For a built-in name the index
// carries kind bits, which makes it differ from ordinary ones.
int Name(const char* text)
{
    return Kromel::FastPropertyName(text).index;
}

// Copies the bytes out instead of casting the pointer, since entries are packed one after another
// and need not sit at an address aligned for T.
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
    // The device must be installed before any lookup, because built-in values are read from the
    // current device. The global sheet is shared by the whole process and is emptied here so that
    // no earlier test supplies a value.
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        Kromel::GetSharedPassContext().properties.Clear();
    }
    void TearDown() override
    {
        // Clears what the test put into the shared sheet and takes the device out of the global
        // pointer while m_Device still exists.
        Kromel::GetSharedPassContext().properties.Clear();
        SetGfxDevice(nullptr);
    }

    RecordingGfxDevice m_Device;
};

// Covers the four places a value can come from in a single block: the material, the global sheet,
// the device's built-ins and nowhere. Only a value that the material does not supply needs a
// patch.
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
    // Tint and colour take 16 bytes each, the matrix 68, the LOD fade 16 and the texture 16, 132
    // in all. The glstate_matrix_mvp parameter adds nothing: it goes to the built-in parameters,
    // where its index 0 is found.
    EXPECT_EQ(16 + 16 + 68 + 16 + 16, params.GetValuesSize());
    EXPECT_EQ(0, params.GetBuiltinParams().mat[kShaderInstanceMatMVP].gpuIndex);
    // The built-in name and the instance matrix are not the program's own names.
    EXPECT_EQ(4u, names.names.size());
    EXPECT_EQ(16u + 16u + 68u + 16u, names.valueSize);

    Kromel::PropertySheet material;
    // The colour is the one value the material holds. The matrix is put into the global sheet
    // below, and the tint and the texture are held nowhere.
    material.SetVector(color, Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    Matrix4x4f global;
    for (int i = 0; i < 16; ++i)
        global.m_Data[i] = static_cast<float>(i);
    Kromel::GetSharedPassContext().properties.SetMatrix(matrix, global);
    m_Device.SetLODFade(0.5f);

    // The 8 spare bytes in front separate the start of the values from the base that patch offsets
    // are measured from, so mixing up the two pointers gives offsets that are wrong by 8. The 0xCD
    // filling makes unwritten bytes stand out.
    std::vector<uint8_t> block(params.GetValuesSize() + 8, 0xCD);
    GfxPatchInfo patches;
    bool missing = false;
    uint8_t* end = params.PrepareValues(&material, Kromel::GetSharedPassContext(), block.data() + 8, block.data(), &patches, &missing);
    EXPECT_EQ(block.data() + block.size(), end);
    // Reported because this program reads names that are found nowhere, the tint and the texture.
    EXPECT_TRUE(missing);

    // Value entries in name order; the LOD fade is a built-in (kind bits), last.
    std::vector<int> order = {color, tint, matrix};
    // The indices depend on which name was seen first in the process, so the expected order is
    // worked out here and not written down. The kind bits make the LOD fade's index larger than
    // the ordinary ones, which puts it last.
    std::sort(order.begin(), order.end());
    const uint8_t* p = block.data() + 8;
    // Runs alongside p but counts from the start of the block, as patch offsets do, and therefore
    // begins at 8.
    size_t offset = 8;
    for (int name : order)
    {
        if (name == matrix)
        {
            // A matrix entry is a 4-byte count of its 16 floats followed by the 64 bytes of data.
            EXPECT_EQ(16, Read<int32_t>(p));
            EXPECT_EQ(0, std::memcmp(p + 4, global.m_Data, 64));
            ASSERT_EQ(1u, patches.GetPatches(GfxPatchInfo::kPatchMatrix).size());
            // The patch points past the count at the floats themselves, so applying it must not
            // disturb the count in front.
            EXPECT_EQ(offset + 4, patches.GetPatches(GfxPatchInfo::kPatchMatrix)[0].patchOffset);
            // The source is the address of the matrix inside the global sheet and not of a copy,
            // so a patch can pick up a value that is changed there later.
            EXPECT_EQ(Kromel::GetSharedPassContext().properties.FindMatrix(matrix),
                      patches.GetPatches(GfxPatchInfo::kPatchMatrix)[0].source);
            p += 68;
            offset += 68;
        }
        else
        {
            const Vector4f v = Read<Vector4f>(p);
            // The colour comes from the material with z = 3. The tint is found nowhere and is
            // written as zeros, not left as filling.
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
        // The colour was found in the material, so its value in the block is final and no patch
        // may name it.
        EXPECT_NE(color, patch.name);
        if (patch.name == tint)
            EXPECT_EQ(nullptr, patch.source);
        else
            EXPECT_EQ(&m_Device.GetBuiltinParamValues().GetVectorParam(kShaderVecLODFade), patch.source);
    }
    // The texture was not found anywhere: an empty binding, no patch.
    EXPECT_EQ(0, Read<TexEnvData>(p).textureID.m_ID);
    EXPECT_EQ(0u, patches.GetTexEnvPatches().size());
    // One matrix patch and two vector patches; the texture adds none.
    EXPECT_EQ(3u, patches.GetPatchCount());
}

TEST_F(PrepareValuesTest, TwoVectorsAndOneMatrixAreAHundredBytesBeforeTheTextures)
{
    GpuProgramParameters params;
    ASSERT_TRUE(params.AddVectorParam(0, kShaderParamFloat, 4, "_PrepareColor", -1, nullptr));
    // A vector of two columns still takes a full 16 bytes, so the sum is 16 + 16 + 68 = 100.
    ASSERT_TRUE(params.AddVectorParam(1, kShaderParamFloat, 2, "_PrepareTint", -1, nullptr));
    ASSERT_TRUE(params.AddMatrixParam(2, kShaderParamFloat, "_PrepareMatrix", 4, 4, -1, nullptr));
    EXPECT_EQ(100, params.GetValuesSize());
    ASSERT_TRUE(params.AddTextureParam(0, 0, "_PrepareTex", kTexDim2D, nullptr));
    std::vector<uint8_t> block(params.GetValuesSize());
    // The sheet, the patch record and the missing flag may all be null. The end lies at 116, the
    // 100 bytes of values plus 16 for the one texture.
    uint8_t* end = params.PrepareValues(nullptr, Kromel::GetSharedPassContext(), block.data(), block.data(), nullptr, nullptr);
    EXPECT_EQ(116, end - block.data());
}

TEST_F(PrepareValuesTest, OneColumnValuesAreAFloatAndThreeZeros)
{
    GpuProgramParameters params;
    ASSERT_TRUE(params.AddVectorParam(0, kShaderParamFloat, 1, "_PrepareGloss", -1, nullptr));
    Kromel::PropertySheet material;
    material.SetFloat(Name("_PrepareGloss"), 2.5f);
    // Filled with nines, so the zeros checked below must have been written by PrepareValues and
    // were not there before.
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
    // The fields are given by position: name, index, array size, type, rows, columns and the
    // matrix flag. This one is an array because its size is 3, although it has one row and one
    // column.
    GpuProgramParameters::ValueParameter array = {Name("_PrepareArray"), 0, 3, kShaderParamFloat, 1, 1, 0};
    GpuProgramParameters::ValueParameter matrix = {Name("_PrepareSmall"), 1, 1, kShaderParamFloat, 2, 2, 1};
    // Three columns, written as a full vector of 16 bytes.
    GpuProgramParameters::ValueParameter vector = {Name("_PrepareVec"), 2, 1, kShaderParamFloat, 1, 3, 0};
    ASSERT_TRUE(params.AddValueParam(array));
    ASSERT_TRUE(params.AddValueParam(matrix));
    ASSERT_TRUE(params.AddValueParam(vector));
    EXPECT_EQ(68 + 68 + 16, params.GetValuesSize());
    std::vector<uint8_t> block(params.GetValuesSize());
    // The returned end must meet the end of a block sized by GetValuesSize. If the size counted
    // less than is written, a caller that allocates by it would have its memory overrun.
    EXPECT_EQ(block.data() + block.size(),
              params.PrepareValues(nullptr, Kromel::GetSharedPassContext(), block.data(), block.data(), nullptr, nullptr));
    EXPECT_NE(nullptr, params.FindParam(Name("_PrepareSmall")));
    EXPECT_EQ(nullptr, params.FindParam(Name("_PrepareNothing")));
}

TEST_F(PrepareValuesTest, BadParametersAndOutOfRangeBuiltinNamesAreRefused)
{
    GpuProgramParameters params;
    LogCapture log;
    // Five columns are one more than a vector can have, and the matrix below has five rows. Each
    // refusal logs an error and leaves the parameters unchanged, so the size stays 0.
    EXPECT_FALSE(params.AddVectorParam(0, kShaderParamFloat, 5, "_PrepareWide", -1, nullptr));
    EXPECT_FALSE(params.AddMatrixParam(0, kShaderParamFloat, "_PrepareBig", 5, 4, -1, nullptr));
    // The empty text matches every message, so this counts all errors whatever their wording.
    EXPECT_EQ(2, log.Count("", LogType_Error));
    EXPECT_EQ(0, params.GetValuesSize());

    // A name read from data with the vector kind and an index past the table.
    Kromel::PropertyLocation location;
    // The kind bits select the vector table and the rest, 5000, is the index in it. The range
    // check has to turn this into "not found" with a zero value instead of reading past the table.
    const Vector4f& value = Kromel::shaderprops::GetVector(nullptr, Kromel::GetSharedPassContext(), 0x40000000 | 5000, location);
    EXPECT_EQ(Kromel::kNotFoundProperty, location);
    EXPECT_EQ(0.0f, value.x);
    // The same check for the matrix kind, with index 16. The cast is needed because 0x80000000
    // does not fit a positive int.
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
    // Each component carries its own name or literal. Here x names the global float and the other
    // three are plain numbers, so x is looked up while the rest are copied.
    mixed.val[0].name = global;
    mixed.val[1].val = 2.0f;
    mixed.val[2].val = 3.0f;
    mixed.val[3].val = 4.0f;
    Vector4f out[3];
    // Writes to out[1] with out as the base, so the expected offset is 16; a target at the start
    // of the array would hide an offset that was not computed.
    patches.AddPatchableVector(mixed, out[1], out, &material, Kromel::GetSharedPassContext());
    EXPECT_EQ(6.0f, out[1].x);
    EXPECT_EQ(4.0f, out[1].w);
    ASSERT_EQ(1u, patches.GetPatches(GfxPatchInfo::kPatchFloat).size());
    EXPECT_EQ(sizeof(Vector4f), patches.GetPatches(GfxPatchInfo::kPatchFloat)[0].patchOffset);

    // The material's own vector: no patch. One found nowhere: a patch without source.
    Kromel::VectorVal ownVector;
    // Set on the vector as a whole, so all four components are looked up together under one name
    // and any patch would be of the vector type.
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
    // Puts a texture into the device's own built-in slot; the lookup of "white" then ends there
    // and not in the material.
    Kromel::TexEnv& white = m_Device.GetBuiltinParamValues().GetWritableTexEnvParam(kShaderTexEnvWhite);
    white.SetTextureInfo(TextureID(11), kTexDim2D, nullptr, nullptr);
    white.SetScaleOffset(Vector2f(2.0f, 3.0f), Vector2f(0.5f, 2.0f), Vector2f(0.25f, 0.75f));
    EXPECT_TRUE(
        patches.AddPatchableTexEnv(Name("white"), kTexDim2D, &data[1], &scaleOffset, data, &material, Kromel::GetSharedPassContext()));
    ASSERT_EQ(1u, patches.GetTexEnvPatches().size());
    EXPECT_EQ(sizeof(TexEnvData), patches.GetTexEnvPatches()[0].patchOffset);
    EXPECT_EQ(1.0f, scaleOffset.x);
    // The first two pairs are multiplied component by component: 2 * 0.5 = 1 for x and 3 * 2 = 6
    // for y. The third pair is carried over as the offset, which gives 0.75 in w.
    EXPECT_EQ(6.0f, scaleOffset.y);
    EXPECT_EQ(0.75f, scaleOffset.w);

    // By now the record holds one float, one vector and one texture patch, and a reset has to drop
    // all three kinds.
    patches.Reset();
    EXPECT_EQ(0u, patches.GetPatchCount());
}
// The block as the per-name lookups give it (entries in ascending name
// order, as laid out in GpuProgramParameters.h), and the patches recorded
// for it, entry by entry.
struct WalkParam
{
    // The name's index, with kind bits if it is a built-in. With neither of the flags below set,
    // the value is a full vector of 16 bytes.
    int name;
    bool matrix;  // a matrix or an array: 68 bytes
    bool oneWide; // a one-column value: the float
};

// The program's values in its order, each at the index of its place.
bool AddWalkParams(const std::vector<WalkParam>& program, GpuProgramParameters& params)
{
    for (size_t i = 0; i < program.size(); ++i)
    {
        const WalkParam& p = program[i];
        // The matrix flag gives 4 rows and the last field, and the one-column flag reduces the
        // columns to 1. The array size is 1 throughout, so a matrix is the one shape that takes 68
        // bytes here.
        const GpuProgramParameters::ValueParameter value = {p.name,
                                                            static_cast<int>(i),
                                                            1,
                                                            kShaderParamFloat,
                                                            static_cast<uint8_t>(p.matrix ? 4 : 1),
                                                            static_cast<uint8_t>(p.oneWide ? 1 : 4),
                                                            static_cast<uint8_t>(p.matrix ? 1 : 0)};
        if (!params.AddValueParam(value))
            return false;
    }
    return true;
}

// Holds the value v for a program value: a matrix with v as its x
// translation, the float, or a vector whose components grow by step.
void HoldWalkValue(Kromel::PropertySheet& sheet, const WalkParam& p, float v, float step)
{
    // The matrix flag is looked at first and decides alone, in the same order as in
    // WalkReferenceBlock, so both treat a parameter as the same kind.
    if (p.matrix)
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.m_Data[12] = v;
        sheet.SetMatrix(p.name, m);
    }
    else if (p.oneWide)
        sheet.SetFloat(p.name, v);
    else
        sheet.SetVector(p.name, Vector4f(v, v + step, v + 2 * step, v + 3 * step));
}

// Builds the expected block in the plainest way, with one lookup per parameter and no state
// carried between them, so it can serve as the measure for PrepareValues. The list is taken by
// value because it is sorted here while the caller still needs program order.
std::vector<uint8_t> WalkReferenceBlock(std::vector<WalkParam> params, const Kromel::PropertySheet* sheet, GfxPatchInfo& patches)
{
    // The sort is stable, so entries with the same name keep their program order; one of the
    // programs below reads a name twice.
    std::stable_sort(params.begin(), params.end(), [](const WalkParam& a, const WalkParam& b) { return a.name < b.name; });
    std::vector<uint8_t> block;
    const Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    for (const WalkParam& param : params)
    {
        Kromel::PropertyLocation location;
        // The entry's place is kept as an index and not as a pointer, because the resize that
        // follows may move the whole block.
        const size_t at = block.size();
        if (param.matrix)
        {
            const Matrix4x4f& value = Kromel::shaderprops::GetMatrix(sheet, context, param.name, location);
            block.resize(at + 68);
            const int32_t count = 16;
            std::memcpy(&block[at], &count, 4);
            std::memcpy(&block[at + 4], value.m_Data, 64);
            // Both the target and the base are taken after the resize and belong to the same
            // storage. What is compared later is the distance between them, so it does not matter
            // that the block moves again for later entries.
            patches.AddPatchIfPatchable(GfxPatchInfo::kPatchMatrix, param.name, &value, location, &block[0] + at + 4, &block[0]);
        }
        else if (param.oneWide)
        {
            // Bound by reference, since the address of the value found becomes the source of the
            // patch; a local copy would give a source that no other lookup could match.
            const float& value = Kromel::shaderprops::GetFloat(sheet, context, param.name, location);
            const float entry[4] = {value, 0.0f, 0.0f, 0.0f};
            block.resize(at + 16);
            std::memcpy(&block[at], entry, 16);
            patches.AddPatchIfPatchable(GfxPatchInfo::kPatchFloat, param.name, &value, location, &block[0] + at, &block[0]);
        }
        else
        {
            const Vector4f& value = Kromel::shaderprops::GetVector(sheet, context, param.name, location);
            block.resize(at + 16);
            std::memcpy(&block[at], &value, 16);
            patches.AddPatchIfPatchable(GfxPatchInfo::kPatchVector, param.name, &value, location, &block[0] + at, &block[0]);
        }
    }
    return block;
}

// PrepareValues with and without a patch record against the reference.
void ExpectEntriesAsLookupsGiveThem(GpuProgramParameters& params, const std::vector<WalkParam>& program, const Kromel::PropertySheet* sheet,
                                    const std::string& what)
{
    // PrepareValues runs twice, once without and once with a patch record, and both blocks must
    // match the reference byte for byte: recording patches may not change the values.
    GfxPatchInfo expectedPatches;
    std::vector<uint8_t> expected = WalkReferenceBlock(program, sheet, expectedPatches);
    // Stops here on a mismatch, because the blocks below are sized by the reference and
    // PrepareValues would write past them if it needed more.
    ASSERT_EQ(static_cast<int>(expected.size()), params.GetValuesSize()) << what;

    std::vector<uint8_t> block(expected.size(), 0xCD);
    uint8_t* end = params.PrepareValues(sheet, Kromel::GetSharedPassContext(), block.data(), block.data(), nullptr, nullptr);
    EXPECT_EQ(block.data() + block.size(), end) << what;
    EXPECT_TRUE(block == expected) << what;

    std::vector<uint8_t> patched(expected.size(), 0xCD);
    GfxPatchInfo patches;
    params.PrepareValues(sheet, Kromel::GetSharedPassContext(), patched.data(), patched.data(), &patches, nullptr);
    EXPECT_TRUE(patched == expected) << what;
    for (int type = 0; type < GfxPatchInfo::kPatchTypeCount; ++type)
    {
        const auto& got = patches.GetPatches(static_cast<GfxPatchInfo::PatchType>(type));
        const auto& want = expectedPatches.GetPatches(static_cast<GfxPatchInfo::PatchType>(type));
        // The patches must agree in number before they are compared pair by pair. Their order
        // within a type counts too, as entry i is held against entry i.
        ASSERT_EQ(want.size(), got.size()) << what << ", type " << type;
        for (size_t i = 0; i < want.size(); ++i)
        {
            EXPECT_EQ(want[i].name, got[i].name) << what;
            // Compares addresses: both sides look in the same sheets, so the same value must be
            // found at the same place.
            EXPECT_EQ(want[i].source, got[i].source) << what;
            EXPECT_EQ(want[i].patchOffset, got[i].patchOffset) << what;
        }
    }
}

// The values are gathered kind by kind, walking the program's names and the
// sheet's sorted names together: whatever the sheet holds around, between
// or instead of the program's names, and whichever sheet comes next, each
// entry is what its own lookup gives, and so is each patch.
TEST_F(PrepareValuesTest, EveryEntryIsItsOwnLookupsValueWhateverTheSheetHolds)
{
    // Interned in this order, so the indices interleave the program's names
    // with names it does not read.
    const int late = Name("_WalkLateArrival");
    std::vector<int> extras;
    std::vector<WalkParam> program;
    // Before each program name come 0, 2 or 4 names the program does not read, depending on i % 3.
    // The kinds repeat every four: 1, 5 and 9 are matrices, 2, 6 and 10 are floats, and the rest
    // are vectors.
    for (int i = 0; i < 12; ++i)
    {
        for (int e = 0; e < (i % 3) * 2; ++e)
            extras.push_back(Name(("_WalkExtra" + std::to_string(i) + "_" + std::to_string(e)).c_str()));
        program.push_back({Name(("_WalkParam" + std::to_string(i)).c_str()), i % 4 == 1, i % 4 == 2});
    }
    // These follow the program's names, so a sheet that holds them goes on well after the last
    // name the program reads.
    for (int e = 0; e < 40; ++e)
        extras.push_back(Name(("_WalkTail" + std::to_string(e)).c_str()));
    const int lodFade = Name("orvik_LODFade");
    program.push_back({lodFade, false, false});
    program.push_back({program[3].name, false, false}); // the same name twice

    GpuProgramParameters params;
    ASSERT_TRUE(AddWalkParams(program, params));
    m_Device.SetLODFade(0.25f);
    Matrix4x4f globalMatrix;
    globalMatrix.SetIdentity();
    globalMatrix.m_Data[3] = 9.0f;
    // Entry 5 is a matrix and entry 7 a vector, so a sheet that lacks them falls back to these
    // globals and a patch is due for each.
    Kromel::GetSharedPassContext().properties.SetMatrix(program[5].name, globalMatrix);
    Kromel::GetSharedPassContext().properties.SetVector(program[7].name, Vector4f(7.0f, 7.0f, 7.0f, 7.0f));

    const auto holdAll = [&](Kromel::PropertySheet& sheet, float base, bool skipSome)
    {
        for (size_t i = 0; i < program.size(); ++i)
        {
            const WalkParam& p = program[i];
            // Leaves out entries 1, 4, 7, 10 and 13. Entry 7 is then found among the globals.
            // Entry 13 repeats the name of entry 3, which is held anyway, so that name stays in
            // the sheet.
            if (skipSome && i % 3 == 1)
                continue;
            HoldWalkValue(sheet, p, base + static_cast<float>(i), 0.5f);
        }
    };
    const auto holdExtras = [&](Kromel::PropertySheet& sheet)
    {
        for (size_t e = 0; e < extras.size(); ++e)
        {
            const float v = 100.0f + static_cast<float>(e);
            // Extras are held as vectors and floats alike, and every fifth also as a matrix, so
            // unread names lie between the program's names in each kind.
            sheet.SetVector(extras[e], Vector4f(v, v, v, v));
            sheet.SetFloat(extras[e], v);
            if (e % 5 == 0)
                sheet.SetMatrix(extras[e], globalMatrix);
        }
    };

    Kromel::PropertySheet empty, exact, amongOthers, gaps, crossed, alternate;
    // Each sheet gets a base of its own, so a value taken from the sheet used before differs from
    // the expected one. "exact" and "alternate" hold the same names and can be told apart by their
    // values alone.
    holdAll(exact, 1.0f, false);
    holdAll(amongOthers, 20.0f, false);
    holdExtras(amongOthers);
    holdAll(gaps, 40.0f, true);
    holdExtras(gaps);
    // Each name held under another kind than the program reads it as.
    for (const WalkParam& p : program)
    {
        // Floats and matrices are held as vectors, and vectors as floats. A lookup goes by kind as
        // well as by name, so none of these may be taken for the program's value.
        if (p.oneWide || p.matrix)
            crossed.SetVector(p.name, Vector4f(3.0f, 3.0f, 3.0f, 3.0f));
        else
            crossed.SetFloat(p.name, 3.0f);
    }
    holdAll(alternate, 60.0f, false);
    // A built-in name is never taken from a sheet.
    exact.SetVector(lodFade, Vector4f(5.0f, 5.0f, 5.0f, 5.0f));

    const struct
    {
        const char* what;
        Kromel::PropertySheet* sheet;
    } cases[] = {
        {"no sheet", nullptr},     {"empty sheet", &empty},        {"exactly the program's names", &exact},
        {"alternate", &alternate}, {"among others", &amongOthers}, {"exact again", &exact},
        {"with gaps", &gaps},      {"other kinds", &crossed},      {"alternate again", &alternate},
    };
    // The same parameters object serves all cases in both passes, so anything it keeps from one
    // sheet is put to the test by the next one.
    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass == 1)
        {
            // Sheets that gained names since the last calls.
            amongOthers.SetVector(late, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
            amongOthers.SetFloat(late, 1.0f);
            // Fills the gaps of the first pass and gives the names already there new values.
            holdAll(gaps, 80.0f, false);
            alternate.SetMatrix(late, globalMatrix);
            // Entry 1 is a matrix that "alternate" already holds, so this changes a value without
            // adding a name.
            alternate.SetMatrix(program[1].name, globalMatrix);
        }
        for (const auto& c : cases)
            ExpectEntriesAsLookupsGiveThem(params, program, c.sheet, std::string(c.what) + ", pass " + std::to_string(pass));
    }
}

// Long runs of the program's names held one after another in the sheet,
// for every kind, broken by a name the sheet lacks, by a sheet name the
// program does not read, or starting past the sheet's first names: each
// entry is still what its own lookup gives.
TEST_F(PrepareValuesTest, RunsOfTheSheetsNamesGiveEachLookupsValue)
{
    const int kPerKind = 10;
    std::vector<WalkParam> program;
    int between = -1;
    for (int i = 0; i < kPerKind; ++i)
    {
        // Interned just before the seventh group, so its index falls between the names of groups 5
        // and 6 and splits the run there.
        if (i == 6)
            between = Name("_RunBetween");
        // Each group is a vector, a matrix and a float in turn, so the entry for a group and kind
        // is program[group * 3 + kind].
        for (int kind = 0; kind < 3; ++kind)
            program.push_back({Name(("_RunParam" + std::to_string(kind) + "_" + std::to_string(i)).c_str()), kind == 1, kind == 2});
    }
    GpuProgramParameters params;
    ASSERT_TRUE(AddWalkParams(program, params));
    // What a sheet lacks comes from the global properties for some names.
    Kromel::PropertySheet& globals = Kromel::GetSharedPassContext().properties;
    Matrix4x4f globalMatrix;
    globalMatrix.SetIdentity();
    globalMatrix.m_Data[1] = 4.0f;
    // Group 5 in all three kinds. The sheet that lacks this group takes its values from here, and
    // the entries need patches; in the other sheets their own values come first.
    globals.SetVector(program[5 * 3].name, Vector4f(5.0f, 5.0f, 5.0f, 5.0f));
    globals.SetMatrix(program[5 * 3 + 1].name, globalMatrix);
    globals.SetFloat(program[5 * 3 + 2].name, 5.0f);

    // Holds the groups starting at "from" except the one given as "skipped"; -1 skips none. Each
    // value is the entry's index, so the vector of group 5 starts at 15 and a run shifted by one
    // entry shows at once.
    const auto hold = [&](Kromel::PropertySheet& sheet, int from, int skipped)
    {
        for (size_t i = 0; i < program.size(); ++i)
        {
            const int index = static_cast<int>(i) / 3;
            if (index < from || index == skipped)
                continue;
            const WalkParam& p = program[i];
            HoldWalkValue(sheet, p, static_cast<float>(i), 0.25f);
        }
    };
    Kromel::PropertySheet whole, lacking, interleaved, late;
    hold(whole, 0, -1);
    hold(lacking, 0, 5);
    hold(interleaved, 0, -1);
    interleaved.SetVector(between, Vector4f(9.0f, 9.0f, 9.0f, 9.0f));
    interleaved.SetMatrix(between, globalMatrix);
    interleaved.SetFloat(between, 9.0f);
    // Groups 0 to 2 are in neither this sheet nor the globals, so the program's first nine entries
    // are not found and the matching run starts partway through its names.
    hold(late, 3, -1);

    const struct
    {
        const char* what;
        const Kromel::PropertySheet* sheet;
    } cases[] = {
        {"every name", &whole}, {"one name lacking", &lacking}, {"another name between", &interleaved}, {"from the fourth", &late}};
    for (const auto& c : cases)
        ExpectEntriesAsLookupsGiveThem(params, program, c.sheet, c.what);
}
} // namespace
