// The scripts' "OrvikEngine.MovieTexture": playing, the movie's sound clip,
// looping, readiness (which may load a streamed movie) and the duration, nine
// calls registered one by one; and "OrvikEngine.WebCamTexture": a camera
// texture made for a new script object, its requested capture, the device
// list and the pixel read-out into managed arrays, twenty calls of a table.
#include <climits>
#include <cstdint>

#include "PlatformDependent/Linux/Video/WebCamTexture.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Video/MovieTexture.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<MovieTexture> MovieArg;

void MovieTexture_CUSTOM_INTERNAL_CALL_Play(MonoObject* self)
{
    MovieArg(self)->Play();
}
void MovieTexture_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self)
{
    MovieArg(self)->Stop();
}
void MovieTexture_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self)
{
    MovieArg(self)->Pause();
}
MonoObject* MovieTexture_Get_Custom_PropAudioClip(MonoObject* self)
{
    AudioClip* clip = MovieArg(self)->GetMovieAudioClip();
    return clip != nullptr ? Scripting::ScriptingWrapperFor(clip) : nullptr;
}
unsigned char MovieTexture_Get_Custom_PropLoop(MonoObject* self)
{
    return MovieArg(self)->GetMoviePlayback().GetLoop();
}
void MovieTexture_Set_Custom_PropLoop(MonoObject* self, unsigned char value)
{
    MovieArg(self)->SetLoop(value != 0);
}
unsigned char MovieTexture_Get_Custom_PropIsPlaying(MonoObject* self)
{
    return MovieArg(self)->IsPlaying();
}
unsigned char MovieTexture_Get_Custom_PropIsReadyToPlay(MonoObject* self)
{
    return MovieArg(self)->ReadyToPlay();
}
float MovieTexture_Get_Custom_PropDuration(MonoObject* self)
{
    return MovieArg(self)->GetMoviePlayback().GetDuration();
}

typedef ReadOnlyScriptingObjectOfType<BaseWebCamTexture> WebCamArg;

