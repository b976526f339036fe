// The scripting interface as scripts see it: the engine assembly's internal
// calls against what the player registers, both ways, each table in its place
// of the registration list, and behaviours of the frame that only show from C#.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/StaticModules.h"
#include "Runtime/Export/Tests/RegisteredCallChecks.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// Null until the environment has started the runtime. Probes tests it, and the tests of the
// fixture are skipped while it is null.
MonoManager* s_BindingsManager = nullptr;

// Starts the engine parts and the managed runtime once, before the first test of the program. The
// tests share what it creates, so a test that changes a manager's state has to put it back.
class BindingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The order below matters: initialisers and modules, classes, message handlers, the data
        // folder, the internal calls, the runtime, and then the managers. A failed assertion
        // returns at once and leaves out the later steps.
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        ProvideStaticallyLinkedModules();
        // Other environments of the same program may have registered the classes already; a known
        // GameObject class is taken as the sign of that.
        if (Object::ClassIDToRTTI(CLASS_GameObject) == nullptr)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        // The engine's messages reach scripts, as after the engine's start.
        if (Orvik::GameObject::GetMessageHandlerPtr() == nullptr)
        {
            // The identifiers come first and the handlers last, with the classes' own
            // initialisation between them.
            Orvik::GameObject::InitializeMessageIdentifiers();
            Object::CallInitializeClass();
            Orvik::GameObject::InitializeMessageHandlers();
        }
        // The data folder is a temporary one in which "Managed" is a link to the built assemblies,
        // so nothing is copied. symlink returns 0 on success.
        const std::string data = MakeTempFolder(GetTestHome(), "bindings");
        const std::string managed = GetTestPath("ORVIK_BINDINGS_TEST_MANAGED");
        ASSERT_EQ(0, symlink(managed.c_str(), (data + "/Managed").c_str()));
        FileSystem::SetCurrentDirectory(data);
        // The internal calls are installed before the runtime starts, so they are there when
        // managed code first needs them.
        InstallEngineBindings();
        ASSERT_TRUE(InitializeMonoFromMain({data + "/Managed"}, data + "/Contents/Data/Managed/etc", 0, nullptr, false));
        s_BindingsManager = static_cast<MonoManager*>(Object::Produce(CLASS_MonoManager, 0, kMemBaseObject, kCreateRegistered));
        // The names have to be set before AwakeFromLoad, which works from them. The probe classes
        // are looked up in the last assembly, Assembly-CSharp.dll.
        s_BindingsManager->GetAssemblyNames() = {"OrvikEngine.dll", "OrvikEditor.dll", "Assembly-CSharp.dll"};
        s_BindingsManager->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Managers that the probes reach through engine calls. Each pair is a slot of the manager
        // context and the class to produce for it.
        for (const auto& slot : {std::make_pair(int(ManagerContext::kTagManager), int(CLASS_TagManager)),
                                 std::make_pair(int(ManagerContext::kTimeManager), int(CLASS_TimeManager)),
                                 std::make_pair(int(ManagerContext::kInputManager), int(CLASS_InputManager)),
                                 std::make_pair(int(ManagerContext::kDelayedCallManager), int(CLASS_DelayedCallManager))})
        {
            Object* manager = Object::Produce(slot.second, 0, kMemBaseObject, kCreateRegistered);
            // Reset gives the manager its defaults, as no saved data is loaded for it, and only
            // then is it woken and put in its slot.
            manager->Reset();
            manager->AwakeFromLoad(kDefaultAwakeFromLoad);
            SetManagerPtrInContext(slot.first, manager);
        }
        if (Orvik::GetGameObjectManagerPtr() == nullptr)
            Orvik::GameObjectManager::StaticInitialize();
        SetIsWorldPlaying(true);
    }
};

::testing::Environment* const s_BindingsEnvironment = ::testing::AddGlobalTestEnvironment(new BindingsEnvironment);

// Null when the manager was not created or the class is not found. The fixture uses it to decide
// whether its tests can run at all.
MonoClass* Probes()
{
    return s_BindingsManager != nullptr ? s_BindingsManager->GetMonoClassWithAssemblyName("BindingProbes", "", "Assembly-CSharp.dll")
                                        : nullptr;
}

