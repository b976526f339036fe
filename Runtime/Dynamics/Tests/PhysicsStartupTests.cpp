// The physics module's start-up and shutdown, each in a forked child (the
// kit's objects, the frame-loop slots and the callback lists are process
// state): what a normal start makes and gives back, and what a kit that will
// not start leaves running.
#include <gtest/gtest.h>

#include <string>

#include "External/PhysX/PxKitTesting.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManagerVehicles.h"
#include "Runtime/Dynamics/Tests/DynamicsTestSupport.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Testing/ChildProcess.h"

namespace
{
// Most tests here hand RunInChild a lambda that starts the module with InitializeClass, inspects
// the globals, calls CleanupClass and returns its ChildReport as text. The parent then accepts the
// child only if it exited with 0 and returned an empty text, so a crash and a failed check are
// told apart. Forced failures are set inside the child before InitializeClass, which keeps them
// away from the next test. The message-code test is the exception: it starts no kit and calls
// gErrorStream in the parent process.
void ExpectChildPassed(const ChildResult& child)
{
    EXPECT_EQ(0, child.exitCode) << "signal " << child.signal;
    EXPECT_EQ("", child.report);
}

// Counts the non-null entries. Callers compare a count from before the start with one from after
// it, so slots that were filled earlier do not disturb the result.
int FilledSceneUnloadedSlots()
{
    int filled = 0;
    for (GlobalCallbacks::PlainCallback* entry : GlobalCallbacks::Get().didUnloadScene.entries)
        filled += entry != nullptr;
    return filled;
}

// Tests the pointers for non-null and says nothing about which function each holds.
bool AllFiveSlotsFilled()
{
    const PlayerLookCallbacks& slots = gPlayerLoopCallbacks;
    return slots.PhysicsFixedUpdate && slots.PhysicsUpdate && slots.PhysicsRefreshWhenPaused && slots.PhysicsSkinnedClothUpdate &&
           slots.PhysicsResetInterpolatedTransformPosition;
}

// Calls through the slots without a null test, so InitializeClass must have run first; an empty
// slot would end the child here instead of failing a check.
void RunEverySlot()
{
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused();
    gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition();
    gPlayerLoopCallbacks.PhysicsFixedUpdate();
    gPlayerLoopCallbacks.PhysicsUpdate();
    gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate();
}

// Does nothing when invoked; its address is the marker by which the full-slots test recognises its
// own entries.
void NothingToDo() {}

class PhysicsStartupTest : public ::testing::Test
{
protected:
    // Runs in the parent before any fork, so each child starts with the classes already
    // registered.
    void SetUp() override { RegisterDynamicsClassesOnce(); }
};
} // namespace

TEST_F(PhysicsStartupTest, ANormalStartMakesEveryObjectAndShutdownGivesEveryByteBack)
{
    ExpectChildPassed(RunInChild(
        []
        {
            ChildReport r;
            LogRecorder log;
            // Has to be read before InitializeClass, which adds the module's own callback to the
            // array.
            const int slotsBefore = FilledSceneUnloadedSlots();
            PhysicsManager::InitializeClass();
            r.Check(gFoundation && gPhysicsSDK && gCooking && gPhysicsScene, "the foundation, physics, cooking object and scene");
            r.Check(gClothingScene == nullptr, "no cloth scene");
            r.Check(GetDynamicsSDK() == gPhysicsSDK && GetCooking() == gCooking && GetDynamicsScene() == gPhysicsScene, "the accessors");
            r.Check(GetRaycastInterface() != nullptr, "the batched ray casts published");
            r.Check(AllFiveSlotsFilled(), "the five frame-loop slots");
            // Start-up takes exactly one slot: with 3 filled beforehand, 4 are expected.
            r.Equal(FilledSceneUnloadedSlots(), slotsBefore + 1, "scene-unloaded slots");
            r.Check(PhysicsManager::s_HoleMaterial != nullptr && PhysicsManager::GetDefaultPxMaterial() == PhysicsManager::s_HoleMaterial,
                    "the hole material is the first kit material");
            r.Equal(gPhysicsScene->getGravity().y, -9.81f, "the scene's gravity");
            r.Equal(gPhysicsScene->getSceneDesc().cpuDispatcher == &gCpuDispatcher, true, "the engine's dispatcher");
            r.Equal(gPhysicsScene->getSceneDesc().filterShader == &_SimulationFilterShader, true, "the engine's filter shader");
            r.Check(gVehicleSceneQueryData != nullptr && gVehicleSceneQueryData->capacity == 128 && gVehicleBatchedSceneQuery != nullptr,
                    "the vehicles' query block and batch");
            r.Check(gVehicleFrictionPairs != nullptr && gVehicleFrictionPairs->getSurfaceTypeCount() == 1, "the friction table");
            // The vector may reserve more than it was asked for, hence the lower bound; the
            // bitset's size is exact.
            r.Check(gVehicles.capacity() >= 256 && gDirtyVehiclesBitset.size() == 256, "the vehicle lists");
            // Shows that the kit really allocates through NovodexAllocator. Without this, the
            // count of zero after shutdown would also pass if the allocator had never been used.
            r.Check(NovodexAllocator::GetOutstandingBlockCount() > 0 && NovodexAllocator::GetTotalAllocatedBytes() > 0,
                    "the kit's memory through the allocator");
            r.Check(log.Errors().empty(), "no errors");

            PhysicsManager::CleanupClass();
            r.Check(!gFoundation && !gPhysicsSDK && !gCooking && !gPhysicsScene && !PhysicsManager::s_HoleMaterial, "everything released");
            r.Check(!gVehicleSceneQueryData && !gVehicleBatchedSceneQuery && !gVehicleFrictionPairs, "the companions released");
            r.Equal(NovodexAllocator::GetOutstandingBlockCount(), 0u, "blocks the kit has not given back");
            r.Check(GetRaycastInterface() == nullptr, "the ray casts withdrawn");
            // The recorder has not been cleared since the start, so this covers start-up and
            // shutdown together.
            r.Check(log.Errors().empty(), "no errors at shutdown");
            return r.Text();
        }));
}

