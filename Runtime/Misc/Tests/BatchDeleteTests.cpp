/*
 * Checks that objects handed to a batch are unregistered at commit and freed in order by the batch
 * delete thread. The recorders write "freed" and their label to a shared journal as they die.
 * Tests therefore empty the journal first and wait for the thread before reading it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/Tests/GameObjectUtilityTestsSupport.h"

namespace
{
UtilityRecorder& MakeRecorder(const std::string& label)
{
    UtilityRecorder& r = *static_cast<UtilityRecorder*>(Object::Produce(kUtilityRecorderClassID, 0, kMemBaseObject, kCreateRegistered));
    r.label = label;
    return r;
}
} // namespace

TEST(BatchDelete, ABatchReservesAtMost256SlotsAndTheCallerOpensTheNext)
{
    Journal().Take();
    std::vector<int> ids;
    BatchDelete batch;
    // Of 1000 slots asked for, 256 are reserved. The 600 objects thus fill two whole batches,
    // committed on the way (512 objects), and leave 88 in a third. That is why index 511 is
    // already unregistered while 512 stays findable until the explicit commit.
    CreateBatchDelete(batch, 1000);
    EXPECT_EQ(batch.reservedObjectCount, 256u);
    for (int i = 0; i < 600; ++i)
    {
        UtilityRecorder& r = MakeRecorder(std::to_string(i));
        ids.push_back(r.GetInstanceID());
        AddToBatchDelete(batch, &r);
    }
    // Every committed object is unregistered at once, before the thread frees it.
    EXPECT_EQ(Object::IDToPointer(ids[0]), nullptr);
    EXPECT_EQ(Object::IDToPointer(ids[511]), nullptr);
    EXPECT_NE(Object::IDToPointer(ids[512]), nullptr);
    CommitBatchDelete(batch);
    WaitForBatchDelete();

    const std::vector<std::string> freed = Journal().Take();
    ASSERT_EQ(freed.size(), 600u);
    for (int i = 0; i < 600; ++i)
        EXPECT_EQ(freed[i], "freed " + std::to_string(i));
    EXPECT_FALSE(HasBatchDeleteObjects());
}

TEST(BatchDelete, UnfilledSlotsAndObjectsThatAreNotLoadedAreSkipped)
{
    Journal().Take();
    BatchDelete batch;
    // Ten slots for two objects: the eight empty ones must not reach the journal.
    CreateBatchDelete(batch, 10);
    AddToBatchDelete(batch, &MakeRecorder("a"));
    AddToBatchDelete(batch, &MakeRecorder("b"));
    CommitBatchDelete(batch);

    UtilityRecorder& c = MakeRecorder("c");
    const int ids[] = {c.GetInstanceID(), -999998, 123456};
    BatchDeleteObjectInternal(ids, 3);
    WaitForBatchDelete();
    EXPECT_EQ(Journal().Take(), (std::vector<std::string>{"freed a", "freed b", "freed c"}));
}

TEST(BatchDelete, CleanupReturnsOnlyAfterEveryEarlierBatchIsFreed)
{
    Journal().Take();
    for (int n = 0; n < 20; ++n)
    {
        BatchDelete batch;
        CreateBatchDelete(batch, 50);
        for (int i = 0; i < 50; ++i)
            AddToBatchDelete(batch, &MakeRecorder("x"));
        CommitBatchDelete(batch);
    }
    // Also stops the service, so the last part of this test runs without it.
    CleanupBatchDelete();
    EXPECT_EQ(Journal().Take().size(), 1000u);
    EXPECT_FALSE(HasBatchDeleteObjects());

    // Without the service a commit frees at once, on this thread.
    BatchDelete batch;
    CreateBatchDelete(batch, 1);
    AddToBatchDelete(batch, &MakeRecorder("now"));
    CommitBatchDelete(batch);
    EXPECT_EQ(Journal().Take(), (std::vector<std::string>{"freed now"}));

    // Starts the service again for tests that run later in the same process.
    InitializeBatchDelete();
}