// Calls a static probe with integers only. It uses the manager without a null check, so call it
// only from tests that the fixture's SetUp has let through.
MonoObject* CallProbe(const char* method, std::vector<int> ints = {}, const char* probeClass = "BindingProbes")
{
    ScriptingInvocation invocation(s_BindingsManager->GetMonoClassWithAssemblyName(probeClass, "", "Assembly-CSharp.dll"), method);
    for (int value : ints)
        invocation.Arguments().AddInt(value);
    return invocation.InvokeChecked();
}

// For probes that return a string: the cast is unchecked, so a probe returning a boxed number has
// to go through CallProbe and be unboxed.
std::string ProbeText(const char* method, std::vector<int> ints = {})
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe(method, ints)));
}

std::string PlayerProbeText(const char* method)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe(method, {}, "PlayerProbes")));
}

class Bindings : public ::testing::Test
{
protected:
    // Without the probe class the tests are skipped and do not fail, so the rest of the program
    // can run where no managed assemblies were built.
    void SetUp() override
    {
        if (Probes() == nullptr)
            GTEST_SKIP() << "the managed runtime or the probes did not load";
    }
};

TEST_F(Bindings, RegisteredNamesAreExactlyTheAssemblysInternalCalls)
{
    const std::vector<std::string>& registeredList = Scripting::GetRegisteredInternalCallNames();
    // The set drops duplicates, so equal sizes on the next line mean that no name occurs twice in
    // the list.
    const std::set<std::string> registered(registeredList.begin(), registeredList.end());
    EXPECT_EQ(registeredList.size(), registered.size()) << "a name is registered twice";
    const std::set<std::string>& declared = DeclaredInternalCalls();
    // With nothing read from the assembly the comparison below would say little, so the test stops
    // here.
    ASSERT_FALSE(declared.empty());
    ExpectSameCalls(registered, declared);
}

// A bindings file's table (or, for the graphics table, one class run of it):
// its classes in their order and how many calls they register.
struct TableCase
{
    // In the order in which the table registers them; the first one also names the table in
    // failure messages.
    std::vector<std::string> classes;
    // Signed, like the difference of two positions it is compared with.
    std::ptrdiff_t count;
};

TEST_F(Bindings, EachTableRegistersWhatTheAssemblyDeclaresForItsClassesInOneRun)
{
    // The counts are fixed numbers, so a binding added to or removed from one of these classes has
    // to be counted here too.
    const TableCase cases[] = {
        {{"OrvikEngine.Camera"}, 98},
        {{"OrvikEngine.Shader", "OrvikEngine.Material", "OrvikEngine.ShaderVariantCollection/ShaderVariant",
          "OrvikEngine.ShaderVariantCollection"},
         64},
        {{"OrvikEngine.Rendering.CommandBuffer"}, 21},
        {{"OrvikEngine.ComputeShader", "OrvikEngine.ComputeBuffer"}, 16},
        {{"OrvikEngine.LODGroup"}, 10},
        {{"OrvikEngine.Sprite", "OrvikEngine.SpriteRenderer", "OrvikEngine.Sprites.DataUtility"}, 24},
        {{"OrvikEngine.BillboardAsset", "OrvikEngine.BillboardRenderer"}, 16},
        {{"OrvikEngine.RenderBufferHelper", "OrvikEngine.Graphics"}, 26},
        {{"OrvikEngine.GeometryUtility"}, 2},
        {{"OrvikEngine.GL"}, 34},
        {{"OrvikEngine.StaticBatchingUtility"}, 2},
        {{"OrvikEngine.ProceduralMaterial", "OrvikEngine.ProceduralTexture"}, 44},
    };
    for (const TableCase& table : cases)
    {
        // The check that fails may be inside the helper, so the trace says which table it was.
        SCOPED_TRACE(table.classes.front());
        const RegisteredRun run = ExpectRegisteredAsDeclared(table.classes);
        EXPECT_EQ(table.count, run.end - run.first);
    }
}

