// The player and build settings: their rules, and loading them from a
// "mainData" in the current layout and in older ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The object model's classes and the settings library's.
void RegisterSettingsClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_TimeManager();
    RegisterClass_QualitySettings();
    RegisterClass_BuildSettings();
    RegisterClass_PlayerSettings();
}

// GoogleTest takes ownership of the instance and calls SetUp once before the first test, so the
// tests below can rely on registered classes and on the rename table.
class ProjectSettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The renames of older layouts go to the global table.
        InitializeGlobalNameConversion();
        RegisterEngineClassesOnce(RegisterSettingsClasses);
        // Another set-up of this folder may have initialised the classes before the table existed.
        PlayerSettings::InitializeClass();
    }
};
::testing::Environment* const s_ProjectSettingsEnvironment = ::testing::AddGlobalTestEnvironment(new ProjectSettingsEnvironment);

// Building a hash from two words lets the tests choose keys that share one half, such as
// MakeHash(2, 0) and MakeHash(2, 5).
Hash128 MakeHash(UInt64 first, UInt64 second)
{
    Hash128 hash;
    hash.hashData.u64[0] = first;
    hash.hashData.u64[1] = second;
    return hash;
}

TEST(PlayerSettings, AspectRatiosFilterResolutions)
{
    enum
    {
        // Separate bits, so a row can allow several ratios at once: k16_10 | kOthers is 20.
        k4_3 = 1,
        k5_4 = 2,
        k16_10 = 4,
        k16_9 = 8,
        kOthers = 16
    };
    // The rows probe the edges. A zero width or height counts as "others". 1366x768 is about 1.779
    // and still passes as 16:9, while 1920x1200 is exactly 1.6 and does not. 129x100 is 1.29,
    // between 5:4 and 4:3, and is accepted as either of them but not as 16:10.
    const struct
    {
        int allowed;
        int width, height;
        bool expected;
    } cases[] = {
        {kOthers, 0, 768, true},     {k4_3, 1024, 0, false},    {kOthers, 1280, 1024, false}, // named 5:4, not allowed
        {kOthers, 2560, 1080, true}, {k16_9, 1366, 768, true},  {k16_9, 1920, 1200, false},          {k5_4, 129, 100, true},
        {k4_3, 129, 100, true},      {k16_10, 129, 100, false}, {k16_10 | kOthers, 1280, 800, true},
    };
    for (const auto& c : cases)
    {
        PlayerSettings settings;
        PlayerSettings::AspectRatios& ratios = settings.m_SupportedAspectRatios;
        // All five flags are written, so the defaults of a new PlayerSettings cannot influence a
        // row.
        ratios.m4_3 = (c.allowed & k4_3) != 0;
        ratios.m5_4 = (c.allowed & k5_4) != 0;
        ratios.m16_10 = (c.allowed & k16_10) != 0;
        ratios.m16_9 = (c.allowed & k16_9) != 0;
        ratios.others = (c.allowed & kOthers) != 0;
        EXPECT_EQ(c.expected, settings.DoesSupportResolution(c.width, c.height)) << c.width << "x" << c.height << " allowed " << c.allowed;
    }
}

TEST(PlayerSettings, AutoRotationRefusesBadOrientationsAndKeepsOneEnabled)
{
    PlayerSettings settings;
    LogCapture log;
    // Valid orientations run from 0 to 3, so 4 and -1 lie just outside on either side. The getter
    // and the setter each log an error.
    EXPECT_FALSE(settings.GetAutoRotationAllowed(4));
    settings.SetAutoRotationAllowed(-1, false);
    ASSERT_EQ(2u, log.Errors().size());
    // Of the two errors, only one carries this text.
    EXPECT_EQ(1, log.Count("orientation out of range, ignoring"));

    // Counts down so that orientation 0 is the last one switched off. At that point none would be
    // left, and portrait is switched on again with a message.
    for (int orientation = 3; orientation >= 0; --orientation)
        settings.SetAutoRotationAllowed(orientation, false);
    EXPECT_EQ(1, log.Count("all orientations are disabled for auto-rotation. Enabling Portrait"));
    EXPECT_TRUE(settings.GetAutoRotationAllowed(0));
    EXPECT_FALSE(settings.GetAutoRotationAllowed(1));

    // Without automatic rotation all four may be off.
    settings.defaultScreenOrientation = 1;
    settings.SetAutoRotationAllowed(0, false);
    EXPECT_FALSE(settings.GetAutoRotationAllowed(0));
}

