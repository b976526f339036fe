// The forward rendering path's loop: a list of render records drawn with
// their forward base and additive passes.
#pragma once

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSorters.h"

#include "Runtime/Camera/RenderLoops/ShadowHooks.h"
#include "Runtime/Geometry/AABB.h"

struct ActiveLight;
struct ForwardLightsBlock;
class Light;
class LightmapSettings;
class Texture;

// A shadowed light's map and the receivers that need it.
struct ForwardShadowMap
{
    const ActiveLight* light = nullptr;
    Texture* texture = nullptr;
    Matrix4x4f shadowMatrix;
    MinMaxAABB receiverBounds;
};

// Records that a receiver with the bounds needs the light's shadow: merged
// into the light's entry, else a new entry unless a light that is not
// directional lies (depth along the view minus its range) beyond the shadow
// distance.
void PutAdditionalShadowLight(const AABB& receiverBounds, const ActiveLight& light, const Matrix4x4f& worldToCamera,
                              float maxShadowDistance, dynamic_array<ForwardShadowMap>& shadowMaps);

// What a pass set-up depends on besides the pass: equal consecutive states
// draw with the pass already set.
struct BasicShaderRenderState
{
    Material* material = nullptr;
    Shader* shader = nullptr;
    int propertiesHash = 0;
    int subShaderIndex = 0;
    int oddNegativeScale = 0;
    float lodFade = 0.0f;
    LightmapIndices lightmapIndices;

    // LOD fades of one sign: non-negative ones differ by their 1/16 step,
    // negative ones by more than 0.000001.
    static bool IsDifferent(const BasicShaderRenderState& a, const BasicShaderRenderState& b);
};

struct ForwardShaderRenderState
{
    BasicShaderRenderState basic;
    int passType = 0;
    int passIndex = 0;
    const ForwardLightsBlock* lights = nullptr;
    int receiveShadows = 0;

    // Same object, or equal states with blocks of the same lights (blends
    // within 0.000001) and the same pass and shadow reception.
    friend bool operator==(const ForwardShaderRenderState& a, const ForwardShaderRenderState& b);
};

// Whether two light blocks hold the same values, bit for bit, and the same
// lights: an object may then share the block of the object before it.
bool SameLightsBlock(const ForwardLightsBlock& a, const ForwardLightsBlock& b);

// What decides which of an object's passes the forward loop draws.
struct ForwardPassChoice
{
    // The object falls back to its shader's vertex-lit sub-shader.
    bool vertexLitFallback = false;
    bool lightmapped = false;
    // The device takes RGBM lightmaps (3 or more fixed-function texture units).
    bool rgbmLightmaps = true;
    // The object's light block holds additive lights.
    bool hasAddLights = false;
};

// Whether a pass of the light mode is drawn for the object.
bool IsForwardPassUsable(int lightMode, const ForwardPassChoice& choice);

// Appends one record per usable pass (light modes in pass order): the first
// carries the first-pass bit, all carry the multi-pass bit when two or more
// are usable.
void AppendForwardPassRecords(UInt32 roIndex, const int* passLightModes, int passCount, const ForwardPassChoice& choice,
                              dynamic_array<RenderPassData>& out);

// One call of the forward loop: each object's light block, its pass records
// and the shadow maps its receivers need, then the drawing in sorted order.
struct ForwardShaderRenderLoop
{
    template <bool opaque> using RenderObjectSorter = ForwardShaderRenderObjectSorter<opaque>;

    ForwardShaderRenderLoop();

    // Draws the sorted records: base passes batched, additive passes one
    // light at a time under the light's scissor, camera renderables by queue.
    void PerformRendering(const ActiveLight* mainShadowLight, const ShadowCullData& shadowCullData, bool disableDynamicBatching,
                          bool sRGBWrite, bool clearFirst, bool opaque);
    // The light's map (and for a directional light its screen-space map),
    // stored in the camera's cache when one was made.
    void RenderLightShadowMaps(ForwardShadowMap& map, ShadowCameraData& cameraData, bool softShadows, bool dualLightmapsInForward,
                               bool clearFirst, Kromel::ShaderPassContext& context);
    // The drawing's steps: the shadow maps of the main and the additional
    // lights, found in the cache or rendered (true when the main light has
    // one); the camera's set-up, lightmaps, clear and ambient before the
    // passes; an object's additive pass, once per additive light of its
    // block; the lights, lightmaps and shadow of a pass of any other mode.
    bool PrepareShadowMaps(const ActiveLight* mainShadowLight, ShadowCameraData& cameraData, bool softShadows, bool dualLightmapsInForward,
                           bool clearFirst, Kromel::ShaderPassContext& context);
    void BeginPasses(bool restoreSetup, LightmapSettings* lightmapSettings, bool sRGBWrite, bool clearFirst, bool opaque,
                     Kromel::ShaderPassContext& context);
    void RenderAddLights(const RenderObjectData& o, int passIndex, const ForwardLightsBlock& block, bool receiveShadows, bool softShadows,
                         bool scissorWasEnabled, const RectInt& scissorRect, BatchRenderer& batch, Kromel::ShaderPassContext& context);
    void SetupPassLights(int lightMode, const RenderObjectData& o, const ForwardLightsBlock& block, bool receiveShadows, bool mainShadowed,
                         bool softShadows, LightmapSettings* lightmapSettings, Kromel::ShaderPassContext& context);
    void SetLightShadowProps(const Light& light, Texture* shadowMap, const Matrix4x4f& shadowMatrix, bool dropFadeZW,
                             Kromel::ShaderPassContext& context) const;
    RenderTexture* CollectShadows(RenderTexture* shadowMap, const Light* light, const Matrix4x4f* shadowMatrix,
                                  const ShadowCameraData& cameraData, bool dropFadeZW, bool, bool, Kromel::ShaderPassContext& context);

    const ForwardLightsBlock& GetLightsBlock(UInt32 roIndex) const;

    RenderLoopContext* context = nullptr;
    dynamic_array<RenderObjectData>* objects = nullptr;
    dynamic_array<UInt32> objectLightOffsets;
    dynamic_array<unsigned char> lightsBuffer;
    dynamic_array<RenderPassData> plainRenderPasses;
    ForwardShadowMap mainShadowMap;
    dynamic_array<ForwardShadowMap> shadowMaps;
    float shadowDistance = 0.0f;
    float shadowRange = 0.0f;
    RenderLoopStats stats;
};

ForwardShaderRenderLoop* CreateForwardShaderRenderLoop();
void DeleteForwardShaderRenderLoop(ForwardShaderRenderLoop* loop);

// Prepares and draws the list with the objects' forward passes (their
// vertex-lit passes when their shader has no forward sub-shader).
void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque,
                               bool disableDynamicBatching, const ActiveLights& lights, bool linear, bool clearFirst);
