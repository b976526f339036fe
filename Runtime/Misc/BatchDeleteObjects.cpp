/*
 * Destroys objects in two steps: step 1 on the committing thread under the object creation lock,
 * step 2 on a worker thread, or on the caller when no worker exists. A batch is created, filled
 * and committed, and with a worker its slots lie directly in the stream buffer. Initialization and
 * cleanup must not fall between creating and committing a batch, because both calls choose their
 * path by whether the manager exists.
 */
#include "Runtime/Misc/BatchDeleteObjects.h"

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
const uint32_t kBatchDeleteBufferSize = 0x100000;

struct BatchDeleteManager
{
    Thread thread;
    ThreadedStreamBuffer stream;
    // Batches handed over and batches freed; only counters the two threads share.
    std::atomic<uint64_t> submitted{0};
    std::atomic<uint64_t> freed{0};
};

BatchDeleteManager* s_BatchDelete = nullptr;

void* BatchDeleteStep2Threaded(void* userData)
{
    BatchDeleteManager& manager = *static_cast<BatchDeleteManager*>(userData);
    ThreadedStreamBuffer& stream = manager.stream;
    for (;;)
    {
        const int32_t count = stream.ReadValueType<int32_t>(8);
        if (count <= 0)
        {
            // The end record counts as freed too, matching the increment in CleanupBatchDelete.
            stream.ReadReleaseData();
            manager.freed.fetch_add(1, std::memory_order_release);
            return nullptr;
        }
        Object* const* slots = static_cast<Object* const*>(stream.GetReadDataPointer(static_cast<uint32_t>(count) * sizeof(Object*), 8));
        for (int32_t i = 0; slots != nullptr && i < count; ++i)
        {
            if (slots[i] != nullptr)
                delete_object_internal_step2(slots[i]);
        }
        // Released only after the loop, because slots points into the buffer and the writer may
        // reuse released space.
        stream.ReadReleaseData();
        manager.freed.fetch_add(1, std::memory_order_release);
    }
}
} // namespace

void InitializeBatchDelete()
{
    if (s_BatchDelete != nullptr)
        return;
    s_BatchDelete = ORVIK_NEW(BatchDeleteManager, kMemGarbageCollector)();
    s_BatchDelete->stream.Create(ThreadedStreamBuffer::kModeThreaded, kBatchDeleteBufferSize);
    s_BatchDelete->thread.SetName("BatchDeleteObjects");
    s_BatchDelete->thread.SetPriority(kBelowNormalPriority);
    // Started last: the thread reads from the stream at once, so the stream must already exist.
    s_BatchDelete->thread.Run(BatchDeleteStep2Threaded, s_BatchDelete);
}

void CleanupBatchDelete()
{
    if (s_BatchDelete == nullptr)
        return;
    // A count of 0 ends the thread; as the last record it is reached after the batches submitted
    // earlier have been freed.
    s_BatchDelete->stream.WriteValueType<int32_t>(0, 8);
    s_BatchDelete->submitted.fetch_add(1, std::memory_order_release);
    s_BatchDelete->stream.WriteSubmitData();
    s_BatchDelete->thread.WaitForExit();
    s_BatchDelete->stream.Destroy();
    ORVIK_DELETE(s_BatchDelete, kMemGarbageCollector);
    s_BatchDelete = nullptr;
}

void CreateBatchDelete(BatchDelete& batch, size_t count)
{
    const size_t maxCount = kMaxObjectsToBatchDelete;
    const size_t reserved = count < maxCount ? count : maxCount;
    batch.reservedObjectCount = reserved;
    batch.objectCount = 0;
    // A record with count 0 would end the thread: an empty batch writes nothing.
    if (s_BatchDelete == nullptr || reserved == 0)
    {
        batch.objects = reserved != 0 ? static_cast<Object**>(ORVIK_MALLOC(kMemTempAlloc, reserved * sizeof(Object*))) : nullptr;
        return;
    }
    ThreadedStreamBuffer& stream = s_BatchDelete->stream;
    // With 3 reserved, the record is the number 3 and then 3 pointer slots; the alignment of 8
    // must match the reads in BatchDeleteStep2Threaded.
    stream.WriteValueType<int32_t>(static_cast<int32_t>(reserved), 8);
    batch.objects = static_cast<Object**>(stream.GetWriteDataPointer(static_cast<uint32_t>(reserved * sizeof(Object*)), 8));
}

void AddToBatchDelete(BatchDelete& batch, Object* object)
{
    // A full batch is committed and replaced by one of the largest size; a batch created with
    // count 0 also lands here, as 0 equals 0.
    if (batch.objectCount == batch.reservedObjectCount)
    {
        CommitBatchDelete(batch);
        CreateBatchDelete(batch, kMaxObjectsToBatchDelete);
    }
    batch.objects[batch.objectCount++] = object;
}

void CommitBatchDelete(BatchDelete& batch)
{
    if (batch.reservedObjectCount == 0)
    {
        ORVIK_FREE(kMemTempAlloc, batch.objects);
        batch.objects = nullptr;
        batch.objectCount = 0;
        return;
    }
    LockObjectCreation();
    for (size_t i = 0; i < batch.objectCount; ++i)
    {
        if (batch.objects[i] != nullptr)
            delete_object_internal_step1(batch.objects[i]);
    }
    // The worker reads as many slots as were reserved: with 5 reserved and 2 added, slots 2 to 4
    // must be null or leftover bytes would be taken for objects.
    for (size_t i = batch.objectCount; i < batch.reservedObjectCount; ++i)
        batch.objects[i] = nullptr;
    UnlockObjectCreation();

    if (s_BatchDelete == nullptr)
    {
        for (size_t i = 0; i < batch.objectCount; ++i)
        {
            if (batch.objects[i] != nullptr)
                delete_object_internal_step2(batch.objects[i]);
        }
        ORVIK_FREE(kMemTempAlloc, batch.objects);
    }
    else
    {
        // Counted before the hand-over, so freed cannot overtake submitted.
        s_BatchDelete->submitted.fetch_add(1, std::memory_order_release);
        s_BatchDelete->stream.WriteSubmitData();
    }
    batch.objects = nullptr;
    batch.objectCount = 0;
    batch.reservedObjectCount = 0;
}

void BatchDeleteObjectInternal(const int* instanceIDs, int count)
{
    if (instanceIDs == nullptr)
        return;
    // If the limit were 100, 250 ids would go in batches of 100, 100 and 50; a count of 0 or less
    // does nothing.
    for (int done = 0; done < count;)
    {
        const int maxCount = kMaxObjectsToBatchDelete;
        const int n = count - done < maxCount ? count - done : maxCount;
        BatchDelete batch;
        CreateBatchDelete(batch, static_cast<size_t>(n));
        // The lookup does not load: an object that is not in memory gives a null slot.
        LockObjectCreation();
        for (int i = 0; i < n; ++i)
            batch.objects[batch.objectCount++] = Object::IDToPointer(instanceIDs[done + i]);
        UnlockObjectCreation();
        CommitBatchDelete(batch);
        done += n;
    }
}

bool HasBatchDeleteObjects()
{
    if (s_BatchDelete == nullptr)
        return false;
    // Equal counts mean the worker has freed what was submitted; a batch still being filled is not
    // counted.
    return s_BatchDelete->submitted.load(std::memory_order_acquire) != s_BatchDelete->freed.load(std::memory_order_acquire);
}
