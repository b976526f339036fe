// Sparse (partially resident) 2D textures of the OpenGL device: virtual
// storage whose pages are committed and filled one tile at a time.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Makes the texture sparse; the tile size, 1 x 1 on failure (logged).
void CreateSparseTextureGL(TextureID texture, int width, int height, TextureFormat format, int mipCount, TextureColorSpace colorSpace,
                           int* tileWidth, int* tileHeight);
// Commits and fills one tile of a level; null data releases the tile.
void UploadSparseTextureTileGL(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, int dataSize, int rowPitch);
// Forgets the texture's record (the GL texture goes with DeleteTexture).
void DeleteSparseTextureGL(TextureID texture);
// Live sparse textures (for tests).
size_t GetSparseTextureCountGL();
