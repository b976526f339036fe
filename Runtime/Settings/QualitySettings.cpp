/*
 * Keeps a list of graphics quality levels and the index of the one in use. Loading goes through
 * Transfer and TransferFields, which also convert older layouts; CheckConsistency brings the
 * values into range, and AwakeFromLoad lets the player preference override the stored index.
 * Switching goes through SetCurrentIndex, which saves the preference and ends in ApplySettings,
 * where the callbacks run and a resolution request may be counted. The setters edit the level that
 * Current() returns, and do nothing when there is none. Code without an instance reaches the same
 * state through the context functions at the end.
 */
#include "Runtime/Settings/QualitySettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/PlayerPrefs.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// AwakeFromLoad reads this key and SetCurrentIndex writes it. With a different text, choices that
// players have already saved would no longer be found.
const char* const kQualityPreference = "OrvikGraphicsQuality";
// The position is the level index used by the default table. TransferFields also uses these
// strings as the field names of the oldest layouts, so renaming or reordering them breaks reading
// of such data.
const char* const kBuiltInNames[6] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
// Index into the built-in levels; CheckConsistency uses that level to fill an empty list.
const int kGoodLevel = 3;
const TransferMetaFlags kDisplay = kMetaReferenceDisplay;

// 3 is not a supported count: it becomes 2; 0 or less becomes 1.
int ClampOneTwoFour(int value)
{
    // Values above 4 drop to 4, so 8 becomes 4. After the clamp, 3 is the one value left that
    // needs correcting.
    value = std::clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}

// Rounds down to the nearest of 0, 2, 4 and 8: 1 gives 0, 3 gives 2, 7 gives 4 and 16 gives 8.
int ClampAntiAliasing(int value)
{
    if (value <= 1)
        return 0;
    if (value <= 3)
        return 2;
    if (value <= 7)
        return 4;
    return 8;
}

// Needs a count of at least 1: with a count of 0, index 0 would give -1. The callers therefore
// test for an empty list or fill it first.
int ClampIndex(int index, int count)
{
    return index < 0 ? 0 : std::min(index, count - 1);
}
} // namespace

// The same calls serve reading and writing, so their order is the order of the stored fields.
// Moving, adding or removing one changes the layout.
template <class TransferFunction> void QualitySettings::QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kDisplay);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kDisplay);
    transfer.Transfer(shadows, "shadows", kDisplay);
    transfer.Transfer(shadowResolution, "shadowResolution", kDisplay);
    transfer.Transfer(shadowProjection, "shadowProjection", kDisplay);
    transfer.Transfer(shadowCascades, "shadowCascades", kDisplay);
    transfer.Transfer(shadowDistance, "shadowDistance", kDisplay);
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split", kDisplay);
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", kDisplay);
    transfer.Transfer(blendWeights, "blendWeights", kDisplay);
    transfer.Transfer(textureQuality, "textureQuality", kDisplay);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kDisplay);
    transfer.Transfer(antiAliasing, "antiAliasing", kDisplay);
    transfer.Transfer(softParticles, "softParticles", kDisplay);
    transfer.Transfer(softVegetation, "softVegetation", static_cast<TransferMetaFlags>(kMetaReferenceDisplay | kHideInEditorMask));
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes", kDisplay);
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition", kDisplay);
    // Ends the run of bools, so that the int after them starts aligned however many bools come
    // before it.
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kDisplay);
    transfer.Transfer(lodBias, "lodBias", kDisplay);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kDisplay);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kDisplay);
    transfer.Align();

    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Old records had an on/off switch instead of a count; without it the count stays.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // The count already held seeds the switch. For the built-in "Good" level that count is
            // 1, so the switch starts as true and data without syncToVBL gives 1 again.
            bool syncToVBL = vSyncCount != 0;
            transfer.Transfer(syncToVBL, "syncToVBL");
            vSyncCount = syncToVBL ? 1 : 0;
        }
    }
}

// The level list starts empty, so Current() returns null and the setters do nothing until Reset, a
// load or CheckConsistency supplies levels.
QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_StrippedMaximumLODLevel(0), m_CurrentQuality(0), m_ResolutionRequests(0)
{
}

QualitySettings::~QualitySettings() {}

