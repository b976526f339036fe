/*
 * Keeps the active cameras in depth order, renders them each frame, and offers the helpers that
 * choose sub-shaders, passes and lightmap state for an object. The lists hold PPtr entries that
 * are resolved by instance ID at each use. While m_InsideRenderOrCull is set, AddCamera and
 * RemoveCamera leave the camera lists alone and only fill pending lists, which
 * AddRemoveCamerasDelayed applies once the loop is over. Scripting reaches the manager through the
 * interface object that InitializeClass publishes. The lightmap helpers write shared device and
 * keyword state, which stays in force for later draws until it is set again.
 */
#include "Runtime/Camera/RenderManager.h"

#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Interfaces/IParticleSystem.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

namespace
{
// Looks the object up by ID at each call. The dynamic_cast gives null when the ID does not lead to
// a Camera, so callers must expect null.
Camera* ResolveCamera(const PPtr<Camera>& camera)
{
    return dynamic_cast<Camera*>(InstanceIDToObject(camera.GetInstanceID()));
}

// Compares IDs without resolving them, so it also removes entries whose camera is gone. An ID that
// is not in the list changes nothing.
void EraseCamera(RenderManager::CameraContainer& list, int instanceID)
{
    list.remove_if([instanceID](const PPtr<Camera>& entry) { return entry.GetInstanceID() == instanceID; });
}

// The scripting host's way in: the OnRenderObject list.
class RenderManagerInterface : public IRenderManager
{
public:
    void AddOnRenderObject(ZeruVizorozud& behaviour) override { GetRenderManager().AddOnRenderObject(behaviour); }
    void RemoveOnRenderObject(ZeruVizorozud& behaviour) override
    {
        // Goes through the pointer so that a removal after CleanupClass does not create a new
        // manager. Adding, in contrast, creates one on demand.
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RemoveOnRenderObject(behaviour);
    }
    void AddImageFilter(Object& camera, ZeruVizorozud& behaviour, bool transformsToLDR, bool opaque) override
    {
        if (Camera* target = dynamic_cast<Camera*>(&camera))
            target->AddImageFilter(ScriptFilter(behaviour, transformsToLDR, opaque));
    }
    void RemoveImageFilter(Object& camera, ZeruVizorozud& behaviour) override
    {
        if (Camera* target = dynamic_cast<Camera*>(&camera))
            target->RemoveImageFilter(ScriptFilter(behaviour, false, false));
    }

    Camera* GetCurrentCamera() override
    {
        RenderManager* manager = GetRenderManagerPtr();
        return manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    }
    bool IsCameraRendering(const Camera& camera) override { return camera.IsCurrentlyRendering(); }
    RectInt GetCameraScreenViewport(const Camera& camera) override { return camera.GetScreenViewportRectInt(); }
    Matrix4x4f GetWorldToCameraMatrix(const Camera& camera) override { return camera.GetWorldToCameraMatrix(); }
    Matrix4x4f GetCameraToWorldMatrix(const Camera& camera) override { return camera.GetCameraToWorldMatrix(); }
    Rectf GetWindowRect() override
    {
        RenderManager* manager = GetRenderManagerPtr();
        // Before the manager exists, this gives the rectangle that its constructor would start
        // with.
        return manager != nullptr ? manager->GetWindowRect() : GetInitialWindowRect();
    }

private:
    static ImageFilter ScriptFilter(ZeruVizorozud& behaviour, bool transformsToLDR, bool opaque)
    {
        ImageFilter filter;
        filter.component = &behaviour;
        filter.renderFunc = &ZeruVizorozud::RenderImageFilter;
        filter.transformsToLDR = transformsToLDR;
        filter.afterOpaque = opaque;
        return filter;
    }
};
RenderManagerInterface s_Interface;

void InvokeBehaviourOnRenderObject(ZeruVizorozud& behaviour)
{
    behaviour.InvokeOnRenderObject();
}
} // namespace

RenderManager::InvokeFunc* RenderManager::s_InvokeOnRenderObject = InvokeBehaviourOnRenderObject;

RenderManager::RenderManager()
    : m_InsideRenderOrCull(false), m_WindowRect(IRenderManager::GetInitialWindowRect()), m_CurrentViewPort(0, 0, 128, 128)
{
}

