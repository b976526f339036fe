#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Clamped to the range; a value from data that is not a number becomes the
// default (the kit refuses such values and would keep stale ones).
float ClampOrDefault(float value, float low, float high, float fallback)
{
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

void SingleKey(AnimationCurve& curve, float value)
{
    curve.Assign(nullptr, nullptr);
    AnimationCurve::Keyframe key(0.0f, value);
    curve.AddKey(key);
}

// An empty curve gets its default keys; a one-key curve is clamped.
void ConsistentCurve(AnimationCurve& curve, float emptyValue, float high)
{
    if (curve.GetKeyCount() == 0)
    {
        SingleKey(curve, emptyValue);
        return;
    }
    if (curve.GetKeyCount() == 1)
    {
        curve.GetKeys()[0].value = ClampOrDefault(curve.GetKeys()[0].value, 0.0f, high, emptyValue);
        curve.InvalidateCache();
    }
}

void ScaleTime(AnimationCurve& curve, float scale)
{
    for (AnimationCurve::Keyframe& key : curve.GetKeys())
    {
        key.time *= scale;
        // The slopes are per unit of time.
        if (scale != 0.0f)
        {
            key.inSlope /= scale;
            key.outSlope /= scale;
        }
    }
    curve.InvalidateCache();
}

void ReportFailedRelease(FMOD_RESULT result, int line, const char* call)
{
    if (result != FMOD_OK)
        ErrorStringMsg("%s(%d) : Error executing %s (%s)", "Runtime/Audio/AudioSource", line, call, FMOD::ErrorText(result));
}
} // namespace

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_PlayingSourcesNode(this), m_ScheduledSourcesNode(this)
{
    SingleKey(panLevelCustomCurve, 1.0f);
    SingleKey(spreadCustomCurve, 0.0f);
    SingleKey(reverbZoneMixCustomCurve, 1.0f);
}

AudioSource::~AudioSource()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UnScheduleSource(this);
    m_ScheduledSourcesNode.RemoveFromList();
    m_PlayingSourcesNode.RemoveFromList();
    m_Channel = SoundChannel();
    // The records go with their channels; only the head is forgotten here.
    while (ListNode<OneShot>* node = m_OneShots.front())
        node->RemoveFromList();
}

void AudioSource::RegisterClass()
{
    if (Object::ClassIDToRTTI(kClassID) != nullptr)
        return;
    if (Object::ClassIDToRTTI(AudioBehaviour::kClassID) == nullptr)
        AudioBehaviour::RegisterClass();
    Object::RegisterClass(kClassID, AudioBehaviour::kClassID, "AudioSource", sizeof(AudioSource), PRODUCE, false, false);
}

Object* AudioSource::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioSource, label)(label, mode);
}

