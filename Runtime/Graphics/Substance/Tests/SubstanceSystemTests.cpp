// The procedural texture system's queues, main-thread step, waiting, memory
// budget, processor use, kit callbacks and cancellation, over packed
// materials of the fixture package; the worker's side is stepped by the tests
// except where a real worker is the point.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Testing/SubstanceTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace substancefixture;

// With false a test performs the worker's step itself by calling UpdateThreaded, so queue sizes
// between two steps are exact. With true the work runs alongside the test, which can check results
// only after a wait or a handshake.
template <bool kWorker> class SystemTestBase : public ::testing::Test
{
protected:
    // gtest constructs the members below before SetUp and destroys them after TearDown, so the
    // system and the materials outlive both resets.
    void SetUp() override { substanceKitTestReset(); }
    void TearDown() override { substanceKitTestReset(); }

    // Packs on the calling thread, so the material already has its handle when a test starts. It
    // has two outputs, which is why one generation gives two messages in the tests that count
    // them. The check is an EXPECT because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    ProceduralMaterial& Linked(const char* name = "material")
    {
        SubstanceArchive& package = fixture.Package({WallGraph("wall")});
        ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID, kCheckerUID}, 1, name);
        PackBatch({&material});
        EXPECT_NE(nullptr, material.GetSubstanceHandle());
        return material;
    }
    SubstanceSystem& System() { return *scope.system; }

    // The order of these members matters: destruction runs in reverse, so the fixture goes first
    // while the system and the recording device still exist, and the system goes before the
    // device.
    UploadDeviceScope devices;
    ScopedSubstanceSystem scope{kWorker};
    SubstanceFixture fixture;
};
using SystemTest = SystemTestBase<false>;
using WorkerTest = SystemTestBase<true>;

TEST_F(SystemTest, ASecondQueuedValueReplacesTheFirstInTheTask)
{
    ProceduralMaterial& material = Linked();
    // The request comes first, so a task already exists for the values to land in. The next test
    // covers values that arrive before any request.
    System().QueueSubstance(&material);
    SubstanceValue first = Value(1, 0, 0, 1), second = Value(0, 1, 0, 1);
    System().QueueInput(&material, "tint", first);
    System().QueueInput(&material, "tint", second);
    const std::map<std::string, SubstanceValue> inputs = System().GetQueuedInputsForTesting(&material, false);
    ASSERT_EQ(1u, inputs.size());
    // Component 1 is 0 in the first value and 1 in the second, so it tells which of them was kept.
    EXPECT_EQ(1.0f, inputs.at("tint").scalar[1]);
    // Two requests give one task.
    System().QueueSubstance(&material);
    // A task per request would give a size of 2 here.
    EXPECT_EQ(1u, System().GetProcessingQueueSizeForTesting());
}

TEST_F(SystemTest, PendingInputsAreDroppedByTheNextStepUnlessAGenerationFollows)
{
    ProceduralMaterial& material = Linked();
    GenerateNow(System(), material);
    SubstanceValue blue = Value(0, 0, 1, 1);
    SubstanceValue scale = Value(4);
    System().QueueInput(&material, "tint", blue);
    EXPECT_EQ(1u, System().GetPendingInputsSizeForTesting());
    System().Update(false);
    EXPECT_EQ(0u, System().GetPendingInputsSizeForTesting());
    // Blue has 1 in component 2, so the 0 still found here shows that the dropped value did not
    // reach the record.
    EXPECT_EQ(0.0f, material.FindSubstanceInput("tint")->value.scalar[2]);

    System().QueueInput(&material, "tint", blue);
    System().QueueInput(&material, "scale", scale);
    System().QueueSubstance(&material);
    // Queueing the material moves both values out of the pending list and into its task at once,
    // before any step runs. That is what saves them from being dropped by the next Update.
    EXPECT_EQ(0u, System().GetPendingInputsSizeForTesting());
    EXPECT_EQ(2u, System().GetQueuedInputsForTesting(&material, false).size());
    System().UpdateThreaded();
    // There is no Update in between: the worker's step itself writes the task's values to the
    // record.
    EXPECT_EQ(1.0f, material.FindSubstanceInput("tint")->value.scalar[2]);
    EXPECT_EQ(4.0f, material.FindSubstanceInput("scale")->value.scalar[0]);
}

