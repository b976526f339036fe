// How one culled camera draws its frame: the fixed order of callbacks,
// messages and layers, the render target and viewport, the camera's shader
// values, the clears and the HDR, anti-aliasing and compositing decisions.
#include <cmath>
#include <iterator>

#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraHooks.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Colour is left out, for clears where existing pixels must survive or the sky is about to cover
// them.
const UInt32 kClearDepthStencil = kGfxClearDepth | kGfxClearStencil;

int Keyword(const char* name)
{
    return keywords::Create(name);
}

void SetKeyword(Kromel::ShaderPassContext& context, const char* name, bool enabled)
{
    const int keyword = Keyword(name);
    // A negative index means there is no usable keyword, and it must not reach the keyword set.
    if (keyword < 0)
        return;
    if (enabled)
        context.keywords.Enable(keyword);
    else
        context.keywords.Disable(keyword);
}

bool HasEnabledBehaviour(const Camera& camera, int classID)
{
    Orvik::GameObject* go = camera.GetGameObjectPtr();
    if (go == nullptr)
        return false;
    // The cast also handles a missing component: a null pointer stays null and the answer is
    // false.
    Behaviour* behaviour = dynamic_cast<Behaviour*>(go->QueryComponentImplementation(classID));
    return behaviour != nullptr && behaviour->GetEnabled();
}

bool IsLinearColorSpace()
{
    return Kromel::GetShaderColorSpace() == kLinearColorSpace;
}

// The current quality level's anti-aliasing sample count (0 without a level).
int QualityAntiAliasing()
{
    const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
    return level != nullptr ? level->antiAliasing : 0;
}

bool DeviceHasMultisampledRenderTargets()
{
    // Both abilities are required, since a multisampled target has to be resolved by a blit before
    // it can be sampled as an ordinary texture.
    return gGraphicsCaps.hasMultiSample && gGraphicsCaps.hasFramebufferBlit;
}

bool DeviceSupportsDefaultHDRFormat()
{
    if (!IsGfxDevice())
        return false;
    const int format = GetGfxDevice().GetDefaultHDRRTFormat();
    // The range is checked before the format is used as an index, so a negative or unknown format
    // counts as unsupported.
    return format >= 0 && format < static_cast<int>(std::size(gGraphicsCaps.supportsRenderTextureFormat)) &&
           gGraphicsCaps.supportsRenderTextureFormat[format];
}

bool DeviceHasMixedBitDepthRenderTargets()
{
    return gGraphicsCaps.maxMRTs > 1;
}

// The clear: scissored to the rectangle, timed into the frame statistics.
void ClearFramebuffer(UInt32 bits, const Rectf& rect, const ColorRGBAf& color)
{
    GfxDevice& device = GetGfxDevice();
    RectInt pixels = RectfToRectInt(rect);
    // The scissor must use the device's vertical orientation, so the flip comes before it is set.
    // It is switched off again after the clear, otherwise later draws would be cut to this
    // rectangle.
    FlipScreenRectIfNeeded(device, pixels);
    device.SetScissorRect(pixels);
    GraphicsHelper::Clear(bits, color, 1.0f, 0, Kromel::GetSharedPassContext());
    device.DisableScissor();
}
} // namespace

void CallCameraScriptingMethod(Camera& camera, CameraScriptingMethod method)
{
    if (GetMonoManagerPtr() == nullptr)
        return;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const ScriptingMethodMono& target = method == kCameraMethodPreCull     ? common.camera_FireOnPreCull
                                        : method == kCameraMethodPreRender ? common.camera_FireOnPreRender
                                                                           : common.camera_FireOnPostRender;
    // Checked before the invocation is built, so a managed class without this method makes the
    // call do nothing.
    if (target.IsNull())
        return;
    ScriptingInvocation invocation(target);
    invocation.Arguments().AddObject(Scripting::ScriptingWrapperFor(&camera));
    invocation.InvokeChecked();
}

