/*
 * Helpers shared by the screen-space lighting loops: they give layers that some light leaves out a
 * mask slot, draw the shape a light covers, pick its cookie and produce depth textures. The layer
 * functions chain: CalculateLightingLayers yields a mask, LightingLayers turns it into slots, and
 * LightMask turns one light's culling mask into slot bits. Light meshes and the default cookie are
 * held as instance IDs and resolved at each use, so InitLightMeshes must have stored the mesh IDs
 * before volumes can be drawn. Temporary textures are handed to the render loop through
 * AddRenderLoopTempBuffer, and callers get plain pointers to them.
 */
#include "Runtime/Camera/RenderLoops/DeferredUtils.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/LightSettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/LogAssert.h"

LightingLayers::LightingLayers()
{
    std::fill(layerToIndex, layerToIndex + 32, -1);
}

// Slots are given from the top down as layers go up: mask 0x300 puts layer 8 in slot
// kMaxLightingLayers - 1 and layer 9 in the slot below.
LightingLayers::LightingLayers(uint32_t mask) : LightingLayers()
{
    lightingLayerMask = mask;
    int next = kMaxLightingLayers - 1;
    for (int layer = 0; layer < 32; ++layer)
    {
        if ((mask & (1u << layer)) == 0)
            continue;
        // Once the slots run out, further layers keep -1, but layerCount still counts them, so it
        // can exceed kMaxLightingLayers and must not be used as a slot bound.
        if (layerCount < kMaxLightingLayers)
            layerToIndex[layer] = next;
        ++layerCount;
        --next;
    }
}

// Returns the layers that at least one light leaves out, found by ANDing the culling masks and
// inverting the result. Masks 0xFFFFFFFF and 0xFFFFFEFF give 0x100, so just layer 8 needs a slot.
// Without lights the result is 0.
uint32_t CalculateLightingLayers()
{
    LightManager::Lights& lights = GetLightManager().GetAllLights();
    if (lights.empty())
        return 0;
    uint32_t lit = 0xFFFFFFFFu;
    for (LightManager::Lights::Node& node : lights)
    {
        const uint32_t mask = node.GetData()->GetCullingMask();
        // A light with an empty mask counts as lighting everything here; otherwise it alone would
        // turn the result into all 32 layers and use up the slots.
        lit &= mask == 0 ? 0xFFFFFFFFu : mask;
    }
    return ~lit;
}

// Sets the slot bit of each layer the light does not reach. With layer 8 in slot 3, a culling mask
// of 0xFFFFFEFF gives 1 << 3 = 8. An excluded layer without a slot adds no bit, so the mask cannot
// express that exclusion.
uint32_t LightMask(const Light& light, const LightingLayers& layers)
{
    const uint32_t culling = light.GetCullingMask();
    if (culling == 0xFFFFFFFFu)
        return 0;
    uint32_t result = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        if ((culling & (1u << layer)) == 0 && layers.layerToIndex[layer] != -1)
            result |= 1u << layers.layerToIndex[layer];
    }
    return result;
}

namespace DeferredUtilsDetail
{
// Indexed by LightMeshKind, so the order here must follow the enum.
const char* const kLightMeshNames[kLightMeshCount] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
// Instance IDs rather than pointers, so that a destroyed mesh resolves to null instead of
// dangling; 0 means none was found.
int s_LightMeshes[kLightMeshCount] = {};
bool s_LightMeshMissingLogged[kLightMeshCount] = {};
// The default spot cookie, by instance ID: looked up again once it is gone.
int s_DefaultSpotCookie = 0;
// Made by the first CombineDepthNormalsTexture call that finds the shader, then reused.
Material* s_CombineMaterial = nullptr;

const Kromel::FastPropertyName& LightTexture0Name()
{
    static const Kromel::FastPropertyName name("_LightTexture0");
    return name;
}

// The type check guards the cast, since the stored ID may name an object that is not a mesh.
Mesh* ResolveLightMesh(LightMeshKind kind)
{
    const int id = s_LightMeshes[kind];
    if (id == 0)
        return nullptr;
    Object* object = PPtr<Object>(id);
    return object != nullptr && object->IsDerivedFrom(CLASS_Mesh) ? static_cast<Mesh*>(object) : nullptr;
}

// The mesh of a light volume, or null (logged once per mesh) when the
// built-in resources do not have it.
Mesh* LightVolumeMesh(LightMeshKind kind)
{
    Mesh* mesh = ResolveLightMesh(kind);
    if (mesh == nullptr && !s_LightMeshMissingLogged[kind])
    {
        s_LightMeshMissingLogged[kind] = true;
        WarningString(Format("The light-volume mesh \"%s\" is missing from the built-in resources: lights that need it are drawn as "
                             "screen rectangles",
                             kLightMeshNames[kind]));
    }
    return mesh;
}

// Anything but a spot light is treated as a point light, so callers check the type first.
// CanDrawLightVolume and RenderLightGeom both choose through this function and therefore agree on
// the mesh.
LightMeshKind VolumeMeshKind(const ActiveLight& light)
{
    return light.lightType == kLightSpot ? kLightMeshPyramid : PointLightMeshKind(light.screenRect.height);
}
} // namespace DeferredUtilsDetail