TEST_F(Bindings, TheCoreTableRunsInItsFixedOrder)
{
    // One name of each bindings file (the base-class file by its classes), in
    // the engine's order of the files.
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    // Gives the position of a name in the list, or the size of the list when it is not registered.
    const auto at = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    const char* const order[] = {"OrvikEngine.LayerMask::LayerToName",
                                 "OrvikEngine.SystemInfo::get_operatingSystem",
                                 "OrvikEngine.Coroutine::ReleaseCoroutine",
                                 "OrvikEngine.ScriptableObject::Internal_CreateScriptableObject",
                                 "OrvikEngine.Profiler::get_supported",
                                 "OrvikEngineInternal.Reproduction::CaptureScreenshot",
                                 "OrvikEngine.CrashReport::GetReports",
                                 "OrvikEngine.AssetBundleCreateRequest::get_assetBundle",
                                 "OrvikEngine.AssetBundle::CreateFromMemory",
                                 "OrvikEngine.AssetBundleManifest::GetAllAssetBundles",
                                 "OrvikEngine.Gradient::Init",
                                 "OrvikEngine.ReflectionProbe::get_type",
                                 "OrvikEngine.Texture::get_masterTextureLimit",
                                 "OrvikEngine.Event::Init",
                                 "OrvikEngine.GUISettings::Internal_GetCursorFlashSpeed",
                                 "OrvikEngine.GUIStyleState::Init",
                                 "OrvikEngine.GUI::INTERNAL_get_color",
                                 "OrvikEngine.GUIElement::INTERNAL_CALL_HitTest",
                                 "OrvikEngine.GUIUtility::GetControlID",
                                 "OrvikEngine.GUILayoutUtility::Internal_GetWindowRect",
                                 "OrvikEngine.Gizmos::INTERNAL_CALL_DrawLine",
                                 "OrvikEngine.Vector3::INTERNAL_CALL_Slerp",
                                 "OrvikEngine.AsyncOperation::InternalDestroy",
                                 "OrvikEngine.Object::Internal_CloneSingle",
                                 "OrvikEngine.Camera::get_fieldOfView",
                                 "OrvikEngine.Component::get_transform",
                                 "OrvikEngine.ComputeShader::FindKernel",
                                 "OrvikEngine.GameObject::CreatePrimitive",
                                 "OrvikEngine.ZeruVizorozud::.ctor",
                                 "OrvikEngine.Transform::INTERNAL_get_position",
                                 "OrvikEngine.LODGroup::SetLODS",
                                 "OrvikEngine.Shader::Find",
                                 "OrvikEngine.Time::get_time",
                                 "OrvikEngine.Behaviour::get_enabled",
                                 "OrvikEngine.Debug::INTERNAL_CALL_DrawLine",
                                 "OrvikEngine.Display::GetSystemExtImpl",
                                 "OrvikEngine.Light::get_type",
                                 "OrvikEngine.DynamicGI::get_indirectScale",
                                 "OrvikEngineInternal.GIDebugVisualisation::ResetRuntimeInputTextures",
                                 "OrvikEngine.Random::get_seed",
                                 "OrvikEngine.Gyroscope::rotationRate_Internal",
                                 "OrvikEngine.Input::mainGyroIndex_Internal",
                                 "OrvikEngine.Application::Quit",
                                 "OrvikEngine.Sprite::INTERNAL_CALL_Create",
                                 "OrvikEngine.LightProbeGroup::get_probePositions",
                                 "OrvikEngine.Cursor::INTERNAL_CALL_SetCursor",
                                 "OrvikEngine.PlayerPrefs::TrySetInt",
                                 "OrvikEngine.BillboardAsset::get_width",
                                 "OrvikEngine.Rendering.CommandBuffer::InitBuffer",
                                 "OrvikEngine.RectTransform::INTERNAL_get_rect",
                                 "OrvikEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal",
                                 "OrvikEngine.RuntimeUndo::SetTransformParent",
                                 "OrvikEngine.Resources::FindObjectsOfTypeAll",
                                 "OrvikEngine.TextAsset::get_text",
                                 "OrvikEngine.Hash128::ToString",
                                 "OrvikEngine.ProceduralMaterial::GetProceduralPropertyDescriptions",
                                 "OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate"};
    // This has to be checked apart from the order: an unregistered last name would get the list's
    // size as its position and still come after the one before it.
    for (const char* name : order)
        EXPECT_LT(at(name), static_cast<std::ptrdiff_t>(names.size())) << name << " is registered";
    // Comparing neighbours is enough, since "before" carries over from pair to pair. The loop
    // starts at 1 because the first name has none before it.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
}

