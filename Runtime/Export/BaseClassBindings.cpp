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
const int kLastTextureFormat = 59;
// Scripts see this player as a desktop.
const int kDeviceTypeDesktop = 3;

const char kProfilerNotSupported[] = "Profiler is not supported in this build";

// ---------------------------------------------------------------------------
// SystemInfo

MonoString* SystemInfo_Get_Custom_PropOperatingSystem()
{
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
    return static_cast<int>(gGraphicsCaps.videoMemoryMB);
}
MonoString* SystemInfo_Get_Custom_PropGraphicsDeviceName()
{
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
    return GetGfxThreadingMode() == kGfxThreadingModeThreaded;
}
bool SystemInfo_Get_Custom_PropSupportsShadows()
{
    return RenderTexture::IsEnabled() && CheckPlatformSupportsShadows();
}
bool SystemInfo_Get_Custom_PropSupportsRenderTextures()
{
    return RenderTexture::IsEnabled();
}
bool SystemInfo_Get_Custom_PropSupportsRenderToCubemap()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.hasRenderToCubemap;
}
bool SystemInfo_Get_Custom_PropSupportsImageEffects()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.npotRenderTextures > 0;
}
bool SystemInfo_Get_Custom_PropSupports3DTextures()
{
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
    return gGraphicsCaps.hasSparseTextures != 0;
}
int SystemInfo_Get_Custom_PropSupportedRenderTargetCount()
{
    return RenderTexture::IsEnabled() ? gGraphicsCaps.maxMRTs : 0;
}
// Scripts read the stencil byte as an int.
int SystemInfo_Get_Custom_PropSupportsStencil()
{
    return gGraphicsCaps.hasStencil ? 1 : 0;
}
bool SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format)
{
    if (format < 0 || format >= kRenderTextureFormatCount)
        Scripting::RaiseArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    if (!RenderTexture::IsEnabled())
        return false;
    return format < GraphicsCaps::kRenderTextureFormatFlagCount && gGraphicsCaps.supportsRenderTextureFormat[format];
}
bool SystemInfo_CUSTOM_SupportsTextureFormat(int format)
{
    if (format < 1 || format > kLastTextureFormat)
        Scripting::RaiseArgumentException("Failed SupportsTextureFormat; format is not a valid TextureFormat");
    return format < GraphicsCaps::kTextureFormatFlagCount && gGraphicsCaps.supportsTextureFormat[format];
}
int SystemInfo_Get_Custom_PropNpotSupport()
{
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
    return false;
}
MonoString* Profiler_Get_Custom_PropLogFile()
{
    return nullptr;
}
void Profiler_Set_Custom_PropLogFile(MonoString*)
{
    ErrorString(kProfilerNotSupported);
}
bool Profiler_Get_Custom_PropEnableBinaryLog()
{
    return false;
}
void Profiler_Set_Custom_PropEnableBinaryLog(bool)
{
    ErrorString(kProfilerNotSupported);
}
bool Profiler_Get_Custom_PropEnabled()
{
    return false;
}
void Profiler_Set_Custom_PropEnabled(bool)
{
    ErrorString(kProfilerNotSupported);
}
void Profiler_CUSTOM_AddFramesFromFile(MonoString*) {}
void Profiler_CUSTOM_BeginSample(MonoString*, MonoObject*) {}
void Profiler_CUSTOM_BeginSampleOnly(MonoString*) {}
void Profiler_CUSTOM_EndSample() {}
uint32_t Profiler_Get_Custom_PropUsedHeapSize()
{
    return 0;
}
int Profiler_CUSTOM_GetRuntimeMemorySize(MonoObject*)
{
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
    Scripting::RaiseMonoException("This method only works with internal development builds.");
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
#define ORVIK_BASE_CLASS_HOST_NAME(name, function) name
#define ORVIK_BASE_CLASS_HOST_FUNCTION(name, function) ICALL(ScriptingHostBaseClass::function)
void ExportBaseClass()
{
    static const char* const s_BaseClass_IcallNames[] = {
        ORVIK_SCRIPTING_HOST_LAYERMASK_ICALLS(ORVIK_BASE_CLASS_HOST_NAME),
        "OrvikEngine.SystemInfo::get_operatingSystem",
        "OrvikEngine.SystemInfo::get_processorType",
        "OrvikEngine.SystemInfo::get_processorCount",
        "OrvikEngine.SystemInfo::get_systemMemorySize",
        "OrvikEngine.SystemInfo::get_graphicsMemorySize",
        "OrvikEngine.SystemInfo::get_graphicsDeviceName",
        "OrvikEngine.SystemInfo::get_graphicsDeviceVendor",
        "OrvikEngine.SystemInfo::get_graphicsDeviceID",
        "OrvikEngine.SystemInfo::get_graphicsDeviceVendorID",
        "OrvikEngine.SystemInfo::get_graphicsDeviceVersion",
        "OrvikEngine.SystemInfo::get_graphicsShaderLevel",
        "OrvikEngine.SystemInfo::get_graphicsMultiThreaded",
        "OrvikEngine.SystemInfo::get_supportsShadows",
        "OrvikEngine.SystemInfo::get_supportsRenderTextures",
        "OrvikEngine.SystemInfo::get_supportsRenderToCubemap",
        "OrvikEngine.SystemInfo::get_supportsImageEffects",
        "OrvikEngine.SystemInfo::get_supports3DTextures",
        "OrvikEngine.SystemInfo::get_supportsComputeShaders",
        "OrvikEngine.SystemInfo::get_supportsInstancing",
        "OrvikEngine.SystemInfo::get_supportsSparseTextures",
        "OrvikEngine.SystemInfo::get_supportedRenderTargetCount",
        "OrvikEngine.SystemInfo::get_supportsStencil",
        "OrvikEngine.SystemInfo::SupportsRenderTextureFormat",
        "OrvikEngine.SystemInfo::SupportsTextureFormat",
        "OrvikEngine.SystemInfo::get_npotSupport",
        "OrvikEngine.SystemInfo::get_deviceUniqueIdentifier",
        "OrvikEngine.SystemInfo::get_deviceName",
        "OrvikEngine.SystemInfo::get_deviceModel",
        "OrvikEngine.SystemInfo::get_supportsAccelerometer",
        "OrvikEngine.SystemInfo::get_supportsGyroscope",
        "OrvikEngine.SystemInfo::get_supportsLocationService",
        "OrvikEngine.SystemInfo::get_supportsVibration",
        "OrvikEngine.SystemInfo::get_deviceType",
        "OrvikEngine.SystemInfo::get_maxTextureSize",
        ORVIK_SCRIPTING_HOST_COROUTINE_ICALLS(ORVIK_BASE_CLASS_HOST_NAME),
        ORVIK_SCRIPTING_HOST_SCRIPTABLEOBJECT_ICALLS(ORVIK_BASE_CLASS_HOST_NAME),
        "OrvikEngine.Profiler::get_supported",
        "OrvikEngine.Profiler::get_logFile",
        "OrvikEngine.Profiler::set_logFile",
        "OrvikEngine.Profiler::get_enableBinaryLog",
        "OrvikEngine.Profiler::set_enableBinaryLog",
        "OrvikEngine.Profiler::get_enabled",
        "OrvikEngine.Profiler::set_enabled",
        "OrvikEngine.Profiler::AddFramesFromFile",
        "OrvikEngine.Profiler::BeginSample",
        "OrvikEngine.Profiler::BeginSampleOnly",
        "OrvikEngine.Profiler::EndSample",
        "OrvikEngine.Profiler::get_usedHeapSize",
        "OrvikEngine.Profiler::GetRuntimeMemorySize",
        "OrvikEngine.Profiler::GetMonoHeapSize",
        "OrvikEngine.Profiler::GetMonoUsedSize",
        "OrvikEngine.Profiler::GetTotalAllocatedMemory",
        "OrvikEngine.Profiler::GetTotalUnusedReservedMemory",
        "OrvikEngine.Profiler::GetTotalReservedMemory",
        "OrvikEngineInternal.Reproduction::CaptureScreenshot",
        nullptr,
    };
    static const void* const s_BaseClass_IcallFuncs[] = {
        ORVIK_SCRIPTING_HOST_LAYERMASK_ICALLS(ORVIK_BASE_CLASS_HOST_FUNCTION),
        ICALL(SystemInfo_Get_Custom_PropOperatingSystem),
        ICALL(SystemInfo_Get_Custom_PropProcessorType),
        ICALL(SystemInfo_Get_Custom_PropProcessorCount),
        ICALL(SystemInfo_Get_Custom_PropSystemMemorySize),
        ICALL(SystemInfo_Get_Custom_PropGraphicsMemorySize),
        ICALL(SystemInfo_Get_Custom_PropGraphicsDeviceName),
        ICALL(SystemInfo_Get_Custom_PropGraphicsDeviceVendor),
        ICALL(SystemInfo_Get_Custom_PropGraphicsDeviceID),
        ICALL(SystemInfo_Get_Custom_PropGraphicsDeviceVendorID),
        ICALL(SystemInfo_Get_Custom_PropGraphicsDeviceVersion),
        ICALL(SystemInfo_Get_Custom_PropGraphicsShaderLevel),
        ICALL(SystemInfo_Get_Custom_PropGraphicsMultiThreaded),
        ICALL(SystemInfo_Get_Custom_PropSupportsShadows),
        ICALL(SystemInfo_Get_Custom_PropSupportsRenderTextures),
        ICALL(SystemInfo_Get_Custom_PropSupportsRenderToCubemap),
        ICALL(SystemInfo_Get_Custom_PropSupportsImageEffects),
        ICALL(SystemInfo_Get_Custom_PropSupports3DTextures),
        ICALL(SystemInfo_Get_Custom_PropSupportsComputeShaders),
        ICALL(SystemInfo_Get_Custom_PropSupportsInstancing),
        ICALL(SystemInfo_Get_Custom_PropSupportsSparseTextures),
        ICALL(SystemInfo_Get_Custom_PropSupportedRenderTargetCount),
        ICALL(SystemInfo_Get_Custom_PropSupportsStencil),
        ICALL(SystemInfo_CUSTOM_SupportsRenderTextureFormat),
        ICALL(SystemInfo_CUSTOM_SupportsTextureFormat),
        ICALL(SystemInfo_Get_Custom_PropNpotSupport),
        ICALL(SystemInfo_Get_Custom_PropDeviceUniqueIdentifier),
        ICALL(SystemInfo_Get_Custom_PropDeviceName),
        ICALL(SystemInfo_Get_Custom_PropDeviceModel),
        ICALL(SystemInfo_Get_Custom_PropSupportsAccelerometer),
        ICALL(SystemInfo_Get_Custom_PropSupportsGyroscope),
        ICALL(SystemInfo_Get_Custom_PropSupportsLocationService),
        ICALL(SystemInfo_Get_Custom_PropSupportsVibration),
        ICALL(SystemInfo_Get_Custom_PropDeviceType),
        ICALL(SystemInfo_Get_Custom_PropMaxTextureSize),
        ORVIK_SCRIPTING_HOST_COROUTINE_ICALLS(ORVIK_BASE_CLASS_HOST_FUNCTION),
        ORVIK_SCRIPTING_HOST_SCRIPTABLEOBJECT_ICALLS(ORVIK_BASE_CLASS_HOST_FUNCTION),
        ICALL(Profiler_Get_Custom_PropSupported),
        ICALL(Profiler_Get_Custom_PropLogFile),
        ICALL(Profiler_Set_Custom_PropLogFile),
        ICALL(Profiler_Get_Custom_PropEnableBinaryLog),
        ICALL(Profiler_Set_Custom_PropEnableBinaryLog),
        ICALL(Profiler_Get_Custom_PropEnabled),
        ICALL(Profiler_Set_Custom_PropEnabled),
        ICALL(Profiler_CUSTOM_AddFramesFromFile),
        ICALL(Profiler_CUSTOM_BeginSample),
        ICALL(Profiler_CUSTOM_BeginSampleOnly),
        ICALL(Profiler_CUSTOM_EndSample),
        ICALL(Profiler_Get_Custom_PropUsedHeapSize),
        ICALL(Profiler_CUSTOM_GetRuntimeMemorySize),
        ICALL(Profiler_CUSTOM_GetMonoHeapSize),
        ICALL(Profiler_CUSTOM_GetMonoUsedSize),
        ICALL(Profiler_CUSTOM_GetTotalAllocatedMemory),
        ICALL(Profiler_CUSTOM_GetTotalUnusedReservedMemory),
        ICALL(Profiler_CUSTOM_GetTotalReservedMemory),
        ICALL(Reproduction_CUSTOM_CaptureScreenshot),
        nullptr,
    };
    static_assert(sizeof(s_BaseClass_IcallNames) == sizeof(s_BaseClass_IcallFuncs), "one function per name");
    static_assert(sizeof(s_BaseClass_IcallNames) / sizeof(s_BaseClass_IcallNames[0]) == 60 + 1, "the file's 60 names");
    Scripting::RegisterInternalCallTable(s_BaseClass_IcallNames, s_BaseClass_IcallFuncs);
}
#undef ORVIK_BASE_CLASS_HOST_FUNCTION
#undef ORVIK_BASE_CLASS_HOST_NAME
#undef ICALL