RenderManager::~RenderManager() {}

void RenderManager::InitializeClass()
{
    // May run more than once: CreateRenderManagerOnFirstUse can get here before the class hooks
    // do, and a second call then keeps the instance with its cameras and only publishes the
    // interface again.
    if (gRenderManager == nullptr)
        gRenderManager = ORVIK_NEW(RenderManager, kMemRenderer)();
    SetIRenderManager(&s_Interface);
}

void RenderManager::CleanupClass()
{
    // The interface is withdrawn first, so nobody reaches the manager through it while it is being
    // destroyed.
    SetIRenderManager(nullptr);
    ORVIK_DELETE(gRenderManager, kMemRenderer);
    gRenderManager = nullptr;
}

RenderManager* gRenderManager = nullptr;

RenderManager& CreateRenderManagerOnFirstUse()
{
    if (gRenderManager == nullptr)
        RenderManager::InitializeClass();
    return *gRenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return gRenderManager;
}

Camera* RenderManager::GetCurrentCameraPtr() const
{
    return ResolveCamera(m_CurrentCamera);
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = PPtr<Camera>(camera);
}

// Also moves a camera: it is erased from all lists and inserted afresh, so calling this again
// after a change of depth or target texture puts it in the right list and place.
void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const int id = camera->GetInstanceID();
    if (m_InsideRenderOrCull)
    {
        // The later request wins, so a pending removal is cancelled. The camera may be queued
        // twice for adding; on replay the second insertion replaces the first.
        EraseCamera(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(PPtr<Camera>(id));
        return;
    }
    EraseCamera(m_CamerasToAdd, id);
    EraseCamera(m_CamerasToRemove, id);
    EraseCamera(m_Cameras, id);
    EraseCamera(m_OffScreenCameras, id);

    CameraContainer& target = camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras;
    const float depth = camera->GetDepth();
    auto it = target.begin();
    // Stops at the first camera of strictly greater depth, so equal depths keep the order in which
    // they were added. With depths -1, 0, 0, 1 a new camera of depth 0 lands just before the 1.
    // Entries that no longer resolve are stepped over.
    for (; it != target.end(); ++it)
    {
        Camera* other = ResolveCamera(*it);
        if (other != nullptr && other->GetDepth() > depth)
            break;
    }
    target.insert(it, PPtr<Camera>(id));
}

void RenderManager::RemoveCamera(Camera* camera)
{
    const int id = camera != nullptr ? camera->GetInstanceID() : 0;
    EraseCamera(m_CamerasToAdd, id);
    EraseCamera(m_CamerasToRemove, id);
    if (m_InsideRenderOrCull)
    {
        // The render loops are walking the camera lists, and erasing the node they stand on would
        // invalidate their iterator. The node stays until the delayed pass.
        m_CamerasToRemove.push_back(PPtr<Camera>(id));
    }
    else
    {
        EraseCamera(m_Cameras, id);
        EraseCamera(m_OffScreenCameras, id);
    }
    // When the current camera is the one removed, the first on-screen camera takes its place, or
    // none if that list is empty.
    if (camera != nullptr && m_CurrentCamera.GetInstanceID() == id)
        m_CurrentCamera = m_Cameras.empty() ? PPtr<Camera>() : m_Cameras.front();
}

void RenderManager::AddRemoveCamerasDelayed()
{
    // Each call may edit the pending lists; take them first.
    CameraContainer toRemove;
    toRemove.swap(m_CamerasToRemove);
    // Removals are applied before additions. A camera is on at most one pending list, because each
    // deferred call erases it from the other, so RemoveCamera's erase from m_CamerasToAdd loses no
    // request here.
    for (const PPtr<Camera>& entry : toRemove)
    {
        if (Camera* camera = ResolveCamera(entry))
            RemoveCamera(camera);
        else
        {
            // Gone: drop its nodes.
            EraseCamera(m_Cameras, entry.GetInstanceID());
            EraseCamera(m_OffScreenCameras, entry.GetInstanceID());
        }
    }
    CameraContainer toAdd;
    toAdd.swap(m_CamerasToAdd);
    // A camera destroyed since it was queued resolves to null, which AddCamera ignores.
    for (const PPtr<Camera>& entry : toAdd)
        AddCamera(ResolveCamera(entry));
}