TEST_F(Bindings, TheNetworkTableRunsInItsOrderBetweenTheResourcesAndTheScriptAssets)
{
    const RegisteredRun run = ExpectRegisteredAsDeclared({"OrvikEngine.NetworkPlayer", "OrvikEngine.NetworkViewID", "OrvikEngine.Ping",
                                                          "OrvikEngine.NetworkView", "OrvikEngine.Network", "OrvikEngine.BitStream",
                                                          "OrvikEngine.MasterServer", "OrvikEngine.NetworkMessageInfo"});
    // The number of calls of all eight classes together.
    EXPECT_EQ(114, run.end - run.first);
    // After the resources' calls, before the script assets' (the text asset's).
    EXPECT_LT(RegisteredIndexOf("OrvikEngine.Resources::FindObjectsOfTypeAll"), run.first);
    // The end is one past the run, so the text asset's first call may stand exactly there; hence
    // "at most" and not "less than".
    EXPECT_LE(run.end, RegisteredIndexOf("OrvikEngine.TextAsset::get_text"));
}

TEST_F(Bindings, TheGITablesRunInTheirOrderBetweenTheLightsAndRandom)
{
    const RegisteredRun run = ExpectRegisteredAsDeclared({"OrvikEngine.DynamicGI", "OrvikEngineInternal.GIDebugVisualisation"});
    // Both classes together. The exact neighbours are checked next, so a table put in at either
    // side fails the test even when this count still holds.
    EXPECT_EQ(20, run.end - run.first);
    // Right after the light's last call and right before the random generator's first.
    EXPECT_EQ("OrvikEngine.Light::GetLights", RegisteredAt(run.first - 1));
    // The end of the run is the position of the first call that follows it.
    EXPECT_EQ("OrvikEngine.Random::get_seed", RegisteredAt(run.end));
}

TEST_F(Bindings, TheTextRenderingModulesTableFollowsTheCoreListInItsOrder)
{
    const RegisteredRun run =
        ExpectRegisteredAsDeclared({"OrvikEngine.GUIText", "OrvikEngine.TextMesh", "OrvikEngine.Font", "OrvikEngine.TextGenerator"});
    // The four classes in one run. Only the start is compared with the last table of the core
    // list, so other modules may stand between the two.
    EXPECT_EQ(78, run.end - run.first);
    EXPECT_LT(RegisteredIndexOf("OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate"), run.first);
}

TEST_F(Bindings, TheUIModulesTablesRunInTheirOrderBeforeTheTextRenderingModules)
{
    const RegisteredRun run = ExpectRegisteredAsDeclared(
        {"OrvikEngine.CanvasGroup", "OrvikEngine.CanvasRenderer", "OrvikEngine.Canvas", "OrvikEngine.RectTransformUtility"});
    EXPECT_EQ(51, run.end - run.first);
    // The UI module is the first of the modules.
    EXPECT_LT(RegisteredIndexOf("OrvikEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate"), run.first);
    // Only the order is held here, not that the two are neighbours: the audio module's tables come
    // in between.
    EXPECT_LE(run.end, RegisteredIndexOf("OrvikEngine.GUIText::get_text"));
}

