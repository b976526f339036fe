/*
 * Builds, loads, registers and retargets a camera, and decides when its derived state is stale.
 * Parameter setters store a value and mark the matrices that depend on it dirty, leaving the
 * rebuild to a later read; a moved transform reaches the same flags through a message. The target
 * setters all end in SetTargetTextureBuffers, which refreshes the aspect and re-registers a camera
 * the render manager already lists. Loading writes the fields directly through Transfer, so
 * AwakeFromLoad has to mark the caches stale afterwards. MainThreadCleanup has to come before the
 * destructor, which deletes only the three helper objects made in the constructor.
 */
#include "Runtime/Camera/Camera.h"

#include <cstring>

#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const TransferMetaFlags kCameraFieldFlags = static_cast<TransferMetaFlags>(0x800);

// Without a graphics device this gives an empty handle, so a camera can be constructed before a
// device exists or with none at all.
RenderSurfaceHandle BackBufferColor()
{
    return IsGfxDevice() ? RenderSurfaceHandle(GetGfxDevice().GetBackBufferColorSurface()) : RenderSurfaceHandle();
}

RenderSurfaceHandle BackBufferDepth()
{
    return IsGfxDevice() ? RenderSurfaceHandle(GetGfxDevice().GetBackBufferDepthSurface()) : RenderSurfaceHandle();
}

// Registered for kTransformChanged in InitializeClass. It only sets flags, so several moves
// between two reads of the view cost one rebuild.
void OnTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<Camera*>(receiver)->SetDirtyWorldToCameraMatrix();
}

// A null surface in the buffer stands for the back buffer. The result is still null when there is
// no device, which the size check in SetTargetBuffersScript accepts as matching.
const RenderSurfaceBase* SurfaceOf(const ScriptingRenderBuffer& buffer, bool color)
{
    if (buffer.surface != nullptr)
        return buffer.surface;
    return IsGfxDevice() ? (color ? GetGfxDevice().GetBackBufferColorSurface() : GetGfxDevice().GetBackBufferDepthSurface()) : nullptr;
}

// Null means the screen to the callers. An ID that does not resolve to a RenderTexture gives null
// too, and so is treated like ID 0.
RenderTexture* RenderTextureOf(const ScriptingRenderBuffer& buffer)
{
    return buffer.renderTextureInstanceID == 0 ? nullptr : dynamic_cast<RenderTexture*>(InstanceIDToObject(buffer.renderTextureInstanceID));
}
} // namespace

// CreateRenderLoop receives the camera while the members declared after m_RenderLoop are still
// unset, so it may keep the reference but cannot rely on their values. The matrices start dirty
// and implicit, so they follow the transform and the parameters until a script overrides them. The
// clear flags stay 0 until Reset or loaded data sets them.
Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_RenderLoop(CreateRenderLoop(*this)), m_ShadowCache(CreateShadowMapCache()), m_TargetColorBufferCount(1),
      m_TargetDepthBuffer(BackBufferDepth()), m_TargetBuffersOriginatingRT(nullptr), m_DepthTexture(nullptr),
      m_DepthNormalsTexture(nullptr), m_CurrentTargetTexture(nullptr), m_TargetDisplay(0),
      m_IntermediateRenderers(ORVIK_NEW(IntermediateRenderers, kMemRenderer)()), m_ClearFlags(0), m_CullingMask(0xFFFFFFFFu),
      m_EventMask(0xFFFFFFFFu), m_Depth(0.0f), m_Velocity(0.0f, 0.0f, 0.0f), m_LastPosition(0.0f, 0.0f, 0.0f), m_OrthographicSize(5.0f),
      m_FieldOfView(60.0f), m_NearClip(0.3f), m_FarClip(1000.0f), m_RenderingPath(kRenderPathUsePlayerSettings), m_Aspect(1.0f),
      m_SortMode(kSortDefault), m_DepthTextureMode(0), m_DirtyWorldToCameraMatrix(true), m_DirtyProjectionMatrix(true),
      m_DirtyWorldToClipMatrix(true), m_DirtySkyboxProjectionMatrix(true), m_ImplicitWorldToCameraMatrix(true),
      m_ImplicitProjectionMatrix(true), m_ImplicitSkyboxProjectionMatrix(true), m_ImplicitAspect(true), m_Orthographic(false),
      m_OcclusionCulling(true), m_LayerCullSpherical(false), m_HDR(false), m_UsingHDR(false), m_IsRendering(false), m_IsCulling(false),
      m_ClearStencilAfterLightingPass(false), m_StereoSeparation(0.022f), m_StereoConvergence(10.0f)
{
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    m_SkyboxProjectionMatrix.SetIdentity();
    m_TargetColorBuffers[0] = BackBufferColor();
    std::memset(m_LayerCullDistances, 0, sizeof(m_LayerCullDistances));
}