TEST(PlayerSettings, BundleIdentifierIsNeverEmptyNorAPath)
{
    const std::string fallback = "com.Company.ProductName";
    // GetMainBundleIdentifier reads the global settings pointer, so the test points it at a local
    // object. The old pointer has to be put back before that object goes out of scope.
    PlayerSettings* saved = GetPlayerSettingsPtr();
    PlayerSettings settings;
    SetPlayerSettingsPtr(&settings);
    // An empty identifier, the two dot names and anything with a slash are replaced by the
    // fallback.
    for (const char* identifier : {"", ".", "..", "../../outside", "a/b"})
    {
        settings.bundleIdentifier = identifier;
        EXPECT_EQ(fallback, GetMainBundleIdentifier()) << identifier;
    }
    settings.bundleIdentifier = "com.example.other";
    EXPECT_EQ("com.example.other", GetMainBundleIdentifier());
    // Missing settings give the same fallback as an unusable identifier.
    SetPlayerSettingsPtr(nullptr);
    EXPECT_EQ(fallback, GetMainBundleIdentifier());
    SetPlayerSettingsPtr(saved);
}

TEST(PlayerSettings, TheValidatedColorSpaceIsTheDesiredOneOnlyWhereLinearRenderingIsSupported)
{
    PlayerSettings settings;
    // The support flag is static and outlives this test, so its value is kept here and restored at
    // the end.
    const bool supported = PlayerSettings::IsLinearRenderingSupported();
    const struct
    {
        bool supported;
        // Only the row with support and a desired 1 validates to 1; without support a desired 1
        // falls back to 0.
        int desired, validated;
    } cases[] = {{false, 0, 0}, {false, 1, 0}, {true, 0, 0}, {true, 1, 1}};
    for (const auto& c : cases)
    {
        PlayerSettings::SetLinearRenderingSupported(c.supported);
        settings.SetDesiredColorSpace(c.desired);
        EXPECT_EQ(c.validated, settings.GetValidatedColorSpace()) << c.supported << " " << c.desired;
        // The test never changes what the project asks for.
        EXPECT_EQ(c.desired, settings.GetDesiredColorSpace());
    }
    PlayerSettings::SetLinearRenderingSupported(supported);
}

TEST(PlayerSettings, ActiveColorSpaceNeedsPlayerSettings)
{
    // The context slot is shared by all tests, so what it held is saved and put back at the end.
    Object* saved = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    // Without settings the answer is -1, which keeps this case apart from gamma, 0.
    EXPECT_EQ(-1, GetActiveColorSpace());

    PlayerSettings settings(kMemBaseObject, kCreateRegistered);
    settings.Reset();
    settings.SetDesiredColorSpace(1);
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, &settings);
    // No device of this player supports linear rendering yet: gamma.
    EXPECT_EQ(0, GetActiveColorSpace());
    // The same settings object now gives 1, so the result follows the support flag at the time of
    // the call.
    PlayerSettings::SetLinearRenderingSupported(true);
    EXPECT_EQ(1, GetActiveColorSpace());
    // Back to the unsupported state that the check for 0 above relies on.
    PlayerSettings::SetLinearRenderingSupported(false);
    // The slot must stop pointing at the local settings object before the test returns and
    // destroys it.
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, saved);
}

