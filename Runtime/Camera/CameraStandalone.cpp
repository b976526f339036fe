// The camera's renders outside the frame loop: once now for scripts and the
// probe renderer, into the six faces of a cube texture, and set up for
// immediate drawing; the render state saved and put back around them; and
// the two-eye render of a stereo camera.
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/SkyboxGenerator.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const float kDegToRad = 0.017453292519943295f;

void CallSlot(PlayerLookCallbacks::Callback* slot)
{
    if (slot != nullptr)
        slot();
}

// The force flag lets a disabled or inactive camera be culled when a caller asks for a render
// directly. Occlusion culling is added just for cameras that have it switched on.
int CullFlagsFor(const Camera& camera)
{
    int flags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting;
    if (camera.GetUseOcclusionCulling())
        flags |= kCullFlagOcclusionCull;
    return flags;
}
} // namespace

// Camera and target are kept as instance IDs, not pointers, so an object destroyed during the
// render is looked up as null by RestoreRenderState instead of being reached through a dangling
// pointer. An ID of 0 records that there was none.
void StoreRenderState(CameraRenderOldState& state)
{
    GfxDevice& device = GetGfxDevice();
    state.viewport = device.GetViewport();
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    state.cameraID = camera != nullptr ? camera->GetInstanceID() : 0;
    RenderTexture* active = RenderTexture::GetActive();
    state.activeRenderTextureID = active != nullptr ? active->GetInstanceID() : 0;
    state.sRGBWrite = device.GetSRGBWrite();
    state.worldMatrix = device.GetWorldMatrix();
    state.viewMatrix = device.GetViewMatrix();
    state.projectionMatrix = device.GetProjectionMatrix();
}

// Runs in two stages: the previous camera is made current and set up again, then the saved device
// values are laid over whatever that setup wrote. If the camera is gone, null becomes the current
// camera and its setup is skipped.
void RestoreRenderState(CameraRenderOldState& state, Kromel::ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    Camera* camera = dynamic_cast<Camera*>(InstanceIDToObject(state.cameraID));
    GetRenderManager().SetCurrentCamera(camera);
    if (camera != nullptr)
        camera->SetupRender(context, 0);
    // The target is bound before the sRGB mode, viewport and matrices are written, so nothing that
    // SetupRender or the target switch changes on the device outlasts the saved values.
    RenderTexture::SetActive(dynamic_cast<RenderTexture*>(InstanceIDToObject(state.activeRenderTextureID)));
    device.SetSRGBWrite(state.sRGBWrite);
    device.SetViewport(state.viewport);
    device.SetProjectionMatrix(state.projectionMatrix);
    device.SetViewMatrix(state.viewMatrix);
    device.SetWorldMatrix(state.worldMatrix);
    // Comes last, when the saved projection and view are already on the device.
    SetClippingPlaneShaderProps(device);
}

// Brings renderers and canvases up to date, culls with this camera, then draws inside a device
// frame. The replacement shader and tag enter through the culling parameters. An empty tag string
// is passed on as -1, meaning no tag.
void Camera::StandaloneRender(unsigned flags, Shader* replacementShader, const std::string& replacementTag)
{
    RenderManager& manager = GetRenderManager();
    manager.UpdateAllRenderers();
    CallSlot(gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera);
    CallSlot(gPlayerLoopCallbacks.WillRenderCanvases);
    CallSlot(gPlayerLoopCallbacks.CanvasManagerEmitWorldGeometry);

    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    // With kRenderFlagDontRestoreRenderState set, the state struct is never filled, so the restore
    // further down must stay behind the same test. This camera then remains the current one after
    // the call.
    const bool restore = (flags & kRenderFlagDontRestoreRenderState) == 0;
    CameraRenderOldState state;
    if (restore)
        StoreRenderState(state);
    manager.SetCurrentCamera(this);
    // Has to precede culling, because the aspect shapes the projection that the culling frustum
    // comes from.
    RecalculateAspectIfImplicit();

    CullResults results;
    CameraCullingParameters parameters(*this, CullFlagsFor(*this));
    parameters.replacementShader = replacementShader;
    parameters.replacementTag = replacementTag.empty() ? -1 : Kromel::GetShaderTagID(replacementTag.c_str());
    CustomCull(parameters, results);

    GfxDevice& device = GetGfxDevice();
    // A render requested in the middle of a frame joins that frame. Just the call that opened a
    // frame may close it, otherwise the outer rendering would lose its frame half way.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }
    int renderFlags = kRenderFlagStandalone | static_cast<int>(flags);
    // Renders with a replacement shader run without the camera messages to scripts.
    if (replacementShader != nullptr)
        renderFlags |= kRenderFlagDontSendMessages;
    Render(results, context, renderFlags);
    // Restoring issues device calls of its own, so it happens before the frame is closed.
    if (restore)
        RestoreRenderState(state, context);
    if (beganFrame)
        device.EndFrame();
}

