// The render, quality, screen and lightmap settings and the light probes seen
// from the C# probes of RenderSettingsProbes.cs, over settings objects of the
// test's own in the manager context, a screen manager of its own and a
// recording device.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Settings/PlayerPrefs.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/GLTestSupport.h"
#include "Testing/RecordingGfxDevice.h"

// The global that the fixture points at its own screen during a test and puts back in TearDown.
extern ScreenManager* gScreenManager;

namespace
{
// A screen whose state the test sets, with two display modes.
class SettingsProbeScreen : public ScreenManager
{
public:
    SettingsProbeScreen()
    {
        m_Width = 800;
        m_Height = 600;
    }
    // Ignores both arguments, so the modes a script reads are these two whatever is asked for.
    Resolutions GetResolutions(int, bool) override
    {
        Resolutions modes;
        modes.push_back({640, 480, 60});
        modes.push_back({1024, 768, 75});
        return modes;
    }
    // A pendingFullscreen of -1 means that no request is waiting; 0 and 1 are a waiting request
    // for windowed or full screen.
    void SetState(int pendingFullscreen, bool fullscreen)
    {
        m_RequestedFullscreen = pendingFullscreen;
        m_IsFullscreen = fullscreen;
    }
    int RequestedWidth() const { return m_RequestedWidth; }
    int RequestedHeight() const { return m_RequestedHeight; }
};

// Runs a static probe by name and returns its string, or "" when the probe returns null. Objects
// are added before ints whatever the caller has in mind, so a probe that takes both must declare
// its object parameters first.
std::string SettingsProbe(const char* method, std::vector<int> ints = {}, std::vector<MonoObject*> objects = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "RenderSettingsProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    for (int value : ints)
        invocation.Arguments().AddInt(value);
    MonoObject* result = invocation.InvokeChecked();
    return result != nullptr ? MonoStringToCppChecked(result) : std::string();
}

int SettingsProbeInt(const char* method, int argument)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "RenderSettingsProbes", method);
    invocation.Arguments().AddInt(argument);
    // The probe must return an int, because the boxed result is read in place as one.
    return *static_cast<int*>(scripting_object_unbox(invocation.InvokeChecked()));
}

// Gives each test fresh settings objects in the manager context, its own screen and a recording
// device. SetUp remembers what it replaces and TearDown puts it back, so tests can change the
// native objects freely and compare them with what the probes saw.
class SettingsScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before anything is replaced: TearDown runs after a skip too, and takes an
        // empty m_Installed to mean that there is nothing to undo.
        if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
            GTEST_SKIP() << "the managed runtime did not load";
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        // Quality switches apply their texture limits to every texture: the
        // other tests get theirs back.
        m_SavedTextureLimit = Texture::GetMasterTextureLimit();
        m_SavedAnisoLimit = Texture::GetAnisoLimit();
        m_Render = Install<RenderSettings>(ManagerContext::kRenderSettings, CLASS_RenderSettings);
        m_Quality = Install<QualitySettings>(ManagerContext::kQualitySettings, CLASS_QualitySettings);
        m_Lightmaps = Install<LightmapSettings>(ManagerContext::kLightmapSettings, CLASS_LightmapSettings);
        m_SavedScreen = gScreenManager;
        gScreenManager = &m_Screen;
    }
    void TearDown() override
    {
        // After a skip the saved values are still their initial null and zeros, and restoring them
        // would overwrite the real screen manager and texture limits.
        if (m_Installed.empty())
            return;
        gScreenManager = m_SavedScreen;
        // Undone in reverse order of installation. The saved pointer goes back before the test's
        // object is destroyed, so the context does not hold a destroyed manager.
        for (auto it = m_Installed.rbegin(); it != m_Installed.rend(); ++it)
        {
            SetManagerPtrInContext(it->first, it->second.saved);
            DestroySingleObject(it->second.made);
        }
        // Destroyed after the settings objects, which may still refer to these textures and probes
        // until then.
        for (Object* object : m_Made)
            DestroySingleObject(object);
        Texture::SetAnisoLimit(m_SavedAnisoLimit);
        Texture::SetMasterTextureLimit(m_SavedTextureLimit, true);
    }

    // Puts a new object with default values into a manager slot and records what was there. Reset
    // runs before the object is published, so nobody reads it from the context without its
    // defaults. TearDown destroys the new object, not the saved one.
    template <class T> T* Install(int slot, int classID)
    {
        Object* saved = GetManagerPtrFromContext(slot);
        T* made = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
        made->Reset();
        SetManagerPtrInContext(slot, made);
        m_Installed.push_back({slot, {saved, made}});
        return made;
    }
    // Makes an object that TearDown destroys, so a test must not destroy it itself. Reset is left
    // to the caller.
    template <class T> T* Make(int classID)
    {
        T* made = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
        m_Made.push_back(made);
        return made;
    }

    struct Slot
    {
        Object* saved;
        Object* made;
    };
    // Declared before m_Device, so it is constructed before the device and destroyed after it.
    KeepGfxDevices m_Keep;
    RecordingGfxDevice m_Device;
    SettingsProbeScreen m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
    int m_SavedTextureLimit = 0;
    int m_SavedAnisoLimit = 0;
    std::vector<std::pair<int, Slot>> m_Installed;
    std::vector<Object*> m_Made;
    RenderSettings* m_Render = nullptr;
    QualitySettings* m_Quality = nullptr;
    LightmapSettings* m_Lightmaps = nullptr;
};
} // namespace

