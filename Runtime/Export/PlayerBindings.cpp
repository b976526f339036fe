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

const char* const s_Time_IcallNames[] = {
    "OrvikEngine.Time::get_time",
    "OrvikEngine.Time::get_timeSinceLevelLoad",
    "OrvikEngine.Time::get_deltaTime",
    "OrvikEngine.Time::get_fixedTime",
    "OrvikEngine.Time::get_unscaledTime",
    "OrvikEngine.Time::get_unscaledDeltaTime",
    "OrvikEngine.Time::get_fixedDeltaTime",
    "OrvikEngine.Time::set_fixedDeltaTime",
    "OrvikEngine.Time::get_maximumDeltaTime",
    "OrvikEngine.Time::set_maximumDeltaTime",
    "OrvikEngine.Time::get_smoothDeltaTime",
    "OrvikEngine.Time::get_timeScale",
    "OrvikEngine.Time::set_timeScale",
    "OrvikEngine.Time::get_frameCount",
    "OrvikEngine.Time::get_renderedFrameCount",
    "OrvikEngine.Time::get_realtimeSinceStartup",
    "OrvikEngine.Time::get_captureFramerate",
    "OrvikEngine.Time::set_captureFramerate",
    nullptr,
};
const void* const s_Time_IcallFuncs[] = {
    ICALL(Time_Get_Custom_PropTime),
    ICALL(Time_Get_Custom_PropTimeSinceLevelLoad),
    ICALL(Time_Get_Custom_PropDeltaTime),
    ICALL(Time_Get_Custom_PropFixedTime),
    ICALL(Time_Get_Custom_PropUnscaledTime),
    ICALL(Time_Get_Custom_PropUnscaledDeltaTime),
    ICALL(Time_Get_Custom_PropFixedDeltaTime),
    ICALL(Time_Set_Custom_PropFixedDeltaTime),
    ICALL(Time_Get_Custom_PropMaximumDeltaTime),
    ICALL(Time_Set_Custom_PropMaximumDeltaTime),
    ICALL(Time_Get_Custom_PropSmoothDeltaTime),
    ICALL(Time_Get_Custom_PropTimeScale),
    ICALL(Time_Set_Custom_PropTimeScale),
    ICALL(Time_Get_Custom_PropFrameCount),
    ICALL(Time_Get_Custom_PropRenderedFrameCount),
    ICALL(Time_Get_Custom_PropRealtimeSinceStartup),
    ICALL(Time_Get_Custom_PropCaptureFramerate),
    ICALL(Time_Set_Custom_PropCaptureFramerate),
    nullptr,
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
    Scripting::RegisterInternalCallTable(s_Time_IcallNames, s_Time_IcallFuncs);
}
void ExportOrvikEngineApplication()
{
    static const char* const s_Application_IcallNames[] = {
        "OrvikEngine.WeakListenerBindings::InvokeCallbacks",
        "OrvikEngine.Application::Quit",
        "OrvikEngine.Application::CancelQuit",
        "OrvikEngine.Application::get_loadedLevel",
        "OrvikEngine.Application::get_loadedLevelName",
        "OrvikEngine.Application::LoadLevelAsync",
        "OrvikEngine.Application::get_isLoadingLevel",
        "OrvikEngine.Application::get_levelCount",
        "OrvikEngine.Application::GetStreamProgressForLevelByName",
        "OrvikEngine.Application::GetStreamProgressForLevel",
        "OrvikEngine.Application::get_streamedBytes",
        "OrvikEngine.Application::CanStreamedLevelBeLoadedByName",
        "OrvikEngine.Application::CanStreamedLevelBeLoaded",
        "OrvikEngine.Application::get_isPlaying",
        "OrvikEngine.Application::get_isEditor",
        "OrvikEngine.Application::get_isWebPlayer",
        "OrvikEngine.Application::get_platform",
        "OrvikEngine.Application::CaptureScreenshot",
        "OrvikEngine.Application::get_runInBackground",
        "OrvikEngine.Application::set_runInBackground",
        "OrvikEngine.Application::DontDestroyOnLoad",
        "OrvikEngine.Application::get_dataPath",
        "OrvikEngine.Application::get_streamingAssetsPath",
        "OrvikEngine.Application::get_persistentDataPath",
        "OrvikEngine.Application::get_temporaryCachePath",
        "OrvikEngine.Application::get_srcValue",
        "OrvikEngine.Application::get_absoluteURL",
        "OrvikEngine.Application::Internal_ExternalCall",
        "OrvikEngine.Application::get_orvikVersion",
        "OrvikEngine.Application::GetBuildOrvikVersion",
        "OrvikEngine.Application::GetNumericOrvikVersion",
        "OrvikEngine.Application::get_version",
        "OrvikEngine.Application::get_bundleIdentifier",
        "OrvikEngine.Application::get_installMode",
        "OrvikEngine.Application::get_sandboxType",
        "OrvikEngine.Application::get_productName",
        "OrvikEngine.Application::get_companyName",
        "OrvikEngine.Application::get_cloudProjectId",
        "OrvikEngine.Application::get_webSecurityEnabled",
        "OrvikEngine.Application::get_webSecurityHostUrl",
        "OrvikEngine.Application::OpenURL",
        "OrvikEngine.Application::CommitSuicide",
        "OrvikEngine.Application::get_targetFrameRate",
        "OrvikEngine.Application::set_targetFrameRate",
        "OrvikEngine.Application::get_systemLanguage",
        "OrvikEngine.Application::SetLogCallbackDefined",
        "OrvikEngine.Application::get_backgroundLoadingPriority",
        "OrvikEngine.Application::set_backgroundLoadingPriority",
        "OrvikEngine.Application::get_internetReachability",
        "OrvikEngine.Application::RequestUserAuthorization",
        "OrvikEngine.Application::HasUserAuthorization",
        "OrvikEngine.Application::ReplyToUserAuthorizationRequest",
        "OrvikEngine.Application::GetUserAuthorizationRequestMode_Internal",
        "OrvikEngine.Application::get_submitAnalytics",
        nullptr,
    };
    static const void* const s_Application_IcallFuncs[] = {
        ICALL(WeakListenerBindings_CUSTOM_InvokeCallbacks),
        ICALL(Application_CUSTOM_Quit),
        ICALL(Application_CUSTOM_CancelQuit),
        ICALL(Application_Get_Custom_PropLoadedLevel),
        ICALL(Application_Get_Custom_PropLoadedLevelName),
        ICALL(Application_CUSTOM_LoadLevelAsync),
        ICALL(Application_Get_Custom_PropIsLoadingLevel),
        ICALL(Application_Get_Custom_PropLevelCount),
        ICALL(Application_CUSTOM_GetStreamProgressForLevelByName),
        ICALL(Application_CUSTOM_GetStreamProgressForLevel),
        ICALL(Application_Get_Custom_PropStreamedBytes),
        ICALL(Application_CUSTOM_CanStreamedLevelBeLoadedByName),
        ICALL(Application_CUSTOM_CanStreamedLevelBeLoaded),
        ICALL(Application_Get_Custom_PropIsPlaying),
        ICALL(Application_Get_Custom_PropIsEditor),
        ICALL(Application_Get_Custom_PropIsWebPlayer),
        ICALL(Application_Get_Custom_PropPlatform),
        ICALL(Application_CUSTOM_CaptureScreenshot),
        ICALL(Application_Get_Custom_PropRunInBackground),
        ICALL(Application_Set_Custom_PropRunInBackground),
        ICALL(Application_CUSTOM_DontDestroyOnLoad),
        ICALL(Application_Get_Custom_PropDataPath),
        ICALL(Application_Get_Custom_PropStreamingAssetsPath),
        ICALL(Application_Get_Custom_PropPersistentDataPath),
        ICALL(Application_Get_Custom_PropTemporaryCachePath),
        ICALL(Application_Get_Custom_PropSrcValue),
        ICALL(Application_Get_Custom_PropAbsoluteURL),
        ICALL(Application_CUSTOM_Internal_ExternalCall),
        ICALL(Application_Get_Custom_PropOrvikVersion),
        ICALL(Application_CUSTOM_GetBuildOrvikVersion),
        ICALL(Application_CUSTOM_GetNumericOrvikVersion),
        ICALL(Application_Get_Custom_PropVersion),
        ICALL(Application_Get_Custom_PropBundleIdentifier),
        ICALL(Application_Get_Custom_PropInstallMode),
        ICALL(Application_Get_Custom_PropSandboxType),
        ICALL(Application_Get_Custom_PropProductName),
        ICALL(Application_Get_Custom_PropCompanyName),
        ICALL(Application_Get_Custom_PropCloudProjectId),
        ICALL(Application_Get_Custom_PropWebSecurityEnabled),
        ICALL(Application_Get_Custom_PropWebSecurityHostUrl),
        ICALL(Application_CUSTOM_OpenURL),
        ICALL(Application_CUSTOM_CommitSuicide),
        ICALL(Application_Get_Custom_PropTargetFrameRate),
        ICALL(Application_Set_Custom_PropTargetFrameRate),
        ICALL(Application_Get_Custom_PropSystemLanguage),
        ICALL(Application_CUSTOM_SetLogCallbackDefined),
        ICALL(Application_Get_Custom_PropBackgroundLoadingPriority),
        ICALL(Application_Set_Custom_PropBackgroundLoadingPriority),
        ICALL(Application_Get_Custom_PropInternetReachability),
        ICALL(Application_CUSTOM_RequestUserAuthorization),
        ICALL(Application_CUSTOM_HasUserAuthorization),
        ICALL(Application_CUSTOM_ReplyToUserAuthorizationRequest),
        ICALL(Application_CUSTOM_GetUserAuthorizationRequestMode_Internal),
        ICALL(Application_Get_Custom_PropSubmitAnalytics),
        nullptr,
    };
    Scripting::RegisterInternalCallTable(s_Application_IcallNames, s_Application_IcallFuncs);
}
#undef ICALL
