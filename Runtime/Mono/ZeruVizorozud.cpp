/*
 * Ties a native component to a managed script object: it builds the object from the script's class
 * and calls the script's methods for engine events, messages, coroutines and timed invokes.
 * RebuildMonoInstance fills the script cache, the method table and the instance; later calls read
 * a slot of that table, where a null entry means the script lacks the method. Awake runs once
 * under m_DidAwake, and Main and Start run once through CallStartGate ahead of the update, GUI and
 * render callbacks. Script code can destroy its own object, so validity is tested again after many
 * managed calls. Delayed work goes through the shared table s_DelayedCalls, which may be null.
 */
#include "Runtime/Mono/ZeruVizorozud.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IGUI.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Depth of the default constructors that RebuildMonoInstance is running on this thread. It is kept
// per thread so that a constructor on one thread is not seen from another.
thread_local int s_ZeruVizorozudInConstructorCounter = 0;
// Null until SetScriptingDelayedCalls sets it, so the users below test it first. Without it no
// timed invoke is queued, and Start comes from the gates in the update, GUI and render calls.
const ScriptingDelayedCalls* s_DelayedCalls = nullptr;
// Owned here. A non-null value also means the binding is already registered, which makes a second
// initialization do nothing.
ZeruVizorozudPropertyBinding* s_AnimationBinding = nullptr;

// The event type of an event the GUI used.
const int kUsedEventType = 12;
const int kCameraClassID = 20;

// The start call: due at once, run in the first of the passes before the
// fixed steps, after a fixed step or after Update that follows.
const int kStartCallMode = 1 | 2 | 4;

// Compares the declared return type by identity: a method declared to return object, or a class
// that implements the interface, does not count, whatever value it returns at run time.
bool ReturnsEnumerator(ScriptingMethodMono method)
{
    MonoType* type = scripting_method_get_returntype(method);
    return type != nullptr && scripting_class_from_type(type) == GetCommonScriptingClasses().iEnumerator;
}

// The reader produced a script component: it takes its script reference and
// the managed class of its script.
void BindProducedScriptComponent(Object& object, int scriptInstanceID, Object* script)
{
    // The reader's object may be of another type, which is left alone.
    ZeruVizorozud* behaviour = dynamic_cast<ZeruVizorozud*>(&object);
    if (behaviour == nullptr)
        return;
    // Stored before the early return below, because AwakeFromLoad needs the ID to bind the script
    // late.
    behaviour->SetScriptInstanceID(scriptInstanceID);
    MonoScript* monoScript = script != nullptr ? dynamic_cast<MonoScript*>(script) : nullptr;
    // A script asset of the same file that is not produced yet is resolved
    // when the behaviour is woken.
    if (monoScript == nullptr && scriptInstanceID != 0)
        return;
    // A script asset read in the same pass may not be woken yet.
    if (monoScript != nullptr && monoScript->GetScriptCache() == nullptr)
        monoScript->RebuildFromAwake();
    // Also reached with an ID of 0: the behaviour then gets the cache entry for a null class
    // instead of staying without a cache.
    behaviour->RebuildMonoInstance(monoScript != nullptr ? monoScript->GetClass() : nullptr, nullptr, monoScript);
}
} // namespace

// Each node carries this behaviour as its data, so a list walk gets back to it, and joining or
// leaving one update list does not touch the other two.
ZeruVizorozud::ZeruVizorozud(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this)
{
}

Object* ZeruVizorozud::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ZeruVizorozud, label)(label, mode);
}

void ZeruVizorozud::RegisterClass()
{
    // The registration below names Behaviour as the parent class, so the parent has to exist
    // first. The test keeps it from being registered twice.
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_ZeruVizorozud, CLASS_Behaviour, "ZeruVizorozud", sizeof(ZeruVizorozud), PRODUCE, false, true);
    // From now on the reader binds the script components it produces.
    PersistentManager::SetProducedScriptComponentCallback(BindProducedScriptComponent);
}

void ZeruVizorozud::InitializeClass()
{
    // One pair of functions serves all messages, since both use the message ID as an offset into
    // the behaviour's method table.
    GameObject::RegisterAllMessagesHandler(CLASS_ZeruVizorozud, HandleNotifications, CanHandleNotifications);
    InitializeZeruVizorozudAnimationBindingInterface();
}

void ZeruVizorozud::CleanupClass()
{
    CleanupZeruVizorozudAnimationBindingInterface();
    PersistentManager::SetProducedScriptComponentCallback(nullptr);
}

float ZeruVizorozudPropertyBinding::GetFloatValue(const OrvikEngine::Animation::BoundCurve& bound) const
{
    return static_cast<const ZeruVizorozud*>(bound.targetObject)->GetEnabled() ? 1.0f : 0.0f;
}

void ZeruVizorozudPropertyBinding::SetFloatValue(const OrvikEngine::Animation::BoundCurve& bound, float value) const
{
    // Values further than 0.001 from zero in either direction enable the behaviour: 0.5 and -1
    // switch it on, 0 and 0.0005 switch it off. A NaN fails both comparisons and switches it off.
    static_cast<ZeruVizorozud*>(bound.targetObject)->SetEnabled(value > 0.001f || value < -0.001f);
}

bool ZeruVizorozudPropertyBinding::GenerateBinding(const OrvikStr& attribute, bool isPPtrCurve,
                                                   OrvikEngine::Animation::GenericBinding&) const
{
    // A float curve on the enabled flag is accepted; an object reference curve is refused even
    // under the same attribute name.
    return !isPPtrCurve && attribute == "m_Enabled";
}

int ZeruVizorozudPropertyBinding::BindValue(Object&, const OrvikEngine::Animation::GenericBinding&,
                                            OrvikEngine::Animation::BoundCurve&) const
{
    return kAnimationBindingBool;
}

void InitializeZeruVizorozudAnimationBindingInterface()
{
    IAnimation* animation = GetIAnimation();
    // Without an animation interface nothing is allocated, so a later call can still register the
    // binding.
    if (animation == nullptr || s_AnimationBinding != nullptr)
        return;
    s_AnimationBinding = ORVIK_NEW(ZeruVizorozudPropertyBinding, kMemAnimation)();
    animation->RegisterIAnimationBinding(CLASS_ZeruVizorozud, kZeruVizorozudAnimationBindingType, s_AnimationBinding);
}

void CleanupZeruVizorozudAnimationBindingInterface()
{
    if (s_AnimationBinding == nullptr)
        return;
    ORVIK_DELETE(s_AnimationBinding, kMemAnimation);
    // Back to null so that the next initialization creates and registers a new binding.
    s_AnimationBinding = nullptr;
}

void RegisterClass_ZeruVizorozud()
{
    RegisterInitializeClassCallback(CLASS_ZeruVizorozud, ZeruVizorozud::RegisterClass, ZeruVizorozud::InitializeClass, nullptr,
                                    ZeruVizorozud::CleanupClass);
}

ZeruVizorozud::~ZeruVizorozud()
{
    // MainThreadCleanup sets the pointer to null when it drops the reference, so the one taken by
    // RebuildMonoInstance is released here just when that has not happened.
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

void SetScriptingDelayedCalls(const ScriptingDelayedCalls* calls)
{
    // The pointer is kept and the table is not copied, so the caller must keep the table alive for
    // as long as it is set.
    s_DelayedCalls = calls;
}

int ZeruVizorozud::GetZeruVizorozudInConstructor()
{
    return s_ZeruVizorozudInConstructorCounter;
}

bool ZeruVizorozud::IsInstanceValid(MonoObject* instance)
{
    // A managed object can outlive the native one, so a non-null reference is not enough: the
    // native pointer stored inside it must still be set.
    return instance != nullptr && Scripting::GetCachedPtrFromScriptingWrapper(instance) != nullptr;
}

ScriptingMethodMono ZeruVizorozud::GetMethod(int slot) const
{
    // A behaviour without a table and a slot past the table's end both give Null, so callers just
    // test IsNull. A negative slot is not caught here and must be ruled out by the caller.
    return m_Methods != nullptr && slot < m_MethodCount ? m_Methods[slot] : ScriptingMethodMono::Null();
}

MonoClass* ZeruVizorozud::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr;
}

