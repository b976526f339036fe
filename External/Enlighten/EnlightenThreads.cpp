#include "External/Enlighten/EnlightenThreads.h"

namespace Enlighten
{
void MultithreadCpuWorkerCommon::BeginStage(int32_t taskCount)
{
    m_TaskCount = taskCount > 0 ? taskCount : 0;
    m_NextTask.store(0);
}

bool MultithreadCpuWorkerCommon::DoNextTask(int32_t threadIndex)
{
    const int32_t task = m_NextTask.fetch_add(1);
    if (task >= m_TaskCount)
    {
        // Keeps the counter from running past the range on long drains.
        m_NextTask.store(m_TaskCount);
        return false;
    }
    RunTask(task, threadIndex);
    return true;
}
} // namespace Enlighten
