/*
 * Bridges the managed scripting classes to the player core. Small static functions forward time
 * and application calls to the managers, and two pairs of parallel tables tie each managed name to
 * its function. InstallPlayerCoreBindings registers nothing with the runtime itself: it hands over
 * the two export functions, and the tables are registered when one of those runs. The same call
 * fills three hook structures with functions for creating, finding, cloning and destroying
 * objects, so that the scripting layer reaches the player through pointers alone.
 */
#include "Runtime/Misc/Bindings/PlayerBindings.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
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
// Turns a function's address into the untyped pointer the tables hold. The signature is lost in
// the cast, so the compiler cannot notice a function whose parameters or result differ from the
// managed declaration: change both sides together.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// Time: every value leaves as a 32-bit float.
float Time_Get_Custom_PropTime()
{
    // The cast to 32 bits loses precision as the value grows: a float has a 24-bit mantissa, so at
    // 100000 seconds neighbouring values lie 1/128 second apart.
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
    return static_cast<float>(GetTimeManager().GetFrameTime());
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

// Paired by position with s_Time_IcallFuncs: entry 0 here belongs to entry 0 there, and the null
// ends the list. A name added, removed or moved in one table needs the same change in the other,
// or later names are bound to the wrong functions without a compile error.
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
// Keeps the order of s_Time_IcallNames, getter before setter where a property has both, and ends
// with its own null.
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

// Application: the members built so far (the rest come with level loading,
// paths and player settings bindings).
void Application_CUSTOM_Quit()
{
    GetInputManager().QuitApplication();
}
void Application_CUSTOM_CancelQuit()
{
    GetInputManager().CancelQuitApplication();
}
bool Application_Get_Custom_PropIsPlaying()
{
    return IsWorldPlaying();
}
bool Application_Get_Custom_PropIsEditor()
{
    // A constant, so scripts that ask take their player branch.
    return false;
}
MonoString* Application_Get_Custom_PropOrvikVersion()
{
    return scripting_string_new("5.0.0f2");
}
int Application_Get_Custom_PropTargetFrameRate()
{
    return GetTargetFrameRateFromScripting();
}
void Application_Set_Custom_PropTargetFrameRate(int rate)
{
    SetTargetFrameRate(rate);
}
void Application_CUSTOM_Internal_ExternalCall(MonoString* script)
{
    // The managed string becomes a native one first; the call then only writes it to the log and
    // gives the script no result.
    const std::string text = ICallString(script);
    LogString("External Call: " + text);
}
void Application_CUSTOM_CommitSuicide(int kind)
{
    // Ends or disturbs the process on request, by kind: 0 raises the segmentation fault signal, 1
    // logs an error and returns to the script, 2 aborts. Other values do nothing.
    if (kind == 0)
    {
        // Printed before the signal, since nothing after the raise can be relied on to run.
        printf_console("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        std::raise(SIGSEGV);
    }
    else if (kind == 1)
        ErrorString("Intentionally caused fatal error");
    else if (kind == 2)
        std::abort();
}

void ExportOrvikEngineTime()
{
    // The tables have static storage, so their pointers stay valid however long the registration
    // keeps them.
    Scripting::RegisterInternalCallTable(s_Time_IcallNames, s_Time_IcallFuncs);
}
void ExportOrvikEngineApplication()
{
    // Follows the same pairing rule as the time tables: position links a name to its function in
    // s_Application_IcallFuncs, and both end with null.
    static const char* const s_Application_IcallNames[] = {
        "OrvikEngine.Application::Quit",
        "OrvikEngine.Application::CancelQuit",
        "OrvikEngine.Application::get_isPlaying",
        "OrvikEngine.Application::get_isEditor",
        "OrvikEngine.Application::Internal_ExternalCall",
        "OrvikEngine.Application::get_orvikVersion",
        "OrvikEngine.Application::CommitSuicide",
        "OrvikEngine.Application::get_targetFrameRate",
        "OrvikEngine.Application::set_targetFrameRate",
        nullptr,
    };
    static const void* const s_Application_IcallFuncs[] = {
        ICALL(Application_CUSTOM_Quit),
        ICALL(Application_CUSTOM_CancelQuit),
        ICALL(Application_Get_Custom_PropIsPlaying),
        ICALL(Application_Get_Custom_PropIsEditor),
        ICALL(Application_CUSTOM_Internal_ExternalCall),
        ICALL(Application_Get_Custom_PropOrvikVersion),
        ICALL(Application_CUSTOM_CommitSuicide),
        ICALL(Application_Get_Custom_PropTargetFrameRate),
        ICALL(Application_Set_Custom_PropTargetFrameRate),
        nullptr,
    };
    Scripting::RegisterInternalCallTable(s_Application_IcallNames, s_Application_IcallFuncs);
}
#undef ICALL

bool IsDebugBuildForScripts()
{
    return GetBuildSettings().isDebugBuild;
}
void DestroyHighLevel(Object* object, bool forceDestroy)
{
    // A plain function with the hook's exact signature, so its address can be stored in the hook
    // structure.
    DestroyObjectHighLevel(object, forceDestroy);
}
Object* CreateScriptGameObject(const char* name)
{
    // CreateGameObject gives a reference, so the hook returns its address and the result is not
    // null.
    return &CreateGameObject(name, "Transform", nullptr);
}
Object* CreateScriptPrimitive(int type)
{
    return CreatePrimitive(type);
}
Orvik::Component* AddComponentByName(Orvik::GameObject& go, const char* className, std::string* error)
{
    // AddComponent is overloaded by name and by class ID; this wrapper and the next give each
    // overload an address of its own for the hooks. The error pointer is passed through untouched.
    return AddComponent(go, className, error);
}
Orvik::Component* AddComponentOfClass(Orvik::GameObject& go, int classID, MonoClass* scriptClass, std::string* error)
{
    return AddComponent(go, classID, scriptClass, error);
}
void FindAllWithTag(UInt32 tag, std::vector<Orvik::GameObject*>& out)
{
    // The search fills an engine array from the temporary allocator, while the hook's caller
    // expects a standard vector. The assign replaces what was in the output, so finding nothing
    // leaves it empty, and the temporary array ends with this call.
    dynamic_array<Orvik::GameObject*> found(kMemTempAlloc);
    FindGameObjectsWithTag(tag, found);
    out.assign(found.begin(), found.end());
}
} // namespace

void InstallPlayerCoreBindings()
{
    // Zeroed first, so a member that is not filled below is a null pointer and not a stray value.
    // The hook structures further down start the same way.
    GameObjectHooks gameObjects = {};
    gameObjects.createGameObject = &CreateScriptGameObject;
    gameObjects.createPrimitive = &CreateScriptPrimitive;
    gameObjects.addComponentByName = &AddComponentByName;
    gameObjects.addComponent = &AddComponentOfClass;
    gameObjects.findWithTag = &FindGameObjectWithTag;
    gameObjects.findAllWithTag = &FindAllWithTag;
    SetGameObjectHooks(gameObjects);
    // The function is handed over, not called: the internal calls are registered only when the
    // scripting side runs it.
    SetMonoBindingsRegistration(kExportOrvikEngineTime, &ExportOrvikEngineTime);
    SetMonoBindingsRegistration(kExportOrvikEngineApplication, &ExportOrvikEngineApplication);
    BindingsHooks hooks = {};
    hooks.isDebugBuild = &IsDebugBuildForScripts;
    hooks.openConsoleFile = &DeveloperConsole_OpenConsoleFile;
    hooks.cloneObject = &CloneObject;
    // InstantiateObject needs the cast to name the overload taking a position and a rotation, as a
    // bare address would not say which one is meant.
    hooks.instantiateObject = static_cast<Object* (*)(Object&, const Vector3f&, const Quaternionf&)>(&InstantiateObject);
    hooks.dontDestroyOnLoad = &DontDestroyOnLoad;
    SetBindingsHooks(hooks);
    Scripting::DestroyObjectHooks destroy = {};
    destroy.destroyDelayed = &DestroyObjectDelayed;
    destroy.destroyHighLevel = &DestroyHighLevel;
    Scripting::SetDestroyObjectHooks(destroy);
}
