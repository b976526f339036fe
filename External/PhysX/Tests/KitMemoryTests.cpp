// Every byte the kit and the simulation library take comes from the
// allocator callback, 16-byte aligned, and goes back at release; blocks the
// kit frees serve its next requests of their size.
#include <gtest/gtest.h>

#include <malloc.h>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "External/PhysX/KitObjects.h"
#include "External/PhysX/Tests/KitTestSupport.h"
#include "Runtime/Allocator/MemoryManager.h"

using namespace physx;

namespace
{
// What the process's heaps hold outside the allocator callback: the C heap
// and the engine's allocators (the test program's operator new among them).
size_t HeapInUse()
{
    return mallinfo2().uordblks + GetMemoryManager().GetTotalAllocatedMemory();
}
} // namespace

TEST(KitMemory, TheKitAndTheSimulationLibraryTakeMemoryOnlyFromTheAllocator)
{
    RecordingAllocator allocator(true);
    RecordingErrors errors;
    HoldingDispatcher dispatcher;
    // The dispatcher's queue grows on the heap: room is made first.
    dispatcher.held.resize(8);
    dispatcher.held.clear();

    const size_t before = HeapInUse();
    {
        KitScope kit(allocator, errors);
        ASSERT_NE(kit.physics, nullptr);
        PxScene* scene = kit.MakeScene(dispatcher, PxSceneFlag::eCONTINUOUS_COLLISION);
        ASSERT_NE(scene, nullptr);
        PxMaterial* material = kit.physics->createMaterial(1.0f, 1.0f, 0.01f);
        PxRigidStatic* actor = kit.physics->createRigidStatic(PxTransform());
        scene->addActor(*actor);
        PxCooking* cooking = CreateKitCooking(kKitVersion, *kit.foundation, PxCookingParams(kit.physics->getTolerancesScale()));
        PxVehicleSurfaceToTireFrictions* frictions = PxVehicleSurfaceToTireFrictions::allocate(1, 1);
        CountingTask completion;
        completion.setup(*scene->getTaskManager(), nullptr);
        scene->simulate(0.02f, &completion);
        completion.removeReference();
        while (!dispatcher.held.empty())
            dispatcher.RunOldest();
        EXPECT_TRUE(scene->fetchResults(true));
        EXPECT_EQ(completion.runs.load(), 1);

        EXPECT_GT(allocator.OutstandingBytes(), 0);
        EXPECT_EQ(HeapInUse(), before);
        frictions->release();
        cooking->release();
        material->release();
        // The actor and the scene go with the physics object.
    }
    EXPECT_EQ(HeapInUse(), before);
    EXPECT_EQ(allocator.OutstandingBlocks(), 0);
    EXPECT_EQ(allocator.OutstandingBytes(), 0);
    EXPECT_GT(allocator.TotalBlocks(), 10);
    EXPECT_EQ(allocator.Misaligned(), 0);
    EXPECT_TRUE(errors.Take().empty());
}

TEST(KitMemory, BodiesMadeAndReleasedAgainAndAgainTakeNoNewBlocks)
{
    RecordingAllocator allocator;
    RecordingErrors errors;
    HoldingDispatcher dispatcher;
    {
        KitScope kit(allocator, errors);
        ASSERT_NE(kit.physics, nullptr);
        PxScene* scene = kit.MakeScene(dispatcher);
        ASSERT_NE(scene, nullptr);
        PxMaterial* material = kit.physics->createMaterial(0.5f, 0.5f, 0.0f);
        int64_t blocksAfterFirstRound = 0;
        for (int round = 0; round < 5; ++round)
        {
            PxRigidActor* actors[4];
            for (int i = 0; i < 4; ++i)
            {
                const PxTransform pose(PxVec3(3.0f * i, 0.0f, 0.0f));
                actors[i] = i % 2 == 0 ? static_cast<PxRigidActor*>(kit.physics->createRigidDynamic(pose))
                                       : static_cast<PxRigidActor*>(kit.physics->createRigidStatic(pose));
                ASSERT_NE(actors[i]->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), &material, 1), nullptr);
                actors[i]->createShape(PxSphereGeometry(0.5f), &material, 1, PxShapeFlag::eTRIGGER_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE);
                scene->addActor(*actors[i]);
            }
            ASSERT_EQ(GetKitSceneWorld(*scene)->getNumCollisionObjects(), 8);
            for (PxRigidActor* actor : actors)
                actor->release();
            if (round == 0)
                blocksAfterFirstRound = allocator.TotalBlocks();
        }
        // The later rounds were served from the blocks the first gave back.
        EXPECT_EQ(allocator.TotalBlocks(), blocksAfterFirstRound);
        material->release();
    }
    EXPECT_EQ(allocator.OutstandingBlocks(), 0);
    EXPECT_TRUE(errors.Take().empty());
}
