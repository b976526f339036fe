// A camera's render loop: the per-frame render records built from the cull
// results, split at queue 2500 into an opaque and a transparent list, the
// dispatch to the loop of the rendering path, the skybox and image filters
// between the two lists, and the loop's temporary render textures.
#pragma once

#include <cmath>
#include <cstdint>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/VisibleNode.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class Material;
class RenderLoop;
class RenderTexture;
class Shader;
class ShadowMapCache;
struct ActiveLights;
struct CullResults;
struct ShadowCullData;

// Built-in render textures a loop may keep for the frame (0 to 13).
enum
{
    kRenderLoopTempBufferCount = 14,
    kBuiltinRenderTextureCurrentActive = 1,
};

// One shader pass of one record: the record's index and the pass data.
struct RenderPassData
{
    UInt32 roIndex;
    // Bits 0-7 the pass index, 8-15 the pass light mode, bit 24 the object's
    // first pass, bit 25 set on every pass of an object with two or more.
    UInt32 data;

    enum
    {
        kFirstPassBit = 0x1000000,
        kMultiPassBit = 0x2000000,
    };
    int GetPassIndex() const { return static_cast<int>(data & 0xFF); }
    int GetLightMode() const { return static_cast<int>((data >> 8) & 0xFF); }
    bool IsFirstPass() const { return (data & kFirstPassBit) != 0; }
};

// What the pass sort of one list (RankedPassSort.h) keeps from one frame for
// the next: the order its objects took, and the passes it was given with its
// objects' ranks and what it made of them. The objects of a scene that has
// not moved take the same order again, and their passes the same places.
struct RenderPassSortMemo
{
    // The pass order kept for; -1 nothing kept.
    int passOrder = -1;
    // Object indices, in the order they sorted.
    dynamic_array<UInt16> objectOrder{kMemRenderer};
    dynamic_array<RenderPassData> passesGiven{kMemRenderer};
    dynamic_array<UInt64> objectKeys{kMemRenderer};
    dynamic_array<RenderPassData> passesSorted{kMemRenderer};
};

// What every path loop of one camera frame reads.
struct RenderLoopContext
{
    Camera* camera = nullptr;
    CullResults* cullResults = nullptr;
    ShadowCullData* shadowCullData = nullptr;
    ShadowMapCache* shadowMapCache = nullptr;
    Matrix4x4f worldToCamera;
    Rectf viewportRect;
    Vector3f cameraPosition;
    bool orthoSorting = false;
    bool skipRenderables = false;
    bool hasReplacementShader = false;
    int queueBegin = 0;
    int queueEnd = 0;
    RenderLoop* renderLoop = nullptr;
};

// How far ahead of the object being read the loops fetch its renderer.
const size_t kPrefetchRendererDistance = 4;

// Asks for the cache lines of a renderer about to be read: a renderer
// component's members lie on both sides of its BaseRenderer part, from the
// component's own fields just before it to the mesh fields some 380 bytes on.
// (A fetch is only a hint: a line off either end of a smaller renderer costs
// nothing but the fetch.)
inline __attribute__((always_inline)) void PrefetchRenderer(const void* renderer)
{
    const char* at = static_cast<const char*>(renderer);
    for (int line = -1; line < 6; ++line)
        __builtin_prefetch(at + 64 * line);
}

// One visible renderer's material slot, with its sort keys cached.
struct RenderObjectData
{
    Material* material;
    SInt16 queueIndex;
    SInt16 subsetIndex;
    // Low 15 bits: the sub-shader (0x7FFF not chosen yet); bit 15: odd negative scale.
    UInt16 subShaderIndex;
    UInt16 sourceMaterialIndex;
    LightmapIndices lightmapIndices;
    int staticBatchIndex;
    // Larger is nearer.
    float distance;
    float distanceAlongView;
    VisibleNode* visibleNode;
    Shader* shader;
    UInt16 sortPriority;
    UInt32 globalLayeringData;

