// The per-class script cache: what kind of script a managed class is, and its
// engine callback methods and message methods, each found and checked once.
// Every script asset and script component of a class shares the one cache;
// the registry (keyed by the hash of the class identifier) holds one
// reference while any other user lives.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
struct CachedSerializationData;

enum MonoScriptType
{
    kScriptTypeZeruVizorozudDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeClassNotDerivedFromZeruVizorozud = -2,
    kScriptTypeClassDoesNotExist = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeScriptMissing = -7,
};

inline bool IsValidScriptType(int type)
{
    return static_cast<unsigned>(type) < 3u;
}
// The warning text of an unusable script type ("Unknown" for an empty class
// name); empty for valid types.
std::string FormatScriptTypeError(int type, const std::string& className);

// The fixed callback slots; engine messages follow at kMessageMethodsStart
// plus the message ID.
enum MonoScriptMethod
{
    kUpdate = 0,
    kLateUpdate,
    kFixedUpdate,
    kAwake,
    kStart,
    kMain,
    kRenderObject,
    kAddToManager,
    kRemoveFromManager,
    kRemoveFromManagerInternal,
    kCoroutineStart,
    kCoroutineMain,
    kRenderImageFilter,
    kDrawGizmos,
    kGUI,
    kValidateProperties,
    kSerializeNetView,
    kNetworkInstantiate,
    kOnDestroy,
    kAudioFilterRead,
    kDidApplyAnimationProperties,
    kOnStateEnter,
    kOnStateExit,
    kOnStateUpdate,
    kOnStateMove,
    kOnStateIK,
    kOnStateMachineEnter,
    kOnStateMachineExit,
    kMessageMethodsStart
};
extern const char* const kMethodNames[kMessageMethodsStart];

// Where the cache was asked for: a script asset (its editor flag) or a
// component without an asset. The result does not depend on it.
enum InitScriptingCacheType
{
    kScriptCacheRuntime = 0,
    kScriptCacheEditor = 1,
    kScriptCacheComponent = 2,
};

class MonoScriptCache
{
public:
    void Retain();
    void Release();
    int RefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    MonoClass* GetClass() const { return m_Class; }
    int GetScriptType() const { return m_ScriptType; }
    uint32_t GetHash() const { return m_Hash; }
    bool IsStateMachineBehaviour() const { return m_IsStateMachineBehaviour; }
    bool IsSharedBetweenAnimators() const { return m_IsSharedBetweenAnimators; }
    // A slot's method, or null (also outside the table).
    ScriptingMethodMono GetMethod(int slot) const
    {
        return static_cast<size_t>(slot) < m_Methods.size() ? m_Methods[slot] : ScriptingMethodMono::Null();
    }
    const dynamic_array<ScriptingMethodMono>& GetMethods() const { return m_Methods; }
    CachedSerializationData* GetSerializationData() const { return m_SerializationData.load(std::memory_order_acquire); }
    // Publishes the serializer's data unless another thread did first;
    // returns the record in use (the caller frees its own when it lost).
    CachedSerializationData* PublishSerializationData(CachedSerializationData* data)
    {
        CachedSerializationData* expected = nullptr;
        return m_SerializationData.compare_exchange_strong(expected, data, std::memory_order_acq_rel) ? data : expected;
    }

private:
    friend MonoScriptCache* FindOrCreateMonoScriptCache(MonoClass* klass, int kind, Object* object);
    friend void NotifyScriptCacheReleaseLocked(uint32_t hash);
    MonoScriptCache();
    ~MonoScriptCache();
    void Destroy();

    std::atomic<int> m_RefCount{1};
    MonoClass* m_Class = nullptr;
    dynamic_array<ScriptingMethodMono> m_Methods;
    int m_ScriptType = kScriptTypeNotInitialized;
    uint32_t m_Hash = 0;
    bool m_IsStateMachineBehaviour = false;
    bool m_IsSharedBetweenAnimators = false;
    std::atomic<CachedSerializationData*> m_SerializationData{nullptr};
};

// The registered cache of the class, or a new unregistered one with one
// reference; the caller retains the result. The loading thread and the main
// thread both call it: one lock covers finding, building and registering.
MonoScriptCache* FindOrCreateMonoScriptCache(MonoClass* klass, int kind, Object* object);
// MurmurHash2A of the identifier's bytes, seed 0xD00DD00D.
uint32_t GenerateMonoScriptCacheHash(const std::string& classIdentifier);

// The registry of live caches.
MonoScriptCache* GetMonoScriptCache(uint32_t hash);
MonoScriptCache* GetMonoScriptCache(const std::string& classIdentifier);
void GetAllMonoScriptCaches(std::vector<MonoScriptCache*>& caches);

// Receives the names of remote-procedure-call methods (the multiplayer layer).
typedef void (*MonoRPCCallback)(const char* methodName);
void RegisterMonoRPC(MonoRPCCallback callback);

// Checks a callback's parameters against the expected classes; logs the
// script error and fails on a mismatch.
bool CheckMethodParameters(ScriptingMethodMono method, MonoClass* klass, MonoClass* const* expectedTypes, int count, Object* object);

// The class identifier "assembly:namespace:class" (assembly image name without
// extension) and its parts.
std::string BuildScriptClassId(MonoClass* klass);
std::string BuildScriptClassId(const std::string& assembly, const std::string& nameSpace, const std::string& className);
void GetScriptClassIdComponents(MonoClass* klass, std::string& assembly, std::string& nameSpace, std::string& className);
void GetScriptClassIdComponents(const std::string& id, std::string& assembly, std::string& nameSpace, std::string& className);
MonoClass* GetClassFromScriptClassId(const std::string& id);
