// Channels: one playing sound or unit with its settings. A setter refuses a
// value that is not finite (kFMODInvalidParameter) and keeps the old one.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "External/FMOD/FMODKitInternal.h"

using namespace FMODKit;

namespace
{
// Limit on the size of a frequency in setFrequency; the sign is free.
constexpr double kMaxFrequency = 1.0e7;

// Test hook: how many more stream seeks answer "not ready".
std::atomic<int> s_StreamSeeksNotReady{0};

// The channel behind a handle with its system locked; a handle whose channel
// is free again (its end was delivered, or the system closed) is not valid.
class LockedChannel
{
public:
    explicit LockedChannel(const FMOD::Channel* handle) : m_System(SystemOfHandle(handle))
    {
        if (!m_System)
            return;
        // The lookup must come after the lock, or the channel could be given a new life between
        // being found and being used.
        m_System->m_Lock.Lock();
        m_Channel = FindChannel(m_System, handle);
    }
    ~LockedChannel()
    {
        // Depends on the system, not the channel: the lock is also held when the handle turned out
        // not to be valid.
        if (m_System)
            m_System->m_Lock.Unlock();
    }
    // A copy would unlock the same system a second time.
    LockedChannel(const LockedChannel&) = delete;
    LockedChannel& operator=(const LockedChannel&) = delete;

