/*
 * Gives five built-in filter components their unit type, stored fields, ranges, defaults and
 * parameter hand-over, while the AudioFilter base makes and releases the unit itself. Each
 * constructor picks the unit type the base's Init will create. Values are read by Transfer, held
 * in range by CheckConsistency and copied to the unit by Update, which the base calls after Init
 * in AddToManager and again in AwakeFromLoad. The fields are the lasting copy, so a unit made
 * later gets its settings from them. The low-pass filter also keeps a level curve, whose times are
 * rescaled after loading older data.
 */
#include "Runtime/Audio/AudioFilterComponents.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// Below the range the lower bound, above it the upper; NaN stays.
void HoldInRange(float& value, float low, float high)
{
    // NaN fails both comparisons, so it passes through untouched; infinities are held, +inf ending
    // at the upper bound.
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
}

void Send(FMOD::DSP* unit, int index, float value)
{
    unit->setParameter(index, value);
}

// The shared registration path: Filter must supply kClassID and a PRODUCE factory, and
// sizeof(Filter) gives the registry the size of the concrete class.
template <class Filter> void RegisterFilterClass(const char* name)
{
    // A second call for the same class does nothing, so callers need not track whether it is
    // registered.
    if (Object::ClassIDToRTTI(Filter::kClassID) != nullptr)
        return;
    // The parent has to be known before a class can name it as its base, and
    // AudioFilter::RegisterClass brings in Behaviour the same way. The five filters can therefore
    // register in any order.
    if (Object::ClassIDToRTTI(AudioFilter::kClassID) == nullptr)
        AudioFilter::RegisterClass();
    Object::RegisterClass(Filter::kClassID, AudioFilter::kClassID, name, sizeof(Filter), Filter::PRODUCE, false, false);
}
} // namespace

// ---- AudioChorusFilter

AudioChorusFilter::AudioChorusFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    // Must be set before the first Init: the base starts with kNoUnit, for which Init makes no
    // unit at all.
    m_Type = kFMODDSPTypeChorus;
}

void AudioChorusFilter::RegisterClass()
{
    RegisterFilterClass<AudioChorusFilter>("AudioChorusFilter");
}

Object* AudioChorusFilter::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioChorusFilter, label)(label, mode);
}

// The same body serves reading and writing, so the names and their order here describe the stored
// data; changing either affects data already saved.
template <class TransferFunction> void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)

void AudioChorusFilter::CheckConsistency()
{
    // The limits apply to the fields, not to the unit; a rate of 25 becomes 20 here and reaches
    // the unit with the next Update.
    AudioFilter::CheckConsistency();
    HoldInRange(m_DryMix, 0.0f, 1.0f);
    HoldInRange(m_WetMix1, 0.0f, 1.0f);
    HoldInRange(m_WetMix2, 0.0f, 1.0f);
    HoldInRange(m_WetMix3, 0.0f, 1.0f);
    HoldInRange(m_Delay, 0.1f, 100.0f);
    HoldInRange(m_Rate, 0.0f, 20.0f);
    HoldInRange(m_Depth, 0.0f, 1.0f);
}

void AudioChorusFilter::Reset()
{
    AudioFilter::Reset();
    // Dry signal and all three wet taps start equally loud.
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::Update()
{
    // AwakeFromLoad calls this without making a unit first, so having none is normal; AddToManager
    // sends the values once Init has made it.
    if (m_DSP == nullptr)
        return;
    // The position in this array is the unit's parameter index: 0 is the dry mix, 1 to 3 the wet
    // mixes, 4 the delay, 5 the rate, 6 the depth. Reordering it would send values to the wrong
    // parameters, and a new entry needs the loop bound raised too.
    const float values[] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int i = 0; i < 7; ++i)
        Send(m_DSP, i, values[i]);
}

void RegisterClass_AudioChorusFilter()
{
    RegisterInitializeClassCallback(AudioChorusFilter::kClassID, AudioChorusFilter::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- AudioDistortionFilter

AudioDistortionFilter::AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = kFMODDSPTypeDistortion;
}

void AudioDistortionFilter::RegisterClass()
{
    RegisterFilterClass<AudioDistortionFilter>("AudioDistortionFilter");
}

Object* AudioDistortionFilter::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioDistortionFilter, label)(label, mode);
}

template <class TransferFunction> void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)

void AudioDistortionFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    HoldInRange(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::Reset()
{
    AudioFilter::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::Update()
{
    // This unit takes a single value, at index 0.
    if (m_DSP != nullptr)
        Send(m_DSP, 0, m_DistortionLevel);
}

void RegisterClass_AudioDistortionFilter()
{
    RegisterInitializeClassCallback(AudioDistortionFilter::kClassID, AudioDistortionFilter::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- AudioEchoFilter

AudioEchoFilter::AudioEchoFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = kFMODDSPTypeEcho;
}

void AudioEchoFilter::RegisterClass()
{
    RegisterFilterClass<AudioEchoFilter>("AudioEchoFilter");
}

Object* AudioEchoFilter::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioEchoFilter, label)(label, mode);
}

template <class TransferFunction> void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)

void AudioEchoFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // The clamp works on the signed reading, so a delay whose 32 bits read as negative, such as
    // 0xFFFFFFFF (-1), ends at 10 rather than 5000; 6000 ends at 5000.
    const int32_t delay = static_cast<int32_t>(m_Delay);
    m_Delay = static_cast<uint32_t>(std::clamp<int32_t>(delay, 10, 5000));
    HoldInRange(m_DecayRatio, 0.0f, 1.0f);
    HoldInRange(m_WetMix, 0.0f, 1.0f);
    HoldInRange(m_DryMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Reset()
{
    AudioFilter::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1.0f;
    m_DryMix = 1.0f;
}

void AudioEchoFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    // The field is a whole number, but unit parameters are floats.
    Send(m_DSP, 0, static_cast<float>(m_Delay));
    Send(m_DSP, 1, m_DecayRatio);
    // Index 2 is skipped, so the unit keeps its own value there. Dry comes before wet here, the
    // reverse of the order in Transfer.
    Send(m_DSP, 3, m_DryMix);
    Send(m_DSP, 4, m_WetMix);
}

void RegisterClass_AudioEchoFilter()
{
    RegisterInitializeClassCallback(AudioEchoFilter::kClassID, AudioEchoFilter::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- AudioHighPassFilter

AudioHighPassFilter::AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = kFMODDSPTypeHighPass;
}

void AudioHighPassFilter::RegisterClass()
{
    RegisterFilterClass<AudioHighPassFilter>("AudioHighPassFilter");
}

Object* AudioHighPassFilter::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioHighPassFilter, label)(label, mode);
}

template <class TransferFunction> void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)

void AudioHighPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // Holds the cutoff between 10 and 22000, the same limits as the low-pass filter.
    HoldInRange(m_CutoffFrequency, 10.0f, 22000.0f);
    HoldInRange(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::Reset()
{
    AudioFilter::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    // Cutoff is index 0 and resonance index 1, as in the low-pass unit.
    Send(m_DSP, 0, m_CutoffFrequency);
    Send(m_DSP, 1, m_HighpassResonanceQ);
}

void RegisterClass_AudioHighPassFilter()
{
    RegisterInitializeClassCallback(AudioHighPassFilter::kClassID, AudioHighPassFilter::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- AudioLowPassFilter

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode) : AudioFilter(label, mode)
{
    m_Type = kFMODDSPTypeLowPass;
}

void AudioLowPassFilter::RegisterClass()
{
    RegisterFilterClass<AudioLowPassFilter>("AudioLowPassFilter");
}

Object* AudioLowPassFilter::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioLowPassFilter, label)(label, mode);
}

template <class TransferFunction> void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    AudioFilter::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(lowpassLevelCustomCurve, "lowpassLevelCustomCurve");
    // Data of version 2 or older has curve times that still need dividing by the source's maximum
    // distance. That distance belongs to another component, so only a flag is set here and
    // AwakeFromLoad does the scaling.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(2))
        m_NeedsCurveScaling = true;
}

IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)

void AudioLowPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    HoldInRange(m_CutoffFrequency, 10.0f, 22000.0f);
    HoldInRange(m_LowpassResonanceQ, 1.0f, 10.0f);
    // An empty curve gets one key at time 0, derived from the cutoff, so this must follow the
    // clamp: a cutoff of 5000 gives 1 - 5000/22000, about 0.773, and 22000 gives 0. A curve that
    // has keys is left alone, even if the cutoff changes.
    if (lowpassLevelCustomCurve.GetKeyCount() == 0)
        lowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f - m_CutoffFrequency / 22000.0f));
}

void AudioLowPassFilter::Reset()
{
    AudioFilter::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
    m_NeedsCurveScaling = false;
    // Emptying the curve makes the CheckConsistency below rebuild its single key from the default
    // cutoff, which is why the cutoff is set first.
    lowpassLevelCustomCurve.Assign(nullptr, nullptr);
    CheckConsistency();
}

void AudioLowPassFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    // The level curve is not sent; the unit gets just the cutoff and the resonance.
    Send(m_DSP, 0, m_CutoffFrequency);
    Send(m_DSP, 1, m_LowpassResonanceQ);
}

void AudioLowPassFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    AudioFilter::AwakeFromLoad(mode);
    // The pointer is tested before GetGameObject is used below; without a game object there is no
    // source to ask for a distance.
    if (!m_NeedsCurveScaling || GetGameObjectPtr() == nullptr)
        return;
    // Turns distances into fractions of the maximum: with a maximum of 500, a key at 250 moves to
    // 0.5. A zero maximum would divide by zero and an infinite one would collapse every key to
    // time 0, so in those cases, or with no source, the times stay as loaded.
    if (const AudioSource* source = GetGameObject().QueryComponent<AudioSource>())
        if (source->GetMaxDistance() > 0.0f && std::isfinite(source->GetMaxDistance()))
            ScaleCurveTime(lowpassLevelCustomCurve, 1.0f / source->GetMaxDistance());
}

void RegisterClass_AudioLowPassFilter()
{
    RegisterInitializeClassCallback(AudioLowPassFilter::kClassID, AudioLowPassFilter::RegisterClass, nullptr, nullptr, nullptr);
}