    enum
    {
        kSubShaderNotChosen = 0x7FFF,
        kOddNegativeScaleBit = 0x8000,
    };
    int GetSubShaderIndex() const
    {
        const int index = subShaderIndex & kSubShaderNotChosen;
        return index == kSubShaderNotChosen ? -1 : index;
    }
    bool GetOddNegativeScale() const { return (subShaderIndex & kOddNegativeScaleBit) != 0; }
};

// A render queue from data stored in a record's 16-bit queue: clamped, never wrapped.
inline SInt16 ClampRenderQueueIndex(int queue)
{
    return static_cast<SInt16>(queue < -32768 ? -32768 : (queue > 32767 ? 32767 : queue));
}

// Orders two sort distances (larger nearer) totally: -1 when a is farther
// than b, 1 when nearer, 0 when equal. A NaN distance counts as the farthest
// of all, so the sorters keep a strict weak order whatever the bounds were.
inline int CompareSortDistance(float a, float b)
{
    const bool nanA = std::isnan(a), nanB = std::isnan(b);
    if (nanA || nanB)
        return nanA == nanB ? 0 : (nanA ? -1 : 1);
    return a < b ? -1 : (b < a ? 1 : 0);
}

class RenderLoop : public RenderLoopContext
{
public:
    explicit RenderLoop(Camera& camera);
    Camera& GetCamera() { return *camera; }
    ImageFilters& GetImageFilters() { return m_ImageFilters; }

    // The frame's matrices, position, rectangle and sorting mode; empties the
    // lists and the temporary slots (without releasing what they held).
    void PrepareFrame(bool skipRenderables, bool hasReplacementShader);
    // Returns the temporary render textures to the pool and clears the frame's grab state.
    void CleanupAfterRenderLoop();

    dynamic_array<RenderObjectData> opaqueObjects;
    dynamic_array<RenderObjectData> transparentObjects;
    RenderTexture* tempBuffers[kRenderLoopTempBufferCount] = {};
    // One per pass order of the forward and vertex-lit loops (RenderPassOrder).
    RenderPassSortMemo passSortMemos[4];

private:
    ImageFilters m_ImageFilters;
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);
ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop);
inline void CleanupAfterRenderLoop(RenderLoop& loop)
{
    loop.CleanupAfterRenderLoop();
}
void AddRenderLoopTempBuffer(RenderLoop* loop, int type, RenderTexture* texture);
RenderTexture* GetRenderLoopTempBuffer(RenderLoop* loop, int type);

// Fills the loop's opaque and transparent lists from the cull results' visible
// nodes (the records step of a frame, after PrepareFrame).
void BuildRenderObjects(RenderLoop& loop, CullResults& results);

// Draws the culled frame with the loop of the rendering path.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, ShadowMapCache* shadowCache, bool skipRenderables);
// Runs the filters after opaque geometry (afterOpaque) or the final ones,
// with the camera's command buffers around them.
void RenderImageFilters(RenderLoop& loop, RenderTexture* finalTarget, bool afterOpaque);

// The loops of the rendering paths, as DoRenderLoop calls them.
struct RenderLoopPaths
{
    void (*forward)(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque, bool disableDynamicBatching,
                    const ActiveLights& lights, bool linear, bool clearFirst);
    void (*vertexLit)(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque, const ActiveLights& lights,
                      bool linear, bool clearFirst);
    // Deferred (3) and light pre-pass (2): what they cannot draw goes into forwardObjects.
    void (*deferred)(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& forwardObjects,
                     RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture, const ActiveLights& lights, bool linear,
                     bool& depthWasCopied);
    void (*prePass)(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& forwardObjects,
                    RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture, const ActiveLights& lights, bool linear,
                    bool& depthWasCopied);
};
// The engine's path loops.
RenderLoopPaths GetDefaultRenderLoopPaths();
// Tests put loops of their own in place of the path loops; returns the previous set.
RenderLoopPaths SetRenderLoopPathsForTesting(const RenderLoopPaths& paths);

// A loop tests put in place of the whole frame (null: none), to see what a
// camera's render asks of its loop and when.
typedef void RenderLoopFunction(RenderLoop& loop, int renderingPath, CullResults& results, ShadowMapCache* shadowCache,
                                bool skipRenderables);
void SetRenderLoopForTesting(RenderLoopFunction* loop);
