// "OrvikEngine.Camera": a camera's fields and matrices, the conversions
// between world, screen and viewport points, renders on request (also into
// cube maps), command buffers per camera event, the scene's camera lists and
// the pick the managed mouse events use.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/GameObjectSearches.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Typed views of the managed arguments. In this file -> and * are used where the object is
// required, and GetPtr where null is either accepted or answered with a message of its own.
typedef ReadOnlyScriptingObjectOfType<Camera> CameraArg;
typedef ReadOnlyScriptingObjectOfType<RenderTexture> RenderTextureArg;
typedef ReadOnlyScriptingObjectOfType<Texture> TextureArg;
typedef ReadOnlyScriptingObjectOfType<Shader> ShaderArg;
// A command buffer is no engine object but a native one whose pointer sits in a field of its
// managed wrapper. GetRef reads that field, and GetCommandBuffers fills it with SetPtr for the
// wrappers it makes.
typedef ScriptingObjectWithIntPtrField<RenderingCommandBuffer> CommandBufferArg;

// Passed by the three standalone renders, Render, RenderWithShader and RenderDontRestore.
const int kStandaloneRenderFlags = 2;
// A separate bit that is OR-ed onto the flags above: 2 | 8 = 10.
const int kDontRestoreRenderStateFlag = 8;
// One distance per layer. Both copies of the distances use this as their length, so it must not
// exceed what the camera's own array holds.
const int kLayerCullDistanceCount = 32;
// The largest number of colour buffers accepted from a script; arrays of 1 to 8 entries pass.
const int kMaxScriptTargetBuffers = 8;
// A layer number and not a mask: PickMask shifts it, and 1 << 2 gives the bit 4.
const int kIgnoreRaycastLayer = 2;
const int kPreviewCullingLayer = 31;

// A null managed string becomes an empty std::string, so callers can hand on a script's tag
// without a null test of their own.
std::string StringOf(MonoString* text)
{
    return text != nullptr ? MonoStringToCpp(text) : std::string();
}

// ---- family: fields read and written as they stand

#define ORVIK_CAMERA_FIELD(Name, Type, Getter, Setter)                                                                                     \
    Type Camera_Get_Custom_Prop##Name(MonoObject* self)                                                                                    \
    {                                                                                                                                      \
        return static_cast<Type>(CameraArg(self)->Getter());                                                                               \
    }                                                                                                                                      \
    void Camera_Set_Custom_Prop##Name(MonoObject* self, Type value)                                                                        \
    {                                                                                                                                      \
        CameraArg(self)->Setter(value);                                                                                                    \
    }
// A managed bool arrives as a byte, so the setter takes an unsigned char and compares it with
// zero. A byte of 2 counts as true, whereas reading it directly as a C++ bool would be undefined.
#define ORVIK_CAMERA_BOOL_FIELD(Name, Getter, Setter)                                                                                      \
    bool Camera_Get_Custom_Prop##Name(MonoObject* self)                                                                                    \
    {                                                                                                                                      \
        return CameraArg(self)->Getter();                                                                                                  \
    }                                                                                                                                      \
    void Camera_Set_Custom_Prop##Name(MonoObject* self, unsigned char value)                                                               \
    {                                                                                                                                      \
        CameraArg(self)->Setter(value != 0);                                                                                               \
    }

// Each line here makes a getter and a setter, named by pasting the first argument onto
// Camera_Get_Custom_Prop and Camera_Set_Custom_Prop; the table at the end of the file refers to
// them by those full names. The cast in the getter lets the same macro serve values that the
// camera does not return as exactly the listed type. Setters pass the script's value on without a
// range check here.
ORVIK_CAMERA_FIELD(FieldOfView, float, GetFov, SetFov)
ORVIK_CAMERA_FIELD(NearClipPlane, float, GetNear, SetNear)
ORVIK_CAMERA_FIELD(FarClipPlane, float, GetFar, SetFar)
ORVIK_CAMERA_FIELD(RenderingPath, int, GetRenderingPath, SetRenderingPath)
ORVIK_CAMERA_FIELD(OrthographicSize, float, GetOrthographicSize, SetOrthographicSize)
ORVIK_CAMERA_BOOL_FIELD(Orthographic, GetOrthographic, SetOrthographic)
ORVIK_CAMERA_FIELD(TransparencySortMode, int, GetSortMode, SetSortMode)
ORVIK_CAMERA_FIELD(Depth, float, GetDepth, SetDepth)
ORVIK_CAMERA_FIELD(Aspect, float, GetAspect, SetAspect)
ORVIK_CAMERA_FIELD(CullingMask, int, GetCullingMask, SetCullingMask)
ORVIK_CAMERA_FIELD(EventMask, int, GetEventMask, SetEventMask)
ORVIK_CAMERA_FIELD(ClearFlags, int, GetClearFlags, SetClearFlags)
ORVIK_CAMERA_FIELD(StereoSeparation, float, GetStereoSeparation, SetStereoSeparation)
ORVIK_CAMERA_FIELD(StereoConvergence, float, GetStereoConvergence, SetStereoConvergence)
ORVIK_CAMERA_FIELD(TargetDisplay, int, GetTargetDisplay, SetTargetDisplay)
ORVIK_CAMERA_BOOL_FIELD(UseOcclusionCulling, GetUseOcclusionCulling, SetUseOcclusionCulling)
ORVIK_CAMERA_BOOL_FIELD(LayerCullSpherical, GetLayerCullSpherical, SetLayerCullSpherical)
ORVIK_CAMERA_FIELD(DepthTextureMode, int, GetDepthTextureMode, SetDepthTextureMode)
ORVIK_CAMERA_BOOL_FIELD(ClearStencilAfterLightingPass, GetClearStencilAfterLightingPass, SetClearStencilAfterLightingPass)
#undef ORVIK_CAMERA_FIELD
#undef ORVIK_CAMERA_BOOL_FIELD

