#include "Runtime/Audio/AudioProfiler.h"

#include <cmath>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace
{
constexpr float kNotIn3DDistance = 1000000.0f;

const char* const kStructuralGroups[] = {"ASrcDryGroup", "ASrcWetGroup", "FX_IgnoreVol", "FX_UseVol", "NoFX_IgnoreVol", "NoFX_UseVol"};

int32_t UniqueId(const void* address, int32_t kind)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(address) & 0x7FFFFFF0u) | kind;
}

// The name's offset; the name and its NUL are appended.
int32_t AppendString(dynamic_array<char>& strings, const char* text)
{
    const int32_t offset = static_cast<int32_t>(strings.size());
    const size_t length = std::strlen(text);
    strings.insert(strings.end(), text, text + length);
    strings.push_back('\0');
    return offset;
}

bool IsStructural(const char* name)
{
    for (const char* structural : kStructuralGroups)
    {
        if (std::strcmp(name, structural) == 0)
            return true;
    }
    return false;
}

// One channel's record; false when something of it cannot be read.
bool CaptureChannel(FMOD::Channel* channel, AudioProfiler::CaptureContext& context, AudioProfilerInfo& info)
{
    FMOD_MODE mode = 0;
    if (channel->getMode(&mode) != FMOD_OK)
        return false;
    float panLevel = 0.0f;
    if ((mode & kFMODMode3D) != 0 && channel->get3DPanLevel(&panLevel) == FMOD_OK && panLevel > 0.0f)
    {
        FMOD_VECTOR position;
        if (channel->get3DAttributes(&position, nullptr) != FMOD_OK ||
            channel->get3DMinMaxDistance(&info.minDist, &info.maxDist) != FMOD_OK)
            return false;
        const float dx = position.x - context.listenerPosition.x;
        const float dy = position.y - context.listenerPosition.y;
        const float dz = position.z - context.listenerPosition.z;
        info.distanceToListener = std::sqrt(dx * dx + dy * dy + dz * dz);
        info.flags |= AudioProfilerInfo::kFlag3D;
    }
    else
    {
        info.distanceToListener = -1.0f;
        info.minDist = kNotIn3DDistance;
        info.maxDist = kNotIn3DDistance;
    }

    bool playing = false, paused = false, isVirtual = false, muted = false;
    if (channel->getVolume(&info.volume) != FMOD_OK || channel->getAudibility(&info.audibility) != FMOD_OK ||
        channel->isPlaying(&playing) != FMOD_OK || channel->getPaused(&paused) != FMOD_OK || channel->isVirtual(&isVirtual) != FMOD_OK ||
        channel->getMute(&muted) != FMOD_OK)
        return false;
    if (paused)
        info.flags |= AudioProfilerInfo::kFlagPaused;
    if (muted)
        info.flags |= AudioProfilerInfo::kFlagMuted;
    if (isVirtual)
        info.flags |= AudioProfilerInfo::kFlagVirtual;
    if ((mode & kFMODModeStream) != 0)
        info.flags |= AudioProfilerInfo::kFlagStream;
    if ((mode & kFMODModeCompressedSample) != 0)
        info.playFlags |= AudioProfilerInfo::kSoundCompressed;
    if ((mode & (FMOD_LOOP_NORMAL | kFMODModeLoopBidirectional)) != 0)
        info.playFlags |= AudioProfilerInfo::kSoundLooping;
    if ((mode & kFMODModeFromMemory) != 0)
        info.playFlags |= AudioProfilerInfo::kSoundFromMemory;
    if ((mode & kFMODModeMemoryNoCopy) != 0)
        info.playFlags |= AudioProfilerInfo::kSoundMemoryNoCopy;
    if ((mode & kFMODModeUserCreated) != 0)
        info.playFlags |= AudioProfilerInfo::kSoundUserCreated;
    if ((mode & kFMODModeNonBlocking) != 0)
        info.playFlags |= AudioProfilerInfo::kSoundNonBlocking;

    void* channelData = nullptr;
    if (channel->getUserData(&channelData) != FMOD_OK || channelData == nullptr)
        return false;
    // One of our channel instances names its source and whether it is a
    // one-shot; any other channel's clip and owner are not known.
    const SoundUserData* channelTag = static_cast<const SoundUserData*>(channelData);
    const AudioSource* owner = nullptr;
    if (channelTag->tag == GetSoundChannelInstanceUserDataTag() && channelTag->object != nullptr)
    {
        const SoundChannelInstance* instance = static_cast<const SoundChannelInstance*>(channelTag->object);
        owner = static_cast<const AudioSource*>(instance->m_AudioSource);
        if ((instance->m_Flags & SoundChannelInstance::kOneShot) != 0)
            info.flags |= AudioProfilerInfo::kFlagOneShot;
    }
    else
    {
        info.assetInstanceId = 0;
        info.assetNameOffset = 1;
        info.objectNameOffset = 1;
    }

    unsigned int positionMs = 0;
    FMOD::Sound* sound = nullptr;
    if (channel->getPosition(&positionMs, FMOD_TIMEUNIT_MS) != FMOD_OK || channel->getFrequency(&info.frequency) != FMOD_OK ||
        channel->getCurrentSound(&sound) != FMOD_OK)
        return false;
    info.time = static_cast<float>(positionMs) * 0.001f;
    if (sound != nullptr)
    {
        void* soundData = nullptr;
        if (sound->getUserData(&soundData) != FMOD_OK || soundData == nullptr)
            return false;
        const SoundUserData* tagged = static_cast<const SoundUserData*>(soundData);
        unsigned int lengthMs = 0;
        if (tagged->tag != GetSoundHandleInstanceUserDataTag() || tagged->object == nullptr ||
            sound->getLength(&lengthMs, FMOD_TIMEUNIT_MS) != FMOD_OK)
            return false;
        info.duration = static_cast<float>(lengthMs) * 0.001f;
        SoundHandle::Instance* soundInstance = static_cast<SoundHandle::Instance*>(tagged->object);
        if (SampleClip* clip = GetSampleClipFromInstance(soundInstance))
        {
            info.assetInstanceId = clip->GetInstanceID();
            info.assetNameOffset = AppendString(*context.strings, clip->GetName());
        }
    }
    if (owner != nullptr)
    {
        if (const Orvik::GameObject* go = owner->GetGameObjectPtr())
        {
            info.objectInstanceId = go->GetInstanceID();
            info.objectNameOffset = AppendString(*context.strings, go->GetName());
        }
    }
    return true;
}
} // namespace

