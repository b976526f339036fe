// A coroutine: a managed enumerator that a script component drives one step
// at a time, each step resumed according to the value it yielded (next frame,
// after seconds, after the next fixed step, at the end of the frame, after
// another coroutine). The record is counted by everything that may still
// resume it; a managed Coroutine object may keep a finished record until its
// finalizer runs.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class Object;
class ZeruVizorozud;

typedef void ScriptingContinueCall(Object* object, void* userData);
typedef void ScriptingContinueCleanup(void* userData);

// Asynchronous operations (scene and resource loads ...) belong to the player
// core, above the scripting host; it installs these. Without them an
// operation yielded by a coroutine resumes it in the next frame.
struct ScriptingAsyncOperationServices
{
    bool (*isDone)(void* operation);
    bool (*hasCoroutineCallback)(void* operation);
    // Four nulls remove the registration.
    void (*setCoroutineCallback)(void* operation, ScriptingContinueCall* callback, Object* target, void* userData,
                                 ScriptingContinueCleanup* cleanup);
    void (*retain)(void* operation);
    void (*release)(void* operation);
};
void SetScriptingAsyncOperationServices(const ScriptingAsyncOperationServices* services);

// Downloads (WWW) are a later layer's. `callWhenDone` calls `callback` on the
// owner once the download is done, then `cleanup`; the download layer runs
// that check as the delayed call `waitCall`, which stopping all coroutines
// cancels. Without them a coroutine that yields a download is not continued,
// as for a download with no native request behind it.
struct ScriptingDownloadServices
{
    void (*callWhenDone)(void* download, ScriptingContinueCall* callback, Object& owner, void* userData, ScriptingContinueCleanup* cleanup);
    ScriptingContinueCall* waitCall;
};
void SetScriptingDownloadServices(const ScriptingDownloadServices* services);
const ScriptingDownloadServices* GetScriptingDownloadServices();

// The delayed-call modes of the yields: the next frame's frame-time pass,
// the next fixed step, the end of the frame.
enum
{
    kCoroutineNextFrameMode = 2 | 8,
    kCoroutineFixedStepMode = 1,
    kCoroutineEndOfFrameMode = 32,
};

struct Coroutine
{
    Coroutine();
    ~Coroutine();

    ListNode<Coroutine> m_Node;
    // The enumerator is held through a GC handle, not a pointer: the
    // collector moves objects.
    uint32_t m_EnumeratorHandle = 0;
    ScriptingMethodMono m_Method;
    ScriptingMethodMono m_MoveNext;
    ScriptingMethodMono m_Current;
    ZeruVizorozud* m_Behaviour = nullptr;
    int m_RefCount = 0;
    int m_IsReferencedByMono = 0;
    bool m_Finished = false;
    Coroutine* m_WaitingFor = nullptr;
    Coroutine* m_ContinueWhenFinished = nullptr;
    // The asynchronous operation this one waits for (retained).
    void* m_AsyncOperation = nullptr;

    MonoObject* GetEnumerator() const;
    void Run();
    void ProcessCoroutineCurrent();
    void HandleIEnumerableCurrentReturnValue(MonoObject* value);
    // Releases one reference; true when the record waited for an operation.
    bool ReleaseAsyncOperationWait();

    // The delayed-call callbacks and matchers.
    static void ContinueCoroutine(Object* object, void* userData);
    static void CleanupCoroutine(void* userData);
    static bool CompareCoroutineMethodName(void* callUserData, void* name);
    static bool CompareCoroutineEnumerator(void* callUserData, void* enumerator);
    static bool CompareCoroutineDirect(void* callUserData, void* record);
    // From the managed object's finalizer (Mono's finalizer thread): the
    // record is queued and released on the main thread.
    static void CleanupCoroutineGC(Coroutine* coroutine);
    // Releases the records the finalizer queued; the main thread calls it
    // every frame.
    static void ProcessFinalizedCoroutines();
    static int GetLiveCoroutineCountForTesting();
};
