// The cubemap GPU utility on the GL device: blending two cubes into every face
// and mip of a third, and the blurred mip chain of a reflection cube, checked
// by reading the faces back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "Runtime/Camera/CubemapGPUUtility.h"
#include "Runtime/Camera/Tests/CameraGLFixture.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/RenderTexture.h"

namespace
{
using Rgba = std::array<float, 4>;

Shader& CubeShader(const char* path)
{
    std::ifstream in(SourceTreePath(path));
    std::stringstream text;
    text << in.rdbuf();
    Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    shader->SetScript(text.str());
    return *shader;
}

// The utility keeps its materials for the whole run, so the shaders live as
// long as the program.
Shader& BlendShader()
{
    static Shader& s_Shader = CubeShader("Tools/BuiltinResources/Hidden-CubeBlend.shader");
    return s_Shader;
}
Shader& BlurShader()
{
    static Shader& s_Shader = CubeShader("Tools/BuiltinResources/Hidden-CubeBlur.shader");
    return s_Shader;
}
Shader& CopyShader()
{
    static Shader& s_Shader = CubeShader("Runtime/Shaders/Kromel/Tests/Data/Corpus/Builtin/Hidden-CubeCopy.shader");
    return s_Shader;
}

const unsigned kAllMips = 0xFFFFFFFFu;

class CubemapGPUUtilityGL : public CameraGLFixture<64>
{
protected:
    void SetUp() override
    {
        CameraGLFixture<64>::SetUp();
        if (m_GL == nullptr)
            return;
        m_Mapper->AddShader(BlendShader());
        m_Mapper->AddShader(BlurShader());
        m_Mapper->AddShader(CopyShader());
    }

    RenderTexture* MakeCube(int size, bool mips = true, RenderTextureFormat format = kRTFormatARGBHalf)
    {
        RenderTexture& rt = m_Scope->objects.Make<RenderTexture>(CLASS_RenderTexture);
        rt.AwakeFromLoad(kAwakeCreatedFromCode);
        rt.SetWidth(size);
        rt.SetHeight(size);
        rt.SetDimension(kTexDimCUBE);
        rt.SetColorFormat(format);
        rt.SetDepthFormat(kDepthFormatNone);
        rt.SetMipMap(mips);
        rt.SetGenerateMips(false);
        EXPECT_TRUE(rt.Create());
        return &rt;
    }

    static int MipCount(const RenderTexture* rt)
    {
        int count = 0;
        while ((rt->GetWidth() >> count) >= 1)
            ++count;
        return rt->GetMipMap() ? count : 1;
    }

    // Clears every face and mip to colour(face, mip).
    void Fill(RenderTexture* rt, const std::function<Rgba(int, int)>& colour)
    {
        for (int mip = 0; mip < MipCount(rt); ++mip)
            for (int face = 0; face < 6; ++face)
            {
                ASSERT_TRUE(RenderTexture::SetActive(rt, mip, static_cast<CubemapFace>(face)));
                const Rgba c = colour(face, mip);
                m_GL->Clear(kGfxClearColor, ColorRGBAf(c[0], c[1], c[2], c[3]), 1.0f, 0);
            }
        RenderTexture::SetActive(nullptr);
    }

    // The texels of one face and mip as RGBA floats, row by row from the
    // face's first row.
    std::vector<Rgba> Read(RenderTexture* rt, int mip, int face)
    {
        const int size = std::max(rt->GetWidth() >> mip, 1);
        EXPECT_TRUE(RenderTexture::SetActive(rt, mip, static_cast<CubemapFace>(face)));
        Image image(size, size, kTexFormatARGBFloat);
        EXPECT_TRUE(m_GL->ReadbackImage(image, 0, 0, size, size, 0, 0));
        RenderTexture::SetActive(nullptr);
        std::vector<Rgba> texels;
        for (int y = 0; y < size; ++y)
        {
            const float* row = reinterpret_cast<const float*>(image.GetRowPtr(y));
            for (int x = 0; x < size; ++x)
                texels.push_back({row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3], row[x * 4 + 0]});
        }
        return texels;
    }

    // Render-target changes of the call: one per face drawn, plus the
    // return to the back buffer.
    int CountTargetChanges(const std::function<void()>& call)
    {
        m_GL->BeginFrame();
        m_GL->BeginFrameStats();
        const int before = m_GL->GetFrameStats().GetStateStats().renderTexture;
        call();
        const int changes = m_GL->GetFrameStats().GetStateStats().renderTexture - before;
        m_GL->EndFrame();
        return changes;
    }
};

// A colour per face and mip that also tells the faces' corners apart: the
// quadrant of the texel is in the blue channel.
Rgba Marked(int face, int mip)
{
    return {0.1f * (face + 1), 0.1f * (mip + 1), 0.0f, 1.0f};
}

