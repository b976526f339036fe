// The player's life driven in this process through the engine's own
// functions: both start-up stages on a demo data folder, the first scene,
// frames, and the teardown. The engine starts once per process, so the tests
// share it and run in their order; the last one shuts it down.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/SkyboxGenerator.h"
#include "Runtime/Export/StaticModules.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Tools/DemoGame/DemoGpuPrograms.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerScreenSetup.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/LogCapture.h"
#include "Testing/ManualClock.h"
#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "Testing/TestSupport.h"

namespace
{
// The slots in field order; a recorder per slot notes its number (1-based,
// as the slot table counts them).
std::vector<int> s_Calls;
template <int kSlot> void Record()
{
    s_Calls.push_back(kSlot);
}

PlayerLookCallbacks::Callback* const kRecorders[] = {
    Record<1>,  Record<2>,  Record<3>,  Record<4>,  Record<5>,  Record<6>,  Record<7>,  Record<8>,  Record<9>,  Record<10>, Record<11>,
    Record<12>, Record<13>, Record<14>, Record<15>, Record<16>, Record<17>, Record<18>, Record<19>, Record<20>, Record<21>, Record<22>,
    Record<23>, Record<24>, Record<25>, Record<26>, Record<27>, Record<28>, Record<29>, Record<30>, Record<31>,
};
const int kSlotCount = sizeof(PlayerLookCallbacks) / sizeof(PlayerLookCallbacks::Callback*);
static_assert(kSlotCount == 31);

PlayerLookCallbacks::Callback** SlotArray()
{
    return reinterpret_cast<PlayerLookCallbacks::Callback**>(&gPlayerLoopCallbacks);
}

void FillAllSlots()
{
    for (int i = 0; i < kSlotCount; ++i)
        SlotArray()[i] = kRecorders[i];
}

void ClearAllSlots()
{
    gPlayerLoopCallbacks = PlayerLookCallbacks();
}

std::string s_DataFolder;
int s_StartupDraws = -1;

class PlayerLifeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string root = GetTestHome() + "/life";
        s_DataFolder = root + "/Data";
        const std::string command = std::string("'") + GetTestPath("ORVIK_DEMO_GAME_BUILDER_PATH") + "' '" + s_DataFolder + "'";
        ASSERT_EQ(0, std::system(command.c_str()));

        // The game clock runs on a clock the tests move (the time manager
        // reads it from its creation on), so frames see exactly the time a
        // test lets pass.
        ManualClock::Set(0.0);
        TimeManager::SetClockForTesting(&ManualClock::Now, &ManualClock::Advance);

        // The console stays on standard output, as with "-logfile" and no
        // value, instead of moving to the player log once settings exist.
        LogOutputToSpecificFile("");
        RuntimeInitialize();
        ProvideStaticallyLinkedModules();
        ASSERT_TRUE(PlayerInitEngineNoGraphics(s_DataFolder, root + "/Contents"));
        // Graphics start-up is counted on the GL device's calls: the warm-up
        // of the preloaded shader variants draws through it.
        SetGLDispatchCounting(true);
        ResetGLCallCounts();
        ASSERT_TRUE(PlayerInitEngineGraphics(true));
        // Draws a render thread has not replayed yet count too.
        GetGfxDevice().FinishRendering();
        s_StartupDraws = static_cast<int>(GetGLCallCount(kGLEntry_DrawArrays) + GetGLCallCount(kGLEntry_DrawElements));
        SetGLDispatchCounting(false);
        SwitchToBatchmode();
        GetScreenManager().SetAllowCursorLock(true);
        PlayerLoadFirstLevel();
        PlayerInitState();
    }

    static void TearDownTestSuite() { TimeManager::SetClockForTesting(nullptr, nullptr); }

    void TearDown() override
    {
        ClearAllSlots();
        s_Calls.clear();
    }
};

TEST_F(PlayerLifeTest, StartupLoadsTheManagersAndTheFirstScene)
{
    ASSERT_TRUE(IsRuntimeInitialized());
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        if (GetManagerContext().m_ManagerClassIDs[slot] == -1)
            continue;
        Object* manager = GetManagerPtrFromContext(slot);
        ASSERT_NE(nullptr, manager) << slot;
        // Every global manager of the demo comes from "mainData".
        EXPECT_EQ("mainData", GetPersistentManager().GetPathName(manager->GetInstanceID())) << slot;
    }
    EXPECT_EQ(kDemoSceneGameObjectCount, Object::FindAllDerivedObjects(CLASS_GameObject, nullptr, false));
    EXPECT_EQ(kDemoLightCount + kDemoFlareLightCount, Object::FindAllDerivedObjects(CLASS_Light, nullptr, false));
    EXPECT_EQ(0, gLoadLevel.loadedLevelIndex);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
}