// Can be called repeatedly: a mesh that still resolves is kept, and a lost one is looked up again
// by name.
void InitLightMeshes()
{
    using namespace DeferredUtilsDetail;
    for (int kind = 0; kind < kLightMeshCount; ++kind)
    {
        if (ResolveLightMesh(static_cast<LightMeshKind>(kind)) != nullptr)
            continue;
        // Cleared before the lookup so that a failed one leaves 0, not a stale ID.
        s_LightMeshes[kind] = 0;
        if (gBuiltinResourceManager == nullptr || gBuiltinResourceManager->GetResourceInstanceID(CLASS_Mesh, kLightMeshNames[kind]) == 0)
            continue;
        Object* mesh = gBuiltinResourceManager->GetResource(CLASS_Mesh, kLightMeshNames[kind]);
        s_LightMeshes[kind] = mesh != nullptr ? mesh->GetInstanceID() : 0;
    }
}

// Returns the stored ID without checking that it still resolves to a mesh.
int GetLightMeshInstanceID(LightMeshKind kind)
{
    using namespace DeferredUtilsDetail;
    return s_LightMeshes[kind];
}

// Also re-arms the missing-mesh warning for this kind, so a test can trigger it again.
void SetLightMeshForTesting(LightMeshKind kind, int instanceID)
{
    using namespace DeferredUtilsDetail;
    s_LightMeshes[kind] = instanceID;
    s_LightMeshMissingLogged[kind] = false;
}

// True when RenderLightGeom can use a mesh for this light. A missing mesh logs its warning from
// here too.
bool CanDrawLightVolume(const ActiveLight& light)
{
    using namespace DeferredUtilsDetail;
    if (light.lightType != kLightPoint && light.lightType != kLightSpot)
        return false;
    return LightVolumeMesh(VolumeMeshKind(light)) != nullptr;
}

// Draws the light's volume mesh, or its screen rectangle when drawAsQuad is set, the type is
// neither point nor spot, or the mesh is missing. lightPosition serves point volumes, lightMatrix
// spot volumes, and channels the rectangle alone; the mesh path binds its own.
void RenderLightGeom(const RenderLoopContext& context, const ActiveLight& active, const Vector3f& lightPosition,
                     const Matrix4x4f& lightMatrix, bool drawAsQuad, const ChannelAssigns* channels)
{
    using namespace DeferredUtilsDetail;
    const Light& light = *active.light;
    const Camera& camera = *context.camera;
    const float range = light.GetRange();
    // Slightly beyond the near plane, so the rectangle's corner points do not fall exactly on it.
    const float nearDepth = camera.GetProjectionNear() * 1.001f;
    GfxDevice& device = GetGfxDevice();
    Mesh* mesh = nullptr;
    if (!drawAsQuad && (active.lightType == kLightPoint || active.lightType == kLightSpot))
        mesh = LightVolumeMesh(VolumeMeshKind(active));
    if (mesh != nullptr)
    {
        ChannelAssigns meshChannels;
        meshChannels.Bind(kShaderChannelVertex, kVertexCompVertex);
        meshChannels.Bind(kShaderChannelNormal, kVertexCompNormal);
        Matrix4x4f matrix;
        if (active.lightType == kLightPoint)
        {
            // The translation matrix has ones on its diagonal; replacing them with the range adds
            // a uniform scale.
            matrix.SetTranslate(lightPosition);
            matrix.Get(0, 0) = range;
            matrix.Get(1, 1) = range;
            matrix.Get(2, 2) = range;
        }
        else
        {
            const float c = light.GetCotanHalfSpotAngle();
            // Dividing by the cotangent gives range * tan(half angle), the half width at the far
            // end: range 10 with a half angle of 45 degrees has c = 1 and side 10, while 30
            // degrees gives about 5.77. The zero test avoids a division by zero.
            const float side = c != 0.0f ? range / c : range;
            Matrix4x4f scale;
            scale.SetScale(Vector3f(side, side, range));
            // The scale applies first, in the light's own space, and lightMatrix then places the
            // stretched pyramid.
            matrix = lightMatrix * scale;
        }
        DrawUtil::DrawMesh(meshChannels, *mesh, matrix, -1);
        return;
    }
    const Rectf& r = active.screenRect;
    // Corners run around the rectangle, as a quad needs: x = y = 0.25 with width and height 0.5
    // gives (0.25, 0.25), (0.25, 0.75), (0.75, 0.75), (0.75, 0.25).
    const Vector2f corners[4] = {Vector2f(r.x, r.y), Vector2f(r.x, r.y + r.height), Vector2f(r.x + r.width, r.y + r.height),
                                 Vector2f(r.x + r.width, r.y)};
    Vector3f points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = camera.ViewportToCameraPoint(Vector3f(corners[i].x, corners[i].y, nearDepth));
    // Must be taken before the orthographic matrix below replaces the current view and projection.
    DeviceViewProjMatricesState saved(device);
    LoadFullScreenOrthoMatrix(0.0f, camera.GetFar(), true, device);
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (int i = 0; i < 4; ++i)
    {
        // The normal channel carries the corner's camera-space point, from which a shader can
        // build a view ray. It is set before the vertex because the vertex call emits the current
        // attributes.
        device.ImmediateNormal(points[i].x, points[i].y, points[i].z);
        device.ImmediateVertex(corners[i].x, corners[i].y, 0.0f);
    }
    device.ImmediateEnd();
}

