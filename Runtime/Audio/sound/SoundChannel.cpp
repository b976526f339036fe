/*
 * Gives a playing sound an object that exists before the kit has a channel for it. Create makes
 * the instance and hands out a weak handle; until SetFMODChannel attaches a kit channel, most
 * setters park their value in m_ParameterBuffer with a changed flag, and the attach replays the
 * flagged ones. Volume, pitch and pause live in members of their own and are pushed again at each
 * attach. Once attached, setters go straight to the kit, and Update retries seeks the kit was not
 * ready for. When the kit reports the end of the channel, FMODChannelCallback deletes the
 * instance, and handles still held then reach the shared Null instance.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Utilities/LogAssert.h"

#define CHANNEL_CHECK(call) SOUND_CHECK(call)

namespace
{
// What a setter answers: the kit's result, logged when it failed.
FMOD_RESULT Checked(FMOD_RESULT result, const char* file, int line, const char* call)
{
    CheckSoundResult(result, file, line, call);
    return result;
}
// The form of the check that yields the result, so a setter can log a failure and return it in one
// statement. CHANNEL_CHECK serves where the result is dropped.
#define CHANNEL_CALL(call) Checked((call), __FILE__, __LINE__, #call)
} // namespace

// Replays onto a newly attached channel what the setters stored while there was none. Each flag is
// cleared before its call, so a value the kit refuses here is reported but not kept for another
// try.
void SoundChannelInstance::ParameterBuffer::Apply(FMOD::Channel* channel)
{
    // A quick way out when nothing was buffered. Code that raises a changed flag must raise
    // pending too, or the value is never looked at here.
    if (!pending)
        return;
    pending = false;
    if (muteChanged)
    {
        muteChanged = false;
        CHANNEL_CHECK(channel->setMute(mute));
    }
    if (callbackChanged)
    {
        callbackChanged = false;
        CHANNEL_CHECK(channel->setCallback(callback));
    }
    if (loopChanged)
    {
        loopChanged = false;
        channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    }
    if (position_pcmChanged)
    {
        position_pcmChanged = false;
        CHANNEL_CHECK(channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM));
    }
    // Runs after the PCM seek, so when both positions are buffered the one in milliseconds decides
    // where the channel ends up.
    if (position_msChanged)
    {
        position_msChanged = false;
        CHANNEL_CHECK(channel->setPosition(position_ms, FMOD_TIMEUNIT_MS));
    }
    if (groupChanged)
    {
        groupChanged = false;
        CHANNEL_CHECK(channel->setChannelGroup(group));
    }
    if (priorityChanged)
    {
        priorityChanged = false;
        CHANNEL_CHECK(channel->setPriority(priority));
    }
    if (reverbpropertiesChanged)
    {
        reverbpropertiesChanged = false;
        CHANNEL_CHECK(channel->setReverbProperties(&reverbproperties));
    }
    const FMOD_DELAYTYPE delayTypes[] = {FMOD_DELAYTYPE_DSPCLOCK_START, FMOD_DELAYTYPE_DSPCLOCK_END, FMOD_DELAYTYPE_DSPCLOCK_PAUSE};
    for (FMOD_DELAYTYPE type : delayTypes)
    {
        // The flag of the high word stands for the pair: the two words are halves of one 64-bit
        // DSP clock value and must travel in one call. For example hi 1 and lo 0 mean clock
        // 4294967296.
        if (!delayhiChanged[type])
            continue;
        delayhiChanged[type] = false;
        delayloChanged[type] = false;
        CHANNEL_CHECK(channel->setDelay(type, delayhi[type], delaylo[type]));
    }
    if (panChanged)
    {
        panChanged = false;
        CHANNEL_CHECK(channel->setPan(pan));
    }
    if (posChanged)
    {
        posChanged = false;
        velChanged = false;
        // The kit takes both vectors in one call. A position buffered without a velocity goes out
        // with the velocity the buffer holds, which is zero unless one was set earlier.
        CHANNEL_CHECK(channel->set3DAttributes(&pos, &vel));
    }
    if (orientationChanged)
    {
        orientationChanged = false;
        CHANNEL_CHECK(channel->set3DConeOrientation(&orientation));
    }
    // The three cone values share one kit call and set3DConeSettings marks them together, so
    // testing the first flag is enough and all three are cleared at once.
    if (insideconeangleChanged)
    {
        insideconeangleChanged = outsideconeangleChanged = outsidevolumeChanged = false;
        CHANNEL_CHECK(channel->set3DConeSettings(insideconeangle, outsideconeangle, outsidevolume));
    }
    if (dopplerlevelChanged)
    {
        dopplerlevelChanged = false;
        CHANNEL_CHECK(channel->set3DDopplerLevel(dopplerlevel));
    }
    if (minmaxDistChanged)
    {
        minmaxDistChanged = false;
        CHANNEL_CHECK(channel->set3DMinMaxDistance(minDist, maxDist));
    }
    if (panlevelChanged)
    {
        panlevelChanged = false;
        CHANNEL_CHECK(channel->set3DPanLevel(panlevel));
    }
    if (spreadChanged)
    {
        spreadChanged = false;
        CHANNEL_CHECK(channel->set3DSpread(spread));
    }
}

// The caller gets only a weak handle and does not own the instance, which lives until it is
// deleted, for example by FMODChannelCallback when its channel ends.
SoundChannel SoundChannelInstance::Create(SoundHandle handle, bool paused)
{
    SoundChannelInstance* instance = ORVIK_NEW(SoundChannelInstance, kMemAudio)(handle, paused);
    return instance->GetWeakHandle();
}

SoundChannelInstance::SoundChannelInstance(SoundHandle handle, bool paused)
    : m_SoundHandle(handle), m_InstanceNode(this), m_WaitingNode(this), m_ManagerNode(this), m_Paused(paused)
{
    // Zeroes every value and flag, so Apply does nothing until a setter has run. The buffer must
    // stay plain data: a member with a constructor of its own would be overwritten here.
    std::memset(static_cast<void*>(&m_ParameterBuffer), 0, sizeof(m_ParameterBuffer));
    // This block sits inside the instance and the kit channel keeps its address, so the instance
    // must not move while attached. The type tag lets the callback tell this user data from other
    // kinds.
    m_UserData.type = GetSoundChannelInstanceUserDataTag();
    m_UserData.owner = this;
    m_UserData.typeName = GetSoundChannelInstanceUserDataString();
    // Weak handles go through this shared block, which outlives the instance as long as handles
    // need it; the destructor detaches it.
    m_WeakData = ORVIK_NEW(WeakPtr<SoundChannelInstance>::SharedData, kMemAudio)(this, kMemAudio);
    if (SoundManager* manager = GetSoundManagerPtr())
        manager->m_ChannelInstances.push_back(m_ManagerNode);
}

// Builds the Null instance: no weak data, no owner in its user data and no place in the manager's
// list, so it never shows up among the real channels.
SoundChannelInstance::SoundChannelInstance(NullTag) : m_InstanceNode(this), m_WaitingNode(this), m_ManagerNode(this), m_Paused(true)
{
    std::memset(static_cast<void*>(&m_ParameterBuffer), 0, sizeof(m_ParameterBuffer));
    m_UserData = {};
    m_WeakData = nullptr;
}

SoundChannelInstance& SoundChannelInstance::Null()
{
    static SoundChannelInstance null{NullTag()};
    return null;
}

// Lets callers use a handle without testing it first. A call through a dead handle lands on the
// Null instance, where the IsNull checks turn it into kFMODInvalidHandle instead of a null
// dereference.
template <> SoundChannelInstance* WeakPtr<SoundChannelInstance>::operator->() const
{
    SoundChannelInstance* instance = Get();
    return instance != nullptr ? instance : &SoundChannelInstance::Null();
}

SoundChannelInstance::~SoundChannelInstance()
{
    // Its source forgets it first.
    if (m_AudioSource != nullptr && m_WeakData != nullptr)
        static_cast<AudioSource*>(m_AudioSource)->UnbindFromChannelInstance(GetWeakHandle());
    // The nodes are members of this object, so they have to leave their lists before its memory
    // goes.
    m_InstanceNode.RemoveFromList();
    m_WaitingNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    // The kit channel may outlive this object and still holds the address of m_UserData. With the
    // pointer cleared, a later callback finds no owner and returns. When the deletion comes from
    // the callback, m_FMODChannel is already null and the kit is not touched.
    if (m_FMODChannel != nullptr)
        m_FMODChannel->setUserData(nullptr);
    // Detached only after the source was unbound above, because that step still needs a handle
    // made from m_WeakData.
    WeakPtr<SoundChannelInstance>::SharedData* data = m_WeakData;
    m_WeakData = nullptr;
    if (data != nullptr)
        data->Detach();
    m_SoundHandle.Release();
}

// Ties the instance to a kit channel, or with null just forgets the current one without stopping
// it or clearing its user data.
void SoundChannelInstance::SetFMODChannel(FMOD::Channel* channel)
{
    AUDIO_MAINTHREAD_CHECK("void SoundChannelInstance::SetFMODChannel(FMOD::Channel *)");
    if (IsNull())
        return;
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    // The user data goes in before the callback, so the callback can find its owner from the first
    // time it is called.
    CHANNEL_CHECK(channel->setUserData(&m_UserData));
    CHANNEL_CHECK(channel->setCallback(&SoundChannelInstance::FMODChannelCallback));
    // Must come before the buffered parameters are applied, because UpdatePitch multiplies by this
    // frequency and would otherwise use the value from before this attach.
    CHANNEL_CHECK(channel->getFrequency(&m_BaseFrequency));
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    if (m_FMODChannel == nullptr)
        return;
    m_ParameterBuffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    // The pause state comes last: a channel handed over paused starts to sound only once its
    // position, group, volume and pitch are in place.
    UpdatePauseState();
}

void SoundChannelInstance::UpdateVolume()
{
    if (m_FMODChannel == nullptr)
        return;
    // The scale counts only for one-shots: volume 0.5 with scale 0.4 plays at 0.2, while without
    // the kOneShot flag it plays at 0.5.
    const float volume = (m_Flags & kOneShot) != 0 ? m_Volume * m_OneShotVolumeScale : m_Volume;
    CHANNEL_CHECK(m_FMODChannel->setVolume(volume));
}

void SoundChannelInstance::UpdatePitch()
{
    if (m_FMODChannel != nullptr)
        CHANNEL_CHECK(m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency));
}

void SoundChannelInstance::UpdatePauseState()
{
    if (m_FMODChannel != nullptr)
        CHANNEL_CHECK(m_FMODChannel->setPaused(m_Paused));
}

// The member keeps the volume whether or not a channel is attached, so it needs no changed flag.
// The answer is FMOD_OK even when the kit refuses the value; that failure is only reported by
// UpdateVolume. setPitch and setPaused work the same way.
FMOD_RESULT SoundChannelInstance::setVolume(float volume)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_Volume = volume;
    UpdateVolume();
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::setPitch(float pitch)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_Pitch = pitch;
    UpdatePitch();
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::setPaused(bool paused)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_Paused = paused;
    UpdatePauseState();
    return FMOD_OK;
}

void SoundChannelInstance::Stop()
{
    AUDIO_MAINTHREAD_CHECK("void SoundChannelInstance::Stop()");
    // A waiting instance may have no kit channel to stop, so the request is kept as a flag.
    if (IsWaiting())
        m_StoppedWhileWaiting = true;
    // Keep this the last step. If the kit reports the end from within stop(), FMODChannelCallback
    // deletes this instance, and touching a member afterwards would use freed memory.
    if (m_FMODChannel != nullptr)
        CHANNEL_CHECK(m_FMODChannel->stop());
}

void SoundChannelInstance::Update()
{
    if (m_FMODChannel == nullptr)
        return;
    ParameterBuffer& b = m_ParameterBuffer;
    // The flag drops only when the kit accepts the seek; any other answer leaves it up for the
    // next call, without a report. With a channel attached, the flag is up only after SetPosition
    // was told the kit is not ready.
    if (b.position_pcmChanged && m_FMODChannel->setPosition(b.position_pcm, FMOD_TIMEUNIT_PCM) == FMOD_OK)
        b.position_pcmChanged = false;
    if (b.position_msChanged && m_FMODChannel->setPosition(b.position_ms, FMOD_TIMEUNIT_MS) == FMOD_OK)
        b.position_msChanged = false;
}

// Each setter stores the value; without a kit channel it marks it for the
// attach, with one it is sent at once.
#define BUFFERED_SETTER(flag, call)                                                                                                        \
    if (m_FMODChannel == nullptr)                                                                                                          \
    {                                                                                                                                      \
        m_ParameterBuffer.flag = true;                                                                                                     \
        m_ParameterBuffer.pending = true;                                                                                                  \
        return FMOD_OK;                                                                                                                    \
    }                                                                                                                                      \
    m_ParameterBuffer.flag = false;                                                                                                        \
    return CHANNEL_CALL(m_FMODChannel->call)

FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    if (IsNull())
        return kFMODInvalidHandle;
    // A null vector leaves the stored one as it was, so position and velocity can be updated
    // separately.
    if (pos != nullptr)
    {
        m_ParameterBuffer.pos = *pos;
        if (m_FMODChannel == nullptr)
            m_ParameterBuffer.posChanged = true;
    }
    if (vel != nullptr)
    {
        m_ParameterBuffer.vel = *vel;
        if (m_FMODChannel == nullptr)
            m_ParameterBuffer.velChanged = true;
    }
    if (m_FMODChannel == nullptr)
    {
        m_ParameterBuffer.pending = true;
        return FMOD_OK;
    }
    m_ParameterBuffer.posChanged = m_ParameterBuffer.velChanged = false;
    // Once attached, the caller's own pointers go to the kit, nulls included, not the copies in
    // the buffer.
    return CHANNEL_CALL(m_FMODChannel->set3DAttributes(pos, vel));
}

FMOD_RESULT SoundChannelInstance::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    if (IsNull())
        return kFMODInvalidHandle;
    if (orientation != nullptr)
        m_ParameterBuffer.orientation = *orientation;
    // The macro returns on both of its paths, so it has to be the last statement of a setter, and
    // the value must be stored before it.
    BUFFERED_SETTER(orientationChanged, set3DConeOrientation(orientation));
}

FMOD_RESULT SoundChannelInstance::set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_ParameterBuffer.insideconeangle = insideconeangle;
    m_ParameterBuffer.outsideconeangle = outsideconeangle;
    m_ParameterBuffer.outsidevolume = outsidevolume;
    // The macro handles a single flag, so the other two are set here by the same rule: up without
    // a channel, down with one.
    m_ParameterBuffer.outsideconeangleChanged = m_ParameterBuffer.outsidevolumeChanged = m_FMODChannel == nullptr;
    BUFFERED_SETTER(insideconeangleChanged, set3DConeSettings(insideconeangle, outsideconeangle, outsidevolume));
}

FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float level)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_ParameterBuffer.dopplerlevel = level;
    BUFFERED_SETTER(dopplerlevelChanged, set3DDopplerLevel(level));
}

FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float minDist, float maxDist)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_ParameterBuffer.minDist = minDist;
    m_ParameterBuffer.maxDist = maxDist;
    BUFFERED_SETTER(minmaxDistChanged, set3DMinMaxDistance(minDist, maxDist));
}

FMOD_RESULT SoundChannelInstance::set3DPanLevel(float level)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_ParameterBuffer.panlevel = level;
    // Only the value sent at once is limited to 0 to 1, so 1.5 reaches an attached channel as 1.
    BUFFERED_SETTER(panlevelChanged, set3DPanLevel(std::clamp(level, 0.0f, 1.0f)));
}

FMOD_RESULT SoundChannelInstance::set3DSpread(float spread)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_ParameterBuffer.spread = spread;
    BUFFERED_SETTER(spreadChanged, set3DSpread(spread));
}

FMOD_RESULT SoundChannelInstance::setCallback(FMOD_CHANNEL_CALLBACK callback)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_ParameterBuffer.callback = callback;
    BUFFERED_SETTER(callbackChanged, setCallback(callback));
}

FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_ParameterBuffer.group = group;
    BUFFERED_SETTER(groupChanged, setChannelGroup(group));
}

FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE type, unsigned int hi, unsigned int lo)
{
    if (IsNull())
        return kFMODInvalidHandle;
    // The type is used as an array index below, so it has to be checked before anything is stored.
    if (type < 0 || type > 3)
        return kFMODInvalidParameter;
    m_ParameterBuffer.delayhi[type] = hi;
    m_ParameterBuffer.delaylo[type] = lo;
    // Set by hand because the macro only looks after the flag of the high word.
    m_ParameterBuffer.delayloChanged[type] = m_FMODChannel == nullptr;
    BUFFERED_SETTER(delayhiChanged[type], setDelay(type, hi, lo));
}

FMOD_RESULT SoundChannelInstance::setMute(bool mute)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_ParameterBuffer.mute = mute;
    BUFFERED_SETTER(muteChanged, setMute(mute));
}

FMOD_RESULT SoundChannelInstance::setPan(float pan)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_ParameterBuffer.pan = pan;
    BUFFERED_SETTER(panChanged, setPan(pan));
}

FMOD_RESULT SoundChannelInstance::setPriority(int priority)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_ParameterBuffer.priority = priority;
    BUFFERED_SETTER(priorityChanged, setPriority(priority));
}

FMOD_RESULT SoundChannelInstance::setReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    if (IsNull())
        return kFMODInvalidHandle;
    // With null the stored properties stay unchanged; an attached channel still gets the null
    // itself.
    if (properties != nullptr)
        m_ParameterBuffer.reverbproperties = *properties;
    BUFFERED_SETTER(reverbpropertiesChanged, setReverbProperties(properties));
}

FMOD_RESULT SoundChannelInstance::SetLoop(bool loop)
{
    if (IsNull())
        return kFMODInvalidHandle;
    m_ParameterBuffer.loop = loop;
    BUFFERED_SETTER(loopChanged, setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF));
}

// Shared by the PCM and millisecond setters. The two references pick which stored position and
// flag to work on, and must refer to members of m_ParameterBuffer for Apply and Update to see
// them.
FMOD_RESULT SoundChannelInstance::SetPosition(unsigned int position, FMOD_TIMEUNIT unit, unsigned int& stored, bool& changed)
{
    stored = position;
    if (m_FMODChannel == nullptr)
    {
        changed = true;
        m_ParameterBuffer.pending = true;
        return FMOD_OK;
    }
    changed = false;
    const FMOD_RESULT result = m_FMODChannel->setPosition(position, unit);
    // Not ready is an expected answer, for instance while a stream is still opening or seeking, so
    // it is not reported as an error.
    if (result == kFMODNotReady)
    {
        // Retried by Update every frame until the kit takes it.
        changed = true;
        // Raised along with the flag because Apply returns early without it; Update looks at the
        // flag alone.
        m_ParameterBuffer.pending = true;
    }
    else
        CheckSoundResult(result, __FILE__, __LINE__, "m_FMODChannel->setPosition(position, unit)");
    // Callers are told FMOD_OK whatever the kit answered: a seek put off counts as accepted, and
    // other failures go to CheckSoundResult only.
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int position)
{
    if (IsNull())
        return kFMODInvalidHandle;
    return SetPosition(position, FMOD_TIMEUNIT_PCM, m_ParameterBuffer.position_pcm, m_ParameterBuffer.position_pcmChanged);
}

FMOD_RESULT SoundChannelInstance::SetPositionMS(unsigned int position)
{
    if (IsNull())
        return kFMODInvalidHandle;
    return SetPosition(position, FMOD_TIMEUNIT_MS, m_ParameterBuffer.position_ms, m_ParameterBuffer.position_msChanged);
}

// Answers from the buffer even when a channel is attached, so it gives the words last passed to
// setDelay, or zeros if there were none. Either output may be null.
FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE type, unsigned int* hi, unsigned int* lo) const
{
    if (IsNull())
        return kFMODInvalidHandle;
    if (type < 0 || type > 3)
        return kFMODInvalidParameter;
    if (hi != nullptr)
        *hi = m_ParameterBuffer.delayhi[type];
    if (lo != nullptr)
        *lo = m_ParameterBuffer.delaylo[type];
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::isPlaying(bool* playing) const
{
    if (IsNull())
        return kFMODInvalidHandle;
    // An instance without a kit channel counts as not playing, even if it is waiting to start.
    if (m_FMODChannel == nullptr)
    {
        *playing = false;
        return FMOD_OK;
    }
    return m_FMODChannel->isPlaying(playing);
}

FMOD_RESULT SoundChannelInstance::GetPositionPCM(unsigned int* position) const
{
    if (IsNull())
        return kFMODInvalidHandle;
    // Before the attach this is the last PCM position asked for. The two units are stored apart
    // and not converted: after SetPositionMS(500) alone, GetPositionPCM gives 0 and GetPositionMS
    // gives 500.
    if (m_FMODChannel == nullptr)
    {
        *position = m_ParameterBuffer.position_pcm;
        return FMOD_OK;
    }
    return m_FMODChannel->getPosition(position, FMOD_TIMEUNIT_PCM);
}

FMOD_RESULT SoundChannelInstance::GetPositionMS(unsigned int* position) const
{
    if (IsNull())
        return kFMODInvalidHandle;
    if (m_FMODChannel == nullptr)
    {
        *position = m_ParameterBuffer.position_ms;
        return FMOD_OK;
    }
    return m_FMODChannel->getPosition(position, FMOD_TIMEUNIT_MS);
}

FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties) const
{
    if (IsNull())
        return kFMODInvalidHandle;
    *properties = m_ParameterBuffer.reverbproperties;
    // The stored copy is the whole answer without a channel; with one, the kit is asked and can
    // write over it.
    return m_FMODChannel != nullptr ? m_FMODChannel->getReverbProperties(properties) : FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::getCurrentSound(FMOD::Sound** sound) const
{
    if (IsNull())
        return kFMODInvalidHandle;
    // There is no buffered sound to fall back on, so unlike the other getters this one fails
    // before the attach and leaves the output untouched.
    if (m_FMODChannel == nullptr)
        return kFMODInvalidHandle;
    return m_FMODChannel->getCurrentSound(sound);
}

// Ends the life of an instance together with its kit channel. Other callback types, and channels
// whose user data is missing or belongs to something else, are passed over with FMOD_OK.
FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    AUDIO_MAINTHREAD_CHECK(
        "static FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL *, FMOD_CHANNEL_CALLBACKTYPE, void *, void *)");
    FMOD::Channel* kitChannel = reinterpret_cast<FMOD::Channel*>(channel);
    void* data = nullptr;
    CHANNEL_CHECK(kitChannel->getUserData(&data));
    const SoundUserDataGeneric* userData = static_cast<const SoundUserDataGeneric*>(data);
    if (userData == nullptr || userData->type != GetSoundChannelInstanceUserDataTag() || userData->owner == nullptr ||
        type != kFMODChannelCallbackEnd)
        return FMOD_OK;
    // Cut the link from channel to instance first, since the user data lies inside the object
    // about to be deleted.
    CHANNEL_CHECK(kitChannel->setUserData(nullptr));
    SoundChannelInstance* owner = static_cast<SoundChannelInstance*>(userData->owner);
    // Cleared so that the destructor does not call into a channel that has ended. After the delete
    // neither owner nor userData may be read, as both point into freed memory.
    owner->m_FMODChannel = nullptr;
    ORVIK_DELETE(owner, kMemAudio);
    return FMOD_OK;
}
