// What the light pre-pass and deferred loops share: the lighting layers and
// the stencil bits that carry them, the light-volume meshes and the drawing
// of one light's volume or screen rectangle, the cookie of a light material,
// and the ways the two paths get the camera's depth and depth-normals
// textures.
//
// Stencil layout of both paths (8 bits). The object pass writes bits 0-3 and
// 5-7 (write mask 239); bit 4 is scratch for one light's volume mark:
//   128  every pixel the object pass drew (not background)
//    64  not lightmapped and not lit by light probes
//    32  beyond the shadow distance
//    16  inside the current light's volume (light passes only)
//  1<<i  the object's layer has lighting-layer index i (0-3)
#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ChannelAssigns;
class GfxDevice;
class Light;
class Material;
class RenderTexture;
struct ActiveLight;
namespace Kromel
{
class ShaderPassContext;
}

enum
{
    kStencilBitNotBackground = 128,
    kStencilBitNotLightmapped = 64,
    kStencilBitBeyondShadowDistance = 32,
    kStencilBitLightVolume = 16,
    kStencilMaskObjectPass = 239,
    kMaxLightingLayers = 4,
};

// The render-loop temporary slots the paths keep their textures in.
enum
{
    kDeferredSlotDepthNormals = 4,
    kDeferredSlotResolvedDepth = 5,
    kDeferredSlotBasePassDepth = 6,
    kDeferredSlotNormalsBuffer = 7,
    kDeferredSlotLightBuffer = 8,
    kDeferredSlotGBuffer0 = 10,
};

// The layers some light leaves out, grouped into at most four lighting
// layers whose index is written into the stencil.
struct LightingLayers
{
    // Bit n: layer n is excluded by at least one light.
    uint32_t lightingLayerMask = 0;
    // The lighting-layer index (0-3) of each layer, or -1.
    int layerToIndex[32];
    // Layers with their bit set (may exceed four; only four get an index).
    int layerCount = 0;

    // All entries -1 and no layers.
    LightingLayers();
    // The first four set layers (by number) get indices 3, 2, 1, 0.
    explicit LightingLayers(uint32_t mask);
};

// One object of a path's sorted array, by index.
struct PrePassRenderData
{
    int roIndex;
};

// The layers excluded by some light of the light manager (a culling mask of 0
// counts as lighting every layer); 0 without lights.
uint32_t CalculateLightingLayers();
// The lighting-layer bits (0-3) the light must not light.
uint32_t LightMask(const Light& light, const LightingLayers& layers);
// The lighting-layer stencil bit of a renderer layer, or 0.
inline uint32_t LightingLayerStencilBit(const LightingLayers& layers, int layer)
{
    const int index = layer >= 0 && layer < 32 ? layers.layerToIndex[layer] : -1;
    return index >= 0 ? 1u << index : 0u;
}

// Light-volume meshes of the built-in resources.
enum LightMeshKind
{
    kLightMeshIcosahedron,
    kLightMeshIcosphere,
    kLightMeshPyramid,
    kLightMeshCount
};
// Makes sure the three meshes are loaded (the instance ID of a missing one stays 0).
void InitLightMeshes();
// The mesh's instance ID after InitLightMeshes, 0 when it is missing.
int GetLightMeshInstanceID(LightMeshKind kind);
// Tests name meshes of their own (0: look the mesh up again).
void SetLightMeshForTesting(LightMeshKind kind, int instanceID);
// The mesh a point light's volume is drawn with: the fine sphere when its
// screen rectangle is more than a quarter of the viewport high.
inline LightMeshKind PointLightMeshKind(float screenRectHeight)
{
    return screenRectHeight > 0.25f ? kLightMeshIcosphere : kLightMeshIcosahedron;
}
// Whether RenderLightGeom can draw the light's volume: a point or spot light
// whose mesh is there. Without it (logged once per mesh) the light is drawn
// as its screen quad and gets no volume mark.
bool CanDrawLightVolume(const ActiveLight& light);

// Draws the light's volume (point: a sphere scaled by the range, spot: the
// pyramid) or, for directional lights, drawAsQuad and missing meshes, its
// screen rectangle at the near plane, with the pass already set.
void RenderLightGeom(const RenderLoopContext& context, const ActiveLight& light, const Vector3f& lightPosition,
                     const Matrix4x4f& lightMatrix, bool drawAsQuad, const ChannelAssigns* channels);

// "_LightTexture0" of the light material: the light's cookie, else the
// default spot cookie for a spot light, else left as it was.
void AssignCookieToMaterial(const Light& light, Material* material);

// On the OpenGL device: the current depth buffer resolved into a pool texture
// ("Deferred Depth", slot 5), which becomes the depth texture. Elsewhere the
// outputs are left alone.
void ResolveDepthIntoTextureIfNeeded(GfxDevice& device, RenderLoop& loop, DepthBufferFormat depthFormat, RenderTexture*& outDepthTexture,
                                     TextureID* outDepthTextureID, bool* outDepthWasCopied);
// Depth and stencil of the objects' pre-pass base passes drawn into a
// texture of their own ("Deferred BasePassDepth", slot 6).
RenderTexture* RenderBasePassDepth(const RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                                   dynamic_array<PrePassRenderData>& order, Kromel::ShaderPassContext& passContext);
// The forward-only objects (all, or only shadow receivers with a forward
// sub-shader) drawn into the target's depth.
void RenderForwardObjectsIntoDepth(const RenderLoopContext& context, RenderTexture* target, dynamic_array<RenderObjectData>* objects,
                                   RenderSurfaceHandle color, RenderSurfaceHandle depth, bool allObjects);
// The camera's depth and normals combined into one texture ("Camera
// DepthNormals", slot 4), set as "_CameraDepthNormalsTexture"; null without
// the combine shader.
RenderTexture* CombineDepthNormalsTexture(const RenderLoopContext& context);
