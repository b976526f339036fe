// Albedo and emission of a system's objects in its lightmap space: drawn with
// the meta pass of their materials into an off-screen target whose unit
// square is the system's lightmap, read back, then grown into the empty
// texels (dilation) and halved. Main thread, with the graphics device.
#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Image;
struct ChartMask;

// One object of a system: a mesh renderer or a terrain.
struct AlbedoRendererObject
{
    int32_t instanceID = 0;
    // Scale (x, y) and offset (z, w) of the object's lightmap UVs in the system's texture.
    Vector4f lightmapST = Vector4f(1, 1, 0, 0);
    // A terrain chunk's splat base texture scale and offset; (1, 1, 0, 0) otherwise.
    Vector4f uvST = Vector4f(1, 1, 0, 0);
};
typedef dynamic_array<AlbedoRendererObject, 4> AlbedoRendererObjects;

// What to render.
enum GIRenderType
{
    kGIRenderAlbedo = 1,
    kGIRenderRealtimeEmissive = 2,
    kGIRenderBakedEmissive = 4,
    // Lay out by the static lightmap UVs instead of the real-time ones.
    kGIRenderStaticLightmapUVs = 8,
};

enum eRenderTextureType
{
    kRenderTextureAlbedo = 0,
    kRenderTextureEmissive = 1,
};

struct PackedUVStream
{
    dynamic_array<Vector2f> uvs;
    int32_t first = 0;
    int32_t second = 0;
    void Init(int count, const Vector2f* source, int32_t a, int32_t b);
};

// Whether albedo can be rendered: a graphics device that is not the null
// one. Without, logs "Error: Global Illumination requires a graphics device
// to render albedo." and gives false.
bool CheckAlbedoDevice();

// Render width x height texels, then (when `postprocess`) dilate and halve
// into `out` (width x height / 4 per halving). False, `out` untouched, when
// nothing could be rendered; albedo also needs a real graphics device.
bool RenderAlbedo(int width, int height, const AlbedoRendererObjects& objects, ColorRGBA32* out, int downsamplePasses, int dilatePasses,
                  int renderType, bool postprocess, const ChartMask* chartMask);
bool RenderEmissive(int width, int height, const AlbedoRendererObjects& objects, ColorRGBA32* out, int downsamplePasses, int dilatePasses,
                    int renderType, bool postprocess, const ChartMask* chartMask);

// Draws every object filled and once more as wireframe into a width x height
// temporary target and reads it back into `image` (RGBA32); the read-back's
// success. The device's state and the pool's texture are given back.
bool RenderObjects(eRenderTextureType textureType, int width, int height, const AlbedoRendererObjects& objects, int renderType,
                   Image& image);
// The meta-pass inputs, then every object's meta pass (the default diffuse
// material's when its own has none) into the current target.
void RenderAllTheObjects(int renderType, const AlbedoRendererObjects& objects, eRenderTextureType textureType);
// Step 3 of the rendering: dilated and halved, or copied as it is.
void Postprocess(const Image& image, ColorRGBA32* out, int downsamplePasses, int dilatePasses, bool postprocess,
                 const ChartMask* chartMask);

// The post-processing alone, on an image in memory (RGBA32 texels).
void PostprocessAlbedo(const Image& image, ColorRGBA32* out, int downsamplePasses, int dilatePasses, bool postprocess,
                       const ChartMask* chartMask);
void PostprocessEmissive(const Image& image, ColorRGBA32* out, int downsamplePasses, int dilatePasses, bool postprocess,
                         const ChartMask* chartMask);

// Dilation passes, then halvings, of the image into `out`. A chart mask
// keeps the charts apart; one of another size than the image is not used
// (one error).
void DilateAndDownsample(const Image& image, int downsamplePasses, int dilatePasses, ColorRGBA32* out, const ChartMask* chartMask);
// The same on raw texels (`pixels` is width x height, row after row).
void DilateAndDownsample(const ColorRGBA32* pixels, int width, int height, int downsamplePasses, int dilatePasses, ColorRGBA32* out,
                         const int32_t* chartMask);

// One dilation pass from `source` into `destination` (width and height at
// least 2); the two pointers are exchanged afterwards. The chart mask, when
// given, is indexed like the image.
void Dilate(ColorRGBA32*& source, ColorRGBA32*& destination, int width, int height, int stride, const int32_t* chartMask);
// The alpha-weighted mean of the listed neighbours of `source` (offsets
// relative to it) into `destination`, left alone when none is opaque; with
// chart identifiers only the neighbours of the texel's own chart count.
void Extrapolate(const ColorRGBA32* source, ColorRGBA32& destination, const int* offsets, int count);
void Extrapolate(const ColorRGBA32* source, ColorRGBA32& destination, const int* offsets, int count, const int32_t* chart);
// Halves in place: each 2 x 2 block's channel sum shifted right by 2.
void Downsample(ColorRGBA32* pixels, int width, int height, int stride);
// ARGB bytes to RGBA.
void Swizzle(ColorRGBA32* pixels, int width, int height);
// c = trunc((c / 255)^(1 / boost) x 255) for r, g, b of texels with alpha.
void BoostAlbedo(ColorRGBA32* pixels, int width, int height, int stride, float boost);