// The light's own cookie wins, and a spot light without one gets the default. Other lights without
// a cookie leave the material alone, so a texture set for an earlier light stays in it.
void AssignCookieToMaterial(const Light& light, Material* material)
{
    using namespace DeferredUtilsDetail;
    if (material == nullptr)
        return;
    if (Texture* cookie = light.GetCookie())
    {
        material->SetTexture(LightTexture0Name(), cookie);
        return;
    }
    if (light.GetType() != kLightSpot)
        return;
    Texture* cookie = s_DefaultSpotCookie != 0 ? static_cast<Texture*>(PPtr<Texture>(s_DefaultSpotCookie)) : nullptr;
    // Reached on first use and after the cached cookie is gone. If no default exists the ID stays
    // 0, null is assigned, and the next call tries again.
    if (cookie == nullptr)
    {
        cookie = lightsettings::DefaultSpotCookie();
        s_DefaultSpotCookie = cookie != nullptr ? cookie->GetInstanceID() : 0;
    }
    material->SetTexture(LightTexture0Name(), cookie);
}

// Acts on the OpenGL renderer alone. On other renderers, or when no buffer is available, the
// outputs keep their values, so callers must initialise them. The two pointer outputs may be null.
void ResolveDepthIntoTextureIfNeeded(GfxDevice& device, RenderLoop& loop, DepthBufferFormat depthFormat, RenderTexture*& outDepthTexture,
                                     TextureID* outDepthTextureID, bool* outDepthWasCopied)
{
    if (device.GetRenderer() != kGfxRendererOpenGL)
        return;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(-1, -1, depthFormat, kRTFormatDepth,
                                                                   RenderBufferManager::kTempBufferDepthResolve, kRTReadWriteLinear, 1)
                                             : nullptr;
    if (texture == nullptr)
        return;
    texture->SetName("Deferred Depth");
    texture->SetFilterMode(kTexFilterNearest);
    // The surfaces must exist before their handles are passed to the resolve below.
    texture->Create();
    AddRenderLoopTempBuffer(&loop, kDeferredSlotResolvedDepth, texture);
    device.ResolveDepthIntoTexture(texture->GetColorSurfaceHandle(), texture->GetDepthSurfaceHandle());
    outDepthTexture = texture;
    if (outDepthTextureID != nullptr)
        *outDepthTextureID = texture->GetTextureID();
    if (outDepthWasCopied != nullptr)
        *outDepthWasCopied = true;
}