TEST_F(SystemTest, ABrokenMaterialIsNeverQueuedAndItsInputsAreIgnored)
{
    // The material is linked and could be generated, so the refusals below come from the flag
    // alone.
    ProceduralMaterial& material = Linked();
    material.SetFlag(kProceduralBroken);
    SubstanceValue blue = Value(0, 0, 1, 1);
    System().QueueSubstance(&material);
    System().QueueLoading(&material);
    System().QueueInput(&material, "tint", blue);
    EXPECT_TRUE(System().AreQueuesEmpty());
    EXPECT_EQ(0.0f, material.FindSubstanceInput("tint")->value.scalar[2]);
}

TEST_F(SystemTest, AStoppingStepIntegratesButAbandonsQueuedWork)
{
    ProceduralMaterial& a = Linked("a");
    ProceduralMaterial& b = Linked("b");
    System().QueueSubstance(&a);
    // After this step the result of a waits for integration, while b, queued next, is still
    // unprocessed. The stopping step therefore meets both kinds of work at once.
    System().UpdateThreaded();
    System().QueueSubstance(&b);
    System().Update(true);
    // The worker's step alone does not bring a texture to this state; the upload in Update does,
    // so a was integrated even though the system was stopping.
    EXPECT_EQ(kProceduralTextureGenerated, a.GetTexturePointers()[0]->GetUploadState());
    EXPECT_EQ(0u, System().GetProcessingQueueSizeForTesting());
    EXPECT_TRUE(System().AreQueuesEmpty());
}

TEST_F(SystemTest, OneStepUploadsAtMostFortyOneTasks)
{
    ProceduralMaterial& material = Linked();
    // A step on empty queues uploads nothing, so the count at the end comes entirely from the
    // tasks pushed below.
    System().Update(false);
    EXPECT_EQ(0u, devices.device.uploads.size());
    ProceduralTexture* texture = material.GetTexturePointers()[0];
    for (int i = 0; i < 100; ++i)
    {
        // Task and pixel buffer come from the engine's allocator under kMemSubstance and are
        // handed over with the push; the test does not touch them afterwards.
        SubstanceTask* task = ORVIK_NEW(SubstanceTask, kMemSubstance)();
        task->material = &material;
        SubstanceTexture_ result{};
        result.buffer = ORVIK_MALLOC(kMemSubstance, 4);
        std::memset(result.buffer, 0x7F, 4);
        result.level0Width = result.level0Height = 1;
        result.mipmapCount = 1;
        // All 100 tasks name the same texture, so the limit is shown to count tasks and not
        // distinct textures.
        task->outputs[texture] = result;
        System().PushIntegrationTaskForTesting(task);
    }
    System().Update(false);
    // The step takes 41 of the 100 tasks and leaves 100 - 41 = 59 for later steps.
    EXPECT_EQ(41u, devices.device.uploads.size());
    EXPECT_EQ(59u, System().GetIntegrationQueueSizeForTesting());
}

TEST_F(SystemTest, WaitingReturnsAtOnceWhenNothingOfTheLoadIsOutstanding)
{
    ProceduralMaterial& material = Linked();
    // Work of an earlier load does not hold this one back.
    System().QueueSubstance(&material);
    // The material was made and queued before this increment, so its request belongs to the
    // earlier operation. That is why the two queries below disagree: one looks at the current
    // load, the other at everything.
    System().IncrementLoadOperationCounter();
    EXPECT_TRUE(System().AreIntegratingQueuesEmpty());
    EXPECT_FALSE(System().AreQueuesEmpty());
    // The cast picks the overload for a load, since a bare nullptr would also fit the one for a
    // material. No worker runs here, so the request still being queued afterwards shows that the
    // wait neither processed nor dropped it.
    System().WaitFinished(static_cast<LoadProgress*>(nullptr));
    EXPECT_EQ(1u, System().GetProcessingQueueSizeForTesting());
    EXPECT_TRUE(System().IsSubstanceProcessing(&material));
}

