// "OrvikEngine.Time", "OrvikEngine.Application" and
// "OrvikEngine.WeakListenerBindings": the player core's clocks, state and
// services as scripts see them.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/ScriptingAsyncOperations.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/CloneObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/ApplicationDataPaths.h"
#include "Runtime/Misc/ApplicationInfo.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/LoadLevelOperation.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Word.h"
#include "PlatformDependent/Linux/OpenURL.h"
#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectSearches.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerServices.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingComponentQueries.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
#define ICALL(name) reinterpret_cast<const void*>(&name)
// Time: every value leaves as a 32-bit float.
float Time_Get_Custom_PropTime()
{
    return static_cast<float>(GetTimeManager().GetCurTime());
}
float Time_Get_Custom_PropTimeSinceLevelLoad()
{
    return static_cast<float>(GetTimeManager().GetTimeSinceLevelLoad());
}
float Time_Get_Custom_PropDeltaTime()
{
    return GetTimeManager().GetDeltaTime();
}
float Time_Get_Custom_PropFixedTime()
{
    return static_cast<float>(GetTimeManager().GetFixedTime());
}
float Time_Get_Custom_PropUnscaledTime()
{
    return static_cast<float>(GetTimeManager().GetRealtimeStartOfFrame());
}
float Time_Get_Custom_PropUnscaledDeltaTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledDeltaTime());
}
float Time_Get_Custom_PropFixedDeltaTime()
{
    return GetTimeManager().GetFixedDeltaTime();
}
void Time_Set_Custom_PropFixedDeltaTime(float value)
{
    GetTimeManager().SetFixedDeltaTime(value);
}
float Time_Get_Custom_PropMaximumDeltaTime()
{
    return GetTimeManager().GetMaximumDeltaTime();
}
void Time_Set_Custom_PropMaximumDeltaTime(float value)
{
    GetTimeManager().SetMaximumDeltaTime(value);
}
float Time_Get_Custom_PropSmoothDeltaTime()
{
    return GetTimeManager().GetSmoothDeltaTime();
}
float Time_Get_Custom_PropTimeScale()
{
    return GetTimeManager().GetTimeScale();
}
void Time_Set_Custom_PropTimeScale(float value)
{
    GetTimeManager().SetTimeScale(value);
}
int Time_Get_Custom_PropFrameCount()
{
    return GetTimeManager().GetFrameCount();
}
int Time_Get_Custom_PropRenderedFrameCount()
{
    return GetTimeManager().GetRenderedFrameCount();
}
float Time_Get_Custom_PropRealtimeSinceStartup()
{
    return static_cast<float>(GetTimeManager().GetRealtime());
}
int Time_Get_Custom_PropCaptureFramerate()
{
    return GetTimeManager().GetCaptureFramerate();
}
void Time_Set_Custom_PropCaptureFramerate(int rate)
{
    GetTimeManager().SetCaptureFramerate(rate);
}

