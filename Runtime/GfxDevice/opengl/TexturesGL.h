// The OpenGL device's texture formats and the conversions of its uploads.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"

class ImageReference;

// Rows of the format table: texture formats 0 to 21.
const int kTextureFormatTableSizeGL = 22;

// One row of the format table (the sRGB internal format when sRGB); the
// pixel format and type are -1 for block-compressed formats. False for
// formats without a row (0, 21 and those past the table).
bool GetUncompressedTextureFormatGL(TextureFormat format, bool sRGB, GLint* internalFormat, GLenum* pixelFormat, GLenum* pixelType);

// Whether RGBM lightmaps are decoded when uploaded (the device cannot
// sample them as they are).
bool IsRGBMDecodeModeGL(TextureUsageMode usage);
// Whether a format is decoded to RGBA 32 bit on the CPU before upload.
bool NeedsDecompressionGL(TextureFormat format, TextureColorSpace colorSpace, bool rgbmDecode);

// Decodes one block-compressed level into RGBA 32 bit rows of the level's
// width (the buffer holds max(width, 4) x max(height, 4) texels); RGBM
// decoded in RGBM mode. False (logged) when the format has no decoder.
bool ConvertCompressedTextureUpload(int width, int height, TextureFormat format, const uint8_t* src, uint8_t* buffer, int& rowBytes,
                                    TextureUsageMode usage, TextureColorSpace colorSpace, int mip);
// Converts an uncompressed level into dstData (dstPixelFormat) through the
// buffer, RGBM decoded; declines (false) unless RGBM mode is on or the
// colour space is 2.
bool ConvertUncompressedTextureUpload(const uint8_t* src, uint8_t* dst, int blitMode, TextureFormat format, TextureUsageMode usage,
                                      TextureColorSpace colorSpace, int width, int height, uint8_t* dstData, int dstRowBytes,
                                      TextureFormat dstPixelFormat, uint8_t* buffer, int& rowBytes);

// Reads a rectangle of the bound framebuffer into the image at (destX,
// destY) in the image's format (ARGB float rows arrive in ARGB order).
bool ReadbackTextureGL(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY);
