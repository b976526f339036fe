// Geometry jobs: a job of the job queue writes vertices straight into a
// mapped device vertex buffer from a worker thread; the device unmaps the
// buffer when the job's result is needed or at the end of the frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDevice;
class VertexBuffer;

// What a geometry job works on; the caller's record starts with this, and
// the mapped write address (null when mapping failed) is stored in it before
// the job runs.
struct GeometryJobData
{
    void* outputVertices;
};

// Runs on a worker with the instruction's job data (a GeometryJobData*).
typedef void GeometryJobFunc(void* jobData);

struct GeometryJobInstruction
{
    UniqueSmallID fence; // the low 24 bits index the device's task table
    GeometryJobData* data;
    VertexBuffer* vertexBuffer;
    uint32_t vertexOffset;
    uint32_t vertexSize;
};

class GeometryJobTasks
{
public:
    GeometryJobTasks();
    ~GeometryJobTasks();

    // Maps each instruction's range and schedules its job (in batches).
    void ScheduleGeometryJobs(GfxDevice& device, GeometryJobFunc* jobFunction, const GeometryJobInstruction* instructions, uint32_t count);
    // Waits for the task's job and unmaps its buffer; a free task does nothing.
    void SyncGeometryJob(GfxDevice& device, uint32_t index);
    // Syncs every task that holds a buffer, in index order.
    void EndGeometryJobFrame(GfxDevice& device);

private:
    struct GeometryJobTask
    {
        VertexBuffer* buffer = nullptr;
        size_t mappedSize = 0;
        JobFence fence;
    };

    dynamic_array<GeometryJobTask> m_Tasks;
};