const Scripting::InternalCall s_Time_InternalCalls[] = {
    {"OrvikEngine.Time::get_time", ICALL(Time_Get_Custom_PropTime)},
    {"OrvikEngine.Time::get_timeSinceLevelLoad", ICALL(Time_Get_Custom_PropTimeSinceLevelLoad)},
    {"OrvikEngine.Time::get_deltaTime", ICALL(Time_Get_Custom_PropDeltaTime)},
    {"OrvikEngine.Time::get_fixedTime", ICALL(Time_Get_Custom_PropFixedTime)},
    {"OrvikEngine.Time::get_unscaledTime", ICALL(Time_Get_Custom_PropUnscaledTime)},
    {"OrvikEngine.Time::get_unscaledDeltaTime", ICALL(Time_Get_Custom_PropUnscaledDeltaTime)},
    {"OrvikEngine.Time::get_fixedDeltaTime", ICALL(Time_Get_Custom_PropFixedDeltaTime)},
    {"OrvikEngine.Time::set_fixedDeltaTime", ICALL(Time_Set_Custom_PropFixedDeltaTime)},
    {"OrvikEngine.Time::get_maximumDeltaTime", ICALL(Time_Get_Custom_PropMaximumDeltaTime)},
    {"OrvikEngine.Time::set_maximumDeltaTime", ICALL(Time_Set_Custom_PropMaximumDeltaTime)},
    {"OrvikEngine.Time::get_smoothDeltaTime", ICALL(Time_Get_Custom_PropSmoothDeltaTime)},
    {"OrvikEngine.Time::get_timeScale", ICALL(Time_Get_Custom_PropTimeScale)},
    {"OrvikEngine.Time::set_timeScale", ICALL(Time_Set_Custom_PropTimeScale)},
    {"OrvikEngine.Time::get_frameCount", ICALL(Time_Get_Custom_PropFrameCount)},
    {"OrvikEngine.Time::get_renderedFrameCount", ICALL(Time_Get_Custom_PropRenderedFrameCount)},
    {"OrvikEngine.Time::get_realtimeSinceStartup", ICALL(Time_Get_Custom_PropRealtimeSinceStartup)},
    {"OrvikEngine.Time::get_captureFramerate", ICALL(Time_Get_Custom_PropCaptureFramerate)},
    {"OrvikEngine.Time::set_captureFramerate", ICALL(Time_Set_Custom_PropCaptureFramerate)},
};