UInt32 Camera::GetClearBitsForFlags(int clearFlags)
{
    switch (clearFlags)
    {
    case kDepthOnly:
        return kClearDepthStencil;
    case kDontClear:
        return 0;
    default:
        // Skybox and solid colour both end here, as does any unlisted value. Clear narrows the
        // skybox case itself when there is a material to draw.
        return kGfxClearAll;
    }
}

void Camera::Render(CullResults& results, Kromel::ShaderPassContext& context, int flags)
{
    // Leaves before any state is touched, so a rejected camera sends no callbacks and keeps its
    // last position.
    if (!IsValidToRender() || !results.isValid)
        return;
    // Callbacks and messages sent below can run code that asks this same camera to render again.
    // The second call is refused with a warning, because both would share the target and image
    // filter state.
    if (m_IsRendering)
    {
        DebugStringToFile(
            "Attempting to render from a camera that is currently rendering. Create a copy of the camera (Camera.CopyFrom) if "
            "you wish to do this.",
            0, __FILE__, __LINE__, kScriptingWarning, GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // Opens a frame when a render is requested outside one. It is not closed here.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    m_IsRendering = true;

    const Vector3f position = GetPosition();
    TimeManager* time = static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
    const float invDeltaTime = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
    // Velocity is the movement since the last render times the inverse frame time: 0.5 units at 60
    // per second gives 30. Without a time manager the factor is 1, leaving the plain displacement.
    // A second render of an unmoved camera gives zero.
    m_Velocity = (position - m_LastPosition) * invDeltaTime;
    m_LastPosition = position;

    // Set before the callback and messages, so that code run by them finds this camera as the
    // current one.
    GetRenderManager().SetCurrentCamera(this);
    gGlobalCallback.beforeCameraRender.Invoke(*this);
    if ((flags & kRenderFlagDontSendMessages) == 0)
    {
        MessageData data;
        // Sent before SetupRender, so changes that scripts make here to the matrices, target or
        // clear flags still apply to this frame. Culling is already done and does not follow them.
        SendMessageAny(kPreRender, data);
        CallCameraScriptingMethod(*this, kCameraMethodPreRender);
    }
    UpdateDepthTextures(results, context);
    // Runs after the depth textures, so that the target, viewport and matrices it sets are the
    // ones DoRender draws with. The added flag lets the image filters be prepared; a SetupRender
    // call without it leaves them as they are.
    SetupRender(context, flags | kRenderFlagPrepareImageFilters);
    DoRender(results, nullptr, flags);

    // A disabled camera rendered without the standalone flag still draws its main loop, but skips
    // the post layers, image filters, GUI layer and the last command buffers.
    const bool standaloneOrEnabled = (flags & kRenderFlagStandalone) != 0 || GetEnabled();
    if (standaloneOrEnabled)
    {
        // A replacement shader suppresses flares and render object callbacks, but not the image
        // filters.
        if (results.replacementShader == nullptr)
            DoRenderPostLayers();
        RenderImageFilters(*m_RenderLoop, GetTargetTexture(), false);
    }
    // The filters are finished, so the intermediate texture no longer counts as the target. From
    // here GetRenderRectangle returns the camera's own rectangle again.
    m_CurrentTargetTexture = GetTargetTexture();
    // Cleared before the GUI layer and the final command buffers, so the re-entry guard does not
    // cover those two steps.
    m_IsRendering = false;
    if (standaloneOrEnabled)
    {
        if ((flags & kRenderFlagDontSendMessages) == 0)
            DoRenderGUILayer();
        m_RenderEvents.ExecuteCommandBuffers(kRenderEventAfterEverything, context);
    }
    SyncFenceCullResults(results);
    // With the keep flag the intermediate renderers outlive this call, and clearing them is left
    // to other code.
    if ((flags & kRenderFlagKeepIntermediateRenderers) == 0)
        ClearIntermediateRenderers();
    CleanupAfterRendering();
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    // The list matters beyond the filters themselves: a non-empty one can make
    // CalculateNeedsToRenderIntoRT choose an intermediate texture.
    m_RenderLoop->GetImageFilters().AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    m_RenderLoop->GetImageFilters().RemoveImageFilter(filter);
}

void Camera::DoRender(CullResults& results, PerformRenderFunction* renderFunction, int flags)
{
    if (!IsValidToRender())
        return;
    // A supplied function replaces the whole render loop, while the messages, overlays and state
    // reset below still run. Render passes null and gets the normal loop.
    if (renderFunction != nullptr)
        renderFunction(*this, *m_RenderLoop, results);
    else
        DoRenderLoop(*m_RenderLoop, results.sceneCullParameters.renderPath, results, m_ShadowCache, false);
    if ((flags & kRenderFlagDontSendMessages) == 0)
    {
        MessageData data;
        // Sent when the scene is drawn but before Render applies the image filters, so what
        // scripts draw here is filtered too.
        SendMessageAny(kPostRender, data);
        CallCameraScriptingMethod(*this, kCameraMethodPostRender);
    }
    if ((flags & kRenderFlagStandalone) != 0 || GetEnabled())
    {
        if (IEnlighten* gi = GetIEnlighten())
            gi->RenderCameraOverlays(*this);
    }
    // Resets the backface mode so that a pass which left it on does not affect the next camera.
    GetGfxDevice().SetBackfaceMode(false);
    Shader::HandleShadersWithErrors();
}

void Camera::SetupRender(Kromel::ShaderPassContext& context, int flags)
{
    GfxDevice& device = GetGfxDevice();
    // Settled first because both the shader keyword and the filter preparation below depend on it.
    m_UsingHDR = CalculateUsingHDR();
    SetKeyword(context, "ORVIK_HDR_ON", m_UsingHDR);
    SetKeyword(context, "ORVIK_COLORSPACE_GAMMA", !IsLinearColorSpace());

    const bool needsRT = CalculateNeedsToRenderIntoRT();
    const int antiAliasing = CalculateAntiAliasingForRT();
    ImageFilters& filters = m_RenderLoop->GetImageFilters();
    if ((flags & kRenderFlagPrepareImageFilters) != 0)
        filters.Prepare(needsRT, m_UsingHDR, antiAliasing);

    // Null here means the camera's own colour and depth buffers. It stays null when the camera
    // composites straight onto the screen.
    m_CurrentTargetTexture = nullptr;
    RenderTexture* target = GetTargetTexture();
    if (!GetUsesScreenForCompositing(needsRT))
    {
        if ((flags & kRenderFlagSetRenderTargetFinal) != 0)
            m_CurrentTargetTexture = filters.GetTargetFinal();
        else
        {
            // The scene goes into an intermediate texture if the filters supply one. A camera that
            // does not clear colour expects to draw over what its target already holds, so that
            // image is copied in first. Otherwise the earlier picture would be missing from the
            // filtered result.
            m_CurrentTargetTexture = filters.GetTargetBeforeOpaque();
            if (m_CurrentTargetTexture != nullptr && target != nullptr && (m_ClearFlags == kDepthOnly || m_ClearFlags == kDontClear))
                ImageFilters::Blit(target, m_CurrentTargetTexture);
        }
        // No intermediate texture was supplied, so drawing goes directly to the camera's target,
        // which may itself be null.
        if (m_CurrentTargetTexture == nullptr)
            m_CurrentTargetTexture = target;
    }

    // The render manager is given the camera's rectangle on its real target, even when drawing
    // goes to an intermediate texture of another size.
    const RectInt viewport = RectfToRectInt(GetCameraRect(false));
    GetRenderManager().SetCurrentViewPort(viewport);

    // Without this flag the bound target and viewport stay as the caller left them, and only the
    // matrices and shader values are updated.
    if ((flags & kRenderFlagSetRenderTarget) != 0)
    {
        if (m_TargetDisplay != 0 && m_TargetDisplay < static_cast<UInt32>(kMaxDisplayDevices) &&
            _OrvikDisplayManager_GetDisplayDeviceAt(static_cast<int>(m_TargetDisplay)) != nullptr)
            device.SetDisplayTarget(m_TargetDisplay);
        // Must precede SetActive, since a texture can be described before its surfaces exist.
        EnsureRenderTextureIsCreated(m_CurrentTargetTexture);
        bool backBuffer;
        if (m_CurrentTargetTexture != nullptr)
        {
            RenderTexture::SetActive(m_CurrentTargetTexture, 0, kCubeFaceUnknown, 1);
            backBuffer = false;
        }
        else
        {
            RenderTexture::SetActive(m_TargetColorBufferCount, m_TargetColorBuffers, m_TargetDepthBuffer, m_TargetBuffersOriginatingRT, 0,
                                     kCubeFaceUnknown, 1);
            // The texture these buffers came from, possibly null, becomes the current target, so
            // GetRenderRectangle below can use its size.
            m_CurrentTargetTexture = m_TargetBuffersOriginatingRT;
            const RenderSurfaceBase* color = static_cast<const RenderSurfaceBase*>(m_TargetColorBuffers[0].object);
            backBuffer = color == nullptr || color->backBuffer;
        }
        if (m_TargetDisplay == 0)
        {
            // This has to wait until m_CurrentTargetTexture is settled, because GetRenderRectangle
            // reads it. The flip works on a copy, leaving the viewport given to the render manager
            // unchanged.
            RectInt rect = backBuffer ? viewport : RectfToRectInt(GetRenderRectangle());
            FlipScreenRectIfNeeded(device, rect);
            device.SetViewport(rect);
        }
    }
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    // Comes last because it reads the projection inversion state back from the device, which must
    // be fully set up by then.
    SetCameraShaderProps(context);
}

void Camera::SetCameraShaderProps(Kromel::ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    Kromel::UpdateGlobalShaderProperties(-1.0f);

    const Vector3f position = GetPosition();
    values.SetVectorParam(kShaderVecWorldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));

    // The view matrix looks down negative Z, and a second flip turns it back, so shaders see a
    // point 5 units ahead at z = +5. The inverse is taken from this flipped matrix, not from
    // GetCameraToWorldMatrix, so that the two remain exact opposites.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f worldToCamera = flip * GetWorldToCameraMatrix();
    Matrix4x4f cameraToWorld;
    InvertMatrix4x4_Full(worldToCamera.GetPtr(), cameraToWorld.GetPtr());
    values.SetMatrixParam(kShaderMatWorldToCamera, worldToCamera);
    values.SetMatrixParam(kShaderMatCameraToWorld, cameraToWorld);

    Matrix4x4f reflection = worldToCamera;
    // Dropping the translation leaves only the rotation, so the matrix turns directions regardless
    // of where the camera is. The Y mirror is applied to the direction first.
    reflection.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    static Kromel::FastPropertyName s_Reflection("_Reflection");
    context.properties.SetMatrix(s_Reflection.index, reflection * flipY);

    SetClippingPlaneShaderProps(device);

    // A custom projection may disagree with the clip settings, so its planes are recovered from
    // the matrix where its shape allows.
    const float nearPlane = m_ImplicitProjectionMatrix ? m_NearClip : GetProjectionNear();
    const float farPlane = m_ImplicitProjectionMatrix ? m_FarClip : GetProjectionFar();
    const float invFar = farPlane != 0.0f ? 1.0f / farPlane : 1.0f;
    values.SetVectorParam(kShaderVecProjectionParams,
                          Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane, farPlane, invFar));

    const Rectf rect = GetCameraRect(true);
    // The last two values are one plus a texel: a width of 800 gives 1.00125. Subtracting 1 in a
    // shader yields the size of one pixel.
    values.SetVectorParam(kShaderVecScreenParams, Vector4f(rect.width, rect.height, 1.0f + 1.0f / rect.width, 1.0f + 1.0f / rect.height));

    // Lets a shader turn depth buffer values into linear depth as 1 / (x * d + y). Near 0.5 and
    // far 100 give a ratio of 200 and the vector (-199, 200, -1.99, 2). At d = 0 that is 1 / 200,
    // the near plane as a fraction of far, and at d = 1 it is 1.
    const float farOverNear = farPlane / nearPlane;
    values.SetVectorParam(kShaderVecZBufferParams,
                          Vector4f(1.0f - farOverNear, farOverNear, (1.0f - farOverNear) / farPlane, farOverNear / farPlane));

    const Matrix4x4f& projection = GetProjectionMatrix();
    // A last row of 0, 0, 0, 1 keeps w at 1, so there is no perspective divide. Testing the matrix
    // instead of m_Orthographic makes a custom parallel projection count as well.
    const bool orthographicMatrix =
        projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f && projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    values.SetVectorParam(kShaderVecOrthoParams,
                          Vector4f(m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, orthographicMatrix ? 1.0f : 0.0f));

    values.SetMatrixParam(kShaderMatCameraProjection, projection);
    Matrix4x4f inverseProjection;
    InvertMatrix4x4_Full(projection.GetPtr(), inverseProjection.GetPtr());
    values.SetMatrixParam(kShaderMatCameraInvProjection, inverseProjection);
}