// Deletes what the constructor created. Command buffers, depth textures and the target are not
// handled here; MainThreadCleanup has dealt with them by then.
Camera::~Camera()
{
    ORVIK_DELETE(m_IntermediateRenderers, kMemRenderer);
    DeleteRenderLoop(m_RenderLoop);
    DestroyShadowMapCache(m_ShadowCache);
}

// Restores the defaults of the parameters listed here. The target texture, the masks and the layer
// distances are left as they are, and the clear flags become kSkybox, unlike the 0 of a newly
// constructed camera.
void Camera::Reset()
{
    Behaviour::Reset();
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_SortMode = kSortDefault;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_ClearFlags = kSkybox;
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    m_TargetDisplay = 0;
}

// The near plane is corrected before the far plane, because the far limit is derived from it. A
// perspective camera with near 0 and far 0 ends with 0.01 and 0.02. An orthographic camera may
// keep a zero or negative near plane: near -5 with far -10 gives far -4.99.
void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Values outside the RenderingPath range move to the nearest end: 7 becomes 3, and -1 stays
    // and follows the player settings.
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 3);
    // Written as a negated >= so that a NaN near plane, for which each comparison is false, is
    // replaced as well.
    if (!m_Orthographic && !(m_NearClip >= 0.01f))
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

// The order, names and alignment here are the stored format, so moving or renaming a line changes
// what existing data loads into. Fields that are absent, such as the aspect, the event mask and
// the replacement shader, are not stored and keep their present values through a load.
template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    // Stored as unsigned while the member is an int. Copying in before the transfer and back after
    // it lets the same lines serve reading and writing; the culling mask below does likewise
    // through a BitField.
    UInt32 clearFlags = static_cast<UInt32>(m_ClearFlags);
    transfer.Transfer(clearFlags, "m_ClearFlags", kCameraFieldFlags);
    m_ClearFlags = static_cast<int>(clearFlags);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kCameraFieldFlags);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kCameraFieldFlags);
    transfer.Transfer(m_Orthographic, "orthographic");
    // Pads after the one-byte bool so that the float behind it starts aligned. The two bools
    // further down share one such padding.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    BitField mask;
    mask.m_Bits = m_CullingMask;
    transfer.Transfer(mask, "m_CullingMask");
    m_CullingMask = mask.m_Bits;
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.TransferWithTypeString(m_TargetTexture, "m_TargetTexture", "PPtr<RenderTexture>");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}

IMPLEMENT_OBJECT_SERIALIZE(Camera)

Object* Camera::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Camera, label)(label, mode);
}

// The base class must be known before a class can name it as its parent, so Behaviour is
// registered first if nobody has done so yet.
void Camera::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_Camera, CLASS_Behaviour, "Camera", sizeof(Camera), PRODUCE, false, true);
}

void Camera::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(CLASS_Camera, kTransformChanged, OnTransformChanged, kMessageParamInt);
    // Lets data that carries the field under the name "is ortho graphic" load into "orthographic",
    // the name Transfer uses.
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
    keywords::Create("SOFTPARTICLES_ON");
    keywords::Create("ORVIK_HDR_ON");
    keywords::Create("ORVIK_COLORSPACE_GAMMA");
}

void Camera::CleanupClass() {}

void RegisterClass_Camera()
{
    RegisterInitializeClassCallback(CLASS_Camera, Camera::RegisterClass, Camera::InitializeClass, nullptr, Camera::CleanupClass);
}

// Searches both camera lists by instance ID, so no entry has to be resolved to an object. ID 0 is
// refused up front because it would match an empty entry.
bool Camera::IsInRenderManager() const
{
    const int id = GetInstanceID();
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr || id == 0)
        return false;
    for (RenderManager::CameraContainer* list : {&manager->GetOnscreenCameras(), &manager->GetOffscreenCameras()})
    {
        for (const PPtr<Camera>& entry : *list)
        {
            if (entry.GetInstanceID() == id)
                return true;
        }
    }
    return false;
}

// Removing and adding lets the manager place the camera by its present depth and target.
// AddToManager also restarts the velocity, so each caller, SetDepth included, zeroes it.
void Camera::ReAddToManager()
{
    RemoveFromManager();
    AddToManager();
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // Data changed on a live camera may alter its depth or target, hence the new registration. A
    // camera being loaded from disk skips this, and so does one that is in neither list, which
    // must not be added here.
    if ((mode & kAwakeLoadedFromDisk) == 0 && IsInRenderManager())
        ReAddToManager();
    // Transfer bypasses the setters, so nothing has marked the matrices yet.
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    m_DirtySkyboxProjectionMatrix = m_DirtyCameraToWorldMatrix = true;
    RecalculateAspectIfImplicit();
    if (m_HDR)
        DisplayHDRWarnings();
}

