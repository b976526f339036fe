// The camera's culling set-up: whether it may cull, the pre-cull events, the
// rendering path, and the culling parameters of the scene cull.
#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraHooks.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"

// Turns a camera's settings into filled culling results. Cull and StandaloneCull build the
// parameters and hand them to CustomCull, which sends the pre-cull events, checks that the camera
// may still cull, has PrepareSceneCullingParameters gather renderer lists, planes and LOD masks,
// then picks the replacement shader, sets up shadow culling and last runs the scene cull. The
// results hold pointers into their own members, so they must stay in place while those are in use.
// The rendering path worked out here also steers the depth textures.
void Camera::Cull(CullResults& results)
{
    int flags = kCullFlagNeedsLighting;
    if (m_OcclusionCulling)
        flags |= kCullFlagOcclusionCull;
    CameraCullingParameters parameters(*this, flags);
    CustomCull(parameters, results);
}

// Culls even when the camera is disabled or its object inactive, because the force flag skips the
// live check in CustomCull. An empty tag becomes -1 instead of being looked up.
void Camera::StandaloneCull(Shader* replacementShader, const std::string& replacementTag, CullResults& results)
{
    int flags = kCullFlagNeedsLighting | kCullFlagForceEvenIfCameraIsNotActive;
    if (m_OcclusionCulling)
        flags |= kCullFlagOcclusionCull;
    CameraCullingParameters parameters(*this, flags);
    parameters.replacementShader = replacementShader;
    parameters.replacementTag = replacementTag.empty() ? -1 : Kromel::GetShaderTagID(replacementTag.c_str());
    CustomCull(parameters, results);
}