namespace AudioProfiler
{
void CaptureFrame(dynamic_array<AudioProfilerInfo>& records, dynamic_array<char>& strings)
{
    AudioManager* manager = GetAudioManagerPtr();
    CaptureSystem(manager != nullptr ? manager->GetFMODSystem() : nullptr, records, strings);
}

void CaptureSystem(FMOD::System* system, dynamic_array<AudioProfilerInfo>& records, dynamic_array<char>& strings)
{
    records.clear_dealloc();
    strings.clear_dealloc();
    strings.push_back('\0');
    AppendString(strings, "UNKNOWN");
    if (system != nullptr)
    {
        CaptureContext context = {&records, &strings, {0.0f, 0.0f, 0.0f}};
        system->get3DListenerAttributes(0, &context.listenerPosition, nullptr, nullptr, nullptr);
        FMOD::ChannelGroup* master = nullptr;
        if (system->getMasterChannelGroup(&master) == FMOD_OK && master != nullptr)
            CaptureChannelGroup(master, context, 0);
    }
    while (strings.size() % 4 != 0)
        strings.push_back('\0');
}

int CaptureChannelGroup(FMOD::ChannelGroup* group, CaptureContext& context, int parentId)
{
    char name[64] = {};
    float volume = 0.0f, pitch = 0.0f;
    bool muted = false, paused = false;
    if (group->getName(name, sizeof(name)) != FMOD_OK || group->getVolume(&volume) != FMOD_OK || group->getPitch(&pitch) != FMOD_OK ||
        group->getMute(&muted) != FMOD_OK || group->getPaused(&paused) != FMOD_OK)
        return 0;
    name[sizeof(name) - 1] = '\0';

    AudioProfilerInfo record = {};
    record.parentId = parentId;
    record.uniqueId = UniqueId(group, 1);
    record.flags =
        AudioProfilerInfo::kFlagGroup | (muted ? AudioProfilerInfo::kFlagMuted : 0) | (paused ? AudioProfilerInfo::kFlagPaused : 0);
    record.volume = volume;
    record.frequency = pitch;
    int childParent = parentId;
    if (!IsStructural(name))
    {
        record.objectNameOffset = AppendString(*context.strings, std::strcmp(name, "FMOD master group") == 0 ? "Audio Listener" : name);
        context.records->push_back(record);
        childParent = record.uniqueId;
    }

    int count = 0;
    int channels = 0;
    if (group->getNumChannels(&channels) != FMOD_OK)
        return 0;
    for (int i = 0; i < channels; ++i)
    {
        FMOD::Channel* channel = nullptr;
        if (group->getChannel(i, &channel) != FMOD_OK || channel == nullptr)
            continue;
        AudioProfilerInfo info = {};
        info.parentId = childParent;
        info.uniqueId = UniqueId(channel, 2);
        if (!CaptureChannel(channel, context, info))
            continue;
        context.records->push_back(info);
        ++count;
    }

    int children = 0;
    if (group->getNumGroups(&children) == FMOD_OK)
    {
        for (int i = 0; i < children; ++i)
        {
            FMOD::ChannelGroup* child = nullptr;
            if (group->getGroup(i, &child) == FMOD_OK && child != nullptr)
                count += CaptureChannelGroup(child, context, childParent);
        }
    }
    return count;
}
} // namespace AudioProfiler