int ZeruVizorozud::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptType() : kScriptTypeNotInitialized;
}

// A state machine behaviour stored as an asset does not run unless it is shared between animators;
// a copy that is not persistent does. Without a cache the answer is true, so callers test for an
// instance as well.
bool ZeruVizorozud::ShouldRunBehaviour() const
{
    if (m_ScriptCache == nullptr || !m_ScriptCache->IsStateMachineBehaviour())
        return true;
    return m_ScriptCache->IsSharedBetweenAnimators() || !IsPersistent();
}

bool ZeruVizorozud::IsScriptableObject() const
{
    const int type = GetScriptType();
    return type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived;
}

MonoScript* ZeruVizorozud::ResolveScript() const
{
    if (m_ScriptInstanceID == 0)
        return nullptr;
    // The ID may name an object that is not a script, which gives null just like a missing one.
    return dynamic_pptr_cast<MonoScript*>(PPtr<MonoScript>(m_ScriptInstanceID));
}

int ZeruVizorozud::GetExecutionOrder() const
{
    const MonoScript* script = ResolveScript();
    // A behaviour whose script does not resolve takes its place in the update lists at order 0.
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

std::string ZeruVizorozud::GetScriptClassName() const
{
    // The script asset is asked first and the bound class is the fallback. With neither, the
    // result is an empty string, so error texts can be built in that state too.
    if (m_ScriptInstanceID != 0)
    {
        const MonoScript* script = dynamic_cast<MonoScript*>(Object::IDToPointer(m_ScriptInstanceID));
        if (script != nullptr)
            return script->GetScriptClassName();
    }
    MonoClass* klass = GetClass();
    return klass != nullptr ? scripting_class_get_name(klass) : std::string();
}

std::string ZeruVizorozud::GetScriptFullClassName() const
{
    if (m_ScriptInstanceID != 0)
    {
        const MonoScript* script = dynamic_cast<MonoScript*>(Object::IDToPointer(m_ScriptInstanceID));
        if (script != nullptr)
            return script->GetScriptFullClassName();
    }
    MonoClass* klass = GetClass();
    if (klass == nullptr)
        return std::string();
    const std::string nameSpace = scripting_class_get_namespace(klass);
    // The dot is added just for a class inside a namespace: "Game" and "Player" give
    // "Game.Player", while an empty namespace gives "Player".
    return nameSpace.empty() ? std::string(scripting_class_get_name(klass)) : nameSpace + "." + scripting_class_get_name(klass);
}

void ZeruVizorozud::ReleaseMonoInstance()
{
    if (GetCachedScriptingObject() != nullptr)
        SetCachedScriptingObject(nullptr);
    // The table points into storage owned by the script cache, so it is dropped before the
    // reference that keeps that storage alive.
    m_Methods = nullptr;
    m_MethodCount = 0;
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

// Drops the old binding, then sets cache, method table and instance in that order. With a script
// given, its own class is used and klass is ignored. An invalid script type leaves a cache without
// table or instance; a failed creation leaves cache and table without an instance. Callers
// therefore have to test GetInstance afterwards.
void ZeruVizorozud::RebuildMonoInstance(MonoClass* klass, MonoObject* instance, MonoScript* script)
{
    ReleaseMonoInstance();
    if (script != nullptr)
        m_ScriptCache =
            FindOrCreateMonoScriptCache(script->GetClass(), script->IsEditorScript() ? kScriptCacheEditor : kScriptCacheRuntime, this);
    else
        m_ScriptCache = FindOrCreateMonoScriptCache(klass, kScriptCacheComponent, this);
    // This reference is given back by ReleaseMonoInstance, MainThreadCleanup or the destructor,
    // whichever comes first.
    m_ScriptCache->Retain();

    const int type = m_ScriptCache->GetScriptType();
    if (!IsValidScriptType(type))
    {
        if (IsWorldPlaying())
        {
            const std::string text =
                FormatScriptTypeError(type, script != nullptr ? script->GetScriptFullClassName() : GetScriptFullClassName());
            DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, kScriptingWarning, GetInstanceID());
        }
        // The cache stays set, so AwakeFromLoad does not try to bind again, and with no table the
        // slot lookups give Null.
        return;
    }
    // A raw pointer into the cache's method list: it holds as long as the cache is retained and
    // the list is not resized.
    m_Methods = m_ScriptCache->GetMethods().data();
    m_MethodCount = static_cast<int>(m_ScriptCache->GetMethods().size());
    MonoClass* scriptClass = m_ScriptCache->GetClass();
    // The caller made this object itself, so no constructor is run here; the managed and the
    // native object are just linked to each other.
    if (instance != nullptr)
    {
        if (GetCachedScriptingObject() == nullptr)
        {
            Scripting::SetInstanceIDOnScriptingWrapper(instance, GetInstanceID());
            Scripting::SetCachedPtrOnScriptingWrapper(instance, this);
            SetCachedScriptingObject(instance);
        }
        return;
    }
    MonoObject* created = scripting_object_new(scriptClass);
    if (created == nullptr)
    {
        if (IsWorldPlaying())
        {
            const std::string text = "The script behaviour '" + GetScriptFullClassName() + "' could not be instantiated!";
            DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, kScriptingWarning, GetInstanceID());
        }
        return;
    }
    // The links are set before the constructor runs, so that script code in the constructor
    // already finds its native object and instance ID.
    Scripting::SetInstanceIDOnScriptingWrapper(created, GetInstanceID());
    Scripting::SetCachedPtrOnScriptingWrapper(created, this);
    SetCachedScriptingObject(created);
    MonoException* exception = nullptr;
    // The old value is put back instead of counting down. If a constructor builds another
    // behaviour, the counter goes 0, 1, 2 and returns to 1 and then 0.
    const int previous = s_ZeruVizorozudInConstructorCounter++;
    scripting_object_invoke_default_constructor(created, &exception);
    s_ZeruVizorozudInConstructorCounter = previous;
    // An exception in the constructor is logged and the instance stays bound.
    if (exception != nullptr)
        Scripting::LogException(exception, GetInstanceID());
}

void ZeruVizorozud::SetScript(MonoScript* script, MonoObject* instance)
{
    const int id = script != nullptr ? script->GetInstanceID() : 0;
    // Setting the script that is already set keeps the current binding, even when an instance is
    // passed. A null script counts as ID 0.
    if (id == m_ScriptInstanceID)
    {
        if (GetClass() == nullptr && IsWorldPlaying())
            DebugStringToFile("The referenced script on this Behaviour is missing!", 0, __FILE__, __LINE__, kScriptingWarning,
                              GetInstanceID());
        return;
    }
    m_ScriptInstanceID = id;
    // The behaviour leaves the managers while the old method table is still in place, because
    // RemoveFromManager reads its slots to find what to undo. It joins again afterwards with the
    // callbacks of the new script.
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    RebuildMonoInstance(script != nullptr ? script->GetClass() : nullptr, instance, script);
    if (wasAdded)
        AddToManager();
}