TEST_F(Bindings, TheAudioModulesTablesRunInTheirOrderJustBeforeTheTextRenderingModules)
{
    const RegisteredRun run = ExpectRegisteredAsDeclared(
        {"OrvikEngine.AudioSettings", "OrvikEngine.AudioClip", "OrvikEngine.AudioListener", "OrvikEngine.AudioSource",
         "OrvikEngine.AudioReverbZone", "OrvikEngine.AudioLowPassFilter", "OrvikEngine.AudioHighPassFilter",
         "OrvikEngine.AudioDistortionFilter", "OrvikEngine.AudioEchoFilter", "OrvikEngine.AudioChorusFilter",
         "OrvikEngine.AudioReverbFilter", "OrvikEngine.Microphone", "OrvikEngine.Audio.AudioMixer", "OrvikEngine.Audio.AudioMixerSnapshot",
         "OrvikEngine.Audio.AudioMixerGroup", "OrvikEngine.WebCamTexture", "OrvikEngine.MovieTexture"});
    // Seventeen classes in a single run, the web camera and movie textures among them. A call of
    // another class inside the run would break it.
    EXPECT_EQ(245, run.end - run.first);
    // The module comes right before the text-rendering module.
    EXPECT_EQ("OrvikEngine.GUIText::get_text", RegisteredAt(run.end));
}

TEST_F(Bindings, NoNameOfAnotherPlatformNorOfTheMotionAssetsIsRegistered)
{
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    for (const char* name :
         {"OrvikEngine.AndroidJNIHelper::get_debug", "OrvikEngine.AndroidJNI::FindClass", "OrvikEngine.Motion::get_isLooping"})
        EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), name)) << name;
    // The search above looks for three exact names, this one for any call of the four classes.
    // find gives 0 only when the name begins with the class, and the "::" keeps longer class names
    // with the same beginning from matching.
    for (const std::string& name : names)
    {
        for (const char* otherClass :
             {"OrvikEngine.AndroidJNIHelper::", "OrvikEngine.AndroidJNI::", "OrvikEngine.Handheld::", "OrvikEngine.Motion::"})
            EXPECT_NE(0u, name.find(otherClass)) << name;
    }
}

TEST_F(Bindings, ADestroyedObjectRaisesTheNullReferenceExceptionWithAnEmptyMessage)
{
    EXPECT_EQ("System.NullReferenceException:|System.NullReferenceException:|id:0", ProbeText("UseDestroyedObject"));
    // An undefined tag is reported even though the object is destroyed: this exception appears and
    // not the null reference.
    EXPECT_EQ("OrvikEngine.OrvikException:Tag: NoSuchTag is not defined.", ProbeText("CompareUndefinedTagOnDestroyed"));
}

// The 7071 equals the sine of 45 degrees in ten-thousandths, the y of a quaternion that turns 90
// degrees about y. Integers keep the text free of rounding differences.
TEST_F(Bindings, StructValuedPropertiesRoundTrip)
{
    // The child at local (0.5, 0, 0) under a parent at (1, 2, 3) turned 90
    // degrees about y lands at (1, 2, 2.5).
    EXPECT_EQ("(1.0, 2.0, 3.0) (1.0, 2.0, 2.5) 7071 parent (1.0, 2.0, 2.5)", ProbeText("StructsRoundTrip"));
}

TEST_F(Bindings, BadArgumentsAreRefusedAsDocumented)
{
    // Index 0 is refused like -1 and 1, so the probe's transform has no children.
    for (int index : {-1, 0, 1})
        EXPECT_EQ("OrvikEngine.OrvikException:Transform child out of bounds", ProbeText("ChildOutOfRange", {index})) << index;
    // Declared after the loop, so it sees only what the wrong type logs. That call returns null
    // and raises nothing.
    LogCapture log;
    EXPECT_EQ("null", ProbeText("AddComponentOfWrongType"));
    EXPECT_EQ(1, log.Count("AddComponent asking for \"String\" which is not a Orvik engine type."));
}

TEST_F(Bindings, GameObjectsAreFoundByNameAndGoneAfterDestruction)
{
    EXPECT_EQ("True True True", ProbeText("FindAndDestroy"));
}

