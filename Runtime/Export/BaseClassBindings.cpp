// The base-class bindings file: "OrvikEngine.LayerMask", "OrvikEngine.Coroutine"
// and "OrvikEngine.ScriptableObject" (the scripting host's functions,
// BaseClassBindings.h), "OrvikEngine.SystemInfo" (the platform's system
// queries and the device's capability record), "OrvikEngine.Profiler" (inert
// but for the memory manager's totals) and "OrvikEngineInternal.Reproduction".
#include "Runtime/Export/BindingsRegistration.h"

#include <cstdint>
#include <string>

#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/MotionAndLocation.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Mono/Bindings/BaseClassBindings.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Render-texture formats 0 to 21 and texture formats 1 to 59 are valid; the
// capability record's tables may be shorter (the device answers false past
// their end).
const int kRenderTextureFormatCount = 22;
// This bound is inclusive while the render-texture count above is exclusive: texture format 59
// passes and 60 is refused, but render-texture format 22 is already out of range.
const int kLastTextureFormat = 59;
// Scripts see this player as a desktop.
const int kDeviceTypeDesktop = 3;

// One message shared by the three Profiler setters, so a script that assigns logFile,
// enableBinaryLog or enabled logs the same text.
const char kProfilerNotSupported[] = "Profiler is not supported in this build";

// ---------------------------------------------------------------------------
// SystemInfo