TEST(BuildSettings, ScenesAreNamedAndFiledByBuildIndex)
{
    // Settings without scenes still report one level: index 0 has an empty name and the file
    // "mainData".
    BuildSettings empty;
    empty.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(1, empty.GetLevelCount());
    EXPECT_EQ("", empty.GetLevelName(0));
    EXPECT_EQ("mainData", empty.GetLevelPathName(0));

    BuildSettings settings;
    // Two scenes share a name apart from upper and lower case, which tests both the
    // case-insensitive lookup and the choice between equal names.
    settings.levels = {"Assets/Menu.scene", "Assets/Levels/Forest.scene", "Assets/Other/forest.scene"};
    settings.AwakeFromLoad(kAwakeLoadedFromDisk);
    // Expected files for the indices -1 to 3, hence the index + 1 below. Scene 0 lives in
    // "mainData" and scene n in "level" followed by n - 1; an index outside the list gives an
    // empty string.
    const char* const files[] = {"", "mainData", "level0", "level1", ""};
    for (int index = -1; index <= 3; ++index)
        EXPECT_EQ(files[index + 1], settings.GetLevelPathName(index)) << index;
    EXPECT_EQ("Forest", settings.GetLevelName(1));
    EXPECT_EQ("", settings.GetLevelName(3));
    EXPECT_EQ(1, settings.GetLevelIndex("FOREST")); // the lower of two equal names
    EXPECT_EQ("level0", settings.GetLevelPathName("forest"));
    // Scenes are found by their bare name: neither the full path nor the name with its extension
    // matches.
    EXPECT_EQ(-1, settings.GetLevelIndex("Assets/Menu.scene"));
    EXPECT_EQ(-1, settings.GetLevelIndex("Menu.scene"));

    LogCapture log;
    // Returns -1 just as the plain lookup does, but also logs how to add the scene.
    EXPECT_EQ(-1, settings.GetLevelIndexChecked("Desert"));
    EXPECT_EQ(1, log.Count("Level Desert couldn't be found because it has not been added to the build settings.\nTo add a level"));
}

TEST(BuildSettings, HashLookupsFindOnlyListedKeys)
{
    BuildSettings settings;
    // The keys are in ascending order and include a negative one, which has to sort before the
    // positive ones.
    settings.runtimeClassHashes = {{-5, MakeHash(1, 1)}, {4, MakeHash(2, 2)}, {114, MakeHash(3, 3)}};
    // Two of the keys have the same first word, so a lookup has to compare both words to tell them
    // apart.
    settings.scriptHashes = {{MakeHash(1, 9), MakeHash(7, 7)}, {MakeHash(2, 0), MakeHash(8, 8)}, {MakeHash(2, 5), MakeHash(9, 9)}};
    EXPECT_EQ(MakeHash(1, 1), settings.GetHashOfClass(-5));
    EXPECT_EQ(MakeHash(3, 3), settings.GetHashOfClass(114));
    // The missing keys lie before the first entry, between two entries and after the last one.
    // Each gives a default hash.
    for (int missing : {-6, 5, 115})
        EXPECT_EQ(Hash128(), settings.GetHashOfClass(missing)) << missing;
    EXPECT_EQ(MakeHash(8, 8), settings.GetHashOfScript(MakeHash(2, 0)));
    EXPECT_EQ(MakeHash(9, 9), settings.GetHashOfScript(MakeHash(2, 5)));
    // Again one key before, one between and one after the listed ones; (1, 10) differs from the
    // listed (1, 9) only in its second word.
    for (const Hash128& missing : {MakeHash(0, 0), MakeHash(1, 10), MakeHash(2, 6)})
        EXPECT_EQ(Hash128(), settings.GetHashOfScript(missing));
}

TEST(BuildSettings, NumericVersionOrdersVersions)
{
    BuildSettings settings;
    // A new object already holds the number of version 1.6.0, before any load.
    EXPECT_EQ(static_cast<SInt32>(GetNumericVersion("1.6.0")), settings.numericVersion);
    settings.m_Version = "2.6.1f3";
    // The awake step derives numericVersion from m_Version and has to cope with the "f3" suffix.
    settings.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_GT(settings.numericVersion, static_cast<SInt32>(GetNumericVersion("1.6.0")));
}

// The player settings as an older editor stored them: renamed fields, old
// enumeration values, out-of-range values, most fields missing.
struct OldPlayerSettings
{
    // This value and the next two are old enumeration values that loading translates: 0 becomes
    // -1, 9000 becomes 4, and a targetResolution of 1 becomes 6.
    SInt32 targetGlesGraphics = 0;
    SInt32 targetIOSGraphics = 9000;
    SInt32 targetResolution = 1;
    std::string companyName = "Old Company";
    SInt32 defaultWebScreenWidth = 800;
    // This value and the next are out of range, one below and one above; loading is expected to
    // give 0 and 1.
    SInt32 m_RenderingPath = -2;
    SInt32 m_ActiveColorSpace = 5;
    bool enableHWStatistics = false;
    std::string iPhoneBundleIdentifier = "com.old.game";