// Per-processor bytes by processor usage and count.
TEST_F(SystemTest, ProcessorUsageFillsThePerProcessorBytes)
{
    ProceduralMaterial& material = Linked();
    // Usage 2 is expected to enable half the processors, but at least 1 and at most 32: 8 gives 4,
    // 1 gives 1, and 100 gives 32 instead of 50. Usage 1 enables one whatever the count, and usage
    // 3 fills all 32 bytes even on 4 processors.
    struct
    {
        int usage, processors, enabled;
    } cases[] = {{2, 8, 4}, {2, 1, 1}, {1, 8, 1}, {1, 1, 1}, {2, 100, 32}, {3, 4, 32}};
    for (const auto& c : cases)
    {
        // Overriding the count makes the expected numbers independent of the machine that runs the
        // test.
        SubstanceSystem::SetProcessorCountForTesting(c.processors);
        System().SetProcessorUsage(c.usage);
        // The usage has to be set first, because the record read below is the one the kit receives
        // through this call.
        System().ApplyMemoryBudget(&material, true, false);
        SubstanceHardResources record;
        ASSERT_EQ(0, substanceKitTestGetHardResources(material.GetSubstanceHandle(), &record));
        // All 32 bytes are compared, so a byte enabled past the expected count fails as well as a
        // missing one.
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(i < c.enabled ? 9 : 1, record.processorsCpu[i]) << "usage " << c.usage << " on " << c.processors << ", byte " << i;
    }
}

TEST_F(SystemTest, BudgetStepsTranslateToBytes)
{
    ProceduralMaterial& material = Linked();
    // useWork chooses which of the two settings counts; the other one in the row must have no
    // effect. Work steps 0 to 2 double from 128 MiB to 512 MiB and step 3 gives 0. Out of range, a
    // work step of 7 falls back to the 128 MiB of step 0, whereas a sleep step of 9 gives 1.
    struct
    {
        int work, sleep;
        bool useWork;
        uint64_t budget;
    } cases[] = {{0, 4, true, 134217728ull}, {1, 4, true, 268435456ull}, {2, 4, true, 536870912ull}, {3, 4, true, 0},
                 {7, 4, true, 134217728ull}, {0, 9, false, 1},           {0, 3, false, 0},           {0, 1, false, 268435456ull}};
    for (const auto& c : cases)
    {
        material.SetProceduralMemoryWorkBudget(c.work);
        material.SetProceduralMemorySleepBudget(c.sleep);
        System().ApplyMemoryBudget(&material, c.useWork, false);
        SubstanceHardResources record;
        ASSERT_EQ(0, substanceKitTestGetHardResources(material.GetSubstanceHandle(), &record));
        EXPECT_EQ(c.budget, record.systemMemoryBudget) << c.work << " " << c.sleep;
    }
    // Failures of the switch and of the start that applies it.
    LogCapture log;
    // This failure is used up by the first call, so the second gets past the switch and reaches
    // the failing start. Each message is then counted exactly once.
    substanceKitTestFailCall("substanceHandleSwitchHard", 1, false);
    System().ApplyMemoryBudget(&material, true, false);
    substanceKitTestFailCall("substanceHandleStart", 1, false);
    System().ApplyMemoryBudget(&material, true, false);
    EXPECT_EQ(1, log.Count("Failed to set substance memory budget"));
    EXPECT_EQ(1, log.Count("Failed to update substance memory budget"));
}

// Replaces the output callback to act as the kit would during a computation.
std::atomic<int> g_OutOfMemoryCalls{0};
// Runs inside the computation, once for each finished output, and passes the output on so that the
// generation can still complete. With two outputs and four reports each, the system hears of eight
// shortages.
void OutOfMemoryThenOutput(SubstanceHandle_* handle, uint32_t index, size_t userData)
{
    for (int i = 0; i < g_OutOfMemoryCalls; ++i)
        SubstanceSystem::OnOutOfMemory(handle, 0);
    SubstanceSystem::OnOutputCompleted(handle, index, userData);
}