void ZeruVizorozud::SetClass(MonoClass* klass, MonoObject* instance)
{
    if (klass == nullptr)
    {
        if (GetClass() == nullptr && IsWorldPlaying())
            DebugStringToFile("The referenced script on this Behaviour is missing!", 0, __FILE__, __LINE__, kScriptingWarning,
                              GetInstanceID());
        return;
    }
    // A script asset is preferred over the bare class, since it brings the instance ID from which
    // the execution order and the script name are read.
    MonoScript* script = GetMonoScriptManager().FindRuntimeScript(klass);
    if (script != nullptr)
    {
        if (IsValidScriptType(script->GetScriptType()) && script->GetClass() != nullptr)
        {
            SetScript(script, instance);
            return;
        }
        // Both errors report a script asset that cannot be used, one because of its type and one
        // because it has no class. The build below still goes ahead with the bare class.
        const std::string name = scripting_class_get_name(klass);
        if (script->GetClass() != nullptr)
            DebugStringToFile(
                std::string("Instance of " + name + " couldn't be created. The the script class needs to derive from ScriptableObject.")
                    .c_str(),
                0, __FILE__, __LINE__, kError, GetInstanceID());
        else
            DebugStringToFile(
                std::string("Instance of " + name + " couldn't be created. All script needs to successfully compile first!").c_str(), 0,
                __FILE__, __LINE__, kError, GetInstanceID());
    }
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    RebuildMonoInstance(klass, instance, nullptr);
    if (wasAdded)
        AddToManager();
}

void ZeruVizorozud::SetScriptingDataFrom(const ZeruVizorozud& source)
{
    // A null instance is passed on, so this behaviour gets a managed object of its own and does
    // not share the one of the source.
    if (MonoScript* script = source.ResolveScript())
        SetScript(script, nullptr);
    else
    {
        // The ID is kept although it resolves to nothing now: as long as no cache is bound,
        // AwakeFromLoad tries it again.
        m_ScriptInstanceID = source.m_ScriptInstanceID;
        if (MonoClass* klass = source.GetClass())
            SetClass(klass, nullptr);
    }
}

// Gives false both when the invocation check refuses the method and when the method throws.
// AwakeFromLoad and AddToManager use this to disable a behaviour whose Awake failed.
bool ZeruVizorozud::CallMethodChecked(ScriptingMethodMono method)
{
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.logContext = GetInstanceID();
    invocation.logException = true;
    MonoException* exception = nullptr;
    if (!invocation.Check())
        return false;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

// Skips the invocation check and passes no arguments, so the slot must be non-null and its method
// must take no parameters. An exception is logged here and does not reach the caller.
void ZeruVizorozud::CallMethodUnchecked(ScriptingMethodMono method)
{
    MonoException* exception = nullptr;
    scripting_method_invoke(method, GetInstance(), nullptr, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, GetInstanceID());
}

void ZeruVizorozud::CallStartGate()
{
    if (m_DidStart)
        return;
    // Set before the calls: if Main or Start leads back into an update or GUI call of this
    // behaviour, the gate returns at once and nothing is started twice.
    m_DidStart = true;
    const ScriptingMethodMono main = GetMethod(kCoroutineMain);
    if (!main.IsNull())
        InvokeMethodOrCoroutineChecked(main, nullptr);
    // Looked up after Main has run, because Main may have destroyed the object or changed the
    // script. Either method may be a coroutine, which the call then starts.
    const ScriptingMethodMono start = GetMethod(kCoroutineStart);
    if (!start.IsNull() && IsInstanceValid())
        InvokeMethodOrCoroutineChecked(start, nullptr);
}

void ZeruVizorozud::DelayedStartCall(Object* object, void*)
{
    ZeruVizorozud* behaviour = dynamic_cast<ZeruVizorozud*>(object);
    // This call and the gates in the other callbacks may come in any order; the first one starts
    // the script and the rest find m_DidStart set.
    if (behaviour != nullptr && behaviour->GetInstance() != nullptr)
        behaviour->CallStartGate();
}

void ZeruVizorozud::CallUpdateMethod(int slot)
{
    if (!ShouldRunBehaviour() || GetInstance() == nullptr)
        return;
    // Start runs first and may destroy the object, change the script or deactivate the game
    // object, so the slot, the validity and the active state are read after it.
    CallStartGate();
    const ScriptingMethodMono method = GetMethod(slot);
    if (!IsInstanceValid() || method.IsNull())
        return;
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    CallMethodUnchecked(method);
}

// An enabled behaviour on an active object leaves its first Awake to AddToManager. The rest of
// this method awakes what does not go that way: disabled components on active objects, scriptable
// objects and state machine behaviours.
void ZeruVizorozud::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Bound late: the script asset was not there when the reader produced
    // this behaviour.
    if (m_ScriptCache == nullptr && m_ScriptInstanceID != 0)
    {
        MonoScript* script = ResolveScript();
        if (script != nullptr && script->GetScriptCache() == nullptr)
            script->RebuildFromAwake();
        RebuildMonoInstance(script != nullptr ? script->GetClass() : nullptr, nullptr, script);
    }
    GameObject* go = GetGameObjectPtr();
    // Which messages the object handles depends on the method table, which may have been rebuilt
    // just above.
    if (go != nullptr)
        go->SetSupportedMessagesDirty();
    if (GetInstance() == nullptr)
    {
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    const bool runs = ShouldRunBehaviour();
    const bool active = go != nullptr && go->IsActive();
    // Done before the enabled test, so a disabled behaviour on an active object is told about
    // animated properties too.
    if ((mode & kAwakeAnimated) != 0 && active && runs && !GetMethod(kDidApplyAnimationProperties).IsNull())
        CallMethodUnchecked(GetMethod(kDidApplyAnimationProperties));
    if (runs && GetEnabled() && active)
    {
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    // The enabled case has returned above, so this is an active object with a disabled behaviour:
    // it gets its Awake but not the kAddToManager call.
    const bool conditionA = runs && !m_DidAwake && active;
    const bool stateMachine = m_ScriptCache->IsStateMachineBehaviour();
    // These kinds need no game object, so the active state plays no part. A state machine
    // behaviour repeats the rule of ShouldRunBehaviour.
    const bool conditionB =
        !m_DidAwake && (stateMachine ? (m_ScriptCache->IsSharedBetweenAnimators() || !IsPersistent()) : IsScriptableObject());
    if (!conditionA && !conditionB)
    {
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    // Shared with AddToManager, and set before the call so that enabling the behaviour from inside
    // Awake does not run Awake again.
    m_DidAwake = true;
    if (!GetMethod(kAwake).IsNull() && !CallMethodChecked(GetMethod(kAwake)))
        SetEnabled(false);
    if (!IsInstanceValid())
        return;
    // Components get this call from AddToManager; these objects get it here, right after Awake.
    if (conditionB && !GetMethod(kAddToManager).IsNull())
    {
        CallMethodChecked(GetMethod(kAddToManager));
        if (!IsInstanceValid())
            return;
    }
    Behaviour::AwakeFromLoad(mode);
}

// A list is joined just when the script has the method for it, so a script without an update
// method adds nothing to that pass.
void ZeruVizorozud::AddBehaviourCallbacksToManagers()
{
    const int order = GetExecutionOrder();
    if (!GetMethod(kUpdate).IsNull())
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (!GetMethod(kFixedUpdate).IsNull())
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (!GetMethod(kLateUpdate).IsNull())
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    IRenderManager* renderManager = GetIRenderManager();
    if (!GetMethod(kRenderObject).IsNull() && renderManager != nullptr)
    {
        renderManager->AddOnRenderObject(*this);
        // The membership is remembered in a flag, so that leaving the list does not depend on the
        // method table, which may be gone or replaced by then.
        m_InRenderObjectList = true;
    }
    IGUI* gui = GetIGUI();
    if (!GetMethod(kGUI).IsNull() && gui != nullptr)
    {
        gui->AddGUIScript(*this);
        m_InGUIList = true;
    }
}

void ZeruVizorozud::RemoveFromSubsystemLists()
{
    IRenderManager* renderManager = GetIRenderManager();
    if (m_InRenderObjectList && renderManager != nullptr)
        renderManager->RemoveOnRenderObject(*this);
    IGUI* gui = GetIGUI();
    if (m_InGUIList && gui != nullptr)
        gui->RemoveGUIScript(*this);
    // Cleared even when an interface is missing, so a later removal does not go by an old
    // membership.
    m_InRenderObjectList = false;
    m_InGUIList = false;
}

// Gives the first camera component on the behaviour's own game object, found by class ID. Null
// means there is no camera to attach an image filter to.
Object* ZeruVizorozud::FindCamera() const
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        if (go->GetComponentClassIDAtIndex(i) == kCameraClassID)
            return go->GetComponentPtrAtIndex(i);
    }
    return nullptr;
}

void ZeruVizorozud::AddExternalDependencyCallbacksToManagers()
{
    IRenderManager* renderManager = GetIRenderManager();
    const ScriptingMethodMono renderImage = GetMethod(kRenderImageFilter);
    if (!renderImage.IsNull() && renderManager != nullptr)
    {
        if (Object* camera = FindCamera())
        {
            const CommonScriptingClasses& common = GetCommonScriptingClasses();
            // The attribute classes may be missing from the common classes; the filter is then
            // registered with the flag off.
            const bool toLDR = common.imageEffectTransformsToLDR != nullptr &&
                               scripting_method_has_attribute(renderImage, common.imageEffectTransformsToLDR);
            const bool opaque =
                common.imageEffectOpaque != nullptr && scripting_method_has_attribute(renderImage, common.imageEffectOpaque);
            renderManager->AddImageFilter(*camera, *this, toLDR, opaque);
        }
    }
    // For a script with an audio callback this creates the filter on the first pass, and on later
    // passes it lifts the bypass that RemoveFromManager set.
    SetByPassOnDSP(false);
}

// Runs the script's Reset while the world is not playing. It is found by name among the methods
// without parameters and not through the slot table; a script without one is left as it is.
void ZeruVizorozud::SmartReset()
{
    if (GetInstance() == nullptr || IsWorldPlaying())
        return;
    const ScriptingMethodMono reset =
        Scripting::GetMethodWithSearchOptions(GetClass(), "Reset", ScriptingMethodFiltering::kMethodsWithoutParametersOnly);
    if (!reset.IsNull())
        CallMethodChecked(reset);
}

int ZeruVizorozud::CalculateSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    // A negative message ID would point in front of the message slots, so it counts as not
    // handled.
    auto handles = [this](const MessageIdentifier& message)
    { return message.messageID >= 0 && !GetMethod(kMessageMethodsStart + message.messageID).IsNull(); };
    // Several messages can share a bit: a script that has just the exit contact and the animator
    // move methods gives 2 | 64 = 66, the same as with the enter contact method added.
    int mask = 0;
    if (handles(kEnterContact) || handles(kExitContact))
        mask |= 2;
    if (handles(kStayContact))
        mask |= 1;
    if (handles(kOnWillRenderObject))
        mask |= 16;
    if (handles(kAnimatorMove))
        mask |= 64;
    if (handles(kAnimatorIK))
        mask |= 128;
    if (handles(kCollisionEnter2D) || handles(kCollisionExit2D) || handles(kCollisionStay2D))
        mask |= 256;
    return mask;
}