// The requested HDR is stored; what rendering uses is worked out.
bool Camera_Get_Custom_PropHdr(MonoObject* self)
{
    // A script may therefore read false straight after writing true, when the camera works out
    // that it cannot use HDR.
    return CameraArg(self)->CalculateUsingHDR();
}
void Camera_Set_Custom_PropHdr(MonoObject* self, unsigned char value)
{
    CameraArg(self)->SetHDR(value != 0);
}
int Camera_Get_Custom_PropActualRenderingPath(MonoObject* self)
{
    // The path worked out for rendering, as opposed to the renderingPath pair above, which reads
    // and writes the requested one. There is no setter for this one.
    return CameraArg(self)->CalculateRenderingPath();
}
bool Camera_Get_Custom_PropStereoEnabled(MonoObject* self)
{
    return CameraArg(self)->GetStereoEnabled();
}
// There is no self parameter: the managed property is static and gives the same layer, 31,
// whatever camera is in use.
int Camera_Get_Custom_PropPreviewCullingLayer()
{
    return kPreviewCullingLayer;
}

// Structures such as colours, rectangles and matrices cross the boundary through a pointer
// supplied by the managed caller. The getters write the result there and return nothing.
void Camera_CUSTOM_INTERNAL_get_backgroundColor(MonoObject* self, ColorRGBAf* value)
{
    *value = CameraArg(self)->GetBackgroundColor();
}
void Camera_CUSTOM_INTERNAL_set_backgroundColor(MonoObject* self, const ColorRGBAf* value)
{
    CameraArg(self)->SetBackgroundColor(*value);
}
void Camera_CUSTOM_INTERNAL_get_rect(MonoObject* self, Rectf* value)
{
    *value = CameraArg(self)->GetNormalizedViewportRect();
}
void Camera_CUSTOM_INTERNAL_set_rect(MonoObject* self, const Rectf* value)
{
    // This rectangle is in fractions of the target, while the pixelRect pair below works in
    // pixels. Both describe the same viewport, so setting one is visible through the other.
    CameraArg(self)->SetNormalizedViewportRect(*value);
}
void Camera_CUSTOM_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value)
{
    *value = CameraArg(self)->GetCameraRect(true);
}
void Camera_CUSTOM_INTERNAL_set_pixelRect(MonoObject* self, const Rectf* value)
{
    // The pixel rectangle is handed over as it came; turning it into the camera's viewport is left
    // to the camera.
    CameraArg(self)->SetScreenViewportRect(*value);
}
int Camera_Get_Custom_PropPixelWidth(MonoObject* self)
{
    // Taken from the integer viewport rectangle, so width and height are whole pixels even where
    // pixelRect has fractions.
    return CameraArg(self)->GetScreenViewportRectInt().width;
}
int Camera_Get_Custom_PropPixelHeight(MonoObject* self)
{
    return CameraArg(self)->GetScreenViewportRectInt().height;
}
void Camera_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    *value = CameraArg(self)->GetVelocity();
}

// ---- target texture and buffers

MonoObject* Camera_Get_Custom_PropTargetTexture(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(CameraArg(self)->GetTargetTexture());
}
void Camera_Set_Custom_PropTargetTexture(MonoObject* self, MonoObject* texture)
{
    // The camera is resolved in a statement of its own, before the texture is looked at.
    Camera& camera = *CameraArg(self);
    // GetPtr lets null through, so a script can assign null and the camera is told that it has no
    // target texture.
    camera.SetTargetTexture(RenderTextureArg(texture).GetPtr());
}
void Camera_CUSTOM_SetTargetBuffersImpl(MonoObject* self, const ScriptingRenderBuffer* color, const ScriptingRenderBuffer* depth)
{
    // The one-buffer form of the call below: a count of 1 with the address of a single colour
    // buffer stands in for an array.
    CameraArg(self)->SetTargetBuffersScript(1, color, *depth);
}
void Camera_CUSTOM_SetTargetBuffersMRTImpl(MonoObject* self, MonoArray* colors, const ScriptingRenderBuffer* depth)
{
    // A null array counts as zero buffers and so takes the same path as an empty one.
    const int count = colors != nullptr ? scripting_array_length_safe(colors) : 0;
    // A bad count is logged and the call dropped, without an exception. The camera keeps its
    // former targets.
    if (count < 1 || count > kMaxScriptTargetBuffers)
    {
        ErrorString("Invalid color buffer count for SetTargetBuffers");
        return;
    }
    Camera& camera = *CameraArg(self);
    // This points straight into the managed array, without a copy. It is valid because the count
    // is at least 1, so element 0 exists, and the camera is told to read no more than count
    // entries.
    const ScriptingRenderBuffer* buffers =
        static_cast<const ScriptingRenderBuffer*>(scripting_array_element_ptr(colors, 0, sizeof(ScriptingRenderBuffer)));
    camera.SetTargetBuffersScript(count, buffers, *depth);
}

// ---- matrices

void Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = CameraArg(self)->GetCameraToWorldMatrix();
}
void Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = CameraArg(self)->GetWorldToCameraMatrix();
}
void Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix(MonoObject* self, const Matrix4x4f* value)
{
    // The matrix is set as given, replacing the one the camera would derive;
    // ResetWorldToCameraMatrix below is the way back. The projection matrix has the same pair.
    CameraArg(self)->SetWorldToCameraMatrix(*value);
}
void Camera_CUSTOM_INTERNAL_CALL_ResetWorldToCameraMatrix(MonoObject* self)
{
    CameraArg(self)->ResetWorldToCameraMatrix();
}
void Camera_CUSTOM_INTERNAL_get_projectionMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = CameraArg(self)->GetProjectionMatrix();
}
void Camera_CUSTOM_INTERNAL_set_projectionMatrix(MonoObject* self, const Matrix4x4f* value)
{
    CameraArg(self)->SetProjectionMatrix(*value);
}
void Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix(MonoObject* self)
{
    CameraArg(self)->ResetProjectionMatrix();
}
void Camera_CUSTOM_INTERNAL_CALL_ResetAspect(MonoObject* self)
{
    CameraArg(self)->ResetAspect();
}

// Gives 0 for zero and not 1, which matters to the oblique matrix: a plane without an x or y part
// then picks the middle of the far plane on that axis and not a corner.
float Sign(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

// The projection whose near plane is the given camera-space plane.
Matrix4x4f Camera_CUSTOM_INTERNAL_CALL_CalculateObliqueMatrix(MonoObject* self, const Vector4f* plane)
{
    // This is a reference to the camera's own matrix. The changes go into the copy below, so the
    // camera's projection is not altered by the call.
    const Matrix4x4f& projection = CameraArg(self)->GetProjectionMatrix();
    Matrix4x4f result = projection;
    Matrix4x4f inverse;
    // The inverse carries a point from clip space back to camera space, so the projection has to
    // be invertible.
    InvertMatrix4x4_Full(projection.GetPtr(), inverse.GetPtr());
    // The clip-space point on the far plane that lies furthest along the plane's normal; z and w
    // are 1 because that is the far plane in this convention.
    const float corner[4] = {Sign(plane->x), Sign(plane->y), 1.0f, 1.0f};
    float q[4];
    // Multiplies the inverse by that point, which gives q, the same far point in camera space.
    for (int row = 0; row < 4; ++row)
        q[row] = inverse.Get(row, 0) * corner[0] + inverse.Get(row, 1) * corner[1] + inverse.Get(row, 2) * corner[2] +
                 inverse.Get(row, 3) * corner[3];
    // Scales the plane so that the far plane still passes through q, which keeps as much depth
    // range as the tilted near plane allows. The divisor is the plane evaluated at q, so the plane
    // must not pass through that point.
    const float s = 2.0f / (plane->x * q[0] + plane->y * q[1] + plane->z * q[2] + plane->w * q[3]);
    const float scaled[4] = {plane->x * s, plane->y * s, plane->z * s, plane->w * s};
    // The near plane of a projection is the sum of rows 2 and 3, so row 2 becomes the scaled plane
    // minus row 3. Take rows 2 and 3 as (0, 0, -2, -3) and (0, 0, -1, 0), that is near 1 and far
    // 3, with the plane (0, 0, -1, -1): q is (0, 0, -1, 1/3), s is 3, and row 2 comes out as (0,
    // 0, -2, -3) again, as it should for the plane that was already the near plane.
    for (int column = 0; column < 4; ++column)
        result.Get(2, column) = scaled[column] - projection.Get(3, column);
    return result;
}

// ---- point conversions

Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, const Vector3f* position)
{
    // The conversions in this group hand over the whole vector, z included, because depth matters
    // when a point is carried to or from the screen.
    return CameraArg(self)->WorldToScreenPoint(*position);
}
Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint(MonoObject* self, const Vector3f* position)
{
    return CameraArg(self)->WorldToViewportPoint(*position);
}
Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint(MonoObject* self, const Vector3f* position)
{
    return CameraArg(self)->ViewportToWorldPoint(*position);
}
Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(MonoObject* self, const Vector3f* position)
{
    return CameraArg(self)->ScreenToWorldPoint(*position);
}
Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint(MonoObject* self, const Vector3f* position)
{
    return CameraArg(self)->ScreenToViewportPoint(*position);
}
Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToScreenPoint(MonoObject* self, const Vector3f* position)
{
    return CameraArg(self)->ViewportToScreenPoint(*position);
}
Ray Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay(MonoObject* self, const Vector3f* position)
{
    // The rays use x and y alone. The z the script passes has no effect, so a cursor position can
    // be given with any depth.
    return CameraArg(self)->ViewportPointToRay(Vector2f(position->x, position->y));
}
Ray Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f* position)
{
    return CameraArg(self)->ScreenPointToRay(Vector2f(position->x, position->y));
}

// ---- the scene's cameras

MonoObject* WrapperOfCamera(const PPtr<Camera>& camera)
{
    // The camera lists hold references and not pointers; the cast resolves one to the camera it
    // stands for.
    return Scripting::ScriptingWrapperFor(static_cast<Camera*>(camera));
}

