/*
 * Drives managed enumerators as coroutines: Run calls MoveNext and, if it advanced, the value of
 * Current is turned into a wait that later leads back through ContinueCoroutine to Run. Each
 * pending wait owns one count of m_RefCount, which CleanupCoroutine gives back; the last release
 * ends the record. An ended record whose managed object still exists stays allocated until that
 * object is finalized and ProcessFinalizedCoroutines deletes it. Counts and links between records
 * are unlocked and belong to the main thread; only the queue of finalized records is shared.
 */
#include "Runtime/Mono/Coroutine.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Records whose managed object was finalized, waiting for the main thread.
Mutex s_FinalizedMutex;
std::vector<Coroutine*>* s_Finalized = nullptr;
// Counts allocated records, so one that has ended but is still referenced by its managed object is
// included.
int s_LiveCoroutines = 0;
const ScriptingAsyncOperationServices* s_AsyncOperations = nullptr;
const ScriptingDownloadServices* s_Downloads = nullptr;

// The engine object behind a managed yield instruction: its first field.
void* NativePointerOf(MonoObject* value)
{
    void* native = nullptr;
    std::memcpy(&native, reinterpret_cast<const char*>(value) + Scripting::kObjectHeaderSize, sizeof(native));
    return native;
}

// Forgets the operation the record waited for: its registration and the
// record's hold on it.
void DropAsyncOperation(Coroutine& coroutine)
{
    // The field is cleared before the calls out, so a nested call finds nothing to drop a second
    // time. The callback is removed while the record's hold still keeps the operation alive.
    void* operation = coroutine.m_AsyncOperation;
    if (operation == nullptr)
        return;
    coroutine.m_AsyncOperation = nullptr;
    if (s_AsyncOperations != nullptr)
    {
        s_AsyncOperations->setCoroutineCallback(operation, nullptr, nullptr, nullptr, nullptr);
        s_AsyncOperations->release(operation);
    }
}

bool IsOrDerives(MonoClass* klass, MonoClass* base)
{
    // A class missing from the common table is null and matches nothing.
    return klass != nullptr && base != nullptr && (klass == base || scripting_class_is_subclass_of(klass, base));
}

void DeleteCoroutine(Coroutine* coroutine)
{
    ORVIK_DELETE(coroutine, kMemMono);
}
} // namespace

void SetScriptingAsyncOperationServices(const ScriptingAsyncOperationServices* services)
{
    // Only the pointer is kept, so the table must outlive its use here. While it is null, a
    // yielded operation just waits for the next frame.
    s_AsyncOperations = services;
}

void SetScriptingDownloadServices(const ScriptingDownloadServices* services)
{
    s_Downloads = services;
}

const ScriptingDownloadServices* GetScriptingDownloadServices()
{
    return s_Downloads;
}

Coroutine::Coroutine() : m_Node(this)
{
    ++s_LiveCoroutines;
}

Coroutine::~Coroutine()
{
    --s_LiveCoroutines;
}

int Coroutine::GetLiveCoroutineCountForTesting()
{
    return s_LiveCoroutines;
}

MonoObject* Coroutine::GetEnumerator() const
{
    return m_EnumeratorHandle != 0 ? scripting_gchandle_get_target(m_EnumeratorHandle) : nullptr;
}

void Coroutine::Run()
{
    // Keeps the record alive during the managed call, which may stop this very coroutine and
    // release the other holds.
    ++m_RefCount;
    ScriptingInvocation invocation(m_MoveNext);
    invocation.object = GetEnumerator();
    invocation.logContext = m_Behaviour != nullptr ? m_Behaviour->GetInstanceID() : 0;
    invocation.logException = true;
    MonoException* exception = nullptr;
    MonoObject* result = invocation.Invoke(&exception);
    const bool advanced = exception == nullptr && result != nullptr && *static_cast<uint8_t*>(scripting_object_unbox(result)) != 0;
    // Read before the release, which may delete the record. In a normal step the pending call
    // holds 1 and Run makes it 2, so 2 is read and the record survives. A 1 means that only Run's
    // own hold was left, and no member may be touched afterwards.
    const int count = m_RefCount;
    CleanupCoroutine(this);
    if (count == 1 || exception != nullptr)
        return;
    if (!advanced)
    {
        // The enumerator reached its end, so the waiter goes on at once. Both links are cut before
        // it runs, as it may start a new wait; the hold taken for the old wait is released last.
        // After an exception or a stop the waiter is released by CleanupCoroutine without being
        // run.
        if (Coroutine* waiting = m_ContinueWhenFinished)
        {
            m_ContinueWhenFinished = nullptr;
            waiting->m_WaitingFor = nullptr;
            if (waiting->m_Behaviour != nullptr)
                waiting->Run();
            CleanupCoroutine(waiting);
        }
        return;
    }
    if (m_Behaviour != nullptr)
        ProcessCoroutineCurrent();
}