namespace
{
// GUIUtility.BeginGUI and EndGUI around every OnGUI call, called through
// the runtime's direct entry points (a call of a C function, where a
// reflective invoke looks the method's wrapper up every time). Made again
// when the methods or the domain change (an assembly reload). Main thread.
struct GUICallThunks
{
    MonoMethod* beginMethod = nullptr;
    MonoMethod* endMethod = nullptr;
    MonoDomain* domain = nullptr;
    // An unmanaged thunk takes the managed parameters followed by a pointer that receives the
    // exception, so this signature has to match the managed method exactly.
    void (*begin)(int32_t skinMode, int32_t instanceID, int32_t layoutType, MonoException** exception) = nullptr;
    void (*end)(int32_t layoutType, MonoException** exception) = nullptr;
};

GUICallThunks& GetGUICallThunks(const CommonScriptingClasses& common)
{
    static GUICallThunks s_Thunks;
    MonoMethod* begin = common.guiUtility_BeginGUI.IsNull() ? nullptr : common.guiUtility_BeginGUI.method;
    MonoMethod* end = common.guiUtility_EndGUI.IsNull() ? nullptr : common.guiUtility_EndGUI.method;
    MonoDomain* domain = mono::domain_get();
    // The domain is compared as well as the methods, because a new domain may place a method at an
    // address used before. A missing method gives a null thunk, which DoGUI skips.
    if (s_Thunks.beginMethod != begin || s_Thunks.endMethod != end || s_Thunks.domain != domain)
    {
        s_Thunks.beginMethod = begin;
        s_Thunks.endMethod = end;
        s_Thunks.domain = domain;
        s_Thunks.begin = begin != nullptr ? reinterpret_cast<decltype(s_Thunks.begin)>(mono::method_get_unmanaged_thunk(begin)) : nullptr;
        s_Thunks.end = end != nullptr ? reinterpret_cast<decltype(s_Thunks.end)>(mono::method_get_unmanaged_thunk(end)) : nullptr;
    }
    return s_Thunks;
}
} // namespace

// Asks the managed GUIUtility whether it deals with the exception itself. A missing method, an
// exception during the call or a null result all give false, and DoGUI then logs the original
// exception.
bool EndGUIFromException(MonoException* exception)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* guiUtility =
        manager != nullptr ? manager->GetMonoClassWithAssemblyName("GUIUtility", "OrvikEngine", "OrvikEngine.dll") : nullptr;
    const ScriptingMethodMono endFromException =
        guiUtility != nullptr ? scripting_class_get_method_from_name(guiUtility, "EndGUIFromException", 1) : ScriptingMethodMono::Null();
    if (endFromException.IsNull())
        return false;
    void* arguments[1] = {exception};
    MonoException* inner = nullptr;
    MonoObject* result = scripting_method_invoke(endFromException, nullptr, arguments, &inner);
    // The result is a boxed bool, so it is unboxed and read as one byte.
    return inner == nullptr && result != nullptr && *static_cast<uint8_t*>(scripting_object_unbox(result)) != 0;
}

// Gives true when the script used the current event. BeginOnGUI is matched by one EndOnGUI on both
// ways out, with and without an exception.
bool ZeruVizorozud::DoGUI(int layoutType, int skinMode)
{
    const ScriptingMethodMono onGUI = GetMethod(kGUI);
    if (GetInstance() == nullptr || onGUI.IsNull())
        return false;
    // Start runs before BeginOnGUI, so the return that follows when Start destroys the object
    // leaves no GUI call open.
    CallStartGate();
    if (!IsInstanceValid())
        return false;
    IGUI* gui = GetIGUI();
    if (gui != nullptr)
        gui->BeginOnGUI(*this);
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // Takes exceptions from the begin and end calls, which are dropped; those from OnGUI itself
    // are handled below.
    MonoException* ignored = nullptr;
    GUICallThunks& thunks = GetGUICallThunks(common);
    if (thunks.begin != nullptr)
        thunks.begin(skinMode, GetInstanceID(), layoutType, &ignored);
    MonoException* exception = nullptr;
    scripting_method_invoke(onGUI, GetInstance(), nullptr, &exception);
    if (exception != nullptr)
    {
        // Takes the place of the normal end thunk, which is not called on this path, and comes
        // before EndOnGUI as the normal end does.
        const bool handled = EndGUIFromException(exception);
        if (gui != nullptr)
            gui->EndOnGUI(*this, true);
        if (!handled)
            Scripting::LogException(exception, GetInstanceID());
        return false;
    }
    if (thunks.end != nullptr)
        thunks.end(layoutType, &ignored);
    if (gui != nullptr)
        gui->EndOnGUI(*this, false);
    return gui != nullptr && gui->GetCurrentEventType() == kUsedEventType;
}