// The second number follows from the first by the well-known Mersenne Twister seeding step: 1 *
// 1812433253 + 1 = 1812433254.
TEST_F(Bindings, TheScriptGeneratorFollowsItsSeed)
{
    // Seed 1: x is 1; one draw moves x to the seed's y, 1812433254; equal
    // integer bounds draw nothing; a point on the unit sphere comes back by
    // value.
    EXPECT_EQ("1 1812433254 7 1000", ProbeText("RandomSeed"));
}

TEST_F(Bindings, AWrapperHandedOutAgainAllocatesNothing)
{
    // The argument is the number of reads. The answer is in bytes over all of them, so even one
    // small allocation would show.
    MonoObject* bytes = CallProbe("BytesForRepeatedTransformReads", {1000});
    ASSERT_NE(nullptr, bytes);
    // The probe returns a boxed 64-bit integer; the type of the cast has to match it.
    EXPECT_EQ(0, *static_cast<int64_t*>(scripting_object_unbox(bytes)));
}
TEST_F(Bindings, TimeSettingsAreCheckedByTheTimeManager)
{
    // 100 is accepted, 100.5 and -0.1 are refused (the value stays); the
    // fixed step is clamped to 0.0001-10 and the maximum delta time kept at
    // least the step.
    LogCapture log;
    // The clamped steps are in ten-thousandths: 0.0001 reads 1 and 10 reads 100000. The first
    // three numbers are the time scale after the accepted value and after each refused one.
    EXPECT_EQ("100 100 100 1 100000 True 200", PlayerProbeText("TimeSettings"));
    // One message for each refused value. The one below the range gets the same text as the one
    // above it.
    EXPECT_EQ(2, log.Count("Time.timeScale is out of range. Needs to be between 0 and 100."));
}

TEST_F(Bindings, LayerNamesOutsideTheTableAreEmptyWithAnError)
{
    LogCapture log;
    EXPECT_EQ("[][][] -1 -1", PlayerProbeText("Layers"));
    // Fewer errors than empty answers: the probe gets three empty names and two -1 results, so not
    // each of them is logged as an error.
    EXPECT_EQ(2, log.Count("Layer index out of bounds"));
}

TEST_F(Bindings, ApplicationAnswersForThisPlayer)
{
    EXPECT_EQ("True False False 1 5.0.0f2 0 10 0 2 [] False", PlayerProbeText("ApplicationState"));
}

TEST_F(Bindings, QuitIsTheInputManagersFlagAndCanBeCancelled)
{
    // The engine's own method is called directly, without a probe in between.
    ScriptingInvocation quit(s_BindingsManager->GetMonoClassWithAssemblyName("Application", "OrvikEngine", "OrvikEngine.dll"), "Quit");
    quit.InvokeChecked();
    EXPECT_TRUE(GetInputManager().ShouldQuit());
    ScriptingInvocation cancel(s_BindingsManager->GetMonoClassWithAssemblyName("Application", "OrvikEngine", "OrvikEngine.dll"),
                               "CancelQuit");
    cancel.InvokeChecked();
    // Cancelling is also the clean-up: the input manager is shared by all tests, and a flag left
    // set would be seen by later ones.
    EXPECT_FALSE(GetInputManager().ShouldQuit());
}

TEST_F(Bindings, ScriptComponentArgumentsAreCheckedBeforeAnythingRuns)
{
    // Three bad rates, each refused with the same text, which is compared to the letter.
    EXPECT_EQ("OrvikEngine.OrvikException:Invoke repeat rate has to be larger than 0.00001F)|"
              "OrvikEngine.OrvikException:Invoke repeat rate has to be larger than 0.00001F)|"
              "OrvikEngine.OrvikException:Invoke repeat rate has to be larger than 0.00001F)",
              PlayerProbeText("BadRepeatRates"));
    EXPECT_EQ("System.NullReferenceException:(null)|System.NullReferenceException:(null)|System.NullReferenceException:(null)",
              PlayerProbeText("Coroutines"));
}