bool RenderManager::CanRenderCamera(const Camera* camera) const
{
    // Display 0 counts as active without a question to the display manager. The camera must not be
    // null; RenderCameras checks that first.
    const UInt32 display = camera->GetTargetDisplay();
    // Indices past the display list answer inactive.
    return display == 0 ||
           (display < static_cast<UInt32>(kMaxDisplayDevices) && _OrvikDisplayManager_DisplayActive(static_cast<int>(display)));
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRenderOrCull = true;
    // The cameras drawn below may change the viewport, so it is put back before the on-screen
    // cameras get their turn.
    const RectInt savedViewport = m_CurrentViewPort;
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    for (const PPtr<Camera>& entry : m_OffScreenCameras)
    {
        Camera* camera = ResolveCamera(entry);
        if (camera == nullptr)
        {
            m_CurrentCamera = PPtr<Camera>();
            continue;
        }
        m_CurrentCamera = entry;
        CullResults results;
        if (camera->GetEnabled())
            camera->Cull(results);
        // Tested a second time because the camera may have been disabled while Cull ran.
        if (camera->GetEnabled())
            camera->Render(results, context, kRenderFlagSetRenderTarget);
    }
    // Runs while the flag is still set, so camera changes made during the probe update are
    // deferred as well.
    GetReflectionProbes().Update();
    m_CurrentViewPort = savedViewport;
    // Must be cleared before the pending lists are applied; otherwise AddCamera and RemoveCamera
    // would only queue the same changes again.
    m_InsideRenderOrCull = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::RenderCameras(int)
{
    m_InsideRenderOrCull = true;
    Orvik::Scene* scene = Orvik::GetScenePtr();
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    for (const PPtr<Camera>& entry : m_Cameras)
    {
        Camera* camera = ResolveCamera(entry);
        // Only a live camera on an inactive display is skipped outright. An entry that no longer
        // resolves goes on, so that the current camera is reset below.
        if (camera != nullptr && !CanRenderCamera(camera))
            continue;
        // BeginCameraRender and EndCameraRender must pair up. The display test stands above this
        // line so that its continue cannot leave a camera render open.
        if (scene != nullptr)
            scene->BeginCameraRender();
        if (camera == nullptr)
        {
            m_CurrentCamera = PPtr<Camera>();
        }
        else
        {
            m_CurrentCamera = entry;
            if (camera->GetEnabled() && camera->GetStereoEnabled())
                camera->RenderStereo(kRenderFlagSetRenderTarget);
            else
            {
                CullResults results;
                if (camera->GetEnabled())
                    camera->Cull(results);
                if (camera->GetEnabled())
                    camera->Render(results, context, kRenderFlagSetRenderTarget);
            }
        }
        if (scene != nullptr)
            scene->EndCameraRender();
    }
    m_InsideRenderOrCull = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::UpdateAllRenderers()
{
    // Waits for the particle jobs first, so that they do not run alongside the renderer update.
    if (IParticleSystem* particles = GetIParticleSystem())
        particles->SyncJobs();
    Renderer::UpdateAllRenderersInternal();
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    // Stored before the cameras are told, so that one asking for the window rectangle in its
    // handler gets the new value.
    m_WindowRect = rect;
    for (const PPtr<Camera>& entry : m_Cameras)
    {
        if (Camera* camera = ResolveCamera(entry))
            camera->WindowSizeHasChanged();
    }
}

void RenderManager::AddCameraRenderable(Renderable* renderable, int queue)
{
    // A multimap inserts after the equal keys.
    m_Renderables.insert(std::make_pair(queue, renderable));
}

void RenderManager::RemoveCameraRenderable(Renderable* renderable)
{
    // The key is the queue and not the drawable, so the whole map is searched. The loop does not
    // stop at the first match, because one drawable may be registered under several queues.
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        if (it->second == renderable)
            it = m_Renderables.erase(it);
        else
            ++it;
    }
}

void RenderManager::AddOnRenderObject(ZeruVizorozud& behaviour)
{
    // Duplicates are not filtered: a behaviour added twice is called twice in a pass, and a single
    // removal takes out both entries.
    m_OnRenderObjectCallbacks.push_back(&behaviour);
}

void RenderManager::RemoveOnRenderObject(ZeruVizorozud& behaviour)
{
    m_OnRenderObjectCallbacks.remove(&behaviour);
    // During a pass a behaviour may still be waiting for its turn here, so clearing the real list
    // alone would not prevent the call.
    m_OnRenderObjectPending.remove(&behaviour);
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    if (m_OnRenderObjectCallbacks.empty())
        return;
    // Behaviours whose turn has not come wait on the pending list; each goes
    // back to the end of the real list just before it is called, so one
    // removed meanwhile is not called and one added meanwhile waits for the
    // next pass. A nested pass (a render from inside a callback) keeps the
    // outer pass's waiting behaviours aside until it is done.
    RenderObjectList pending;
    pending.swap(m_OnRenderObjectPending);
    // Moves the nodes without allocating and leaves the real list empty, so behaviours added
    // during the pass collect there and are not reached by the loop.
    m_OnRenderObjectPending.splice(m_OnRenderObjectPending.end(), m_OnRenderObjectCallbacks);
    while (!m_OnRenderObjectPending.empty())
    {
        ZeruVizorozud* behaviour = m_OnRenderObjectPending.front();
        // With A, B and C waiting, A is moved and then called. If A removes B, the loop goes on
        // with C; if A adds D, the real list ends as A, D, B, C. Moving before the call also lets
        // a behaviour remove itself.
        m_OnRenderObjectCallbacks.splice(m_OnRenderObjectCallbacks.end(), m_OnRenderObjectPending, m_OnRenderObjectPending.begin());
        s_InvokeOnRenderObject(*behaviour);
    }
    // The pending list is empty at this point, so the swap gives an outer pass its waiting
    // behaviours back.
    m_OnRenderObjectPending.swap(pending);
}

int GetCurrentRenderOptions()
{
    const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
    return level != nullptr && level->softVegetation ? kRenderOptionSoftVegetation : 0;
}

bool CheckShouldRenderPass(int passIndex, Material& material)
{
    Shader* shader = material.GetShader();
    Kromel::IntShader* runtime = shader != nullptr ? shader->GetShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return false;
    Kromel::SubShader& sub = runtime->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= sub.GetPassCount())
        return false;
    const int required = sub.GetPass(passIndex)->GetRequiresSoftVegetation() ? kRenderOptionSoftVegetation : 0;
    // True when no required bit is missing. Required 1 with options 0 gives 1 & ~0 = 1 and the
    // pass is skipped; required 0 passes with whatever options are set.
    return (required & ~GetCurrentRenderOptions()) == 0;
}