TEST_F(SystemTest, RunningOutOfMemoryRaisesTheWorkBudgetUpToThree)
{
    ProceduralMaterial& material = Linked();
    // Starting at 1, the first two reports raise the step to 2 and then 3. The remaining ones must
    // leave it at 3.
    material.SetProceduralMemoryWorkBudget(1);
    g_OutOfMemoryCalls = 4;
    System().SetOutputCallback(&OutOfMemoryThenOutput);
    GenerateNow(System(), material);
    System().SetOutputCallback(nullptr);
    EXPECT_EQ(3, material.GetProceduralMemoryWorkBudget());
    SubstanceHardResources record;
    ASSERT_EQ(0, substanceKitTestGetHardResources(material.GetSubstanceHandle(), &record));
    // Step 3 translates to 0 bytes, as in the previous test; here it is read from the kit's own
    // record and not from the material.
    EXPECT_EQ(0u, record.systemMemoryBudget);
    EXPECT_EQ(kProceduralTextureGenerated, material.GetTexturePointers()[0]->GetUploadState());
}

// Mismatched outputs: unknown UIDs are ignored, a texture under another UID warns.
ProceduralTexture* g_Impostor = nullptr;
bool g_DropExpected = false;
// The map leads from an output's UID to the texture waiting for it, and the forwarded callback
// looks there. It is changed from inside the callback because the outputs are matched while the
// generation runs.
void MismatchedOutput(SubstanceHandle_* handle, uint32_t index, size_t userData)
{
    std::map<uint32_t, ProceduralTexture*>& expected = GetSubstanceSystem()->GetOutputTextures();
    if (g_DropExpected)
        expected.clear();
    else
        for (auto& entry : expected)
            entry.second = g_Impostor;
    SubstanceSystem::OnOutputCompleted(handle, index, userData);
}

TEST_F(SystemTest, OutputsWithoutTheirTextureAreIgnored)
{
    ProceduralMaterial& material = Linked();
    // 77 differs from the UIDs of the material's two outputs, so this texture can match neither.
    g_Impostor = &fixture.Texture(77);
    System().SetOutputCallback(&MismatchedOutput);
    for (bool drop : {true, false})
    {
        g_DropExpected = drop;
        material.GetTexturePointers()[0]->Invalidate();
        LogCapture log;
        System().QueueSubstance(&material);
        System().UpdateThreaded();
        // With an empty map the outputs are skipped silently. With the impostor in every entry,
        // each of the two outputs logs its own warning.
        EXPECT_EQ(drop ? 0 : 2, log.Count("with no associated texture")) << drop;
        System().Update(false);
        // In both rounds nothing may reach the device, whether or not a warning was logged.
        EXPECT_EQ(0u, devices.device.uploads.size());
    }
    System().SetOutputCallback(nullptr);
}

TEST_F(SystemTest, AFailedAllocationForTheKitIsLogged)
{
    LogCapture log;
    // The switch is static, not tied to one system, so it has to be turned off again before
    // anything else allocates through OnMalloc.
    SubstanceSystem::SetMallocFailureForTesting(true);
    EXPECT_EQ(nullptr, SubstanceSystem::OnMalloc(64, 16));
    EXPECT_EQ(1, log.Count("Could not allocate memory in OnMalloc (SubstanceSystem)"));
    SubstanceSystem::SetMallocFailureForTesting(false);
    void* p = SubstanceSystem::OnMalloc(64, 32);
    ASSERT_NE(nullptr, p);
    // The requested alignment must be honoured: the address has to be a multiple of 32.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 32);
    // Memory from OnMalloc goes back through OnFree, the matching half of the pair the kit is
    // given.
    SubstanceSystem::OnFree(p);
}

TEST_F(SystemTest, AFailedHandOverOfPixelsIsLoggedAndNothingUploads)
{
    ProceduralMaterial& material = Linked();
    // With true the failure persists after the first call, so the hand-over fails for both outputs
    // and the message appears twice.
    substanceKitTestFailCall("substanceHandleGetOutputs", 1, true);
    LogCapture log;
    GenerateNow(System(), material);
    EXPECT_EQ(2, log.Count("Failed to retrieve substance texture data"));
    EXPECT_TRUE(devices.device.uploads.empty());
}