// Also checks the target display. With a display count of 0 or 1, index 0 is accepted and index 1
// disables the camera; with two displays, index 2 is the first one refused.
void Camera::AddToManager()
{
    GetRenderManager().AddCamera(this);
    RecalculateAspectIfImplicit();
    Transform* transform = QueryTransform();
    // Starting from the present position keeps the distance covered while unregistered out of
    // later position differences.
    m_LastPosition = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    // A display index read from data may name a display that is not there.
    // The main display always is, even before the display list is built.
    if (m_TargetDisplay >= static_cast<UInt32>(std::max(1, _OrvikDisplayManager_DisplayCount())))
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    GetRenderManager().RemoveCamera(this);
}

void Camera::WindowSizeHasChanged()
{
    RecalculateAspectIfImplicit();
}

// Only a target set as a texture is released. Buffers set through SetTargetBuffers leave the
// texture ID at 0, so GetTargetTexture returns null for them and they stay with their owner.
void Camera::MainThreadCleanup()
{
    // The camera's own draw requests are linked into their meshes' and
    // sprites' lists, which the main thread walks: they go here, not in the
    // destructor, which may run on the batch-deletion thread.
    m_IntermediateRenderers->Clear(0);
    m_RenderEvents.RemoveAllCommandBuffers();
    if (RenderTexture* target = GetTargetTexture())
        target->Release();
    CleanupAfterRendering();
    Behaviour::MainThreadCleanup();
}

// MainThreadCleanup calls this too, perhaps on a camera that has never rendered, so each step has
// to cope with nothing to release.
void Camera::CleanupAfterRendering()
{
    m_RenderEvents.ReleaseTempRTs();
    m_RenderLoop->CleanupAfterRenderLoop();
    CleanupDepthTextures();
    m_ShadowCache->Clear();
}

// A pixel rectangle of 960 by 1080 gives 0.889, and a zero height gives 1 instead of a division by
// zero. With an explicit aspect it returns before touching any flag, so a caller that needs the
// projection rebuilt in that case must mark it itself.
void Camera::RecalculateAspectIfImplicit()
{
    if (!m_ImplicitAspect)
        return;
    const Rectf rect = GetCameraRect(true);
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::SetFov(float fov)
{
    m_FieldOfView = fov;
    SetDirtyProjection();
}

// Stores the plane as given; the 0.01 lower limit belongs to CheckConsistency, which is not called
// from here.
void Camera::SetNear(float nearPlane)
{
    m_NearClip = nearPlane;
    SetDirtyProjection();
}

void Camera::SetFar(float farPlane)
{
    m_FarClip = farPlane;
    SetDirtyProjection();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    SetDirtyProjection();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    SetDirtyProjection();
}

// Clearing the implicit flag keeps later window, viewport and target changes from overwriting the
// value until ResetAspect.
void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    SetDirtyProjection();
}

void Camera::ResetAspect()
{
    // Must be set first, since the recalculation returns at once while the flag is off.
    m_ImplicitAspect = true;
    RecalculateAspectIfImplicit();
}

// The rectangle is stored before the aspect is derived from it. SetDirtyProjection covers the
// explicit-aspect case, where the recalculation does nothing. The cached screen rectangle needs no
// reset, because its getter compares the viewport it was made from.
void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    SetDirtyProjection();
    RecalculateAspectIfImplicit();
}

void Camera::SetLayerCullDistances(const float distances[kNumLayers])
{
    // The size is taken from the member because the array parameter is really a pointer. The
    // caller must supply all 32 floats.
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // An inactive or disabled camera only stores the depth; re-adding it would put it in the
    // manager's lists although it should not draw.
    if (IsActive() && GetEnabled())
        ReAddToManager();
}

void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader = PPtr<Shader>(shader);
    m_ReplacementTag = tag;
}

Camera::TemporarySettings Camera::GetTemporarySettings() const
{
    return TemporarySettings{m_RenderingPath, m_FieldOfView, m_Aspect, m_ImplicitAspect};
}

// Writes the aspect and its implicit flag directly. Going through SetAspect would leave the aspect
// explicit even when the saved one was implicit.
void Camera::SetTemporarySettings(const TemporarySettings& settings)
{
    m_RenderingPath = settings.renderingPath;
    m_FieldOfView = settings.fieldOfView;
    m_Aspect = settings.aspect;
    m_ImplicitAspect = settings.implicitAspect;
    SetDirtyProjection();
}

