// The handle of work that finishes later than the call that started it (a
// scene load, a Resources load, an unload of unused assets ...). The engine
// code doing the work, the loading queue and a waiting coroutine each hold a
// reference; the last Release deletes the operation.
#pragma once

#include <atomic>
#include <cstddef>

class Object;

class AsyncOperation
{
public:
    typedef void CoroutineCallback(Object* target, void* userData);
    typedef void CoroutineCleanup(void* userData);

    // One reference, the creator's.
    AsyncOperation();
    virtual ~AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    // Operations live under kMemFile: create them with plain new and let the
    // last Release delete them.
    static void* operator new(size_t size);
    static void operator delete(void* ptr);

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    // Any thread.
    void Retain();
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Main thread. Four nulls remove a registration.
    void SetCoroutineCallback(CoroutineCallback* callback, Object* target, void* userData, CoroutineCleanup* cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Calls the callback when its target object still exists, then the
    // cleanup; a second call does nothing.
    void InvokeCoroutine();
    // For an operation discarded unfinished: the cleanup only.
    void CleanupCoroutine();

private:
    std::atomic<int> m_RefCount;
    CoroutineCallback* m_CoroutineCallback;
    CoroutineCleanup* m_CoroutineCleanup;
    void* m_CoroutineData;
    int m_CoroutineTarget;
};