int CalculateSubShaderIndexToUse(Shader* shader, Shader* replacementShader, int replacementTag)
{
    if (replacementShader == nullptr)
        return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    if (replacementTag < 0)
        return 0;
    Kromel::IntShader* runtime = shader != nullptr ? shader->GetShader() : nullptr;
    const int value = runtime != nullptr ? runtime->GetTag(replacementTag, true) : -1;
    // An object shader without runtime data also ends up here. There is no tag value to match, and
    // both replacement loops drop the object on -1.
    if (value < 0)
        return -1;
    return replacementShader->GetSubShaderWithTagValue(replacementTag, value);
}

namespace
{
// The built-in lightmap keywords' fixed places in the keyword set.
enum
{
    kKeywordLightmapOff = 13,
    kKeywordLightmapOn = 14,
    kKeywordDirLightmapOff = 15,
    kKeywordDirLightmapCombined = 16,
    kKeywordDirLightmapSeparate = 17,
    kKeywordDynamicLightmapOff = 18,
    kKeywordDynamicLightmapOn = 19,
};

// Disables the whole group first, so that one member is on afterwards whatever an earlier object
// left set. The enabled keyword has to belong to the group for that to hold.
void EnableOneOf(ShaderKeywordSet& set, std::initializer_list<int> group, int enabled)
{
    for (int keyword : group)
        set.Disable(keyword);
    set.Enable(enabled);
}

// A lightmap by its device ID to a built-in texture slot, as a 2D texture.
void BindBuiltinLightmap(BuiltinShaderParamValues& values, int slot, TextureID id)
{
    values.GetWritableTexEnvParam(slot).SetTextureInfo(id, kTexDim2D, nullptr, nullptr);
}
} // namespace

