// What one camera cull reads and writes: the renderer lists, the culling
// parameters and the lists of visible indices.
#pragma once

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

struct SceneNode;
struct CullingOutput;
namespace Umbra
{
class Tome;
class Visibility;
} // namespace Umbra

// The five renderer lists of a cull, always in this order.
enum RendererCullListType
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kSceneIntermediate = 2,
    kCameraIntermediate = 3,
    kTreeRenderers = 4,
    kVisibleListCount = 5,
};

// A list of 32-bit indices in temporary memory.
struct IndexList
{
    int* indices = nullptr;
    int size = 0;
    int reservedSize = 0;

    int& operator[](int i) { return indices[i]; }
    const int& operator[](int i) const { return indices[i]; }
};

// capacity indices, 16-byte aligned, temporary memory; size 0.
void InitIndexList(IndexList& list, int capacity);
void DestroyIndexList(IndexList& list);

// One renderer list: nodes and their world boxes.
struct RendererCullData
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    uint64_t rendererCount = 0;
};

// The active-LOD byte mask and the fade of every LOD group of one LOD group
// manager, for one camera. Entry 0 is the one disabled LOD groups point at: it
// shows every level (mask 0xFF, fade 0).
struct LODDataSet
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    uint32_t count = 0;
};
const uint8_t kDisabledLODGroupMask = 0xFF;

// Layer-cull modes.
enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

struct CullingParameters
{
    enum
    {
        kMaxCullingPlanes = 10,
        kOptimizedPlaneFloats = 12 * 4,
    };

    // What LOD selection reads.
    bool isOrthographic = false;
    Vector3f lodPosition = Vector3f::zero;
    float lodFieldOfView = 60.0f;
    float orthoSize = 5.0f;
    int cameraPixelHeight = 0;

    // The first six are the view frustum (left, right, bottom, top, near, far);
    // further ones are extra clip planes.
    Plane cullingPlanes[kMaxCullingPlanes];
    int cullingPlaneCount = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float layerFarCullDistances[32] = {};
    int layerCull = kLayerCullNone;
    // The culling planes as PrepareOptimizedPlanes packs them.
    alignas(16) float optimizedCullingPlanes[kOptimizedPlaneFloats] = {};
    Matrix4x4f worldToClipMatrix = Matrix4x4f::identity;
    // The reference of spherical layer culling and of occlusion queries.
    Vector3f position = Vector3f::zero;
    // Towards a directional light (shadow-caster culling with occlusion).
    Vector3f lightDir = Vector3f::zero;
};

// Copies count planes (at most 10), stores the count and packs them.
void SetCullingPlanes(CullingParameters& parameters, const Plane* planes, int count);

// Called after every culling job with the list's nodes, boxes, the job's
// surviving indices and the user data; it may remove further indices.
typedef void (*CullingFunction)(const SceneNode* nodes, const AABB* boxes, IndexList& visible, void* userData);

struct SceneCullingParameters : CullingParameters
{
    RendererCullData renderCullData[kVisibleListCount];
    // Indexed by a node's lodDataIndex.
    const LODDataSet* lodDataSets = nullptr;
    uint32_t lodDataSetCount = 0;
    bool excludeLightmappedShadowCasters = false;
    bool cullLights = false;
    int renderPath = 1;
    CullingOutput* sceneCullingOutput = nullptr;
    const Umbra::Tome* umbraTome = nullptr;
    void* umbraGateState = nullptr;
    // Handed to the occlusion kit's portal query.
    uint32_t umbraQueryFlags = 0;
    CullingFunction cullFunction = nullptr;
    void* cullFunctionUserData = nullptr;
};

struct CullingOutput
{
    IndexList visible[kVisibleListCount];
    // Occlusion culling is in use for this cull; a failed portal query clears it.
    bool useUmbraOcclusionCulling = false;
    // The portal query's results of job 0; its object list is visible list 0.
    Umbra::Visibility* umbraVisibility = nullptr;
};

// Each visible list gets its renderer list's count as capacity.
void CreateCullingOutput(const RendererCullData* data, CullingOutput& output);
void DestroyCullingOutput(CullingOutput& output);