// Must run before any test that finds the shaders: the materials are made
// once and kept.
TEST_F(CubemapGPUUtilityGL, AMissingShaderOrNullTextureDrawsNothing)
{
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    RenderTexture* a = MakeCube(8);
    RenderTexture* b = MakeCube(8);
    EXPECT_FALSE(CubemapGPUBlend(a, b, 0.5f, a));
    EXPECT_EQ(-1, CubemapGPUConvolution(a, b, false, kCubemapAllFacesMask, 1, kAllMips, true));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
    EXPECT_EQ(-1, CubemapGPUConvolution(nullptr, b, false, kCubemapAllFacesMask, 1, kAllMips, true));
    EXPECT_EQ(-1, CubemapGPUConvolution(a, nullptr, false, kCubemapAllFacesMask, 1, kAllMips, true));
}

TEST_F(CubemapGPUUtilityGL, BlendWritesTheWeightedMixIntoEveryFaceAndMip)
{
    RenderTexture* red = MakeCube(16);
    RenderTexture* blue = MakeCube(16);
    RenderTexture* target = MakeCube(16);
    Fill(red, [](int, int) { return Rgba{1.0f, 0.0f, 0.0f, 1.0f}; });
    Fill(blue, [](int, int) { return Rgba{0.0f, 0.0f, 1.0f, 0.5f}; });
    struct Case
    {
        float t;
        Rgba expected;
    };
    // The weight is clamped to [0, 1].
    for (const Case& c :
         {Case{0.25f, {0.75f, 0.0f, 0.25f, 0.875f}}, Case{-3.0f, {1.0f, 0.0f, 0.0f, 1.0f}}, Case{7.0f, {0.0f, 0.0f, 1.0f, 0.5f}}})
    {
        Fill(target, [](int, int) { return Rgba{0.3f, 0.3f, 0.3f, 0.3f}; });
        ASSERT_TRUE(CubemapGPUBlend(red, blue, c.t, target));
        EXPECT_EQ(nullptr, RenderTexture::GetActive());
        for (int mip = 0; mip < MipCount(target); ++mip)
            for (int face = 0; face < 6; ++face)
                for (const Rgba& texel : Read(target, mip, face))
                    for (int k = 0; k < 4; ++k)
                        ASSERT_NEAR(c.expected[k], texel[k], 2e-3f)
                            << "t " << c.t << " mip " << mip << " face " << face << " channel " << k;
    }
}

// t = 1 with a = b copies the cube: faces, mips and each face's orientation
// (a quadrant drawn into each face's first mip) stay where they were.
TEST_F(CubemapGPUUtilityGL, BlendOfACubeWithItselfCopiesIt)
{
    RenderTexture* source = MakeCube(8);
    RenderTexture* target = MakeCube(8);
    Fill(source, Marked);
    // Mark the face's lower-left quadrant (first rows, first columns).
    for (int face = 0; face < 6; ++face)
    {
        ASSERT_TRUE(RenderTexture::SetActive(source, 0, static_cast<CubemapFace>(face)));
        m_GL->SetScissorRect(RectInt(0, 0, 4, 4));
        m_GL->Clear(kGfxClearColor, ColorRGBAf(0.1f * (face + 1), 0.1f, 1.0f, 1.0f), 1.0f, 0);
        m_GL->DisableScissor();
    }
    RenderTexture::SetActive(nullptr);
    ASSERT_TRUE(CubemapGPUBlend(source, source, 1.0f, target));
    for (int mip = 0; mip < MipCount(target); ++mip)
        for (int face = 0; face < 6; ++face)
        {
            const std::vector<Rgba> want = Read(source, mip, face);
            const std::vector<Rgba> got = Read(target, mip, face);
            ASSERT_EQ(want.size(), got.size());
            for (size_t i = 0; i < want.size(); ++i)
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(want[i][k], got[i][k], 1e-3f) << "mip " << mip << " face " << face << " texel " << i;
        }
}

