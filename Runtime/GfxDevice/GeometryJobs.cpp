#include "Runtime/GfxDevice/GeometryJobs.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"

GeometryJobTasks::GeometryJobTasks() : m_Tasks(kMemGfxDevice)
{
    m_Tasks.reserve(64);
}

GeometryJobTasks::~GeometryJobTasks() = default;

void GeometryJobTasks::ScheduleGeometryJobs(GfxDevice& device, GeometryJobFunc* jobFunction, const GeometryJobInstruction* instructions,
                                            uint32_t count)
{
    if (m_Tasks.capacity() < 128)
        m_Tasks.reserve(128);
    // The table is grown before any job is scheduled: the dispatcher keeps a
    // reference to each task's fence, which must not move.
    uint32_t needed = static_cast<uint32_t>(m_Tasks.size());
    for (uint32_t i = 0; i < count; ++i)
        needed = std::max<uint32_t>(needed, instructions[i].fence.index + 1);
    while (m_Tasks.size() < needed)
        m_Tasks.push_back(GeometryJobTask());

    JobBatchDispatcher dispatcher(kJobPriorityNormal, 64);
    for (uint32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& instruction = instructions[i];
        const uint32_t index = instruction.fence.index;
        // A task still mapped from an earlier use of the slot is finished first.
        if (m_Tasks[index].buffer != nullptr)
            SyncGeometryJob(device, index);
        GeometryJobTask& task = m_Tasks[index];
        void* mapped = device.BeginWriteVertices(instruction.vertexBuffer, instruction.vertexOffset, instruction.vertexSize);
        if (mapped != nullptr)
        {
            task.buffer = instruction.vertexBuffer;
            task.mappedSize = instruction.vertexSize;
        }
        instruction.data->outputVertices = mapped;
        dispatcher.ScheduleJobDependsInternal(task.fence, jobFunction, instruction.data, JobFence());
    }
}

void GeometryJobTasks::SyncGeometryJob(GfxDevice& device, uint32_t index)
{
    if (index >= m_Tasks.size())
        return;
    GeometryJobTask& task = m_Tasks[index];
    if (task.fence.HasFenceBeenUsed())
        CompleteFenceInternal(task.fence);
    if (task.buffer == nullptr)
        return;
    device.EndWriteVertices(task.buffer, task.mappedSize);
    task.buffer = nullptr;
    task.mappedSize = 0;
}

void GeometryJobTasks::EndGeometryJobFrame(GfxDevice& device)
{
    for (uint32_t i = 0; i < m_Tasks.size(); ++i)
        SyncGeometryJob(device, i);
}