void ZeruVizorozud::InvokeOnRenderObject()
{
    if (GetInstance() == nullptr)
        return;
    // Start may destroy or deactivate the object, so the method, the instance and the active state
    // are looked at after it.
    CallStartGate();
    const ScriptingMethodMono method = GetMethod(kRenderObject);
    GameObject* go = GetGameObjectPtr();
    if (!method.IsNull() && IsInstanceValid() && go != nullptr && go->IsActive())
        CallMethodUnchecked(method);
}

void ZeruVizorozud::RenderImageFilter(Orvik::Component* component, Object* source, Object* destination)
{
    ZeruVizorozud* behaviour = dynamic_cast<ZeruVizorozud*>(component);
    if (behaviour == nullptr || !behaviour->ShouldRunBehaviour() || behaviour->GetInstance() == nullptr)
        return;
    behaviour->CallStartGate();
    const ScriptingMethodMono method = behaviour->GetMethod(kRenderImageFilter);
    if (method.IsNull() || !behaviour->IsInstanceValid())
        return;
    // Both parameters are reference types, so the wrappers themselves are passed and not pointers
    // to them.
    void* arguments[2] = {Scripting::ScriptingWrapperFor(source), Scripting::ScriptingWrapperFor(destination)};
    MonoException* exception = nullptr;
    scripting_method_invoke(method, behaviour->GetInstance(), arguments, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, behaviour->GetInstanceID());
}

bool ZeruVizorozud::HaveAudioCallback() const
{
    return !GetMethod(kAudioFilterRead).IsNull();
}

ScriptingMethodMono ZeruVizorozud::GetAudioFilterReadMethod() const
{
    return GetMethod(kAudioFilterRead);
}

FMOD::DSP* ZeruVizorozud::GetOrCreateDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    // Making a filter needs an audio callback and an active object, but an existing filter is used
    // in any state. That lets RemoveFromManager bypass it on an object that is already inactive.
    if (m_AudioCustomFilter == nullptr)
    {
        GameObject* go = GetGameObjectPtr();
        if (!HaveAudioCallback() || go == nullptr || !go->IsActive())
            return nullptr;
        m_AudioCustomFilter = audio->CreateAudioCustomFilter(this);
        if (m_AudioCustomFilter == nullptr)
            return nullptr;
    }
    return audio->GetOrCreateDSPFromCustomFilter(m_AudioCustomFilter);
}

// Unlike GetOrCreateDSP, this does not create the filter, so it suits a caller that just wants to
// look.
FMOD::DSP* ZeruVizorozud::GetDSP() const
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr || m_AudioCustomFilter == nullptr)
        return nullptr;
    return audio->GetDSPFromAudioCustomFilter(m_AudioCustomFilter);
}

// May create the filter through GetOrCreateDSP. Without an audio callback and an existing filter
// there is no DSP, and nothing happens.
void ZeruVizorozud::SetByPassOnDSP(bool bypass)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return;
    if (FMOD::DSP* dsp = GetOrCreateDSP())
        audio->SetBypassOnDSP(dsp, bypass);
}

// Awake and the kAddToManager method run inside this call, in that order, while Start is just
// queued. Either one may destroy or disable the behaviour, which ends the sequence.
void ZeruVizorozud::AddToManager()
{
    if (GetInstance() == nullptr || !ShouldRunBehaviour())
        return;
    const bool hasStart = !GetMethod(kCoroutineStart).IsNull() || !GetMethod(kCoroutineMain).IsNull();
    // The m_DidStart test keeps a behaviour that is enabled again from queueing a second Start.
    if (hasStart && !m_DidStart && s_DelayedCalls != nullptr)
        s_DelayedCalls->callDelayed(DelayedStartCall, *this, -10.0f, nullptr, 0.0f, nullptr, kStartCallMode);
    AddBehaviourCallbacksToManagers();
    if (!m_DidAwake)
    {
        m_DidAwake = true;
        if (!GetMethod(kAwake).IsNull() && !CallMethodChecked(GetMethod(kAwake)))
            SetEnabled(false);
        // Awake may have failed or switched the behaviour off, and the kAddToManager method must
        // not follow then.
        if (!IsInstanceValid() || !GetEnabled())
            return;
    }
    // The active state is read after Awake, which may have deactivated the game object.
    GameObject* go = GetGameObjectPtr();
    if (!GetMethod(kAddToManager).IsNull() && go != nullptr && go->IsActive())
    {
        CallMethodUnchecked(GetMethod(kAddToManager));
        if (!IsInstanceValid() || !GetEnabled())
            return;
    }
    AddExternalDependencyCallbacksToManagers();
}

// Leaves the lists before any script code runs, so that a script which destroys the object in its
// callback is not left in one of them. This part needs no valid instance.
void ZeruVizorozud::RemoveFromManager()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    RemoveFromSubsystemLists();
    IRenderManager* renderManager = GetIRenderManager();
    // Image filters have no membership flag, so the slot table and the camera are used to find
    // what AddExternalDependencyCallbacksToManagers registered.
    if (GetInstance() != nullptr && !GetMethod(kRenderImageFilter).IsNull() && renderManager != nullptr)
    {
        if (Object* camera = FindCamera())
            renderManager->RemoveImageFilter(*camera, *this);
    }
    if (!ShouldRunBehaviour() || !IsInstanceValid())
        return;
    // A behaviour that was not awoken gets no removal callback either.
    if (!GetMethod(kRemoveFromManager).IsNull() && m_DidAwake)
    {
        CallMethodChecked(GetMethod(kRemoveFromManager));
        if (!IsInstanceValid())
            return;
    }
    if (!GetMethod(kRemoveFromManagerInternal).IsNull() && m_DidAwake)
    {
        CallMethodChecked(GetMethod(kRemoveFromManagerInternal));
        if (!IsInstanceValid())
            return;
    }
    const bool hasStart = !GetMethod(kCoroutineStart).IsNull() || !GetMethod(kCoroutineMain).IsNull();
    // A behaviour removed before its Start does not start while it is out. m_DidStart is still
    // false then, so AddToManager queues the call again.
    if (hasStart && s_DelayedCalls != nullptr)
        s_DelayedCalls->cancel(*this, DelayedStartCall, nullptr, nullptr);
    if (IsInstanceValid())
        SetByPassOnDSP(true);
}

void ZeruVizorozud::Deactivate(Orvik::DeactivateOperation operation)
{
    // Deactivation ends the coroutines; RemoveFromManager on its own leaves them running.
    StopAllCoroutines();
    Behaviour::Deactivate(operation);
}

void ZeruVizorozud::WillDestroyComponent()
{
    if (m_WillBeDestroyed)
    {
        DebugStringToFile(
            std::string("DestroyImmediate should not be called on the same game object when destroying a ZeruVizorozud").c_str(), 0,
            __FILE__, __LINE__, kError, GetInstanceID());
        return;
    }
    // Set before the script callbacks below, so that a script destroying the object again from one
    // of them ends in the error above and not in a second round.
    m_WillBeDestroyed = true;
    if (GetInstance() == nullptr || !m_DidAwake)
        return;
    // Components get these two calls from RemoveFromManager. Scriptable objects get them here,
    // just before the kOnDestroy method.
    if (IsScriptableObject())
    {
        if (!GetMethod(kRemoveFromManager).IsNull())
        {
            CallMethodChecked(GetMethod(kRemoveFromManager));
            if (!IsInstanceValid())
                return;
        }
        if (!GetMethod(kRemoveFromManagerInternal).IsNull())
        {
            CallMethodChecked(GetMethod(kRemoveFromManagerInternal));
            if (!IsInstanceValid())
                return;
        }
    }
    else if (!IsInstanceValid())
        return;
    if (!GetMethod(kOnDestroy).IsNull())
        CallMethodChecked(GetMethod(kOnDestroy));
}