TEST_F(SystemTest, LoadingPacksQueuedMaterialsAndGeneratesThem)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& a = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    ProceduralMaterial& b = fixture.Material(package, WallGraph("wall"), {kCheckerUID});
    // Neither material is packed yet, so a request for generation also puts a into the loading
    // queue. Together with b, whose second queueing adds nothing, that makes 2.
    System().QueueSubstance(&a);
    System().QueueLoading(&b);
    System().QueueLoading(&b);
    EXPECT_EQ(2u, System().GetLoadingQueueSizeForTesting());
    EXPECT_FALSE(System().AreIntegratingQueuesEmpty());
    System().UpdateThreaded(); // packs both and generates a
    System().UpdateThreaded(); // generates b
    // The same pointer for both shows that the batch was packed into one shared block of data.
    EXPECT_EQ(a.GetSubstanceData(), b.GetSubstanceData());
    EXPECT_FALSE(b.HasFlag(kProceduralReleaseAfterGeneration)); // the batch's last released its budget
    // Both results were left waiting by the two worker steps, and this single step uploads them.
    System().Update(false);
    EXPECT_TRUE(System().AreIntegratingQueuesEmpty());
    EXPECT_EQ(kProceduralTextureGenerated, a.GetTexturePointers()[0]->GetUploadState());
    EXPECT_EQ(kProceduralTextureGenerated, b.GetTexturePointers()[0]->GetUploadState());
}

TEST_F(SystemTest, AMaterialIsMarkedAsLoadingFromItsQueueingUntilItIsPacked)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    EXPECT_FALSE(material.MayBeInLoadingQueue());
    System().QueueLoading(&material);
    EXPECT_TRUE(material.MayBeInLoadingQueue());
    // Waiting to be packed: a value still goes to the record at once.
    material.SetSubstanceFloat("scale", 2.0f);
    // No step has run since the value was set, so it can only have been written directly.
    EXPECT_EQ(2.0f, material.GetSubstanceFloat("scale"));
    System().UpdateThreaded(); // packs it
    ASSERT_NE(nullptr, material.GetSubstanceHandle());
    EXPECT_FALSE(material.MayBeInLoadingQueue());
    // Linked: the value waits for a generation.
    material.SetSubstanceFloat("scale", 4.0f);
    // The record keeps the old 2 because no step or generation follows; the 4 is still waiting in
    // the system.
    EXPECT_EQ(2.0f, material.GetSubstanceFloat("scale"));
}

TEST(SubstanceArchiveData, LinkedDataIsSavedOnceAndUnknownNamesGiveNull)
{
    SubstanceFixture fixture;
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    // The two arrays differ in every byte, so the comparison below shows that the refused second
    // save left the first data in place.
    const uint8_t first[4] = {1, 2, 3, 4}, second[4] = {9, 9, 9, 9};
    EXPECT_EQ(nullptr, package.GetLinkedBinaryData("wall"));
    EXPECT_TRUE(package.SaveLinkedBinaryData("wall", first, 4));
    LogCapture log;
    EXPECT_FALSE(package.SaveLinkedBinaryData("wall", second, 4));
    EXPECT_EQ(1, log.Count("Trying to save linked substance data to a package that already has it"));
    ASSERT_NE(nullptr, package.GetLinkedBinaryData("wall"));
    EXPECT_EQ(0, std::memcmp(first, package.GetLinkedBinaryData("wall"), 4));
    // The stored data must start on a 32-byte boundary, which the local array it came from does
    // not promise.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(package.GetLinkedBinaryData("wall")) % 32);
    EXPECT_EQ(nullptr, package.GetLinkedBinaryData("floor"));
    EXPECT_FALSE(package.IsCloneDataAvailable("floor"));
}

// With the real worker: destruction during a generation waits for it and
// leaves no task of the material anywhere.
std::atomic<bool> g_InGeneration{false};
// Set as the callback's last act. If destruction returned while the generation was still running,
// the main thread could find it false.
std::atomic<bool> g_GenerationEnded{false};
// Has to be set before the callback is installed, because the callback dereferences it without a
// check.
SubstanceSystem* g_WaitingSystem = nullptr;
void WaitForCancellation(SubstanceHandle_* handle, uint32_t index, size_t userData)
{
    // Releases the main thread from its loop. From here on the worker is inside the generation,
    // which is when the destruction has to start.
    g_InGeneration = true;
    // The destroying thread has removed the material's queued task: it now waits for this generation.
    while (g_WaitingSystem->GetProcessingQueueSizeForTesting() != 0)
        std::this_thread::yield();
    SubstanceSystem::OnOutputCompleted(handle, index, userData);
    g_GenerationEnded = true;
}