    // Carries the name of the real class, so the generated type tree describes an object of that
    // class.
    static const char* GetTypeString() { return "PlayerSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The fields go by their old names. Loading has to map defaultWebScreenWidth to
        // defaultScreenWidthWeb, enableHWStatistics to submitAnalytics and iPhoneBundleIdentifier
        // to bundleIdentifier.
        transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
        transfer.Transfer(targetIOSGraphics, "targetIOSGraphics");
        transfer.Transfer(targetResolution, "targetResolution");
        transfer.Transfer(companyName, "companyName");
        transfer.Transfer(defaultWebScreenWidth, "defaultWebScreenWidth");
        transfer.Transfer(m_RenderingPath, "m_RenderingPath");
        transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
        transfer.Transfer(enableHWStatistics, "enableHWStatistics");
        // Pads after the single bool so that the string behind it starts aligned.
        transfer.Align();
        transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
    }
};

// Build settings of an older layout: only the scenes and a version.
struct OldBuildSettings
{
    std::vector<std::string> levels = {"Assets/Start.scene", "Assets/End.scene"};
    // No numericVersion is stored, so loading has to derive it from this text.
    std::string m_Version = "1.2.0";

    static const char* GetTypeString() { return "BuildSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(levels, "levels");
        transfer.Transfer(m_Version, "m_Version");
    }
};

