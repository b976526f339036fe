// Lights, reflection probes and light probe groups seen from the C# probes of
// LightingProbes.cs in the runtime the bindings tests start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CubemapGPUUtility.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
MonoObject* CallLightingProbe(const char* method, std::vector<MonoObject*> objects = {}, std::vector<int> ints = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "LightingProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    for (int value : ints)
        invocation.Arguments().AddInt(value);
    return invocation.InvokeChecked();
}

std::string LightingProbeText(const char* method)
{
    return MonoStringToCppChecked(CallLightingProbe(method));
}

int LightingProbeInt(const char* method, std::vector<MonoObject*> objects = {}, std::vector<int> ints = {})
{
    return *static_cast<int*>(scripting_object_unbox(CallLightingProbe(method, objects, ints)));
}

bool LightingProbeBool(const char* method, std::vector<MonoObject*> objects = {}, std::vector<int> ints = {})
{
    return *static_cast<bool*>(scripting_object_unbox(CallLightingProbe(method, objects, ints)));
}

class LightingScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetCommonScriptingClasses().camera == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
    }
};

// The probes that need textures or renders run on the shared GL device.
class LightingScriptingGL : public WithSharedGLDevice<LightingScripting>
{
protected:
    void SetUp() override
    {
        WithSharedGLDevice<LightingScripting>::SetUp();
        if (!IsSkipped())
            RenderBufferManager::InitRenderBufferManager();
    }
};
} // namespace

TEST_F(LightingScripting, LightSettersClampOnlyWhereTheEngineDoes)
{
    EXPECT_EQ("intensity 9=8;intensity -1=0;intensity NaN=0;range -5=0;range NaN=0;range 12.5=12.5;spotAngle 200=179;spotAngle 0.5=1;"
              "cookieSize -3=0;bounceIntensity -2=-2;shadowBias 20=20;shadowStrength -1=-1",
              LightingProbeText("Clamps"));
    EXPECT_EQ("0.25,0.5,0.75 Soft 7 NotImportant True Directional 240 True True", LightingProbeText("RoundTrips"));
}

TEST_F(LightingScripting, SoftShadowMembersNeverLookAtTheLight)
{
    EXPECT_EQ("4 1 ok ok System.NullReferenceException: System.NullReferenceException:", LightingProbeText("DestroyedLightMembers"));
}

TEST_F(LightingScripting, RenderModeIsCheckedBeforeTheLight)
{
    const std::string invalid = "System.ArgumentException:Invalid value for renderMode";
    // 3 and -1 on a live light (left unchanged), 3 and then a good value on a
    // destroyed one, then a good value on the live one.
    EXPECT_EQ(invalid + ";" + invalid + ";Auto;" + invalid + ";System.NullReferenceException:;ok;Important",
              LightingProbeText("RenderModes"));
}

TEST_F(LightingScripting, GetLightsSelectsByTypeAndTheLayersLowFiveBits)
{
    // Lights on layer 1, 0, a spot on 1, one on all layers, one on 31 and a
    // disabled one. 33 and -31 are layer 1, -1 is layer 31.
    EXPECT_EQ("1:p1,pAll;33:p1,pAll;-31:p1,pAll;0:p0,pAll;31:pAll,p31;-1:pAll,p31;-2147483647:p1,pAll;spot 1:s1;area:0",
              LightingProbeText("ListsByTypeAndLayer"));
}

TEST_F(LightingScripting, PixelLightCountIsTheCurrentQualityLevels)
{
    const bool hadSettings = GetQualitySettingsPtr() != nullptr;
    if (!hadSettings)
    {
        // Without quality settings the count reads 0 and a set is dropped.
        EXPECT_EQ(0, LightingProbeInt("SetAndReadPixelLightCount", {}, {5}));
        QualitySettings* settings =
            static_cast<QualitySettings*>(Object::Produce(CLASS_QualitySettings, 0, kMemBaseObject, kCreateRegistered));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, settings);
    }
    QualitySettings& settings = GetQualitySettings();
    const int before = settings.GetCurrent().pixelLightCount;
    EXPECT_EQ(7, LightingProbeInt("SetAndReadPixelLightCount", {}, {7}));
    EXPECT_EQ(7, settings.GetCurrent().pixelLightCount);
    settings.SetPixelLightCount(before);
    if (!hadSettings)
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DestroySingleObject(&settings);
    }
}