// Leaves this camera current and its target bound for the caller's own drawing. Nothing is saved
// here, so a caller that needs the former state must bracket the call with StoreRenderState and
// RestoreRenderState.
void Camera::StandaloneSetup(Kromel::ShaderPassContext& context)
{
    GetRenderManager().SetCurrentCamera(this);
    SetupRender(context, kRenderFlagStandalone | kRenderFlagSetRenderTarget);
}

// Each selected face is drawn into one square temporary target and then transferred: read back
// into pixel data for a Cubemap, blitted for a cube render texture. The checks run before any
// camera or device state is touched. Returns true once the loop has run, even if faceMask selected
// no face.
bool Camera::StandaloneRenderToCubemap(Texture* target, int faceMask, CullingFunction cullFunction, void* userData)
{
    Cubemap* cubemap = dynamic_cast<Cubemap*>(target);
    RenderTexture* cubeRT = dynamic_cast<RenderTexture*>(target);
    if (cubemap == nullptr && cubeRT == nullptr)
    {
        DebugStringToFile("A valid Cubemap texture or render texture must be provided", 0, __FILE__, __LINE__, kError, GetInstanceID());
        return false;
    }
    if (cubemap != nullptr)
    {
        // ReadPixels writes the faces into the cubemap's own pixel data, which therefore has to be
        // accessible.
        if (!cubemap->IsReadable())
        {
            ErrorString("Unable to render to cubemap, make sure it's marked as'Readable'");
            return false;
        }
        const TextureFormat format = cubemap->GetTextureFormat();
        if (cubemap->HasTextureData() && format != kTexFormatRGB24 && format != kTexFormatARGB32)
        {
            DebugStringToFile("Unsupported cubemap format - needs to be ARGB32 or RGB24", 0, __FILE__, __LINE__, kError, GetInstanceID());
            return false;
        }
    }
    else if (cubeRT->GetDimension() != kTexDimCUBE)
    {
        DebugStringToFile("Render texture must be a cubemap", 0, __FILE__, __LINE__, kError, GetInstanceID());
        return false;
    }
    if (!RenderTexture::IsEnabled() || !gGraphicsCaps.hasRenderToCubemap)
        return false;

    GfxDevice& device = GetGfxDevice();
    // From here on, each return must close the frame if this call opened it.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }
    RenderManager& manager = GetRenderManager();
    manager.UpdateAllRenderers();

    const int size = cubemap != nullptr ? cubemap->GetDataWidth() : cubeRT->GetWidth();
    // A cube render texture gets a temporary of its own colour format. A Cubemap has no render
    // format, so the device default is used and ReadPixels transfers the result.
    const RenderTextureFormat format = cubemap != nullptr ? device.GetDefaultRTFormat() : cubeRT->GetColorFormat();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* temp =
        pool != nullptr && size > 0 ? pool->GetTempBuffer(size, size, kDepthFormat24, format, 0, kRTReadWriteDefault, 1) : nullptr;
    if (temp == nullptr)
    {
        DebugStringToFile("Error while rendering to cubemap - failed to get temporary render texture", 0, __FILE__, __LINE__, kError,
                          GetInstanceID());
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    CameraRenderOldState state;
    StoreRenderState(state);
    manager.SetCurrentCamera(this);
    // The target texture is saved on its own, next to the temporary settings. Any new exit added
    // below has to undo both, as well as the backface mode and the current camera.
    const PPtr<RenderTexture> savedTarget = m_TargetTexture;
    const TemporarySettings saved = GetTemporarySettings();
    m_TargetTexture = PPtr<RenderTexture>(temp);
    // Six square views of 90 degrees meet exactly at their edges and cover all directions once.
    // Another angle or aspect would leave gaps or overlaps between faces.
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    // Paths above forward are lowered to forward, while lower ones are kept.
    if (m_RenderingPath > kRenderPathForward)
        m_RenderingPath = kRenderPathForward;
    SetDirtyProjection();
    device.SetUserBackfaceMode(true);

    Matrix4x4f translate;
    translate.SetTranslate(-GetPosition());
    for (int face = 0; face < 6; ++face)
    {
        // Bit n selects face n: a mask of 5 (binary 101) draws faces 0 and 2.
        if ((faceMask & (1 << face)) == 0)
            continue;
        Matrix4x4f basis;
        basis.SetBasisTransposed(kCubemapOrthoBases[face][0], kCubemapOrthoBases[face][1], kCubemapOrthoBases[face][2]);
        // The product first moves the camera position to the origin, then turns the world into the
        // face's axes. The member is written directly, so the implicit flag is cleared to keep the
        // transform from replacing it, and the matrices derived from it are marked stale by hand.
        m_WorldToCameraMatrix = basis * translate;
        m_ImplicitWorldToCameraMatrix = false;
        m_DirtyCameraToWorldMatrix = true;
        m_DirtyWorldToClipMatrix = true;

        // Culling is repeated for each face, as every face looks along a different direction.
        CullResults results;
        CameraCullingParameters parameters(*this, CullFlagsFor(*this));
        parameters.cullFunction = cullFunction;
        parameters.cullFunctionUserData = userData;
        CustomCull(parameters, results);
        Render(results, context, kRenderFlagStandalone | kRenderFlagSetRenderTarget);

        if (cubemap != nullptr)
        {
            // ReadPixels takes its pixels from the active render texture, so the temporary must be
            // bound first.
            RenderTexture::SetActive(temp);
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix(), false);
        }
        else
        {
            RenderTexture::SetActive(cubeRT, 0, static_cast<CubemapFace>(face));
            // The sRGB mode follows the destination texture, not whatever the face's render left
            // on the device.
            device.SetSRGBWrite(cubeRT->GetSRGBReadWrite());
            device.IgnoreNextUnresolveOnCurrentRenderTarget();
            ImageFilters::Blit(temp, cubeRT, ImageFilters::GetBlitCopyMaterial(), -1, false, static_cast<CubemapFace>(face));
        }
    }

    m_ImplicitWorldToCameraMatrix = true;
    SetDirtyWorldToCameraMatrix();
    // The camera's own settings and target return before RestoreRenderState, because that call
    // runs SetupRender on this very camera if it was current beforehand.
    SetTemporarySettings(saved);
    m_TargetTexture = savedTarget;
    RestoreRenderState(state, context);
    device.SetUserBackfaceMode(false);
    // Released after the previous target has been bound again, so the pool never gets back a
    // buffer that is still active.
    pool->ReleaseTempBuffer(temp);
    if (cubemap != nullptr)
    {
        // One upload after the loop covers all faces read back above.
        cubemap->SetStoredColorSpace(kTexColorSpaceSRGB);
        cubemap->UpdateImageData();
    }
    if (beganFrame)
        device.EndFrame();
    return true;
}