void Coroutine::ProcessCoroutineCurrent()
{
    ScriptingInvocation invocation(m_Current);
    invocation.object = GetEnumerator();
    invocation.logContext = m_Behaviour->GetInstanceID();
    invocation.logException = true;
    MonoException* exception = nullptr;
    MonoObject* value = invocation.Invoke(&exception);
    if (exception != nullptr)
        return;
    if (value != nullptr)
    {
        HandleIEnumerableCurrentReturnValue(value);
        return;
    }
    // A null value waits one frame. The count belongs to the delayed call, which gives it back
    // through CleanupCoroutine.
    ++m_RefCount;
    m_Behaviour->CallDelayedForCoroutine(ContinueCoroutine, 0.0f, this, CleanupCoroutine, kCoroutineNextFrameMode);
}

void Coroutine::HandleIEnumerableCurrentReturnValue(MonoObject* value)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // The order of the tests matters only for related classes; the first match decides. Each path
    // that registers a wait raises the count first.
    MonoClass* klass = scripting_object_get_class(value);
    ZeruVizorozud& owner = *m_Behaviour;
    if (IsOrDerives(klass, common.waitForSeconds))
    {
        float seconds = 0;
        // The duration is read straight from the object's memory, so it must remain the first
        // field of the managed class.
        std::memcpy(&seconds, reinterpret_cast<const char*>(value) + Scripting::kObjectHeaderSize, sizeof(seconds));
        ++m_RefCount;
        owner.CallDelayedForCoroutine(ContinueCoroutine, seconds, this, CleanupCoroutine, kCoroutineNextFrameMode);
        return;
    }
    if (IsOrDerives(klass, common.waitForFixedUpdate))
    {
        ++m_RefCount;
        owner.CallDelayedForCoroutine(ContinueCoroutine, 0.0f, this, CleanupCoroutine, kCoroutineFixedStepMode);
        return;
    }
    if (IsOrDerives(klass, common.waitForEndOfFrame))
    {
        ++m_RefCount;
        owner.CallDelayedForCoroutine(ContinueCoroutine, -1.0f, this, CleanupCoroutine, kCoroutineEndOfFrameMode);
        return;
    }
    if (IsOrDerives(klass, common.coroutine))
    {
        Coroutine* other = nullptr;
        std::memcpy(&other, reinterpret_cast<const char*>(value) + Scripting::kObjectHeaderSize, sizeof(other));
        if (other == nullptr || other->m_Finished)
        {
            // Nothing to wait for: the next step runs inside this call, not in the next frame.
            Run();
            return;
        }
        if (other->m_ContinueWhenFinished != nullptr)
        {
            DebugStringToFile(
                "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!", 0,
                __FILE__, __LINE__, kLog, owner.GetInstanceID());
            // No hold is taken and nothing is scheduled, so this coroutine does not continue from
            // here.
            return;
        }
        ++m_RefCount;
        other->m_ContinueWhenFinished = this;
        m_WaitingFor = other;
        return;
    }
    if (common.www != nullptr && IsOrDerives(klass, common.www))
    {
        // A download without a native request, or without the download
        // layer, never finishes: the coroutine is not continued.
        void* download = NativePointerOf(value);
        if (download == nullptr || s_Downloads == nullptr || s_Downloads->callWhenDone == nullptr)
            return;
        ++m_RefCount;
        s_Downloads->callWhenDone(download, ContinueCoroutine, owner, this, CleanupCoroutine);
        return;
    }
    void* operation = IsOrDerives(klass, common.asyncOperation) && s_AsyncOperations != nullptr ? NativePointerOf(value) : nullptr;
    if (operation != nullptr)
    {
        ++m_RefCount;
        // A finished operation would have no completion left to report, so the next frame is used
        // instead.
        if (s_AsyncOperations->isDone(operation))
        {
            owner.CallDelayedForCoroutine(ContinueCoroutine, 0.0f, this, CleanupCoroutine, kCoroutineNextFrameMode);
            return;
        }
        if (s_AsyncOperations->hasCoroutineCallback(operation))
        {
            DebugStringToFile("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation "
                              "can only be yielded once.",
                              0, __FILE__, __LINE__, kError, owner.GetInstanceID());
            owner.CallDelayedForCoroutine(ContinueCoroutine, 0.0f, this, CleanupCoroutine, kCoroutineNextFrameMode);
            return;
        }
        // Lets go of an operation left from an earlier wait before m_AsyncOperation is
        // overwritten; otherwise its hold would be lost.
        DropAsyncOperation(*this);
        s_AsyncOperations->setCoroutineCallback(operation, ContinueCoroutine, &owner, this, CleanupCoroutine);
        s_AsyncOperations->retain(operation);
        m_AsyncOperation = operation;
        return;
    }
    // Anything else, an operation without a native one included: the next
    // frame.
    ++m_RefCount;
    owner.CallDelayedForCoroutine(ContinueCoroutine, 0.0f, this, CleanupCoroutine, kCoroutineNextFrameMode);
}

void Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // The call must arrive for the behaviour that owns the record; with any other object, or none,
    // the coroutine is not stepped.
    if (object == nullptr || static_cast<Object*>(coroutine->m_Behaviour) != object)
    {
        ErrorString("Coroutine continue failure");
        return;
    }
    // An operation that calls back has let go of its registration; the
    // record's hold on it ends here.
    if (coroutine->m_AsyncOperation != nullptr && s_AsyncOperations != nullptr &&
        !s_AsyncOperations->hasCoroutineCallback(coroutine->m_AsyncOperation))
    {
        void* operation = coroutine->m_AsyncOperation;
        coroutine->m_AsyncOperation = nullptr;
        s_AsyncOperations->release(operation);
    }
    coroutine->Run();
}

void Coroutine::CleanupCoroutine(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->m_RefCount > 0)
        return;
    // Set before the links are undone, so that a coroutine yielding this record later sees it as
    // finished and does not wait.
    coroutine->m_Finished = true;
    if (Coroutine* waiting = coroutine->m_ContinueWhenFinished)
    {
        coroutine->m_ContinueWhenFinished = nullptr;
        // Cleared first because the nested call may end the waiter, which would otherwise write
        // back into this record.
        waiting->m_WaitingFor = nullptr;
        CleanupCoroutine(waiting);
    }
    if (Coroutine* awaited = coroutine->m_WaitingFor)
    {
        // Keeps the awaited coroutine from continuing a record that has ended.
        awaited->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->m_Node.RemoveFromList();
    DropAsyncOperation(*coroutine);
    if (coroutine->m_EnumeratorHandle != 0)
    {
        scripting_gchandle_free(coroutine->m_EnumeratorHandle);
        coroutine->m_EnumeratorHandle = 0;
    }
    // While the managed object exists it still points here, so deletion is left to
    // ProcessFinalizedCoroutines.
    if (!coroutine->m_IsReferencedByMono)
        DeleteCoroutine(coroutine);
}

bool Coroutine::ReleaseAsyncOperationWait()
{
    if (m_AsyncOperation == nullptr)
        return false;
    // Gives back the hold of the wait. This may delete the record, so a caller that gets true must
    // not use it again.
    CleanupCoroutine(this);
    return true;
}

bool Coroutine::CompareCoroutineMethodName(void* callUserData, void* name)
{
    const Coroutine* coroutine = static_cast<Coroutine*>(callUserData);
    return !coroutine->m_Method.IsNull() &&
           std::strcmp(scripting_method_get_name(coroutine->m_Method), static_cast<const char*>(name)) == 0;
}

bool Coroutine::CompareCoroutineEnumerator(void* callUserData, void* enumerator)
{
    const MonoObject* own = static_cast<Coroutine*>(callUserData)->GetEnumerator();
    // An ended record has no enumerator, and the null test keeps it from matching a null argument.
    return own != nullptr && own == static_cast<MonoObject*>(enumerator);
}

bool Coroutine::CompareCoroutineDirect(void* callUserData, void* record)
{
    return callUserData == record;
}

void Coroutine::CleanupCoroutineGC(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    // Only queues the record: its count, list node and handle are not guarded by this mutex.
    Mutex::AutoLock lock(s_FinalizedMutex);
    if (s_Finalized == nullptr)
        s_Finalized = ORVIK_NEW(std::vector<Coroutine*>, kMemMono)();
    s_Finalized->push_back(coroutine);
}

void Coroutine::ProcessFinalizedCoroutines()
{
    std::vector<Coroutine*> finalized;
    {
        Mutex::AutoLock lock(s_FinalizedMutex);
        if (s_Finalized == nullptr || s_Finalized->empty())
            return;
        // Takes the whole queue at once, so the lock is not held while records are deleted.
        finalized.swap(*s_Finalized);
    }
    for (Coroutine* coroutine : finalized)
    {
        if (!coroutine->m_IsReferencedByMono)
            continue;
        if (coroutine->m_RefCount > 0)
        {
            // Still running or waiting: with the flag cleared, the last CleanupCoroutine deletes
            // the record itself.
            coroutine->m_IsReferencedByMono = 0;
            continue;
        }
        if (coroutine->m_Node.IsInList())
            ErrorString("coroutine->IsInList()");
        DeleteCoroutine(coroutine);
    }
}