class ProjectSettingsLoading : public ::testing::Test
{
protected:
    // The folder is named after the running test, so tests do not overwrite each other's
    // "mainData". The persistent manager is created anew for each test.
    void SetUp() override
    {
        const std::string folder =
            AppendPathName(GetTestHome(), std::string("settings-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(CreateDirectoryRecursive(folder));
        m_MainData = AppendPathName(folder, "mainData");
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        // Loaded objects are destroyed while the persistent manager still exists; the manager goes
        // last.
        for (Object* object : m_Loaded)
            DestroySingleObject(object);
        CleanupPersistentManager();
    }

    // Maps the file's local ID to an instance ID and looks the object up. The result is null when
    // the object is missing or of another class, so the tests assert on it before use.
    template <class T> T* Load(SInt64 localID)
    {
        const int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(m_MainData, localID);
        Object* object = InstanceIDToObject(instanceID);
        if (object != nullptr)
        {
            // Recorded before the class check, so TearDown also destroys an object that turns out
            // to be of the wrong type.
            m_Loaded.push_back(object);
            // The consistency pass the loading queue runs over loaded objects.
            object->CheckConsistency();
        }
        EXPECT_NE(nullptr, object) << localID;
        // The class is tested first because static_cast would not notice a wrong one.
        return object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(object) : nullptr;
    }

    // The caller owns the result and has to destroy it with DestroySingleObject.
    template <class T> static T* Produce()
    {
        return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
    }

    // Returns the bytes of an old-layout struct and fills the tree that describes them; the reader
    // needs the two together to match fields by name. The writer gets the tree by address, so the
    // callers declare it in the scope where the file is written.
    template <class T> static std::vector<UInt8> OldBytes(T& old, TypeTree& tree)
    {
        GenerateTree(old, tree);
        dynamic_array<UInt8> bytes = WriteToBytes(old);
        return std::vector<UInt8>(bytes.begin(), bytes.end());
    }

    std::string m_MainData;
    std::vector<Object*> m_Loaded;
};

TEST_F(ProjectSettingsLoading, CurrentLayoutRoundTripsWithClampsApplied)
{
    {
        SerializedFileWriter writer;
        PlayerSettings* player = Produce<PlayerSettings>();
        player->companyName = "Company";
        player->productName = "Product";
        player->defaultScreenWidth = 1280;
        // Out of range on purpose; 3 is expected after loading.
        player->m_RenderingPath = 7;
        player->m_SupportedAspectRatios.m5_4 = false;
        player->preloadedAssets.resize(2);
        player->usePlayerLog = false;
        player->bundleVersion = "2.5";
        BuildSettings* build = Produce<BuildSettings>();
        build->levels = {"Assets/A.scene", "Assets/B.scene"};
        build->preloadedPlugins = {"Native"};
        build->usesOnMouseEvents = false;
        build->m_Version = "3.0.0";
        build->runtimeClassHashes = {{1, MakeHash(5, 6)}};
        TimeManager* time = Produce<TimeManager>();
        time->SetFixedDeltaTime(0.05f);
        time->SetMaximumDeltaTime(2.0f);
        time->SetTimeScale(0.5f);
        QualitySettings* quality = Produce<QualitySettings>();
        quality->Reset();
        quality->GetQualitySettingsMutable()[1].name = "Custom";
        // 3 is not a supported count, so the consistency pass after loading has to turn it into 2.
        quality->GetQualitySettingsMutable()[4].blendWeights = 3;
        quality->SetStrippedMaximumLODLevel(2);
        writer.AddObject(1, *player);
        writer.AddObject(2, *build);
        writer.AddObject(3, *time);
        writer.AddObject(4, *quality);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(m_MainData, &error)) << error;
        // With the originals gone, the checks below can only see objects that came from the file.
        for (Object* object : std::initializer_list<Object*>{player, build, time, quality})
            DestroySingleObject(object);
    }

    // A result of 0 means that the file was loaded.
    ASSERT_EQ(0, GetPersistentManager().LoadFileCompletely(m_MainData));
    PlayerSettings* player = Load<PlayerSettings>(1);
    BuildSettings* build = Load<BuildSettings>(2);
    TimeManager* time = Load<TimeManager>(3);
    ASSERT_TRUE(player != nullptr && build != nullptr && time != nullptr);
    EXPECT_EQ("Company", player->companyName);
    EXPECT_EQ("Product", player->productName);
    EXPECT_EQ(1280, player->defaultScreenWidth);
    EXPECT_EQ(3, player->m_RenderingPath);
    EXPECT_FALSE(player->m_SupportedAspectRatios.m5_4);
    // Only 5:4 was switched off before writing, so the other ratios have to remain allowed.
    EXPECT_TRUE(player->m_SupportedAspectRatios.others);
    EXPECT_EQ(2u, player->preloadedAssets.size());
    EXPECT_FALSE(player->usePlayerLog);
    EXPECT_EQ("2.5", player->bundleVersion);
    // Never set above, so the default identifier has to come through the round trip.
    EXPECT_EQ("com.Company.ProductName", player->bundleIdentifier);

    EXPECT_EQ(std::vector<std::string>{"Native"}, build->preloadedPlugins);
    EXPECT_FALSE(build->usesOnMouseEvents);
    EXPECT_TRUE(build->enableDynamicBatching);
    EXPECT_EQ("level0", build->GetLevelPathName(1));
    // Only m_Version was set before writing; the number has to follow from it on loading.
    EXPECT_EQ(static_cast<SInt32>(GetNumericVersion("3.0.0")), build->numericVersion);
    EXPECT_EQ(MakeHash(5, 6), build->GetHashOfClass(1));

    EXPECT_FLOAT_EQ(0.05f, time->GetFixedDeltaTime());
    EXPECT_FLOAT_EQ(2.0f, time->GetMaximumDeltaTime());
    EXPECT_FLOAT_EQ(0.5f, time->GetTimeScale());

    QualitySettings* quality = Load<QualitySettings>(4);
    ASSERT_TRUE(quality != nullptr);
    ASSERT_EQ(6u, quality->GetQualitySettings().size());
    EXPECT_EQ("Custom", quality->GetQualitySettings()[1].name);
    EXPECT_EQ(2, quality->GetQualitySettings()[4].blendWeights);
    EXPECT_EQ(2, quality->GetStrippedMaximumLODLevel());
    // The built-in value of level 4: correcting its blendWeights must leave the other fields
    // alone.
    EXPECT_EQ(1024, quality->GetQualitySettings()[4].particleRaycastBudget);
}

TEST_F(ProjectSettingsLoading, OlderLayoutsReadByNameWithDefaultsRenamesAndNormalisation)
{
    {
        SerializedFileWriter writer;
        OldPlayerSettings oldPlayer;
        TypeTree playerTree;
        writer.AddRawObject(1, CLASS_PlayerSettings, OldBytes(oldPlayer, playerTree));
        // Attaches the old struct's tree to the class, so the stored bytes are read by field name
        // and not in today's order.
        writer.SetType(CLASS_PlayerSettings, &playerTree);
        OldBuildSettings oldBuild;
        TypeTree buildTree;
        writer.AddRawObject(2, CLASS_BuildSettings, OldBytes(oldBuild, buildTree));
        writer.SetType(CLASS_BuildSettings, &buildTree);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(m_MainData, &error)) << error;
    }

