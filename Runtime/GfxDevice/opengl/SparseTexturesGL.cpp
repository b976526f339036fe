/*
 * Gives a texture virtual storage and then backs it with memory one tile at a time. Creation
 * checks the format and size, asks the driver for the page size, allocates the levels and records
 * the layout in a map keyed by texture ID. Uploads look that record up to turn tile indices into
 * texels, so a texture must be created here first and an ID without a record is ignored. Deleting
 * drops just the record. The device methods at the end forward to the free functions.
 */
#include "Runtime/GfxDevice/opengl/SparseTexturesGL.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// What an upload needs to know about a texture without asking GL again. Levels below sparseLevels
// are committed tile by tile; those from sparseLevels up to mipCount form the mip tail, which is
// committed as a whole at creation.
struct SparseTextureInfoGL
{
    TextureID texture;
    int width, height;
    int tileWidth, tileHeight;
    int sparseLevels;
    int mipCount;
    TextureFormat format;
    GLenum pixelFormat, pixelType;
};

typedef std::map<int, SparseTextureInfoGL, std::less<int>, stl_allocator<std::pair<const int, SparseTextureInfoGL>, kMemGfxDeviceId>>
    SparseTextureMap;
SparseTextureMap s_SparseTexturesGL;

// Drops the records without touching GL, so it needs no current context.
void CleanupSparseTexturesGL()
{
    s_SparseTexturesGL.clear();
}

RegisterRuntimeInitializeAndCleanup s_SparseTexturesGLCallbacks(nullptr, CleanupSparseTexturesGL, 0);

// The largest accepted side, 65536 texels. A full chain from that size has 17 levels (65536 >> 16
// is 1), which is where the mipCount limit in creation comes from.
const int kMaxSparseSizeGL = 1 << 16;
} // namespace

void CreateSparseTextureGL(TextureID texture, int width, int height, TextureFormat format, int mipCount, TextureColorSpace colorSpace,
                           int* tileWidth, int* tileHeight)
{
    *tileWidth = *tileHeight = 1;
    // An earlier record under this ID goes first, so a creation that fails below leaves no old
    // layout for uploads to use.
    s_SparseTexturesGL.erase(texture.m_ID);
    GfxDeviceGL::QueryOrCreateTextureNameGL(texture);
    // The calls below act on whatever is bound to GL_TEXTURE_2D, so the texture is bound through
    // the device on unit 0. This happens before the checks, so a refused texture still has a GL
    // name and stays bound.
    GetRealGfxDeviceGL().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    if (format == kTexFormatAlpha8)
    {
        ErrorString("Sparse textures on OpenGL can't use Alpha8 format");
        return;
    }
    GLint internalFormat = 0;
    GLenum pixelFormat = 0, pixelType = 0;
    const bool sRGB = colorSpace == kTexColorSpaceSRGB || colorSpace == kTexColorSpaceSRGBXenon;
    // A pixel format of -1 is refused as well as a failed lookup, because uploads pass the
    // recorded pixel format straight to TexSubImage2D.
    if (!GetUncompressedTextureFormatGL(format, sRGB, &internalFormat, &pixelFormat, &pixelType) || static_cast<GLint>(pixelFormat) == -1)
    {
        ErrorStringMsg("GL: sparse textures cannot use texture format %d", static_cast<int>(format));
        return;
    }
    if (width <= 0 || height <= 0 || width > kMaxSparseSizeGL || height > kMaxSparseSizeGL || mipCount <= 0 || mipCount > 17)
    {
        ErrorStringMsg("GL: sparse texture of %dx%d with %d levels refused", width, height, mipCount);
        return;
    }
    GLint tileX = 1, tileY = 1;
    gGL.GetInternalformativ(GL_TEXTURE_2D, static_cast<GLenum>(internalFormat), GL_VIRTUAL_PAGE_SIZE_X_ARB, 1, &tileX);
    gGL.GetInternalformativ(GL_TEXTURE_2D, static_cast<GLenum>(internalFormat), GL_VIRTUAL_PAGE_SIZE_Y_ARB, 1, &tileY);
    // The positive test comes first because it keeps the remainders from dividing by zero. With
    // 128 x 128 tiles, 1024 x 512 passes and 1000 x 512 is refused, as 1000 % 128 is 104.
    if (tileX <= 0 || tileY <= 0 || width % tileX != 0 || height % tileY != 0)
    {
        ErrorStringMsg("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; trying to create "
                       "texture of size %ix%i",
                       tileX, tileY, width, height);
        return;
    }
    gGL.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The sparse flag has to be set before TexStorage2D, which makes the storage immutable.
    // Without it the levels would be allocated as ordinary memory.
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SPARSE_ARB, GL_TRUE);
    gGL.TexStorage2D(GL_TEXTURE_2D, mipCount, static_cast<GLenum>(internalFormat), width, height);
    GLint sparseLevels = 1;
    gGL.GetTexParameteriv(GL_TEXTURE_2D, GL_NUM_SPARSE_LEVELS_ARB, &sparseLevels);
    // Clamped to the levels that exist: 0 puts the whole chain in the tail, and mipCount means
    // there is no tail to commit.
    sparseLevels = std::max(0, std::min(sparseLevels, mipCount));
    if (sparseLevels < mipCount)
    {
        // Committing the first tail level backs the entire tail. For a 1024 x 1024 texture with 4
        // sparse levels this is level 4, at 64 x 64.
        const int level = sparseLevels;
        gGL.TexPageCommitmentARB(GL_TEXTURE_2D, level, 0, 0, 0, std::max(width >> level, 1), std::max(height >> level, 1), 1, GL_TRUE);
    }
    // Recorded after every check has passed, so a record implies allocated storage and tile sizes
    // of at least 1.
    SparseTextureInfoGL info = {texture, width, height, tileX, tileY, sparseLevels, mipCount, format, pixelFormat, pixelType};
    s_SparseTexturesGL[texture.m_ID] = info;
    *tileWidth = tileX;
    *tileHeight = tileY;
}