// Application.
void Application_CUSTOM_Quit()
{
    GetInputManager().QuitApplication();
}
void Application_CUSTOM_CancelQuit()
{
    GetInputManager().CancelQuitApplication();
}
int Application_Get_Custom_PropLoadedLevel()
{
    return PlayerGetLoadedLevel();
}
MonoString* Application_Get_Custom_PropLoadedLevelName()
{
    return scripting_string_new(PlayerGetLoadedLevelName());
}
MonoObject* Application_CUSTOM_LoadLevelAsync(MonoString* levelName, int index, bool additive, bool mustCompleteNextFrame)
{
    AsyncOperation* operation = nullptr;
    {
        const std::string name = ICallString(levelName);
        std::string levelPath, assetPath;
        int loadedIndex = -1;
        if (!GetLevelAndAssetPath(name, index, &levelPath, &assetPath, &loadedIndex))
            return nullptr;
        operation = LoadLevelOperation::LoadLevel(levelPath, assetPath, loadedIndex,
                                                  additive ? LoadLevelOperation::kLoadAdditiveLevel : LoadLevelOperation::kLoadLevel,
                                                  mustCompleteNextFrame);
    }
    return operation != nullptr ? NewScriptingAsyncOperation(operation) : nullptr;
}
bool Application_Get_Custom_PropIsLoadingLevel()
{
    return IsLoadingLevel();
}
int Application_Get_Custom_PropLevelCount()
{
    return PlayerGetLevelCount();
}
float Application_CUSTOM_GetStreamProgressForLevelByName(MonoString*)
{
    return 1.0f;
}
int LevelsInBuild()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return build != nullptr ? build->GetLevelCount() : 0;
}
float Application_CUSTOM_GetStreamProgressForLevel(int index)
{
    return index >= 0 && index < LevelsInBuild() ? 1.0f : 0.0f;
}
int Application_Get_Custom_PropStreamedBytes()
{
    return 0;
}
bool Application_CUSTOM_CanStreamedLevelBeLoadedByName(MonoString* levelName)
{
    const std::string name = ICallString(levelName);
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build != nullptr && build->GetLevelIndex(name) != -1)
        return true;
    return GetHasLateBoundLevelFromAssetBundle(name);
}
bool Application_CUSTOM_CanStreamedLevelBeLoaded(int index)
{
    return index >= 0 && index < LevelsInBuild();
}
bool Application_Get_Custom_PropIsPlaying()
{
    return IsWorldPlaying();
}
bool Application_Get_Custom_PropIsEditor()
{
    return false;
}
bool Application_Get_Custom_PropIsWebPlayer()
{
    const int platform = systeminfo::GetRuntimePlatform();
    return platform == 3 || platform == 5;
}
int Application_Get_Custom_PropPlatform()
{
    return systeminfo::GetRuntimePlatform();
}
void Application_CUSTOM_CaptureScreenshot(MonoString* fileName, int superSize)
{
    const std::string name = ICallString(fileName);
    QueueScreenshot(name, superSize);
}
bool Application_Get_Custom_PropRunInBackground()
{
    return GetPlayerRunInBackground();
}
void Application_Set_Custom_PropRunInBackground(bool run)
{
    SetPlayerRunInBackground(run);
}
void Application_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    if (Object* object = ReadOnlyScriptingObjectOfType<Object>(target).GetPtr())
        DontDestroyOnLoad(*object);
}
MonoString* Application_Get_Custom_PropDataPath()
{
    return scripting_string_new(GetAppDataPath());
}
MonoString* Application_Get_Custom_PropStreamingAssetsPath()
{
    return scripting_string_new(GetStreamingAssetsPath());
}
MonoString* Application_Get_Custom_PropPersistentDataPath()
{
    return scripting_string_new(GetPersistentDataPathApplicationSpecific());
}
MonoString* Application_Get_Custom_PropTemporaryCachePath()
{
    return scripting_string_new(GetTemporaryCachePathApplicationSpecific());
}
MonoString* Application_Get_Custom_PropSrcValue()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return scripting_string_new(settings != nullptr ? settings->srcValue : std::string());
}
MonoString* Application_Get_Custom_PropAbsoluteURL()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return scripting_string_new(settings != nullptr ? settings->absoluteURL : std::string());
}
void Application_CUSTOM_Internal_ExternalCall(MonoString* script)
{
    const std::string text = ICallString(script);
    LogString("External Call: " + text);
}
MonoString* Application_Get_Custom_PropOrvikVersion()
{
    return scripting_string_new("5.0.0f2");
}
int Application_CUSTOM_GetBuildOrvikVersion()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return build != nullptr ? build->numericVersion : 0;
}
int Application_CUSTOM_GetNumericOrvikVersion(MonoString* version)
{
    const std::string text = ICallString(version);
    return static_cast<int>(GetNumericVersion(text));
}
MonoString* Application_Get_Custom_PropVersion()
{
    return scripting_string_new(ApplicationInfo::GetVersion());
}
MonoString* Application_Get_Custom_PropBundleIdentifier()
{
    return scripting_string_new(ApplicationInfo::GetBundleIdentifier());
}
int Application_Get_Custom_PropInstallMode()
{
    return ApplicationInfo::GetInstallMode();
}
int Application_Get_Custom_PropSandboxType()
{
    return ApplicationInfo::GetSandboxType();
}
MonoString* Application_Get_Custom_PropProductName()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return scripting_string_new(settings != nullptr ? settings->productName : std::string());
}
MonoString* Application_Get_Custom_PropCompanyName()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return scripting_string_new(settings != nullptr ? settings->companyName : std::string());
}
MonoString* Application_Get_Custom_PropCloudProjectId()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return scripting_string_new(settings != nullptr ? settings->cloudProjectId : std::string());
}
bool Application_Get_Custom_PropWebSecurityEnabled()
{
    return false;
}
MonoString* Application_Get_Custom_PropWebSecurityHostUrl()
{
    return scripting_string_new("");
}
void Application_CUSTOM_OpenURL(MonoString* url)
{
    OpenURL(ICallString(url));
}
void Application_CUSTOM_CommitSuicide(int kind)
{
    if (kind == 0)
    {
        printf_console("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        std::raise(SIGSEGV);
    }
    else if (kind == 1)
        ErrorString("Intentionally caused fatal error");
    else if (kind == 2)
        std::abort();
}
int Application_Get_Custom_PropTargetFrameRate()
{
    return GetTargetFrameRateFromScripting();
}
void Application_Set_Custom_PropTargetFrameRate(int rate)
{
    SetTargetFrameRate(rate);
}
int Application_Get_Custom_PropSystemLanguage()
{
    return systeminfo::GetSystemLanguage();
}

// The managed log callback: every log message, with its stack trace, type
// and whether it came from the main thread.
void ForwardLogToScripts(const std::string& message, const std::string& stacktrace, int logType)
{
    if (!IsMonoInitialized() || scripting_domain_get() == nullptr || !scripting_thread_is_attached())
        return;
    const ScriptingMethodMono method = GetCommonScriptingClasses().application_CallLogCallback;
    if (method.IsNull())
        return;
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddString(message);
    invocation.Arguments().AddString(stacktrace);
    invocation.Arguments().AddInt(logType);
    invocation.Arguments().AddBoolean(Thread::CurrentThreadIsMainThread());
    invocation.logException = false;
    invocation.Invoke();
}
void Application_CUSTOM_SetLogCallbackDefined(bool defined, bool threadSafe)
{
    RegisterLogCallback(defined ? &ForwardLogToScripts : nullptr, threadSafe);
}
bool IsThreadPriority(int priority)
{
    return priority == kLowPriority || priority == kBelowNormalPriority || priority == kNormalPriority || priority == kHighPriority;
}
int Application_Get_Custom_PropBackgroundLoadingPriority()
{
    return GetPreloadManager().GetThreadPriority();
}
void Application_Set_Custom_PropBackgroundLoadingPriority(int priority)
{
    if (!IsThreadPriority(priority))
        Scripting::RaiseArgumentException("Invalid thread priority %d", priority);
    GetPreloadManager().SetThreadPriority(static_cast<ThreadPriority>(priority));
}
int Application_Get_Custom_PropInternetReachability()
{
    return GetInternetReachability();
}
MonoObject* Application_CUSTOM_RequestUserAuthorization(int modes)
{
    AsyncOperation* operation = GetUserAuthorizationManager().RequestUserAuthorization(modes);
    return operation != nullptr ? NewScriptingAsyncOperation(operation) : nullptr;
}
bool Application_CUSTOM_HasUserAuthorization(int modes)
{
    return GetUserAuthorizationManager().HasUserAuthorization(modes);
}
void Application_CUSTOM_ReplyToUserAuthorizationRequest(bool granted, bool remember)
{
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(granted, remember);
}
int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    return GetUserAuthorizationManager().GetAuthorizationRequest();
}
bool Application_Get_Custom_PropSubmitAnalytics()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetSubmitAnalytics();
}