    ASSERT_EQ(0, GetPersistentManager().LoadFileCompletely(m_MainData));
    PlayerSettings* player = Load<PlayerSettings>(1);
    BuildSettings* build = Load<BuildSettings>(2);
    ASSERT_TRUE(player != nullptr && build != nullptr);
    // Normalised enumerations, renamed fields, clamps.
    EXPECT_EQ(-1, player->targetGlesGraphics);
    // The old value 9000 is translated to 4 and not merely clamped.
    EXPECT_EQ(4, player->targetIOSGraphics);
    EXPECT_EQ(6, player->targetResolution);
    EXPECT_EQ("Old Company", player->companyName);
    EXPECT_EQ(800, player->defaultScreenWidthWeb);
    EXPECT_FALSE(player->submitAnalytics);
    EXPECT_EQ("com.old.game", player->bundleIdentifier);
    EXPECT_EQ(0, player->m_RenderingPath);
    EXPECT_EQ(1, player->m_ActiveColorSpace);
    // The stored 5 was limited to 1 above, but linear rendering is unsupported here, so the
    // validated value is 0.
    EXPECT_EQ(0, player->GetValidatedColorSpace());
    // Defaults of everything the data lacks.
    EXPECT_EQ(1024, player->defaultScreenWidth);
    EXPECT_EQ(768, player->defaultScreenHeight);
    EXPECT_TRUE(player->defaultIsFullScreen);
    EXPECT_TRUE(player->defaultIsNativeResolution);
    EXPECT_EQ(1, player->displayResolutionDialog);
    EXPECT_TRUE(player->m_SupportedAspectRatios.m4_3 && player->m_SupportedAspectRatios.others);
    EXPECT_TRUE(player->usePlayerLog);
    EXPECT_EQ("1.0", player->bundleVersion);

    EXPECT_EQ("End", build->GetLevelName(1));
    EXPECT_EQ("level0", build->GetLevelPathName(1));
    EXPECT_TRUE(build->preloadedPlugins.empty());
    EXPECT_TRUE(build->usesOnMouseEvents);
    // The old data has no such field, so the number can only come from the stored "1.2.0".
    EXPECT_EQ(static_cast<SInt32>(GetNumericVersion("1.2.0")), build->numericVersion);
}
} // namespace

namespace
{
// Quality settings of version 4: the list, plus the per-platform defaults.
struct QualitySettingsV4
{
    SInt32 m_CurrentQuality = 0;
    std::vector<QualitySettings::QualitySetting> m_QualitySettings;
    // Differs from both m_CurrentQuality and m_EditorQuality, so a test can tell which of the
    // three indices was used.
    SInt32 m_DefaultStandaloneQuality = 1;
    SInt32 m_EditorQuality = 4;

    static const char* GetTypeString() { return "QualitySettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Version 4 runs the conversion of the per-platform defaults but not the one for named
        // levels, so the stored list is kept.
        transfer.SetVersion(4);
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
        transfer.Transfer(m_DefaultStandaloneQuality, "m_DefaultStandaloneQuality");
        transfer.Transfer(m_EditorQuality, "m_EditorQuality");
    }
};

// A level record of version 1: a vertical-sync switch instead of a count.
struct QualityLevelV1
{
    // Differs from the 2 of the built-in "Good" level, which proves that the record was really
    // read.
    SInt32 pixelLightCount = 7;
    bool syncToVBL = true;

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Version 1 triggers the change from the switch to a count in QualitySetting::Transfer.
        transfer.SetVersion(1);
        transfer.Transfer(pixelLightCount, "pixelLightCount");
        transfer.Transfer(syncToVBL, "syncToVBL");
        transfer.Align();
    }
};

// Quality settings of version 2: the six levels stored by name, no list.
struct QualitySettingsV2
{
    // Only one of the six levels is stored; the other five have to come from the built-in values.
    QualityLevelV1 good;
    // Sits behind the old level record and shows that this field is still read after the
    // conversions.
    SInt32 m_StrippedMaximumLODLevel = 3;

    static const char* GetTypeString() { return "QualitySettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Version 2 passes all three version tests in TransferFields, including the one that sets
        // shadowProjection to 0.
        transfer.SetVersion(2);
        transfer.Transfer(good, "Good");
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    }
};