void WebCamTexture_CUSTOM_Internal_CreateWebCamTexture(MonoObject* self, MonoString* device, int requestedWidth, int requestedHeight,
                                                       int requestedFPS)
{
    const std::string name = ICallString(device).AsUTF8();
    BaseWebCamTexture* texture = nullptr;
    if (IsWebCamDeviceRegistered(name))
        texture = CreateWebCamTexture(name);
    if (texture == nullptr)
    {
        texture = ORVIK_NEW(WebCamTexture, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(texture);
    }
    texture->Reset();
    Scripting::ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kAwakeCreatedFromCode);
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    texture->SetRequestedFPS(static_cast<float>(requestedFPS));
    texture->SetDevice(name.empty() ? texture->GetDevice() : name);
}
void WebCamTexture_CUSTOM_INTERNAL_CALL_Play(MonoObject* self)
{
    WebCamArg(self)->Play();
}
void WebCamTexture_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self)
{
    WebCamArg(self)->Pause();
}
void WebCamTexture_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self)
{
    WebCamArg(self)->Stop();
}
unsigned char WebCamTexture_Get_Custom_PropIsPlaying(MonoObject* self)
{
    return WebCamArg(self)->IsPlaying();
}
MonoString* WebCamTexture_Get_Custom_PropDeviceName(MonoObject* self)
{
    return scripting_string_new(WebCamArg(self)->GetDevice());
}
void WebCamTexture_Set_Custom_PropDeviceName(MonoObject* self, MonoString* value)
{
    WebCamArg(self)->SetDevice(ICallString(value).AsUTF8());
}
float WebCamTexture_Get_Custom_PropRequestedFPS(MonoObject* self)
{
    return WebCamArg(self)->GetRequestedFPS();
}
void WebCamTexture_Set_Custom_PropRequestedFPS(MonoObject* self, float value)
{
    WebCamArg(self)->SetRequestedFPS(value);
}
int WebCamTexture_Get_Custom_PropRequestedWidth(MonoObject* self)
{
    return WebCamArg(self)->GetRequestedWidth();
}
void WebCamTexture_Set_Custom_PropRequestedWidth(MonoObject* self, int value)
{
    WebCamArg(self)->SetRequestedWidth(value);
}
int WebCamTexture_Get_Custom_PropRequestedHeight(MonoObject* self)
{
    return WebCamArg(self)->GetRequestedHeight();
}
void WebCamTexture_Set_Custom_PropRequestedHeight(MonoObject* self, int value)
{
    WebCamArg(self)->SetRequestedHeight(value);
}
MonoArray* WebCamTexture_Get_Custom_PropDevices()
{
    // The list pins its names until they are stored in the array.
    MonoWebCamDevices devices;
    WebCamTexture::GetDeviceNames(devices, true);
    GetRegisteredWebCamDevices(devices);
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().webCamDevice, sizeof(MonoWebCamDevice), devices.size());
    for (size_t i = 0; i < devices.size(); ++i)
    {
        MonoWebCamDevice* element =
            static_cast<MonoWebCamDevice*>(scripting_array_element_ptr(array, static_cast<int>(i), sizeof(MonoWebCamDevice)));
        element->flags = devices[i].flags;
        scripting_gc_wbarrier_set_field(reinterpret_cast<MonoObject*>(array), &element->name,
                                        reinterpret_cast<MonoObject*>(devices[i].name));
    }
    return array;
}
ColorRGBAf WebCamTexture_CUSTOM_GetPixel(MonoObject* self, int x, int y)
{
    return WebCamArg(self)->GetPixel(x, y);
}
MonoArray* WebCamTexture_CUSTOM_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight)
{
    // The array comes first and is sized from the script's numbers: a
    // negative size, or one no managed array can hold, is refused before
    // anything is allocated.
    const int64_t area = int64_t(blockWidth) * int64_t(blockHeight);
    if (blockWidth < 0 || blockHeight < 0 || area > INT_MAX)
    {
        Scripting::RaiseArgumentException("WebCamTexture.GetPixels failed; a block of %dx%d pixels is not a valid size", blockWidth,
                                          blockHeight);
        return nullptr;
    }
    MonoArray* colors = scripting_array_new(GetCommonScriptingClasses().color, sizeof(ColorRGBAf), static_cast<uintptr_t>(area));
    if (area == 0)
        return colors;
    WebCamArg(self)->GetPixelBlock(x, y, blockWidth, blockHeight, scripting_array_elements_safe<ColorRGBAf>(colors));
    return colors;
}
MonoArray* WebCamTexture_CUSTOM_GetPixels32(MonoObject* self, MonoArray* colors)
{
    BaseWebCamTexture& texture = *WebCamArg(self);
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    const int64_t size = int64_t(width) * int64_t(height);
    if (colors != nullptr)
    {
        const int length = scripting_array_length_safe(colors);
        if (int64_t(length) != size)
        {
            ErrorStringMsg("Input color array length needs to match width * height, but %d != %d * %d", length, width, height);
            return nullptr;
        }
    }
    else
    {
        if (size < 0 || size > INT_MAX)
            return nullptr;
        colors = scripting_array_new(GetCommonScriptingClasses().color32, sizeof(ColorRGBA32), static_cast<uintptr_t>(size));
    }
    texture.GetPixels(kTexFormatRGBA32, scripting_array_elements_safe<ColorRGBA32>(colors), size_t(size) * 4u);
    return colors;
}
int WebCamTexture_Get_Custom_PropVideoRotationAngle(MonoObject* self)
{
    return WebCamArg(self)->GetVideoRotationAngle();
}
unsigned char WebCamTexture_Get_Custom_PropVideoVerticallyMirrored(MonoObject* self)
{
    return WebCamArg(self)->IsVideoVerticallyMirrored();
}
unsigned char WebCamTexture_Get_Custom_PropDidUpdateThisFrame(MonoObject* self)
{
    return WebCamArg(self)->DidUpdateThisFrame();
}
} // namespace