// Discards whatever the list held. Fields without a table column keep the defaults of a new
// record: shadowProjection 1, the two cascade splits and maximumLODLevel 0.
void QualitySettings::InitializeDefaultQualitySettings(std::vector<QualitySetting>& levels)
{
    levels.assign(6, QualitySetting());
    const struct
    {
        // The rows below fill these members by position, so a new column has to go in at the same
        // place in each row. The last row, for example, starts with 4 pixel lights, shadows 2,
        // shadowResolution 2 and 4 cascades.
        int pixelLights, shadows, shadowResolution, cascades;
        float shadowDistance;
        int blendWeights, textureQuality, aniso, antiAliasing;
        bool softParticles, rich;
        int vSync;
        float lodBias;
        int raycastBudget;
    } table[6] = {
        {0, 0, 0, 1, 15.0f, 1, 1, 0, 0, false, false, 0, 0.3f, 4},  {0, 0, 0, 1, 20.0f, 2, 0, 0, 0, false, false, 0, 0.4f, 16},
        {1, 1, 0, 1, 20.0f, 2, 0, 1, 0, false, false, 0, 0.7f, 64}, {2, 2, 1, 2, 40.0f, 2, 0, 1, 0, false, true, 1, 1.0f, 256},
        {3, 2, 2, 2, 70.0f, 4, 0, 2, 2, true, true, 1, 1.5f, 1024}, {4, 2, 2, 4, 150.0f, 4, 0, 2, 2, true, true, 1, 2.0f, 4096},
    };
    for (int i = 0; i < 6; ++i)
    {
        QualitySetting& level = levels[i];
        level.name = kBuiltInNames[i];
        level.pixelLightCount = table[i].pixelLights;
        level.shadows = table[i].shadows;
        level.shadowResolution = table[i].shadowResolution;
        level.shadowCascades = table[i].cascades;
        level.shadowDistance = table[i].shadowDistance;
        level.blendWeights = table[i].blendWeights;
        level.textureQuality = table[i].textureQuality;
        level.anisotropicTextures = table[i].aniso;
        level.antiAliasing = table[i].antiAliasing;
        level.softParticles = table[i].softParticles;
        // One table flag sets three switches: false for levels 0 to 2, true for levels 3 to 5.
        level.softVegetation = level.realtimeReflectionProbes = level.billboardsFaceCameraPosition = table[i].rich;
        level.vSyncCount = table[i].vSync;
        level.lodBias = table[i].lodBias;
        level.particleRaycastBudget = table[i].raycastBudget;
    }
}

void QualitySettings::Reset()
{
    GlobalGameManager::Reset();
    InitializeDefaultQualitySettings(m_QualitySettings);
    // The last built-in level; the index is valid because the list has just been filled with six
    // entries.
    m_CurrentQuality = 5;
}

template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // TransferFields picks its conversions by comparing the stored version with 4, 3 and 2, so
    // data written with this number skips them all.
    transfer.SetVersion(5);
    // The class holds no object references.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        TransferFields(transfer);
}

// Reads the current fields first, then lays over them what older versions stored differently. The
// version tests are nested thresholds, so version 4 data runs the first conversion and version 2
// data runs all three.
template <class TransferFunction> void QualitySettings::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kDisplay);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kDisplay);

    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(4))
        {
            // These values stand when the old data lacks the field: without
            // m_DefaultStandaloneQuality, level 3 becomes current.
            SInt32 standalone = 3;
            SInt32 webPlayer = 3;
            SInt32 mobile = 2;
            transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
            transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
            transfer.Transfer(mobile, "m_DefaultMobileQuality");
            // The editor's index is read here but replaced on the next line, so the standalone
            // default wins: editor 4 and standalone 1 end as 1.
            transfer.Transfer(m_CurrentQuality, "m_EditorQuality");
            m_CurrentQuality = standalone;
            // A list of exactly six is treated as the built-in set and gets the built-in names,
            // even over custom ones. A list of any other size keeps its names.
            if (m_QualitySettings.size() == 6)
            {
                for (int i = 0; i < 6; ++i)
                    m_QualitySettings[i].name = kBuiltInNames[i];
            }
        }
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            // Before the list, the six levels were stored by name.
            std::vector<QualitySetting> levels;
            // Starting from the built-in values lets fields missing from an old record keep them:
            // a "Good" record without shadowDistance stays at 40.
            InitializeDefaultQualitySettings(levels);
            for (int i = 0; i < 6; ++i)
                transfer.Transfer(levels[i], kBuiltInNames[i]);
            if (transfer.IsVersionSmallerOrEqual(2))
            {
                // Overrides the default of 1 in all six levels, whether or not the data held a
                // record for them.
                for (QualitySetting& level : levels)
                    level.shadowProjection = 0;
            }
            m_QualitySettings = levels;
        }
    }

    // Read for data of each version, so it stays outside the conversion blocks.
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