TEST_F(SettingsScripting, TheAmbientLightIsTheSkyColourAndTheSkyboxAmountTheIntensity)
{
    EXPECT_EQ("0.25,0.5,0.75,1;0.25,0.5,0.75,1;0.2,0.3,0.4,1;0.5,0.6,0.7,1;0.25,0.25;0.75,0.75", SettingsProbe("AmbientAliases"));
    // The native fields are read too, so names that merely agree with each other in the script are
    // not enough.
    EXPECT_FLOAT_EQ(0.25f, m_Render->m_AmbientSkyColor.r);
    EXPECT_FLOAT_EQ(0.75f, m_Render->m_AmbientIntensity);
}

TEST_F(SettingsScripting, AnAmbientProbeFromScriptsIsStoredForBothColourSpaces)
{
    SettingsProbe("SetAmbientProbe", {2});
    // Without this check the loop below would also pass if both probes had stayed at zero.
    EXPECT_NE(0.0f, m_Render->m_AmbientProbe.sh[0]);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_EQ(m_Render->m_AmbientProbe.sh[i], m_Render->m_AmbientProbeInGamma.sh[i]) << i;
}

TEST_F(SettingsScripting, FogValuesRoundTripAndResetRestoresTheDefaults)
{
    // A reference object that is not installed: it supplies the expected defaults, so none are
    // written out here.
    RenderSettings* defaults = Make<RenderSettings>(CLASS_RenderSettings);
    defaults->Reset();
    const std::string seen = SettingsProbe("FogAndReset");
    // The probe answers in three parts split by ';': the fog values it set, the values after
    // Reset, and the wrapper check. The middle part is compared up to and including its second
    // space, that is, its flag and mode.
    const size_t first = seen.find(';'), second = seen.find(';', first + 1);
    // Must stop the test: if `second` were npos, `second + 1` would wrap to 0 and the last part
    // would be taken from the start of the string.
    ASSERT_NE(std::string::npos, second) << seen;
    EXPECT_EQ("True 2 0.5 1,0,0,1 3 30", seen.substr(0, first));
    EXPECT_EQ("True " + std::to_string(m_Render->GetInstanceID()), seen.substr(second + 1)) << "the settings' own wrapper";
    // After Reset the script read the defaults, and the object holds them.
    EXPECT_EQ(std::string(defaults->GetUseFog() ? "True " : "False ") + std::to_string(defaults->GetFogMode()) + " ",
              seen.substr(first + 1, seen.find(' ', seen.find(' ', first) + 1) - first));
    // The string comparison stops after flag and mode, so density, range and colour are checked on
    // the native object.
    EXPECT_EQ(defaults->GetUseFog(), m_Render->GetUseFog());
    EXPECT_EQ(defaults->GetFogMode(), m_Render->GetFogMode());
    EXPECT_EQ(defaults->GetFogDensity(), m_Render->GetFogDensity());
    EXPECT_EQ(defaults->GetLinearFogStart(), m_Render->GetLinearFogStart());
    EXPECT_EQ(defaults->GetLinearFogEnd(), m_Render->GetLinearFogEnd());
    EXPECT_EQ(defaults->GetFogColor(), m_Render->GetFogColor());
}

TEST_F(SettingsScripting, ADestroyedSkyboxOrCubeMapIsStoredAsNull)
{
    EXPECT_EQ("True True True True", SettingsProbe("DestroyedSkyboxAndReflection"));
}