#define ICALL(function) reinterpret_cast<const void*>(&function)
void ExportMovieTextureBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.MovieTexture::INTERNAL_CALL_Play", ICALL(MovieTexture_CUSTOM_INTERNAL_CALL_Play)},
        {"OrvikEngine.MovieTexture::INTERNAL_CALL_Stop", ICALL(MovieTexture_CUSTOM_INTERNAL_CALL_Stop)},
        {"OrvikEngine.MovieTexture::INTERNAL_CALL_Pause", ICALL(MovieTexture_CUSTOM_INTERNAL_CALL_Pause)},
        {"OrvikEngine.MovieTexture::get_audioClip", ICALL(MovieTexture_Get_Custom_PropAudioClip)},
        {"OrvikEngine.MovieTexture::get_loop", ICALL(MovieTexture_Get_Custom_PropLoop)},
        {"OrvikEngine.MovieTexture::set_loop", ICALL(MovieTexture_Set_Custom_PropLoop)},
        {"OrvikEngine.MovieTexture::get_isPlaying", ICALL(MovieTexture_Get_Custom_PropIsPlaying)},
        {"OrvikEngine.MovieTexture::get_isReadyToPlay", ICALL(MovieTexture_Get_Custom_PropIsReadyToPlay)},
        {"OrvikEngine.MovieTexture::get_duration", ICALL(MovieTexture_Get_Custom_PropDuration)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

#define ICALL_NAME(member) "OrvikEngine.WebCamTexture::" #member
void ExportOrvikEngineWebCamTexture()
{
    static const Scripting::InternalCall s_OrvikEngineWebCamTexture_InternalCalls[] = {
        {ICALL_NAME(Internal_CreateWebCamTexture), ICALL(WebCamTexture_CUSTOM_Internal_CreateWebCamTexture)},
        {ICALL_NAME(INTERNAL_CALL_Play), ICALL(WebCamTexture_CUSTOM_INTERNAL_CALL_Play)},
        {ICALL_NAME(INTERNAL_CALL_Pause), ICALL(WebCamTexture_CUSTOM_INTERNAL_CALL_Pause)},
        {ICALL_NAME(INTERNAL_CALL_Stop), ICALL(WebCamTexture_CUSTOM_INTERNAL_CALL_Stop)},
        {ICALL_NAME(get_isPlaying), ICALL(WebCamTexture_Get_Custom_PropIsPlaying)},
        {ICALL_NAME(get_deviceName), ICALL(WebCamTexture_Get_Custom_PropDeviceName)},
        {ICALL_NAME(set_deviceName), ICALL(WebCamTexture_Set_Custom_PropDeviceName)},
        {ICALL_NAME(get_requestedFPS), ICALL(WebCamTexture_Get_Custom_PropRequestedFPS)},
        {ICALL_NAME(set_requestedFPS), ICALL(WebCamTexture_Set_Custom_PropRequestedFPS)},
        {ICALL_NAME(get_requestedWidth), ICALL(WebCamTexture_Get_Custom_PropRequestedWidth)},
        {ICALL_NAME(set_requestedWidth), ICALL(WebCamTexture_Set_Custom_PropRequestedWidth)},
        {ICALL_NAME(get_requestedHeight), ICALL(WebCamTexture_Get_Custom_PropRequestedHeight)},
        {ICALL_NAME(set_requestedHeight), ICALL(WebCamTexture_Set_Custom_PropRequestedHeight)},
        {ICALL_NAME(get_devices), ICALL(WebCamTexture_Get_Custom_PropDevices)},
        {ICALL_NAME(GetPixel), ICALL(WebCamTexture_CUSTOM_GetPixel)},
        {ICALL_NAME(GetPixels), ICALL(WebCamTexture_CUSTOM_GetPixels)},
        {ICALL_NAME(GetPixels32), ICALL(WebCamTexture_CUSTOM_GetPixels32)},
        {ICALL_NAME(get_videoRotationAngle), ICALL(WebCamTexture_Get_Custom_PropVideoRotationAngle)},
        {ICALL_NAME(get_videoVerticallyMirrored), ICALL(WebCamTexture_Get_Custom_PropVideoVerticallyMirrored)},
        {ICALL_NAME(get_didUpdateThisFrame), ICALL(WebCamTexture_Get_Custom_PropDidUpdateThisFrame)},
    };
    static_assert(std::size(s_OrvikEngineWebCamTexture_InternalCalls) == 20, "the camera texture's 20 calls");
    Scripting::RegisterInternalCalls(s_OrvikEngineWebCamTexture_InternalCalls);
}
#undef ICALL_NAME
#undef ICALL