// Each early return leaves the results as they came in, without setting isValid, so a caller has
// to test that flag before using them.
void Camera::CustomCull(const CameraCullingParameters& parameters, CullResults& results)
{
    if (m_IsCulling)
    {
        DebugStringToFile("Recursive culling with the same camera is not possible.", 0, __FILE__, __LINE__, kError, GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;

    MessageData data;
    SendMessageAny(kPreCull, data);
    CallCameraScriptingMethod(*this, kCameraMethodPreCull);

    // The live test comes after the pre-cull events because a handler may disable the camera or
    // deactivate its object. The object pointer is fetched only now for the same reason.
    Orvik::GameObject* go = GetGameObjectPtr();
    const bool live = go != nullptr && go->IsActive() && GetEnabled();
    if (!live && (parameters.cullingFlags & kCullFlagForceEvenIfCameraIsNotActive) == 0)
        return;
    Orvik::Scene* scene = Orvik::GetScenePtr();
    if (scene == nullptr)
        return;

    // From here to the end nothing returns early. A new exit in between would have to clear the
    // flag first, or every later cull of this camera would be refused as recursive.
    m_IsCulling = true;
    ITerrainManager* terrain = GetITerrainManager();
    if (m_CullingMask != 0 && terrain != nullptr)
        terrain->CullAllTerrains(static_cast<int>(m_CullingMask));
    // Must run before the scene's bounding box arrays are handed to the cull below, or moved
    // objects would be tested with stale boxes.
    scene->RecalculateDirtyBounds();
    PrepareSceneCullingParameters(parameters, CalculateRenderingPath(), results);

    // A shader passed in by the caller wins over the camera's own. The camera's is looked up by
    // instance ID, and the cast gives null when that ID yields no shader, which leads to the last
    // branch. This is settled before the shadow set-up, which takes the chosen shader and tag.
    if (parameters.replacementShader != nullptr)
    {
        results.replacementShader = parameters.replacementShader;
        results.replacementTag = parameters.replacementTag;
    }
    else if (Shader* shader = dynamic_cast<Shader*>(InstanceIDToObject(m_ReplacementShader.GetInstanceID())))
    {
        results.replacementShader = shader;
        results.replacementTag = m_ReplacementTag.empty() ? -1 : Kromel::GetShaderTagID(m_ReplacementTag.c_str());
    }
    else
    {
        results.replacementShader = nullptr;
        results.replacementTag = -1;
    }

    if (results.sceneCullParameters.cullLights)
    {
        ShadowCullData* shadowData = ORVIK_NEW(ShadowCullData, kMemTempAlloc)();
        shadowData->replacementTagID = -1;
        SetupShadowCullData(*this, GetPosition(), results.replacementShader, results.replacementTag, results.sceneCullParameters,
                            *shadowData);
        // The shadow cull gets the occlusion output only when occlusion culling is on and a
        // visibility buffer exists. The pointer aims into the results object itself.
        if (results.sceneCullingOutput.useUmbraOcclusionCulling && results.sceneCullingOutput.umbraVisibility != nullptr)
            shadowData->sceneCullingOutput = &results.sceneCullingOutput;
        // Frees the block from an earlier cull into the same results before the new one replaces
        // it. Both use the temp allocator label, which has to match between allocation and
        // deletion.
        ORVIK_DELETE(results.shadowCullData, kMemTempAlloc);
        results.shadowCullData = shadowData;
    }

    CullScene(results.sceneCullParameters, results);
    results.isValid = true;
    m_IsCulling = false;
}

// Builds one bounds and nodes list per renderer source, initialises the results with them, then
// fills the scene cull parameters. The LOD step comes last because it reads those parameters.
void Camera::PrepareSceneCullingParameters(const CameraCullingParameters& parameters, int renderingPath, CullResults& results)
{
    Orvik::Scene& scene = Orvik::GetScene();
    // The tome stays null when the caller did not ask for occlusion culling or the scene returns
    // none. Either way the cull goes on, with useUmbraOcclusionCulling false.
    const Umbra::Tome* tome = (parameters.cullingFlags & kCullFlagOcclusionCull) != 0 ? scene.GetUmbraTome() : nullptr;

    RendererCullData lists[kVisibleListCount];
    lists[kStaticRenderers].bounds = scene.GetStaticBoundingBoxes();
    lists[kStaticRenderers].nodes = scene.GetStaticSceneNodes();
    lists[kStaticRenderers].rendererCount = static_cast<uint64_t>(scene.GetStaticObjectCount());
    lists[kDynamicRenderers].bounds = scene.GetDynamicBoundingBoxes();
    lists[kDynamicRenderers].nodes = scene.GetDynamicSceneNodes();
    lists[kDynamicRenderers].rendererCount = static_cast<uint64_t>(scene.GetDynamicObjectCount());
    IntermediateRenderers& sceneIntermediate = scene.GetIntermediateRenderers();
    lists[kSceneIntermediate].bounds = sceneIntermediate.GetBoundingBoxes();
    lists[kSceneIntermediate].nodes = sceneIntermediate.GetSceneNodes();
    lists[kSceneIntermediate].rendererCount = sceneIntermediate.GetRendererCount();
    lists[kCameraIntermediate].bounds = m_IntermediateRenderers->GetBoundingBoxes();
    lists[kCameraIntermediate].nodes = m_IntermediateRenderers->GetSceneNodes();
    lists[kCameraIntermediate].rendererCount = m_IntermediateRenderers->GetRendererCount();
    if (ITerrainManager* terrain = GetITerrainManager())
        terrain->CollectTreeRenderers(results.treeSceneNodes, results.treeBoundingBoxes);
    // These pointers are taken only after the terrain manager has added its trees, since growing
    // the arrays could move their storage. For the same reason the arrays must not be resized
    // before the cull has finished.
    lists[kTreeRenderers].bounds = results.treeBoundingBoxes.data();
    lists[kTreeRenderers].nodes = results.treeSceneNodes.data();
    lists[kTreeRenderers].rendererCount = results.treeSceneNodes.size();
    results.Init(tome, lists);

    SceneCullingParameters& p = results.sceneCullParameters;
    CalculateCullingParameters(p);
    p.sceneCullingOutput = &results.sceneCullingOutput;
    p.cullFunction = parameters.cullFunction;
    p.cullFunctionUserData = parameters.cullFunctionUserData;
    p.umbraQueryFlags = parameters.umbraQueryFlags;
    p.umbraTome = tome;
    p.umbraGateState = scene.GetUmbraGateState();
    p.cullLights = (parameters.cullingFlags & kCullFlagNeedsLighting) != 0;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // True only in forward rendering without dual lightmaps. Missing lightmap settings count as no
    // dual lightmaps, so forward then excludes the lightmapped casters.
    p.excludeLightmappedShadowCasters =
        renderingPath == kRenderPathForward && !(lightmaps != nullptr && lightmaps->GetUseDualLightmapsInForward());
    p.renderPath = renderingPath;
    results.sceneCullingOutput.useUmbraOcclusionCulling = tome != nullptr;
    PrepareLODCullingData(results, false);
}

// Fills the view, LOD, plane and layer distance values from the camera's current state. The planes
// come first because they also yield the base distance needed for planar layer culling.
void Camera::CalculateCullingParameters(CullingParameters& parameters) const
{
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.position = GetPosition();
    Plane planes[6];
    float baseFarDistance = 0.0f;
    CalculateFrustumPlanes(planes, parameters.worldToClipMatrix, m_FarClip, baseFarDistance, false);
    parameters.isOrthographic = m_Orthographic;
    parameters.lodPosition = parameters.position;
    parameters.lodFieldOfView = m_FieldOfView;
    parameters.orthoSize = m_OrthographicSize;
    const float pixelHeight = GetCameraRect(false).height;
    // Converting a float outside the int range is undefined, so the height is checked first. The
    // limit is the largest float below 2^31. A height of 1080.5 gives 1080, while zero, negative,
    // huge or NaN heights give 0.
    parameters.cameraPixelHeight = pixelHeight > 0.0f && pixelHeight < 2147483520.0f ? static_cast<int>(pixelHeight) : 0;
    SetCullingPlanes(parameters, planes, 6);
    parameters.cullingMask = m_CullingMask;
    if (m_LayerCullSpherical)
    {
        // Spherical distances are copied as they are, so a layer left at 0 stays 0 and is not
        // replaced by the far clip distance as in the planar case.
        for (int i = 0; i < kNumLayers; ++i)
            parameters.layerFarCullDistances[i] = m_LayerCullDistances[i];
        parameters.layerCull = kLayerCullSpherical;
    }
    else
    {
        CalculateFarCullDistances(parameters.layerFarCullDistances, baseFarDistance);
        parameters.layerCull = kLayerCullPlanar;
    }
}

// Variant for planes supplied by the caller. Layer culling is switched off, and
// layerFarCullDistances is not written, so its contents must not be relied on afterwards.
void Camera::CalculateCustomCullingParameters(CullingParameters& parameters, const Plane* planes, int planeCount) const
{
    parameters.isOrthographic = m_Orthographic;
    parameters.lodPosition = GetPosition();
    parameters.lodFieldOfView = m_FieldOfView;
    parameters.orthoSize = m_OrthographicSize;
    const float pixelHeight = GetCameraRect(false).height;
    parameters.cameraPixelHeight = pixelHeight > 0.0f && pixelHeight < 2147483520.0f ? static_cast<int>(pixelHeight) : 0;
    SetCullingPlanes(parameters, planes, planeCount);
    parameters.layerCull = kLayerCullNone;
    parameters.cullingMask = m_CullingMask;
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.position = GetPosition();
}

// Turns each layer's distance from the camera into a plane distance by adding the base. With far
// clip 100 and base -10, a layer set to 50 gets 40, and a layer set to 0 falls back to the far
// clip and gets 90.
void Camera::CalculateFarCullDistances(float* out, float baseFarDistance) const
{
    for (int i = 0; i < kNumLayers; ++i)
        out[i] = (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip) + baseFarDistance;
}

// Needs results.sceneCullParameters to be filled already, since the masks are calculated from
// them.
void Camera::PrepareLODCullingData(CullResults& results, bool skipTerrains)
{
    // One data set per manager ID, set 0 for the global manager; sets of IDs
    // no live manager holds stay empty.
    const uint32_t count = std::max<uint32_t>(LODGroupManager::GetIDPoolSize(), 1);
    results.ResizeLODData(count);
    dynamic_array<LODGroupManager*> managers(kMemTempAlloc);
    managers.resize_initialized(count, nullptr);
    managers[0] = GetLODGroupManagerPtr();
    if (!skipTerrains)
    {
        if (ITerrainManager* terrain = GetITerrainManager())
            terrain->CollectLODGroupManagers(managers.data(), count);
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const LODGroupManager* manager = managers[i];
        if (manager == nullptr)
            continue;
        // Slot 0 maps to set 0 without asking the manager for its ID. Other managers name their
        // own set, and an ID beyond the allocated sets is skipped rather than written out of
        // range.
        const uint32_t set = i == 0 ? 0 : manager->GetManagerID();
        if (set >= count)
            continue;
        uint8_t* masks = nullptr;
        float* fades = nullptr;
        results.PrepareLODDataSet(set, manager->GetLODGroupCount(), masks, fades);
        manager->CalculateLODMasks(results.sceneCullParameters, masks, fades);
    }
}

// Resolves the player settings choice, then falls back to forward when the device, an orthographic
// view, disabled render textures or the projection rules out a deferred path. Vertex and forward
// are returned without these checks.
int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPathRuntime() : kRenderPathForward;
    }
    if (path == kRenderPathVertex || path == kRenderPathForward)
        return path;
    const bool supported = path == kRenderPathPrePass ? gGraphicsCaps.hasPrePassRenderLoop : gGraphicsCaps.hasDeferredRenderLoop;
    if (!supported || m_Orthographic || !RenderTexture::IsEnabled())
        return kRenderPathForward;
    // Elements 2 and 6 must both be exactly zero for a deferred path. CalculateCanDoShadows
    // applies the same test to shadows.
    const Matrix4x4f& projection = GetProjectionMatrix();
    if (projection[2] != 0.0f || projection[6] != 0.0f)
        return kRenderPathForward;
    return path;
}

