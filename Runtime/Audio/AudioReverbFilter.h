// The reverb filter component and the kit's 27 reverb presets, which the
// reverb zones share. While a preset (0 to 26) is chosen, its values replace
// twelve of the filter's fields at every Update.
#pragma once

#include "External/FMOD/FMODKit.h"
#include "Runtime/Audio/AudioFilter.h"

constexpr int kReverbPresetCount = 27;
// 0 turns the reverb off; 27 and any other number than 0 to 26 are the user's settings.
extern const FMOD_REVERB_PROPERTIES ReverbPresets[kReverbPresetCount];

inline bool IsReverbPreset(int preset)
{
    return preset >= 0 && preset < kReverbPresetCount;
}

class AudioReverbFilter : public AudioFilter
{
public:
    static constexpr int kClassID = 164;
    AudioReverbFilter(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    // The preset's values first (while one is chosen), then the fourteen values.
    void Update() override;
    void SetReverbPreset(int preset);
    int GetReverbPreset() const { return m_ReverbPreset; }

    float m_DryLevel = 0.0f;
    float m_Room = 0.0f;
    float m_RoomHF = 0.0f;
    float m_RoomRolloff = 10.0f;
    float m_DecayTime = 1.0f;
    float m_DecayHFRatio = 0.5f;
    float m_ReflectionsLevel = -10000.0f;
    float m_ReverbLevel = 0.0f;
    float m_ReverbDelay = 0.04f;
    float m_Diffusion = 100.0f;
    float m_Density = 100.0f;
    float m_HFReference = 5000.0f;
    float m_RoomLF = 0.0f;
    float m_LFReference = 250.0f;
    float m_ReflectionsDelay = 0.0f;
    int m_ReverbPreset = 27;

private:
    void CopyPreset();
};

void RegisterClass_AudioReverbFilter();
