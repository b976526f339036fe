/*
 * Plays sound for a game object through one main channel in m_Channel and a list of one-shot
 * records in m_OneShots. Channels enter a dry group, which feeds a wet group carrying the filter
 * units, or goes straight to the output when effects are bypassed. Play and PlayOneShot create
 * these groups before they make a channel, and Cleanup releases them after Stop. The property
 * setters store a field and push it to the live channels through ForEachChannel, so AssignProps
 * can replay the stored fields onto a new channel. DoUpdate then feeds position, velocity and the
 * distance curves to the channels, while rolloffCallback answers the kit's question of how loud a
 * given distance is.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioFilterComponents.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Video/MoviePlayback.h"

namespace
{
// Clamped to the range; a value from data that is not a number becomes the
// default (the kit refuses such values and would keep stale ones).
float ClampOrDefault(float value, float low, float high, float fallback)
{
    // The NaN test must come first: std::clamp compares with less-than, which is false for NaN,
    // and would hand it back. Infinities do clamp, so +infinity in 0..1 gives 1.
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

// A script's value clamped to the range; one that is not finite keeps the
// current value, clamped too, or the default when that is not a number.
float FiniteSetting(float value, float low, float high, float current, float fallback)
{
    // Unlike ClampOrDefault, an infinity is refused here and does not become a bound: an infinite
    // spread leaves the present spread as it was.
    if (std::isfinite(value))
        return std::clamp(value, low, high);
    return ClampOrDefault(current, low, high, fallback);
}

void SingleKey(AnimationCurve& curve, float value)
{
    // Assigning an empty range drops the old keys, so the curve ends with exactly one key whatever
    // it held before.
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
    // A curve of two or more keys is left as stored; its values are not bounded here.
    if (curve.GetKeyCount() == 1)
    {
        curve.GetKeys()[0].value = ClampOrDefault(curve.GetKeys()[0].value, 0.0f, high, emptyValue);
        // The key was changed in place, behind the curve's back, so what the curve has cached from
        // it must be dropped.
        curve.InvalidateCache();
    }
}

// Stretches a curve along its time axis and keeps its shape. With a scale of 0.002 (a largest
// distance of 500) a key at 250 moves to 0.5, and a slope of -0.002 per unit becomes -1.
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

// Runs when a component is added to the game object, so a new filter joins a source that already
// has its groups. Without a wet group ApplyFilters returns at once, and the next Play picks the
// filter up. The pointer goes through Component first because that is the type the message
// carries.
void SourceOnDidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(static_cast<Orvik::Component*>(receiver))->ApplyFilters();
}

// Script filter units carry their record as user data; built-in ones none.
bool IsScriptFilterUnit(FMOD::DSP* dsp)
{
    void* userData = nullptr;
    return dsp->getUserData(&userData) == FMOD_OK && userData != nullptr;
}

void WarnForSource(const char* message, const Object* source)
{
    DebugStringToFile(message, 0, "Runtime/Audio/AudioSource", __LINE__, kScriptingWarning, source->GetInstanceID());
}

// Logs a failed kit call and carries on. SOURCE_CALL uses it for calls of many kinds, not just
// releases, and passes the line so that the log names the place of the call and not this helper.
void ReportFailedRelease(FMOD_RESULT result, int line, const char* call)
{
    if (result != FMOD_OK)
        ErrorStringMsg("%s(%d) : Error executing %s (%s)", "Runtime/Audio/AudioSource", line, call, FMOD::ErrorText(result));
}
} // namespace

// The rolloff curve stays empty here and gets its keys in CheckConsistency. The pan level starts
// at 1, and stored data of the first layout, which has no pan curve, keeps that value unless the
// legacy conversion changes it.
AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_PlayingSourcesNode(this), m_ScheduledSourcesNode(this)
{
    SingleKey(panLevelCustomCurve, 1.0f);
    SingleKey(spreadCustomCurve, 0.0f);
    SingleKey(reverbZoneMixCustomCurve, 1.0f);
}

AudioSource::~AudioSource()
{
    // The manager can already be gone when objects are destroyed late, hence the test. The two
    // list nodes are unlinked next, since a list that still held them would point into freed
    // memory.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UnScheduleSource(this);
    m_ScheduledSourcesNode.RemoveFromList();
    m_PlayingSourcesNode.RemoveFromList();
    // A channel may outlive its source (a stopped one-shot ends at the kit's
    // next update): each forgets the source, and the one-shots' records go
    // now, since their channels will no longer report back.
    if (SoundChannelInstance* main = m_Channel.Get())
        main->m_AudioSource = nullptr;
    m_Channel = SoundChannel();
    // Takes the front record until the list is empty. The node is part of the record, so it must
    // leave the list before the record is deleted.
    while (ListNode<OneShot>* node = m_OneShots.front())
    {
        OneShot* shot = node->GetData();
        if (SoundChannelInstance* instance = shot->channel.Get())
            instance->m_AudioSource = nullptr;
        node->RemoveFromList();
        ORVIK_DELETE(shot, kMemAudio);
    }
}

// May be called more than once: a class already registered returns at once. The base is registered
// first because this class names it as its parent.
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

void AudioSource::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(kClassID, kDidAddComponent, SourceOnDidAddComponent, CLASS_Component);
}

void RegisterClass_AudioSource()
{
    RegisterInitializeClassCallback(AudioSource::kClassID, AudioSource::RegisterClass, AudioSource::InitializeClass, nullptr, nullptr);
}

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    // Only remembered here. The conversion needs the clip and the pan curve, so CheckConsistency
    // does it once the fields have been read.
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
        // Must follow the reading of m_Volume, since the curve's values are built from it. The
        // three rolloff numbers are not kept: they live on only as this curve, which is why the
        // mode becomes custom.
        CreateOpenALRolloff(rolloffFactor, minVolume, maxVolume);
        rolloffMode = kRolloffCustom;
        return;
    }
    transfer.Transfer(OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_audioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    // The flag before this is a single byte, so the stream is padded before the floats that
    // follow. These calls and their order are the stored layout; moving one changes how existing
    // binary data is read.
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
    // The mode passes through a 32-bit local so that its stored size does not hang on the field's
    // type. When writing, the copy back changes nothing.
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
    // The minimum is settled before the maximum, which is raised against it below.
    MinDistance = std::isnan(MinDistance) ? 1.0f : std::max(MinDistance, 0.0f);
    if (std::isnan(MaxDistance))
        MaxDistance = 500.0f;
    // Keeps the maximum above zero, because the curves are read at distance divided by
    // MaxDistance. With both distances at 0 the result is 0.000001. At a large minimum the step is
    // lost in float rounding and the two can be equal, a case that linear rolloff tests for.
    MaxDistance = std::max(MaxDistance, MinDistance + 0.000001f);

    // An empty rolloff curve needs two keys, falling from 1 at the source to 0 at the largest
    // distance, so it is handled apart from ConsistentCurve, which would give it one constant key.
    if (rolloffCustomCurve.GetKeyCount() == 0)
    {
        rolloffCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
        rolloffCustomCurve.AddKey(AnimationCurve::Keyframe(1.0f, 0.0f));
    }
    else if (rolloffCustomCurve.GetKeyCount() == 1)
        ConsistentCurve(rolloffCustomCurve, 1.0f, 1.0f);
    ConsistentCurve(panLevelCustomCurve, 0.0f, 1.0f);
    ConsistentCurve(spreadCustomCurve, 0.0f, 1.0f);
    // The bound is 1.1 and not 1 because ReverbRoomLevel treats the part above 1 as a boost: 1.1
    // gives its highest level, 1000.
    ConsistentCurve(reverbZoneMixCustomCurve, 1.0f, 1.1f);

    // Data from an older layout whose clip is not marked 3D gets a pan level and a reverb mix of
    // 0. The test for one key leaves a drawn pan curve alone.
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
    // The curves are only emptied here; CheckConsistency then fills in the defaults: rolloff from
    // 1 to 0, pan level 0, spread 0, reverb mix 1. It must therefore stay the last step. Fields
    // are written directly, so live channels hear of them only at the next AssignProps.
    for (AnimationCurve* curve : {&rolloffCustomCurve, &panLevelCustomCurve, &spreadCustomCurve, &reverbZoneMixCustomCurve})
        curve->Assign(nullptr, nullptr);
    CheckConsistency();
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loaded fields were written without the setters, so a source that is already playing would
    // keep its old sound settings without this push.
    if (IsActive() && GetEnabled())
        AssignProps();
    if ((static_cast<int>(mode) & (1 | 4 | 8)) != 0 && GetGameObjectPtr() != nullptr)
        if (const Transform* transform = GetGameObject().QueryComponent<Transform>())
            m_LastUpdatePosition = transform->GetPosition();
    Behaviour::AwakeFromLoad(mode);
}

// There is no once-only flag: a source that is taken out and added again while the world plays
// starts its sound again.
void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && IsWorldPlaying())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
    Cleanup();
}

// Undoes what playing built, in a fixed order: channels stop, the filters give up their units,
// then the groups those units and channels sat in are released. The group pointers end null, which
// is what makes CreateFMODGroups build new ones at the next Play.
void AudioSource::Cleanup()
{
    Stop(true);
    if (Orvik::GameObject* go = GetGameObjectPtr())
    {
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            Orvik::Component* slot = go->GetComponentPtrAtIndex(i);
            if (slot == nullptr)
                continue;
            Orvik::Component& component = *slot;
            if (component.IsDerivedFrom(AudioFilter::kClassID))
                static_cast<AudioFilter&>(component).Cleanup();
            else if (component.IsDerivedFrom(CLASS_ZeruVizorozud))
            {
                // A script filter's unit goes too; the component makes it
                // again when a chain asks for it.
                FMOD::DSP* dsp = static_cast<ZeruVizorozud&>(component).GetDSP();
                void* userData = nullptr;
                if (dsp != nullptr && dsp->getUserData(&userData) == FMOD_OK && userData != nullptr)
                    static_cast<AudioCustomFilter*>(userData)->Cleanup();
            }
        }
    }
    if (m_dryGroup != nullptr)
        ReportFailedRelease(m_dryGroup->release(), __LINE__, "m_dryGroup->release()");
    m_dryGroup = nullptr;
    if (m_wetGroup != nullptr)
        ReportFailedRelease(m_wetGroup->release(), __LINE__, "m_wetGroup->release()");
    m_wetGroup = nullptr;
}

// Called with a channel that is to be forgotten. Handles are matched by their shared data, not by
// the channel behind them, so a match works even when that channel is already dead. For the main
// channel the schedule goes as well; for a one-shot its record is deleted.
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
        // The step comes before the deletion because the list node is inside the record that may
        // be freed below.
        ++it;
        if (shot->channel.GetSharedData() == channel.GetSharedData())
        {
            shot->node.RemoveFromList();
            ORVIK_DELETE(shot, kMemAudio);
        }
    }
}

// ---- Routing and properties

#define SOURCE_CALL(result, call) ReportFailedRelease((result), __LINE__, call)

// Calls visit for the main channel with true and for the one-shots with false, skipping handles
// whose channel is gone. The iterator moves on before the call, so a visit may free the current
// record, but not the one after it.
template <class Visit> void AudioSource::ForEachChannel(const Visit& visit)
{
    if (SoundChannelInstance* main = m_Channel.Get())
        visit(*main, true);
    for (auto it = m_OneShots.begin(); it != m_OneShots.end();)
    {
        OneShot* shot = it->GetData();
        ++it;
        if (SoundChannelInstance* channel = shot->channel.Get())
            visit(*channel, false);
    }
}

void AudioSource::SetVolume(float volume)
{
    // NaN keeps the present volume, while an infinity clamps to 0 or 1.
    m_Volume = ClampOrDefault(volume, 0.0f, 1.0f, m_Volume);
    ForEachChannel(
        [&](SoundChannelInstance& channel, bool)
        {
            channel.m_Volume = m_Volume;
            channel.UpdateVolume();
        });
}

void AudioSource::SetPitch(float pitch)
{
    AudioClip* clip = m_audioClip;
    // The three refusals return before m_Pitch is written, so the old pitch stays in force for
    // this and later channels.
    if (std::isinf(pitch))
    {
        WarnForSource("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", this);
        return;
    }
    if (std::isnan(pitch))
    {
        WarnForSource("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", this);
        return;
    }
    // Playing backwards is refused when both the compression format and the load type are nonzero;
    // with either of them 0 the negative pitch goes through.
    if (clip != nullptr && pitch < 0.0f && clip->m_CompressionFormat != 0 && clip->m_LoadType != 0)
    {
        WarnForSource("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for "
                      "AudioClips which are stored in an uncompressed format or will be decompressed at load time.",
                      this);
        return;
    }
    // A movie's sound keeps its pitch within 0..3.
    if (clip != nullptr && clip->GetMovie() != nullptr)
        pitch = std::clamp(pitch, 0.0f, 3.0f);
    m_Pitch = pitch;
    ForEachChannel(
        [&](SoundChannelInstance& channel, bool)
        {
            channel.m_Pitch = m_Pitch;
            channel.UpdatePitch();
        });
}

void AudioSource::SetPriority(int priority)
{
    Priority = std::clamp(priority, 0, 256);
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.setPriority(Priority); });
}

void AudioSource::SetDopplerLevel(float level)
{
    DopplerLevel = ClampOrDefault(level, 0.0f, 5.0f, DopplerLevel);
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.set3DDopplerLevel(DopplerLevel); });
}

void AudioSource::SetMinDistance(float distance)
{
    // A value that is not finite keeps the old distance. The kit takes both distances in one call,
    // so each of the two setters sends the pair.
    MinDistance = std::isfinite(distance) ? std::max(distance, 0.0f) : MinDistance;
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.set3DMinMaxDistance(MinDistance, MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    // The largest distance cannot go below the smallest: with MinDistance 10 a request for 4 gives
    // 10.
    MaxDistance = std::isfinite(distance) ? std::max(distance, MinDistance) : MaxDistance;
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.set3DMinMaxDistance(MinDistance, MaxDistance); });
}

void AudioSource::SetPan(float pan)
{
    // CheckConsistency replaces only a NaN pan and sets no range, so stored data outside -1..1 is
    // brought into it here, when AssignProps passes the field through this setter.
    Pan2D = ClampOrDefault(pan, -1.0f, 1.0f, Pan2D);
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.setPan(Pan2D); });
}

void AudioSource::SetMute(bool mute)
{
    Mute = mute;
    ForEachChannel([&](SoundChannelInstance& channel, bool) { channel.setMute(Mute); });
}

void AudioSource::SetLoop(bool loop)
{
    Loop = loop;
    // Only the main channel may loop. A looping one-shot would never end, and its record would
    // stay in the list.
    ForEachChannel([&](SoundChannelInstance& channel, bool main) { channel.SetLoop(main && Loop); });
}

// The kit takes the two cone angles and the outside volume in one call, so the three cone setters
// send the full set from the fields, whichever one changed.
void AudioSource::SetInsideConeAngle(float angle)
{
    m_InsideConeAngle = angle;
    ForEachChannel([&](SoundChannelInstance& channel, bool)
                   { channel.set3DConeSettings(m_InsideConeAngle, m_OutsideConeAngle, m_OutsideConeVolume); });
}

void AudioSource::SetOutsideConeAngle(float angle)
{
    m_OutsideConeAngle = angle;
    ForEachChannel([&](SoundChannelInstance& channel, bool)
                   { channel.set3DConeSettings(m_InsideConeAngle, m_OutsideConeAngle, m_OutsideConeVolume); });
}

void AudioSource::SetOutsideConeVolume(float volume)
{
    m_OutsideConeVolume = ClampOrDefault(volume, 0.0f, 1.0f, m_OutsideConeVolume);
    ForEachChannel([&](SoundChannelInstance& channel, bool)
                   { channel.set3DConeSettings(m_InsideConeAngle, m_OutsideConeAngle, m_OutsideConeVolume); });
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    if (m_IgnoreListenerVolume == ignore)
        return;
    // The listener's volume is applied or skipped by the choice of the manager's channel group, so
    // the change takes effect by moving the source's groups under another parent.
    m_IgnoreListenerVolume = ignore;
    ConfigureFMODGroups();
}

void AudioSource::SetBypassEffects(bool bypass)
{
    // Before the first Play there are no groups and the call below does nothing; the stored flag
    // is then read when CreateFMODGroups configures the new ones.
    BypassEffects = bypass;
    ConfigureFMODGroups();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    BypassListenerEffects = bypass;
    ConfigureFMODGroups();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    // The flag itself is read in UpdateParameters, which uses a reverb mix of 0 while it is set.
    BypassReverbZones = bypass;
    ConfigureFMODGroups();
}

void AudioSource::SetIgnoreListenerPause(bool ignore)
{
    // The pause update comes with playback.
    m_IgnoreListenerPause = ignore;
}

// Replays the stored fields onto the live channels. A new channel knows none of them, so Play,
// PlayOneShot and a load end up here. Since it goes through the setters, the fields are checked
// again on the way. The minimum distance goes before the maximum, which is bounded by it.
void AudioSource::AssignProps()
{
    ConfigureFMODGroups();
    SetOutsideConeAngle(m_OutsideConeAngle);
    SetInsideConeAngle(m_InsideConeAngle);
    SetOutsideConeVolume(m_OutsideConeVolume);
    SetDopplerLevel(DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(Priority);
    SetMinDistance(MinDistance);
    SetMaxDistance(MaxDistance);
    SetPan(Pan2D);
    SetVolume(m_Volume);
    SetLoop(Loop);
    SetMute(Mute);
}

// Makes whichever of the two groups is missing, so repeated calls are cheap. It configures them
// even when both existed, which brings the routing up to date at each play. Without a sound system
// it does nothing.
void AudioSource::CreateFMODGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    if (m_dryGroup == nullptr)
    {
        const FMOD_RESULT result = system->createChannelGroup("ASrcDryGroup", &m_dryGroup);
        SOURCE_CALL(result, "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)");
        // On failure the pointer is cleared, so nobody uses what the call may have left in it and
        // the next Play tries again. ConfigureFMODGroups does nothing until both groups exist.
        if (result != FMOD_OK)
            m_dryGroup = nullptr;
    }
    if (m_wetGroup == nullptr)
    {
        const FMOD_RESULT result = system->createChannelGroup("ASrcWetGroup", &m_wetGroup);
        SOURCE_CALL(result, "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)");
        if (result != FMOD_OK)
            m_wetGroup = nullptr;
    }
    ConfigureFMODGroups();
}

namespace
{
// The mixer behind a source's output group, when both resolve.
AudioMixer* OutputMixerOf(const PPtr<AudioMixerGroup>& output, AudioMixerGroup*& group)
{
    group = dynamic_pptr_cast<AudioMixerGroup*>(output);
    return group != nullptr ? dynamic_pptr_cast<AudioMixer*>(group->m_AudioMixer) : nullptr;
}

void ResumeOutputMixer(const PPtr<AudioMixerGroup>& output)
{
    AudioMixerGroup* group = nullptr;
    if (AudioMixer* mixer = OutputMixerOf(output, group))
        mixer->ResumeProcessing();
}
} // namespace

// Wires the two groups. Normally the dry group feeds the wet group, whose units colour the sound,
// and the wet group feeds the target. With BypassEffects the dry group goes straight to the
// target, so the sound passes by the wet group and its units.
void AudioSource::ConfigureFMODGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_dryGroup == nullptr || m_wetGroup == nullptr || manager == nullptr)
        return;
    // A mixer group's channel group, else one of the manager's own.
    FMOD::ChannelGroup* target = nullptr;
    AudioMixerGroup* group = nullptr;
    if (AudioMixer* mixer = OutputMixerOf(OutputAudioMixerGroup, group))
        target = mixer->GetFMODChannelGroup(group->m_GroupID);
    // Without a mixer group the two listener flags pick one of four groups of the manager: with or
    // without effects, using or ignoring the volume. When a mixer group is found, these flags have
    // no say in the routing.
    if (target == nullptr)
        target = BypassListenerEffects
                     ? (m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume() : manager->GetChannelGroup_NoFX_UseVolume())
                     : (m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume() : manager->GetChannelGroup_FX_UseVolume());
    FMOD::ChannelGroup* parent = nullptr;
    if (BypassEffects)
    {
        SOURCE_CALL(m_dryGroup->getParentGroup(&parent), "m_dryGroup->getParentGroup(&parentGroup)");
        // AssignProps brings the code here often, so a group is moved only when its parent
        // differs, and not reconnected on each call.
        if (parent != target && target != nullptr)
            SOURCE_CALL(target->addGroup(m_dryGroup), "newParentGroup->addGroup(m_dryGroup)");
    }
    else
    {
        SOURCE_CALL(m_dryGroup->getParentGroup(&parent), "m_dryGroup->getParentGroup(&parentGroup)");
        if (parent != m_wetGroup)
            SOURCE_CALL(m_wetGroup->addGroup(m_dryGroup), "m_wetGroup->addGroup(m_dryGroup)");
        parent = nullptr;
        SOURCE_CALL(m_wetGroup->getParentGroup(&parent), "m_wetGroup->getParentGroup(&parentGroup)");
        if (parent != target && target != nullptr)
            SOURCE_CALL(target->addGroup(m_wetGroup), "newParentGroup->addGroup(m_wetGroup)");
    }
    if (Orvik::GameObject* go = GetGameObjectPtr())
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            Orvik::Component* slot = go->GetComponentPtrAtIndex(i);
            if (slot == nullptr)
                continue;
            Orvik::Component& component = *slot;
            if (component.IsDerivedFrom(AudioFilter::kClassID))
                if (FMOD::DSP* dsp = static_cast<AudioFilter&>(component).GetDSP())
                    dsp->setActive(!BypassEffects);
        }
}

// Appends units in the order of the components, which ApplyFilters and Play rely on. With create
// set, script filters that have no unit yet make one; Stop passes false so that it makes none. The
// result tells whether the vector holds anything, so pass it in empty.
bool AudioSource::GetFilterComponents(std::vector<FMOD::DSP*>& units, bool create) const
{
    if (Orvik::GameObject* go = GetGameObjectPtr())
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            Orvik::Component* slot = go->GetComponentPtrAtIndex(i);
            if (slot == nullptr)
                continue;
            Orvik::Component& component = *slot;
            FMOD::DSP* dsp = nullptr;
            if (component.IsDerivedFrom(AudioFilter::kClassID))
                dsp = static_cast<AudioFilter&>(component).GetDSP();
            else if (component.IsDerivedFrom(CLASS_ZeruVizorozud))
                dsp = create ? static_cast<ZeruVizorozud&>(component).GetOrCreateDSP() : static_cast<ZeruVizorozud&>(component).GetDSP();
            if (dsp != nullptr)
                units.push_back(dsp);
        }
    return !units.empty();
}

void AudioSource::ApplyFilters()
{
    if (m_wetGroup == nullptr)
        return;
    std::vector<FMOD::DSP*> units;
    GetFilterComponents(units, true);
    for (FMOD::DSP* dsp : units)
    {
        // This unit is the sound source of the main channel, not an effect in the chain. Moving it
        // into the wet group would take it away from its channel.
        if (dsp == m_PlayingDSP)
            continue;
        void* userData = nullptr;
        if (dsp->getUserData(&userData) == FMOD_OK && userData != nullptr && IsScriptFilterUnit(dsp))
            static_cast<AudioCustomFilter*>(userData)->m_Placed = true;
        // Taking a unit out before adding it again keeps it from being in the chain twice and
        // rebuilds the chain in one pass, following the components' present order.
        SOURCE_CALL(dsp->remove(), "dsp->remove()");
        SOURCE_CALL(m_wetGroup->addDSP(dsp, nullptr), "m_wetGroup->addDSP(dsp, 0)");
    }
}

// ---- Playback

template <class Visit> void AudioSource::ForEachChannel(const Visit& visit) const
{
    // Lets const methods share the one walk over the channels. A visit passed from a const method
    // must not change the source.
    const_cast<AudioSource*>(this)->ForEachChannel(visit);
}

// Resumes a paused main channel, or stops it and starts another: from the clip, or without a clip
// from the first filter unit, if that belongs to a script. The new channel gets its group,
// filters, properties and position first, and is scheduled and let go last, so that it does not
// sound with settings it has not yet received.
void AudioSource::Play(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    if (!IsActive() || !GetEnabled())
    {
        WarnForSource("Can not play a disabled audio source", this);
        return;
    }
    // Must come before the channel work, which puts the channel into m_dryGroup.
    CreateFMODGroups();
    ResumeOutputMixer(OutputAudioMixerGroup);
    AudioClip* clip = m_audioClip;
    if (clip != nullptr && clip->GetLoadState() == 0)
        clip->LoadAudioData();
    if (SoundChannelInstance* main = m_Channel.Get())
    {
        main->setChannelGroup(m_dryGroup);
        bool kitPaused = false;
        if (main->GetFMODChannel() != nullptr)
            main->GetFMODChannel()->getPaused(&kitPaused);
        // Both sides must agree: the source was paused by Pause, and the channel is really held.
        // Otherwise Play means a restart.
        if (m_Paused && (kitPaused || main->m_Paused))
        {
            // A resume: the position stays, the time is ignored.
            AssignProps();
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        // One-shots are left sounding; only the main channel starts over.
        Stop(false);
    }
    if (!m_Channel)
    {
        if (clip != nullptr)
        {
            // The handle can come back empty. The last block of this method then does nothing, and
            // no sound is scheduled.
            m_Channel = clip->AllocateChannel(true, 0);
            if (SoundChannelInstance* main = m_Channel.Get())
                main->m_AudioSource = this;
        }
        else
        {
            std::vector<FMOD::DSP*> units;
            if (!GetFilterComponents(units, true))
                return;
            // Only the first unit is looked at, since the channel can play just one. Built-in
            // filters have no user data; they change sound but make none, so they cannot stand in
            // for a clip.
            void* userData = nullptr;
            units.front()->getUserData(&userData);
            AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
            if (filter == nullptr)
            {
                const std::string name = GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : std::string();
                WarningStringMsg("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).",
                                 name.c_str());
                return;
            }
            if (filter->m_Listener != nullptr && GetGameObjectPtr() != nullptr &&
                GetGameObject().QueryComponent<AudioListener>() == filter->m_Listener)
            {
                WarnForSource("GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are "
                              "instantiated separately, the custom script DSP filter components may only be used by either the "
                              "AudioSource or AudioListener at a time. In this case it was attached to the AudioListener first, so "
                              "it remains connected to this.",
                              this);
                return;
            }
            // The filter and the source point at each other while it plays; Stop clears both
            // sides.
            filter->m_PlayingSource = this;
            m_PlayingDSP = units.front();
            SOURCE_CALL(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
            FMOD::Channel* kitChannel = nullptr;
            // Started paused, so that the mode and frequency below are set before any of it is
            // heard. UpdatePauseState at the end lets it run.
            const FMOD_RESULT result = manager->GetFMODSystem()->playDSP(-1, m_PlayingDSP, true, &kitChannel);
            if (result == kFMODNoFreeChannel)
                WarnForSource("Ran out of virtual channels. Sound will not be played.", this);
            else if (result != FMOD_OK)
                DebugStringToFile(Format("Sound could not be played. FMOD Error: %s", FMOD::ErrorText(result)).c_str(), 0,
                                  "Runtime/Audio/AudioSource", __LINE__, kError, GetInstanceID());
            else
            {
                SOURCE_CALL(kitChannel->setMode(FMOD_LOOP_NORMAL | kFMODMode3D | kFMODModeSoftware), "fmodChannel->setMode (mode)");
                int samplerate = 0;
                SOURCE_CALL(manager->GetFMODSystem()->getSoftwareFormat(&samplerate, nullptr, nullptr, nullptr, nullptr, nullptr),
                            "GetAudioManager().GetFMODSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)");
                // Running the channel at the mixer's own rate makes one sample from the script one
                // sample of output, with no change of pitch.
                SOURCE_CALL(kitChannel->setFrequency(float(samplerate)), "fmodChannel->setFrequency(samplerate)");
                m_Channel = SoundChannelInstance::Create(SoundHandle(), true);
                m_Channel->SetFMODChannel(kitChannel);
                m_Channel->m_AudioSource = this;
            }
        }
    }
    // A movie's sound track plays on a fresh sound of the clip, whose channel
    // the movie follows.
    if (MoviePlayback* movie = clip != nullptr ? clip->GetMovie() : nullptr)
    {
        // The old channel plays the sound that is about to be released, so it must stop first.
        if (SoundChannelInstance* main = m_Channel.Get())
            main->Stop();
        m_Channel = SoundChannel();
        clip->m_Sound.Release();
        clip->m_Sound = clip->CreateSound();
        if (clip->IsLive())
        {
            m_Channel = clip->m_Sound.CreateChannel(m_Paused);
            if (SoundChannelInstance* main = m_Channel.Get())
                main->m_AudioSource = this;
            movie->SetAudioChannel(m_Channel);
        }
    }
    if (SoundChannelInstance* main = m_Channel.Get())
    {
        main->setChannelGroup(m_dryGroup);
        ApplyFilters();
        AssignProps();
        // No velocity is passed, so this call works one out and moves m_LastUpdatePosition, ready
        // for the next DoUpdate.
        UpdateParameters(m_Channel);
        main->SetPositionPCM(m_SamplePosition);
        manager->ScheduleSource(this, time);
        // Clearing the flag does not force the channel to run: UpdatePauseState still holds it
        // while the manager says that this source should pause.
        m_Paused = false;
        UpdatePauseState();
    }
}

// Plays a clip beside whatever the source already plays. Each call makes its own channel and a
// record for it, which the list owns until the channel is unbound or the source is destroyed. Both
// share the source's groups, filters and properties with the main channel.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    if (!IsActive() || !GetEnabled())
    {
        WarnForSource("Can not play a disabled audio source", this);
        return;
    }
    CreateFMODGroups();
    ResumeOutputMixer(OutputAudioMixerGroup);
    if (clip.GetLoadState() == 0)
        clip.LoadAudioData();
    SoundChannel channel = clip.AllocateChannel(true, 0);
    SoundChannelInstance* instance = channel.Get();
    if (instance == nullptr)
        return;
    OneShot* record = ORVIK_NEW(OneShot, kMemAudio)(channel);
    instance->m_Flags |= SoundChannelInstance::kOneShot;
    // Set before UpdateVolume, so that the first volume sent already includes the scale.
    instance->m_OneShotVolumeScale = volumeScale;
    instance->UpdateVolume();
    instance->SetLoop(false);
    instance->m_AudioSource = this;
    ApplyFilters();
    if (m_dryGroup != nullptr)
        instance->setChannelGroup(m_dryGroup);
    // Gives the new channel a place at once, with no velocity. The curves that depend on distance
    // reach it with the next DoUpdate.
    if (GetGameObjectPtr() != nullptr)
        if (const Transform* transform = GetGameObject().QueryComponent<Transform>())
        {
            const Vector3f p = transform->GetPosition();
            const FMOD_VECTOR position = {p.x, p.y, p.z};
            const FMOD_VECTOR still = {0.0f, 0.0f, 0.0f};
            instance->set3DAttributes(&position, &still);
        }
    // The record joins the list before AssignProps, which reaches one-shots only through the list.
    m_OneShots.push_back(record->node);
    AssignProps();
    manager->AddAudioSource(this);
    // The source has one pause flag for its channels, so a one-shot also lets a paused main
    // channel go on.
    m_Paused = false;
    UpdatePauseState();
}

// Ends the main channel and, on request, the one-shots. One-shots that go on keep the filter units
// in place, because they sound through the same wet group.
void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStartDelay = m_HasScheduledEndDelay = false;
    if (m_Channel.GetSharedData() != nullptr)
    {
        // The member is emptied before the channel is stopped, so a call back into
        // UnbindFromChannelInstance during the stop finds no main channel to match.
        SoundChannel main = m_Channel;
        m_Channel = SoundChannel();
        if (SoundChannelInstance* instance = main.Get())
        {
            // Stopped by its source: it no longer reports back.
            instance->m_AudioSource = nullptr;
            instance->Stop();
        }
    }
    if (stopOneShots)
    {
        // Stopping a channel can lead back to UnbindFromChannelInstance, which deletes its record.
        // The handles are therefore gathered first and the list is not walked while channels stop.
        // They are weak, and each is tested again because it may have died meanwhile.
        std::vector<SoundChannel> stopList;
        ForEachChannel(
            [&](SoundChannelInstance& channel, bool main)
            {
                if (!main)
                    stopList.push_back(channel.GetWeakHandle());
            });
        for (SoundChannel& channel : stopList)
            if (channel)
                channel->Stop();
    }
    if (m_PlayingDSP != nullptr)
    {
        SOURCE_CALL(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
        void* userData = nullptr;
        SOURCE_CALL(m_PlayingDSP->getUserData(&userData), "m_PlayingDSP->getUserData((void**)&filter)");
        // Frees the script filter for another Play; while this pointer is set it counts as playing
        // for this source.
        if (AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData))
            filter->m_PlayingSource = nullptr;
        m_PlayingDSP = nullptr;
    }
    // The list empties when the one-shots are unbound, which can be later than their stop. Until
    // then the units stay and the source stays with the manager.
    if (m_OneShots.empty())
    {
        std::vector<FMOD::DSP*> units;
        GetFilterComponents(units, false);
        for (FMOD::DSP* dsp : units)
            SOURCE_CALL(dsp->remove(), "dsp->remove()");
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveAudioSource(this);
    }
}

void AudioSource::Pause()
{
    m_Paused = true;
    UpdatePauseState();
}

void AudioSource::UnPause()
{
    m_Paused = false;
    UpdatePauseState();
}

bool AudioSource::IsPlaying() const
{
    const SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return false;
    bool playing = false;
    if (const_cast<SoundChannelInstance*>(main)->isPlaying(&playing) != FMOD_OK)
        return false;
    if (!m_Paused)
        return true;
    return playing && !main->m_Paused;
}

bool AudioSource::IsPaused() const
{
    const SoundChannelInstance* main = m_Channel.Get();
    return main != nullptr && main->m_Paused;
}

bool AudioSource::AnyChannelPaused() const
{
    bool paused = false;
    ForEachChannel([&](SoundChannelInstance& channel, bool) { paused = paused || channel.m_Paused; });
    return paused;
}

float AudioSource::GetSecPosition() const
{
    // A live channel knows the true position. Without one, the stored start position is turned
    // into seconds: sample 22050 of a 44100 Hz clip gives 0.5.
    if (const SoundChannelInstance* main = m_Channel.Get())
    {
        unsigned int ms = 0;
        main->GetPositionMS(&ms);
        return float(ms) / 1000.0f;
    }
    const AudioClip* clip = m_audioClip;
    if (clip != nullptr && clip->GetFrequency() > 0)
        return float(m_SamplePosition) / float(clip->GetFrequency());
    return 0.0f;
}

namespace
{
// 0..2^32-1, NaN giving 0.
uint32_t ToUnsigned32(double value)
{
    // Written as a negated test so that NaN falls in here with zero and the negatives. Both limits
    // come before the cast, because casting a double outside the target's range is undefined.
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}
} // namespace

// Moves the live channel and also stores the place in samples, where the next Play starts. For a
// 44100 Hz clip 1.5 seconds gives 1500 ms and sample 66150. Without a clip there is no rate to
// convert by and the stored position becomes 0.
void AudioSource::SetSecPosition(float seconds)
{
    if (SoundChannelInstance* main = m_Channel.Get())
        main->SetPositionMS(ToUnsigned32(double(seconds) * 1000.0));
    const AudioClip* clip = m_audioClip;
    m_SamplePosition = clip != nullptr ? ToUnsigned32(double(seconds) * clip->GetFrequency()) : 0;
}

void AudioSource::SetSamplePosition(uint32_t samples)
{
    if (SoundChannelInstance* main = m_Channel.Get())
        main->SetPositionPCM(samples);
    m_SamplePosition = samples;
}

uint32_t AudioSource::GetSamplePosition() const
{
    if (const SoundChannelInstance* main = m_Channel.Get())
    {
        unsigned int samples = 0;
        main->GetPositionPCM(&samples);
        return samples;
    }
    return m_SamplePosition;
}

bool AudioSource::IsPlayingScripting() const
{
    const AudioManager* manager = GetAudioManagerPtr();
    // A source that waits for its scheduled time already counts as playing for scripts.
    return IsPlaying() || (manager != nullptr && manager->IsScheduled(this));
}

void AudioSource::SetOutputAudioMixerGroup(const PPtr<AudioMixerGroup>& group)
{
    // Compares IDs, so neither group needs to be resolved just to find that nothing changed.
    if (OutputAudioMixerGroup.GetInstanceID() == group.GetInstanceID())
        return;
    OutputAudioMixerGroup = group;
    ConfigureFMODGroups();
}

// Sets the clock tick at which the main channel starts or ends. It needs a live channel, so it has
// no effect before Play. The flag is raised so that UpdatePauseState knows which delays to move
// after a pause.
void AudioSource::SetScheduledDelay(FMOD_DELAYTYPE type, double time, bool& flag)
{
    SoundChannelInstance* main = m_Channel.Get();
    AudioManager* manager = GetAudioManagerPtr();
    if (main == nullptr || manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    flag = true;
    int rate = 0;
    manager->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    const uint64_t base = manager->GetAccumulatedPauseTicks();
    const uint64_t ticks = AudioManager::SecondsToTicks(time * rate);
    // The ticks spent in earlier pauses are added, since the kit's clock ran on through them; the
    // sum stops at the largest value and does not wrap. With 4800 paused ticks and 96000 asked
    // for, the target is 100800.
    const uint64_t at = ticks > UINT64_MAX - base ? UINT64_MAX : base + ticks;
    // The kit takes the 64-bit tick as two halves: 4294967301 goes in as high 1 and low 5.
    main->setDelay(type, static_cast<unsigned int>(at >> 32), static_cast<unsigned int>(at));
}

void AudioSource::SetScheduledStartTime(double time)
{
    SetScheduledDelay(FMOD_DELAYTYPE_DSPCLOCK_START, time, m_HasScheduledStartDelay);
}

void AudioSource::SetScheduledEndTime(double time)
{
    SetScheduledDelay(FMOD_DELAYTYPE_DSPCLOCK_END, time, m_HasScheduledEndDelay);
}

// Without a live channel the buffer is left untouched, so the caller must have filled it with
// something sensible. GetSpectrumData behaves the same way.
void AudioSource::GetOutputData(float* samples, int count, int channel)
{
    if (SoundChannelInstance* main = m_Channel.Get())
        if (main->GetFMODChannel() != nullptr)
            main->GetFMODChannel()->getWaveData(samples, count, channel);
}

void AudioSource::GetSpectrumData(float* samples, int count, int channel, FMOD_DSP_FFT_WINDOW window)
{
    if (SoundChannelInstance* main = m_Channel.Get())
        if (main->GetFMODChannel() != nullptr)
            main->GetFMODChannel()->getSpectrum(samples, count, channel, window);
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    // Setting the same clip again leaves it playing. A different one stops everything, one-shots
    // included.
    if (m_audioClip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        return;
    Stop(true);
    m_audioClip = clip;
}

// Combines the source's own pause with the hold asked for by the manager and sends the result to
// the channels. m_PauseStartDSPTime is 0 while there is no hold; otherwise it is the tick at which
// the hold began, taken once.
void AudioSource::UpdatePauseState()
{
    AudioManager* manager = GetAudioManagerPtr();
    const bool hold = manager != nullptr && manager->ShouldSourcePause(m_IgnoreListenerPause);
    if (hold && m_PauseStartDSPTime == 0)
        m_PauseStartDSPTime = manager->GetRealDSPTime();
    else if (!hold && m_PauseStartDSPTime != 0)
    {
        const uint64_t now = manager != nullptr ? manager->GetRealDSPTime() : m_PauseStartDSPTime;
        if (m_HasScheduledStartDelay || m_HasScheduledEndDelay)
            CorrectScheduledTimeAfterUnpause(now - m_PauseStartDSPTime);
        m_PauseStartDSPTime = 0;
    }
    const bool paused = hold || m_Paused;
    ForEachChannel(
        [&](SoundChannelInstance& channel, bool)
        {
            channel.m_Paused = paused;
            channel.UpdatePauseState();
        });
}

void AudioSource::CorrectScheduledTimeAfterUnpause(uint64_t ticks)
{
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return;
    const std::pair<bool, FMOD_DELAYTYPE> delays[] = {{m_HasScheduledStartDelay, FMOD_DELAYTYPE_DSPCLOCK_START},
                                                      {m_HasScheduledEndDelay, FMOD_DELAYTYPE_DSPCLOCK_END}};
    for (const auto& delay : delays)
    {
        if (!delay.first)
            continue;
        unsigned int hi = 0, lo = 0;
        main->getDelay(delay.second, &hi, &lo);
        // Joins the two halves before adding, so that a carry out of the low 32 bits reaches the
        // high half.
        const uint64_t at = ((uint64_t(hi) << 32) | lo) + ticks;
        main->setDelay(delay.second, static_cast<unsigned int>(at >> 32), static_cast<unsigned int>(at));
    }
}

// Mode 0 means not yet decided and is settled at the first update, whichever of the two comes
// first. After that mode 2 works here and mode 1 in FixedUpdate, so a movement is measured in one
// of them and not split over both.
void AudioSource::Update()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == 2)
        DoUpdate();
}

void AudioSource::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == 1)
        DoUpdate();
}

void AudioSource::DoUpdate()
{
    if (!IsActive() || !GetEnabled())
        return;
    // One velocity for every channel of the pass.
    const Vector3f position = CurrentPosition();
    const Vector3f velocity = ComputeVelocity(position);
    for (auto it = m_OneShots.begin(); it != m_OneShots.end();)
    {
        OneShot* shot = it->GetData();
        ++it;
        UpdateParameters(shot->channel, &velocity);
    }
    UpdateParameters(m_Channel, &velocity);
    // Written after the velocity has been worked out from the old value; any earlier and the
    // source would seem to stand still.
    m_LastUpdatePosition = position;
}

Vector3f AudioSource::CurrentPosition() const
{
    if (GetGameObjectPtr() != nullptr)
        if (const Transform* transform = GetGameObject().QueryComponent<Transform>())
            return transform->GetPosition();
    return m_LastUpdatePosition;
}

Vector3f AudioSource::ComputeVelocity(const Vector3f& position) const
{
    // A body of exactly that class on this game object (not an ancestor's)
    // knows its velocity; anything else moves by its position.
    if (GetGameObjectPtr() != nullptr)
        if (Orvik::Component* body = GetGameObject().QueryComponentExactTypeImplementation(CLASS_Rigidbody))
            if (IPhysics* physics = GetIPhysics())
                return physics->GetRigidBodyVelocity(*reinterpret_cast<Rigidbody*>(body));
    const TimeManager* time = GetTimeManagerPtr();
    // Velocity is the movement since the last update times the inverse step: 0.2 units at 0.02
    // seconds gives 0.2 * 50 = 10 units per second. Without a time manager it is zero.
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    return Vector3f((position.x - m_LastUpdatePosition.x) * inverseDelta, (position.y - m_LastUpdatePosition.y) * inverseDelta,
                    (position.z - m_LastUpdatePosition.z) * inverseDelta);
}

namespace
{
// A one-key curve is its key's value; otherwise the curve at t held in its range.
float EvaluateInRange(AnimationCurve& curve, float t)
{
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    const std::pair<float, float> range = curve.GetRange();
    // Holding t inside the keys keeps the curve's behaviour beyond its ends out of play: for keys
    // from 0 to 1, a listener at three times the largest distance reads the value at 1.
    return curve.Evaluate(std::clamp(t, range.first, range.second));
}

// Compares exactly, with no tolerance. A curve holding a NaN never equals itself, so it is copied
// again each time.
bool SameCurve(const AnimationCurve& a, const AnimationCurve& b)
{
    if (a.GetKeyCount() != b.GetKeyCount() || a.GetPreInfinityInternal() != b.GetPreInfinityInternal() ||
        a.GetPostInfinityInternal() != b.GetPostInfinityInternal())
        return false;
    for (int i = 0; i < a.GetKeyCount(); ++i)
    {
        const AnimationCurve::Keyframe& x = a.GetKey(i);
        const AnimationCurve::Keyframe& y = b.GetKey(i);
        if (x.time != y.time || x.value != y.value || x.inSlope != y.inSlope || x.outSlope != y.outSlope)
            return false;
    }
    return true;
}

void CopyCurveIfChanged(AnimationCurve& stored, const AnimationCurve& given)
{
    if (!SameCurve(stored, given))
        stored = given;
}
} // namespace

// Turns a mix into the kit's room level in hundredths of a decibel. A mix of 1 gives 0, 0.1 gives
// log10(0.1) * 2000 = -2000, and 0 or NaN stays at -10000. Above 1 the scale is linear: 1.1 gives
// 1000, and 1.5 would give 5000 but is held to 1000.
int AudioSource::ReverbRoomLevel(float mix)
{
    // In floating point and held to the send's range before it becomes an
    // integer: a curve from data can give any value.
    double level = -10000.0;
    if (mix > 1.0f)
        level = (static_cast<double>(mix) - 1.0) * 10000.0;
    else if (mix > 0.0f)
        level = std::log10(static_cast<double>(mix)) * 2000.0;
    // Very small mixes fall below the range: 0.000001 gives -12000 and is raised to -10000.
    if (!(level >= -10000.0))
        level = -10000.0;
    return static_cast<int>(std::min(level, 1000.0));
}

// Sends position, facing, velocity and the distance curves to one channel; false means that the
// channel is gone. A pass over several channels hands in one velocity and stores the position
// itself afterwards. If this method stored it, the next channel would measure no movement.
bool AudioSource::UpdateParameters(SoundChannel& channel, const Vector3f* passVelocity)
{
    SoundChannelInstance* instance = channel.Get();
    if (instance == nullptr)
        return false;
    bool playing = false;
    if (instance->isPlaying(&playing) == kFMODInvalidHandle)
        return false;
    // One look-up of the transform gives both the position and the facing.
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : m_LastUpdatePosition;
    const Vector3f velocity = passVelocity != nullptr ? *passVelocity : ComputeVelocity(position);
    if (passVelocity == nullptr)
        m_LastUpdatePosition = position;

    const Vector3f forward = transform != nullptr ? transform->TransformVector(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
    FMOD_VECTOR orientation = {forward.x, forward.y, forward.z};
    instance->set3DConeOrientation(&orientation);
    const FMOD_VECTOR p = {position.x, position.y, position.z};
    const FMOD_VECTOR v = {velocity.x, velocity.y, velocity.z};
    instance->set3DAttributes(&p, &v);

    AudioManager* manager = GetAudioManagerPtr();
    const AudioListener* listener = manager != nullptr ? manager->GetAudioListener() : nullptr;
    // With no listener there is no distance, so the curves are skipped and the channel keeps its
    // last values.
    if (listener == nullptr)
        return true;
    const Vector3f to = listener->GetLastPosition();
    const float dx = position.x - to.x, dy = position.y - to.y, dz = position.z - to.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The curves run over the share of the largest distance: 5 units away with MaxDistance 500
    // reads them at 0.01.
    const float t = distance / MaxDistance;

    instance->set3DPanLevel(EvaluateInRange(panLevelCustomCurve, t));

    const float mix = BypassReverbZones ? 0.0f : EvaluateInRange(reverbZoneMixCustomCurve, t);
    FMOD_REVERB_CHANNELPROPERTIES reverb = {};
    // Read first, so that only the room level changes and the other reverb settings go back as
    // they were.
    instance->getReverbProperties(&reverb);
    reverb.Room = ReverbRoomLevel(mix);
    instance->setReverbProperties(&reverb);

    if (static_cast<AudioClip*>(m_audioClip) != nullptr)
        instance->set3DSpread(EvaluateInRange(spreadCustomCurve, t) * 360.0f);

    if (GetGameObjectPtr() != nullptr)
        if (AudioLowPassFilter* lowpass = GetGameObject().QueryComponent<AudioLowPassFilter>())
        {
            AnimationCurve& curve = lowpass->GetCustomLowpassLevelCurve();
            // With fewer than two keys the filter's own cutoff stays in force. Otherwise the curve
            // sets it, from 22000 Hz at 0, through 11005 at 0.5, down to 10 at 1.
            if (curve.GetKeyCount() >= 2)
            {
                lowpass->m_CutoffFrequency = 22000.0f - 21990.0f * EvaluateInRange(curve, t);
                lowpass->Update();
            }
        }
    return true;
}

// Gives the gain from 0 to 1 for a distance. Logarithmic with a minimum of 1 gives 1/4 = 0.25 at
// distance 4; a rolloff scale of 2 makes that distance 2 * 3 + 1 = 7 and the gain 1/7. Linear from
// 1 to 5 gives (5 - 2) / 4 = 0.75 at distance 2.
float AudioSource::CalculateVolumeModifierForDistance(float distance) const
{
    float gain = 1.0f;
    switch (rolloffMode)
    {
    case kRolloffLogarithmic:
        // Only a distance past the minimum is scaled, so only then is the manager asked.
        if (distance > MinDistance)
        {
            const AudioManager* manager = GetAudioManagerPtr();
            const float scale = manager != nullptr ? manager->m_RolloffScale : 1.0f;
            if (scale != 1.0f)
                distance = scale * (distance - MinDistance) + MinDistance;
        }
        gain = MinDistance / std::max(0.000001f, distance);
        break;
    case kRolloffLinear:
        // With equal distances there is nothing to divide by, and the gain stays 1.
        if (MaxDistance - MinDistance > 0.0f)
            gain = (MaxDistance - distance) / (MaxDistance - MinDistance);
        break;
    case kRolloffCustom:
        if (MaxDistance > 0.0f)
            gain = const_cast<AnimationCurve&>(rolloffCustomCurve).Evaluate(distance / MaxDistance);
        break;
    default:
        break;
    }
    // The negated test also turns a NaN from a curve into silence. Inside the minimum distance the
    // logarithmic gain passes 1 and is cut below.
    if (!(gain >= 0.0f))
        return 0.0f;
    return std::min(gain, 1.0f);
}

// Finds the source behind a kit channel and asks it for its gain. Where the chain breaks, for
// example after the source has let go of the channel, the answer is 1, which leaves the volume
// unchanged.
float AudioSource::rolloffCallback(FMOD_CHANNEL* channel, float distance)
{
    static const uint32_t s_InstanceTag = GetSoundChannelInstanceUserDataTag();
    void* userData = nullptr;
    FMOD::Channel* kitChannel = reinterpret_cast<FMOD::Channel*>(channel);
    if (kitChannel == nullptr || kitChannel->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return 1.0f;
    const SoundUserDataGeneric* record = static_cast<const SoundUserDataGeneric*>(userData);
    // The tag tells which kind of object owns the record. It must match before the owner is cast,
    // since the kit's user data carries no type.
    if (record->type != s_InstanceTag || record->owner == nullptr)
        return 1.0f;
    const SoundChannelInstance* instance = static_cast<const SoundChannelInstance*>(record->owner);
    const AudioSource* source = static_cast<const AudioSource*>(instance->m_AudioSource);
    return source != nullptr ? source->CalculateVolumeModifierForDistance(distance) : 1.0f;
}

// Builds a rolloff curve from OpenAL's inverse distance formula with a reference distance of 1.
// With a factor of 1, distance 2 gives 1/2 and distance 4 gives 1/4. At distance 0 the denominator
// is 0, and the fallback of 1 is used.
void AudioSource::CreateOpenALRolloff(float rolloffFactor, float minVolume, float maxVolume)
{
    const float volume = m_Volume;
    auto g = [&](float x)
    {
        const float denominator = (x - 1.0f) * rolloffFactor + 1.0f;
        return denominator > 0.0f ? 1.0f / denominator : 1.0f;
    };
    auto h = [&](float x) { return std::max(minVolume, std::min(maxVolume, volume * g(x))); };
    rolloffCustomCurve.Assign(nullptr, nullptr);
    rolloffCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, h(0.0f)));
    // At most 64 doublings whatever the distance (2^64 * 0.1 passes any float range).
    int steps = 0;
    // Keys stand closer together near the source, where the curve bends most: 0.1, 0.2, 0.4 and so
    // on. For a MaxDistance of 500 the last one is at 409.6, which makes 13 keys, plus one at 0
    // and one at 500.
    for (float x = 0.1f; x < MaxDistance && steps < 64; x *= 2.0f, ++steps)
    {
        const float e = x / 10.0f;
        AnimationCurve::Keyframe key(x, h(x));
        // The slopes are measured on each side over a tenth of x. Where the volume limits cut in,
        // the two sides differ, and the kink is kept.
        key.inSlope = (h(x) - h(x - e)) / e;
        key.outSlope = (h(x + e) - h(x)) / e;
        rolloffCustomCurve.AddKey(key);
    }
    if (MaxDistance > 0.0f && std::isfinite(MaxDistance))
        rolloffCustomCurve.AddKey(AnimationCurve::Keyframe(MaxDistance, h(MaxDistance)));
}

// For a curve with several keys this is the value of the first key only, not of the present
// distance.
float AudioSource::GetPanLevel() const
{
    return panLevelCustomCurve.GetKeyCount() > 0 ? panLevelCustomCurve.GetKey(0).value : 0.0f;
}

void AudioSource::SetPanLevel(float level)
{
    // Replaces the whole curve, so a drawn one is lost. GetPanLevel is read before that, and its
    // value is used again when the new level is not finite.
    SingleKey(panLevelCustomCurve, FiniteSetting(level, 0.0f, 1.0f, GetPanLevel(), 0.0f));
}

float AudioSource::GetSpread() const
{
    return spreadCustomCurve.GetKeyCount() > 0 ? spreadCustomCurve.GetKey(0).value * 360.0f : 0.0f;
}

void AudioSource::SetSpread(float degrees)
{
    // Scripts speak in degrees and the curve holds shares of 360, so the limits apply before the
    // division: 90 is stored as 0.25.
    SingleKey(spreadCustomCurve, FiniteSetting(degrees, 0.0f, 360.0f, GetSpread(), 0.0f) / 360.0f);
}

float AudioSource::GetReverbZoneMix() const
{
    return reverbZoneMixCustomCurve.GetKeyCount() > 0 ? reverbZoneMixCustomCurve.GetKey(0).value : 0.0f;
}

void AudioSource::SetReverbZoneMix(float mix)
{
    SingleKey(reverbZoneMixCustomCurve, FiniteSetting(mix, 0.0f, 1.1f, GetReverbZoneMix(), 1.0f));
}

// Stores the curve but does not change rolloffMode, so it is heard only while that mode is
// kRolloffCustom.
void AudioSource::SetCustomRolloffCurve(const AnimationCurve& curve)
{
    CopyCurveIfChanged(rolloffCustomCurve, curve);
}

void AudioSource::SetCustomPanLevelCurve(const AnimationCurve& curve)
{
    CopyCurveIfChanged(panLevelCustomCurve, curve);
}

void AudioSource::SetCustomSpreadCurve(const AnimationCurve& curve)
{
    CopyCurveIfChanged(spreadCustomCurve, curve);
}

void AudioSource::SetCustomReverbZoneMixCurve(const AnimationCurve& curve)
{
    CopyCurveIfChanged(reverbZoneMixCustomCurve, curve);
}