// A camera that draws into a texture is never stereo, whatever the screen's mode.
bool Camera::GetStereoEnabled() const
{
    if (GetTargetTexture() != nullptr)
        return false;
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsStereoscopic();
}

Camera::StereoProjectionParams Camera::GetStereoProjectionParams() const
{
    StereoProjectionParams params;
    params.cameraPosition = GetPosition();
    const Matrix4x4f& view = GetWorldToCameraMatrix();
    params.cameraRight = Vector3f(view.Get(0, 0), view.Get(1, 0), view.Get(2, 0));
    params.separation = m_StereoSeparation;
    params.convergence = m_StereoConvergence;
    params.nearPlane = m_NearClip;
    params.farPlane = m_FarClip;
    params.fieldOfView = m_FieldOfView;
    params.aspect = m_Aspect;
    return params;
}

void Camera::BuildMatricesForStereo(const StereoProjectionParams& params, float sign, Matrix4x4f& view, Matrix4x4f& projection)
{
    const float halfSeparation = params.separation * 0.5f;
    view[12] += sign * halfSeparation;
    // The near plane cancels out, leaving half the separation over convergence, divided by the
    // tangent of half the view angle and the aspect. Separation 0.2, convergence 10, 90 degrees
    // and aspect 1 give 0.1 / 10 = 0.01. Convergence, near plane, view angle and aspect must not
    // be zero.
    const float shift = (halfSeparation * params.nearPlane / params.convergence) /
                        (std::tan(params.fieldOfView * 0.5f * kDegToRad) * params.nearPlane * params.aspect);
    projection[8] -= sign * shift;
}

