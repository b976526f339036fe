// Quality levels: selection, the preference, clamps and the setters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/PlayerPrefs.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
typedef QualitySettings::QualitySetting Level;

// Each test gets its own settings object, reset to the built-in levels, plus a callback that logs
// every apply. Tests change the object and then read back the stored level, the current index, the
// resolution request count or the log.
class QualitySettingsTest : public ::testing::Test
{
protected:
    // The reset runs here, before SetUp registers the callback, so nothing it applies can reach
    // the log.
    QualitySettingsTest() : m_Settings(kMemBaseObject, kCreateRegistered) { m_Settings.Reset(); }
    void SetUp() override
    {
        s_Applied.clear();
        QualitySettings::GetApplyCallbacks().Register(RecordApplied);
    }
    // The callback list is reached without an instance, so a registration would outlast this
    // fixture and still be there for the next test.
    void TearDown() override { QualitySettings::GetApplyCallbacks().Unregister(RecordApplied); }

    // The current index and anisotropy of every level applied.
    static void RecordApplied(const QualitySettings& settings)
    {
        // The index is read while the callback runs, so the logged pairs also show that a new
        // selection is stored before the callbacks are called.
        s_Applied.push_back({settings.GetCurrentIndex(), settings.GetCurrent().anisotropicTextures});
    }
    // Static because the registered callback is a plain static function with no fixture to refer
    // to. It therefore keeps its contents between tests, and SetUp has to clear it.
    static inline std::vector<std::pair<int, int>> s_Applied;

    QualitySettings m_Settings;
};

