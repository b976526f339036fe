// The textures the engine makes for itself at start-up, filled texel by
// texel: constant colours for unset texture properties, a neutral normal map,
// ramps, the halo and attenuation curves, the dither masks, a random-rotation
// texture, the specular look-up table and a default texture per dimension.
// They are hidden, never saved, live until the process ends, and are bound to
// the device's built-in texture slots. Main thread.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Vector3.h"

class Cubemap;
class Texture2D;
class Texture3D;

namespace builtintex
{
// Makes every texture once (a second call does nothing), sets the default
// texture of each dimension and binds the slots.
void GenerateBuiltinTextures();
// Binds the textures to the device's built-in slots again (after the device
// was re-created); a missing texture leaves its slot empty.
void ReinitBuiltinTextures();

// Null before generation (and for the 3D mask without 3D textures).
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetDitherMaskTexture2D();
Texture3D* GetDitherMaskTexture3D();
Texture2D* GetAttenuationTexture();
// The attenuation texture's instance ID as generated (0 before generation),
// whether or not the texture is still alive.
extern int gAttenuationTex;
inline int GetAttenuationTextureInstanceID()
{
    return gAttenuationTex;
}
Texture2D* GetHaloTexture();
Cubemap* GetBlackCube();
// Valid only after generation.
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
// The texture an empty slot of the dimension shows; 0 when none.
TextureID GetDefaultTexture(TextureDimension dim);

// Makes the two dither masks (part of generation).
void GenerateDitherTextures();
} // namespace builtintex

// Called as generator(texture, texel, x, y, width, height) for every texel,
// row by row.
typedef void (*BuildTextureGenerator)(Texture2D* texture, uint8_t* texel, int x, int y, int width, int height);
typedef void (*Build3DTextureGenerator)(uint8_t* texel, int x, int y, int z, int width, int height, int depth);
typedef void (*CubeTextureGenerator)(uint8_t* texel, const Vector3f& direction);

// A hidden generated 2D texture (colour space: 0 linear, 1 sRGB), uploaded;
// null when it cannot be made.
Texture2D* BuildTexture(const char* name, int width, int height, TextureFormat format, BuildTextureGenerator generator,
                        TextureColorSpace colorSpace, bool mipmaps);
Texture3D* Build3DTexture(const char* name, int width, int height, int depth, TextureFormat format, Build3DTextureGenerator generator,
                          TextureColorSpace colorSpace);
// Fills all six faces of an initialised cubemap; the direction points at the
// texel's corner.
void GenerateCubeTexture(Cubemap* cubemap, CubeTextureGenerator generator);