bool Camera::CalculateUsingHDR() const
{
    if (!m_HDR || !DeviceSupportsDefaultHDRFormat())
        return false;
    const int path = CalculateRenderingPath();
    // Quality anti-aliasing rules out HDR except on the two deferred paths. Forward at 4 samples
    // returns false here, while deferred at 4 samples goes on to the last check.
    if (QualityAntiAliasing() != 0 && path != kRenderPathPrePass && path != kRenderPathDeferred)
        return false;
    return path != kRenderPathDeferred || DeviceHasMixedBitDepthRenderTargets();
}

bool Camera::CalculateNeedsToRenderIntoRT() const
{
    const int path = CalculateRenderingPath();
    if (path == kRenderPathPrePass || path == kRenderPathDeferred)
        return true;
    // Tested before the filter list, so at 2 samples or more image filters alone do not force an
    // intermediate texture.
    if (DeviceHasMultisampledRenderTargets() && QualityAntiAliasing() >= 2)
        return false;
    return !m_RenderLoop->GetImageFilters().IsEmpty();
}

int Camera::CalculateAntiAliasingForRT() const
{
    RenderTexture* target = GetTargetTexture();
    const int path = CalculateRenderingPath();
    // A single sample is the answer without a target texture and on both deferred paths. Otherwise
    // the intermediate texture matches the target's sample count.
    if (target == nullptr || !DeviceHasMultisampledRenderTargets() || path == kRenderPathPrePass || path == kRenderPathDeferred)
        return 1;
    return target->GetAntiAliasing();
}

