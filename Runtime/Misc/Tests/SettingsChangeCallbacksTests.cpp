// What the player core does when a quality level is applied: the texture
// limits, anisotropy and the LOD manager's values follow the level.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Misc/SettingsChangeCallbacks.h"
#include "Runtime/Misc/TextureLimits.h"

namespace
{
// Applying a level writes to static texture limits that outlive the test, so the fixture saves
// both before each test and puts them back afterwards.
class SettingsChangeCallbacksTest : public ::testing::Test
{
protected:
    // Reset fills in the default levels; the tests address them by index and rely on their values.
    SettingsChangeCallbacksTest() : m_Settings(kMemBaseObject, kCreateRegistered) { m_Settings.Reset(); }
    void SetUp() override
    {
        InstallSettingsChangeCallbacks();
        m_SavedLimit = Texture::GetMasterTextureLimit();
        m_SavedAniso = Texture::GetAnisoLimit();
    }
    void TearDown() override
    {
        Texture::SetAnisoLimit(m_SavedAniso);
        Texture::SetMasterTextureLimit(m_SavedLimit, true);
    }

    QualitySettings m_Settings;
    int m_SavedLimit = 0;
    int m_SavedAniso = 0;
};

TEST_F(SettingsChangeCallbacksTest, TheTextureLimitAndAnisotropyFollowTheAppliedLevel)
{
    // The order makes each step visible: from level 0 to 4 the limit goes from 1 to 0 and
    // anisotropy from 0 to 2, then level 2 brings anisotropy down to 1.
    const struct
    {
        int index, limit, aniso;
    } levels[] = {{0, 1, 0}, {4, 0, 2}, {2, 0, 1}};
    for (const auto& c : levels)
    {
        m_Settings.SetCurrentIndex(c.index, false);
        EXPECT_EQ(c.limit, Texture::GetMasterTextureLimit()) << c.index;
        EXPECT_EQ(c.aniso, Texture::GetAnisoLimit()) << c.index;
    }
    // The setters of the current level apply it clamped.
    m_Settings.SetMasterTextureLimit(20);
    EXPECT_EQ(10, Texture::GetMasterTextureLimit());
    // Level 2 is still current and had anisotropy 1, so reading 0 proves that the setter took
    // effect at once.
    m_Settings.SetAnisotropicTextures(0);
    EXPECT_EQ(0, Texture::GetAnisoLimit());
}

TEST_F(SettingsChangeCallbacksTest, ApplyingALevelHandsItsLODBiasAndMaximumLevelToTheLODGroupManager)
{
    InitializeLODGroupManager();
    LODGroupManager* manager = GetLODGroupManagerPtr();
    ASSERT_NE(nullptr, manager);
    // The fixture does not save the LOD manager's values, so the test keeps them itself and
    // restores them at its end.
    const float bias = manager->m_LODBias;
    const int maximum = manager->m_MaximumLODLevel;
    // Edited before the level is applied, so the 1 expected below must have been handed over by
    // SetCurrentIndex.
    m_Settings.GetQualitySettingsMutable()[2].maximumLODLevel = 1;
    m_Settings.SetCurrentIndex(2, false);
    EXPECT_EQ(0.7f, manager->m_LODBias);
    EXPECT_EQ(1, manager->m_MaximumLODLevel);
    // While the world plays the stripped level is the least maximum.
    m_Settings.SetStrippedMaximumLODLevel(2);
    const bool playing = IsWorldPlaying();
    SetIsWorldPlaying(true);
    // The manager gets the larger of the level's own maximum and the stripped level: with 2
    // stripped, a level whose maximum is 0 yields 2. The LOD bias is handed over unchanged.
    m_Settings.SetCurrentIndex(5, false);
    EXPECT_EQ(2, manager->m_MaximumLODLevel);
    EXPECT_EQ(m_Settings.GetQualitySettings()[5].lodBias, manager->m_LODBias);
    SetIsWorldPlaying(playing);
    manager->m_LODBias = bias;
    manager->m_MaximumLODLevel = maximum;
}
} // namespace