TEST_F(Bindings, ScriptableObjectsAreCreatedByTypeAndRefusedByTheWrongName)
{
    LogCapture log;
    EXPECT_EQ("True True True True", PlayerProbeText("CreateInstances"));
    // Each refusal has its own text, and each is logged once: a class that exists but has the
    // wrong base, and a name that no script has.
    EXPECT_EQ(1, log.Count("Instance of ProbeBehaviour couldn't be created. The the script class needs to derive from ScriptableObject."));
    EXPECT_EQ(1, log.Count("Instance of NoSuchScript couldn't be created because there is no script with that name."));
}

TEST_F(Bindings, AThrowingWeakListenerIsLoggedAndTheNextStillRuns)
{
    LogCapture log;
    // The probe returns a boxed integer, the sum its listeners made, so the text helpers cannot be
    // used.
    MonoObject* calls = CallProbe("WeakListeners", {}, "PlayerProbes");
    ASSERT_NE(nullptr, calls);
    // Two listeners add 5 each; the null target calls nothing.
    EXPECT_EQ(10, *static_cast<int*>(scripting_object_unbox(calls)));
    // The exception ends in the log and does not reach InvokeChecked; the sum above shows that the
    // listener after it still ran.
    EXPECT_EQ(1, log.Count("Error Invoking OrvikEvent"));
}
// The math probes return their numbers mostly as integers in thousandths, so that the expected
// texts do not depend on how floats are printed.
std::string MathProbeText(const char* method)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe(method, {}, "MathProbes")));
}

// The halves are given as their bits. 1 has the biased exponent 15, so 15 * 1024 = 15360. For -2
// the exponent is 16 and the sign bit is set, so 32768 + 16384 = 49152.
TEST_F(Bindings, MathHelpersFollowTheirDocumentedEdges)
{
    // Ties go up (48 -> 64); 0 stays 0; 0 is a power of two.
    EXPECT_EQ("64 32 0 8 0 1 True False", MathProbeText("Powers"));
    // Gamma 1 -> 1; linear below 0 -> 0; halves 1, infinity, 2^-24; 1 and
    // -2 to halves; raw noise -0.25 at (0.5, 0.5) and 0.125 at (-1.5, 2.5)
    // (the input is mirrored).
    EXPECT_EQ("1000 0 1000 True True 15360 49152 -250 125", MathProbeText("ColourSpaceAndHalves"));
}

TEST_F(Bindings, RotationsFallBackToTheIdentity)
{
    // Only the zero viewing vector is logged, not the zero axis; the count at the end covers the
    // one line.
    LogCapture log;
    // A zero axis and a zero viewing vector give the identity (the latter
    // with its log line); the axis is normalised; the inverse is the
    // conjugate.
    EXPECT_EQ("0,0,0,1000 0,707,0,707 0,0,0,1000 -1000,-2000,-3000,4000", MathProbeText("Rotations"));
    EXPECT_EQ(1, log.Count("Look rotation viewing vector is zero"));
}

TEST_F(Bindings, MatricesAndBoundsPassByReferenceAndReturnByValue)
{
    EXPECT_EQ("True False False -1000,-2000,-3000 True", MathProbeText("Matrices"));
    EXPECT_EQ("True False 4000 True 4000 (1.0, 0.5, 0.0)", MathProbeText("BoundsQueries"));
}

TEST_F(Bindings, SphericalHarmonicsAmbientLightFillsTheFirstCoefficientOfEachChannel)
{
    // Three channels of nine coefficients each, in thousandths: 250, 500 and 1000 stand at
    // positions 0, 9 and 18, the first of each channel. The 27 numbers after the bar are all zero.
    EXPECT_EQ("250,0,0,0,0,0,0,0,0,500,0,0,0,0,0,0,0,0,1000,0,0,0,0,0,0,0,0 | "
              "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
              MathProbeText("Harmonics"));
}