TEST_F(PlayerLifeTest, GraphicsStartupWarmsThePreloadedVariantsOnce)
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    ASSERT_NE(nullptr, settings);
    ASSERT_EQ(1u, settings->m_PreloadedShaders.size());
    ShaderVariantCollection* collection = dynamic_pptr_cast<ShaderVariantCollection*>(settings->m_PreloadedShaders[0].reference);
    ASSERT_NE(nullptr, collection);
    EXPECT_EQ(kDemoWarmupVariantCount, collection->GetVariantCount());
    EXPECT_TRUE(collection->IsWarmedUp());
    // One draw per listed variant with a matching pass, none for the others;
    // nothing else draws during graphics start-up in batch mode.
    EXPECT_EQ(kDemoWarmupDrawCount, s_StartupDraws);
    // A second warm-up without a change draws nothing.
    GetGfxDevice().FinishRendering();
    SetGLDispatchCounting(true);
    ResetGLCallCounts();
    settings->WarmupPreloadedShaders();
    EXPECT_EQ(0u, GetGLCallCount(kGLEntry_DrawArrays));
    SetGLDispatchCounting(false);
    // The demo's compute shader has a variant for this device: its kernel is found.
    std::vector<Object*> compute;
    Object::FindObjectsOfType(CLASS_ComputeShader, &compute, false);
    ASSERT_EQ(1u, compute.size());
    EXPECT_EQ(0, static_cast<ComputeShader*>(compute[0])->FindKernel(Kromel::FastPropertyName("CSMove")));
    // Its GLSL compiled on the GL device, which runs a dispatch of it.
    if (gGraphicsCaps.hasComputeShaders)
    {
        LogCapture log;
        SetGLDispatchCounting(true);
        ResetGLCallCounts();
        static_cast<ComputeShader*>(compute[0])->DispatchComputeShader(0, 1, 1, 1);
        GetGfxDevice().FinishRendering();
        EXPECT_EQ(1u, GetGLCallCount(kGLEntry_DispatchCompute));
        SetGLDispatchCounting(false);
        EXPECT_TRUE(log.Errors().empty());
    }
}

TEST_F(PlayerLifeTest, SecondGraphicsStartReturnsAtOnceWithoutALine)
{
    LogCapture console(LogCapture::kConsole);
    EXPECT_TRUE(InitializeEngineGraphics(true));
    EXPECT_TRUE(console.Lines().empty()) << console.Lines().front();
}

TEST_F(PlayerLifeTest, FrameCallsEveryFilledSlotInItsPlace)
{
    // Enough time for a few fixed steps (0.02 s each).
    for (int frame = 0; frame < 3; ++frame)
        PlayerLoop(true, true, nullptr);
    ManualClock::Advance(0.07);
    FillAllSlots();
    const int frameBefore = GetTimeManager().GetFrameCount();
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ(frameBefore + 1, GetTimeManager().GetFrameCount());

    // The 0.07 s let pass (and the frames' pacing before it) make three steps due.
    const int fixedSteps = GetFrameStats().fixedStepCount;
    EXPECT_EQ(3, fixedSteps);
    // NScreen, text GC, canvas rect transforms.
    std::vector<int> expected = {30, 24, 19};
    for (int step = 0; step < fixedSteps; ++step)
    {
        if (step == 0)
            expected.push_back(11);
        // Animator FK, legacy animation, 3D and 2D physics, animator IK.
        expected.insert(expected.end(), {6, 15, 7, 13, 3});
    }
    // Physics, AI, wind, AI after scripts, animation, particles, cloth,
    // particles end, GI, canvases. Overlays (18) are drawn only with a
    // window; 14 and the reserved 22, 23 and 31 are never called.
    expected.insert(expected.end(), {8, 12, 1, 28, 2, 5, 15, 4, 25, 27, 10, 26, 29, 20, 21, 16, 17});
    EXPECT_EQ(expected, s_Calls);
    EXPECT_FALSE(IsInsidePlayerLoop());
}

void RecurseIntoTheLoop()
{
    s_Calls.push_back(-1);
    PlayerLoop(true, true, nullptr);
}

TEST_F(PlayerLifeTest, RecursiveFrameIsRefusedAndTheRunningFrameGoesOn)
{
    gPlayerLoopCallbacks.NScreenUpdate = RecurseIntoTheLoop;
    gPlayerLoopCallbacks.WillRenderCanvases = Record<21>;
    LogCapture console(LogCapture::kConsole);
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ(1, console.Count("PlayerLoop called recursively!"));
    EXPECT_EQ((std::vector<int>{-1, 21}), s_Calls);
    EXPECT_FALSE(IsInsidePlayerLoop());
}

