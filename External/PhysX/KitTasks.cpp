#include "External/PhysX/KitInternal.h"
#include "External/PhysX/PxTask.h"

namespace physx
{
void PxLightCpuTask::setup(PxTaskManager& manager, PxLightCpuTask* continuation)
{
    m_TaskManager = &manager;
    m_Continuation = continuation;
    m_ReferenceCount.store(1, std::memory_order_relaxed);
    if (continuation != nullptr)
        continuation->addReference();
}

void PxLightCpuTask::removeReference()
{
    // The last reference: everything written before any release is seen by
    // the thread that runs the task.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (m_TaskManager == nullptr)
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "Task \"%s\" became ready without a task manager; it was not run.", getName());
        return;
    }
    m_TaskManager->submitTask(*this);
}

void PxLightCpuTask::release()
{
    PxLightCpuTask* continuation = m_Continuation;
    m_Continuation = nullptr;
    if (continuation != nullptr)
        continuation->removeReference();
}
} // namespace physx
