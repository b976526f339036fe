// Class 114, the script component: the engine object that carries one
// instance of a game script. It creates and links the managed instance of
// its script's class, joins the update lists of the callbacks the script
// defines (in the script's execution order) and calls Awake, OnEnable,
// Start, FixedUpdate, Update, LateUpdate, engine messages, OnDisable and
// OnDestroy. A component whose script is missing or unusable stays a silent
// behaviour.
#pragma once

#include <string>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class AudioCustomFilter;
class MonoScript;
class MonoScriptCache;
struct Coroutine;
struct MessageData;
namespace FMOD
{
class DSP;
}

// The delayed-call service sits above the scripting host: the player core
// installs it (the same calls as DelayedCallManager's). Without it, start
// calls run at a behaviour's first update and coroutines do not resume.
struct ScriptingDelayedCalls
{
    typedef void Call(Object* object, void* userData);
    typedef void Cleanup(void* userData);
    typedef bool Match(void* callUserData, void* userData);
    void (*callDelayed)(Call* call, Object& object, float delay, void* userData, float repeatRate, Cleanup* cleanup, int mode);
    void (*cancel)(Object& object, Call* call, Match* match, void* userData);
    bool (*has)(Object& object, Call* call, Match* match, void* userData);
};
void SetScriptingDelayedCalls(const ScriptingDelayedCalls* calls);

class ZeruVizorozud;

// The animation binding of script components: curves can drive only the
// enabled state ("m_Enabled"), as a bool.
class ZeruVizorozudPropertyBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const OrvikEngine::Animation::BoundCurve& bound) const override;
    // Enables the target exactly when the value is above 0.001 or below -0.001.
    void SetFloatValue(const OrvikEngine::Animation::BoundCurve& bound, float value) const override;
    void SetPPtrValue(const OrvikEngine::Animation::BoundCurve&, int) const override {}
    int GetPPtrValue(const OrvikEngine::Animation::BoundCurve&) const override { return 0; }
    // Accepts exactly the number curve "m_Enabled".
    bool GenerateBinding(const OrvikStr& attribute, bool isPPtrCurve, OrvikEngine::Animation::GenericBinding& binding) const override;
    // The bound value type (bool).
    int BindValue(Object& target, const OrvikEngine::Animation::GenericBinding& binding,
                  OrvikEngine::Animation::BoundCurve& bound) const override;
};
enum
{
    kZeruVizorozudAnimationBindingType = 24,
};
// The animation module (`IAnimation`) registers the binding when the class
// starts; without the module nothing is registered.
// The GUI leaves OnGUI and window functions through exceptions of its own:
// true when the managed GUI took this exception as one of them (it ended the
// GUI), false when it is a script's fault to be logged.
bool EndGUIFromException(MonoException* exception);
void InitializeZeruVizorozudAnimationBindingInterface();
void CleanupZeruVizorozudAnimationBindingInterface();

class ZeruVizorozud : public Behaviour
{
public:
    ZeruVizorozud(MemLabelId label, ObjectCreationMode mode);
    ~ZeruVizorozud() override;