MonoObject* Camera_Get_Custom_PropMain()
{
    // The search is started again on each read and the result is not kept here, so scripts that
    // need the main camera often do well to hold on to it.
    return Scripting::ScriptingWrapperFor(FindMainCamera());
}
MonoObject* Camera_Get_Custom_PropCurrent()
{
    // The render manager's current camera, the same setting that SetupCurrent clears when it is
    // given no camera.
    return Scripting::ScriptingWrapperFor(GetRenderManager().GetCurrentCameraPtr());
}
// The single source for the size of the camera list: allCamerasCount, allCameras and GetAllCameras
// all go through it, so the size a script asks for agrees with what is filled in. Two on-screen
// and three off-screen cameras give 5.
int AllCamerasCount()
{
    RenderManager& manager = GetRenderManager();
    return static_cast<int>(manager.GetOnscreenCameras().size() + manager.GetOffscreenCameras().size());
}
int Camera_Get_Custom_PropAllCamerasCount()
{
    return AllCamerasCount();
}
// Writes one list from the start index; the elements after it up to the
// array's end become null. The list's length.
int FillScriptingArrayFromOrvikObjects(MonoArray* array, int start, const RenderManager::CameraContainer& cameras)
{
    const int length = scripting_array_length_safe(array);
    int index = start;
    for (const PPtr<Camera>& camera : cameras)
    {
        // Cameras that do not fit are left out without an error; callers that care about this
        // compare the length beforehand.
        if (index >= length)
            break;
        Scripting::SetScriptingArrayObjectElementImpl(array, index++, WrapperOfCamera(camera));
    }
    // Clears what an earlier fill may have left, so a reused array does not keep stale cameras
    // alive or show them to the script.
    for (int i = index; i < length; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, i, nullptr);
    // The size of the list and not the number of entries written. The caller uses it as the start
    // of the next list.
    return static_cast<int>(cameras.size());
}
// On-screen cameras first, then off-screen ones.
void FillAllCameras(MonoArray* array)
{
    RenderManager& manager = GetRenderManager();
    // The first call also nulls everything after its own cameras, and the second then overwrites
    // part of that. With an array of 6, two on-screen cameras and one off-screen: the first call
    // writes 0 and 1 and nulls 2 to 5, the second writes 2 and nulls 3 to 5. The order of the two
    // calls must stay, since the second needs the first one's result.
    const int onscreen = FillScriptingArrayFromOrvikObjects(array, 0, manager.GetOnscreenCameras());
    FillScriptingArrayFromOrvikObjects(array, onscreen, manager.GetOffscreenCameras());
}
MonoArray* Camera_Get_Custom_PropAllCameras()
{
    // The array has exactly the size of both lists together, so the fill leaves no null entries at
    // its end.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().camera, sizeof(void*), AllCamerasCount());
    FillAllCameras(array);
    return array;
}
int Camera_CUSTOM_GetAllCameras(MonoArray* cameras)
{
    // The raise must leave the function, because the array is used straight after it.
    if (cameras == nullptr)
        Scripting::RaiseNullException("The array to fill with cameras is null.");
    const int count = AllCamerasCount();
    // An array that is too small is refused as a whole and stays untouched. A larger one is
    // accepted, and its spare entries become null, so a script can reuse one generous array.
    if (scripting_array_length_safe(cameras) < count)
        Scripting::RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                                          "Camera.allCamerasCount to get the needed size.");
    FillAllCameras(cameras);
    // Tells the script how many leading entries are cameras, which it needs when the array is
    // larger than the list.
    return count;
}

// ---- rendering on request

void Camera_CUSTOM_Render(MonoObject* self)
{
    // No replacement shader and an empty tag: an ordinary render with the objects' own shaders.
    CameraArg(self)->StandaloneRender(kStandaloneRenderFlags, nullptr, std::string());
}
void Camera_CUSTOM_RenderWithShader(MonoObject* self, MonoObject* shader, MonoString* tag)
{
    Camera& camera = *CameraArg(self);
    // The shader serves this one render, in contrast to SetReplacementShader below, which stores
    // it on the camera. A null shader is passed on as a null pointer.
    camera.StandaloneRender(kStandaloneRenderFlags, ShaderArg(shader).GetPtr(), StringOf(tag));
}
void Camera_CUSTOM_RenderDontRestore(MonoObject* self)
{
    // The same render as Render apart from the extra flag bit.
    CameraArg(self)->StandaloneRender(kStandaloneRenderFlags | kDontRestoreRenderStateFlag, nullptr, std::string());
}
void Camera_CUSTOM_SetReplacementShader(MonoObject* self, MonoObject* shader, MonoString* tag)
{
    Camera& camera = *CameraArg(self);
    // Shader and tag are set together, so a new shader does not go with the tag of an earlier one.
    camera.SetReplacementShader(ShaderArg(shader).GetPtr(), StringOf(tag));
}
void Camera_CUSTOM_INTERNAL_CALL_ResetReplacementShader(MonoObject* self)
{
    // Resetting is setting nothing: a null shader and an empty tag through the same camera
    // function.
    CameraArg(self)->SetReplacementShader(nullptr, std::string());
}
// A null or destroyed camera is no camera here: the screen becomes the target.
void Camera_CUSTOM_SetupCurrent(MonoObject* self)
{
    // GetPtr and not ->, because a missing camera has a meaning of its own here and must reach the
    // branch below.
    Camera* camera = CameraArg(self).GetPtr();
    if (camera != nullptr)
    {
        camera->StandaloneSetup(Kromel::GetSharedPassContext());
        // Without this return the lines below would undo the setup that has just been made.
        return;
    }
    // Clears the current camera along with the target, so that Camera.current does not go on
    // naming a camera whose target is no longer active.
    GetRenderManager().SetCurrentCamera(nullptr);
    RenderTexture::SetActive(nullptr, 0, kCubeFaceUnknown, 0);
}
bool RenderToCubemap(MonoObject* self, Texture* target, int faceMask)
{
    // The target is checked before the camera is resolved. A missing one is logged and answered
    // with false, so the script sees a failed render and no exception.
    if (target == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return false;
    }
    // The face mask goes to the camera unchanged, and the camera's answer is the script's return
    // value.
    return CameraArg(self)->StandaloneRenderToCubemap(target, faceMask);
}
bool Camera_CUSTOM_Internal_RenderToCubemapRT(MonoObject* self, MonoObject* cubemap, int faceMask)
{
    // The two entry points differ in the managed type they accept. Both pass their target on as a
    // Texture, so the null check and the render are shared.
    return RenderToCubemap(self, RenderTextureArg(cubemap).GetPtr(), faceMask);
}
bool Camera_CUSTOM_Internal_RenderToCubemapTexture(MonoObject* self, MonoObject* cubemap, int faceMask)
{
    return RenderToCubemap(self, TextureArg(cubemap).GetPtr(), faceMask);
}

