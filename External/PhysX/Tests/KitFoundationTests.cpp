// The foundation and the physics object: versions, one of each at a time,
// errors with the kit's file and line, the error level and the test switch.
#include <gtest/gtest.h>

#include "External/PhysX/PxKitTesting.h"
#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

// Each version refused leaves nothing allocated, and the kit's own version then succeeds once. A
// foundation already made blocks a second until it is released, and its release must give every
// block back.
TEST(KitFoundation, OnlyTheKitVersionMakesAFoundation)
{
    RecordingAllocator allocator;
    RecordingErrors errors;
    // Zero, the two neighbours of the kit's version and one further value: the match is exact, so
    // a near miss is refused too.
    for (uint32_t version : {0u, kKitVersion - 1, kKitVersion + 1, 0x03040000u})
    {
        EXPECT_EQ(CreateKitFoundation(version, allocator, errors), nullptr) << version;
        EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 1) << version;
        // Taking the reports empties the recorder, so the count of 1 holds anew for each version.
        errors.Take();
    }
    EXPECT_EQ(allocator.TotalBlocks(), 0);

    // The literal, in place of kKitVersion, makes this test fail if the constant changes.
    PxFoundation* foundation = CreateKitFoundation(50528512u, allocator, errors);
    ASSERT_NE(foundation, nullptr);
    EXPECT_TRUE(errors.Take().empty());
    // One at a time.
    EXPECT_EQ(CreateKitFoundation(kKitVersion, allocator, errors), nullptr);
    // The version was right this time, so the refusal is an invalid operation and not an invalid
    // parameter.
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_OPERATION), 1);
    foundation->release();
    EXPECT_EQ(allocator.OutstandingBlocks(), 0);
}

TEST(KitFoundation, ThePhysicsObjectHoldsTheFoundationAndTheScale)
{
    RecordingAllocator allocator;
    RecordingErrors errors;
    PxFoundation* foundation = CreateKitFoundation(kKitVersion, allocator, errors);
    ASSERT_NE(foundation, nullptr);

    PxTolerancesScale scale;
    EXPECT_EQ(scale.length, 1.0f);
    EXPECT_EQ(scale.mass, 1000.0f);
    EXPECT_EQ(scale.speed, 10.0f);
    // Another version, a broken scale, allocation tracking, a profile zone manager.
    PxTolerancesScale broken;
    // Only the speed is spoiled; the other fields keep their defaults, so the refusal can come
    // from nothing else.
    broken.speed = -1.0f;
    EXPECT_EQ(PxCreateBasePhysics(kKitVersion + 1, *foundation, scale), nullptr);
    EXPECT_EQ(PxCreateBasePhysics(kKitVersion, *foundation, broken), nullptr);
    EXPECT_EQ(PxCreateBasePhysics(kKitVersion, *foundation, scale, true), nullptr);
    // The cast only supplies a non-null pointer; there is no manager behind it, so the call has to
    // refuse it without using it.
    EXPECT_EQ(PxCreateBasePhysics(kKitVersion, *foundation, scale, false, reinterpret_cast<PxProfileZoneManager*>(&errors)), nullptr);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 4);
    errors.Take();

    PxPhysics* physics = PxCreateBasePhysics(kKitVersion, *foundation, scale);
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(&physics->getFoundation(), foundation);
    EXPECT_EQ(physics->getTolerancesScale().mass, 1000.0f);
    // The same arguments that just worked now fail, because one physics object already exists.
    EXPECT_EQ(PxCreateBasePhysics(kKitVersion, *foundation, scale), nullptr);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_OPERATION), 1);
    PxRegisterArticulations(*physics);
    PxRegisterHeightFields(*physics);
    PxRegisterCloth(*physics);
    PxRegisterParticles(*physics);
    EXPECT_TRUE(PxInitExtensions(*physics));
    EXPECT_TRUE(PxInitVehicleSDK(*physics));

    // The foundation outlives what is made on it.
    errors.Take();
    // Refused while the physics object lives: the foundation stays valid, and the same call
    // succeeds below once physics is gone. Shutdown runs in the reverse order of setup.
    foundation->release();
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_OPERATION), 1);
    PxCloseVehicleSDK();
    PxCloseExtensions();
    physics->release();
    foundation->release();
    EXPECT_EQ(allocator.OutstandingBlocks(), 0);
}

TEST(KitFoundation, ErrorsCarryTheKitsCodeFileAndLineAndFollowTheErrorLevel)
{
    RecordingAllocator allocator;
    RecordingErrors errors;
    // Declared after the allocator and the recorder, so it is destroyed before them.
    KitScope kit(allocator, errors);
    ASSERT_NE(kit.physics, nullptr);
    EXPECT_EQ(kit.foundation->getErrorLevel(), static_cast<uint32_t>(PxErrorCode::eMASK_ALL));

    EXPECT_EQ(kit.physics->createMaterial(std::nanf(""), 0.5f, 0.5f), nullptr);
    std::vector<RecordingErrors::Report> reports = errors.Take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, PxErrorCode::eINVALID_PARAMETER);
    // The kit's own source file, by name, and a line in it.
    EXPECT_EQ(reports[0].file.rfind("Kit", 0), 0u) << reports[0].file;
    EXPECT_NE(reports[0].file.find(".cpp"), std::string::npos) << reports[0].file;
    EXPECT_GT(reports[0].line, 0);
    EXPECT_FALSE(reports[0].message.empty());

    // Codes outside the level are not reported.
    kit.foundation->setErrorLevel(PxErrorCode::eINVALID_OPERATION);
    // The value is still refused with null; only the report is dropped, since eINVALID_PARAMETER
    // is not in the level just set.
    EXPECT_EQ(kit.physics->createMaterial(-1.0f, 0.5f, 0.5f), nullptr);
    EXPECT_TRUE(errors.Take().empty());
    kit.foundation->setErrorLevel(static_cast<uint32_t>(PxErrorCode::eMASK_ALL));
}

TEST(KitFoundation, TheTestSwitchFailsOneKindOfCreation)
{
    struct Case
    {
        KitTestFailure failure;
        // What should still succeed. A failed foundation or physics object takes all that follows
        // with it, while failed extensions leave the scene working.
        bool foundation, physics, extensions, scene;
    };
    const Case cases[] = {
        {KitTestFailure::eNONE, true, true, true, true},       {KitTestFailure::eFOUNDATION, false, false, false, false},
        {KitTestFailure::ePHYSICS, true, false, false, false}, {KitTestFailure::eEXTENSIONS, true, true, false, true},
        {KitTestFailure::eSCENE, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.failure));
        // Set before the KitScope, which makes the foundation and physics as it is constructed.
        SetKitTestFailure(c.failure);
        RecordingAllocator allocator;
        RecordingErrors errors;
        HoldingDispatcher dispatcher;
        {
            // The inner block ends the kit before the blocks are counted below.
            KitScope kit(allocator, errors);
            EXPECT_EQ(kit.foundation != nullptr, c.foundation);
            EXPECT_EQ(kit.physics != nullptr, c.physics);
            if (kit.physics != nullptr)
            {
                EXPECT_EQ(PxInitExtensions(*kit.physics), c.extensions);
                PxScene* scene = kit.MakeScene(dispatcher);
                EXPECT_EQ(scene != nullptr, c.scene);
                if (scene != nullptr)
                    scene->release();
            }
        }
        // The switch outlasts the loop's locals, so leaving it set would make later tests fail.
        SetKitTestFailure(KitTestFailure::eNONE);
        EXPECT_EQ(allocator.OutstandingBlocks(), 0);
    }
}