void UploadSparseTextureTileGL(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, int dataSize, int)
{
    SparseTextureMap::const_iterator it = s_SparseTexturesGL.find(texture.m_ID);
    if (it == s_SparseTexturesGL.end())
        return;
    const SparseTextureInfoGL& info = it->second;
    // The level is clamped at 0 here because the shift runs before the range check below rejects
    // negative levels.
    const int levelWidth = std::max(info.width >> std::max(mip, 0), 1), levelHeight = std::max(info.height >> std::max(mip, 0), 1);
    const int x = tileX * info.tileWidth, y = tileY * info.tileHeight;
    if (mip < 0 || mip >= info.mipCount || tileX < 0 || tileY < 0 || x >= levelWidth || y >= levelHeight)
    {
        ErrorStringMsg("GL: sparse tile (%d, %d) of level %d is outside the texture", tileX, tileY, mip);
        return;
    }
    // A level smaller than a tile takes its own size: a 64 x 32 level with 128 x 128 tiles expects
    // 64 x 32 texels of data.
    const int width = std::min(levelWidth, info.tileWidth), height = std::min(levelHeight, info.tileHeight);
    if (data != nullptr && static_cast<uint64_t>(dataSize) < CalculateImageSize(width, height, info.format))
    {
        ErrorStringMsg("GL: sparse tile of %dx%d needs more than the %d bytes given", width, height, dataSize);
        return;
    }
    GetRealGfxDeviceGL().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    const bool paged = mip < info.sparseLevels;
    if (data != nullptr)
    {
        // Pages are committed before the write, since GL drops texels written to uncommitted
        // pages. Tail levels already have memory and are just written; for them null data does
        // nothing.
        if (paged)
            gGL.TexPageCommitmentARB(GL_TEXTURE_2D, mip, x, y, 0, info.tileWidth, info.tileHeight, 1, GL_TRUE);
        gGL.TexSubImage2D(GL_TEXTURE_2D, mip, x, y, width, height, info.pixelFormat, info.pixelType, data);
    }
    else if (paged)
        gGL.TexPageCommitmentARB(GL_TEXTURE_2D, mip, x, y, 0, info.tileWidth, info.tileHeight, 1, GL_FALSE);
}

void DeleteSparseTextureGL(TextureID texture)
{
    s_SparseTexturesGL.erase(texture.m_ID);
}

size_t GetSparseTextureCountGL()
{
    return s_SparseTexturesGL.size();
}

void GfxDeviceGL::CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount,
                                      TextureColorSpace colorSpace, int* tileWidth, int* tileHeight)
{
    // The free function writes the tile size unconditionally, so locals receive it and callers may
    // pass null for either pointer.
    int w = 1, h = 1;
    CreateSparseTextureGL(texture, width, height, format, mipCount, colorSpace, &w, &h);
    if (tileWidth != nullptr)
        *tileWidth = w;
    if (tileHeight != nullptr)
        *tileHeight = h;
}

void GfxDeviceGL::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize,
                                          int srcPitch)
{
    UploadSparseTextureTileGL(texture, tileX, tileY, mip, srcData, srcSize, srcPitch);
}