bool Camera::CalculateCanDoShadows() const
{
    const Matrix4x4f& projection = GetProjectionMatrix();
    return ShouldUseShadows(true) && projection[2] == 0.0f && projection[6] == 0.0f;
}

// The shorter of far clip and quality distance wins: far clip 100 with quality 150 gives 100, with
// quality 40 gives 40. NaN fails the comparison with zero and so ends as 0.
float Camera::CalculateShadowDistance() const
{
    float quality = QualitySettings::GetShadowDistanceForRendering();
    // A distance from the quality data that is not a finite positive number means no shadows.
    if (!(quality > 0.0f) || !std::isfinite(quality))
        quality = 0.0f;
    return std::min(m_FarClip, quality);
}

// Writes six planes and the base to which a distance from the camera is added to get a far plane
// distance. The side planes always come from the matrix.
void Camera::CalculateFrustumPlanes(Plane* out, const Matrix4x4f& worldToClip, float farDistance, float& baseFarDistance,
                                    bool fromCameraTransform) const
{
    ExtractProjectionPlanes(worldToClip, out);
    // With an explicitly set view matrix the extracted planes are kept, and the base is chosen so
    // that base plus farDistance gives back the extracted far plane.
    if (!m_ImplicitWorldToCameraMatrix && !fromCameraTransform)
    {
        baseFarDistance = out[kPlaneFrustumFar].distance - farDistance;
        return;
    }
    const Matrix4x4f& cameraToWorld = GetCameraToWorldMatrix();
    Vector3f back = cameraToWorld.GetAxisZ();
    const float length = Magnitude(back);
    // A near-zero axis becomes the zero vector, which avoids dividing by a tiny length.
    back = length > 0.00001f ? back / length : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f p = GetPosition();
    const float bp = Dot(back, p);
    // Near and far are rebuilt from position and view axis. With the camera at z 10, back (0,0,1),
    // near 0.3 and far 100, the near plane distance is 9.7, the far one 90 and the base -10, so
    // points from z 9.7 down to -90 lie between them.
    out[kPlaneFrustumNear] = Plane(-back, bp - m_NearClip);
    out[kPlaneFrustumFar] = Plane(back, -bp + farDistance);
    baseFarDistance = -bp;
}