MonoString* SystemInfo_Get_Custom_PropOperatingSystem()
{
    // The managed string is made anew from the native text on each read; nothing is cached on this
    // side.
    return scripting_string_new(systeminfo::GetOperatingSystem());
}
MonoString* SystemInfo_Get_Custom_PropProcessorType()
{
    return scripting_string_new(systeminfo::GetProcessorType());
}
int SystemInfo_Get_Custom_PropProcessorCount()
{
    return systeminfo::GetProcessorCount();
}
int SystemInfo_Get_Custom_PropSystemMemorySize()
{
    return systeminfo::GetPhysicalMemoryMB();
}
int SystemInfo_Get_Custom_PropGraphicsMemorySize()
{
    // The capability record's figure is cast to int because the managed property is an int; the
    // unit stays megabytes, as with the system memory size above.
    return static_cast<int>(gGraphicsCaps.videoMemoryMB);
}
MonoString* SystemInfo_Get_Custom_PropGraphicsDeviceName()
{
    // This and the other graphics getters read gGraphicsCaps at the moment of the call, so a
    // script sees whatever the record holds then. They keep no copy that could go stale if the
    // record changes.
    return scripting_string_new(gGraphicsCaps.rendererString);
}
MonoString* SystemInfo_Get_Custom_PropGraphicsDeviceVendor()
{
    return scripting_string_new(gGraphicsCaps.vendorString);
}
MonoString* SystemInfo_Get_Custom_PropGraphicsDeviceVersion()
{
    return scripting_string_new(gGraphicsCaps.fixedVersionString);
}
int SystemInfo_Get_Custom_PropGraphicsDeviceID()
{
    return gGraphicsCaps.rendererID;
}
int SystemInfo_Get_Custom_PropGraphicsDeviceVendorID()
{
    return gGraphicsCaps.vendorID;
}
int SystemInfo_Get_Custom_PropGraphicsShaderLevel()
{
    return gGraphicsCaps.shaderCapsLevel;
}
bool SystemInfo_Get_Custom_PropGraphicsMultiThreaded()
{
    // A comparison with the one threaded mode: whatever other mode the device reports reads as
    // false.
    return GetGfxThreadingMode() == kGfxThreadingModeThreaded;
}
bool SystemInfo_Get_Custom_PropSupportsShadows()
{
    // Shadows are drawn into render textures, so with render textures disabled the answer is false
    // and the platform check is not run at all.
    return RenderTexture::IsEnabled() && CheckPlatformSupportsShadows();
}
bool SystemInfo_Get_Custom_PropSupportsRenderTextures()
{
    return RenderTexture::IsEnabled();
}
bool SystemInfo_Get_Custom_PropSupportsRenderToCubemap()
{
    // The hardware flag alone is not enough: with render textures switched off, a device capable
    // of rendering to cube maps still reports false.
    return RenderTexture::IsEnabled() && gGraphicsCaps.hasRenderToCubemap;
}
bool SystemInfo_Get_Custom_PropSupportsImageEffects()
{
    // Image effects work on screen-sized render textures, and a screen such as 1920 by 1080 is not
    // a power of two in either direction. That is why the support level for such render textures
    // must be above zero.
    return RenderTexture::IsEnabled() && gGraphicsCaps.npotRenderTextures > 0;
}
bool SystemInfo_Get_Custom_PropSupports3DTextures()
{
    // Here, as for compute shaders, instancing and sparse textures below, the record's flag is
    // reported as it stands; the render-texture switch plays no part.
    return gGraphicsCaps.has3DTextures;
}
bool SystemInfo_Get_Custom_PropSupportsComputeShaders()
{
    return gGraphicsCaps.hasComputeShaders;
}
bool SystemInfo_Get_Custom_PropSupportsInstancing()
{
    return gGraphicsCaps.hasInstancing;
}
bool SystemInfo_Get_Custom_PropSupportsSparseTextures()
{
    // The field is compared with zero to get a plain bool, so a nonzero value of any size reads as
    // true.
    return gGraphicsCaps.hasSparseTextures != 0;
}
int SystemInfo_Get_Custom_PropSupportedRenderTargetCount()
{
    // Zero is the answer when render textures are disabled, whatever the hardware limit is. A
    // script that loops over this count then does nothing.
    return RenderTexture::IsEnabled() ? gGraphicsCaps.maxMRTs : 0;
}
// Scripts read the stencil byte as an int.
int SystemInfo_Get_Custom_PropSupportsStencil()
{
    return gGraphicsCaps.hasStencil ? 1 : 0;
}
bool SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format)
{
    // The range check comes before the switch below, so a bad format raises even when render
    // textures are disabled. Formats -1 and 22 both raise, 0 and 21 pass. No return follows the
    // raise: the lines below count on it leaving the function, since they use the format as an
    // index.
    if (format < 0 || format >= kRenderTextureFormatCount)
        Scripting::RaiseArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    if (!RenderTexture::IsEnabled())
        return false;
    // The length test must stay to the left of the lookup, because && stops there. If the table
    // held 20 entries, format 21 would be valid for scripts yet answer false without reading past
    // the end.
    return format < GraphicsCaps::kRenderTextureFormatFlagCount && gGraphicsCaps.supportsRenderTextureFormat[format];
}
bool SystemInfo_CUSTOM_SupportsTextureFormat(int format)
{
    // Zero is refused here although it is a valid index: texture formats start at 1. As above, the
    // raise has to leave the function before the format is used as an index.
    if (format < 1 || format > kLastTextureFormat)
        Scripting::RaiseArgumentException("Failed SupportsTextureFormat; format is not a valid TextureFormat");
    // Same order of length test and lookup as for render-texture formats, but without the
    // RenderTexture::IsEnabled test, since ordinary textures do not depend on that switch.
    return format < GraphicsCaps::kTextureFormatFlagCount && gGraphicsCaps.supportsTextureFormat[format];
}
int SystemInfo_Get_Custom_PropNpotSupport()
{
    // This is passed on as a number and not as a bool, so scripts receive the record's level of
    // support unchanged.
    return gGraphicsCaps.npotTextures;
}
MonoString* SystemInfo_Get_Custom_PropDeviceUniqueIdentifier()
{
    return scripting_string_new(systeminfo::GetDeviceUniqueIdentifier());
}
MonoString* SystemInfo_Get_Custom_PropDeviceName()
{
    return scripting_string_new(systeminfo::GetDeviceName());
}
MonoString* SystemInfo_Get_Custom_PropDeviceModel()
{
    return scripting_string_new(systeminfo::GetDeviceModel());
}
bool SystemInfo_Get_Custom_PropSupportsAccelerometer()
{
    return systeminfo::SupportsAccelerometer();
}
bool SystemInfo_Get_Custom_PropSupportsGyroscope()
{
    // The gyroscope answer comes from the motion input code, unlike the accelerometer, location
    // and vibration answers around it, which come from the systeminfo queries.
    return IsGyroAvailable();
}
bool SystemInfo_Get_Custom_PropSupportsLocationService()
{
    return systeminfo::SupportsLocationService();
}
bool SystemInfo_Get_Custom_PropSupportsVibration()
{
    return systeminfo::SupportsVibration();
}
int SystemInfo_Get_Custom_PropDeviceType()
{
    // A constant, so scripts that branch on the device type take the desktop path on whatever
    // machine the player runs.
    return kDeviceTypeDesktop;
}
int SystemInfo_Get_Custom_PropMaxTextureSize()
{
    return gGraphicsCaps.maxTextureSize;
}