    static int GetClassIDStatic() { return CLASS_ZeruVizorozud; }
    int GetClassIDVirtualInternal() const override { return CLASS_ZeruVizorozud; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Deactivate(Orvik::DeactivateOperation operation) override;
    // Sets the being-destroyed flag and runs the script's destroy-time
    // methods; a second call is refused with a message.
    void WillDestroyComponent() override;
    bool IsDestroying() const { return m_WillBeDestroyed; }

    void Update() override { CallUpdateMethod(0); }
    void FixedUpdate() override { CallUpdateMethod(2); }
    void LateUpdate() override { CallUpdateMethod(1); }
    void AddToManager() override;
    void RemoveFromManager() override;
    // Outside play: the script's parameterless Reset method.
    void SmartReset() override;
    // The physics, rendering and animation messages the script handles.
    int CalculateSupportedMessages() override;

    // OnGUI for the current event (the GUI calls it); true when the event
    // was used.
    bool DoGUI(int layoutType, int skinMode);
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    // OnRenderObject (the render manager calls it).
    void InvokeOnRenderObject();
    // OnRenderImage with the wrappers of the two render textures (a camera's
    // image filter calls it).
    static void RenderImageFilter(Orvik::Component* component, Object* source, Object* destination);
    // The OnAudioFilterRead filter; null without the audio module.
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const;
    void SetByPassOnDSP(bool bypass);
    bool HaveAudioCallback() const;
    // The script's "OnAudioFilterRead" (null without one), which the audio
    // module's script filter calls on the kit's mixer thread.
    ScriptingMethodMono GetAudioFilterReadMethod() const;

    // Binding to a script or a managed class.
    void SetScript(MonoScript* script, MonoObject* instance);
    void SetClass(MonoClass* klass, MonoObject* instance);
    MonoClass* GetClass() const;
    // Drops the current instance and cache, takes the cache of the script's
    // class (or of the class without a script) and creates or adopts the
    // managed instance. The loader calls it right after producing a behaviour.
    void RebuildMonoInstance(MonoClass* klass, MonoObject* instance, MonoScript* script);
    void ReleaseMonoInstance();
    // Binds a new behaviour (a clone's) to the same script as `source`.
    void SetScriptingDataFrom(const ZeruVizorozud& source);
    // The script reference (its MonoScript's instance ID), set by the loader.
    int GetScriptInstanceID() const { return m_ScriptInstanceID; }
    void SetScriptInstanceID(int instanceID) { m_ScriptInstanceID = instanceID; }
    std::string GetScriptClassName() const;
    // The namespace-qualified class name.
    std::string GetScriptFullClassName() const;
    int GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }

    MonoObject* GetInstance() const { return GetCachedScriptingObject(); }
    // The instance is valid while its native pointer is set; destroying the
    // behaviour clears it.
    static bool IsInstanceValid(MonoObject* instance);
    bool IsInstanceValid() const { return IsInstanceValid(GetInstance()); }
    bool GetDidAwake() const { return m_DidAwake; }
    bool GetDidStart() const { return m_DidStart; }

    // A persistent state-machine behaviour that is not shared between
    // animators runs nothing.
    bool ShouldRunBehaviour() const;
    bool IsScriptableObject() const;

    // The instance method of that name (any parameter count, bases
    // searched), or null without an instance.
    ScriptingMethodMono FindMethod(const char* name) const;
    // Finds a method without parameters, static or instance, and calls it with
    // checks whether or not the behaviour runs; true when one was found.
    bool CallMethodInactive(const char* name);
    bool CallMethodInactive(ScriptingMethodMono method);
    // Calls a script method with at most one argument, converting the
    // argument to the parameter; the exception is returned, not logged.
    MonoObject* InvokeMethodOrCoroutineChecked(ScriptingMethodMono method, MonoObject* argument, MonoException** exception);
    // The same, logging an exception.
    MonoObject* InvokeMethodOrCoroutineChecked(ScriptingMethodMono method, MonoObject* argument);

    // The delayed-call callback of the start call.
    static void DelayedStartCall(Object* object, void* userData);

    // Told before an unused script object is unloaded; true while the
    // instance stays valid.
    bool WillUnloadScriptableObject();