TEST_F(CubemapGPUUtilityGL, ConvolutionStepsFollowTheCubeAndTheMask)
{
    RenderTexture* one = MakeCube(1);
    RenderTexture* oneB = MakeCube(1);
    RenderTexture* a = MakeCube(8);
    RenderTexture* b = MakeCube(8);
    int result = 7;
    struct Case
    {
        RenderTexture* a;
        RenderTexture* b;
        bool skipCopy;
        int mask;
        unsigned first, last;
        bool finish;
        int result;
        int faces; // faces drawn
        const char* what;
    };
    const Case cases[] = {
        {one, oneB, false, kCubemapAllFacesMask, 1, kAllMips, true, 0, 0, "1 x 1, finishing"},
        {one, oneB, false, kCubemapAllFacesMask, 1, kAllMips, false, 0, 0, "1 x 1"},
        {a, b, false, 0, 1, kAllMips, true, 0, 0, "mask 0"},
        // 8 wide: blurs of mips 1, 2, 3, then mips 1 and 3 back into a.
        {a, b, false, kCubemapAllFacesMask, 1, kAllMips, false, 1, 6 * 5, "all mips, not finishing"},
        {a, a, false, kCubemapAllFacesMask, 1, kAllMips, false, 0, 6 * 3, "a = b, not finishing"},
        // Finishing: blurs 1..3, mips 0 and 2 into b, mips 1..3 read back.
        {a, b, false, kCubemapAllFacesMask, 1, kAllMips, true, 1, 6 * 8, "all mips, finishing"},
        {a, a, false, kCubemapAllFacesMask, 1, kAllMips, true, 1, 6 * 3, "a = b, finishing"},
        // The second half of a split convolution: mip 1's copy is skipped.
        {a, b, true, 1 << 2, 2, kAllMips, true, 0, 2 + 3 + 3, "face 2 only"},
        {a, b, false, 1 << 5, 2, kAllMips, true, 1, 1 + 2 + 3 + 3, "face 5, mip 1 copied first"},
        {a, b, true, 1 << 5, 2, kAllMips, true, 1, 2 + 3 + 3, "face 5, copy skipped"},
    };
    for (const Case& c : cases)
    {
        const int changes =
            CountTargetChanges([&] { result = CubemapGPUConvolution(c.a, c.b, c.skipCopy, c.mask, c.first, c.last, c.finish); });
        EXPECT_EQ(c.result, result) << c.what;
        EXPECT_EQ(c.faces == 0 ? 0 : c.faces + 1, changes) << c.what;
    }
}

// The split a reflection probe uses on a 256 cube: mip 1 alone, then the
// rest with the faces spread over calls; only the finishing call that does
// face 5 completes the cube.
TEST_F(CubemapGPUUtilityGL, Only256FinishingCallWithFace5Completes)
{
    RenderTexture* a = MakeCube(256, true, kRTFormatARGB32);
    RenderTexture* b = MakeCube(256, true, kRTFormatARGB32);
    EXPECT_EQ(0, CubemapGPUConvolution(a, b, true, kCubemapAllFacesMask, 1, 1, false));
    EXPECT_EQ(0, CubemapGPUConvolution(a, b, false, kCubemapAllFacesMask, 1, kAllMips, false)) << "the 1 x 1 mip 8 is even";
    EXPECT_EQ(0, CubemapGPUConvolution(a, b, true, 31, 2, kAllMips, true));
    EXPECT_EQ(1, CubemapGPUConvolution(a, b, true, 32, 2, kAllMips, true));
    EXPECT_EQ(kTexFilterTrilinear, a->GetSettings().m_FilterMode);
}

// One bright texel in the middle of +Z: the convolution spreads its light
// over the lower mips of +Z, and the opposite face stays darker (dark at mip 1).
TEST_F(CubemapGPUUtilityGL, ABrightTexelSpreadsOverTheLowerMips)
{
    RenderTexture* a = MakeCube(16);
    RenderTexture* b = MakeCube(16);
    Fill(a, [](int, int) { return Rgba{0.0f, 0.0f, 0.0f, 1.0f}; });
    Fill(b, [](int, int) { return Rgba{0.0f, 0.0f, 0.0f, 1.0f}; });
    ASSERT_TRUE(RenderTexture::SetActive(a, 0, kCubeFacePZ));
    m_GL->SetScissorRect(RectInt(8, 8, 1, 1));
    m_GL->Clear(kGfxClearColor, ColorRGBAf(64.0f, 64.0f, 64.0f, 1.0f), 1.0f, 0);
    m_GL->DisableScissor();
    RenderTexture::SetActive(nullptr);

    EXPECT_EQ(0, CubemapGPUConvolution(a, b, false, kCubemapAllFacesMask, 1, 1, false));
    EXPECT_EQ(1, CubemapGPUConvolution(a, b, true, kCubemapAllFacesMask, 2, kAllMips, true));
    for (int mip = 1; mip < 5; ++mip)
    {
        const std::vector<Rgba> texels = Read(a, mip, kCubeFacePZ);
        int lit = 0;
        float brightest = 0.0f;
        for (const Rgba& t : texels)
        {
            lit += t[0] > 1e-4f ? 1 : 0;
            brightest = std::max(brightest, t[0]);
        }
        EXPECT_GT(brightest, 0.0f) << "mip " << mip;
        EXPECT_LT(brightest, 64.0f) << "mip " << mip;
        if (mip < 3)
        {
            EXPECT_GT(lit, 1) << "mip " << mip;
        }
        float opposite = 0.0f;
        for (const Rgba& t : Read(a, mip, kCubeFaceNZ))
            opposite = std::max(opposite, t[0]);
        if (mip == 1)
        {
            EXPECT_EQ(0.0f, opposite);
        }
        EXPECT_LT(opposite, brightest) << "mip " << mip;
    }
}
} // namespace