// ---------------------------------------------------------------------------
// Profiler: no profiler in the player

bool Profiler_Get_Custom_PropSupported()
{
    // Scripts can test this before using the class; the constants and empty functions below agree
    // with it.
    return false;
}
MonoString* Profiler_Get_Custom_PropLogFile()
{
    // A null managed string, so a script reading logFile must be ready for null and not just for
    // an empty name.
    return nullptr;
}
void Profiler_Set_Custom_PropLogFile(MonoString*)
{
    // The assigned value is dropped and an error is logged without raising, so the script carries
    // on. Reading the property back afterwards still gives null.
    ErrorString(kProfilerNotSupported);
}
bool Profiler_Get_Custom_PropEnableBinaryLog()
{
    return false;
}
void Profiler_Set_Custom_PropEnableBinaryLog(bool)
{
    // Logged even when the script assigns false, because the parameter is not looked at.
    ErrorString(kProfilerNotSupported);
}
bool Profiler_Get_Custom_PropEnabled()
{
    return false;
}
void Profiler_Set_Custom_PropEnabled(bool)
{
    // Switching the profiler on leaves get_enabled at false, so a script that waits for it to
    // become true would wait for ever.
    ErrorString(kProfilerNotSupported);
}
// These four bodies are empty on purpose of use: game code may leave its sample calls in place,
// and they neither log nor raise. Their rows in the table must stay all the same, so that the
// managed declarations have a function to bind to.
void Profiler_CUSTOM_AddFramesFromFile(MonoString*) {}
void Profiler_CUSTOM_BeginSample(MonoString*, MonoObject*) {}
void Profiler_CUSTOM_BeginSampleOnly(MonoString*) {}
// Nothing counts open samples, so an EndSample without a matching begin has no effect.
void Profiler_CUSTOM_EndSample() {}
uint32_t Profiler_Get_Custom_PropUsedHeapSize()
{
    // This zero and the three that follow mean that nothing is measured; a script cannot tell them
    // from a real size of zero.
    return 0;
}
int Profiler_CUSTOM_GetRuntimeMemorySize(MonoObject*)
{
    // The object is not looked at, so null gets the same answer as a live one.
    return 0;
}
uint32_t Profiler_CUSTOM_GetMonoHeapSize()
{
    return 0;
}
uint32_t Profiler_CUSTOM_GetMonoUsedSize()
{
    return 0;
}
uint32_t Profiler_CUSTOM_GetTotalAllocatedMemory()
{
    // The managed side takes 32 bits. The cast keeps the low 32 bits of the manager's total, so
    // the figure can express at most 4294967295. The two totals below are narrowed in the same
    // way.
    return static_cast<uint32_t>(GetMemoryManager().GetTotalAllocatedMemory());
}
uint32_t Profiler_CUSTOM_GetTotalUnusedReservedMemory()
{
    return static_cast<uint32_t>(GetMemoryManager().GetTotalUnusedReservedMemory());
}
uint32_t Profiler_CUSTOM_GetTotalReservedMemory()
{
    return static_cast<uint32_t>(GetMemoryManager().GetTotalReservedMemory());
}

// ---------------------------------------------------------------------------
// OrvikEngineInternal.Reproduction

void Reproduction_CUSTOM_CaptureScreenshot()
{
    // The managed method exists but has no capture behind it here, so a call ends in a managed
    // exception with this text and not in a silent no-op.
    Scripting::RaiseMonoException("This method only works with internal development builds.");
}
} // namespace

// The cast erases the function's signature, so the compiler cannot compare it with the managed
// declaration. Whoever changes a parameter or return type in a function above has to change the
// managed side to match.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// Builds one table row from a name and a member of ScriptingHostBaseClass. It is handed to the
// host's list macros, which apply it to their own entries, so those names are kept in one place
// and not repeated here.
#define ORVIK_BASE_CLASS_HOST_CALL(name, function)                                                                                         \
    {                                                                                                                                      \
        name, ICALL(ScriptingHostBaseClass::function)                                                                                      \
    }