// Draws the objects in the sequence given by order, whose roIndex values must be valid indices
// into objects. Returns null when no buffer is available. On success the new texture stays the
// active target and the view matrix stays set, so the caller must bind its own target afterwards.
RenderTexture* RenderBasePassDepth(const RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                                   dynamic_array<PrePassRenderData>& order, Kromel::ShaderPassContext& passContext)
{
    GfxDevice& device = GetGfxDevice();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(-1, -1, kDepthFormat24, kRTFormatDepth, 0, kRTReadWriteLinear, 1) : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Deferred BasePassDepth");
    texture->SetFilterMode(kTexFilterNearest);
    texture->Create();
    // Bound before the clear, which acts on the active target.
    RenderTexture::SetActive(texture, 0, kCubeFaceUnknown, 0);
    AddRenderLoopTempBuffer(context.renderLoop, kDeferredSlotBasePassDepth, texture);
    GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0, passContext);
    device.SetViewMatrix(context.worldToCamera);
    for (const PrePassRenderData& entry : order)
    {
        RenderObjectData& o = objects[entry.roIndex];
        Kromel::IntShader* runtime = o.shader != nullptr ? o.shader->GetShader() : nullptr;
        const int subShader = runtime != nullptr ? runtime->GetSubShaderIndexForRenderPath(3) : -1;
        if (subShader < 0)
            continue;
        VisibleNode& node = *o.visibleNode;
        SetupLODFade(device, passContext, node.lodFade);
        Kromel::SubShader& sub = runtime->GetSubShader(subShader);
        for (int pass = 0; pass < sub.GetValidPassCount(); ++pass)
        {
            if (sub.GetPass(pass)->GetLightMode() != Kromel::kPassPrePassBase)
                continue;
            // The pass is applied per object because materials differ; without channels there is
            // no vertex layout to draw with, so the pass is skipped.
            const ChannelAssigns* channels = o.material->SetPassWithShader(pass, o.shader, passContext, subShader);
            if (channels == nullptr)
                continue;
            SetupObjectMatrix(node.transformInfo.worldMatrix, node.transformInfo.transformType);
            node.renderer->Render(o.subsetIndex, *channels);
        }
    }
    return texture;
}

// With allObjects false, just shadow receivers that also pass the subshader test are drawn. When
// nothing qualifies it returns before binding, leaving the active target as it was.
void RenderForwardObjectsIntoDepth(const RenderLoopContext& context, RenderTexture* target, dynamic_array<RenderObjectData>* objects,
                                   RenderSurfaceHandle color, RenderSurfaceHandle depth, bool allObjects)
{
    (void)context;
    if (objects == nullptr || objects->empty())
        return;
    // Declared outside the branch because drawn may point to it until the depth pass has run.
    dynamic_array<RenderObjectData> receivers(kMemTempAlloc);
    dynamic_array<RenderObjectData>* drawn = objects;
    if (!allObjects)
    {
        for (const RenderObjectData& o : *objects)
        {
            Kromel::IntShader* runtime = o.shader != nullptr ? o.shader->GetShader() : nullptr;
            if (o.visibleNode->renderer->GetReceiveShadows() && runtime != nullptr && runtime->GetSubShaderIndexForRenderPath(2) != -1)
                receivers.push_back(o);
        }
        if (receivers.empty())
            return;
        drawn = &receivers;
    }
    RenderTexture::SetActive(1, &color, depth, target, 0, kCubeFaceUnknown, 0);
    GfxDevice& device = GetGfxDevice();
    RenderSceneDepthPass(*drawn, ShaderReplaceData(), true, Kromel::GetSharedPassContext());
    // Resets the global bias so that later draws start without one.
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

// Runs the combine shader over a temporary target and publishes the result to shaders as
// _CameraDepthNormalsTexture. Returns null, with that property untouched, when the shader or the
// buffer is unavailable; a missing shader is searched for again on the next call.
RenderTexture* CombineDepthNormalsTexture(const RenderLoopContext& context)
{
    using namespace DeferredUtilsDetail;
    if (s_CombineMaterial == nullptr)
    {
        Shader* shader = GetScriptMapperPtr() != nullptr ? GetScriptMapper().FindShader("Hidden/Internal-CombineDepthNormals") : nullptr;
        if (shader == nullptr)
            return nullptr;
        s_CombineMaterial = Material::CreateMaterial(*shader, 61);
    }
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1) : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetName("Camera DepthNormals");
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    RenderTexture::SetActive(texture, 0, kCubeFaceUnknown, 0);
    GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0, passContext);
    // No source texture is passed, so the material has to get its inputs from shader properties
    // set beforehand.
    ImageFilters::Blit(nullptr, texture, s_CombineMaterial, 0, false, kCubeFaceUnknown);
    AddRenderLoopTempBuffer(context.renderLoop, kDeferredSlotDepthNormals, texture);
    static const Kromel::FastPropertyName s_DepthNormals("_CameraDepthNormalsTexture");
    passContext.properties.SetTexture(s_DepthNormals.index, texture);
    return texture;
}