TEST_F(SettingsScripting, QualityLevelsAreClampedSavedAndAppliedOnRequest)
{
    // Each row gives the level asked for, the apply flag, the probe's answer, the saved preference
    // and whether a resolution request is expected. With levels 0 to 5, -5 becomes 0 and 99
    // becomes 5; the clamped level is saved even when apply is 0.
    const struct
    {
        int index, apply;
        const char* seen;
        int saved;
        bool applied;
    } cases[] = {
        {-5, 0, "0 0", 0, false},
        {99, 1, "5 5", 5, true},
        {3, 0, "3 3", 3, false},
        {0, 1, "0 0", 0, true},
    };
    for (const auto& c : cases)
    {
        // -100 is no valid level, so a value left by the previous row or an earlier test cannot
        // pass for a fresh save.
        PlayerPrefs::SetInt("OrvikGraphicsQuality", -100);
        // Read anew for each row because the count keeps growing; a rise during the call shows
        // that the expensive changes were applied.
        const int requests = m_Quality->GetResolutionRequestCount();
        EXPECT_EQ(c.seen, SettingsProbe("SetQualityLevel", {c.index, c.apply})) << c.index;
        EXPECT_EQ(c.saved, PlayerPrefs::GetInt("OrvikGraphicsQuality", -100)) << c.index;
        EXPECT_EQ(c.applied, m_Quality->GetResolutionRequestCount() > requests) << c.index;
    }
}

TEST_F(SettingsScripting, StepsStopAtTheEndsAndTheNamesFollowTheLevels)
{
    const int requests = m_Quality->GetResolutionRequestCount();
    // Top + 1 stays at 5; currentLevel = 0 applies the expensive changes; 0 - 1 stays at 0.
    EXPECT_EQ("5 0 1 6 Fastest Fantastic", SettingsProbe("StepLevels"));
    EXPECT_GT(m_Quality->GetResolutionRequestCount(), requests);
    // The third number in the answer, 1, is also the level left in the preferences.
    EXPECT_EQ(1, PlayerPrefs::GetInt("OrvikGraphicsQuality", -100));
}

TEST_F(SettingsScripting, PerLevelPropertiesReadAndWriteTheCurrentLevel)
{
    // The first and last groups are equal, so whatever the probe does in between must leave those
    // values alone. The native check then finds the 7 in the entry of level 1.
    EXPECT_EQ("7 True 2.5;True 0.7;7 True 2.5", SettingsProbe("PerLevelValues"));
    EXPECT_EQ(7, m_Quality->GetQualitySettings()[1].pixelLightCount);
}

TEST_F(SettingsScripting, QueuedFramesAreClampedToMinusOneToTen)
{
    // Pairs of value asked for and value expected: 50 comes down to 10, -3 goes up to -1, and both
    // limits pass unchanged. Spelling out the first pair gives the list its element type.
    for (const auto& c : {std::pair<int, int>{50, 10}, {-3, -1}, {4, 4}, {10, 10}, {-1, -1}})
    {
        EXPECT_EQ(c.second, SettingsProbeInt("SetQueuedFrames", c.first)) << c.first;
        // The device must hold the clamped value as well, not just the script's answer.
        EXPECT_EQ(c.second, m_Device.GetMaxBufferedFrames()) << c.first;
    }
}