TEST_F(LightingScripting, ReflectionProbeFieldsTakeValuesUnchecked)
{
    EXPECT_EQ("-1 2,4,6 1,0,0 -3 -7 2.5 False True 9 NoTimeSlicing 2 -2 0.5,0.25 | 11,0,0 1,2,3", LightingProbeText("ProbeFields"));
    EXPECT_EQ("System.NullReferenceException:;System.NullReferenceException:;System.NullReferenceException:",
              LightingProbeText("DestroyedProbe"));
}

TEST_F(LightingScripting, BlendCubemapPassesMissingTexturesOnAndRaisesNothing)
{
    const bool blended = CubemapGPUBlend(nullptr, nullptr, 0.5f, nullptr);
    EXPECT_EQ(std::string("ok ") + (blended ? "True" : "False"), LightingProbeText("BlendWithoutTextures"));
}

TEST_F(LightingScripting, LightProbeGroupPositionsAreAlwaysAnEmptyArray)
{
    // Made at run time, after a set, and destroyed: empty, and nothing raised.
    EXPECT_EQ("Vector3[] 0 0 True ok 0", LightingProbeText("ProbePositions"));
}

TEST_F(LightingScriptingGL, CookiesPassThroughTheLightsCheckAndMissingTexturesClear)
{
    EXPECT_EQ("True True True True", LightingProbeText("Cookies"));
}

TEST_F(LightingScriptingGL, BakedTexturesAreSetReadAndClearedByNull)
{
    EXPECT_EQ("True True True True True True", LightingProbeText("BakedTextures"));
}

namespace
{
// Calls a script's RenderProbe in the middle of the frame, where an Update
// of a script would: twice, as a script that asks again before the render
// finished would.
class RenderProbeHook : public IHookEvent
{
public:
    explicit RenderProbeHook(MonoObject* probe) : m_Probe(probe) {}
    void Execute() override
    {
        if (!armed)
            return;
        armed = false;
        first = LightingProbeInt("RenderProbe", {m_Probe});
        second = LightingProbeInt("RenderProbe", {m_Probe});
    }

    bool armed = false;
    int first = -1;
    int second = -1;

private:
    MonoObject* m_Probe;
};
} // namespace

TEST_F(LightingScriptingGL, ARenderProbeRequestFinishesThroughThePlayerLoopsFrames)
{
    // A quality level that lets real-time probes render.
    ScopedQualityLevel quality;
    quality.Level().realtimeReflectionProbes = true;
    MonoObject* probe = CallLightingProbe("NewProbe", {}, {ReflectionProbe::kModeRealtime});
    ASSERT_NE(nullptr, probe);
    ReflectionProbe* native = ReadOnlyScriptingObjectOfType<ReflectionProbe>(probe).GetPtr();
    ASSERT_NE(nullptr, native);
    native->SetResolution(16);
    native->SetRefreshMode(ReflectionProbe::kRefreshViaScripting);
    RenderProbeHook hook(probe);
    // Without the built-in resources the capture's blits only complain.
    LogCapture log;
    // The frame's skinning and culling run on the job system, as in the player.
    const bool ownJobSystem = !HasJobSystem();
    if (ownJobSystem)
        CreateJobSystem(1);
    // The probe's own first update (on awake) is done first.
    PlayerLoop(false, true, &hook);
    ASSERT_FALSE(native->IsRenderPending());

    hook.armed = true;
    PlayerLoop(false, true, &hook);
    ASSERT_NE(-1, hook.first);
    EXPECT_EQ(hook.first, hook.second) << "the pending render is not scheduled again";
    // Faces, blur and present run one per frame: done in the third frame.
    std::vector<bool> finished;
    finished.push_back(LightingProbeBool("IsFinishedRendering", {probe}, {hook.first}));
    for (int frame = 0; frame < 3; ++frame)
    {
        PlayerLoop(false, true, &hook);
        finished.push_back(LightingProbeBool("IsFinishedRendering", {probe}, {hook.first}));
    }
    EXPECT_EQ((std::vector<bool>{false, false, true, true}), finished);
    CallLightingProbe("DestroyProbe", {probe});
    // The probe manager's pooled capture textures and the capture's temporary
    // textures hold surfaces of this device: they go while it is current.
    ReflectionProbes::CleanupClass();
    ReflectionProbes::InitializeClass();
    GetRenderBufferManager().Cleanup();
    if (ownJobSystem)
        DestroyJobSystem();
}
