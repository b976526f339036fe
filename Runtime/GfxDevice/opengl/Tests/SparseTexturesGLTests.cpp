// Sparse textures of the OpenGL device. llvmpipe has no
// GL_ARB_sparse_texture: the sparse entry points are stand-ins in the
// dispatch table that report a page size and a sparse level count and
// record the commitments and tile uploads.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/SparseTexturesGL.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
GfxDeviceGL& SparseDevice()
{
    return UseSharedTestGLDevice();
}

struct SparseCall
{
    char kind; // 'c' commit, 'd' de-commit, 's' sub-image
    int level, x, y, width, height;
    bool operator==(const SparseCall& o) const
    {
        return kind == o.kind && level == o.level && x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

std::ostream& operator<<(std::ostream& out, const SparseCall& c)
{
    return out << c.kind << " level " << c.level << " at (" << c.x << ", " << c.y << ") " << c.width << "x" << c.height;
}

std::vector<SparseCall> s_Calls;
GLint s_PageWidth = 256, s_PageHeight = 128, s_SparseLevels = 2;

void GLAPIENTRY FakeGetInternalformativ(GLenum, GLenum, GLenum pname, GLsizei, GLint* params)
{
    *params = pname == GL_VIRTUAL_PAGE_SIZE_X_ARB ? s_PageWidth : s_PageHeight;
}
void GLAPIENTRY FakeTexStorage2D(GLenum, GLsizei, GLenum, GLsizei, GLsizei) {}
void GLAPIENTRY FakeGetTexParameteriv(GLenum, GLenum pname, GLint* params)
{
    if (pname == GL_NUM_SPARSE_LEVELS_ARB)
        *params = s_SparseLevels;
}
void GLAPIENTRY FakeTexParameteri(GLenum target, GLenum pname, GLint param)
{
    if (pname != GL_TEXTURE_SPARSE_ARB)
        glTexParameteri(target, pname, param);
}
void GLAPIENTRY FakeTexPageCommitment(GLenum, GLint level, GLint x, GLint y, GLint, GLsizei width, GLsizei height, GLsizei,
                                      GLboolean commit)
{
    s_Calls.push_back({commit ? 'c' : 'd', level, x, y, width, height});
}
void GLAPIENTRY FakeTexSubImage2D(GLenum, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum, GLenum, const void*)
{
    s_Calls.push_back({'s', level, x, y, width, height});
}

// The stand-ins for one test.
struct FakeSparseGL
{
    FakeSparseGL()
    {
        s_Calls.clear();
        s_PageWidth = 256;
        s_PageHeight = 128;
        s_SparseLevels = 2;
        OverrideGLEntryForTesting(kGLEntry_GetInternalformativ, reinterpret_cast<void*>(&FakeGetInternalformativ));
        OverrideGLEntryForTesting(kGLEntry_TexStorage2D, reinterpret_cast<void*>(&FakeTexStorage2D));
        OverrideGLEntryForTesting(kGLEntry_GetTexParameteriv, reinterpret_cast<void*>(&FakeGetTexParameteriv));
        OverrideGLEntryForTesting(kGLEntry_TexParameteri, reinterpret_cast<void*>(&FakeTexParameteri));
        OverrideGLEntryForTesting(kGLEntry_TexPageCommitmentARB, reinterpret_cast<void*>(&FakeTexPageCommitment));
        OverrideGLEntryForTesting(kGLEntry_TexSubImage2D, reinterpret_cast<void*>(&FakeTexSubImage2D));
    }
    ~FakeSparseGL()
    {
        for (GLEntryIndex entry : {kGLEntry_GetInternalformativ, kGLEntry_TexStorage2D, kGLEntry_GetTexParameteriv, kGLEntry_TexParameteri,
                                   kGLEntry_TexPageCommitmentARB, kGLEntry_TexSubImage2D})
            OverrideGLEntryForTesting(entry, nullptr);
    }
};
} // namespace

// A 512x256 texture of 4 levels with 256x128 pages: levels 2 and 3 form
// the mip tail, committed at creation; tiles of paged levels are committed
// before they are written and released by null data, tail levels are
// written at their own size and never released.
TEST(SparseTexturesGL, TilesAreCommittedWrittenAndReleased)
{
    GfxDeviceGL& device = SparseDevice();
    FakeSparseGL fake;
    TextureID id = device.CreateTextureID();
    int tileWidth = 0, tileHeight = 0;
    device.CreateSparseTexture(id, 512, 256, kTexFormatRGBA32, 4, kTexColorSpaceLinear, &tileWidth, &tileHeight);
    EXPECT_EQ(256, tileWidth);
    EXPECT_EQ(128, tileHeight);
    std::vector<uint8_t> tile(256 * 128 * 4, 1);
    const int size = static_cast<int>(tile.size());
    device.UploadSparseTextureTile(id, 1, 1, 0, tile.data(), size, 1024);
    device.UploadSparseTextureTile(id, 0, 0, 1, tile.data(), size, 1024);
    device.UploadSparseTextureTile(id, 0, 0, 3, tile.data(), size, 1024);
    device.UploadSparseTextureTile(id, 1, 1, 0, nullptr, 0, 0);
    device.UploadSparseTextureTile(id, 0, 0, 2, nullptr, 0, 0);
    const std::vector<SparseCall> expected = {
        {'c', 2, 0, 0, 128, 64},                                    // the tail at creation
        {'c', 0, 256, 128, 256, 128}, {'s', 0, 256, 128, 256, 128}, // level 0 tile (1, 1)
        {'c', 1, 0, 0, 256, 128},     {'s', 1, 0, 0, 256, 128},     // level 1 (256x128) tile (0, 0)
        {'s', 3, 0, 0, 64, 32},                                     // tail level 3, its own size
        {'d', 0, 256, 128, 256, 128},                               // released; the tail stays
    };
    EXPECT_EQ(expected, s_Calls);
    device.DeleteTexture(id);
}

// Sizes that are not whole pages, and Alpha 8, fail with 1x1 tiles and no
// record; uploads for them do nothing.
TEST(SparseTexturesGL, FailedCreationsKeepNoRecord)
{
    GfxDeviceGL& device = SparseDevice();
    FakeSparseGL fake;
    const size_t before = GetSparseTextureCountGL();
    struct Case
    {
        int width, height;
        TextureFormat format;
        const char* message;
    } cases[] = {
        {1000, 1000, kTexFormatRGBA32,
         "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is 256x128; trying to create texture of size "
         "1000x1000"},
        {512, 256, kTexFormatAlpha8, "Sparse textures on OpenGL can't use Alpha8 format"},
        {512, 256, kTexFormatDXT5, "sparse textures cannot use texture format 12"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        TextureID id = device.CreateTextureID();
        int tileWidth = 0, tileHeight = 0;
        device.CreateSparseTexture(id, c.width, c.height, c.format, 1, kTexColorSpaceLinear, &tileWidth, &tileHeight);
        EXPECT_EQ(1, log.Count(c.message)) << c.message;
        EXPECT_EQ(1, tileWidth);
        EXPECT_EQ(1, tileHeight);
        EXPECT_EQ(before, GetSparseTextureCountGL());
        std::vector<uint8_t> tile(256 * 128 * 4);
        device.UploadSparseTextureTile(id, 0, 0, 0, tile.data(), static_cast<int>(tile.size()), 0);
        device.DeleteTexture(id);
    }
    EXPECT_TRUE(s_Calls.empty());
}

// Re-creating on the same texture replaces the record; deleting the texture
// removes it; tiles outside the level or short data are refused.
TEST(SparseTexturesGL, RecreationReplacesAndDeletionRemoves)
{
    GfxDeviceGL& device = SparseDevice();
    FakeSparseGL fake;
    s_SparseLevels = 1;
    TextureID id = device.CreateTextureID();
    int tileWidth = 0, tileHeight = 0;
    device.CreateSparseTexture(id, 512, 256, kTexFormatRGBA32, 1, kTexColorSpaceLinear, &tileWidth, &tileHeight);
    const size_t count = GetSparseTextureCountGL();
    s_PageWidth = 128;
    device.CreateSparseTexture(id, 256, 128, kTexFormatRGBA32, 1, kTexColorSpaceLinear, &tileWidth, &tileHeight);
    EXPECT_EQ(count, GetSparseTextureCountGL());
    EXPECT_EQ(128, tileWidth);
    std::vector<uint8_t> tile(128 * 128 * 4);
    {
        LogCapture log;
        device.UploadSparseTextureTile(id, 2, 0, 0, tile.data(), static_cast<int>(tile.size()), 0);
        device.UploadSparseTextureTile(id, 0, 0, 0, tile.data(), 16, 0);
        EXPECT_EQ(2u, log.Errors().size());
    }
    EXPECT_TRUE(s_Calls.empty());
    device.UploadSparseTextureTile(id, 1, 0, 0, tile.data(), static_cast<int>(tile.size()), 0);
    const std::vector<SparseCall> expected = {{'c', 0, 128, 0, 128, 128}, {'s', 0, 128, 0, 128, 128}};
    EXPECT_EQ(expected, s_Calls);
    device.DeleteTexture(id);
    EXPECT_EQ(count - 1, GetSparseTextureCountGL());
}