void RegisterClass_AudioSource()
{
    RegisterInitializeClassCallback(AudioSource::kClassID, AudioSource::RegisterClass, nullptr, nullptr, nullptr);
}

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    if (transfer.IsReading() && !transfer.IsCurrentVersion())
        m_ConvertLegacy2D = true;
    if (transfer.IsOldVersion(1))
    {
        // The first layout: rolloff by three numbers, no distances.
        float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
        transfer.Transfer(m_audioClip, "m_audioClip");
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_Pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(Loop, "Loop");
        // The custom rolloff curve made from the three values comes with the
        // spatial parameters.
        rolloffMode = kRolloffCustom;
        return;
    }
    transfer.Transfer(OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_audioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(Loop, "Loop");
    transfer.Transfer(Mute, "Mute");
    transfer.Align();
    transfer.Transfer(Priority, "Priority");
    transfer.Transfer(DopplerLevel, "DopplerLevel");
    transfer.Transfer(MinDistance, "MinDistance");
    transfer.Transfer(MaxDistance, "MaxDistance");
    transfer.Transfer(Pan2D, "Pan2D");
    SInt32 mode = rolloffMode;
    transfer.Transfer(mode, "rolloffMode");
    rolloffMode = mode;
    transfer.Transfer(BypassEffects, "BypassEffects");
    transfer.Transfer(BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(rolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(panLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(spreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(reverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    if (transfer.IsOldVersion(2))
    {
        // Stored over world units: now over the distance divided by the
        // largest distance.
        const float scale = MaxDistance > 0.0f && std::isfinite(MaxDistance) ? 1.0f / MaxDistance : 1.0f;
        ScaleTime(rolloffCustomCurve, scale);
        ScaleTime(panLevelCustomCurve, scale);
        ScaleTime(spreadCustomCurve, scale);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

void AudioSource::CheckConsistency()
{
    m_Volume = ClampOrDefault(m_Volume, 0.0f, 1.0f, 1.0f);
    Priority = std::clamp(Priority, 0, 256);
    m_Pitch = ClampOrDefault(m_Pitch, -3.0f, 3.0f, 1.0f);
    DopplerLevel = ClampOrDefault(DopplerLevel, 0.0f, 5.0f, 1.0f);
    if (std::isnan(Pan2D))
        Pan2D = 0.0f;
    MinDistance = std::isnan(MinDistance) ? 1.0f : std::max(MinDistance, 0.0f);
    if (std::isnan(MaxDistance))
        MaxDistance = 500.0f;
    MaxDistance = std::max(MaxDistance, MinDistance + 0.000001f);

    if (rolloffCustomCurve.GetKeyCount() == 0)
    {
        rolloffCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
        rolloffCustomCurve.AddKey(AnimationCurve::Keyframe(1.0f, 0.0f));
    }
    else if (rolloffCustomCurve.GetKeyCount() == 1)
        ConsistentCurve(rolloffCustomCurve, 1.0f, 1.0f);
    ConsistentCurve(panLevelCustomCurve, 0.0f, 1.0f);
    ConsistentCurve(spreadCustomCurve, 0.0f, 1.0f);
    ConsistentCurve(reverbZoneMixCustomCurve, 1.0f, 1.1f);

    if (m_ConvertLegacy2D && panLevelCustomCurve.GetKeyCount() == 1)
    {
        AudioClip* clip = m_audioClip;
        if (clip != nullptr && !clip->m_Legacy3D)
        {
            panLevelCustomCurve.GetKeys()[0].value = 0.0f;
            panLevelCustomCurve.InvalidateCache();
            if (reverbZoneMixCustomCurve.GetKeyCount() > 0)
            {
                reverbZoneMixCustomCurve.GetKeys()[0].value = 0.0f;
                reverbZoneMixCustomCurve.InvalidateCache();
            }
        }
    }
}

void AudioSource::Reset()
{
    AudioBehaviour::Reset();
    m_InsideConeAngle = 360.0f;
    m_OutsideConeAngle = 360.0f;
    m_OutsideConeVolume = 1.0f;
    Priority = 128;
    DopplerLevel = 1.0f;
    MinDistance = 1.0f;
    MaxDistance = 500.0f;
    Pan2D = 0.0f;
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    rolloffMode = kRolloffLogarithmic;
    Loop = Mute = false;
    BypassEffects = BypassListenerEffects = BypassReverbZones = false;
    m_IgnoreListenerPause = false;
    m_PlayOnAwake = true;
    for (AnimationCurve* curve : {&rolloffCustomCurve, &panLevelCustomCurve, &spreadCustomCurve, &reverbZoneMixCustomCurve})
        curve->Assign(nullptr, nullptr);
    CheckConsistency();
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Pushing the properties to the channels comes with the setters.
    if ((static_cast<int>(mode) & (1 | 4 | 8)) != 0 && GetGameObjectPtr() != nullptr)
        if (const Transform* transform = GetGameObject().QueryComponent<Transform>())
            m_LastUpdatePosition = transform->GetPosition();
    Behaviour::AwakeFromLoad(mode);
}

void AudioSource::AddToManager()
{
    // Playing on awake comes with playback.
}

void AudioSource::RemoveFromManager()
{
    Cleanup();
}

void AudioSource::Cleanup()
{
    // Every channel stops; their ends unbind them from this source.
    if (m_Channel)
        m_Channel->Stop();
    for (auto it = m_OneShots.begin(); it != m_OneShots.end();)
    {
        OneShot* shot = it->GetData();
        ++it;
        if (shot->channel)
            shot->channel->Stop();
    }
    if (Orvik::GameObject* go = GetGameObjectPtr())
    {
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            Orvik::Component& component = go->GetComponentAtIndex(i);
            if (component.IsDerivedFrom(AudioFilter::kClassID))
                static_cast<AudioFilter&>(component).Cleanup();
        }
    }
    if (m_dryGroup != nullptr)
        ReportFailedRelease(m_dryGroup->release(), __LINE__, "m_dryGroup->release()");
    m_dryGroup = nullptr;
    if (m_wetGroup != nullptr)
        ReportFailedRelease(m_wetGroup->release(), __LINE__, "m_wetGroup->release()");
    m_wetGroup = nullptr;
}

void AudioSource::UnbindFromChannelInstance(const SoundChannel& channel)
{
    if (channel.GetSharedData() != nullptr && channel.GetSharedData() == m_Channel.GetSharedData())
    {
        m_Channel = SoundChannel();
        m_HasScheduledStartDelay = m_HasScheduledEndDelay = false;
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->UnScheduleSource(this);
        return;
    }
    for (auto it = m_OneShots.begin(); it != m_OneShots.end();)
    {
        OneShot* shot = it->GetData();
        ++it;
        if (shot->channel.GetSharedData() == channel.GetSharedData())
        {
            shot->node.RemoveFromList();
            ORVIK_DELETE(shot, kMemAudio);
        }
    }
}