// ---- culling distances, copying, filtering

MonoArray* Camera_Get_Custom_PropLayerCullDistances(MonoObject* self)
{
    // This points at the camera's own distances; the copy below keeps scripts from holding on to
    // that storage.
    const float* distances = CameraArg(self)->GetLayerCullDistances();
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().floatSingle, sizeof(float), kLayerCullDistanceCount);
    // Copies 32 floats, 128 bytes, into the new array. Since the script gets a copy, changing an
    // element has no effect until the whole array is assigned back to the property.
    std::memcpy(scripting_array_element_ptr(array, 0, sizeof(float)), distances, sizeof(float) * kLayerCullDistanceCount);
    return array;
}
void Camera_Set_Custom_PropLayerCullDistances(MonoObject* self, MonoArray* distances)
{
    if (distances == nullptr)
        Scripting::RaiseNullException("layerCullDistances is null.");
    // The length must match exactly: 31 and 33 both raise. A shorter array would be read past its
    // end below, and a longer one would lose values without notice. Both checks come before the
    // camera is resolved.
    if (scripting_array_length_safe(distances) != kLayerCullDistanceCount)
        Scripting::RaiseMonoException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    Camera& camera = *CameraArg(self);
    // The values are moved into a local array first, so the camera is handed native memory and not
    // a pointer into the managed heap. The array lives until this function returns, so the pointer
    // is good for the length of the call.
    float copy[kLayerCullDistanceCount];
    std::memcpy(copy, scripting_array_element_ptr(distances, 0, sizeof(float)), sizeof(copy));
    camera.SetLayerCullDistances(copy);
}
void Camera_CUSTOM_CopyFrom(MonoObject* self, MonoObject* other)
{
    // The source is looked at first, and through GetPtr, so a missing one gives the message below
    // and the receiving camera is neither resolved nor changed.
    const Camera* source = CameraArg(other).GetPtr();
    if (source == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    CameraArg(self)->CopyFrom(*source);
}
bool Camera_CUSTOM_IsFiltered(MonoObject*, MonoObject*)
{
    // Neither argument is looked at: the answer is the same for whatever pair a script passes.
    return true;
}

// ---- command buffers per camera event
//
// The event and the buffer are checked before the camera: an event outside
// the camera's list or a null buffer never reaches it.

void CheckRenderEvent(int event)
{
    // Both ends are checked, because the event picks a list in the camera: -1 and
    // kRenderEventCount itself are refused. Callers do nothing to stop themselves after a bad
    // event and rely on the raise to leave them as well.
    if (event < 0 || event >= kRenderEventCount)
        Scripting::RaiseArgumentException("Invalid camera event %d: camera events run from 0 to %d.", event, kRenderEventCount - 1);
}
void Camera_CUSTOM_AddCommandBuffer(MonoObject* self, int event, MonoObject* buffer)
{
    CheckRenderEvent(event);
    // Taken before the camera is resolved, as the section's note requires; swapping this with the
    // next line would change which error a script sees when both are bad.
    RenderingCommandBuffer& commands = CommandBufferArg(buffer).GetRef();
    CameraArg(self)->GetRenderEventsContext().AddCommandBuffer(event, &commands);
}
void Camera_CUSTOM_RemoveCommandBuffer(MonoObject* self, int event, MonoObject* buffer)
{
    CheckRenderEvent(event);
    RenderingCommandBuffer& commands = CommandBufferArg(buffer).GetRef();
    // The buffer is identified by its native address, so a wrapper obtained from GetCommandBuffers
    // removes the same buffer as the wrapper it was added with.
    CameraArg(self)->GetRenderEventsContext().RemoveCommandBuffer(event, &commands);
}
void Camera_CUSTOM_RemoveCommandBuffers(MonoObject* self, int event)
{
    CheckRenderEvent(event);
    CameraArg(self)->GetRenderEventsContext().RemoveCommandBuffers(event);
}
void Camera_CUSTOM_RemoveAllCommandBuffers(MonoObject* self)
{
    // No event is involved, so there is nothing to check before the camera.
    CameraArg(self)->GetRenderEventsContext().RemoveAllCommandBuffers();
}
int Camera_Get_Custom_PropCommandBufferCount(MonoObject* self)
{
    // Takes no event, so the number is for the camera as a whole and not for one list.
    return static_cast<int>(CameraArg(self)->GetRenderEventsContext().GetCommandBufferCount());
}
// One new managed object per attached buffer, each owning a reference.
MonoArray* Camera_CUSTOM_GetCommandBuffers(MonoObject* self, int event)
{
    CheckRenderEvent(event);
    Camera& camera = *CameraArg(self);
    MonoClass* bufferClass = GetCommonScriptingClasses().commandBuffer;
    // Checked before anything is allocated, since both the array and its elements need the class.
    if (bufferClass == nullptr)
        Scripting::RaiseInvalidOperationException("The engine assembly has no OrvikEngine.Rendering.CommandBuffer class.");
    // A reference to the camera's list, read again in the loop below, so nothing in between may
    // add or remove buffers.
    const RenderEventsContext::CommandBufferList& list = camera.GetRenderEventsContext().GetCommandBuffers(event);
    // An event without buffers gives an empty array and not null, so scripts can loop over the
    // result directly.
    MonoArray* array = scripting_array_new(bufferClass, sizeof(void*), list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        // The wrappers are new on each call, so two calls return different managed objects for the
        // same native buffer, and comparing them by reference says they differ.
        MonoObject* wrapper = scripting_object_new(bufferClass);
        CommandBufferArg(wrapper).SetPtr(list[i]);
        // The wrapper now holds the pointer, so it needs a reference of its own. Without it,
        // releasing the wrapper would give up a reference that belongs to someone else, and the
        // camera could be left with a freed buffer. Three attached buffers mean three more
        // references per call.
        list[i]->AddRef();
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i), wrapper);
    }
    return array;
}