// Walks through a whole session without a kit: start, settings, frame slots, scene unload, queries
// and shutdown. The calls must neither crash nor log anything beyond the first message, and
// settings still work because the manager holds them.
TEST_F(PhysicsStartupTest, AKitThatWillNotStartLogsOnceAndLeavesFramesAndUnloadsHarmless)
{
    // The two failures stop the start at different depths, and each gets its own child because the
    // failure switch and the globals belong to the process.
    for (physx::KitTestFailure failure : {physx::KitTestFailure::eFOUNDATION, physx::KitTestFailure::ePHYSICS})
    {
        SCOPED_TRACE(static_cast<int>(failure));
        ExpectChildPassed(RunInChild(
            [failure]
            {
                ChildReport r;
                LogRecorder log;
                // Must come before InitializeClass, which is where the kit is created.
                physx::SetKitTestFailure(failure);
                PhysicsManager::InitializeClass();
                r.Equal(log.Count("Couldn't load physics"), 1, "the message");
                // Together with the count above, this means the start-up message is the sole
                // error.
                r.Equal(log.Errors().size(), size_t(1), "errors");
                for (const LogRecorder::Entry& entry : log.Entries())
                    r.Equal(entry.file, std::string(), "no file name on the message");
                r.Check(gPhysicsSDK == nullptr && gPhysicsScene == nullptr && gCooking == nullptr, "no kit");
                // The frame loop keeps calling the slots when there is no kit, so they have to be
                // filled with functions that cope with that; RunEverySlot below depends on it.
                r.Check(AllFiveSlotsFilled(), "the slots are still installed");

                ScopedPhysicsManager manager;
                // Both values differ from the defaults, so the checks after Reset can see it work:
                // 5.0 goes back to 2.0 and 50 back to 6.
                manager->SetBounceThreshold(5.0f);
                manager->SetSolverIterationCount(50);
                manager->Reset();
                RunEverySlot();
                GlobalCallbacks::Get().didUnloadScene.Invoke();
                r.Equal(manager->GetBounceThreshold(), 2.0f, "the bounce threshold");
                r.Equal(manager->GetSolverIterationCount(), 6, "the solver iterations");
                r.Check(gPhysicsScene == nullptr && gPhysicsSDK == nullptr, "still no kit");
                // Still the one error from start-up: the setters, the frame slots and the unload
                // callback added none.
                r.Equal(log.Errors().size(), size_t(1), "errors after frames");

                // Every query hits nothing, the out record untouched.
                RaycastHit hit;
                // A hit would not produce a negative distance, so finding -7 afterwards proves
                // that the failed queries left the record alone.
                hit.distance = -7.0f;
                const Ray ray(Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
                const Vector3f a(0.0f, 0.0f, 0.0f), b(0.0f, 1.0f, 0.0f), down(0.0f, -1.0f, 0.0f);
                r.Check(!manager->Raycast(ray, 10.0f, hit, ~0u) && !manager->RaycastTest(ray, 10.0f, ~0u), "no ray hit");
                r.Check(!manager->CapsuleCast(a, b, 0.5f, down, 10.0f, hit, ~0u) && !manager->CapsuleTest(a, b, 0.5f, ~0u) &&
                            !manager->SphereTest(a, 1.0f, ~0u),
                        "no capsule or sphere hit");
                r.Check(manager->RaycastAll(ray, 10.0f, ~0u).empty() && manager->CapsuleCastAll(a, b, 0.5f, down, 10.0f, ~0u).empty() &&
                            manager->OverlapSphere(a, 1.0f, ~0u).empty(),
                        "empty lists");
                r.Equal(hit.distance, -7.0f, "the out record untouched");

                PhysicsManager::CleanupClass();
                // With ePHYSICS the failure comes after the foundation step, so shutdown has to
                // release what a partial start made, even though gPhysicsSDK is null.
                r.Check(gFoundation == nullptr, "the foundation released");
                r.Equal(NovodexAllocator::GetOutstandingBlockCount(), 0u, "blocks the kit has not given back");
                return r.Text();
            }));
    }
}

// Extensions are optional to the start: their failure costs one error, and the cooking object and
// the scene are still made.
TEST_F(PhysicsStartupTest, FailingExtensionsAreLoggedAndStartUpGoesOn)
{
    ExpectChildPassed(RunInChild(
        []
        {
            ChildReport r;
            LogRecorder log;
            physx::SetKitTestFailure(physx::KitTestFailure::eEXTENSIONS);
            PhysicsManager::InitializeClass();
            // Compares the whole list, so a second error or a different text fails as well.
            r.Check(log.Errors() == std::vector<std::string>{"PxInitExtensions failed!"}, "only the extensions' error");
            r.Check(gPhysicsSDK && gCooking && gPhysicsScene, "the rest started");
            PhysicsManager::CleanupClass();
            r.Equal(NovodexAllocator::GetOutstandingBlockCount(), 0u, "blocks the kit has not given back");
            return r.Text();
        }));
}

// Covers the state between no kit and a full start: gPhysicsSDK is valid while gPhysicsScene is
// null. Code that tests the SDK pointer alone would go on to use a null scene here.
TEST_F(PhysicsStartupTest, ARefusedSceneLeavesEveryOperationOnTheSceneHarmless)
{
    ExpectChildPassed(RunInChild(
        []
        {
            ChildReport r;
            LogRecorder log;
            physx::SetKitTestFailure(physx::KitTestFailure::eSCENE);
            PhysicsManager::InitializeClass();
            r.Check(gPhysicsSDK != nullptr && gPhysicsScene == nullptr, "a kit without a scene");
            r.Check(!log.Errors().empty(), "the refusal is logged");
            // The hole material does not depend on the scene, and material lookups rely on it
            // being the first one.
            r.Check(PhysicsManager::GetDefaultPxMaterial() == PhysicsManager::s_HoleMaterial, "the hole material is still index 0");

            ScopedPhysicsManager manager;
            // These calls would normally pass their values on to the scene; here they must stop at
            // the manager.
            manager->SetGravity(Vector3f(1.0f, 2.0f, 3.0f));
            manager->SetBounceThreshold(4.0f);
            manager->AwakeFromLoad(kDefaultAwakeFromLoad);
            manager->CreateReports();
            RunEverySlot();
            GlobalCallbacks::Get().didUnloadScene.Invoke();
            r.Check(gPhysicsScene == nullptr, "no scene appears");
            // The manager keeps the threshold itself, so 4.0 survives without a scene to apply it
            // to.
            r.Equal(manager->GetBounceThreshold(), 4.0f, "the setting is kept");

            PhysicsManager::CleanupClass();
            r.Check(!gFoundation && !gPhysicsSDK, "released");
            r.Equal(NovodexAllocator::GetOutstandingBlockCount(), 0u, "blocks the kit has not given back");
            return r.Text();
        }));
}

TEST_F(PhysicsStartupTest, WithEverySceneUnloadedSlotTakenStartUpSucceedsAndScenesStay)
{
    ExpectChildPassed(RunInChild(
        []
        {
            ChildReport r;
            LogRecorder log;
            // Twenty distinct callbacks take every slot.
            CallbackArray<GlobalCallbacks::PlainCallback>& slots = GlobalCallbacks::Get().didUnloadScene;
            // Iterates by reference to the pointer, so the assignment below changes the array
            // itself and not a copy.
            for (GlobalCallbacks::PlainCallback*& entry : slots.entries)
            {
                if (entry == nullptr)
                    entry = NothingToDo;
            }
            // No slot is free for the module's own scene-unloaded callback; start-up has to carry
            // on without it and without an error.
            PhysicsManager::InitializeClass();
            r.Check(gPhysicsScene != nullptr, "started");
            // Holds only if the fill above found the slots empty, since it leaves occupied ones as
            // they are.
            bool allOurs = true;
            for (GlobalCallbacks::PlainCallback* entry : slots.entries)
                allOurs = allOurs && entry == NothingToDo;
            r.Check(allOurs, "no slot was replaced");

            // A scene made again would take the adaptive-force flag.
            ScopedPhysicsManager manager;
            manager->SetEnableAdaptiveForce(true);
            // Runs only NothingToDo, so nothing makes the scene again. The adaptive-force setting
            // was changed after the start, which is why its flag must still read 0 below.
            slots.Invoke();
            r.Equal(gPhysicsScene->getFlags() & physx::PxSceneFlag::eADAPTIVE_FORCE, 0u, "the start-up scene stays");
            r.Check(log.Errors().empty(), "no errors");
            PhysicsManager::CleanupClass();
            return r.Text();
        }));
}

// Needs no child, because reportError is called directly and the module is never started.
TEST_F(PhysicsStartupTest, TheKitsMessagesReachTheLogByTheirCode)
{
    struct Case
    {
        physx::PxErrorCode::Enum code;
        int entries;
        int mode;
        // True where the kit's file and line are passed on to the log entry; otherwise they must
        // be empty and 0.
        bool withFile;
    };
    // Debug information becomes a plain log entry without a file, the two warnings are dropped,
    // and the other five codes become errors that carry file and line.
    const Case cases[] = {
        {physx::PxErrorCode::eDEBUG_INFORMATION, 1, kLog, false},  {physx::PxErrorCode::eDEBUG_WARNING, 0, 0, false},
        {physx::PxErrorCode::ePERFORMANCE_WARNING, 0, 0, false},   {physx::PxErrorCode::eINVALID_PARAMETER, 1, kError, true},
        {physx::PxErrorCode::eINVALID_OPERATION, 1, kError, true}, {physx::PxErrorCode::eOUT_OF_MEMORY, 1, kError, true},
        {physx::PxErrorCode::eINTERNAL_ERROR, 1, kError, true},    {physx::PxErrorCode::eABORT, 1, kError, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.code));
        // A fresh recorder for each code, so the count below belongs to that code alone.
        LogRecorder log;
        gErrorStream.reportError(c.code, "kit says", "KitScene.cpp", 42);
        const std::vector<LogRecorder::Entry> entries = log.Entries();
        // An assertion and not an expectation, because entries[0] is read below and must exist.
        ASSERT_EQ(static_cast<int>(entries.size()), c.entries);
        // The dropped warnings leave nothing to inspect, so the mode of 0 in their rows is never
        // compared.
        if (c.entries == 0)
            continue;
        EXPECT_EQ(entries[0].message, "kit says");
        EXPECT_EQ(entries[0].mode, c.mode);
        EXPECT_EQ(entries[0].file, c.withFile ? "KitScene.cpp" : "");
        EXPECT_EQ(entries[0].line, c.withFile ? 42 : 0);
    }
}

