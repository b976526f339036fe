// The built-in filter components: each puts one of the kit's effect units
// into the sound of its game object's source or listener. Fields are sent to
// the unit as they stand by Update (scripts may set any value);
// CheckConsistency holds stored values to their ranges.
#pragma once

#include <cstdint>

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Math/AnimationCurve.h"

class AudioChorusFilter : public AudioFilter
{
public:
    static constexpr int kClassID = 166;
    AudioChorusFilter(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float m_DryMix = 0.5f;
    float m_WetMix1 = 0.5f;
    float m_WetMix2 = 0.5f;
    float m_WetMix3 = 0.5f;
    float m_Delay = 40.0f;
    float m_Rate = 0.8f;
    float m_Depth = 0.03f;
};

class AudioDistortionFilter : public AudioFilter
{
public:
    static constexpr int kClassID = 170;
    AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float m_DistortionLevel = 0.5f;
};

class AudioEchoFilter : public AudioFilter
{
public:
    static constexpr int kClassID = 168;
    AudioEchoFilter(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()
    // The delay is compared as a signed value: 2^31 and above count as negative.
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    uint32_t m_Delay = 500;
    float m_DecayRatio = 0.5f;
    float m_WetMix = 1.0f;
    float m_DryMix = 1.0f;
};

class AudioHighPassFilter : public AudioFilter
{
public:
    static constexpr int kClassID = 165;
    AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float m_CutoffFrequency = 5000.0f;
    float m_HighpassResonanceQ = 1.0f;
};

// Also holds the level curve by which a source on its game object lowers the
// cutoff with the distance from the listener (over distance / MaxDistance).
class AudioLowPassFilter : public AudioFilter
{
public:
    static constexpr int kClassID = 169;
    static constexpr int kStoredVersion = 3;
    AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()
    // An empty curve gets the key (0, 1 - cutoff / 22000).
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    // Older data held the curve over world units: its times are divided by
    // the source's MaxDistance.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    AnimationCurve& GetCustomLowpassLevelCurve() { return lowpassLevelCustomCurve; }
    void SetCustomLowpassLevelCurve(const AnimationCurve& curve) { lowpassLevelCustomCurve = curve; }

    float m_CutoffFrequency = 5000.0f;
    float m_LowpassResonanceQ = 1.0f;
    AnimationCurve lowpassLevelCustomCurve;
    bool m_NeedsCurveScaling = false;
};

void RegisterClass_AudioChorusFilter();
void RegisterClass_AudioDistortionFilter();
void RegisterClass_AudioEchoFilter();
void RegisterClass_AudioHighPassFilter();
void RegisterClass_AudioLowPassFilter();