TEST_F(QualitySettingsTest, ResetGivesTheSixBuiltInLevels)
{
    EXPECT_EQ((std::vector<std::string>{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"}),
              m_Settings.GetQualitySettingsNames());
    EXPECT_EQ(5, m_Settings.GetCurrentIndex());
    const std::vector<Level>& levels = m_Settings.GetQualitySettings();
    EXPECT_EQ(4096, levels[5].particleRaycastBudget);
    EXPECT_EQ(4, levels[5].shadowCascades);
    EXPECT_EQ(1, levels[0].textureQuality);
    EXPECT_FLOAT_EQ(0.2f, levels[3].shadowCascade4Split.y);
    EXPECT_TRUE(levels[3].softVegetation);
    EXPECT_FALSE(levels[3].softParticles);
    EXPECT_EQ(2, levels[4].antiAliasing);
    EXPECT_EQ(0.7f, levels[2].lodBias);
}

TEST_F(QualitySettingsTest, SelectionIsClampedAndRecordedInThePreference)
{
    // Pairs of requested and expected index. With six levels the valid range is 0 to 5, so -5
    // becomes 0 and 100 becomes 5. The order matters too, as the log is compared as a sequence
    // afterwards.
    for (const auto& c : {std::pair<int, int>{-5, 0}, {100, 5}, {3, 3}})
    {
        m_Settings.SetCurrentIndex(c.first, false);
        EXPECT_EQ(c.second, m_Settings.GetCurrentIndex()) << c.first;
        // The default of -100 can't be a clamped index, so a preference that was never written
        // fails here.
        EXPECT_EQ(c.second, PlayerPrefs::GetInt("OrvikGraphicsQuality", -100)) << c.first;
    }
    // Each selection applied the level it selected.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {5, 2}, {3, 1}}), s_Applied);

    // Level 3, current at this point, is itself named "Good", so an unchanged index alone would
    // not show a refusal. The false return is what proves that names match by exact case.
    EXPECT_FALSE(m_Settings.SetCurrent("good", false));
    EXPECT_EQ(3, m_Settings.GetCurrentIndex());
    // "Fastest" at index 0 begins with the same letters, so landing on 1 shows that the whole name
    // is compared.
    EXPECT_TRUE(m_Settings.SetCurrent("Fast", false));
    EXPECT_EQ(1, m_Settings.GetCurrentIndex());
}

TEST_F(QualitySettingsTest, WakingChoosesThePreferredLevel)
{
    for (const auto& c : {std::pair<int, int>{9, 5}, {-1, 0}, {2, 2}})
    {
        // Written directly because SetCurrentIndex would store the clamped index, and an
        // out-of-range preference could not be set up that way.
        PlayerPrefs::SetInt("OrvikGraphicsQuality", c.first);
        m_Settings.AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_EQ(c.second, m_Settings.GetCurrentIndex()) << c.first;
        // The preference itself is not rewritten.
        EXPECT_EQ(c.first, PlayerPrefs::GetInt("OrvikGraphicsQuality", -100));
    }
}

TEST_F(QualitySettingsTest, ExpensiveChangesRequestTheResolutionOnlyWhenTheBackBufferChanges)
{
    m_Settings.SetCurrentIndex(0, true); // from "Fantastic": anti-aliasing and sync differ
    EXPECT_EQ(1, m_Settings.GetResolutionRequestCount());
    m_Settings.SetCurrentIndex(2, true); // "Fastest" and "Simple" share both
    EXPECT_EQ(1, m_Settings.GetResolutionRequestCount());
    // "Simple" and "Fantastic" differ in what the back buffer uses, so the count stays at 1 only
    // because expensive changes are turned off by the second argument.
    m_Settings.SetCurrentIndex(5, false);
    EXPECT_EQ(1, m_Settings.GetResolutionRequestCount());

    m_Settings.SetAntiAliasing(2); // already stored
    EXPECT_EQ(1, m_Settings.GetResolutionRequestCount());
    m_Settings.SetAntiAliasing(4);
    EXPECT_EQ(2, m_Settings.GetResolutionRequestCount());
    m_Settings.SetAntiAliasing(3); // stored, made 2 by the consistency pass, then requested
    EXPECT_EQ(2, m_Settings.GetQualitySettings()[5].antiAliasing);
    EXPECT_EQ(3, m_Settings.GetResolutionRequestCount());
    // Only the current level changes.
    EXPECT_EQ(2, m_Settings.GetQualitySettings()[4].antiAliasing);
}

TEST_F(QualitySettingsTest, SettersClampTheCurrentLevel)
{
    const struct
    {
        // Only 1, 2 and 4 cascades come out. Values in between round down, so 3 gives 2, and those
        // outside go to the nearest end, so 0 gives 1 and 7 gives 4.
        int value, expected;
    } cascades[] = {{3, 2}, {0, 1}, {7, 4}, {2, 2}};
    for (const auto& c : cascades)
    {
        m_Settings.SetShadowCascades(c.value);
        EXPECT_EQ(c.expected, m_Settings.GetCurrent().shadowCascades) << c.value;
    }
    m_Settings.SetShadowDistance(-3.0f);
    EXPECT_EQ(0.0f, m_Settings.GetCurrent().shadowDistance);
    m_Settings.SetShadowCascade4Split(Vector3f(-1.0f, 0.5f, 2.0f));
    EXPECT_EQ(0.0f, m_Settings.GetCurrent().shadowCascade4Split.x);
    EXPECT_EQ(1.0f, m_Settings.GetCurrent().shadowCascade4Split.z);
    // NaN compares false with everything, so a plain minimum and maximum test can let it through.
    // It has to end up as 0.
    m_Settings.SetLODBias(NAN);
    EXPECT_EQ(0.0f, m_Settings.GetCurrent().lodBias);
    m_Settings.SetMasterTextureLimit(20);
    EXPECT_EQ(10, m_Settings.GetCurrent().textureQuality);
    // Unlike the setters above, this one does not clamp. A negative count is raised to 0 by
    // CheckConsistency, as the next test shows.
    m_Settings.SetPixelLightCount(-4); // stored as given
    EXPECT_EQ(-4, m_Settings.GetCurrent().pixelLightCount);
}

TEST_F(QualitySettingsTest, ConsistencyClampsEveryLevel)
{
    std::vector<Level>& levels = m_Settings.GetQualitySettingsMutable();
    // A reference into the live list. It stays valid below because shrinking a vector leaves the
    // remaining elements in place; growing it could move them.
    Level& bad = levels[1];
    bad.pixelLightCount = -1;
    bad.shadows = 9;
    bad.shadowResolution = -2;
    bad.shadowCascades = 3;
    bad.antiAliasing = 7;
    bad.blendWeights = 0;
    bad.textureQuality = 11;
    bad.anisotropicTextures = 4;
    bad.vSyncCount = 3;
    bad.lodBias = -1.0f;
    bad.maximumLODLevel = 8;
    bad.particleRaycastBudget = -7;
    levels[2].antiAliasing = 9;
    levels[3].antiAliasing = 1;
    // Selects the last level before the list is cut to three, leaving the index past the end for
    // the consistency pass to bring back to 2.
    m_Settings.SetCurrentIndex(5, false);
    levels.resize(3);
    m_Settings.CheckConsistency();

    EXPECT_EQ(0, bad.pixelLightCount);
    EXPECT_EQ(2, bad.shadows);
    EXPECT_EQ(0, bad.shadowResolution);
    EXPECT_EQ(2, bad.shadowCascades);
    // Sample counts round down to a supported one: 7 gives 4 here, and 9 gives 8 on level 2.
    EXPECT_EQ(4, bad.antiAliasing);
    EXPECT_EQ(1, bad.blendWeights);
    EXPECT_EQ(10, bad.textureQuality);
    EXPECT_EQ(3, bad.anisotropicTextures);
    EXPECT_EQ(2, bad.vSyncCount);
    EXPECT_EQ(0.0f, bad.lodBias);
    EXPECT_EQ(7, bad.maximumLODLevel);
    // The raycast budget has no lower limit in this pass, so the negative value survives.
    EXPECT_EQ(-7, bad.particleRaycastBudget);
    EXPECT_EQ(8, levels[2].antiAliasing);
    EXPECT_EQ(2, m_Settings.GetCurrentIndex());
}

TEST_F(QualitySettingsTest, ApplyCallbacksSeeOnlyChangesOfWhatTheyApply)
{
    const struct
    {
        const char* what;
        void (*change)(QualitySettings& settings);
        // True if the change must run the callbacks exactly once, false if not at all.
        bool applied;
    } cases[] = {
        {"anisotropy changed", [](QualitySettings& s) { s.SetAnisotropicTextures(1); }, true},
        {"anisotropy as stored", [](QualitySettings& s) { s.SetAnisotropicTextures(1); }, false},
        {"texture limit", [](QualitySettings& s) { s.SetMasterTextureLimit(3); }, true},
        {"blend weights", [](QualitySettings& s) { s.SetBlendWeights(2); }, true},
        {"LOD bias", [](QualitySettings& s) { s.SetLODBias(0.5f); }, true},
        {"maximum LOD level", [](QualitySettings& s) { s.SetMaximumLODLevel(2); }, true},
        // Stored only: the readers read them from the level.
        {"shadow distance", [](QualitySettings& s) { s.SetShadowDistance(5.0f); }, false},
        {"soft particles", [](QualitySettings& s) { s.SetSoftParticles(true); }, false},
        // The back buffer's: a resolution request, not an apply.
        {"anti-aliasing", [](QualitySettings& s) { s.SetAntiAliasing(8); }, false},
    };
    // The cases share one settings object and run in order. The second expects no apply only
    // because the first has already stored the value 1.
    for (const auto& c : cases)
    {
        s_Applied.clear();
        c.change(m_Settings);
        EXPECT_EQ(c.applied ? 1u : 0u, s_Applied.size()) << c.what;
        for (const auto& applied : s_Applied)
            EXPECT_EQ(5, applied.first) << c.what;
    }
    EXPECT_EQ(1, m_Settings.GetCurrent().anisotropicTextures);
}

TEST_F(QualitySettingsTest, TheCurrentLevelReadersFindTheSlotsValidLevelOnly)
{
    // The static readers go through the manager slot, not the fixture's object, so with the slot
    // empty they give null and a distance of 0.
    EXPECT_EQ(nullptr, GetCurrentQualitySettingPtr());
    EXPECT_EQ(0.0f, QualitySettings::GetShadowDistanceForRendering());
    SetManagerPtrInContext(ManagerContext::kQualitySettings, &m_Settings);
    m_Settings.SetCurrentIndex(4, false);
    // The same address is expected, not an equal copy: the pointer leads into the level list and
    // is only good while that list keeps its storage.
    ASSERT_EQ(&m_Settings.GetQualitySettings()[4], GetCurrentQualitySettingPtr());
    EXPECT_EQ(70.0f, QualitySettings::GetShadowDistanceForRendering());
    // A list cut below the current index, as data or a script may leave it.
    m_Settings.GetQualitySettingsMutable().resize(2);
    // Index 4 no longer fits a list of two, so the reader must check it against the size before
    // forming a pointer.
    EXPECT_EQ(nullptr, GetCurrentQualitySettingPtr());
    EXPECT_EQ(0.0f, QualitySettings::GetShadowDistanceForRendering());
    // The slot holds the address of a fixture member that is destroyed after the test, so it must
    // be emptied or later readers would follow a dangling pointer.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
}

TEST_F(QualitySettingsTest, AnEmptyListGetsTheSingleGoodLevel)
{
    m_Settings.GetQualitySettingsMutable().clear();
    // Nothing to select or apply, and no crash.
    s_Applied.clear();
    m_Settings.SetCurrentIndex(2, true);
    m_Settings.SetVSyncCount(2);
    m_Settings.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(0.0f, QualitySettings::GetShadowDistanceForRendering());
    EXPECT_TRUE(s_Applied.empty());

    m_Settings.CheckConsistency();
    // An assertion that stops the test, since the checks below read the current level and need one
    // to exist.
    ASSERT_EQ(1u, m_Settings.GetQualitySettings().size());
    EXPECT_EQ("Good", m_Settings.GetCurrent().name);
    EXPECT_EQ(256, m_Settings.GetCurrent().particleRaycastBudget);
    EXPECT_EQ(0, m_Settings.GetCurrentIndex());
}
} // namespace