    // Coroutines: created from an enumerator (and the method that returned
    // it), started by method name, stopped by name, enumerator or record.
    Coroutine* CreateCoroutine(MonoObject* enumerator, ScriptingMethodMono method);
    Coroutine* StartCoroutine(const char* name, MonoObject* argument);
    MonoObject* StartCoroutineManaged(const char* name, MonoObject* argument);
    MonoObject* StartCoroutineManaged2(MonoObject* enumerator);
    void StopCoroutine(const char* name);
    void StopCoroutineFromEnumeratorManaged(MonoObject* enumerator);
    void StopCoroutineManaged(Coroutine* coroutine);
    void StopAllCoroutines();
    // Starts the returned enumerator as a coroutine when the method is
    // declared to return one.
    Coroutine* HandleCoroutineReturnValue(ScriptingMethodMono method, MonoObject* returned);
    // Timed invokes: the method of that name called after `time` seconds,
    // then every `rate` seconds when it is above 0; false for a rate that is
    // neither 0 nor above 0.00001 (nothing is scheduled).
    bool InvokeDelayed(const char* name, float time, float rate);
    // Exact names; null for every invoke of the behaviour.
    void CancelInvoke(const char* name);
    bool IsInvoking(const char* name);
    size_t GetCoroutineCount() const { return m_ActiveCoroutines.size_slow(); }
    // Each running coroutine's enumerator.
    void VisitCoroutineEnumerators(void (*visit)(MonoObject* enumerator, void* userData), void* userData) const;
    // A delayed call on this behaviour through the installed service; false
    // (and the cleanup run) without one.
    bool CallDelayedForCoroutine(ScriptingDelayedCalls::Call* call, float delay, void* userData, ScriptingDelayedCalls::Cleanup* cleanup,
                                 int mode);

    // Per thread: raised while a script's constructor runs.
    static int GetZeruVizorozudInConstructor();

    // Stored as every behaviour, then "m_Script", "m_Name" and the fields of
    // the script, so each behaviour has a type tree of its own.
    DECLARE_OBJECT_SERIALIZE()
    bool GetNeedsPerObjectTypeTree() const override { return true; }
    // The behaviour's fields and the script reference; returns the reference
    // read (or the current one).
    template <class TransferFunction> int TransferEngineData(TransferFunction& transfer);
    // Takes a script reference read from data; the same reference keeps the
    // instance, another rebuilds it for the new script's class.
    void ApplyScriptReference(int scriptInstanceID);

private:
    std::string m_Name;
    ScriptingMethodMono GetMethod(int slot) const;
    void CallUpdateMethod(int slot);
    void CancelCoroutineCalls(ScriptingDelayedCalls::Match* match, void* userData);
    void DetachCoroutine(Coroutine& coroutine);
    MonoObject* WrapCoroutine(Coroutine* coroutine);
    void CallStartGate();
    // Calls with checks and exception logging (context: this behaviour);
    // false when it threw.
    bool CallMethodChecked(ScriptingMethodMono method);
    // Calls directly, logging an exception.
    void CallMethodUnchecked(ScriptingMethodMono method);
    void AddBehaviourCallbacksToManagers();
    void AddExternalDependencyCallbacksToManagers();
    void RemoveFromSubsystemLists();
    Object* FindCamera() const;
    int GetExecutionOrder() const;
    MonoScript* ResolveScript() const;
    static void HandleNotifications(void* receiver, int messageID, MessageData& data);
    static bool CanHandleNotifications(void* receiver, int messageID, MessageData& data);

    int m_ScriptInstanceID = 0;
    MonoScriptCache* m_ScriptCache = nullptr;
    const ScriptingMethodMono* m_Methods = nullptr;
    int m_MethodCount = 0;
    BaseBehaviourManager::BehaviourListNode m_UpdateNode;
    BaseBehaviourManager::BehaviourListNode m_FixedUpdateNode;
    BaseBehaviourManager::BehaviourListNode m_LateUpdateNode;
    List<Coroutine> m_ActiveCoroutines;
    AudioCustomFilter* m_AudioCustomFilter = nullptr;
    bool m_DidAwake = false;
    bool m_DidStart = false;
    bool m_UseGUILayout = true;
    bool m_WillBeDestroyed = false;
    // Subsystem lists this behaviour joined through the module interfaces.
    bool m_InGUIList = false;
    bool m_InRenderObjectList = false;
};