// Both eyes are culled first and drawn afterwards, with the eye matrices temporarily installed as
// the camera's own. The matrices and their implicit flags are saved up front, so a camera that
// follows its transform does so again afterwards.
void Camera::RenderStereo(int flags)
{
    const StereoProjectionParams params = GetStereoProjectionParams();
    const Matrix4x4f savedView = GetWorldToCameraMatrix();
    const Matrix4x4f savedProjection = GetProjectionMatrix();
    const bool implicitView = m_ImplicitWorldToCameraMatrix;
    const bool implicitProjection = m_ImplicitProjectionMatrix;
    const bool implicitSkybox = m_ImplicitSkyboxProjectionMatrix;
    const Matrix4x4f savedSkybox = m_SkyboxProjectionMatrix;

    Matrix4x4f views[2] = {savedView, savedView};
    Matrix4x4f projections[2] = {savedProjection, savedProjection};
    BuildMatricesForStereo(params, -1.0f, views[0], projections[0]);
    BuildMatricesForStereo(params, 1.0f, views[1], projections[1]);

    int cullFlags = kCullFlagNeedsLighting;
    if (m_OcclusionCulling)
        cullFlags |= kCullFlagOcclusionCull;
    CullResults results[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        SetWorldToCameraMatrix(views[eye]);
        SetProjectionMatrix(projections[eye]);
        CustomCull(CameraCullingParameters(*this, cullFlags), results[eye]);
    }

    // Tested after culling, so a camera that has been disabled by then draws nothing yet still
    // reaches the restore below.
    if (GetEnabled())
    {
        GfxDevice& device = GetGfxDevice();
        Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
        for (int eye = 0; eye < 2; ++eye)
        {
            device.SetStereoTarget(eye == 0 ? kStereoscopicEyeLeft : kStereoscopicEyeRight);
            SetWorldToCameraMatrix(views[eye]);
            SetProjectionMatrix(projections[eye]);
            // The second eye's cull results already exist when the first eye draws, so the first
            // pass must keep the intermediate renderers they may refer to. The second pass lets
            // them go unless the caller's flags say otherwise.
            Render(results[eye], context, eye == 0 ? flags | kRenderFlagKeepIntermediateRenderers : flags);
        }
        device.SetStereoTarget(kStereoscopicEyeLeft);
    }
    // Flags and matrices are put back before the dirty calls, so that whatever is rebuilt from
    // them starts from the restored values.
    m_ImplicitWorldToCameraMatrix = implicitView;
    m_ImplicitProjectionMatrix = implicitProjection;
    m_ImplicitSkyboxProjectionMatrix = implicitSkybox;
    m_SkyboxProjectionMatrix = savedSkybox;
    m_WorldToCameraMatrix = savedView;
    m_ProjectionMatrix = savedProjection;
    SetDirtyWorldToCameraMatrix();
    SetDirtyProjection();
}