// Makes the removal calls for objects that have no component life cycle. True means that there was
// nothing to call or that the instance is still valid after the calls.
bool ZeruVizorozud::WillUnloadScriptableObject()
{
    if (m_ScriptInstanceID == 0 || ResolveScript() == nullptr || GetInstance() == nullptr)
        return true;
    const bool shouldRun =
        m_ScriptCache != nullptr && (m_ScriptCache->IsStateMachineBehaviour() ? ShouldRunBehaviour() : IsScriptableObject());
    if (shouldRun)
    {
        if (!GetMethod(kRemoveFromManager).IsNull())
            CallMethodChecked(GetMethod(kRemoveFromManager));
        if (IsInstanceValid() && !GetMethod(kRemoveFromManagerInternal).IsNull())
            CallMethodChecked(GetMethod(kRemoveFromManagerInternal));
    }
    return IsInstanceValid();
}

void ZeruVizorozud::MainThreadCleanup()
{
    // Comes first, because cancelling and detaching need the behaviour and its coroutine list
    // intact.
    StopAllCoroutines();
    // The nodes are members of this object, so a list that still held one would point into freed
    // memory.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    RemoveFromSubsystemLists();
    if (m_AudioCustomFilter != nullptr)
    {
        if (IAudio* audio = GetIAudio())
            audio->DeleteAudioCustomFilter(m_AudioCustomFilter);
        m_AudioCustomFilter = nullptr;
    }
    m_Methods = nullptr;
    m_MethodCount = 0;
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
    Behaviour::MainThreadCleanup();
}

ScriptingMethodMono ZeruVizorozud::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr)
        return ScriptingMethodMono::Null();
    // Parameters are allowed here, since StartCoroutine may pass an argument to the method it
    // looks up.
    return Scripting::GetMethodWithSearchOptions(GetClass(), name, ScriptingMethodFiltering::kInstanceMethodsOnly);
}

// True means that a method without parameters was found and called, even if it threw. The active
// state is not tested, so timed invokes reach inactive objects too.
bool ZeruVizorozud::CallMethodInactive(const char* name)
{
    if (GetInstance() == nullptr)
        return false;
    const ScriptingMethodMono method =
        Scripting::GetMethodWithSearchOptions(GetClass(), name, ScriptingMethodFiltering::kMethodsWithoutParametersOnly);
    if (method.IsNull())
        return false;
    CallMethodChecked(method);
    return true;
}

bool ZeruVizorozud::CallMethodInactive(ScriptingMethodMono method)
{
    // Unlike the overload by name, this gives false when the method throws.
    return CallMethodChecked(method);
}

MonoObject* ZeruVizorozud::InvokeMethodOrCoroutineChecked(ScriptingMethodMono method, MonoObject* argument, MonoException** exception)
{
    *exception = nullptr;
    const int count = scripting_method_get_argument_count(method);
    // A method without parameters is called even when an argument was given; the argument is
    // dropped.
    if (count == 0)
        return scripting_method_invoke(method, GetInstance(), nullptr, exception);
    char text[512];
    const std::string className = GetScriptClassName();
    const char* methodName = scripting_method_get_name(method);
    // One argument at most can be passed, and null is treated as none. A method with two
    // parameters called with one argument reports "with 1 parameter but the function requires 2".
    if (count > 1 || argument == nullptr)
    {
        snprintf(text, sizeof(text), "Failed to call function %s of class %s\nCalling function %s with %s but the function requires %d.",
                 methodName, className.c_str(), methodName, argument == nullptr ? "no parameters" : "1 parameter", count);
        DebugStringToFile(std::string(text).c_str(), 0, __FILE__, __LINE__, kError, GetInstanceID());
        return nullptr;
    }
    // One parameter: the argument is converted by the parameter's element
    // type; when no conversion exists the managed reflection call does it.
    MonoType* parameterType = scripting_method_get_nth_argumenttype(method, 0);
    MonoClass* parameter = scripting_class_from_type(parameterType);
    MonoClass* argumentClass = scripting_object_get_class(argument);
    const int parameterCode = scripting_type_get_type(parameterType);
    const int argumentCode = scripting_type_get_type(scripting_class_get_type(argumentClass));
    // Value types are passed as a pointer to their data, reference types as the object itself.
    // Null at the end means that no direct conversion was found.
    void* value = nullptr;
    // Declared out here because value may point to one of them until the invoke below is done.
    double asDouble = 0;
    float asFloat = 0;
    int32_t asInt = 0;
    if (parameterCode >= MONO_TYPE_BOOLEAN && parameterCode <= MONO_TYPE_R8)
    {
        if (parameterCode == argumentCode)
            value = scripting_object_unbox(argument);
        else if (argumentCode == MONO_TYPE_R4 || argumentCode == MONO_TYPE_R8 || argumentCode == MONO_TYPE_I4)
        {
            const void* raw = scripting_object_unbox(argument);
            // A double holds each int32 and each float exactly, so this step in between loses
            // nothing: an int 7 for a float parameter arrives as 7.0.
            const double source = argumentCode == MONO_TYPE_R4   ? *static_cast<const float*>(raw)
                                  : argumentCode == MONO_TYPE_R8 ? *static_cast<const double*>(raw)
                                                                 : *static_cast<const int32_t*>(raw);
            if (parameterCode == MONO_TYPE_R8 && argumentCode != MONO_TYPE_R8)
            {
                asDouble = source;
                value = &asDouble;
            }
            else if (parameterCode == MONO_TYPE_R4 && argumentCode != MONO_TYPE_R4)
            {
                asFloat = static_cast<float>(source);
                value = &asFloat;
            }
            else if (parameterCode == MONO_TYPE_I4 && argumentCode != MONO_TYPE_I4)
            {
                // Toward zero: 2.9 arrives as 2, -2.9 as -2.
                asInt = static_cast<int32_t>(source);
                value = &asInt;
            }
        }
    }
    else if (parameterCode == MONO_TYPE_STRING)
        value = argumentCode == MONO_TYPE_STRING ? argument : nullptr;
    else if (parameterCode == MONO_TYPE_VALUETYPE)
        value = argumentClass == parameter ? scripting_object_unbox(argument) : nullptr;
    else if (parameterCode == MONO_TYPE_CLASS)
        value = parameter != nullptr && (argumentClass == parameter || scripting_class_is_subclass_of(argumentClass, parameter)) ? argument
                                                                                                                                 : nullptr;
    else if (parameterCode == MONO_TYPE_OBJECT)
        value = argument;
    if (value != nullptr)
    {
        void* arguments[1] = {value};
        return scripting_method_invoke(method, GetInstance(), arguments, exception);
    }
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // The managed helper gets the instance, the method name and the untouched argument. An int
    // given for a bool parameter comes this way, for instance.
    void* arguments[3] = {GetInstance(), scripting_string_new(methodName), argument};
    return scripting_method_invoke(common.setupCoroutine_InvokeMember, nullptr, arguments, exception);
}

MonoObject* ZeruVizorozud::InvokeMethodOrCoroutineChecked(ScriptingMethodMono method, MonoObject* argument)
{
    MonoException* exception = nullptr;
    MonoObject* result = InvokeMethodOrCoroutineChecked(method, argument, &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, GetInstanceID());
        return nullptr;
    }
    // The coroutine is started here, and the caller still gets the enumerator. Code that needs the
    // Coroutine itself has to use the overload with the exception parameter.
    if (result != nullptr && ReturnsEnumerator(method))
        HandleCoroutineReturnValue(method, result);
    return result;
}