QualitySettings::QualitySetting* QualitySettings::Current()
{
    // Covers an empty list as well as an index left too high after the list was shortened through
    // GetQualitySettingsMutable. The pointer returned refers into the vector and must not be kept
    // across a change of its size.
    if (m_CurrentQuality < 0 || m_CurrentQuality >= static_cast<int>(m_QualitySettings.size()))
        return nullptr;
    return &m_QualitySettings[m_CurrentQuality];
}

// The saved preference wins over the index from the data, which serves only as the fallback. The
// result is clamped to the list: a preference of 9 with six levels selects level 5.
void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GlobalGameManager::AwakeFromLoad(mode);
    const int preferred = PlayerPrefs::GetInt(kQualityPreference, m_CurrentQuality);
    // An empty list (never written by the editor) leaves level 0 selected and nothing to apply.
    m_CurrentQuality = m_QualitySettings.empty() ? 0 : ClampIndex(preferred, static_cast<int>(m_QualitySettings.size()));
    // -1 stands for no previous level, and false means that only the callbacks run, without a
    // resolution request.
    ApplySettings(-1, false);
}

void QualitySettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    // At least one level has to exist before the index is clamped at the end, so an empty list
    // gets a single "Good" level.
    if (m_QualitySettings.empty())
    {
        std::vector<QualitySetting> builtIn;
        InitializeDefaultQualitySettings(builtIn);
        m_QualitySettings.push_back(builtIn[kGoodLevel]);
    }
    // All levels are corrected, not just the current one, because SetCurrentIndex can select
    // another later without checking its values.
    for (QualitySetting& level : m_QualitySettings)
    {
        level.pixelLightCount = std::max(level.pixelLightCount, 0);
        level.shadows = std::clamp(level.shadows, 0, 2);
        level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
        level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
        level.shadowCascades = ClampOneTwoFour(level.shadowCascades);
        level.antiAliasing = ClampAntiAliasing(level.antiAliasing);
        // NaN and infinity as well as negative distances mean no shadows.
        if (!(level.shadowDistance >= 0.0f) || !std::isfinite(level.shadowDistance))
            level.shadowDistance = 0.0f;
        level.blendWeights = ClampOneTwoFour(level.blendWeights);
        level.textureQuality = std::clamp(level.textureQuality, 0, 10);
        level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 3);
        level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
        // The negated comparison also catches NaN, which would pass a plain test for negative
        // values.
        if (!(level.lodBias > 0.0f))
            level.lodBias = 0.0f;
        level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
    }
    // Has to come after the empty list was filled, since ClampIndex needs a count of at least 1.
    m_CurrentQuality = ClampIndex(m_CurrentQuality, static_cast<int>(m_QualitySettings.size()));
}

// An index out of range is clamped, not refused: with six levels, 99 selects 5 and -4 selects 0.
// With an empty list neither the index nor the preference changes.
void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        return;
    index = ClampIndex(index, static_cast<int>(m_QualitySettings.size()));
    // Taken before the index is overwritten, because ApplySettings compares the old level with the
    // new one.
    const int previous = m_CurrentQuality;
    m_CurrentQuality = index;
    // Saves the clamped index, which AwakeFromLoad picks up at the next load.
    PlayerPrefs::SetInt(kQualityPreference, index);
    ApplySettings(previous, applyExpensiveChanges);
}

// The first match wins, so of two levels with the same name the lower index is selected. A match
// also saves the preference, through SetCurrentIndex.
bool QualitySettings::SetCurrent(const std::string& name, bool applyExpensiveChanges)
{
    for (size_t i = 0; i < m_QualitySettings.size(); ++i)
    {
        if (m_QualitySettings[i].name == name)
        {
            SetCurrentIndex(static_cast<int>(i), applyExpensiveChanges);
            return true;
        }
    }
    return false;
}