TEST_F(WorkerTest, DestroyingAMaterialDuringItsGenerationWaitsForIt)
{
    // The first round destroys the material itself, the second the package it was made from; both
    // must wait for the running generation.
    for (bool destroyPackage : {false, true})
    {
        g_InGeneration = false;
        g_GenerationEnded = false;
        SubstanceArchive& package = fixture.Package({WallGraph("wall")});
        ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID});
        g_WaitingSystem = scope.system.get();
        scope.system->SetOutputCallback(&WaitForCancellation);
        scope.system->QueueSubstance(&material);
        while (!g_InGeneration)
        {
            // The main-thread step keeps running while the worker packs the material and starts on
            // it.
            scope.system->Update(false);
            std::this_thread::yield();
        }
        scope.system->QueueSubstance(&material); // a second request, waiting behind the running one
        if (destroyPackage)
        {
            // The fixture has to let go of an object that the test destroys itself.
            fixture.Forget(package);
            DestroySingleObject(&package);
        }
        else
        {
            fixture.Forget(material);
            DestroySingleObject(&material);
        }
        // Read straight after the destruction returns, with no other wait in between, so true
        // means that the destruction itself blocked until the callback was done.
        EXPECT_TRUE(g_GenerationEnded) << destroyPackage;
        EXPECT_EQ(0u, scope.system->GetIntegrationQueueSizeForTesting());
        EXPECT_EQ(0u, scope.system->GetProcessingQueueSizeForTesting());
        if (!destroyPackage)
        {
            EXPECT_FALSE(scope.system->IsSubstanceProcessing(&material));
        }
        scope.system->SetOutputCallback(nullptr);
    }
}

TEST_F(WorkerTest, ALoadOperationDuringAGenerationIsCountedAndWaitedFor)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall", 6)});
    ProceduralMaterial& material = fixture.Material(package, WallGraph("wall", 6), {kSolidUID, kCheckerUID});
    scope.system->QueueSubstance(&material);
    // The loading thread starts an operation while the worker packs and generates.
    std::thread loader([this] { scope.system->IncrementLoadOperationCounter(); });
    // Joining at once makes the counter's new value certain before the next material is made,
    // while the worker may still be busy with the first one.
    loader.join();
    ProceduralMaterial& later = fixture.Material(package, WallGraph("wall", 6), {kSolidUID});
    // A material takes the counter's value when it is made, so this one belongs to the new
    // operation and the first one to the earlier operation.
    EXPECT_EQ(scope.system->GetLoadOperationCounter(), later.GetLoadOperationStamp());
    scope.system->QueueSubstance(&later);
    scope.system->WaitFinished(static_cast<LoadProgress*>(nullptr));
    // The test never calls Update, so the wait must also have integrated the result, not just let
    // the worker finish.
    EXPECT_EQ(kProceduralTextureGenerated, later.GetTexturePointers()[0]->GetUploadState());
    // The wait for the load need not cover a material of an earlier operation, so that one is
    // waited for by itself.
    scope.system->WaitFinished(&material);
    EXPECT_EQ(kProceduralTextureGenerated, material.GetTexturePointers()[0]->GetUploadState());
}

TEST_F(WorkerTest, AnInputForAMaterialWaitingToBePackedIsAppliedOnTheCallingThread)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 8; ++i)
    {
        ProceduralMaterial& m = fixture.Material(package, WallGraph("wall"), {kSolidUID});
        m.SetFlag(kProceduralConstSizeAndSeed);
        materials.push_back(&m);
    }
    for (ProceduralMaterial* m : materials)
        scope.system->QueueSubstance(m);
    scope.system->Update(false);
    // While the worker packs the loading queue, new seeds arrive on this thread.
    for (ProceduralMaterial* m : materials)
    {
        // Timing decides which of the eight materials are still unpacked when their seed arrives;
        // the checks below must hold either way.
        SubstanceValue seed = Value(7);
        scope.system->QueueInput(m, "$randomseed", seed);
    }
    scope.system->WaitFinished(static_cast<LoadProgress*>(nullptr));
    for (ProceduralMaterial* m : materials)
    {
        // The seed itself is not compared. What counts is that a value arriving during packing
        // leaves no material broken or without a handle.
        EXPECT_FALSE(m->HasFlag(kProceduralBroken));
        EXPECT_NE(nullptr, m->GetSubstanceHandle());
    }
}
} // namespace
