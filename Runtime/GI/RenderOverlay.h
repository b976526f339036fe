// The GI debug overlays' drawing: four small debug materials, a GI texture in
// a corner of the window with the instance's lightmap UV layout drawn over it
// as a wireframe, and the instance's bounding box in the scene, all with the
// device's immediate-mode calls. Main thread only.
#pragma once

#include <utility>

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

class AABB;
class ChannelAssigns;
class GfxDevice;
class MeshRenderer;
class Object;
class Terrain;
class Texture;
class Texture2D;
namespace Orvik
{
class GameObject;
}

// A lightmapped instance (null when it cannot be resolved) and the input
// hash of its GI system.
typedef std::pair<Object*, Hash128> LightmapInstance;
typedef dynamic_array<LightmapInstance> LightmapInstanceList;

// The lightmap UVs an overlay uses: the static (0) or dynamic (1) lightmap
// type, or none.
const int kNoLightmapOverlay = -1;

extern const ColorRGBAf kUVColor;
extern const ColorRGBAf kBoxColor;
extern const ColorRGBAf kPixelPerfectBoxColor;

// Appends every instance of the scene's GI mapping, in mapping order; a
// terrain split into chunk systems is listed once.
void GetLightmapInstances(LightmapInstanceList& out);

// Types 5 and 6 show data on the static lightmap UVs. A type outside 0-7
// reads as 0 (nothing shown).
bool IsBakedUV(GITextureType type);
int GetLightmapTypeFromGIType(GITextureType type);

// What the texture shader receives for a type: "_Decode_HDR"'s first
// component, "_ConvertToLinearSpace" in gamma and in linear colour space, and
// "_StaticUV1".
struct GITextureShaderValues
{
    float decodeHDR;
    float convertGamma;
    float convertLinear;
    float staticUV1;
};
const GITextureShaderValues& GetGITextureShaderValues(GITextureType type);

// Writes the scale-offset into both built-in lightmap scale-offset vectors.
void SetStaticAndDynamicLightmapScaleAndOffset(const Vector4f& st);

// Each sets up its debug material and applies pass 0; null when its shader
// cannot be found (the lookup is tried again on the next call).
const ChannelAssigns* ApplyTextureUVShader(Texture* texture, GITextureType type);
const ChannelAssigns* ApplyColoredShader(const ColorRGBAf& color);
const ChannelAssigns* ApplyVertexColorsShader();
const ChannelAssigns* ApplyUVsAsPositionsShader(const ColorRGBAf& color, const Vector4f& lightmapST, int lightmapType);

// The box grown by 1 % as 12 line segments in three batches: the four edges at
// the lowest Y, the four at the highest Y, then the four upright ones.
void RenderBoundingBox(GfxDevice& device, const AABB& box);
// In world space with the camera's view and projection, in kUVColor.
void DoRenderBoundingBox(const AABB& box);

// The texture in the window's top-left corner inside a frame: at scale <= 0
// at its own size (orange frame, no wireframe), else fitted to the window
// less 10 pixels (white frame) with the object's UV wireframe over it. The
// device state it changes is restored.
void DoRenderUVOverlay(Texture2D* texture, int lightmapType, Object* object, GITextureType texType, float scale);
void DoRenderMeshRendererUVOverlay(int lightmapType, MeshRenderer* renderer);
void DoRenderTerrainUVOverlay(int lightmapType, Terrain* terrain);
// The texture's part that `visibleRect` shows, the texture filling
// `textureRect`, with the game object's UV wireframe.
void DrawTextureWithUVOverlay(Texture2D* texture, const Orvik::GameObject* gameObject, const RectT<float>& visibleRect,
                              const RectT<float>& textureRect, GITextureType type);