TEST_F(PhysicsStartupTest, TheModuleInterfaceAnswersTheLoadedGravity)
{
    ExpectChildPassed(RunInChild(
        []
        {
            ChildReport r;
            // The interface is published by the module and not by InitializeClass, so it can be
            // asked for before the kit runs.
            InitializeModule_Physics();
            IPhysics* physics = GetIPhysics();
            r.Check(physics != nullptr, "published");
            // Deleting a null stream must be harmless, here even before the kit has started.
            physics->DeleteMemoryStream(nullptr);
            PhysicsManager::InitializeClass();
            {
                // The inner block ends the manager's life before CleanupClass takes the kit away.
                ScopedPhysicsManager manager;
                manager->SetGravity(Vector3f(1.0f, 2.0f, 3.0f));
                r.Equal(physics->GetGravity().y, 2.0f, "the manager's gravity");
                // A second value shows that GetGravity reads the manager on each call and does not
                // keep the first answer.
                manager->SetGravity(Vector3f(0.0f, -1.0f, 0.0f));
                r.Equal(physics->GetGravity().y, -1.0f, "the gravity set since");
                r.Equal(gPhysicsScene->getGravity().y, -1.0f, "on the scene too");
            }
            PhysicsManager::CleanupClass();
            // Undoes the start in reverse order: the kit first, then the published interface.
            CleanupModule_Physics();
            r.Check(GetIPhysics() == nullptr, "withdrawn");
            return r.Text();
        }));
}