void Camera::ClearIntermediateRenderers(size_t keepCount)
{
    m_IntermediateRenderers->Clear(keepCount);
}

// Resolves the ID on each call, so a texture that is gone yields null rather than a dangling
// pointer. The stored ID remains, and code that tests the ID still sees a texture target.
RenderTexture* Camera::GetTargetTexture() const
{
    if (m_TargetTexture.GetInstanceID() == 0)
        return nullptr;
    return dynamic_cast<RenderTexture*>(InstanceIDToObject(m_TargetTexture.GetInstanceID()));
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    RenderSurfaceHandle color = texture != nullptr ? texture->GetColorSurfaceHandle() : BackBufferColor();
    RenderSurfaceHandle depth = texture != nullptr ? texture->GetDepthSurfaceHandle() : BackBufferDepth();
    SetTargetTextureBuffers(texture, 1, &color, depth, nullptr);
}

// Passing a null texture clears the target texture ID, so GetTargetTexture returns null even when
// the buffers belong to a render texture; originatingRT is what records that.
void Camera::SetTargetBuffers(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* originatingRT)
{
    SetTargetTextureBuffers(nullptr, count, colors, depth, originatingRT);
}

// The common end of the target setters. It refuses bad counts, returns early when nothing changes,
// and otherwise replaces the whole target before refreshing what depends on it. True means the
// target is in place, whether or not it was replaced.
bool Camera::SetTargetTextureBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                     RenderTexture* originatingRT)
{
    // The handles are copied into eight slots: other counts are refused.
    if (count < 1 || count > kMaxTargetBuffers || colors == nullptr)
    {
        DebugStringToFile(
            Format("Camera target buffers: the colour buffer count %d is outside 1..%d.", count, int(kMaxTargetBuffers)).c_str(), 0,
            __FILE__, __LINE__, kError, GetInstanceID());
        return false;
    }
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    // A texture with the same ID counts as unchanged without a look at its buffers. With no
    // texture on either side, the count, the depth surface and each colour surface must match, so
    // going from one back-buffer colour to two is a change.
    if (textureID == m_TargetTexture.GetInstanceID())
    {
        bool same = texture != nullptr;
        if (!same)
        {
            same = count == m_TargetColorBufferCount && depth.object == m_TargetDepthBuffer.object;
            for (int i = 0; same && i < count; ++i)
                same = colors[i].object == m_TargetColorBuffers[i].object;
        }
        if (same)
            return true;
    }

    RenderManager* manager = GetRenderManagerPtr();
    // Both facts are read before anything changes: re-adding the camera may alter the manager's
    // current camera, and the assignments below overwrite the old target.
    const bool wasCurrent = manager != nullptr && manager->GetCurrentCameraPtr() == this;
    const bool renderedToScreen = m_TargetTexture.GetInstanceID() == 0 && m_TargetBuffersOriginatingRT == nullptr;

    m_TargetTexture = PPtr<RenderTexture>(textureID);
    // Slots past the count are emptied so that no surface of the former target stays referenced.
    for (int i = 0; i < kMaxTargetBuffers; ++i)
        m_TargetColorBuffers[i] = i < count ? colors[i] : RenderSurfaceHandle();
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depth;
    m_TargetBuffersOriginatingRT = originatingRT;
    // The getter of the cached rectangle compares texture ID, display, viewport and window but not
    // the colour buffers, so a switch between buffer sets has to invalidate it here.
    m_CachedScreenRectValid = false;

    // Runs after the target fields are set, so that the aspect comes from the new target's
    // rectangle. The registration follows, because the manager keeps onscreen and offscreen
    // cameras in separate lists.
    RecalculateAspectIfImplicit();
    if (IsInRenderManager())
        ReAddToManager();
    // Makes the camera current again when it moves from one off-screen target to another. A switch
    // to or from the screen leaves the manager's choice alone. The manager cannot be null here,
    // since wasCurrent implies it.
    if (wasCurrent && !renderedToScreen && (texture != nullptr || originatingRT != nullptr))
        manager->SetCurrentCamera(this);
    return true;
}