bool Camera::GetUsesScreenForCompositing(bool forceIntoRT) const
{
    if (forceIntoRT || GetTargetTexture() != nullptr)
        return false;
    const RenderSurfaceBase* color = static_cast<const RenderSurfaceBase*>(m_TargetColorBuffers[0].object);
    if (color == nullptr || !color->backBuffer)
        return false;
    // Multisampling from the quality settings applies to the screen, so drawing goes there
    // directly.
    if (DeviceHasMultisampledRenderTargets() && QualityAntiAliasing() >= 2)
        return true;
    // A camera that keeps existing colour draws onto the screen, where the picture beneath it
    // already is. One that clears colour does not need that picture.
    return m_ClearFlags != kSkybox && m_ClearFlags != kSolidColor;
}

Rectf Camera::GetRenderRectangle() const
{
    // An intermediate texture is filled from its own origin at full size. The camera's offset
    // matters only when drawing to the real target.
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != GetTargetTexture())
        return Rectf(0.0f, 0.0f, static_cast<float>(m_CurrentTargetTexture->GetWidth()),
                     static_cast<float>(m_CurrentTargetTexture->GetHeight()));
    return GetCameraRect(false);
}

void Camera::ClearNoSkybox(bool colorOnly)
{
    UInt32 bits = GetClearBitsForFlags(m_ClearFlags);
    if (colorOnly)
        bits &= kGfxClearColor;
    if (bits == 0)
        return;
    // The background colour is held in gamma space and has to be converted when shading is linear,
    // or it would come out too bright.
    const ColorRGBAf color = IsLinearColorSpace() ? GammaToLinearSpace(m_BackGroundColor) : m_BackGroundColor;
    ClearFramebuffer(bits, GetRenderRectangle(), color);
}