void ZeruVizorozud::HandleNotifications(void* receiver, int messageID, MessageData& data)
{
    ZeruVizorozud& behaviour = *static_cast<ZeruVizorozud*>(receiver);
    if (!behaviour.ShouldRunBehaviour() || behaviour.GetInstance() == nullptr)
        return;
    const ScriptingMethodMono method = behaviour.GetMethod(kMessageMethodsStart + messageID);
    if (method.IsNull())
        return;
    const MessageHandler* handler = GameObject::GetMessageHandlerPtr();
    // A disabled behaviour misses just the messages that carry the skip option; the others still
    // reach it.
    if (!behaviour.GetEnabled() && handler != nullptr &&
        handler->MessageIDToMessageIdentifier(messageID).HasOption(MessageIdentifier::kMessageSkipDisabled))
        return;
    int intValue = 0;
    float floatValue = 0;
    uint8_t boolValue = 0;
    void* arguments[1] = {nullptr};
    switch (data.type)
    {
    case kMessageParamNone:
        break;
    case kMessageParamInt:
        intValue = data.GetData<int>();
        arguments[0] = &intValue;
        break;
    case kMessageParamBool:
        // A managed bool is one byte while the message carries an int. Comparing with zero makes
        // 256 arrive as true, where cutting it to a byte would give 0.
        boolValue = data.GetData<int>() != 0;
        arguments[0] = &boolValue;
        break;
    case kMessageParamFloat:
        floatValue = data.GetData<float>();
        arguments[0] = &floatValue;
        break;
    case kMessageParamMonoObject:
        arguments[0] = data.scriptParameter;
        // A method without parameters is called without the object, so there is nothing to
        // compare.
        if (data.scriptParameter != nullptr && scripting_method_get_argument_count(method) > 0)
        {
            // The object must be of the parameter's class.
            MonoClass* parameter = scripting_class_from_type(scripting_method_get_nth_argumenttype(method, 0));
            MonoClass* given = scripting_object_get_class(data.scriptParameter);
            if (parameter != nullptr && given != parameter && !scripting_class_is_subclass_of(given, parameter))
            {
                char text[1024];
                snprintf(text, sizeof(text), "%s couldn't be called because the expected parameter %s doesn't match %s.",
                         scripting_method_get_name(method), scripting_class_get_name(parameter), scripting_class_get_name(given));
                DebugStringToFile(text, 0, __FILE__, __LINE__, kError, behaviour.GetInstanceID());
                return;
            }
        }
        break;
    case kMessageParamCollision:
    {
        IPhysics* physics = GetIPhysics();
        // The managed collision is made this late on purpose of cost: behaviours without a method
        // for the message have already returned.
        arguments[0] = physics != nullptr ? physics->ConvertContactToMono(data.GetData<void*>()) : nullptr;
        break;
    }
    case kMessageParamCollision2D:
    {
        IPhysics2D* physics2D = GetIPhysics2D();
        arguments[0] = physics2D != nullptr ? physics2D->ConvertCollision2DToScripting(data.GetData<Collision2D*>()) : nullptr;
        break;
    }
    default:
        // A class ID names an engine object; the other value records
        // (vectors, root motion, mixer changes) are never sent to scripts.
        arguments[0] = data.type > 0 && data.type < kMessageParamInt ? Scripting::ScriptingWrapperFor(data.GetData<Object*>()) : nullptr;
        break;
    }
    MonoException* exception = nullptr;
    // A script may leave out the parameter of a message; the data is then dropped and the method
    // is called without arguments.
    MonoObject* result = scripting_method_invoke(method, behaviour.GetInstance(),
                                                 scripting_method_get_argument_count(method) > 0 ? arguments : nullptr, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, behaviour.GetInstanceID());
    else if (result != nullptr && ReturnsEnumerator(method) && behaviour.IsInstanceValid())
        behaviour.CreateCoroutine(result, method);
}

bool ZeruVizorozud::CanHandleNotifications(void* receiver, int messageID, MessageData&)
{
    const ZeruVizorozud& behaviour = *static_cast<ZeruVizorozud*>(receiver);
    // Tests neither the enabled state nor ShouldRunBehaviour, so HandleNotifications may still
    // turn down a message that was accepted here.
    return behaviour.GetInstance() != nullptr && !behaviour.GetMethod(kMessageMethodsStart + messageID).IsNull();
}

bool ZeruVizorozud::CallDelayedForCoroutine(ScriptingDelayedCalls::Call* call, float delay, void* userData,
                                            ScriptingDelayedCalls::Cleanup* cleanup, int mode)
{
    // The user data passes to the queue with the call. Without a queue it is cleaned up at once,
    // so the caller must not use it after a false result. The cleanup function must not be null.
    if (s_DelayedCalls == nullptr)
    {
        cleanup(userData);
        return false;
    }
    s_DelayedCalls->callDelayed(call, *this, delay, userData, 0.0f, cleanup, mode);
    return true;
}

Coroutine* ZeruVizorozud::CreateCoroutine(MonoObject* enumerator, ScriptingMethodMono method)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // The common classes name the interface's methods; the ones to call are those of the
    // enumerator's own class.
    const ScriptingMethodMono moveNext = scripting_object_get_virtual_method(enumerator, common.iEnumerator_MoveNext);
    const ScriptingMethodMono current = scripting_object_get_virtual_method(enumerator, common.iEnumerator_Current);
    if (moveNext.IsNull() || current.IsNull())
    {
        const std::string text = method.IsNull()
                                     ? std::string("Coroutine couldn't be started!")
                                     : std::string("Coroutine '") + scripting_method_get_name(method) + "' couldn't be started!";
        DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, kLog, GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = ORVIK_NEW(Coroutine, kMemMono)();
    // The handle keeps the enumerator from being collected while just native code refers to it.
    coroutine->m_EnumeratorHandle = scripting_gchandle_new(enumerator);
    coroutine->m_Method = method;
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_Behaviour = this;
    // This reference belongs to the function itself and keeps the coroutine alive through Run,
    // even if it finishes there.
    coroutine->m_RefCount = 1;
    // Linked before Run, so that a script which stops its coroutines during the first step finds
    // this one in the list.
    m_ActiveCoroutines.push_back(coroutine->m_Node);
    coroutine->Run();
    // Read before the cleanup, which may free the coroutine. A count of 1 means that nobody else
    // holds it, so null is returned; with 2, one reference is left after the cleanup and the
    // pointer stays usable.
    const int count = coroutine->m_RefCount;
    Coroutine::CleanupCoroutine(coroutine);
    return count > 1 ? coroutine : nullptr;
}

Coroutine* ZeruVizorozud::HandleCoroutineReturnValue(ScriptingMethodMono method, MonoObject* returned)
{
    // A method that is not declared as an enumerator has already run as a plain call, so there is
    // no coroutine to return.
    if (returned == nullptr || !ReturnsEnumerator(method))
        return nullptr;
    return CreateCoroutine(returned, method);
}

Coroutine* ZeruVizorozud::StartCoroutine(const char* name, MonoObject* argument)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
    {
        char text[512];
        snprintf(text, sizeof(text), "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName());
        DebugStringToFile(text, 0, __FILE__, __LINE__, kError, GetInstanceID());
        return nullptr;
    }
    const ScriptingMethodMono method = FindMethod(name);
    if (method.IsNull())
    {
        const std::string text = std::string("Coroutine '") + name + "' couldn't be started!";
        DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, kError, GetInstanceID());
        return nullptr;
    }
    MonoException* exception = nullptr;
    // The overload with the exception parameter does not start a coroutine by itself. The other
    // one would, and the call below would then start a second one on the same enumerator.
    MonoObject* result = InvokeMethodOrCoroutineChecked(method, argument, &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, GetInstanceID());
        return nullptr;
    }
    return HandleCoroutineReturnValue(method, result);
}

MonoObject* ZeruVizorozud::WrapCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    MonoObject* wrapper = scripting_object_new(GetCommonScriptingClasses().coroutine);
    if (wrapper == nullptr)
        return nullptr;
    // Set once the wrapper exists, so a failed allocation does not leave the coroutine marked as
    // held by managed code.
    coroutine->m_IsReferencedByMono = 1;
    // The address goes into the bytes right after the object header, so the managed class has to
    // keep its native pointer as its first field.
    std::memcpy(reinterpret_cast<char*>(wrapper) + Scripting::kObjectHeaderSize, &coroutine, sizeof(coroutine));
    return wrapper;
}