TEST_F(SettingsScripting, AFullScreenRequestIsMadeOnlyWhenItChangesThePendingOrCurrentState)
{
    // `after` is the request that remains, with -1 for none. In the second row the screen is
    // already full and nothing waits, so asking for full screen leaves -1. In the fourth a
    // windowed request waits, so the same call replaces it with 1 although the screen is full now.
    const struct
    {
        int pending;
        bool fullscreen;
        int value, after;
    } cases[] = {
        // Nothing pending: compared with the current state.
        {-1, false, 1, 1},
        {-1, true, 1, -1},
        {-1, true, 0, 0},
        // Pending: compared with the request, whatever the current state.
        {0, true, 1, 1},
        {1, false, 0, 0},
        {1, false, 1, 1},
        {0, true, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Set again for each row, since a request made by one row stays in the screen object.
        m_Screen.SetState(c.pending, c.fullscreen);
        SettingsProbe("SetFullScreen", {c.value});
        EXPECT_EQ(c.after, m_Screen.GetRequestedFullscreen()) << c.pending << " " << c.fullscreen << " " << c.value;
    }
}

TEST_F(SettingsScripting, ScreenSizesModesAndRequests)
{
    // The orientation request and the timeout change nothing on this platform.
    EXPECT_EQ("800x600 False 0;800x600@0;640x480@60 1024x768@75 ;-1 1", SettingsProbe("ScreenState"));
    // The request is for the first listed mode, 640 by 480, with 0 for windowed.
    EXPECT_EQ(640, m_Screen.RequestedWidth());
    EXPECT_EQ(480, m_Screen.RequestedHeight());
    EXPECT_EQ(0, m_Screen.GetRequestedFullscreen());
    EXPECT_EQ(kLandscapeLeft, m_Screen.GetRequestedOrientation());
    EXPECT_EQ("False False True False", SettingsProbe("Autorotation"));
    // The whole mask is compared, so any further orientation bit left set fails even if its script
    // flag reads False.
    EXPECT_EQ(kAutorotateToLandscapeLeft, m_Screen.GetEnabledOrientations());
}

TEST_F(SettingsScripting, LightmapModesAreRangeCheckedUnsigned)
{
    const std::string refused = "System.ArgumentException:Invalid value for lightmaps mode";
    EXPECT_EQ("ok;" + refused + ";" + refused + ";ok;" + refused + ";" + refused + ";2", SettingsProbe("LightmapModes"));
    // Each field holds a valid mode after the refusals. In an unsigned range check a negative
    // value needs no test of its own: -1 counts as 4294967295 and is over the upper limit.
    EXPECT_EQ(3, m_Lightmaps->m_LightmapsModeLegacy);
    EXPECT_EQ(2, m_Lightmaps->m_LightmapsMode);
    EXPECT_EQ("1", SettingsProbe("ResetLightmapSettings"));
}

TEST_F(SettingsScripting, LightmapListsConvertBothWaysAndANullElementChangesNothing)
{
    Texture2D* a = Make<Texture2D>(CLASS_Texture2D);
    Texture2D* b = Make<Texture2D>(CLASS_Texture2D);
    MonoObject* wrapperA = Scripting::ScriptingWrapperFor(a);
    MonoObject* wrapperB = Scripting::ScriptingWrapperFor(b);
    // A destroyed texture is stored as 0 and reads back as null.
    EXPECT_EQ("3;a/b null/a null/b ", SettingsProbe("SetAndReadLightmaps", {}, {wrapperA, wrapperB}));
    const LightmapSettings::Lightmaps& list = m_Lightmaps->GetLightmaps();
    // Stops the test on a wrong size, because the lines below index up to element 2.
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(a->GetInstanceID(), list[0].m_Lightmap.GetInstanceID());
    EXPECT_EQ(b->GetInstanceID(), list[0].m_IndirectLightmap.GetInstanceID());
    EXPECT_EQ(0, list[1].m_Lightmap.GetInstanceID());
    EXPECT_EQ(0, list[2].m_Lightmap.GetInstanceID());

    EXPECT_EQ("System.NullReferenceException:Element 2 is null", SettingsProbe("NullElementAtTwo", {}, {wrapperA}));
    // A refused array must leave the earlier list as it was: still three entries, with `a` first.
    EXPECT_EQ(3, m_Lightmaps->GetLightmapCount());
    EXPECT_EQ(a->GetInstanceID(), m_Lightmaps->GetLightmaps()[0].m_Lightmap.GetInstanceID());

    SettingsProbe("ClearLightmaps");
    EXPECT_EQ(0, m_Lightmaps->GetLightmapCount());
}

TEST_F(SettingsScripting, WithoutProbesTheInterpolatedProbeIsLeftAlone)
{
    EXPECT_EQ("untouched", SettingsProbe("InterpolatedProbe"));
    EXPECT_EQ("none", SettingsProbe("ProbeAsset"));

    // Builds an asset with four probes at x = 0, 1, 2 and 3 and a single cell whose indices point
    // at those positions. The data is set before the asset is handed to the lightmap settings.
    LightProbes* probes = Make<LightProbes>(CLASS_LightProbes);
    LightProbes::LightProbeData data;
    for (int i = 0; i < 4; ++i)
        data.m_Positions.push_back(Vector3f(static_cast<float>(i), 0.0f, 0.0f));
    Tetrahedron cell;
    cell.indices[0] = 0;
    cell.indices[1] = 1;
    cell.indices[2] = 2;
    cell.indices[3] = 3;
    data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
    probes->SetLightProbeData(data);
    m_Lightmaps->SetLightProbes(probes);
    // With probes the call writes the probe.
    EXPECT_EQ("written", SettingsProbe("InterpolatedProbe"));
    // One coefficient short is refused and changes nothing.
    EXPECT_EQ(
        "4 1 4 1 4;System.ArgumentException:Coefficients array must have the same amount of elements as the probe count.;ok;True False",
        SettingsProbe("ProbeAsset"));
    // The valid array that follows the refused one has reached the native coefficients.
    EXPECT_NE(0.0f, probes->GetBakedCoefficients()[2].sh[0]);
}

TEST_F(SettingsScripting, ADestroyedProbeAssetRaisesAndIsStoredAsNull)
{
    // Produced directly and not through Make, because the test destroys it itself and TearDown
    // would otherwise destroy it a second time.
    LightProbes* probes = static_cast<LightProbes*>(Object::Produce(CLASS_LightProbes, 0, kMemBaseObject, kCreateRegistered));
    // The wrapper has to be taken while the asset is alive; the probe then receives a managed
    // object whose native side is gone.
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(probes);
    DestroySingleObject(probes);
    EXPECT_EQ("System.NullReferenceException True", SettingsProbe("DestroyedProbeAsset", {}, {wrapper}));
}
