// Settings for the tests of the libraries that read them: each scope puts a
// manager of its own into the settings' context slot and gives the slot its
// previous manager back when it ends.
#pragma once

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"

template <class Settings, int kSlot> class ScopedSettings
{
public:
    ScopedSettings() : m_Settings(kMemBaseObject, kCreateRegistered), m_Saved(GetManagerPtrFromContext(kSlot))
    {
        SetManagerPtrInContext(kSlot, &m_Settings);
    }
    ~ScopedSettings() { SetManagerPtrInContext(kSlot, m_Saved); }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

    Settings& Get() { return m_Settings; }
    Settings* operator->() { return &m_Settings; }

private:
    Settings m_Settings;
    Object* m_Saved;
};

typedef ScopedSettings<BuildSettings, ManagerContext::kBuildSettings> ScopedBuildSettings;
typedef ScopedSettings<PlayerSettings, ManagerContext::kPlayerSettings> ScopedPlayerSettings;
typedef ScopedSettings<TimeManager, ManagerContext::kTimeManager> ScopedTimeManager;

// Quality settings of one level, the current one. The level holds what the
// readers take without quality settings (4 pixel lights, no shadows and no
// shadow distance, one stable-fit cascade, no anti-aliasing, every switch
// off); the test sets the fields it needs.
class ScopedQualityLevel : public ScopedSettings<QualitySettings, ManagerContext::kQualitySettings>
{
public:
    ScopedQualityLevel()
    {
        QualitySettings::QualitySetting level;
        level.pixelLightCount = 4;
        level.shadowDistance = 0.0f;
        Get().GetQualitySettingsMutable().assign(1, level);
    }
    QualitySettings::QualitySetting& Level() { return Get().GetQualitySettingsMutable()[0]; }
};

// The colour space the code under test renders in: -1 (no player settings),
// 0 (gamma) or 1 (linear: player settings that ask for linear, with linear
// rendering supported). A scope made without one changes nothing until Set.
class ScopedColorSpace
{
public:
    ScopedColorSpace()
        : m_Saved(GetManagerPtrFromContext(ManagerContext::kPlayerSettings)), m_SavedSupport(PlayerSettings::IsLinearRenderingSupported())
    {
    }
    explicit ScopedColorSpace(int space) : ScopedColorSpace() { Set(space); }
    ~ScopedColorSpace()
    {
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_Saved);
        PlayerSettings::SetLinearRenderingSupported(m_SavedSupport);
    }
    ScopedColorSpace(const ScopedColorSpace&) = delete;
    ScopedColorSpace& operator=(const ScopedColorSpace&) = delete;

    void Set(int space)
    {
        m_Settings.SetDesiredColorSpace(space == 1 ? 1 : 0);
        PlayerSettings::SetLinearRenderingSupported(space == 1);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, space < 0 ? nullptr : &m_Settings);
    }

private:
    PlayerSettings m_Settings;
    Object* m_Saved;
    bool m_SavedSupport;
};