    bool Valid() const { return m_Channel != nullptr; }
    // Null unless Valid() is true, so callers test that first.
    ChannelImpl* operator->() const { return m_Channel; }
    ChannelImpl* Get() const { return m_Channel; }

private:
    SystemImpl* m_System;
    ChannelImpl* m_Channel = nullptr;
};

// The bits of a handle: the channel object's index + 1 (never 0), the
// system's slot, and the low bits of the life's serial.
constexpr int kSlotShift = 16;
// Bits 0 to 15 hold the index + 1, bits 16 to 23 the slot and bits 24 to 63 the serial. The eight
// slot bits are why there are 256 slots; changing one of these constants means changing the
// others.
constexpr int kSerialShift = 24;
constexpr unsigned kSystemSlots = 256;
constexpr uint64_t kSerialMask = (uint64_t(1) << (64 - kSerialShift)) - 1;
static_assert(kMaxChannelObjects < (1u << kSlotShift), "a handle holds every index");

// Read without a lock, because a handle must lead to its system before that system's lock can be
// taken.
std::atomic<SystemImpl*> s_SystemSlots[kSystemSlots];
// Shared by all systems, so two lives do not get the same serial even in different systems.
std::atomic<uint64_t> s_NextSerial{0};

uint64_t JoinWords(unsigned hi, unsigned lo)
{
    // The cast must come before the shift, as shifting a 32-bit value by 32 is undefined. hi 1 and
    // lo 5 give 4294967301.
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

const char* Text(bool value)
{
    return value ? "true" : "false";
}
} // namespace

// Claims the first empty slot atomically, so two systems registering at once cannot get the same
// one. The result is false when all 256 are taken.
bool FMODKit::RegisterSystem(SystemImpl* system)
{
    for (unsigned slot = 0; slot < kSystemSlots; ++slot)
    {
        // Set again on each turn, since a failed exchange overwrites it with the system it found.
        SystemImpl* expected = nullptr;
        if (s_SystemSlots[slot].compare_exchange_strong(expected, system))
        {
            system->m_Slot = slot;
            return true;
        }
    }
    return false;
}

// Clears the slot only if it still holds this system, so another system's entry is left alone.
// From then on, handles into the slot find no system.
void FMODKit::UnregisterSystem(SystemImpl* system)
{
    SystemImpl* expected = system;
    s_SystemSlots[system->m_Slot].compare_exchange_strong(expected, nullptr);
}

uint64_t FMODKit::NextChannelSerial()
{
    // fetch_add gives the old value, so the first serial is 1. Relaxed order is enough, since only
    // uniqueness matters.
    return s_NextSerial.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Packs the numbers into a pointer that points at nothing and must never be dereferenced. Index 4,
// slot 1 and serial 3 give 0x3010005.
FMOD::Channel* FMODKit::ChannelHandle(const ChannelImpl* channel)
{
    uint64_t bits = ((channel->m_Serial & kSerialMask) << kSerialShift) | (uint64_t(channel->m_System->m_Slot) << kSlotShift) |
                    (uint64_t(channel->m_Index) + 1);
    return reinterpret_cast<FMOD::Channel*>(static_cast<uintptr_t>(bits));
}

// Works from the bits alone, without a lock. Null is the answer for a null handle and for a slot
// with no system in it.
SystemImpl* FMODKit::SystemOfHandle(const FMOD::Channel* handle)
{
    uint64_t bits = reinterpret_cast<uintptr_t>(handle);
    if ((bits & 0xFFFF) == 0)
        return nullptr;
    return s_SystemSlots[(bits >> kSlotShift) & (kSystemSlots - 1)].load();
}

// The caller holds the system's lock, as LockedChannel does, because m_InUse and m_Serial change
// when a channel is reused.
ChannelImpl* FMODKit::FindChannel(SystemImpl* system, const FMOD::Channel* handle)
{
    uint64_t bits = reinterpret_cast<uintptr_t>(handle);
    // If the low bits are 0 this wraps to the largest size_t, which the size check then refuses.
    size_t index = static_cast<size_t>(bits & 0xFFFF) - 1;
    if (index >= system->m_ChannelObjects.size())
        return nullptr;
    ChannelImpl* channel = system->m_ChannelObjects[index];
    // The serial tells lives of the same object apart: once Reset has given it a new one, handles
    // from the earlier life no longer match.
    if (!channel->m_InUse || (channel->m_Serial & kSerialMask) != (bits >> kSerialShift))
        return nullptr;
    return channel;
}

ChannelImpl::ChannelImpl(SystemImpl* system) : m_System(system) {}

// The channel owns its history and pull state; the sound, unit and group are only pointed to.
ChannelImpl::~ChannelImpl()
{
    Delete(m_History);
    Delete(m_Pull);
}

// Begins a new life with default settings, or frees the channel when both sound and unit are null.
// It stores the group but does not touch any group's m_Channels, so keeping those lists right is
// up to the caller.
void ChannelImpl::Reset(SoundImpl* sound, UnitImpl* unit, GroupImpl* group)
{
    Delete(m_Pull);
    m_Pull = nullptr;
    m_Ended = false;
    m_Sound = sound;
    m_SourceUnit = unit;
    m_Group = group;
    m_UserData = nullptr;
    m_Callback = nullptr;
    // A sound brings its own mode and frequency; a unit runs unlooped at the system's rate.
    m_Mode = sound ? sound->m_Mode : (FMOD_LOOP_OFF | kFMODModeSoftware);
    m_Frequency = sound ? sound->m_Frequency : static_cast<float>(m_System->Rate());
    m_Volume = 1.0f;
    m_Pan = 0.0f;
    m_Priority = 128;
    // Starting paused leaves time to make settings before anything is heard, and lets setPaused
    // work out the 3D levels first.
    m_Paused = true;
    m_Mute = false;
    m_Position = 0.0;
    m_Backwards = false;
    for (int i = 0; i < 4; ++i)
    {
        m_DelayHi[i] = 0;
        m_DelayLo[i] = 0;
        m_DelaySet[i] = false;
    }
    m_Reverb = FMOD_REVERB_CHANNELPROPERTIES{0, 0, 0, nullptr};
    m_Pos = FMOD_VECTOR{0.0f, 0.0f, 0.0f};
    m_Vel = FMOD_VECTOR{0.0f, 0.0f, 0.0f};
    m_ConeOrientation = FMOD_VECTOR{0.0f, 0.0f, 1.0f};
    m_ConeInside = 360.0f;
    m_ConeOutside = 360.0f;
    m_ConeOutsideVolume = 1.0f;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 10000.0f;
    m_PanLevel = 1.0f;
    m_Spread = 0.0f;
    m_3DReady = false;
    m_3DGain = 1.0f;
    m_3DPan = 0.0f;
    m_Doppler = 1.0f;
    m_Virtual = false;
    m_HasMixed = false;
    m_Audibility = 0.0f;
    // Every Reset takes a new serial, even one that frees the channel, so all handles given out
    // before stop being valid.
    m_Serial = NextChannelSerial();
    m_InUse = sound || unit;
    // Dropped so that wave data and spectrum of the new life cannot show samples of the last one;
    // the next request makes a new history.
    Delete(m_History);
    m_History = nullptr;
}

// Bidirectional is tested first and so wins if a sound's mode carries both loop bits. With neither
// bit the channel does not loop.
LoopMode ChannelImpl::Loop() const
{
    if (m_Mode & kFMODModeLoopBidirectional)
        return LoopMode::Bidirectional;
    if (m_Mode & FMOD_LOOP_NORMAL)
        return LoopMode::Normal;
    return LoopMode::Off;
}

// A channel that plays a unit has no length, which is reported as 0.
unsigned ChannelImpl::LengthFrames() const
{
    return m_Sound ? m_Sound->m_Frames : 0;
}

// Here and in the other methods, this is a packed handle and not an object, so state is reached
// only through LockedChannel. Setters log before they test the handle, so calls on ended channels
// show up in the log too.
FMOD_RESULT FMOD::Channel::setUserData(void* userdata)
{
    LockedChannel channel(this);
    LogCall(this, "setUserData", "%p", userdata);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    channel->m_UserData = userdata;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getUserData(void** userdata)
{
    LockedChannel channel(this);
    // The output pointer is checked before the handle, and the value is cleared before the handle
    // is tested, so a caller with an old handle reads null.
    if (!userdata)
        return kFMODInvalidParameter;
    *userdata = nullptr;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    *userdata = channel->m_UserData;
    return FMOD_OK;
}

// Null takes the callback away again.
FMOD_RESULT FMOD::Channel::setCallback(FMOD_CHANNEL_CALLBACK callback)
{
    LockedChannel channel(this);
    LogCall(this, "setCallback", "%s", callback ? "set" : "none");
    if (!channel.Valid())
        return kFMODInvalidHandle;
    channel->m_Callback = callback;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setFrequency(float frequency)
{
    LockedChannel channel(this);
    LogCall(this, "setFrequency", "%g", frequency);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    // Negative frequencies are accepted and stored with their sign, down to -kMaxFrequency.
    if (!IsFinite(frequency) || std::fabs(frequency) > kMaxFrequency)
        return kFMODInvalidParameter;
    channel->m_Frequency = frequency;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getFrequency(float* frequency)
{
    LockedChannel channel(this);
    if (!frequency)
        return kFMODInvalidParameter;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    *frequency = channel->m_Frequency;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setVolume(float volume)
{
    LockedChannel channel(this);
    LogCall(this, "setVolume", "%g", volume);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    if (!IsFinite(volume))
        return kFMODInvalidParameter;
    // Negative volumes become 0, but there is no upper limit: -0.5 is stored as 0 and 3 stays 3.
    channel->m_Volume = std::max(0.0f, volume);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getVolume(float* volume)
{
    LockedChannel channel(this);
    if (!volume)
        return kFMODInvalidParameter;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    *volume = channel->m_Volume;
    return FMOD_OK;
}

// Resuming a 3D channel for the first time takes two separate locks with Compute3D between them;
// every other case is done under the first lock.
FMOD_RESULT FMOD::Channel::setPaused(bool paused)
{
    SystemImpl* system;
    bool needs3D;
    {
        LockedChannel channel(this);
        LogCall(this, "setPaused", "%s", Text(paused));
        if (!channel.Valid())
            return kFMODInvalidHandle;
        // Kept for the Compute3D call, which comes after the lock has been given up.
        system = channel->m_System;
        // A 3D channel heard for the first time gets its levels before its
        // first block (the rolloff callback runs without the lock).
        needs3D = !paused && channel->m_Paused && channel->Is3D() && !channel->m_3DReady && !channel->m_Ended;
        if (!needs3D)
        {
            channel->m_Paused = paused;
            return FMOD_OK;
        }
    }
    // Takes the handle rather than the channel object, since the object may change lives while no
    // lock is held.
    system->Compute3D(this);
    // The channel has to be looked up again: it may have been freed or reused in between, and then
    // the serial no longer matches and the new life is not unpaused by mistake.
    LockedChannel channel(this);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    channel->m_Paused = paused;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getPaused(bool* paused)
{
    LockedChannel channel(this);
    if (!paused)
        return kFMODInvalidParameter;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    *paused = channel->m_Paused;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::stop()
{
    LockedChannel channel(this);
    LogCall(this, "stop", "%s", "");
    if (!channel.Valid())
        return kFMODInvalidHandle;
    // Only marks the end. The channel stays in use and its handle valid until it is freed, and
    // until then isPlaying answers false with FMOD_OK.
    channel->m_Ended = true;
    return FMOD_OK;
}

// A paused channel counts as playing, since only m_Ended is looked at. For a handle that is not
// valid the value is false as well as the error being returned.
FMOD_RESULT FMOD::Channel::isPlaying(bool* isplaying)
{
    LockedChannel channel(this);
    if (!isplaying)
        return kFMODInvalidParameter;
    *isplaying = false;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    *isplaying = !channel->m_Ended;
    return FMOD_OK;
}

// For a channel that plays a unit the sound is null and the result still FMOD_OK.
FMOD_RESULT FMOD::Channel::getCurrentSound(FMOD::Sound** sound)
{
    LockedChannel channel(this);
    if (!sound)
        return kFMODInvalidParameter;
    *sound = nullptr;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    *sound = channel->m_Sound;
    return FMOD_OK;
}

// Turns the position into frames, checks it against the sound's length, restarts the decoder or
// stream if there is one, and only then moves the channel. Refused positions leave the old one in
// place.
FMOD_RESULT FMOD::Channel::setPosition(unsigned int position, FMOD_TIMEUNIT postype)
{
    LockedChannel channel(this);
    LogCall(this, "setPosition", "%u %u", position, postype);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    if (channel->m_Sound && channel->m_Sound->m_Stream)
    {
        int left = s_StreamSeeksNotReady.load();
        // A failed exchange reloads left, so the loop ends when this call has taken one count or
        // none remain. left keeps the value from before the decrement, so above 0 means a count
        // was taken.
        while (left > 0 && !s_StreamSeeksNotReady.compare_exchange_weak(left, left - 1))
        {
        }
        if (left > 0)
            return kFMODNotReady;
    }
    double frames;
    // Uses the sound's own frequency, not the channel's, so setFrequency does not change which
    // frame a time stands for. At 44100 Hz, 1500 ms is frame 66150.
    double rate = channel->m_Sound ? channel->m_Sound->m_Frequency : channel->m_System->Rate();
    if (postype == FMOD_TIMEUNIT_PCM)
        frames = position;
    else if (postype == FMOD_TIMEUNIT_MS)
        frames = std::floor(static_cast<double>(position) * rate / 1000.0);
    else
        return kFMODInvalidParameter;
    if (channel->m_Sound)
    {
        // The length itself is already out of range: a sound of 1000 frames takes 0 to 999.
        if (frames >= channel->m_Sound->m_Frames)
            return kFMODInvalidParameter;
        if (PullState* pull = channel->m_Pull)
        {
            // A compressed sample's channel seeks its own decoder; a stream starts decoding there.
            if (pull->m_Decoder)
            {
                // A failed seek returns before any of the channel's own position fields have
                // changed.
                if (pull->m_Decoder->SeekFrame(static_cast<uint64_t>(frames)) != FMOD_OK)
                    return kFMODFileCouldNotSeek;
            }
            else
            {
                StreamState* stream = channel->m_Sound->m_Stream;
                // The ring's fields are shared with the decoding side, so they change together
                // under its lock: emptied, given a new generation, and told which frame to restart
                // from.
                std::lock_guard<std::mutex> ring(stream->m_RingLock);
                stream->m_Count = 0;
                stream->m_Read = 0;
                stream->m_EndOfData = false;
                ++stream->m_Generation;
                stream->m_Restart = true;
                stream->m_RestartFrame = static_cast<uint64_t>(frames);
            }
            // Frames pulled before the seek belong to the old position and are dropped; m_Base
            // makes the new frame the point to count from. Clearing the pull state's end lets a
            // source that had run out deliver again, but a channel already stopped stays stopped.
            pull->m_Have = 0;
            pull->m_Base = static_cast<uint64_t>(frames);
            pull->m_Ended = false;
            // The ring lock has been released by now, so the woken thread does not have to wait
            // for it.
            if (channel->m_Sound->m_Stream && channel->m_System->m_StreamThread)
                channel->m_System->m_StreamThread->Wake();
        }
        channel->m_Position = frames;
        // In a bidirectional loop, playback goes on forwards after a seek, even if it was running
        // backwards.
        channel->m_Backwards = false;
        return FMOD_OK;
    }
    channel->m_Position = frames;
    UnitImpl* unit = channel->m_SourceUnit;
    // setposition is optional for a unit. It runs with the system's lock held, and its result goes
    // to the caller; m_Position has changed by then even if it reports an error.
    if (unit && unit->m_Description.setposition)
        return unit->m_Description.setposition(&unit->m_State, static_cast<unsigned int>(frames));
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT postype)
{
    LockedChannel channel(this);
    if (!position)
        return kFMODInvalidParameter;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    double rate = channel->m_Sound ? channel->m_Sound->m_Frequency : channel->m_System->Rate();
    // A channel with pull state takes its position from PulledPosition; others use m_Position,
    // which is kept from reading below 0 here.
    double frames = std::floor(channel->m_Pull ? PulledPosition(*channel.Get()) : std::max(0.0, channel->m_Position));
    // Converting a double beyond the unsigned range is undefined, hence the cap. Both directions
    // round down, so 1 ms at 44100 Hz is set as frame 44 and reads back as 0 ms.
    if (postype == FMOD_TIMEUNIT_PCM)
        *position = static_cast<unsigned int>(std::min(frames, 4294967295.0));
    else if (postype == FMOD_TIMEUNIT_MS)
        *position = static_cast<unsigned int>(std::min(frames * 1000.0 / rate, 4294967295.0));
    else
        return kFMODInvalidParameter;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setMode(FMOD_MODE mode)
{
    LockedChannel channel(this);
    LogCall(this, "setMode", "0x%x", mode);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    const FMOD_MODE loopBits = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | kFMODModeLoopBidirectional;
    // Only the loop and 3D choices the mode names change.
    if (mode & loopBits)
    {
        // If several loop bits are given, bidirectional goes before normal and normal before off,
        // in the same order as Loop() tests them. Clearing the old bits first leaves exactly one
        // set.
        FMOD_MODE loop = (mode & kFMODModeLoopBidirectional) ? kFMODModeLoopBidirectional
                         : (mode & FMOD_LOOP_NORMAL)         ? FMOD_LOOP_NORMAL
                                                             : FMOD_LOOP_OFF;
        channel->m_Mode = (channel->m_Mode & ~loopBits) | loop;
    }
    // This can turn 3D on but not off; a mode without the bit leaves the channel as it is.
    if (mode & kFMODMode3D)
        channel->m_Mode |= kFMODMode3D;
    if (mode & (kFMODModeSoftware | kFMODModeHardware))
        channel->m_Mode = (channel->m_Mode & ~(kFMODModeSoftware | kFMODModeHardware)) | (mode & (kFMODModeSoftware | kFMODModeHardware));
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getMode(FMOD_MODE* mode)
{
    LockedChannel channel(this);
    if (!mode)
        return kFMODInvalidParameter;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    *mode = channel->m_Mode;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setMute(bool mute)
{
    LockedChannel channel(this);
    LogCall(this, "setMute", "%s", Text(mute));
    if (!channel.Valid())
        return kFMODInvalidHandle;
    channel->m_Mute = mute;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getMute(bool* mute)
{
    LockedChannel channel(this);
    if (!mute)
        return kFMODInvalidParameter;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    *mute = channel->m_Mute;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setPan(float pan)
{
    LockedChannel channel(this);
    LogCall(this, "setPan", "%g", pan);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    if (!IsFinite(pan))
        return kFMODInvalidParameter;
    // Values outside the range are pulled to its ends, so 2 is stored as 1.
    channel->m_Pan = std::clamp(pan, -1.0f, 1.0f);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setPriority(int priority)
{
    LockedChannel channel(this);
    LogCall(this, "setPriority", "%d", priority);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    // Both 0 and 256 are allowed. Unlike pan, a value out of range is refused and the old priority
    // stays.
    if (priority < 0 || priority > 256)
        return kFMODInvalidParameter;
    channel->m_Priority = priority;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getPriority(int* priority)
{
    LockedChannel channel(this);
    if (!priority)
        return kFMODInvalidParameter;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    *priority = channel->m_Priority;
    return FMOD_OK;
}

// Each of the four delay types has its own pair of words, kept as given for getDelay. m_DelaySet
// says separately whether the type is in force.
FMOD_RESULT FMOD::Channel::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    LockedChannel channel(this);
    LogCall(this, "setDelay", "%d %u %u", static_cast<int>(delaytype), delayhi, delaylo);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    // For a start, words 0 and 48000 set a delay and 0 and 0 take it away. Other types count as
    // set even at 0, except kFMODDelayTypeStoredOnly, which is only remembered.
    int type = static_cast<int>(delaytype);
    if (type < 0 || type > 3)
        return kFMODInvalidParameter;
    channel->m_DelayHi[type] = delayhi;
    channel->m_DelayLo[type] = delaylo;
    // A start at clock 0 is no delay.
    channel->m_DelaySet[type] = type == FMOD_DELAYTYPE_DSPCLOCK_START ? JoinWords(delayhi, delaylo) != 0 : type != kFMODDelayTypeStoredOnly;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    LockedChannel channel(this);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    int type = static_cast<int>(delaytype);
    if (type < 0 || type > 3)
        return kFMODInvalidParameter;
    // Either output may be null when the caller wants just one of the words.
    if (delayhi)
        *delayhi = channel->m_DelayHi[type];
    if (delaylo)
        *delaylo = channel->m_DelayLo[type];
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setChannelGroup(FMOD::ChannelGroup* channelgroup)
{
    LockedChannel channel(this);
    LogCall(this, "setChannelGroup", "%p", static_cast<void*>(channelgroup));
    if (!channel.Valid())
        return kFMODInvalidHandle;
    // Null means the system's master group, so a channel can be taken out of a group but is never
    // left without one.
    GroupImpl* group = channelgroup ? Impl(channelgroup) : channel->m_System->m_Master;
    // A group of another system is refused because this lock does not cover its member list, and a
    // group about to be released takes no new members.
    if (!group || group->m_System != channel->m_System || group->m_ReleasePending)
        return kFMODInvalidParameter;
    if (group == channel->m_Group)
        return FMOD_OK;
    // Leaves the old list before joining the new one, so the channel is listed in one group only
    // and m_Group agrees with that list. The order of the other members is kept.
    Vector<ChannelImpl*>& members = channel->m_Group->m_Channels;
    members.erase(std::remove(members.begin(), members.end(), channel.Get()), members.end());
    channel->m_Group = group;
    group->m_Channels.push_back(channel.Get());
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    LockedChannel channel(this);
    // The log comes before the null check, so it has to cope with null itself and shows zeros.
    LogCall(this, "setReverbProperties", "%d %d", prop ? prop->Direct : 0, prop ? prop->Room : 0);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    if (!prop)
        return kFMODInvalidParameter;
    channel->m_Reverb = *prop;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    LockedChannel channel(this);
    if (!prop)
        return kFMODInvalidParameter;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    *prop = channel->m_Reverb;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    LockedChannel channel(this);
    LogCall(this, "set3DAttributes", "%g %g %g %g %g %g", pos ? pos->x : 0.0f, pos ? pos->y : 0.0f, pos ? pos->z : 0.0f,
            vel ? vel->x : 0.0f, vel ? vel->y : 0.0f, vel ? vel->z : 0.0f);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    // Both vectors are checked before either is stored, so a bad velocity cannot leave a new
    // position behind.
    if (!IsFinite(pos) || !IsFinite(vel))
        return kFMODInvalidParameter;
    if (pos)
        channel->m_Pos = *pos;
    if (vel)
        channel->m_Vel = *vel;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::get3DAttributes(FMOD_VECTOR* pos, FMOD_VECTOR* vel)
{
    LockedChannel channel(this);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    if (pos)
        *pos = channel->m_Pos;
    if (vel)
        *vel = channel->m_Vel;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    LockedChannel channel(this);
    LogCall(this, "set3DConeOrientation", "%g %g %g", orientation ? orientation->x : 0.0f, orientation ? orientation->y : 0.0f,
            orientation ? orientation->z : 0.0f);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    if (!orientation || !IsFinite(orientation))
        return kFMODInvalidParameter;
    // Stored as given, without being scaled to length 1.
    channel->m_ConeOrientation = *orientation;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume)
{
    LockedChannel channel(this);
    LogCall(this, "set3DConeSettings", "%g %g %g", insideconeangle, outsideconeangle, outsidevolume);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    // The angles must satisfy 0 <= inside <= outside <= 360, so 90 and 45 are refused. Equal
    // angles pass, and Reset itself sets both to 360. The outside volume is clamped instead of
    // refused.
    if (!IsFinite(insideconeangle) || !IsFinite(outsideconeangle) || !IsFinite(outsidevolume) || insideconeangle < 0.0f ||
        insideconeangle > outsideconeangle || outsideconeangle > 360.0f)
        return kFMODInvalidParameter;
    channel->m_ConeInside = insideconeangle;
    channel->m_ConeOutside = outsideconeangle;
    channel->m_ConeOutsideVolume = std::clamp(outsidevolume, 0.0f, 1.0f);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DDopplerLevel(float level)
{
    LockedChannel channel(this);
    LogCall(this, "set3DDopplerLevel", "%g", level);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    if (!IsFinite(level))
        return kFMODInvalidParameter;
    // Clamped, so a level of 8 is stored as 5.
    channel->m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    LockedChannel channel(this);
    LogCall(this, "set3DMinMaxDistance", "%g %g", mindistance, maxdistance);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    // A minimum of 0 and equal distances are both accepted; only a negative minimum or a maximum
    // below it is refused.
    if (!IsFinite(mindistance) || !IsFinite(maxdistance) || mindistance < 0.0f || maxdistance < mindistance)
        return kFMODInvalidParameter;
    channel->m_MinDistance = mindistance;
    channel->m_MaxDistance = maxdistance;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::get3DMinMaxDistance(float* mindistance, float* maxdistance)
{
    LockedChannel channel(this);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    if (mindistance)
        *mindistance = channel->m_MinDistance;
    if (maxdistance)
        *maxdistance = channel->m_MaxDistance;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DPanLevel(float level)
{
    LockedChannel channel(this);
    LogCall(this, "set3DPanLevel", "%g", level);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    if (!IsFinite(level))
        return kFMODInvalidParameter;
    // Clamped, so 1.5 is stored as 1 and a negative level as 0.
    channel->m_PanLevel = std::clamp(level, 0.0f, 1.0f);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::get3DPanLevel(float* level)
{
    LockedChannel channel(this);
    if (!level)
        return kFMODInvalidParameter;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    *level = channel->m_PanLevel;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DSpread(float angle)
{
    LockedChannel channel(this);
    LogCall(this, "set3DSpread", "%g", angle);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    if (!IsFinite(angle))
        return kFMODInvalidParameter;
    channel->m_Spread = std::clamp(angle, 0.0f, 360.0f);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getWaveData(float* wavearray, int numvalues, int channeloffset)
{
    LockedChannel channel(this);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    // The first call makes the history, so only output from then on can show up in it. The lock is
    // held throughout, and ReadWaveData checks the array, count and offset.
    return ReadWaveData(channel->m_History, channel->m_System->OutputChannels(), wavearray, numvalues, channeloffset);
}

FMOD_RESULT FMOD::Channel::getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype)
{
    LockedChannel channel(this);
    if (!channel.Valid())
        return kFMODInvalidHandle;
    // Shares m_History with getWaveData, so whichever is called first starts it for both.
    return ReadSpectrum(channel->m_History, channel->m_System->OutputChannels(), spectrumarray, numvalues, channeloffset, windowtype);
}

FMOD_RESULT FMOD::Channel::getAudibility(float* audibility)
{
    LockedChannel channel(this);
    if (!audibility)
        return kFMODInvalidParameter;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    *audibility = ChannelAudibility(*channel.Get());
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::isVirtual(bool* isvirtual)
{
    LockedChannel channel(this);
    if (!isvirtual)
        return kFMODInvalidParameter;
    if (!channel.Valid())
        return kFMODInvalidHandle;
    *isvirtual = channel->m_Virtual;
    return FMOD_OK;
}

void FMODKit::HoldStreamSeeks(int calls)
{
    // Replaces the remaining count rather than adding to it, and a negative one counts as 0. After
    // 2, the next two setPosition calls on valid stream channels answer kFMODNotReady and the
    // third goes through; the count is shared by all systems.
    s_StreamSeeksNotReady.store(std::max(calls, 0));
}