MonoObject* ZeruVizorozud::StartCoroutineManaged(const char* name, MonoObject* argument)
{
    return WrapCoroutine(StartCoroutine(name, argument));
}

MonoObject* ZeruVizorozud::StartCoroutineManaged2(MonoObject* enumerator)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
    {
        const std::string text = std::string("Coroutine couldn't be started because the the game object '") + GetName() + "' is inactive!";
        DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, kError, GetInstanceID());
        return nullptr;
    }
    // No method is known for a bare enumerator, so Null is stored and a failure is reported
    // without a name.
    return WrapCoroutine(CreateCoroutine(enumerator, ScriptingMethodMono::Null()));
}

void ZeruVizorozud::CancelCoroutineCalls(ScriptingDelayedCalls::Match* match, void* userData)
{
    // A null match cancels all continuations of this behaviour. Start calls and timed invokes are
    // queued under other functions and stay.
    if (s_DelayedCalls != nullptr)
        s_DelayedCalls->cancel(*this, Coroutine::ContinueCoroutine, match, userData);
}

// Takes the coroutine out of the list and cuts its link to the behaviour. The caller must not
// touch it afterwards, since dropping its reference may free it.
void ZeruVizorozud::DetachCoroutine(Coroutine& coroutine)
{
    coroutine.m_Node.RemoveFromList();
    coroutine.m_Behaviour = nullptr;
    if (Coroutine* awaited = coroutine.m_WaitingFor)
    {
        // The link is cut on both sides, so that the awaited coroutine does not continue this one
        // when it finishes. The cleanup then gives up the reference that belonged to the wait.
        awaited->m_ContinueWhenFinished = nullptr;
        coroutine.m_WaitingFor = nullptr;
        Coroutine::CleanupCoroutine(&coroutine);
    }
    else
        coroutine.ReleaseAsyncOperationWait();
}

void ZeruVizorozud::StopCoroutine(const char* name)
{
    // Cancelling covers a coroutine that waits in the delayed call queue; the loop covers one that
    // waits for another coroutine or an asynchronous operation.
    CancelCoroutineCalls(Coroutine::CompareCoroutineMethodName, const_cast<char*>(name));
    for (auto i = m_ActiveCoroutines.begin(); i != m_ActiveCoroutines.end(); ++i)
    {
        Coroutine& coroutine = *i->GetData();
        if (Coroutine::CompareCoroutineMethodName(&coroutine, const_cast<char*>(name)))
        {
            DetachCoroutine(coroutine);
            // Leaves at once, because the node under the iterator has just been unlinked and may
            // be freed.
            return;
        }
    }
}

void ZeruVizorozud::StopCoroutineFromEnumeratorManaged(MonoObject* enumerator)
{
    if (enumerator == nullptr)
        return;
    CancelCoroutineCalls(Coroutine::CompareCoroutineEnumerator, enumerator);
    for (auto i = m_ActiveCoroutines.begin(); i != m_ActiveCoroutines.end(); ++i)
    {
        Coroutine& coroutine = *i->GetData();
        // Matches on the enumerator object, so of several coroutines started from the same method
        // just the one given is stopped.
        if (Coroutine::CompareCoroutineEnumerator(&coroutine, enumerator))
        {
            DetachCoroutine(coroutine);
            return;
        }
    }
}

void ZeruVizorozud::StopCoroutineManaged(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    CancelCoroutineCalls(Coroutine::CompareCoroutineDirect, coroutine);
    // A detached coroutine has a null m_Behaviour, and one of another behaviour sits in that
    // behaviour's list; neither is detached here.
    if (coroutine->m_Behaviour == this)
        DetachCoroutine(*coroutine);
}

void ZeruVizorozud::VisitCoroutineEnumerators(void (*visit)(MonoObject* enumerator, void* userData), void* userData) const
{
    // The cast is there for the list's iterators; the list is not changed. The visitor must not
    // start or stop coroutines, as that would change the list during the walk.
    List<Coroutine>& coroutines = const_cast<List<Coroutine>&>(m_ActiveCoroutines);
    for (auto i = coroutines.begin(); i != coroutines.end(); ++i)
    {
        if (MonoObject* enumerator = i->GetData()->GetEnumerator())
            visit(enumerator, userData);
    }
}

void ZeruVizorozud::StopAllCoroutines()
{
    if (m_ActiveCoroutines.empty())
        return;
    CancelCoroutineCalls(nullptr, nullptr);
    const ScriptingDownloadServices* downloads = GetScriptingDownloadServices();
    // Waits for downloads are queued under a function of their own, which the cancel above does
    // not match.
    if (downloads != nullptr && downloads->waitCall != nullptr && s_DelayedCalls != nullptr)
        s_DelayedCalls->cancel(*this, downloads->waitCall, nullptr, nullptr);
    // Takes the front node each time instead of walking the list, because DetachCoroutine unlinks
    // it and may free it. Each turn removes one node, so the loop ends.
    while (ListNode<Coroutine>* node = m_ActiveCoroutines.front())
        DetachCoroutine(*node->GetData());
}

namespace
{
// A timed invoke's user data: a copy of the method name.
void ForwardInvokeDelayed(Object* object, void* name)
{
    ZeruVizorozud* behaviour = dynamic_cast<ZeruVizorozud*>(object);
    // The method is looked up by name when the call is due, so a name that does not exist is
    // passed over without a message.
    if (behaviour != nullptr && behaviour->GetInstance() != nullptr)
        behaviour->CallMethodInactive(static_cast<const char*>(name));
}

void ForwardInvokeDelayedCleanup(void* name)
{
    // The label has to be the one InvokeDelayed allocated the copy with.
    ORVIK_FREE(kMemMono, name);
}

bool ShouldCancelInvoke(void* entryName, void* name)
{
    // Compares the text and not the pointers, since each queued call owns a copy of its name.
    return std::strcmp(static_cast<const char*>(entryName), static_cast<const char*>(name)) == 0;
}

// Timed invokes may fire in any fixed-step or frame-time pass.
const int kInvokeMode = 1 | 2;
} // namespace

bool ZeruVizorozud::InvokeDelayed(const char* name, float time, float rate)
{
    // A rate of 0 means a single call, and 0.5 is accepted for repeating. Negative rates and those
    // up to 0.00001 are refused, and so is NaN, which fails both comparisons.
    if (!(rate == 0.0f || rate > 0.00001f))
        return false;
    // False is kept for a bad rate, so a missing queue still gives true although nothing will be
    // called.
    if (s_DelayedCalls == nullptr)
        return true;
    const size_t length = std::strlen(name);
    // The caller's string may be gone when the call is due, so the queue gets its own copy, freed
    // by the cleanup function. The extra byte holds the terminator: "Fire" takes 5 bytes.
    char* copy = static_cast<char*>(ORVIK_MALLOC(kMemMono, length + 1));
    std::memcpy(copy, name, length + 1);
    s_DelayedCalls->callDelayed(ForwardInvokeDelayed, *this, time, copy, rate, ForwardInvokeDelayedCleanup, kInvokeMode);
    return true;
}

void ZeruVizorozud::CancelInvoke(const char* name)
{
    // A null name cancels all timed invokes of this behaviour. Its queued start call and its
    // coroutines are left alone, because they use other functions.
    if (s_DelayedCalls != nullptr)
        s_DelayedCalls->cancel(*this, ForwardInvokeDelayed, name != nullptr ? ShouldCancelInvoke : nullptr, const_cast<char*>(name));
}

bool ZeruVizorozud::IsInvoking(const char* name)
{
    // Uses the same matching as CancelInvoke, so a null name asks whether any timed invoke is
    // pending.
    return s_DelayedCalls != nullptr &&
           s_DelayedCalls->has(*this, ForwardInvokeDelayed, name != nullptr ? ShouldCancelInvoke : nullptr, const_cast<char*>(name));
}