// Calls each method of the list the handle holds on the target; a throwing
// callback is logged and the others still run.
void WeakListenerBindings_CUSTOM_InvokeCallbacks(MonoObject* target, intptr_t handle, MonoArray* parameters)
{
    if (target == nullptr)
        return;
    MonoArray* methods = reinterpret_cast<MonoArray*>(scripting_gchandle_get_target(static_cast<uint32_t>(handle)));
    if (methods == nullptr)
        return;
    void* arguments[ScriptingArguments::kMaxArgs] = {};
    const int argumentCount = std::min(Scripting::GetArrayLength(parameters), static_cast<int>(ScriptingArguments::kMaxArgs));
    for (int i = 0; i < argumentCount; ++i)
    {
        MonoObject* argument = Scripting::GetScriptingArrayObjectElementNoRefImpl(parameters, i);
        const bool byValue = argument != nullptr && scripting_class_is_valuetype(scripting_object_get_class(argument));
        arguments[i] = byValue ? scripting_object_unbox(argument) : argument;
    }
    const int count = Scripting::GetArrayLength(methods);
    for (int i = 0; i < count; ++i)
    {
        ScriptingMethodMono method;
        method.method = *reinterpret_cast<MonoMethod**>(scripting_array_element_ptr(methods, i, sizeof(void*)));
        method.isInstance = true;
        if (method.method == nullptr)
            continue;
        MonoException* exception = nullptr;
        scripting_method_invoke(method, target, arguments, &exception);
        if (exception != nullptr)
            Scripting::LogException(exception, 0, "Error Invoking OrvikEvent");
    }
}

} // namespace