std::vector<std::string> QualitySettings::GetQualitySettingsNames() const
{
    std::vector<std::string> names;
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

// While the world is playing, the stripped level acts as a lower bound: a level value of 1 with a
// stripped value of 2 gives 2, and 1 otherwise.
int QualitySettings::GetEffectiveMaximumLODLevel() const
{
    if (m_CurrentQuality < 0 || m_CurrentQuality >= static_cast<int>(m_QualitySettings.size()))
        return 0;
    const int level = m_QualitySettings[m_CurrentQuality].maximumLODLevel;
    return IsWorldPlaying() ? std::max(level, static_cast<int>(m_StrippedMaximumLODLevel)) : level;
}

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    const QualitySetting* current = Current();
    if (current == nullptr)
        return;
    // Runs before the tests below, so the callbacks are reached even when nothing expensive
    // changed or the same level was selected again.
    GetApplyCallbacks().Invoke(*this);

    if (!applyExpensiveChanges)
        return;
    // An index outside the list, such as -1, skips the comparison and leads straight to a
    // resolution request.
    if (previousIndex >= 0 && previousIndex < static_cast<int>(m_QualitySettings.size()))
    {
        const QualitySetting& previous = m_QualitySettings[previousIndex];
        // With the built-in levels, going from 4 to 5 makes no request, as both have antiAliasing
        // 2 and vSyncCount 1. Going from 3 to 4 does, because antiAliasing changes from 0 to 2.
        if (previous.antiAliasing == current->antiAliasing && previous.vSyncCount == current->vSyncCount)
            return;
    }
    RequestResolution();
}

// Makes the request without comparing levels and without running the callbacks.
void QualitySettings::ApplyExpensiveSettings()
{
    RequestResolution();
}

void QualitySettings::RequestResolution()
{
    // The screen manager rebuilds the back buffer with the level's
    // multisampling and vertical sync; this player has no window yet.
    ++m_ResolutionRequests;
}

// Static, so it reads the settings from the manager context. It gives 0, the value for no shadows,
// when there are no settings or no valid level.
float QualitySettings::GetShadowDistanceForRendering()
{
    const QualitySetting* current = GetCurrentQualitySettingPtr();
    return current != nullptr ? current->shadowDistance : 0.0f;
}

// The list is created on the first call, so code that registers during static initialisation finds
// it ready. All instances share it.
CallbackArray<QualitySettings::ApplyCallback>& QualitySettings::GetApplyCallbacks()
{
    static CallbackArray<ApplyCallback> s_Callbacks = {};
    return s_Callbacks;
}

// This setter and those down to SetBillboardsFaceCameraPosition only write the field: no callback
// runs and no resolution is requested.
void QualitySettings::SetPixelLightCount(int value)
{
    if (QualitySetting* current = Current())
        current->pixelLightCount = value;
}

void QualitySettings::SetShadowProjection(int value)
{
    if (QualitySetting* current = Current())
        current->shadowProjection = std::clamp(value, 0, 1);
}

void QualitySettings::SetShadowCascades(int value)
{
    if (QualitySetting* current = Current())
        current->shadowCascades = ClampOneTwoFour(value);
}

void QualitySettings::SetShadowDistance(float value)
{
    // The argument order matters: std::max returns its first argument when the comparison fails,
    // so NaN becomes 0.
    if (QualitySetting* current = Current())
        current->shadowDistance = std::max(0.0f, value);
}

void QualitySettings::SetShadowCascade2Split(float value)
{
    if (QualitySetting* current = Current())
        current->shadowCascade2Split = std::clamp(value, 0.0f, 1.0f);
}

void QualitySettings::SetShadowCascade4Split(const Vector3f& value)
{
    // The components are clamped independently: (-0.5, 0.2, 1.5) becomes (0, 0.2, 1).
    if (QualitySetting* current = Current())
    {
        current->shadowCascade4Split =
            Vector3f(std::clamp(value.x, 0.0f, 1.0f), std::clamp(value.y, 0.0f, 1.0f), std::clamp(value.z, 0.0f, 1.0f));
    }
}