TEST_F(PlayerLifeTest, TimeScaleZeroRunsNoFixedStep)
{
    TimeManager& time = GetTimeManager();
    time.SetTimeScale(0.0f);
    gPlayerLoopCallbacks.PhysicsRefreshWhenPaused = Record<9>;
    gPlayerLoopCallbacks.PhysicsFixedUpdate = Record<7>;
    for (int frame = 0; frame < 3; ++frame)
    {
        ManualClock::Advance(0.03);
        PlayerLoop(true, true, nullptr);
        EXPECT_EQ(0, GetFrameStats().fixedStepCount);
    }
    time.SetTimeScale(1.0f);
    EXPECT_EQ((std::vector<int>{9, 9, 9}), s_Calls);
}

// A quit request (a signal) that arrives during the fixed steps ends the
// catch-up; the rest of the frame (late updates, logs of Time.time) still
// sees the frame's clock, not the last fixed step's.
double s_TimeAfterSteps = -1.0;
bool s_FixedAfterSteps = true;
void RequestQuitDuringStep()
{
    TimeManager::WakeFromFrameWait();
}
void NoteTimeAfterSteps()
{
    s_TimeAfterSteps = GetTimeManager().GetCurTime();
    s_FixedAfterSteps = GetTimeManager().IsUsingFixedTimeStep();
}

TEST_F(PlayerLifeTest, QuitRequestDuringTheFixedStepsLeavesTheFrameOnItsOwnClock)
{
    for (int frame = 0; frame < 3; ++frame)
        PlayerLoop(true, true, nullptr);
    ManualClock::Advance(0.07);
    gPlayerLoopCallbacks.PhysicsFixedUpdate = RequestQuitDuringStep;
    gPlayerLoopCallbacks.PhysicsUpdate = NoteTimeAfterSteps;
    PlayerLoop(true, true, nullptr);
    TimeManager& time = GetTimeManager();
    EXPECT_EQ(1, GetFrameStats().fixedStepCount);
    EXPECT_FALSE(s_FixedAfterSteps);
    EXPECT_EQ(time.GetFrameTime(), s_TimeAfterSteps);
    EXPECT_LT(time.GetFixedTime(), time.GetFrameTime() - time.GetFixedDeltaTime());

    // The next frame's wait takes the wake-up and the steps left catch up.
    gPlayerLoopCallbacks.PhysicsFixedUpdate = nullptr;
    PlayerLoop(true, true, nullptr);
    EXPECT_FALSE(TimeManager::IsFrameWaitWakeUpPending());
    EXPECT_GE(GetFrameStats().fixedStepCount, 2);
    EXPECT_EQ(time.GetFrameTime(), s_TimeAfterSteps);
}

// Counts the frames it is asked to show; presents before the next update.
class PresentCountingDevice : public GfxDeviceNull
{
public:
    using GfxDeviceNull::PresentFrame;
    void PresentFrame() override { ++presents; }
    int presents = 0;
};

// Every mesh gives its buffers back to the current device (meshes upload
// again on their next draw): billboard meshes drawn alone upload on the
// device that draws them.
void UnloadAllMeshesFromGfxDevice()
{
    std::vector<Object*> meshes;
    Object::FindObjectsOfType(CLASS_Mesh, &meshes, false);
    for (Object* mesh : meshes)
        static_cast<Mesh*>(mesh)->UnloadFromGfxDevice();
}

TEST_F(PlayerLifeTest, WindowedFramesShowTheFirstFrameAtOnceThenOneFrameLate)
{
    PresentCountingDevice device;
    GfxDevice* previous = &GetGfxDevice();
    // Device data belongs to the device that made it: the skinned renderers
    // give theirs back before the swap and take new data after it.
    SkinnedMeshRenderer::UnloadAllFromGfxDevice();
    UnloadAllMeshesFromGfxDevice();
    SetGfxDevice(&device);
    std::vector<int> presented;
    auto frame = [&]
    {
        PlayerLoop(false, true, nullptr);
        presented.push_back(device.presents);
    };

    // 1: the first frame is shown right after drawing; 2: kept for the next
    // frame; 3: frame 2 is shown as frame 3 starts.
    frame();
    frame();
    frame();
    // 4: frame 3 is shown, frame 4 is dropped by the resolution switch;
    // 5: the first frame after the switch is shown at once.
    GetScreenManager().RequestResolution(800, 600, false, 0);
    frame();
    EXPECT_FALSE(HasFrameToPresent());
    frame();
    EXPECT_EQ((std::vector<int>{1, 1, 2, 3, 4}), presented);
    // The cameras drew their sky and the skinned renderers deformed with
    // this device: their buffers go with it.
    SkyboxGenerator::ReleaseSkyboxVertexBuffers();
    SkinnedMeshRenderer::UnloadAllFromGfxDevice();
    UnloadAllMeshesFromGfxDevice();
    SetGfxDevice(previous);
    SkinnedMeshRenderer::ReloadAllToGfxDevice();
}