void ExportOrvikEngineTime()
{
    Scripting::RegisterInternalCalls(s_Time_InternalCalls);
}
void ExportOrvikEngineApplication()
{
    static const Scripting::InternalCall s_Application_InternalCalls[] = {
        {"OrvikEngine.WeakListenerBindings::InvokeCallbacks", ICALL(WeakListenerBindings_CUSTOM_InvokeCallbacks)},
        {"OrvikEngine.Application::Quit", ICALL(Application_CUSTOM_Quit)},
        {"OrvikEngine.Application::CancelQuit", ICALL(Application_CUSTOM_CancelQuit)},
        {"OrvikEngine.Application::get_loadedLevel", ICALL(Application_Get_Custom_PropLoadedLevel)},
        {"OrvikEngine.Application::get_loadedLevelName", ICALL(Application_Get_Custom_PropLoadedLevelName)},
        {"OrvikEngine.Application::LoadLevelAsync", ICALL(Application_CUSTOM_LoadLevelAsync)},
        {"OrvikEngine.Application::get_isLoadingLevel", ICALL(Application_Get_Custom_PropIsLoadingLevel)},
        {"OrvikEngine.Application::get_levelCount", ICALL(Application_Get_Custom_PropLevelCount)},
        {"OrvikEngine.Application::GetStreamProgressForLevelByName", ICALL(Application_CUSTOM_GetStreamProgressForLevelByName)},
        {"OrvikEngine.Application::GetStreamProgressForLevel", ICALL(Application_CUSTOM_GetStreamProgressForLevel)},
        {"OrvikEngine.Application::get_streamedBytes", ICALL(Application_Get_Custom_PropStreamedBytes)},
        {"OrvikEngine.Application::CanStreamedLevelBeLoadedByName", ICALL(Application_CUSTOM_CanStreamedLevelBeLoadedByName)},
        {"OrvikEngine.Application::CanStreamedLevelBeLoaded", ICALL(Application_CUSTOM_CanStreamedLevelBeLoaded)},
        {"OrvikEngine.Application::get_isPlaying", ICALL(Application_Get_Custom_PropIsPlaying)},
        {"OrvikEngine.Application::get_isEditor", ICALL(Application_Get_Custom_PropIsEditor)},
        {"OrvikEngine.Application::get_isWebPlayer", ICALL(Application_Get_Custom_PropIsWebPlayer)},
        {"OrvikEngine.Application::get_platform", ICALL(Application_Get_Custom_PropPlatform)},
        {"OrvikEngine.Application::CaptureScreenshot", ICALL(Application_CUSTOM_CaptureScreenshot)},
        {"OrvikEngine.Application::get_runInBackground", ICALL(Application_Get_Custom_PropRunInBackground)},
        {"OrvikEngine.Application::set_runInBackground", ICALL(Application_Set_Custom_PropRunInBackground)},
        {"OrvikEngine.Application::DontDestroyOnLoad", ICALL(Application_CUSTOM_DontDestroyOnLoad)},
        {"OrvikEngine.Application::get_dataPath", ICALL(Application_Get_Custom_PropDataPath)},
        {"OrvikEngine.Application::get_streamingAssetsPath", ICALL(Application_Get_Custom_PropStreamingAssetsPath)},
        {"OrvikEngine.Application::get_persistentDataPath", ICALL(Application_Get_Custom_PropPersistentDataPath)},
        {"OrvikEngine.Application::get_temporaryCachePath", ICALL(Application_Get_Custom_PropTemporaryCachePath)},
        {"OrvikEngine.Application::get_srcValue", ICALL(Application_Get_Custom_PropSrcValue)},
        {"OrvikEngine.Application::get_absoluteURL", ICALL(Application_Get_Custom_PropAbsoluteURL)},
        {"OrvikEngine.Application::Internal_ExternalCall", ICALL(Application_CUSTOM_Internal_ExternalCall)},
        {"OrvikEngine.Application::get_orvikVersion", ICALL(Application_Get_Custom_PropOrvikVersion)},
        {"OrvikEngine.Application::GetBuildOrvikVersion", ICALL(Application_CUSTOM_GetBuildOrvikVersion)},
        {"OrvikEngine.Application::GetNumericOrvikVersion", ICALL(Application_CUSTOM_GetNumericOrvikVersion)},
        {"OrvikEngine.Application::get_version", ICALL(Application_Get_Custom_PropVersion)},
        {"OrvikEngine.Application::get_bundleIdentifier", ICALL(Application_Get_Custom_PropBundleIdentifier)},
        {"OrvikEngine.Application::get_installMode", ICALL(Application_Get_Custom_PropInstallMode)},
        {"OrvikEngine.Application::get_sandboxType", ICALL(Application_Get_Custom_PropSandboxType)},
        {"OrvikEngine.Application::get_productName", ICALL(Application_Get_Custom_PropProductName)},
        {"OrvikEngine.Application::get_companyName", ICALL(Application_Get_Custom_PropCompanyName)},
        {"OrvikEngine.Application::get_cloudProjectId", ICALL(Application_Get_Custom_PropCloudProjectId)},
        {"OrvikEngine.Application::get_webSecurityEnabled", ICALL(Application_Get_Custom_PropWebSecurityEnabled)},
        {"OrvikEngine.Application::get_webSecurityHostUrl", ICALL(Application_Get_Custom_PropWebSecurityHostUrl)},
        {"OrvikEngine.Application::OpenURL", ICALL(Application_CUSTOM_OpenURL)},
        {"OrvikEngine.Application::CommitSuicide", ICALL(Application_CUSTOM_CommitSuicide)},
        {"OrvikEngine.Application::get_targetFrameRate", ICALL(Application_Get_Custom_PropTargetFrameRate)},
        {"OrvikEngine.Application::set_targetFrameRate", ICALL(Application_Set_Custom_PropTargetFrameRate)},
        {"OrvikEngine.Application::get_systemLanguage", ICALL(Application_Get_Custom_PropSystemLanguage)},
        {"OrvikEngine.Application::SetLogCallbackDefined", ICALL(Application_CUSTOM_SetLogCallbackDefined)},
        {"OrvikEngine.Application::get_backgroundLoadingPriority", ICALL(Application_Get_Custom_PropBackgroundLoadingPriority)},
        {"OrvikEngine.Application::set_backgroundLoadingPriority", ICALL(Application_Set_Custom_PropBackgroundLoadingPriority)},
        {"OrvikEngine.Application::get_internetReachability", ICALL(Application_Get_Custom_PropInternetReachability)},
        {"OrvikEngine.Application::RequestUserAuthorization", ICALL(Application_CUSTOM_RequestUserAuthorization)},
        {"OrvikEngine.Application::HasUserAuthorization", ICALL(Application_CUSTOM_HasUserAuthorization)},
        {"OrvikEngine.Application::ReplyToUserAuthorizationRequest", ICALL(Application_CUSTOM_ReplyToUserAuthorizationRequest)},
        {"OrvikEngine.Application::GetUserAuthorizationRequestMode_Internal",
         ICALL(Application_CUSTOM_GetUserAuthorizationRequestMode_Internal)},
        {"OrvikEngine.Application::get_submitAnalytics", ICALL(Application_Get_Custom_PropSubmitAnalytics)},
    };
    Scripting::RegisterInternalCalls(s_Application_InternalCalls);
}
#undef ICALL