// ---- picks under the cursor

// The ray with a unit direction, or false when the pick cannot hit anything.
bool PickRay(const Ray& ray, float distance, Ray& unit)
{
    // Zero, negative and vanishingly small distances are refused before any physics is asked.
    if (distance < 1.1920929e-7f)
        return false;
    const float length = Magnitude(ray.GetDirection());
    // A direction this short has no usable heading, and dividing by its length would give huge or
    // undefined numbers.
    if (length <= 1e-5f)
        return false;
    // With a unit direction, the distance counts in world units: (0, 0, 2) has length 2 and
    // becomes (0, 0, 1), so a distance of 10 reaches 10 units and not 20. The output is written on
    // success alone, so callers must test the result before using it.
    unit = Ray(ray.GetOrigin(), ray.GetDirection() / length);
    return true;
}
// Layer 2 never takes part; the script's own mask is not used.
UInt32 PickMask(const Camera& camera)
{
    // An object is picked if the camera both draws its layer and sends events to it. With all
    // layers drawn and an event mask of 7, layers 0 to 2, the result is 7 & ~4 = 3, which leaves
    // layers 0 and 1.
    return camera.GetCullingMask() & camera.GetEventMask() & ~(1u << kIgnoreRaycastLayer);
}
MonoObject* Camera_CUSTOM_INTERNAL_CALL_RaycastTry(MonoObject* self, const Ray* ray, float distance, int)
{
    IRaycast* raycast = GetRaycastInterface();
    Ray unit;
    // Without a physics implementation, or with a ray that cannot hit, the pick finds nothing and
    // returns null without an error. The pointer test has to come before the use further down.
    if (raycast == nullptr || !PickRay(*ray, distance, unit))
        return nullptr;
    // The camera is resolved once the ray is known to be usable, so a hopeless pick does not touch
    // it.
    const UInt32 mask = PickMask(*CameraArg(self));
    RaycastHit hit;
    // The hit is filled in by the raycast, so it is read below after a successful cast and not
    // otherwise.
    if (!raycast->Raycast(unit, distance, mask, hit))
        return nullptr;
    // The script receives the game object that was hit and not the hit itself, so point and
    // distance are not available through this call.
    return Scripting::ScriptingWrapperFor(raycast->GetGameObjectForRaycastHit(hit));
}
// The same steps as the 3D pick, with the 2D physics interface in place of the raycast one. The
// two are independent: the managed caller asks each in turn if it wants both kinds of object.
MonoObject* Camera_CUSTOM_INTERNAL_CALL_RaycastTry2D(MonoObject* self, const Ray* ray, float distance, int)
{
    IPhysics2D* physics = GetIPhysics2D();
    Ray unit;
    if (physics == nullptr || !PickRay(*ray, distance, unit))
        return nullptr;
    const UInt32 mask = PickMask(*CameraArg(self));
    // The structure starts out zeroed, so no field holds a random value whatever the cast writes.
    RaycastHit2D hit = {};
    if (!physics->Raycast(unit, distance, mask, hit))
        return nullptr;
    return Scripting::ScriptingWrapperFor(physics->GetGameObjectForRaycastHit(hit));
}
} // namespace

