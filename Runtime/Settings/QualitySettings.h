// The quality settings (class 47, manager-context slot 11): the list of
// graphics quality levels and the one in use, chosen from the player
// preference "OrvikGraphicsQuality" at start-up and by scripts later. The
// layers above read the current level directly; what applying a level does
// to textures, skinning and the LOD manager is the player core's (the apply
// callbacks).
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class QualitySettings : public GlobalGameManager
{
public:
    // One quality level; a new record holds the values of "Fastest".
    struct QualitySetting
    {
        std::string name = "Fastest";
        SInt32 pixelLightCount = 0;
        SInt32 shadows = 0;
        SInt32 shadowResolution = 0;
        SInt32 shadowProjection = 1;
        SInt32 shadowCascades = 1;
        float shadowDistance = 15.0f;
        float shadowCascade2Split = 1.0f / 3.0f;
        Vector3f shadowCascade4Split = Vector3f(1.0f / 15.0f, 3.0f / 15.0f, 7.0f / 15.0f);
        SInt32 blendWeights = 1;
        SInt32 textureQuality = 1;
        SInt32 anisotropicTextures = 0;
        SInt32 antiAliasing = 0;
        bool softParticles = false;
        bool softVegetation = false;
        bool realtimeReflectionProbes = false;
        bool billboardsFaceCameraPosition = false;
        SInt32 vSyncCount = 0;
        float lodBias = 0.3f;
        SInt32 maximumLODLevel = 0;
        SInt32 particleRaycastBudget = 4;

        static const char* GetTypeString() { return "QualitySetting"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    QualitySettings(MemLabelId label, ObjectCreationMode mode);
    ~QualitySettings() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // The six built-in levels, "Fantastic" current.
    void Reset() override;

    // The six built-in levels, "Fastest" to "Fantastic".
    static void InitializeDefaultQualitySettings(std::vector<QualitySetting>& levels);

    void SetCurrentIndex(int index, bool applyExpensiveChanges);
    // False, changing nothing, when no level has exactly that name.
    bool SetCurrent(const std::string& name, bool applyExpensiveChanges);
    std::vector<std::string> GetQualitySettingsNames() const;
    // Pushes the current level to its owners (the apply callbacks, in
    // registration order), and with expensive changes re-requests the
    // resolution when multisampling or vertical sync differ from the previous level.
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);
    void ApplyExpensiveSettings();
    static float GetShadowDistanceForRendering();

    int GetCurrentIndex() const { return m_CurrentQuality; }
    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }
    const std::vector<QualitySetting>& GetQualitySettings() const { return m_QualitySettings; }
    std::vector<QualitySetting>& GetQualitySettingsMutable() { return m_QualitySettings; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }
    // The maximum LOD level the LOD manager is given for the current level.
    int GetEffectiveMaximumLODLevel() const;
    // Resolution requests made so far (each rebuilds the back buffer).
    int GetResolutionRequestCount() const { return m_ResolutionRequests; }

    // Setters of the current level.
    void SetPixelLightCount(int value);
    void SetShadowProjection(int value);
    void SetShadowCascades(int value);
    void SetShadowDistance(float value);
    void SetShadowDistanceTemporarily(float value) { SetShadowDistance(value); }
    void SetShadowCascade2Split(float value);
    void SetShadowCascade4Split(const Vector3f& value);
    void SetSoftParticles(bool value);
    void SetSoftVegetation(bool value);
    void SetRealtimeReflectionProbes(bool value);
    void SetBillboardsFaceCameraPosition(bool value);
    void SetVSyncCount(int value);
    void SetAntiAliasing(int value);
    void SetAnisotropicTextures(int value);
    void SetLODBias(float value);
    void SetMaximumLODLevel(int value);
    void SetParticleRaycastBudget(int value);
    void SetBlendWeights(int value);
    void SetMasterTextureLimit(int value);

    // The owners of what a level sets beyond its stored values (the texture
    // limits and anisotropy, the skinning blend weights, the LOD manager's bias
    // and maximum level): the player core registers them; ApplySettings calls
    // each with the settings once the current level is valid.
    typedef void ApplyCallback(const QualitySettings& settings);
    static CallbackArray<ApplyCallback>& GetApplyCallbacks();

    int GetClassIDVirtualInternal() const override { return CLASS_QualitySettings; }
    static int GetClassIDStatic() { return CLASS_QualitySettings; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
    // Asks the screen for its resolution again, rebuilding multisampling and vertical sync.
    void RequestResolution();
    // The current level, or null while the list is empty.
    QualitySetting* Current();
    // Stores an int field and re-applies when it changed.
    void SetCheapInt(SInt32 QualitySetting::*field, int value);
    void SetExpensiveInt(SInt32 QualitySetting::*field, int value);

    std::vector<QualitySetting> m_QualitySettings;
    SInt32 m_StrippedMaximumLODLevel;
    SInt32 m_CurrentQuality;
    int m_ResolutionRequests;
};

// The settings in context slot 11; they must exist.
QualitySettings& GetQualitySettings();
// The settings in context slot 11, or null.
QualitySettings* GetQualitySettingsPtr();
// The current level of the settings in context slot 11; null while there are
// no settings or the current index names no level (each reader then has its
// own default).
const QualitySettings::QualitySetting* GetCurrentQualitySettingPtr();