void ExportBaseClass()
{
    // The host's three lists are expanded in place between the rows written out here. The table is
    // static, so the row data stays valid after this function has returned.
    static const Scripting::InternalCall s_BaseClass_InternalCalls[] = {
        ORVIK_SCRIPTING_HOST_LAYERMASK_ICALLS(ORVIK_BASE_CLASS_HOST_CALL),
        {"OrvikEngine.SystemInfo::get_operatingSystem", ICALL(SystemInfo_Get_Custom_PropOperatingSystem)},
        {"OrvikEngine.SystemInfo::get_processorType", ICALL(SystemInfo_Get_Custom_PropProcessorType)},
        {"OrvikEngine.SystemInfo::get_processorCount", ICALL(SystemInfo_Get_Custom_PropProcessorCount)},
        {"OrvikEngine.SystemInfo::get_systemMemorySize", ICALL(SystemInfo_Get_Custom_PropSystemMemorySize)},
        {"OrvikEngine.SystemInfo::get_graphicsMemorySize", ICALL(SystemInfo_Get_Custom_PropGraphicsMemorySize)},
        {"OrvikEngine.SystemInfo::get_graphicsDeviceName", ICALL(SystemInfo_Get_Custom_PropGraphicsDeviceName)},
        {"OrvikEngine.SystemInfo::get_graphicsDeviceVendor", ICALL(SystemInfo_Get_Custom_PropGraphicsDeviceVendor)},
        {"OrvikEngine.SystemInfo::get_graphicsDeviceID", ICALL(SystemInfo_Get_Custom_PropGraphicsDeviceID)},
        {"OrvikEngine.SystemInfo::get_graphicsDeviceVendorID", ICALL(SystemInfo_Get_Custom_PropGraphicsDeviceVendorID)},
        {"OrvikEngine.SystemInfo::get_graphicsDeviceVersion", ICALL(SystemInfo_Get_Custom_PropGraphicsDeviceVersion)},
        {"OrvikEngine.SystemInfo::get_graphicsShaderLevel", ICALL(SystemInfo_Get_Custom_PropGraphicsShaderLevel)},
        {"OrvikEngine.SystemInfo::get_graphicsMultiThreaded", ICALL(SystemInfo_Get_Custom_PropGraphicsMultiThreaded)},
        {"OrvikEngine.SystemInfo::get_supportsShadows", ICALL(SystemInfo_Get_Custom_PropSupportsShadows)},
        {"OrvikEngine.SystemInfo::get_supportsRenderTextures", ICALL(SystemInfo_Get_Custom_PropSupportsRenderTextures)},
        {"OrvikEngine.SystemInfo::get_supportsRenderToCubemap", ICALL(SystemInfo_Get_Custom_PropSupportsRenderToCubemap)},
        {"OrvikEngine.SystemInfo::get_supportsImageEffects", ICALL(SystemInfo_Get_Custom_PropSupportsImageEffects)},
        {"OrvikEngine.SystemInfo::get_supports3DTextures", ICALL(SystemInfo_Get_Custom_PropSupports3DTextures)},
        {"OrvikEngine.SystemInfo::get_supportsComputeShaders", ICALL(SystemInfo_Get_Custom_PropSupportsComputeShaders)},
        {"OrvikEngine.SystemInfo::get_supportsInstancing", ICALL(SystemInfo_Get_Custom_PropSupportsInstancing)},
        {"OrvikEngine.SystemInfo::get_supportsSparseTextures", ICALL(SystemInfo_Get_Custom_PropSupportsSparseTextures)},
        {"OrvikEngine.SystemInfo::get_supportedRenderTargetCount", ICALL(SystemInfo_Get_Custom_PropSupportedRenderTargetCount)},
        {"OrvikEngine.SystemInfo::get_supportsStencil", ICALL(SystemInfo_Get_Custom_PropSupportsStencil)},
        {"OrvikEngine.SystemInfo::SupportsRenderTextureFormat", ICALL(SystemInfo_CUSTOM_SupportsRenderTextureFormat)},
        {"OrvikEngine.SystemInfo::SupportsTextureFormat", ICALL(SystemInfo_CUSTOM_SupportsTextureFormat)},
        {"OrvikEngine.SystemInfo::get_npotSupport", ICALL(SystemInfo_Get_Custom_PropNpotSupport)},
        {"OrvikEngine.SystemInfo::get_deviceUniqueIdentifier", ICALL(SystemInfo_Get_Custom_PropDeviceUniqueIdentifier)},
        {"OrvikEngine.SystemInfo::get_deviceName", ICALL(SystemInfo_Get_Custom_PropDeviceName)},
        {"OrvikEngine.SystemInfo::get_deviceModel", ICALL(SystemInfo_Get_Custom_PropDeviceModel)},
        {"OrvikEngine.SystemInfo::get_supportsAccelerometer", ICALL(SystemInfo_Get_Custom_PropSupportsAccelerometer)},
        {"OrvikEngine.SystemInfo::get_supportsGyroscope", ICALL(SystemInfo_Get_Custom_PropSupportsGyroscope)},
        {"OrvikEngine.SystemInfo::get_supportsLocationService", ICALL(SystemInfo_Get_Custom_PropSupportsLocationService)},
        {"OrvikEngine.SystemInfo::get_supportsVibration", ICALL(SystemInfo_Get_Custom_PropSupportsVibration)},
        {"OrvikEngine.SystemInfo::get_deviceType", ICALL(SystemInfo_Get_Custom_PropDeviceType)},
        {"OrvikEngine.SystemInfo::get_maxTextureSize", ICALL(SystemInfo_Get_Custom_PropMaxTextureSize)},
        ORVIK_SCRIPTING_HOST_COROUTINE_ICALLS(ORVIK_BASE_CLASS_HOST_CALL),
        ORVIK_SCRIPTING_HOST_SCRIPTABLEOBJECT_ICALLS(ORVIK_BASE_CLASS_HOST_CALL),
        {"OrvikEngine.Profiler::get_supported", ICALL(Profiler_Get_Custom_PropSupported)},
        {"OrvikEngine.Profiler::get_logFile", ICALL(Profiler_Get_Custom_PropLogFile)},
        {"OrvikEngine.Profiler::set_logFile", ICALL(Profiler_Set_Custom_PropLogFile)},
        {"OrvikEngine.Profiler::get_enableBinaryLog", ICALL(Profiler_Get_Custom_PropEnableBinaryLog)},
        {"OrvikEngine.Profiler::set_enableBinaryLog", ICALL(Profiler_Set_Custom_PropEnableBinaryLog)},
        {"OrvikEngine.Profiler::get_enabled", ICALL(Profiler_Get_Custom_PropEnabled)},
        {"OrvikEngine.Profiler::set_enabled", ICALL(Profiler_Set_Custom_PropEnabled)},
        {"OrvikEngine.Profiler::AddFramesFromFile", ICALL(Profiler_CUSTOM_AddFramesFromFile)},
        {"OrvikEngine.Profiler::BeginSample", ICALL(Profiler_CUSTOM_BeginSample)},
        {"OrvikEngine.Profiler::BeginSampleOnly", ICALL(Profiler_CUSTOM_BeginSampleOnly)},
        {"OrvikEngine.Profiler::EndSample", ICALL(Profiler_CUSTOM_EndSample)},
        {"OrvikEngine.Profiler::get_usedHeapSize", ICALL(Profiler_Get_Custom_PropUsedHeapSize)},
        {"OrvikEngine.Profiler::GetRuntimeMemorySize", ICALL(Profiler_CUSTOM_GetRuntimeMemorySize)},
        {"OrvikEngine.Profiler::GetMonoHeapSize", ICALL(Profiler_CUSTOM_GetMonoHeapSize)},
        {"OrvikEngine.Profiler::GetMonoUsedSize", ICALL(Profiler_CUSTOM_GetMonoUsedSize)},
        {"OrvikEngine.Profiler::GetTotalAllocatedMemory", ICALL(Profiler_CUSTOM_GetTotalAllocatedMemory)},
        {"OrvikEngine.Profiler::GetTotalUnusedReservedMemory", ICALL(Profiler_CUSTOM_GetTotalUnusedReservedMemory)},
        {"OrvikEngine.Profiler::GetTotalReservedMemory", ICALL(Profiler_CUSTOM_GetTotalReservedMemory)},
        {"OrvikEngineInternal.Reproduction::CaptureScreenshot", ICALL(Reproduction_CUSTOM_CaptureScreenshot)},
    };
    // The count includes the rows that come out of the host's list macros, so a name added to one
    // of those lists breaks the build here until the number is brought in line.
    static_assert(std::size(s_BaseClass_InternalCalls) == 60, "the file's 60 names");
    // The array goes over by name without a length. The size checked above is thus the size of the
    // array being registered.
    Scripting::RegisterInternalCalls(s_BaseClass_InternalCalls);
}
#undef ORVIK_BASE_CLASS_HOST_CALL
#undef ICALL
