/*
 * Keeps an asynchronous operation alive by an atomic reference count and holds at most one waiting
 * coroutine as a callback, target id, user data and cleanup. InvokeCoroutine uses a registration
 * up by running callback and cleanup, while CleanupCoroutine runs the cleanup alone. The scripting
 * host reaches the same object through a table of plain functions taking a void pointer, which a
 * registered pair of functions installs and removes.
 */
#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

AsyncOperation::AsyncOperation()
    : m_RefCount(1), m_CoroutineCallback(nullptr), m_CoroutineCleanup(nullptr), m_CoroutineData(nullptr), m_CoroutineTarget(0)
{
}

AsyncOperation::~AsyncOperation() {}

void* AsyncOperation::operator new(size_t size)
{
    return ORVIK_MALLOC(kMemFile, size);
}

void AsyncOperation::operator delete(void* ptr)
{
    ORVIK_FREE(kMemFile, ptr);
}

void AsyncOperation::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the subtraction: going from 2 to 1 yields 2 and keeps the
    // object, going from 1 to 0 yields 1 and deletes it.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback* callback, Object* target, void* userData, CoroutineCleanup* cleanup)
{
    m_CoroutineCallback = callback;
    // The id is kept instead of the pointer, so a target destroyed during the wait is looked up
    // and not dereferenced; 0 means no target and makes InvokeCoroutine skip the callback.
    m_CoroutineTarget = target != nullptr ? target->GetInstanceID() : 0;
    m_CoroutineData = userData;
    m_CoroutineCleanup = cleanup;
}

void AsyncOperation::InvokeCoroutine()
{
    CoroutineCallback* callback = m_CoroutineCallback;
    if (callback == nullptr)
        return;
    // Cleared first: the callback may register again or drop the operation.
    m_CoroutineCallback = nullptr;
    void* data = m_CoroutineData;
    CoroutineCleanup* cleanup = m_CoroutineCleanup;
    if (m_CoroutineTarget != 0)
    {
        // The waiting behaviour may have been destroyed meanwhile.
        Object* target = Object::IDToPointer(m_CoroutineTarget);
        if (target == nullptr)
            target = ReadObjectFromPersistentManager(m_CoroutineTarget);
        if (target != nullptr)
            callback(target, data);
    }
    // Runs even when the target is gone. Only local copies are used here, since the callback may
    // have replaced the fields or deleted this operation.
    if (cleanup != nullptr)
        cleanup(data);
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    m_CoroutineCallback = nullptr;
    if (m_CoroutineCleanup != nullptr)
        m_CoroutineCleanup(m_CoroutineData);
}

namespace
{
// Coroutines of the scripting host wait on operations through these.
bool ScriptingOperationIsDone(void* operation)
{
    // The void pointer must have been made from an AsyncOperation pointer, because static_cast
    // from void does not adjust the address.
    return static_cast<AsyncOperation*>(operation)->IsDone();
}

bool ScriptingOperationHasCoroutineCallback(void* operation)
{
    return static_cast<AsyncOperation*>(operation)->HasCoroutineCallback();
}

void ScriptingOperationSetCoroutineCallback(void* operation, ScriptingContinueCall* callback, Object* target, void* userData,
                                            ScriptingContinueCleanup* cleanup)
{
    static_cast<AsyncOperation*>(operation)->SetCoroutineCallback(callback, target, userData, cleanup);
}

void ScriptingOperationRetain(void* operation)
{
    static_cast<AsyncOperation*>(operation)->Retain();
}

void ScriptingOperationRelease(void* operation)
{
    static_cast<AsyncOperation*>(operation)->Release();
}

// Filled by position: retain and release share a signature, so swapping them would still compile.
const ScriptingAsyncOperationServices s_ScriptingAsyncOperationServices = {ScriptingOperationIsDone, ScriptingOperationHasCoroutineCallback,
                                                                           ScriptingOperationSetCoroutineCallback, ScriptingOperationRetain,
                                                                           ScriptingOperationRelease};

void InstallScriptingAsyncOperationServices()
{
    SetScriptingAsyncOperationServices(&s_ScriptingAsyncOperationServices);
}

void RemoveScriptingAsyncOperationServices()
{
    SetScriptingAsyncOperationServices(nullptr);
}

RegisterRuntimeInitializeAndCleanup s_ScriptingAsyncOperationServicesEntry(InstallScriptingAsyncOperationServices,
                                                                           RemoveScriptingAsyncOperationServices);
} // namespace
