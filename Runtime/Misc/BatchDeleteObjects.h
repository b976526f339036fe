// Destruction in two steps across threads: the main thread unregisters the
// objects of a batch (step 1) when it commits it; the "BatchDeleteObjects"
// thread runs their destructors and frees their memory (step 2), in slot
// order, batches in commit order. Without the service (before start-up or in
// tools) a commit runs both steps at once.
#pragma once

#include <cstddef>

class Object;

// The producer's handle of one open batch; its slots live in the stream.
struct BatchDelete
{
    size_t reservedObjectCount;
    size_t objectCount;
    Object** objects;
};

enum
{
    kMaxObjectsToBatchDelete = 256,
};

void InitializeBatchDelete();
// Ends the thread after every earlier batch has been freed.
void CleanupBatchDelete();
// Reserves min(count, 256) slots.
void CreateBatchDelete(BatchDelete& batch, size_t count);
// Adds an object; when every slot is used the batch is committed and a new
// one of 256 slots opened.
void AddToBatchDelete(BatchDelete& batch, Object* object);
// Step 1 for every filled slot under the creation lock, then hands the batch over.
void CommitBatchDelete(BatchDelete& batch);
// Destroys the loaded objects among the IDs (others give null slots).
void BatchDeleteObjectInternal(const int* instanceIDs, int count);
// Committed batches the thread has not finished yet.
bool HasBatchDeleteObjects();