void QualitySettings::SetSoftParticles(bool value)
{
    if (QualitySetting* current = Current())
        current->softParticles = value;
}

void QualitySettings::SetSoftVegetation(bool value)
{
    if (QualitySetting* current = Current())
        current->softVegetation = value;
}

void QualitySettings::SetRealtimeReflectionProbes(bool value)
{
    if (QualitySetting* current = Current())
        current->realtimeReflectionProbes = value;
}

void QualitySettings::SetBillboardsFaceCameraPosition(bool value)
{
    if (QualitySetting* current = Current())
        current->billboardsFaceCameraPosition = value;
}

// The member pointer lets one body serve vSyncCount and antiAliasing. An unchanged value returns
// early and so spares a rebuild of the back buffer. The apply callbacks are not run.
void QualitySettings::SetExpensiveInt(SInt32 QualitySetting::*field, int value)
{
    QualitySetting* current = Current();
    if (current == nullptr || current->*field == value)
        return;
    current->*field = value;
    // Brings the raw value into range before the request is made: an antiAliasing of 5 becomes 4.
    CheckConsistency();
    RequestResolution();
}

// Follows the same steps as SetExpensiveInt but ends by running the apply callbacks, with no
// resolution request.
void QualitySettings::SetCheapInt(SInt32 QualitySetting::*field, int value)
{
    QualitySetting* current = Current();
    if (current == nullptr || current->*field == value)
        return;
    current->*field = value;
    CheckConsistency();
    ApplySettings(-1, false);
}

void QualitySettings::SetVSyncCount(int value)
{
    SetExpensiveInt(&QualitySetting::vSyncCount, value);
}

void QualitySettings::SetAntiAliasing(int value)
{
    SetExpensiveInt(&QualitySetting::antiAliasing, value);
}

void QualitySettings::SetAnisotropicTextures(int value)
{
    SetCheapInt(&QualitySetting::anisotropicTextures, value);
}

void QualitySettings::SetMaximumLODLevel(int value)
{
    SetCheapInt(&QualitySetting::maximumLODLevel, value);
}

void QualitySettings::SetParticleRaycastBudget(int value)
{
    SetCheapInt(&QualitySetting::particleRaycastBudget, value);
}

void QualitySettings::SetBlendWeights(int value)
{
    SetCheapInt(&QualitySetting::blendWeights, value);
}

// The value goes to the level's textureQuality field, which CheckConsistency limits to 0 to 10.
void QualitySettings::SetMasterTextureLimit(int value)
{
    SetCheapInt(&QualitySetting::textureQuality, value);
}

// Repeats the steps of SetCheapInt, which takes only int fields.
void QualitySettings::SetLODBias(float value)
{
    QualitySetting* current = Current();
    // A NaN never compares equal, so it is always stored (and then cleared by the clamp).
    if (current == nullptr || current->lodBias == value)
        return;
    current->lodBias = value;
    CheckConsistency();
    ApplySettings(-1, false);
}

Object* QualitySettings::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(QualitySettings, label)(label, mode);
}

// The base class is registered first when it is still unknown, since this class names it as its
// parent.
void QualitySettings::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_QualitySettings, CLASS_GlobalGameManager, "QualitySettings", sizeof(QualitySettings), PRODUCE, false,
                          false);
}

// Aborts when the slot is empty; code that can run without settings uses GetQualitySettingsPtr
// instead.
QualitySettings& GetQualitySettings()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr)
        std::abort();
    return *settings;
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerPtrFromContext(ManagerContext::kQualitySettings));
}

// Tests the index itself, because GetCurrent() indexes the list unchecked. The pointer refers into
// the settings' list, so fetch it again after levels or settings change.
const QualitySettings::QualitySetting* GetCurrentQualitySettingPtr()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const int index = settings->GetCurrentIndex();
    const std::vector<QualitySettings::QualitySetting>& levels = settings->GetQualitySettings();
    return index >= 0 && index < static_cast<int>(levels.size()) ? &levels[index] : nullptr;
}

void RegisterClass_QualitySettings()
{
    RegisterInitializeClassCallback(CLASS_QualitySettings, QualitySettings::RegisterClass, nullptr, nullptr, nullptr);
}