void Camera::Clear()
{
    UInt32 bits = GetClearBitsForFlags(m_ClearFlags);
    // The sky will cover the colour, so only depth and stencil are cleared. If no sky material is
    // found, the full clear stays in force and the background colour shows.
    if (m_ClearFlags == kSkybox && GetSkyboxMaterial() != nullptr)
        bits = kClearDepthStencil;
    if (bits != 0)
    {
        const ColorRGBAf color = IsLinearColorSpace() ? GammaToLinearSpace(m_BackGroundColor) : m_BackGroundColor;
        ClearFramebuffer(bits, GetRenderRectangle(), color);
    }
    RenderSkybox();
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kSkybox)
        return;
    Material* material = GetSkyboxMaterial();
    if (material == nullptr)
        return;
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    // The command buffers around the sky depend on it: without the skybox flag or a material,
    // neither event runs.
    m_RenderEvents.ExecuteCommandBuffers(kRenderEventBeforeSkybox, context);
    Skybox::RenderSkybox(material, *this);
    m_RenderEvents.ExecuteCommandBuffers(kRenderEventAfterSkybox, context);
}

Material* Camera::GetSkyboxMaterial() const
{
    return Skybox::FindSkyboxMaterial(*this);
}

void ClearWithSkybox(bool clearDepth, const Camera* camera)
{
    if (camera == nullptr)
        return;
    // Looked up before the device is touched, so a camera without a sky changes no matrices and
    // clears nothing.
    Material* material = camera->GetSkyboxMaterial();
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    // Uses the separate sky projection, so an oblique near plane on the camera does not distort
    // the sky. The matrices set here are not restored, and a caller that draws afterwards must set
    // its own.
    camera->GetSkyboxProjectionMatrix(camera->GetNear(), projection);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    SetClippingPlaneShaderProps(device);
    // No scissor is set for this clear, unlike the one in ClearFramebuffer.
    if (clearDepth)
        GraphicsHelper::Clear(kClearDepthStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0, Kromel::GetSharedPassContext());
    Skybox::RenderSkybox(material, *camera);
}