// Turns a function into an untyped address for the table. The compiler no longer sees the
// signature, so parameters must be kept equal to the managed declaration by hand, down to details
// such as unsigned char for a bool setter.
#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportOrvikEngineCamera()
{
    // Each row ties a managed method name to a function above. The pairs made by the field macros
    // appear here under their pasted names, so renaming a field in the macro list means renaming
    // it here too. Being static, the table outlives the call.
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Camera::get_fieldOfView", ICALL(Camera_Get_Custom_PropFieldOfView)},
        {"OrvikEngine.Camera::set_fieldOfView", ICALL(Camera_Set_Custom_PropFieldOfView)},
        {"OrvikEngine.Camera::get_nearClipPlane", ICALL(Camera_Get_Custom_PropNearClipPlane)},
        {"OrvikEngine.Camera::set_nearClipPlane", ICALL(Camera_Set_Custom_PropNearClipPlane)},
        {"OrvikEngine.Camera::get_farClipPlane", ICALL(Camera_Get_Custom_PropFarClipPlane)},
        {"OrvikEngine.Camera::set_farClipPlane", ICALL(Camera_Set_Custom_PropFarClipPlane)},
        {"OrvikEngine.Camera::get_renderingPath", ICALL(Camera_Get_Custom_PropRenderingPath)},
        {"OrvikEngine.Camera::set_renderingPath", ICALL(Camera_Set_Custom_PropRenderingPath)},
        {"OrvikEngine.Camera::get_actualRenderingPath", ICALL(Camera_Get_Custom_PropActualRenderingPath)},
        {"OrvikEngine.Camera::get_hdr", ICALL(Camera_Get_Custom_PropHdr)},
        {"OrvikEngine.Camera::set_hdr", ICALL(Camera_Set_Custom_PropHdr)},
        {"OrvikEngine.Camera::get_orthographicSize", ICALL(Camera_Get_Custom_PropOrthographicSize)},
        {"OrvikEngine.Camera::set_orthographicSize", ICALL(Camera_Set_Custom_PropOrthographicSize)},
        {"OrvikEngine.Camera::get_orthographic", ICALL(Camera_Get_Custom_PropOrthographic)},
        {"OrvikEngine.Camera::set_orthographic", ICALL(Camera_Set_Custom_PropOrthographic)},
        {"OrvikEngine.Camera::get_transparencySortMode", ICALL(Camera_Get_Custom_PropTransparencySortMode)},
        {"OrvikEngine.Camera::set_transparencySortMode", ICALL(Camera_Set_Custom_PropTransparencySortMode)},
        {"OrvikEngine.Camera::get_depth", ICALL(Camera_Get_Custom_PropDepth)},
        {"OrvikEngine.Camera::set_depth", ICALL(Camera_Set_Custom_PropDepth)},
        {"OrvikEngine.Camera::get_aspect", ICALL(Camera_Get_Custom_PropAspect)},
        {"OrvikEngine.Camera::set_aspect", ICALL(Camera_Set_Custom_PropAspect)},
        {"OrvikEngine.Camera::get_cullingMask", ICALL(Camera_Get_Custom_PropCullingMask)},
        {"OrvikEngine.Camera::set_cullingMask", ICALL(Camera_Set_Custom_PropCullingMask)},
        {"OrvikEngine.Camera::get_PreviewCullingLayer", ICALL(Camera_Get_Custom_PropPreviewCullingLayer)},
        {"OrvikEngine.Camera::get_eventMask", ICALL(Camera_Get_Custom_PropEventMask)},
        {"OrvikEngine.Camera::set_eventMask", ICALL(Camera_Set_Custom_PropEventMask)},
        {"OrvikEngine.Camera::INTERNAL_get_backgroundColor", ICALL(Camera_CUSTOM_INTERNAL_get_backgroundColor)},
        {"OrvikEngine.Camera::INTERNAL_set_backgroundColor", ICALL(Camera_CUSTOM_INTERNAL_set_backgroundColor)},
        {"OrvikEngine.Camera::INTERNAL_get_rect", ICALL(Camera_CUSTOM_INTERNAL_get_rect)},
        {"OrvikEngine.Camera::INTERNAL_set_rect", ICALL(Camera_CUSTOM_INTERNAL_set_rect)},
        {"OrvikEngine.Camera::INTERNAL_get_pixelRect", ICALL(Camera_CUSTOM_INTERNAL_get_pixelRect)},
        {"OrvikEngine.Camera::INTERNAL_set_pixelRect", ICALL(Camera_CUSTOM_INTERNAL_set_pixelRect)},
        {"OrvikEngine.Camera::get_targetTexture", ICALL(Camera_Get_Custom_PropTargetTexture)},
        {"OrvikEngine.Camera::set_targetTexture", ICALL(Camera_Set_Custom_PropTargetTexture)},
        {"OrvikEngine.Camera::SetTargetBuffersImpl", ICALL(Camera_CUSTOM_SetTargetBuffersImpl)},
        {"OrvikEngine.Camera::SetTargetBuffersMRTImpl", ICALL(Camera_CUSTOM_SetTargetBuffersMRTImpl)},
        {"OrvikEngine.Camera::get_pixelWidth", ICALL(Camera_Get_Custom_PropPixelWidth)},
        {"OrvikEngine.Camera::get_pixelHeight", ICALL(Camera_Get_Custom_PropPixelHeight)},
        {"OrvikEngine.Camera::INTERNAL_get_cameraToWorldMatrix", ICALL(Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix)},
        {"OrvikEngine.Camera::INTERNAL_get_worldToCameraMatrix", ICALL(Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix)},
        {"OrvikEngine.Camera::INTERNAL_set_worldToCameraMatrix", ICALL(Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix)},
        {"OrvikEngine.Camera::INTERNAL_CALL_ResetWorldToCameraMatrix", ICALL(Camera_CUSTOM_INTERNAL_CALL_ResetWorldToCameraMatrix)},
        {"OrvikEngine.Camera::INTERNAL_get_projectionMatrix", ICALL(Camera_CUSTOM_INTERNAL_get_projectionMatrix)},
        {"OrvikEngine.Camera::INTERNAL_set_projectionMatrix", ICALL(Camera_CUSTOM_INTERNAL_set_projectionMatrix)},
        {"OrvikEngine.Camera::INTERNAL_CALL_ResetProjectionMatrix", ICALL(Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix)},
        {"OrvikEngine.Camera::INTERNAL_CALL_ResetAspect", ICALL(Camera_CUSTOM_INTERNAL_CALL_ResetAspect)},
        {"OrvikEngine.Camera::INTERNAL_get_velocity", ICALL(Camera_CUSTOM_INTERNAL_get_velocity)},
        {"OrvikEngine.Camera::get_clearFlags", ICALL(Camera_Get_Custom_PropClearFlags)},
        {"OrvikEngine.Camera::set_clearFlags", ICALL(Camera_Set_Custom_PropClearFlags)},
        {"OrvikEngine.Camera::get_stereoEnabled", ICALL(Camera_Get_Custom_PropStereoEnabled)},
        {"OrvikEngine.Camera::get_stereoSeparation", ICALL(Camera_Get_Custom_PropStereoSeparation)},
        {"OrvikEngine.Camera::set_stereoSeparation", ICALL(Camera_Set_Custom_PropStereoSeparation)},
        {"OrvikEngine.Camera::get_stereoConvergence", ICALL(Camera_Get_Custom_PropStereoConvergence)},
        {"OrvikEngine.Camera::set_stereoConvergence", ICALL(Camera_Set_Custom_PropStereoConvergence)},
        {"OrvikEngine.Camera::get_targetDisplay", ICALL(Camera_Get_Custom_PropTargetDisplay)},
        {"OrvikEngine.Camera::set_targetDisplay", ICALL(Camera_Set_Custom_PropTargetDisplay)},
        {"OrvikEngine.Camera::INTERNAL_CALL_WorldToScreenPoint", ICALL(Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint)},
        {"OrvikEngine.Camera::INTERNAL_CALL_WorldToViewportPoint", ICALL(Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint)},
        {"OrvikEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint", ICALL(Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint)},
        {"OrvikEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint", ICALL(Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint)},
        {"OrvikEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint", ICALL(Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint)},
        {"OrvikEngine.Camera::INTERNAL_CALL_ViewportToScreenPoint", ICALL(Camera_CUSTOM_INTERNAL_CALL_ViewportToScreenPoint)},
        {"OrvikEngine.Camera::INTERNAL_CALL_ViewportPointToRay", ICALL(Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay)},
        {"OrvikEngine.Camera::INTERNAL_CALL_ScreenPointToRay", ICALL(Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay)},
        {"OrvikEngine.Camera::get_main", ICALL(Camera_Get_Custom_PropMain)},
        {"OrvikEngine.Camera::get_current", ICALL(Camera_Get_Custom_PropCurrent)},
        {"OrvikEngine.Camera::get_allCameras", ICALL(Camera_Get_Custom_PropAllCameras)},
        {"OrvikEngine.Camera::get_allCamerasCount", ICALL(Camera_Get_Custom_PropAllCamerasCount)},
        {"OrvikEngine.Camera::GetAllCameras", ICALL(Camera_CUSTOM_GetAllCameras)},
        {"OrvikEngine.Camera::Render", ICALL(Camera_CUSTOM_Render)},
        {"OrvikEngine.Camera::RenderWithShader", ICALL(Camera_CUSTOM_RenderWithShader)},
        {"OrvikEngine.Camera::SetReplacementShader", ICALL(Camera_CUSTOM_SetReplacementShader)},
        {"OrvikEngine.Camera::INTERNAL_CALL_ResetReplacementShader", ICALL(Camera_CUSTOM_INTERNAL_CALL_ResetReplacementShader)},
        {"OrvikEngine.Camera::get_useOcclusionCulling", ICALL(Camera_Get_Custom_PropUseOcclusionCulling)},
        {"OrvikEngine.Camera::set_useOcclusionCulling", ICALL(Camera_Set_Custom_PropUseOcclusionCulling)},
        {"OrvikEngine.Camera::RenderDontRestore", ICALL(Camera_CUSTOM_RenderDontRestore)},
        {"OrvikEngine.Camera::SetupCurrent", ICALL(Camera_CUSTOM_SetupCurrent)},
        {"OrvikEngine.Camera::Internal_RenderToCubemapRT", ICALL(Camera_CUSTOM_Internal_RenderToCubemapRT)},
        {"OrvikEngine.Camera::Internal_RenderToCubemapTexture", ICALL(Camera_CUSTOM_Internal_RenderToCubemapTexture)},
        {"OrvikEngine.Camera::get_layerCullDistances", ICALL(Camera_Get_Custom_PropLayerCullDistances)},
        {"OrvikEngine.Camera::set_layerCullDistances", ICALL(Camera_Set_Custom_PropLayerCullDistances)},
        {"OrvikEngine.Camera::get_layerCullSpherical", ICALL(Camera_Get_Custom_PropLayerCullSpherical)},
        {"OrvikEngine.Camera::set_layerCullSpherical", ICALL(Camera_Set_Custom_PropLayerCullSpherical)},
        {"OrvikEngine.Camera::CopyFrom", ICALL(Camera_CUSTOM_CopyFrom)},
        {"OrvikEngine.Camera::get_depthTextureMode", ICALL(Camera_Get_Custom_PropDepthTextureMode)},
        {"OrvikEngine.Camera::set_depthTextureMode", ICALL(Camera_Set_Custom_PropDepthTextureMode)},
        {"OrvikEngine.Camera::get_clearStencilAfterLightingPass", ICALL(Camera_Get_Custom_PropClearStencilAfterLightingPass)},
        {"OrvikEngine.Camera::set_clearStencilAfterLightingPass", ICALL(Camera_Set_Custom_PropClearStencilAfterLightingPass)},
        {"OrvikEngine.Camera::IsFiltered", ICALL(Camera_CUSTOM_IsFiltered)},
        {"OrvikEngine.Camera::AddCommandBuffer", ICALL(Camera_CUSTOM_AddCommandBuffer)},
        {"OrvikEngine.Camera::RemoveCommandBuffer", ICALL(Camera_CUSTOM_RemoveCommandBuffer)},
        {"OrvikEngine.Camera::RemoveCommandBuffers", ICALL(Camera_CUSTOM_RemoveCommandBuffers)},
        {"OrvikEngine.Camera::RemoveAllCommandBuffers", ICALL(Camera_CUSTOM_RemoveAllCommandBuffers)},
        {"OrvikEngine.Camera::GetCommandBuffers", ICALL(Camera_CUSTOM_GetCommandBuffers)},
        {"OrvikEngine.Camera::get_commandBufferCount", ICALL(Camera_Get_Custom_PropCommandBufferCount)},
        {"OrvikEngine.Camera::INTERNAL_CALL_RaycastTry", ICALL(Camera_CUSTOM_INTERNAL_CALL_RaycastTry)},
        {"OrvikEngine.Camera::INTERNAL_CALL_RaycastTry2D", ICALL(Camera_CUSTOM_INTERNAL_CALL_RaycastTry2D)},
        {"OrvikEngine.Camera::INTERNAL_CALL_CalculateObliqueMatrix", ICALL(Camera_CUSTOM_INTERNAL_CALL_CalculateObliqueMatrix)},
    };
    // A new camera member needs its function, its row and this number. The check catches a
    // forgotten or doubled row, but not a row that names the wrong function.
    static_assert(std::size(s_InternalCalls) == 98, "98 camera members");
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
