/*
 * Builds and shares caches of managed script classes, holding a class's script type and the
 * methods the engine can call on it. A registry under one lock maps a hash of the class identifier
 * to the cache. A lookup returns the registered cache or builds one: it classifies the class,
 * collects methods up the hierarchy and checks their signatures, and a bad signature leaves its
 * slot null. A new cache enters the registry at its first Retain and leaves it when a Release
 * finds no user beyond the registry, so callers must pair the two calls.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include <cstring>
#include <map>
#include <unordered_map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Serialization/SerializationCommandQueue.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash.h"

// The index is the method slot, so the order must match the slot constants, and a slot without a
// name would hand a null pointer to the lookup in FillMethods. "Start" and "Main" stand twice on
// purpose: once for the plain slot and once for the coroutine slot.
const char* const kMethodNames[kMessageMethodsStart] = {
    "Update",
    "LateUpdate",
    "FixedUpdate",
    "Awake",
    "Start",
    "Main",
    "OnRenderObject",
    "OnEnable",
    "OnDisable",
    "OnDisableINTERNAL",
    "Start",
    "Main",
    "OnRenderImage",
    "OnDrawGizmos",
    "OnGUI",
    "OnValidate",
    "OnSerializeNetworkView",
    "OnNetworkInstantiate",
    "OnDestroy",
    "OnAudioFilterRead",
    "OnDidApplyAnimationProperties",
    "OnStateEnter",
    "OnStateExit",
    "OnStateUpdate",
    "OnStateMove",
    "OnStateIK",
    "OnStateMachineEnter",
    "OnStateMachineExit",
};

namespace
{
// The registry: the loading thread (script assets woken there) and the main
// thread both find, build, retain and release caches, all under this lock.
Mutex s_ScriptCacheMutex;
typedef std::map<uint32_t, MonoScriptCache*> ScriptCacheRegistry;
// Created on first use by Registry(), whose callers hold the lock; that also keeps two threads
// from creating it at once.
ScriptCacheRegistry* s_ScriptCaches = nullptr;
// While this is null, RPC methods are not reported. It is consulted only when a cache is built, so
// classes cached before the callback was set are not reported to it later.
MonoRPCCallback s_RPCCallback = nullptr;

// A script error of the cache: cleared from the console by the next assembly
// reload (the scripting manager is its identifier).
const int kScriptCacheErrorMode = kScriptingError | kScriptCompileError | 4;

void LogScriptCacheError(const std::string& message, Object* object)
{
    const MonoManager* manager = GetMonoManagerPtr();
    // Without an object or a manager the matching instance ID is 0, so errors can be logged before
    // either exists.
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kScriptCacheErrorMode, object != nullptr ? object->GetInstanceID() : 0,
                      manager != nullptr ? manager->GetInstanceID() : 0);
}

ScriptCacheRegistry& Registry()
{
    if (s_ScriptCaches == nullptr)
        s_ScriptCaches = ORVIK_NEW(ScriptCacheRegistry, kMemScriptManager)();
    return *s_ScriptCaches;
}

MonoClass* ParameterClass(ScriptingMethodMono method, int index)
{
    MonoType* type = scripting_method_get_nth_argumenttype(method, index);
    return type != nullptr ? scripting_class_from_type(type) : nullptr;
}

bool IsOrDerivesFrom(MonoClass* klass, MonoClass* base)
{
    // Null on either side gives false, so a common class that could not be found matches nothing.
    return klass != nullptr && base != nullptr && (klass == base || scripting_class_is_subclass_of(klass, base));
}

bool ReturnsEnumerator(ScriptingMethodMono method, const CommonScriptingClasses& common)
{
    MonoType* type = scripting_method_get_returntype(method);
    // An exact match: a method declared to return a class that implements the enumerator interface
    // does not count as a coroutine.
    return type != nullptr && common.iEnumerator != nullptr && scripting_class_from_type(type) == common.iEnumerator;
}

// The methods of the class, then of each base class up to the engine's Object.
void CollectMethodsUpToEngineObject(MonoClass* klass, MonoClass* engineObject, dynamic_array<ScriptingMethodMono>& methods)
{
    for (MonoClass* current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        scripting_class_get_methods(current, methods);
        // Tested after collecting, so the engine Object's own methods are included. If
        // engineObject is null the walk runs on to the root class.
        if (current == engineObject)
            break;
    }
}

// The engine class of a managed class: its own or its nearest base's.
int EngineClassIDOf(MonoClass* klass)
{
    const MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return -1;
    for (MonoClass* current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        const int classID = manager->ClassIDForScriptingClass(current);
        // The nearest mapped class wins, so a script class without an ID of its own gets that of
        // its closest engine base.
        if (classID != -1)
            return classID;
    }
    return -1;
}

// One parameter of a message method against what the message sends.
bool MessageParameterAccepted(MonoClass* declared, const MessageIdentifier& message, const CommonScriptingClasses& common,
                              std::string& expectedName)
{
    // A parameter of type object can receive whatever is sent, so it passes before the message's
    // own type is looked at.
    if (declared == common.systemObject)
        return true;
    // A parameter class given by name is tried first; a mismatch is not final and falls through to
    // the check by type number.
    if (message.scriptParameterName != nullptr && common.engineImage != nullptr)
    {
        MonoClass* named = scripting_class_from_name(common.engineImage, "OrvikEngine", message.scriptParameterName);
        if (named != nullptr && declared == named)
            return true;
    }
    const int type = message.parameterType;
    switch (type)
    {
    case kMessageParamCollision2D:
        expectedName = "Collision2D";
        return common.collision2D != nullptr && declared == common.collision2D;
    case kMessageParamCollision:
        expectedName = "Collision";
        return common.collision != nullptr && declared == common.collision;
    // Accepts a parameter of whatever class without comparing it.
    case kMessageParamMonoObject:
        return true;
    case kMessageParamBool:
        return declared == common.boolean;
    case kMessageParamInt:
        return declared == common.int32;
    case kMessageParamFloat:
        return declared == common.floatSingle;
    default:
        break;
    }
    // Numbers in this range that no case above took are engine class IDs. The declared class is
    // turned into an engine class ID as well, and the two are compared in the engine's class
    // hierarchy rather than by managed type.
    if (type > 0 && type < kMessageParamInt)
    {
        const char* name = Object::ClassIDToString(type);
        expectedName = name != nullptr ? name : "";
        const int classID = EngineClassIDOf(declared);
        return classID != -1 && Object::IsDerivedFromClassID(classID, type);
    }
    return false;
}

ScriptingMethodMono CheckMessageMethod(ScriptingMethodMono method, const MessageIdentifier& message, const CommonScriptingClasses& common,
                                       Object* object)
{
    // A method without parameters is accepted for every message, even one that carries a value.
    // Two or more parameters are refused whatever their types, and a single one is refused if the
    // message sends nothing. A null result leaves the slot empty, which is how the message comes
    // to be ignored.
    const int count = scripting_method_get_argument_count(method);
    const std::string header = std::string("Script error: ") + message.messageName + "\n";
    if (count >= 2)
    {
        LogScriptCacheError(header + "The message must have 0 or 1 parameters.\nThe message will be ignored.", object);
        return ScriptingMethodMono::Null();
    }
    if (count == 0)
        return method;
    if (message.parameterType == kMessageParamNone)
    {
        LogScriptCacheError(header + "The message may not have any parameters.\nThe message will be ignored.", object);
        return ScriptingMethodMono::Null();
    }
    // Starts as the script-side name and may be replaced by the check below with the engine type's
    // name; it serves only the error text.
    std::string expected = message.scriptParameterName != nullptr ? message.scriptParameterName : "";
    if (MessageParameterAccepted(ParameterClass(method, 0), message, common, expected))
        return method;
    LogScriptCacheError(header + "This message parameter has to be of type: " + expected + "\nThe message will be ignored.", object);
    return ScriptingMethodMono::Null();
}

// A method of that name declared by the class or one of its bases strictly
// below StateMachineBehaviour, searched one class at a time.
ScriptingMethodMono FindStateMachineMethod(MonoClass* klass, const char* name, MonoClass* stateMachineBehaviour)
{
    // Stopping before StateMachineBehaviour keeps that class's own declarations from filling a
    // slot, so a filled slot means the script really declares the method. A lookup that searched
    // base types itself would run past this stop.
    for (MonoClass* current = klass; current != nullptr && current != stateMachineBehaviour; current = scripting_class_get_parent(current))
    {
        const ScriptingMethodMono found =
            scripting_class_get_method_from_name_filter(current, name, -1, ScriptingMethodFiltering::kDontSearchBaseTypes);
        if (!found.IsNull())
            return found;
    }
    return ScriptingMethodMono::Null();
}

ScriptingMethodMono CheckFixedSlot(int slot, ScriptingMethodMono method, MonoClass* klass, const CommonScriptingClasses& common,
                                   Object* object)
{
    const char* className = scripting_class_get_name(klass);
    const char* methodName = scripting_method_get_name(method);
    // Slots with a case here need a fixed parameter list, which CheckMethodParameters verifies and
    // reports. The remaining slots take no parameters and go on to the coroutine test after the
    // switch.
    switch (slot)
    {
    case kRenderImageFilter:
    {
        MonoClass* types[] = {common.renderTexture, common.renderTexture};
        return CheckMethodParameters(method, klass, types, 2, object) ? method : ScriptingMethodMono::Null();
    }
    case kSerializeNetView:
    {
        MonoClass* types[] = {common.bitStream, common.networkMessageInfo};
        // The second parameter is optional. One declared parameter is checked against the bit
        // stream alone; other counts are checked against two, so a method with none or three is
        // reported as needing exactly 2.
        const int count = scripting_method_get_argument_count(method) == 1 ? 1 : 2;
        return CheckMethodParameters(method, klass, types, count, object) ? method : ScriptingMethodMono::Null();
    }
    case kNetworkInstantiate:
    {
        MonoClass* types[] = {common.networkMessageInfo};
        return CheckMethodParameters(method, klass, types, 1, object) ? method : ScriptingMethodMono::Null();
    }
    case kAudioFilterRead:
    {
        MonoClass* types[] = {common.floatSingleArray, common.int32};
        return CheckMethodParameters(method, klass, types, 2, object) ? method : ScriptingMethodMono::Null();
    }
    case kOnStateEnter:
    case kOnStateExit:
    case kOnStateUpdate:
    case kOnStateMove:
    case kOnStateIK:
    {
        MonoClass* types[] = {common.animator, common.animatorStateInfo, common.int32};
        return CheckMethodParameters(method, klass, types, 3, object) ? method : ScriptingMethodMono::Null();
    }
    case kOnStateMachineEnter:
    case kOnStateMachineExit:
    {
        MonoClass* types[] = {common.animator, common.int32};
        return CheckMethodParameters(method, klass, types, 2, object) ? method : ScriptingMethodMono::Null();
    }
    default:
        break;
    }
    if (scripting_method_get_argument_count(method) != 0)
    {
        LogScriptCacheError(std::string("Script error (") + className + "): " + methodName + "() can not take parameters.", object);
        return ScriptingMethodMono::Null();
    }
    if (ReturnsEnumerator(method, common))
    {
        // Refused without an error because the coroutine slot of the same name takes the method.
        // An enumerator Start therefore fills only kCoroutineStart, while a plain Start fills both
        // slots.
        if (slot == kStart || slot == kMain)
            return ScriptingMethodMono::Null();
        if (slot != kCoroutineStart && slot != kCoroutineMain)
        {
            LogScriptCacheError(std::string("Script error (") + className + "): " + methodName + "() can not be a coroutine.", object);
            return ScriptingMethodMono::Null();
        }
    }
    return method;
}

int DecideScriptType(MonoClass* klass, const CommonScriptingClasses& common)
{
    // The first match decides, so the order matters: an abstract or generic class is refused even
    // if it derives from a usable base. An interface is reported with the abstract type.
    if (klass == nullptr)
        return kScriptTypeScriptMissing;
    if (scripting_class_is_abstract(klass) || scripting_class_is_interface(klass))
        return kScriptTypeClassIsAbstract;
    if (scripting_type_get_type(scripting_class_get_type(klass)) == MONO_TYPE_GENERICINST || scripting_class_is_generic(klass))
        return kScriptTypeClassIsGeneric;
    if (IsOrDerivesFrom(klass, common.zeruVizorozud))
        return kScriptTypeZeruVizorozudDerived;
    if (IsOrDerivesFrom(klass, common.scriptableObject))
        return kScriptTypeScriptableObjectDerived;
    return kScriptTypeClassNotDerivedFromZeruVizorozud;
}

void FillMethods(MonoScriptCache& cache, MonoClass* klass, dynamic_array<ScriptingMethodMono>& methods,
                 const CommonScriptingClasses& common, Object* object)
{
    // Fills the slots in three passes over one list of methods: fixed names, then messages, then
    // RPC reporting. The caller must have sized the array with nulls first, since slots without a
    // matching method are not written.
    dynamic_array<ScriptingMethodMono> all(kMemTempAlloc);
    CollectMethodsUpToEngineObject(klass, common.object, all);
    // Visited from the end: a derived class's method replaces a base's, and
    // the first declared of one class's same-named methods is kept.
    std::unordered_map<std::string, ScriptingMethodMono> byName;
    // With Update declared in both a class and its base, the base's entry lies later in the list,
    // is stored first and is then overwritten. Only one overload per name survives, and only that
    // one is checked.
    for (size_t i = all.size(); i-- > 0;)
    {
        if (all[i].isInstance)
            byName[scripting_method_get_name(all[i])] = all[i];
    }
    for (int slot = 0; slot < kMessageMethodsStart; ++slot)
    {
        auto found = byName.find(kMethodNames[slot]);
        if (found == byName.end())
            continue;
        ScriptingMethodMono method = found->second;
        // The map can hold StateMachineBehaviour's own version of these methods, so its entry is
        // replaced by a search that stops below that class. The comparison relies on the state
        // slots being the last of the fixed ones.
        if (slot >= kOnStateEnter)
            method = FindStateMachineMethod(klass, kMethodNames[slot], common.stateMachineBehaviour);
        if (!method.IsNull())
            methods[slot] = CheckFixedSlot(slot, method, klass, common, object);
    }
    const MessageHandler* handler = GameObject::GetMessageHandlerPtr();
    const int messageCount = handler != nullptr ? handler->GetMessageCount() : 0;
    // Message id 0 goes to index kMessageMethodsStart. The size test is needed because the caller
    // read the message count separately when it sized the array.
    for (int id = 0; id < messageCount && kMessageMethodsStart + id < static_cast<int>(methods.size()); ++id)
    {
        const MessageIdentifier& message = handler->MessageIDToMessageIdentifier(id);
        if (!message.HasOption(MessageIdentifier::kMessageToScripts))
            continue;
        auto found = byName.find(message.messageName);
        if (found != byName.end())
            methods[kMessageMethodsStart + id] = CheckMessageMethod(found->second, message, common, object);
    }
    if (s_RPCCallback != nullptr && common.rpc != nullptr)
    {
        // Goes through the full list and not the map, so static methods are filtered again and a
        // name that is overridden or overloaded can be reported more than once.
        for (const ScriptingMethodMono& method : all)
        {
            if (method.isInstance && scripting_method_has_attribute(method, common.rpc))
                s_RPCCallback(scripting_method_get_name(method));
        }
    }
    (void)cache;
}
} // namespace

// Turns a script type into the text shown to the user. Types without an error give an empty
// string, and an empty class name becomes "Unknown". For example, kScriptTypeClassDoesNotExist
// with "Player" gives "The class named 'Player' does not exist!".
std::string FormatScriptTypeError(int type, const std::string& className)
{
    const char* format = nullptr;
    switch (type)
    {
    case kScriptTypeNotInitialized:
        format = "The class named '%s' is not yet initialized!";
        break;
    case kScriptTypeClassNotDerivedFromZeruVizorozud:
        format = "The class named '%s' is not derived from ZeruVizorozud or ScriptableObject!";
        break;
    case kScriptTypeClassDoesNotExist:
        format = "The class named '%s' does not exist!";
        break;
    case kScriptTypeClassIsAbstract:
        format = "The class named '%s' is abstract. The script class can't be abstract!";
        break;
    case kScriptTypeClassIsInterface:
        format = "The class named '%s' is an interface. The script can't be an interface!";
        break;
    case kScriptTypeClassIsGeneric:
        format = "The class named '%s' is generic. Generic ZeruVizorozuds are not supported!";
        break;
    case kScriptTypeScriptMissing:
        return "The referenced script on this Behaviour is missing!";
    default:
        return std::string();
    }
    const std::string name = className.empty() ? std::string("Unknown") : className;
    std::string text(format);
    // Each format that gets this far contains one "%s"; without it, find would return npos and
    // replace would throw.
    text.replace(text.find("%s"), 2, name);
    return text;
}

uint32_t GenerateMonoScriptCacheHash(const std::string& classIdentifier)
{
    // Caches are stored and looked up by this value alone, so both sides must use the same seed
    // and the same spelling of the identifier.
    return MurmurHash2A(classIdentifier.data(), static_cast<int>(classIdentifier.size()), 0xD00DD00D);
}

MonoScriptCache::MonoScriptCache() : m_Methods(kMemScriptManager) {}

MonoScriptCache::~MonoScriptCache() = default;

void MonoScriptCache::Destroy()
{
    // The exchange leaves null behind, so the serialization data is handed over for deletion only
    // once.
    DeleteCachedSerializationData(m_SerializationData.exchange(nullptr, std::memory_order_acq_rel));
    MonoScriptCache* self = this;
    // The object destroys itself: the destructor is run by hand and the memory goes back under the
    // label it was allocated with. Nothing may touch the cache after this method.
    self->~MonoScriptCache();
    free_alloc_internal(self, kMemScriptManager);
}

void MonoScriptCache::Retain()
{
    Mutex::AutoLock lock(s_ScriptCacheMutex);
    m_RefCount.fetch_add(1, std::memory_order_relaxed);
    // Indexing adds a null entry when the hash is unknown, and the next lines fill it. This is
    // where a newly built cache becomes visible to lookups; an entry that is already taken is left
    // alone.
    MonoScriptCache*& entry = Registry()[m_Hash];
    if (entry == nullptr)
        entry = this;
}

// Drops the registry's own reference once nobody else holds the cache. The caller must already
// hold the lock, as none is taken here. If a release brings the count from 2 to 1, the entry is
// erased, the count goes to 0 and the cache is destroyed; at 2 or more nothing happens.
void NotifyScriptCacheReleaseLocked(uint32_t hash)
{
    auto found = Registry().find(hash);
    if (found == Registry().end() || found->second == nullptr || found->second->RefCount() >= 2)
        return;
    MonoScriptCache* registered = found->second;
    Registry().erase(found);
    if (registered->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        registered->Destroy();
}

void MonoScriptCache::Release()
{
    Mutex::AutoLock lock(s_ScriptCacheMutex);
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        Destroy();
        // The return is required, since m_Hash below belongs to the destroyed object.
        return;
    }
    NotifyScriptCacheReleaseLocked(m_Hash);
}

// Returns a cache without adding a reference, so the caller must follow with Retain. The object
// serves only to attribute logged errors; as they arise while building, they name the asset that
// first asked for the class, and later requests served from the registry log nothing.
MonoScriptCache* FindOrCreateMonoScriptCache(MonoClass* klass, int, Object* object)
{
    Mutex::AutoLock lock(s_ScriptCacheMutex);
    // Null classes share one key. It cannot equal a real identifier, because those contain two
    // colons.
    const uint32_t hash = GenerateMonoScriptCacheHash(klass != nullptr ? BuildScriptClassId(klass) : std::string("ClassNotFound"));
    auto found = Registry().find(hash);
    if (found != Registry().end() && found->second != nullptr)
        return found->second;

    MonoScriptCache* cache = ORVIK_NEW(MonoScriptCache, kMemScriptManager)();
    cache->m_Class = klass;
    cache->m_Hash = hash;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    cache->m_ScriptType = DecideScriptType(klass, common);
    // A class of an unusable type still gets a cache, so its script type can be reported, but its
    // method array stays empty and must not be indexed by slot.
    if (!IsValidScriptType(cache->m_ScriptType))
        return cache;

    const MessageHandler* handler = GameObject::GetMessageHandlerPtr();
    const int messageCount = handler != nullptr ? handler->GetMessageCount() : 0;
    // Sized before filling, because the methods are written by index. Messages added after this
    // point have no slot in this cache.
    cache->m_Methods.resize_initialized(kMessageMethodsStart + messageCount, ScriptingMethodMono::Null());
    FillMethods(*cache, klass, cache->m_Methods, common, object);
    cache->m_IsStateMachineBehaviour = IsOrDerivesFrom(klass, common.stateMachineBehaviour);
    cache->m_IsSharedBetweenAnimators =
        common.sharedBetweenAnimatorsAttribute != nullptr && scripting_class_has_attribute(klass, common.sharedBetweenAnimatorsAttribute);
    return cache;
}

MonoScriptCache* GetMonoScriptCache(uint32_t hash)
{
    Mutex::AutoLock lock(s_ScriptCacheMutex);
    auto found = Registry().find(hash);
    // Null when nothing is registered under the hash. The reference count is not raised, so the
    // pointer alone does not keep the cache alive.
    return found != Registry().end() ? found->second : nullptr;
}

MonoScriptCache* GetMonoScriptCache(const std::string& classIdentifier)
{
    // The identifier must have the form made by BuildScriptClassId, "assembly:namespace:class", or
    // the hash will not match.
    return GetMonoScriptCache(GenerateMonoScriptCacheHash(classIdentifier));
}

void GetAllMonoScriptCaches(std::vector<MonoScriptCache*>& caches)
{
    Mutex::AutoLock lock(s_ScriptCacheMutex);
    // Results are appended to what the vector already holds, and no references are taken on the
    // caches.
    caches.reserve(caches.size() + Registry().size());
    for (const auto& entry : Registry())
    {
        if (entry.second != nullptr)
            caches.push_back(entry.second);
    }
}

void RegisterMonoRPC(MonoRPCCallback callback)
{
    s_RPCCallback = callback;
}

// Checks that the engine can pass its arguments to the method. The count must match exactly and
// the return type is not looked at. The first mismatch logs one error that lists all expected
// types, and the caller then drops the method.
bool CheckMethodParameters(ScriptingMethodMono method, MonoClass* klass, MonoClass* const* expectedTypes, int count, Object* object)
{
    const char* className = scripting_class_get_name(klass);
    const char* methodName = scripting_method_get_name(method);
    if (scripting_method_get_argument_count(method) != count)
    {
        char text[512];
        snprintf(text, sizeof(text), "Script error (%s): %s.\nThe function must have exactly %i parameters.\nThe function will be ignored.",
                 className, methodName, count);
        LogScriptCacheError(text, object);
        return false;
    }
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    for (int i = 0; i < count; ++i)
    {
        MonoClass* declared = ParameterClass(method, i);
        if (declared != nullptr && declared == common.systemObject)
            continue;
        MonoClass* expected = expectedTypes[i];
        // The expected class must be the declared one or derive from it, not the reverse. If B
        // derives from A and the engine passes a B, a parameter declared as A is accepted, but one
        // declared as a subclass of B is refused.
        if (declared != nullptr && expected != nullptr && IsOrDerivesFrom(expected, declared))
            continue;
        std::string text =
            std::string("Script error(") + className + "): " + methodName + ".\nThe function parameters have to be of type: ";
        for (int t = 0; t < count; ++t)
        {
            if (t > 0)
                text += " and ";
            text += expectedTypes[t] != nullptr ? scripting_class_get_name(expectedTypes[t]) : "";
        }
        text += ".\nThe function will be ignored.";
        LogScriptCacheError(text, object);
        return false;
    }
    return true;
}

std::string BuildScriptClassId(const std::string& assembly, const std::string& nameSpace, const std::string& className)
{
    // An empty namespace keeps both colons, as in "Game::Player", so the result still splits into
    // three parts.
    return assembly + ":" + nameSpace + ":" + className;
}

void GetScriptClassIdComponents(MonoClass* klass, std::string& assembly, std::string& nameSpace, std::string& className)
{
    const char* image = scripting_class_get_assemblyname(klass);
    // The assembly name has no ".dll" here; code that needs the file name appends it.
    assembly = image != nullptr ? image : "";
    nameSpace = scripting_class_get_namespace(klass);
    className = scripting_class_get_name(klass);
}

std::string BuildScriptClassId(MonoClass* klass)
{
    std::string assembly, nameSpace, className;
    GetScriptClassIdComponents(klass, assembly, nameSpace, className);
    return BuildScriptClassId(assembly, nameSpace, className);
}

void GetScriptClassIdComponents(const std::string& id, std::string& assembly, std::string& nameSpace, std::string& className)
{
    // Splits at each colon, keeping empty parts. "Game:UI:Menu" gives all three components and
    // "Game:Menu" gives an assembly and a class. With one part, or more than three, only the
    // assembly is set and the other two come back empty.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t colon = id.find(':', start);
        parts.push_back(id.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    // The loop adds a part before it can end, so this element exists even for an empty identifier.
    assembly = parts[0];
    nameSpace.clear();
    className.clear();
    if (parts.size() == 3)
    {
        nameSpace = parts[1];
        className = parts[2];
    }
    else if (parts.size() == 2)
        className = parts[1];
}

MonoClass* GetClassFromScriptClassId(const std::string& id)
{
    if (id.empty())
        return nullptr;
    std::string assembly, nameSpace, className;
    GetScriptClassIdComponents(id, assembly, nameSpace, className);
    // The lookup takes a file name, so "Game:UI:Menu" is searched as class Menu of namespace UI in
    // "Game.dll".
    return Scripting::ClassFromFullName((assembly + ".dll").c_str(), nameSpace.c_str(), className.c_str());
}
