// A scene component giving the space around its game object a reverberation:
// one kit reverb at the object's position with an inner and an outer radius,
// from one of the 27 presets or (any other preset number) its own fields.
// Active zones are in the audio manager's list and follow their transform
// every frame.
#pragma once

#include "External/FMOD/FMODKit.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioReverbZone : public Behaviour
{
public:
    static constexpr int kClassID = 167;
    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);
    ~AudioReverbZone() override;
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Re-places the kit reverb at the transform.
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Makes the kit reverb when there is none, activates it and sends the values.
    void Init();
    // Releases the kit reverb (the kit is closing).
    void Cleanup();
    void SetFMODValues();
    // The fields take the preset's values at once; the kit at the next SetFMODValues.
    void SetReverbPreset(int preset);
    int GetReverbPreset() const { return m_ReverbPreset; }
    void ChangeProperties();
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    // A preset's record (0 to 26), otherwise the zone's own.
    FMOD_REVERB_PROPERTIES GetReverbProperty(int preset) const;
    void VerifyValues();
    FMOD::Reverb* GetFMODReverb() const { return m_FMODReverb; }

    // A new zone's distances.
    static constexpr float kDefaultMinDistance = 10.0f;
    static constexpr float kDefaultMaxDistance = 15.0f;
    float m_MinDistance = kDefaultMinDistance;
    float m_MaxDistance = kDefaultMaxDistance;
    int m_ReverbPreset = 1;
    int m_Room = -1000;
    int m_RoomHF = -100;
    float m_DecayTime = 1.49f;
    float m_DecayHFRatio = 0.83f;
    int m_Reflections = -2602;
    float m_ReflectionsDelay = 0.007f;
    int m_Reverb = 200;
    float m_ReverbDelay = 0.011f;
    float m_HFReference = 5000.0f;
    float m_RoomRolloffFactor = 0.0f;
    float m_Diffusion = 100.0f;
    float m_Density = 100.0f;
    float m_LFReference = 250.0f;
    int m_RoomLF = 0;

    ListNode<AudioReverbZone> m_ZoneNode;

private:
    void CopyPresetValues();
    FMOD::Reverb* m_FMODReverb = nullptr;
};

void RegisterClass_AudioReverbZone();