// A component that answers "OnApplicationQuit" as a script calling
// "OrvikEngine.Application::CancelQuit" from its handler does.
const int kQuitCancellerClassID = 295;
int s_QuitMessages = 0;

class QuitCanceller : public Orvik::Component
{
public:
    QuitCanceller(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kQuitCancellerClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(QuitCanceller, label)(label, mode); }
};

void CancelTheQuit(void*, int, MessageData&)
{
    ++s_QuitMessages;
    GetInputManager().CancelQuitApplication();
}

TEST_F(PlayerLifeTest, CancelledQuitKeepsTheEngineRunning)
{
    Object::RegisterClass(kQuitCancellerClassID, CLASS_Component, "QuitCanceller", sizeof(QuitCanceller), QuitCanceller::PRODUCE, false,
                          false);
    Object::InitializeAllClasses();
    Orvik::GameObject::RegisterMessageHandler(kQuitCancellerClassID, kPlayerQuit, CancelTheQuit, 0);
    Orvik::GameObject::InitializeMessageHandlers();
    Orvik::GameObject& listener = CreateGameObject("Quit Canceller", "Transform", nullptr);
    std::string error;
    ASSERT_NE(nullptr, AddComponentUnchecked(listener, kQuitCancellerClassID, nullptr, nullptr, &error)) << error;

    GetInputManager().QuitApplication();
    ASSERT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(1, s_QuitMessages);
    EXPECT_FALSE(GetInputManager().ShouldQuit());
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    // Nothing was torn down: the managers, the screen and the frames go on.
    EXPECT_NE(nullptr, GetManagerPtrFromContext(ManagerContext::kTimeManager));
    EXPECT_NE(nullptr, GetScreenManagerPtr());
    const int frame = GetTimeManager().GetFrameCount();
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ(frame + 1, GetTimeManager().GetFrameCount());

    DestroyObjectHighLevel(&listener, true);
}

// Notes, as it is destroyed, its label and whether the managers still exist.
const int kCleanupWitnessClassID = 294;
std::vector<std::string> s_Cleanups;

class CleanupWitness : public Orvik::Component
{
public:
    CleanupWitness(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kCleanupWitnessClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(CleanupWitness, label)(label, mode); }
    void MainThreadCleanup() override
    {
        const bool managersAlive = GetManagerPtrFromContext(ManagerContext::kTimeManager) != nullptr;
        s_Cleanups.push_back(std::string(m_Label) + (managersAlive ? "" : " after the managers"));
    }
    const char* m_Label = "";
};

void AddWitness(const char* name, int hideFlags)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", nullptr);
    go.SetHideFlags(hideFlags);
    CleanupWitness* witness = static_cast<CleanupWitness*>(AddComponentUnchecked(go, kCleanupWitnessClassID, nullptr, nullptr, nullptr));
    ASSERT_NE(nullptr, witness);
    witness->m_Label = name;
}

TEST_F(PlayerLifeTest, ShutdownLeavesNoManagerSlotPointingAtADeletedObject)
{
    Object::RegisterClass(kCleanupWitnessClassID, CLASS_Component, "CleanupWitness", sizeof(CleanupWitness), CleanupWitness::PRODUCE, false,
                          false);
    Object::InitializeAllClasses();
    // Made first, destroyed last: hide flag 4 keeps it out of the first pass.
    AddWitness("kept out of the scene", 4);
    AddWitness("scene object", 0);

    std::vector<int> managerIDs;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        if (Object* manager = GetManagerPtrFromContext(slot))
            managerIDs.push_back(manager->GetInstanceID());
    }
    ASSERT_FALSE(managerIDs.empty());

    ASSERT_TRUE(PlayerCleanup(false));
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(nullptr, GetManagerPtrFromContext(slot)) << slot;
    for (int instanceID : managerIDs)
        EXPECT_EQ(nullptr, Object::IDToPointer(instanceID)) << instanceID;
    EXPECT_EQ(0, Object::FindAllDerivedObjects(CLASS_Object, nullptr, false));
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
    // Other objects go before the managers, the scene's before those kept out of it.
    EXPECT_EQ((std::vector<std::string>{"scene object", "kept out of the scene"}), s_Cleanups);

    RuntimeCleanup();
    EXPECT_FALSE(IsRuntimeInitialized());
    RuntimeCleanup();
}
} // namespace