// Checks everything before changing anything: first the count, then that all buffers come from
// textures or all from the screen, then that the sizes agree. Each failure logs an error and
// leaves the old target in place.
void Camera::SetTargetBuffersScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth)
{
    if (count < 1 || count > kMaxTargetBuffers || colors == nullptr)
    {
        ErrorString(Format("Camera.SetTargetBuffers: the colour buffer count %d is outside 1..%d.", count, int(kMaxTargetBuffers)));
        return;
    }
    const bool firstFromScreen = RenderTextureOf(colors[0]) == nullptr;
    for (int i = 1; i < count; ++i)
    {
        if ((RenderTextureOf(colors[i]) == nullptr) != firstFromScreen)
        {
            ErrorString("You're trying to mix color buffers from RenderTexture and from screen.");
            return;
        }
    }
    if ((RenderTextureOf(depth) == nullptr) != firstFromScreen)
    {
        ErrorString("You're trying to mix color and depth buffers from RenderTexture and from screen.");
        return;
    }
    const RenderSurfaceBase* first = SurfaceOf(colors[0], true);
    // An unknown surface, as without a device, passes as equal. Otherwise both dimensions must
    // match the first colour buffer: 1024 by 512 against 1024 by 1024 is refused.
    auto sameSize = [first](const RenderSurfaceBase* s)
    { return first == nullptr || s == nullptr || (s->width == first->width && s->height == first->height); };
    for (int i = 0; i < count; ++i)
    {
        if (!sameSize(SurfaceOf(colors[i], true)))
        {
            ErrorString("Camera.SetTargetBuffers can only accept RenderBuffers with same size.");
            return;
        }
    }
    if (!sameSize(SurfaceOf(depth, false)))
    {
        ErrorString("Camera.SetTargetBuffers can only accept RenderBuffers with same size.");
        return;
    }
    RenderSurfaceHandle handles[kMaxTargetBuffers];
    // Null surfaces become the back buffer's handles, so the shared setter receives handles in one
    // form. The first colour buffer's texture is recorded as the origin of the whole set, and is
    // null for the screen.
    for (int i = 0; i < count; ++i)
        handles[i] = colors[i].surface != nullptr ? RenderSurfaceHandle(colors[i].surface) : BackBufferColor();
    const RenderSurfaceHandle depthHandle = depth.surface != nullptr ? RenderSurfaceHandle(depth.surface) : BackBufferDepth();
    SetTargetTextureBuffers(nullptr, count, handles, depthHandle, RenderTextureOf(colors[0]));
}

// Copies placement, layer and settings. The fields are assigned directly, so a registered camera
// is not re-added to the manager here even if its depth or target differs afterwards.
void Camera::CopyFrom(const Camera& other)
{
    Orvik::GameObject* go = GetGameObjectPtr();
    Orvik::GameObject* otherGO = other.GetGameObjectPtr();
    if (go != nullptr && otherGO != nullptr)
    {
        Transform* transform = QueryTransform();
        const Transform* otherTransform = other.QueryTransform();
        if (transform != nullptr && otherTransform != nullptr)
        {
            // The scale is copied as a local value, but position and rotation as world values, so
            // the two cameras coincide even under different parents.
            transform->SetLocalScale(otherTransform->GetLocalScale());
            transform->SetPosition(otherTransform->GetPosition());
            transform->SetRotation(otherTransform->GetRotation());
        }
        go->SetLayer(otherGO->GetLayer());
    }
    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    // These matrices and their dirty flags belong together and are copied after the transform:
    // moving the transform can set this camera's flags through OnTransformChanged, and the other
    // camera's flags must have the last word.
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
    // The inverse view is not copied, so it has to be rebuilt from the new view on the next read.
    m_DirtyCameraToWorldMatrix = true;
    m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
    m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
    m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTargetTexture = other.m_CurrentTargetTexture;
    m_TargetColorBufferCount = other.m_TargetColorBufferCount;
    // All eight slots are copied, including the empty ones, so no former colour buffer remains
    // beyond the new count.
    for (int i = 0; i < kMaxTargetBuffers; ++i)
        m_TargetColorBuffers[i] = other.m_TargetColorBuffers[i];
    m_TargetDepthBuffer = other.m_TargetDepthBuffer;
    // The cached rectangle was made for this camera's former target and is recomputed on demand.
    m_CachedScreenRectValid = false;
    m_TargetBuffersOriginatingRT = other.m_TargetBuffersOriginatingRT;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    std::memcpy(m_LayerCullDistances, other.m_LayerCullDistances, sizeof(m_LayerCullDistances));
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_ClearStencilAfterLightingPass = other.m_ClearStencilAfterLightingPass;
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoConvergence = other.m_StereoConvergence;
    m_TargetDisplay = other.m_TargetDisplay;
    m_RenderingPath = other.m_RenderingPath;
    m_SortMode = other.m_SortMode;
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OcclusionCulling = other.m_OcclusionCulling;
    m_ImplicitProjectionMatrix = other.m_ImplicitProjectionMatrix;
}