TEST_F(Bindings, GradientKeyArraysAreCheckedBeforeTheGradientChanges)
{
    LogCapture log;
    // Two keys each at first; evaluation clamps the time; alpha reads 1;
    // nine colour keys and a null alpha array are refused and change
    // nothing; keys read back are quantised.
    EXPECT_EQ("2,2 1000,0 0,1000 1000 2 2 True,True", MathProbeText("Gradients"));
    // The two refusals have different messages, one for too many colour keys and one for the null
    // alpha array, and each is expected once.
    EXPECT_EQ(1, log.Count("Max number of color keys is 8 (given 9)"));
    EXPECT_EQ(1, log.Count("SetKeys: Invalid input AlphaKey array"));
}
TEST_F(Bindings, ComponentSearchesFillResultLists)
{
    EXPECT_EQ("1 True 8 1", MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe("ComponentsIntoLists", {}, "ListProbes"))));
}
TEST_F(Bindings, DebugLogTypesChooseTheMessageKind)
{
    // Captures all four messages, and each is then counted under its own type, so a message logged
    // as the wrong kind counts as 0.
    LogCapture log;
    CallProbe("LogEachType", {}, "DebugProbes");
    EXPECT_EQ(1, log.Count("probe plain", LogType_Log));
    EXPECT_EQ(1, log.Count("probe warning", LogType_Warning));
    EXPECT_EQ(1, log.Count("probe error", LogType_Error));
    EXPECT_EQ(1, log.Count("probe exception", LogType_Exception));
    // No build settings are loaded here: not a debug build.
    EXPECT_EQ("False False", MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe("Flags", {}, "DebugProbes"))));
}
TEST_F(Bindings, DestroyingDisablesTheBehavioursOfTheObjectAndItsChildrenAtOnce)
{
    // Parent and child disabled now; the grandchild and the object destroyed
    // after a delay still enabled; a null object destroys nothing.
    EXPECT_EQ("False False True True",
              MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe("DestroyDisablesAtOnce", {}, "ObjectProbes"))));
}

TEST_F(Bindings, FindObjectsOfTypeReturnsActiveSceneObjectsInInstanceIDOrder)
{
    LogCapture log;
    EXPECT_EQ("True True True True True True", MonoStringToCpp(reinterpret_cast<MonoString*>(CallProbe("FindAll", {}, "ObjectProbes"))));
    // A type that is no engine object is refused with a logged error and not with an exception.
    EXPECT_EQ(1, log.Count("FindAllObjectsOfType: The type has to be derived from OrvikEngine.Object. Type is String."));
}

TEST_F(Bindings, ManagedClassesMapToEngineClassIDs)
{
    // The lambda takes the namespace first, as the names are read, while the manager wants the
    // class name first; the two are swapped in the call.
    const auto classID = [](const char* nameSpace, const char* name, const char* assembly)
    { return Scripting::GetClassIDFromScriptingClass(s_BindingsManager->GetMonoClassWithAssemblyName(name, nameSpace, assembly)); };
    EXPECT_EQ(CLASS_Transform, classID("OrvikEngine", "Transform", "OrvikEngine.dll"));
    EXPECT_EQ(CLASS_GameObject, classID("OrvikEngine", "GameObject", "OrvikEngine.dll"));
    EXPECT_EQ(CLASS_ProceduralMaterial, classID("OrvikEngine", "ProceduralMaterial", "OrvikEngine.dll"));
    EXPECT_EQ(CLASS_ProceduralTexture, classID("OrvikEngine", "ProceduralTexture", "OrvikEngine.dll"));
    // The scriptable object and a script class both map to this one ID. The native side does not
    // tell script classes apart by class ID.
    EXPECT_EQ(CLASS_ZeruVizorozud, classID("OrvikEngine", "ScriptableObject", "OrvikEngine.dll"));
    EXPECT_EQ(CLASS_ZeruVizorozud, classID("", "ProbeAsset", "Assembly-CSharp.dll"));
    // A script class named like an engine class is a script class.
    EXPECT_EQ(CLASS_ZeruVizorozud, classID("Probes", "Transform", "Assembly-CSharp.dll"));
    // A class with no engine type behind it gives -1; the runtime's string class serves as the
    // example.
    EXPECT_EQ(-1, Scripting::GetClassIDFromScriptingClass(GetCommonScriptingClasses().string));
}
} // namespace
