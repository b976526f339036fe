// Cube render textures processed on the graphics device, one screen-filling
// quad per face and mip whose texture coordinates are the cube directions of
// the face's corners: blending two cubes into a third, and building the
// blurred mip chain of a reflection cube (possibly over several frames).
#pragma once

#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"

class ChannelAssigns;
class GfxDevice;
class Material;
class RenderTexture;
class Texture;

// The drawing state of one call: the material whose pass 0 is applied, the
// channels applying it returned, and the per-draw properties handed to the
// device with the next face.
struct MaterialStateCache
{
    explicit MaterialStateCache(GfxDevice& device) : device(device) {}

    // Applies pass 0 of the material unless it is the one applied already.
    void SetMaterial(Material* material);

    GfxDevice& device;
    Material* material = nullptr;
    const ChannelAssigns* channels = nullptr;
    MaterialPropertyBlock properties;
};

// Face bits of a face mask: bit f selects cube face f (+X, -X, +Y, -Y, +Z, -Z).
enum
{
    kCubemapAllFacesMask = 63
};

// Draws the quad of one face into a mip of a cube render texture at depth z.
void RenderFace(GfxDevice& device, MaterialStateCache& cache, RenderTexture* target, int mip, int face, float z);

// Blends a and b by t (clamped to [0, 1]) into every face and mip of the
// target. False when the blend shader is missing.
bool CubemapGPUBlend(Texture* a, Texture* b, float t, RenderTexture* target);

// Blurs the mips firstMip..lastMip of cube a, using b (a cube of the same
// size) for the odd mips. skipCopy: the mip before the first one is already
// in b. finish: the call completes the chain (copying the blurred mips back
// with their final sampling levels). Returns -1 for a null texture or a
// missing shader, 1 when the cube was completed with face 5 in the mask,
// else 0.
int CubemapGPUConvolution(RenderTexture* a, RenderTexture* b, bool skipCopy, int faceMask, unsigned firstMip, unsigned lastMip,
                          bool finish);