TEST(QualitySettingsLayout, VersionFourDataSelectsTheStandaloneDefault)
{
    QualitySettingsV4 old;
    // Three levels, so the renaming that applies to a list of exactly six stays out of this test.
    old.m_QualitySettings.resize(3);
    TypeTree tree;
    GenerateTree(old, tree);
    const dynamic_array<UInt8> bytes = WriteToBytes(old);
    // The settings are filled directly through the reader. AwakeFromLoad is not called here, so no
    // saved player preference can replace the index under test.
    QualitySettings settings(kMemBaseObject, kCreateRegistered);
    LogCapture log;
    MemoryCacheReader memory(bytes);
    SafeBinaryRead read;
    // The reader gets the tree of the old struct in order to find its fields by name; the tree and
    // the bytes both have to outlive the read.
    CachedReader& reader = read.Init(tree.Root(), 0, static_cast<SInt64>(bytes.size()), kNoTransferInstructionFlags, kMemTempAlloc);
    reader.InitRead(memory, 0, bytes.size());
    settings.VirtualRedirectTransfer(read);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(1, settings.GetCurrentIndex()); // not the editor's 4
    EXPECT_EQ(3u, settings.GetQualitySettings().size());
}

TEST_F(ProjectSettingsLoading, OlderQualityLayoutsKeepOrRenameLevelsAndReadNamedLevels)
{
    const SInt64 kFiveLevels = 1, kSixLevels = 2, kNamedLevels = 3;
    {
        SerializedFileWriter writer;
        // Five levels are one short of the built-in set, so their custom names have to survive.
        QualitySettingsV4 five;
        five.m_QualitySettings.resize(5);
        for (size_t i = 0; i < 5; ++i)
            five.m_QualitySettings[i].name = "Custom" + std::to_string(i);
        five.m_QualitySettings[2].shadowCascades = 3; // clamped on load
        QualitySettingsV4 six = five;
        // The added sixth level brings the list to the size at which the built-in names replace
        // the custom ones.
        six.m_QualitySettings.resize(6);
        QualitySettingsV2 named;
        TypeTree fiveTree, sixTree, namedTree;
        // Three layouts of one class: a type record each.
        writer.AddRawObject(kFiveLevels, CLASS_QualitySettings, OldBytes(five, fiveTree), 1001);
        // The number links the tree to the object added with the same one above; the three layouts
        // need different numbers to stay apart.
        writer.SetType(1001, &fiveTree);
        writer.AddRawObject(kSixLevels, CLASS_QualitySettings, OldBytes(six, sixTree), 1002);
        writer.SetType(1002, &sixTree);
        writer.AddRawObject(kNamedLevels, CLASS_QualitySettings, OldBytes(named, namedTree), 1003);
        writer.SetType(1003, &namedTree);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(m_MainData, &error)) << error;
    }

    // Load also runs CheckConsistency, which corrects the cascade count checked below.
    QualitySettings* five = Load<QualitySettings>(kFiveLevels);
    QualitySettings* six = Load<QualitySettings>(kSixLevels);
    QualitySettings* named = Load<QualitySettings>(kNamedLevels);
    ASSERT_TRUE(five != nullptr && six != nullptr && named != nullptr);

    EXPECT_EQ((std::vector<std::string>{"Custom0", "Custom1", "Custom2", "Custom3", "Custom4"}), five->GetQualitySettingsNames());
    EXPECT_EQ(2, five->GetQualitySettings()[2].shadowCascades);
    // All six names are replaced, including "Custom0" to "Custom4", which were stored in the file.
    EXPECT_EQ((std::vector<std::string>{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"}), six->GetQualitySettingsNames());

    ASSERT_EQ(6u, named->GetQualitySettings().size());
    const QualitySettings::QualitySetting& good = named->GetQualitySettings()[3];
    EXPECT_EQ("Good", good.name);
    EXPECT_EQ(7, good.pixelLightCount);
    // The stored syncToVBL switch was on, which converts to a count of 1.
    EXPECT_EQ(1, good.vSyncCount);
    EXPECT_EQ(40.0f, good.shadowDistance); // not stored: the built-in value
    for (const QualitySettings::QualitySetting& level : named->GetQualitySettings())
        EXPECT_EQ(0, level.shadowProjection) << level.name;
    // No record for "Fantastic" was stored, so its budget is the one from the default table.
    EXPECT_EQ(4096, named->GetQualitySettings()[5].particleRaycastBudget);
    EXPECT_EQ(3, named->GetStrippedMaximumLODLevel());
}
} // namespace
