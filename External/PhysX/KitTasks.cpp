#include "External/PhysX/KitInternal.h"
#include "External/PhysX/PxTask.h"

namespace physx
{
void PxLightCpuTask::setup(PxTaskManager& manager, PxLightCpuTask* continuation)
{
    m_TaskManager.store(&manager, std::memory_order_relaxed);
    m_Continuation.store(continuation, std::memory_order_relaxed);
    m_ReferenceCount.store(1, std::memory_order_release);
    if (continuation != nullptr)
        continuation->addReference();
}

void PxLightCpuTask::removeReference()
{
    // The last reference: everything written before any release is seen by
    // the thread that runs the task.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    PxTaskManager* manager = m_TaskManager.load(std::memory_order_acquire);
    if (manager == nullptr)
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "Task \"%s\" became ready without a task manager; it was not run.", getName());
        return;
    }
    manager->submitTask(*this);
}

void PxLightCpuTask::release()
{
    // A task without a continuation writes nothing here: it may already be
    // set up again.
    PxLightCpuTask* continuation = m_Continuation.load(std::memory_order_acquire);
    if (continuation == nullptr)
        return;
    m_Continuation.store(nullptr, std::memory_order_relaxed);
    continuation->removeReference();
}
} // namespace physx