// The keywords of all three groups are set on every path, because the shared context still holds
// the previous object's choice. Textures are bound only when an index asks for them, so earlier
// ones stay bound behind the off keywords.
void SetupObjectLightmaps(const LightmapSettings& settings, const LightmapIndices& indices)
{
    ShaderKeywordSet& keywordSet = Kromel::GetSharedPassContext().keywords;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // Both reserved values mean no static lightmap, but for the dynamic index only 0xFFFF means
    // none.
    const bool noStatic = indices.staticIndex == 0xFFFE || indices.staticIndex == 0xFFFF;
    const bool noDynamic = indices.dynamicIndex == 0xFFFF;
    const int directionality = settings.m_LightmapsMode;
    // The legacy workflow decides by its own mode. Otherwise mode 1 gives combined, 2 gives
    // separate, and other values keep this default. For example, static index 3 with mode 1
    // enables the lightmap-on and combined keywords.
    int directional = kKeywordDirLightmapOff;
    if (noStatic && noDynamic)
        directional = kKeywordDirLightmapOff;
    else if (settings.GetGIWorkflowMode() == LightmapSettings::kGIWorkflowLegacy)
        directional = settings.GetLightmapsModeLegacy() == LightmapSettings::kDirectionalLightmapsMode ? kKeywordDirLightmapCombined
                                                                                                       : kKeywordDirLightmapOff;
    else if (directionality == 2)
        directional = kKeywordDirLightmapSeparate;
    else if (directionality == 1)
        directional = kKeywordDirLightmapCombined;
    EnableOneOf(keywordSet, {kKeywordDirLightmapOff, kKeywordDirLightmapCombined, kKeywordDirLightmapSeparate}, directional);

    if (noStatic)
        EnableOneOf(keywordSet, {kKeywordLightmapOff, kKeywordLightmapOn}, kKeywordLightmapOff);
    else
    {
        EnableOneOf(keywordSet, {kKeywordLightmapOff, kKeywordLightmapOn}, kKeywordLightmapOn);
        const LightmapIDData& ids = settings.GetLightmapIDs(indices.staticIndex);
        BindBuiltinLightmap(values, kShaderTexEnvLightmap, ids.m_Lightmap);
        BindBuiltinLightmap(values, kShaderTexEnvLightmapInd, ids.m_IndirectLightmap);
    }

    if (noDynamic)
    {
        EnableOneOf(keywordSet, {kKeywordDynamicLightmapOff, kKeywordDynamicLightmapOn}, kKeywordDynamicLightmapOff);
        // The dynamic part comes last, so this return skips nothing but the dynamic textures.
        return;
    }
    EnableOneOf(keywordSet, {kKeywordDynamicLightmapOff, kKeywordDynamicLightmapOn}, kKeywordDynamicLightmapOn);
    const RealtimeLightmapIDData& ids = settings.GetRealtimeLightmapIDs(indices.dynamicIndex);
    BindBuiltinLightmap(values, kShaderTexEnvDynamicLightmap, ids.m_Lightmap);
    // Mode 1 binds the directionality texture next to the colour one, and mode 2 binds the normal
    // texture as well.
    if (directionality != 0)
        BindBuiltinLightmap(values, kShaderTexEnvDynamicDirectionality, ids.m_Directionality);
    if (directionality == 2)
        BindBuiltinLightmap(values, kShaderTexEnvDynamicNormal, ids.m_Normal);
}

// These vectors depend on the settings alone, so one call serves all objects drawn with the same
// settings, unlike SetupObjectLightmaps, which runs for a single object's indices.
void SetupLightmaps(const LightmapSettings& settings)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.SetVectorParam(kShaderVecLightmapHDR, settings.GetLightmapDecodeValues());
    values.SetVectorParam(kShaderVecDynamicLightmapHDR, settings.GetRealtimeLightmapDecodeValues());
}