void Camera::DisplayHDRWarnings() const
{
    const int path = CalculateRenderingPath();
    auto warn = [this](const char* text) { DebugStringToFile(text, 0, __FILE__, __LINE__, kScriptingWarning, GetInstanceID()); };
    // The conditions are independent, so one call can log several warnings. Forward with 4 samples
    // on a device lacking the HDR format logs two. Whether the camera asks for HDR at all is not
    // tested here.
    if (QualityAntiAliasing() > 0 && path == kRenderPathForward)
        warn("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will render without HDR buffers. "
             "Disable Antialiasing in the Quality settings if you want to use HDR.");
    if (!DeviceSupportsDefaultHDRFormat())
        warn("HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.");
    if (path == kRenderPathDeferred && !DeviceHasMixedBitDepthRenderTargets())
        warn("HDR in combination with Deferred Shading Rendering Path requires mixed bit depth MRTs, which are not available on this "
             "platform. This camera will render without HDR buffers.");
}

void Camera::DoRenderGUILayer()
{
    if (HasEnabledBehaviour(*this, CLASS_GUILayer))
        GUILayer::RenderGUILayer(*this);
}

void Camera::DoRenderPostLayers()
{
    // Flares need an enabled flare layer on the camera's object. The render object callbacks below
    // run either way.
    if (HasEnabledBehaviour(*this, CLASS_FlareLayer))
        FlareManager::Get().RenderFlares();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
}
