/*
 * Loads kit sounds into instances, starts voices on them and takes both down again. Handles share
 * a counted weak pointer to an instance; when the last one goes after the load has ended, the
 * instance is queued for disposal rather than deleted. An instance moves through the manager's
 * loading, loaded and disposed lists with a single list node. SoundManager::Update drives this: it
 * polls loads, starts the voices that waited for them and deletes what was disposed, so it has to
 * be called regularly. Loops that wait on the kit carry a watchdog that ends the process when they
 * take too long.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Counts from the first call, on a clock that does not jump when the system time is set.
double SteadySeconds()
{
    using namespace std::chrono;
    static const steady_clock::time_point s_Start = steady_clock::now();
    return duration<double>(steady_clock::now() - s_Start).count();
}

// Clock and sleep can be replaced through SetClock, so the waiting loops can run on a time of the
// caller's choosing.
SoundManagerWatchDog::Clock s_WatchDogClock = &SteadySeconds;
void (*s_WatchDogSleep)(double) = &Thread::Sleep;

constexpr double kWatchDogLimit = 15.0;
// In seconds, like the limit: at 0.01 a round, a wait gets at most about 1500 rounds before the
// watchdog ends it.
constexpr double kWaitRoundSleep = 0.01;

void LogForClip(const std::string& message, PPtr<SampleClip> clip, int mode)
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, mode, clip.GetInstanceID());
}
} // namespace

// Reports but does not prevent: without a debugger attached the calling function carries on, on
// whatever thread it is.
void __audio_mainthread_check_internal(const char* signature)
{
    if (Thread::CurrentThreadIsMainThread())
        return;
    ErrorStringMsg("Function %s may only be called from main thread!", signature);
    if (IsDebuggerPresent())
        __builtin_trap();
}

bool CheckSoundResult(FMOD_RESULT result, const char* file, int line, const char* call)
{
    if (result == FMOD_OK)
        return true;
    ErrorStringMsg("%s(%d) : Error executing %s (%s)", file, line, call, FMOD::ErrorText(result));
    return false;
}

SoundManagerWatchDog::SoundManagerWatchDog() : m_Start(s_WatchDogClock()) {}

// The time runs from construction, so the object has to be created right before its loop. Exactly
// 15 seconds still pass; beyond that the process exits with status 1, after naming the loop on
// stdout and in the log.
void SoundManagerWatchDog::Update(const char* file, int line) const
{
    if (s_WatchDogClock() - m_Start <= kWatchDogLimit)
        return;
    std::printf("Stuck in loop at %s line %d\n", file, line);
    std::fflush(stdout);
    ErrorStringMsg("Stuck in loop at %s line %d", file, line);
    std::exit(1);
}

void SoundManagerWatchDog::SetClock(Clock clock, void (*sleep)(double))
{
    s_WatchDogClock = clock != nullptr ? clock : &SteadySeconds;
    s_WatchDogSleep = sleep != nullptr ? sleep : &Thread::Sleep;
}

void SoundManagerWatchDog::Sleep(double seconds)
{
    s_WatchDogSleep(seconds);
}

FMOD::System* GetSoundSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}

SoundManager* GetSoundManagerPtr()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSoundManager() : nullptr;
}

// Dereferences without a test: for use only where the audio manager is known to exist. Elsewhere
// GetSoundManagerPtr and a null check are needed.
SoundManager& GetSoundManager()
{
    return *GetSoundManagerPtr();
}

PPtr<SampleClip> GetSampleClipFromInstance(SoundHandle::Instance* instance)
{
    return instance != nullptr ? instance->m_Clip : PPtr<SampleClip>();
}

// Hands out the pointer stored when the instance was made, without resolving the PPtr again.
SampleClip* GetPreResolvedSampleClipPtrFromInstance(SoundHandle::Instance* instance)
{
    return instance != nullptr ? instance->m_ClipPtr : nullptr;
}

// ---- SoundHandle

int SoundHandleAPI::GetLoadState() const
{
    return static_cast<const SoundHandle::Instance*>(this)->m_LoadState;
}

// An instance that has dropped its weak data, as after Dispose, gives an empty handle, just as
// null does.
SoundHandle::SoundHandle(Instance* instance) : m_Data(instance != nullptr ? instance->m_WeakData : nullptr)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (other.m_Data == m_Data)
        return *this;
    // The new data is in place before the old is let go, because disposing the old instance can
    // run further code. The instance is fetched before the release, which may free the shared
    // data, and asked afterwards, when the count no longer includes this handle.
    WeakPtr<Instance>::SharedData* old = m_Data;
    m_Data = other.m_Data;
    if (m_Data != nullptr)
        m_Data->AddRef();
    if (old != nullptr)
    {
        Instance* instance = old->Get();
        old->Release(old->GetMemLabel());
        if (instance != nullptr)
            instance->ReleaseIfNotReferenced();
    }
    return *this;
}

SoundHandle::~SoundHandle()
{
    if (m_Data == nullptr)
        return;
    Instance* instance = m_Data->Get();
    WeakPtr<Instance>::SharedData* data = m_Data;
    m_Data = nullptr;
    data->Release(data->GetMemLabel());
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

SoundHandleAPI* SoundHandle::operator->() const
{
    return GetInstance();
}

int SoundHandle::GetLoadState() const
{
    Instance* instance = GetInstance();
    return instance != nullptr ? instance->m_LoadState : kLoadStateNone;
}

// The handle passes itself by reference because the instance may point it at another instance, the
// one that really plays the voice.
SoundChannel SoundHandle::CreateChannel(bool paused)
{
    AUDIO_MAINTHREAD_CHECK("SoundChannel SoundHandle::CreateChannel(bool)");
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState == kLoadStateFailed)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}

// ---- SoundHandle::Instance

SoundHandle::Instance::Instance() : m_ListNode(this), m_RingNext(this), m_RingPrev(this)
{
    // Lets a kit callback get from the sound back to this instance. The kit keeps the address, so
    // the instance must outlive its kit sound.
    m_UserData.type = GetSoundHandleInstanceUserDataTag();
    m_UserData.owner = this;
    m_UserData.typeName = GetSoundHandleInstanceUserDataString();
    m_WeakData = ORVIK_NEW(WeakPtr<Instance>::SharedData, kMemAudio)(this, kMemAudio);
}

// From here on handles read null. The member is cleared first, so a second call, from the
// destructor after Dispose, does nothing.
void SoundHandle::Instance::DetachWeakData()
{
    if (m_WeakData == nullptr)
        return;
    WeakPtr<Instance>::SharedData* data = m_WeakData;
    m_WeakData = nullptr;
    data->Detach();
}

void SoundHandle::Instance::LeaveRing()
{
    m_RingPrev->m_RingNext = m_RingNext;
    m_RingNext->m_RingPrev = m_RingPrev;
    m_RingNext = this;
    m_RingPrev = this;
}

// The neighbour is read from the other instance before that link is overwritten. With A alone in
// its ring, inserting B gives B both links to A and A both links to B.
void SoundHandle::Instance::InsertIntoRingBefore(Instance& other)
{
    LeaveRing();
    m_RingNext = &other;
    m_RingPrev = other.m_RingPrev;
    other.m_RingPrev->m_RingNext = this;
    other.m_RingPrev = this;
}

void SoundHandle::Instance::DestroyUnstartedChannels()
{
    for (auto it = m_Channels.begin(); it != m_Channels.end();)
    {
        // The iterator moves on before the voice can be deleted, since the list node is a member
        // of the voice.
        SoundChannelInstance* channel = it->GetData();
        ++it;
        // Without a kit channel, or with one the kit no longer knows (its
        // group or system went first), no end callback will come.
        bool playing = false;
        if (channel->GetFMODChannel() == nullptr || channel->GetFMODChannel()->isPlaying(&playing) == kFMODInvalidHandle)
            ORVIK_DELETE(channel, kMemAudio);
    }
}

SoundHandle::Instance::~Instance()
{
    FMOD::System* system = GetSoundSystem();
    // Channels leave the list when the kit reports their end; the ones that
    // never got a kit channel are destroyed here, as no end comes for them.
    SoundManagerWatchDog watchDog;
    while (!m_Channels.empty())
    {
        watchDog.Update(__FILE__, __LINE__);
        DestroyUnstartedChannels();
        for (auto it = m_Channels.begin(); it != m_Channels.end();)
        {
            SoundChannelInstance* channel = it->GetData();
            ++it;
            channel->Stop();
        }
        if (!m_Channels.empty() && system != nullptr)
            system->update();
        // With no kit system no end can be reported, so one round is all that can be done; waiting
        // on would only run into the watchdog.
        if (system == nullptr)
            break;
    }
    DetachWeakData();
    LeaveRing();
    // Just one of the two is released: a sub-sound goes with its container, and m_Sound is the
    // instance's own only when there is no container.
    if (m_FSB != nullptr)
        SOUND_CHECK(m_FSB->release());
    else if (m_Sound != nullptr)
        SOUND_CHECK(m_Sound->release());
    m_FSB = nullptr;
    m_Sound = nullptr;
    m_ListNode.RemoveFromList();
    m_Channels.clear();
    m_WaitingChannels.clear();
}

// One step of the load per call: container, then sub-sound, then loaded. A sound bank therefore
// needs at least two calls, a plain sound one. Called outside the two loading states it changes
// nothing.
void SoundHandle::Instance::UpdateLoadState()
{
    int state = 0;
    if (m_LoadState == kLoadStateLoadingContainer)
    {
        if (m_FSB == nullptr || m_FSB->getOpenState(&state, nullptr, nullptr, nullptr) != FMOD_OK)
            return;
        if (state == kFMODOpenStateReady)
        {
            SOUND_CHECK(m_FSB->setUserData(&m_UserData));
            int subSounds = 0;
            SOUND_CHECK(m_FSB->getNumSubSounds(&subSounds));
            if (subSounds <= 0)
            {
                // The file is itself the sound. Ownership moves from m_FSB to m_Sound, so that the
                // destructor releases it once.
                m_Sound = m_FSB;
                m_FSB = nullptr;
                m_LoadState = kLoadStateLoaded;
            }
            else if (m_FSB->getSubSound(m_SubSoundIndex, &m_Sound) == FMOD_OK)
                m_LoadState = kLoadStateLoadingSubSound;
        }
        else if (state == kFMODOpenStateError)
            m_LoadState = kLoadStateFailed;
    }
    else if (m_LoadState == kLoadStateLoadingSubSound)
    {
        if (m_Sound == nullptr || m_Sound->getOpenState(&state, nullptr, nullptr, nullptr) != FMOD_OK)
            return;
        if (state == kFMODOpenStateReady)
        {
            // The sub-sound is a kit object of its own and does not go by the user data set on the
            // container.
            SOUND_CHECK(m_Sound->setUserData(&m_UserData));
            m_LoadState = kLoadStateLoaded;
        }
        else if (state == kFMODOpenStateError)
            m_LoadState = kLoadStateFailed;
    }
}

SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    AUDIO_MAINTHREAD_CHECK("SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle &, bool)");
    if (m_LoadState == kLoadStateFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorString("Error: Trying to play disposed sound!\n");
        return SoundChannel();
    }
    SoundManager& manager = GetSoundManager();
    // Such a sound carries one voice per instance. When this one is taken, a second instance is
    // loaded, joins the ring so that DynamicUnload and the memory count reach it, and replaces the
    // caller's handle. The recursive call below cannot come back here, since the fresh instance
    // has no voices yet.
    if ((m_Flags & kSoundInstancePerChannel) != 0 && !m_Channels.empty())
    {
        SoundHandle fresh = manager.GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, m_Clip, true);
        Instance* instance = fresh.GetInstance();
        if (instance == nullptr)
            return SoundChannel();
        instance->InsertIntoRingBefore(*this);
        if (instance->m_LoadState == kLoadStateFailed)
        {
            manager.DisposeSound(instance);
            return SoundChannel();
        }
        handle = fresh;
        if (instance->m_LoadState == kLoadStateLoaded)
            return instance->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannelInstance::Create(handle, paused);
        // The voice is in both lists while it waits: the first is worked off by
        // SoundManager::Update once the load ends, the second marks the instance as taken and lets
        // its destructor find the voice.
        instance->m_WaitingChannels.push_back(channel->m_WaitingNode);
        instance->m_Channels.push_back(channel->m_InstanceNode);
        return channel;
    }
    SoundChannel channel = SoundChannelInstance::Create(handle, paused);
    if (m_LoadState != kLoadStateLoaded)
    {
        m_WaitingChannels.push_back(channel->m_WaitingNode);
        m_Channels.push_back(channel->m_InstanceNode);
        return channel;
    }
    // The voice may be destroyed in here if the kit refuses to play it; the returned channel then
    // reads null.
    manager.StartChannel(*this, *channel.Get());
    return channel;
}

void SoundHandle::Instance::Dispose()
{
    // Keeps the count above 1 while voices stop and drop their handles, so that none of them
    // disposes the instance halfway. After DetachWeakData this handle reads null as well, and its
    // own end has no further effect.
    SoundHandle keep(this);
    for (auto it = m_Channels.begin(); it != m_Channels.end();)
    {
        SoundChannelInstance* channel = it->GetData();
        ++it;
        channel->Stop();
    }
    DetachWeakData();
    LeaveRing();
    if (SoundManager* manager = GetSoundManagerPtr())
        manager->DisposeSound(this);
}

// A count of 1 is what remains when no handle is left; a voice holds a handle too, so a playing
// sound is not taken. A sound still loading is skipped here, and Update catches up on it when the
// load ends.
void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    SoundManager* manager = GetSoundManagerPtr();
    if (manager != nullptr && m_WeakData != nullptr && m_WeakData->GetRefCount() == 1 && HasLoadEnded())
        manager->DisposeSound(this);
}

// ---- SoundManager

SoundManager::SoundManager()
{
    GlobalCallbacks::Get().exitPlayMode.Register(&SoundManager::OnExitPlayModeStatic);
}

SoundManager::~SoundManager()
{
    GlobalCallbacks::Get().exitPlayMode.Unregister(&SoundManager::OnExitPlayModeStatic);
    FMOD::System* system = GetSoundSystem();
    SoundManagerWatchDog watchDog;
    // Loads have to end first: each then lands in the loaded or the disposed list, and the steps
    // below empty both.
    while (!m_LoadingSounds.empty())
    {
        watchDog.Update(__FILE__, __LINE__);
        Update();
        if (system != nullptr)
            system->update();
    }
    for (auto it = m_LoadedSounds.begin(); it != m_LoadedSounds.end();)
    {
        SoundHandle::Instance* instance = it->GetData();
        ++it;
        DisposeSound(instance);
    }
    FlushDisposedSounds();
    // Channels of no sound (a script filter's unit played by a source) have
    // no instance to take them along: they go with the manager.
    for (auto it = m_ChannelInstances.begin(); it != m_ChannelInstances.end();)
    {
        SoundChannelInstance* channel = it->GetData();
        ++it;
        if (!channel->m_InstanceNode.IsInList())
            ORVIK_DELETE(channel, kMemAudio);
    }
    m_ChannelInstances.clear();
    m_ModifiedClips.clear();
}

void SoundManager::StartChannel(SoundHandle::Instance& instance, SoundChannelInstance& channel)
{
    FMOD::System* system = GetSoundSystem();
    FMOD::Channel* kitChannel = nullptr;
    // Started paused, so that the buffered settings reach the kit channel before anything is
    // heard; SetFMODChannel attaches it. A voice that waited is already in m_Channels, and the
    // code relies on push_back relinking a node that is in a list.
    FMOD_RESULT result =
        system != nullptr ? system->playSound(FMOD_CHANNEL_FREE, instance.m_Sound, true, &kitChannel) : kFMODNotInitialised;
    if (result == FMOD_OK && kitChannel != nullptr)
    {
        instance.m_Channels.push_back(channel.m_InstanceNode);
        channel.SetFMODChannel(kitChannel);
        return;
    }
    if (result == kFMODNoFreeChannel)
        LogForClip("Ran out of virtual channels. Sound will not be played.", instance.m_Clip, kScriptingWarning);
    else
        LogForClip(Format("Sound could not be played. FMOD Error: %s", FMOD::ErrorText(result)), instance.m_Clip, kError);
    // A channel that never plays gets no end from the kit: it goes now.
    SoundChannelInstance* doomed = &channel;
    ORVIK_DELETE(doomed, kMemAudio);
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode, uint32_t flags,
                                    PPtr<SampleClip> clip, bool forceNew)
{
    AUDIO_MAINTHREAD_CHECK("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, PPtr<SampleClip>, bool)");
    if (!forceNew)
    {
        // Only the loaded list is searched, so a non-blocking sound can be shared once Update has
        // moved it there. The clip is not compared: two clips on the same resource, sub-sound and
        // mode get one instance, which keeps the first clip.
        for (auto& node : m_LoadedSounds)
        {
            SoundHandle::Instance* instance = node.GetData();
            if (instance->m_Resource == resource && instance->m_SubSoundIndex == subSoundIndex && instance->m_Mode == mode &&
                (instance->m_Flags & kSoundShareable) != 0 && !instance->m_Disposed)
                return SoundHandle(instance);
        }
    }
    FMOD::System* system = GetSoundSystem();
    // The kit reads 32-bit offsets and lengths: a resource beyond them would
    // read other bytes.
    if (system == nullptr || resource.m_Offset > 0xFFFFFFFFull || resource.m_Size > 0xFFFFFFFFull)
    {
        ErrorStringMsg("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", resource.m_Source.c_str(),
                       FMOD::ErrorText(system == nullptr ? kFMODNotInitialised : kFMODInvalidParameter));
        return SoundHandle();
    }
    SoundHandle::Instance* instance = ORVIK_NEW(SoundHandle::Instance, kMemAudio)();
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_Mode = mode;
    instance->m_Flags = flags;
    instance->m_Resource = resource;
    instance->m_Clip = clip;
    instance->m_ClipPtr = dynamic_pptr_cast<SampleClip*>(clip);
    instance->m_LoadState = SoundHandle::kLoadStateLoadingContainer;
    const bool nonBlocking = (mode & kFMODModeNonBlocking) != 0;
    if (nonBlocking)
        m_LoadingSounds.push_back(instance->m_ListNode);
    else
        m_LoadedSounds.push_back(instance->m_ListNode);

    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = static_cast<unsigned int>(resource.m_Size);
    exinfo.fileoffset = static_cast<unsigned int>(resource.m_Offset);
    exinfo.userdata = &instance->m_UserData;
    exinfo.suggestedsoundtype = nonBlocking ? kFMODSoundTypeUnknown : kFMODSoundTypeSoundBank;
    FMOD_RESULT result = system->createSound(resource.m_Source.c_str(), mode, &exinfo, &instance->m_FSB);
    // A blocking load first names the sound bank type; if the file is something else, the second
    // try leaves it to the kit to find the format.
    if (result == kFMODUnsupportedFormat)
    {
        exinfo.suggestedsoundtype = kFMODSoundTypeUnknown;
        result = system->createSound(resource.m_Source.c_str(), mode, &exinfo, &instance->m_FSB);
    }
    if (result != FMOD_OK)
    {
        ErrorStringMsg("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", resource.m_Source.c_str(),
                       FMOD::ErrorText(result));
        // Cleared so that the destructor, which also takes the instance out of its list, does not
        // release a sound that was never made.
        instance->m_FSB = nullptr;
        ORVIK_DELETE(instance, kMemAudio);
        return SoundHandle();
    }
    if (!nonBlocking && !AwaitLoading(instance))
    {
        ORVIK_DELETE(instance, kMemAudio);
        return SoundHandle();
    }
    return SoundHandle(instance);
}

// Wraps a sound that already exists and takes over its release. The search matters for that
// reason: two instances around one kit sound would release it twice.
SoundHandle SoundManager::GetHandleFromFMODSound(FMOD::Sound* sound, uint32_t flags, PPtr<SampleClip> clip)
{
    AUDIO_MAINTHREAD_CHECK("SoundHandle SoundManager::GetHandleFromFMODSound(FMOD::Sound *, UInt32, PPtr<SampleClip>)");
    if (sound == nullptr)
        return SoundHandle();
    for (auto& node : m_LoadedSounds)
    {
        SoundHandle::Instance* instance = node.GetData();
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded && instance->m_Sound == sound && !instance->m_Disposed)
            return SoundHandle(instance);
    }
    SoundHandle::Instance* instance = ORVIK_NEW(SoundHandle::Instance, kMemAudio)();
    instance->m_Sound = sound;
    instance->m_LoadState = SoundHandle::kLoadStateLoaded;
    instance->m_Flags = flags;
    instance->m_Clip = clip;
    SOUND_CHECK(sound->getMode(&instance->m_Mode));
    m_LoadedSounds.push_back(instance->m_ListNode);
    return SoundHandle(instance);
}

FMOD_RESULT SoundManager::createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, SoundHandle& out, uint32_t flags,
                                      PPtr<SampleClip> clip)
{
    AUDIO_MAINTHREAD_CHECK("FMOD_RESULT SoundManager::createSound(const char *, FMOD_MODE, FMOD_CREATESOUNDEXINFO *, SoundHandle &, "
                           "UInt32, PPtr<SampleClip>)");
    FMOD::System* system = GetSoundSystem();
    if (system == nullptr)
    {
        out = SoundHandle();
        return kFMODNotInitialised;
    }
    SoundHandle::Instance* instance = ORVIK_NEW(SoundHandle::Instance, kMemAudio)();
    instance->m_LoadState = SoundHandle::kLoadStateLoaded;
    instance->m_Mode = mode;
    instance->m_Flags = flags;
    instance->m_Clip = clip;
    // The kit may call a user sound's read callback before this returns.
    instance->m_ClipPtr = dynamic_pptr_cast<SampleClip*>(clip);
    const bool nonBlocking = (mode & kFMODModeNonBlocking) != 0;
    if (nonBlocking)
        m_LoadingSounds.push_back(instance->m_ListNode);
    else
        m_LoadedSounds.push_back(instance->m_ListNode);
    if (exinfo != nullptr)
        exinfo->userdata = &instance->m_UserData;
    FMOD_RESULT result = system->createSound(name, mode, exinfo, &instance->m_Sound);
    if (result != FMOD_OK)
    {
        instance->m_Sound = nullptr;
        ORVIK_DELETE(instance, kMemAudio);
        out = SoundHandle();
        return result;
    }
    if (!nonBlocking && !AwaitLoading(instance))
    {
        ORVIK_DELETE(instance, kMemAudio);
        out = SoundHandle();
        return kFMODFileNotFound;
    }
    out = SoundHandle(instance);
    return FMOD_OK;
}

bool SoundManager::AwaitLoading(SoundHandle::Instance* instance)
{
    if (instance == nullptr)
        return true;
    // Two polls are enough for a blocking load: the first takes a sound bank from container to
    // sub-sound, the second to loaded. A plain sound is done after the first. False is returned
    // only for a failed load.
    if (!instance->HasLoadEnded())
        instance->UpdateLoadState();
    if (!instance->HasLoadEnded())
        instance->UpdateLoadState();
    return instance->m_LoadState != SoundHandle::kLoadStateFailed;
}

void SoundManager::UpdateChannels()
{
    for (auto it = m_ChannelInstances.begin(); it != m_ChannelInstances.end();)
    {
        SoundChannelInstance* channel = it->GetData();
        ++it;
        channel->Update();
    }
}

void SoundManager::Update()
{
    AUDIO_MAINTHREAD_CHECK("void SoundManager::Update()");
    // The order lets one call finish the job: a load that fails below is disposed at once, and the
    // last loop deletes it in the same call.
    UpdateChannels();

    int polled = 0;
    for (auto it = m_LoadingSounds.begin(); it != m_LoadingSounds.end();)
    {
        SoundHandle::Instance* instance = it->GetData();
        ++it;
        ++instance->m_LoadPolls;
        instance->UpdateLoadState();
        ++polled;
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
        {
            // Holds the instance while voices are started or deleted. When it goes out of scope
            // the reference check runs again, which is how a sound whose handles all left during
            // the load gets disposed.
            SoundHandle keep(instance);
            m_LoadedSounds.push_back(instance->m_ListNode);
            while (SoundChannelInstance* channel =
                       instance->m_WaitingChannels.front() ? instance->m_WaitingChannels.front()->GetData() : nullptr)
            {
                // Unlinked first, as the loop takes the front each time and the voice may not
                // survive the next steps.
                channel->m_WaitingNode.RemoveFromList();
                if (channel->m_StoppedWhileWaiting)
                {
                    // Stopped before its sound was ready: it never plays.
                    ORVIK_DELETE(channel, kMemAudio);
                    continue;
                }
                StartChannel(*instance, *channel);
            }
        }
        else if (instance->m_LoadState == SoundHandle::kLoadStateFailed)
        {
            // Deleting the waiting voices drops their handles; this one keeps the instance from
            // being disposed before they are all gone.
            SoundHandle keep(instance);
            instance->DestroyUnstartedChannels();
            DisposeSound(instance);
        }
    }

    int visited = 0;
    int pending = 0;
    for (auto it = m_DisposedSounds.begin(); it != m_DisposedSounds.end();)
    {
        SoundHandle::Instance* instance = it->GetData();
        ++it;
        ++visited;
        if (!instance->HasLoadEnded())
        {
            // Disposed while loading: kept and polled until its load ends.
            instance->UpdateLoadState();
            ++pending;
            continue;
        }
        DestroyInstance(instance);
    }
    m_LoadingPolled = polled;
    m_LoadedCount = static_cast<int>(m_LoadedSounds.size_slow());
    m_DisposedVisited = visited;
    m_DisposedPending = pending;
}

void SoundManager::DestroyInstance(SoundHandle::Instance* instance)
{
    ORVIK_DELETE(instance, kMemAudio);
}

// Only queues: callers may still be using the instance, and deletion waits for Update. The flag
// makes a second call harmless, stops new voices and hides the instance from the searches for a
// reusable one.
void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    if (instance == nullptr || instance->m_Disposed)
        return;
    m_DisposedSounds.push_back(instance->m_ListNode);
    instance->m_Disposed = true;
}

void SoundManager::FlushDisposedSounds()
{
    FMOD::System* system = GetSoundSystem();
    SoundManagerWatchDog watchDog;
    for (int round = 0; !m_DisposedSounds.empty(); ++round)
    {
        watchDog.Update(__FILE__, __LINE__);
        // The first round runs without a pause, since a sound whose load has ended is deleted
        // right away; only loads still running need the wait.
        if (round > 0)
            SoundManagerWatchDog::Sleep(kWaitRoundSleep);
        Update();
        if (system != nullptr)
            system->update();
    }
}

void SoundManager::UnloadSound(SoundHandle handle)
{
    UnloadSound(handle.GetInstance());
}

// Deletes directly instead of queueing, so the pointer is dead on return. The wait comes first
// because the kit may still be opening the sound.
void SoundManager::UnloadSound(SoundHandle::Instance* instance)
{
    if (instance == nullptr)
        return;
    FMOD::System* system = GetSoundSystem();
    SoundManagerWatchDog watchDog;
    for (int round = 0; !instance->HasLoadEnded(); ++round)
    {
        watchDog.Update(__FILE__, __LINE__);
        if (round > 0)
            SoundManagerWatchDog::Sleep(kWaitRoundSleep);
        instance->UpdateLoadState();
        if (system != nullptr)
            system->update();
    }
    DestroyInstance(instance);
    FlushDisposedSounds();
}

void SoundManager::DynamicUnload(SoundHandle::Instance* instance)
{
    while (instance != nullptr)
    {
        // Read before Dispose, which unlinks the instance and points it at itself. With A and B in
        // a ring, A goes first and leaves B alone; B then sees itself as its neighbour and is the
        // last.
        SoundHandle::Instance* previous = instance->m_RingPrev;
        const bool alone = previous == instance;
        instance->Dispose();
        if (alone)
            break;
        instance = previous;
    }
}

void SoundManager::RegisterModifiedClip(SampleClip* clip)
{
    if (clip != nullptr && !clip->m_ModifiedClipsNode.IsInList())
        m_ModifiedClips.push_back(clip->m_ModifiedClipsNode);
}

void SoundManager::UnloadDynamicClip(SampleClip* clip)
{
    if (clip == nullptr)
        return;
    if (SoundHandle::Instance* instance = clip->m_Sound.GetInstance())
        DynamicUnload(instance);
    clip->m_ModifiedClipsNode.RemoveFromList();
}

void SoundManager::OnExitPlayMode()
{
    // Clips are moved here one by one as they are handled, so a clip that changes its own
    // registration on the way does not upset the walk.
    List<SampleClip> visited;
    m_ModifiedClips.move_each_to_back_of(visited,
                                         [](ListNode<SampleClip>& node)
                                         {
                                             SampleClip* clip = node.GetData();
                                             // A clip that does not preload goes back to being
                                             // unloaded; the others are reloaded, which replaces
                                             // the changed data.
                                             if (!clip->GetPreloadAudioData() && clip->m_AudioDataLoaded)
                                                 clip->UnloadAudioData();
                                             else if (AudioClip* audioClip = dynamic_pptr_cast<AudioClip*>(PPtr<SampleClip>(clip)))
                                                 audioClip->Reload();
                                         });
    visited.clear();
}

void SoundManager::OnExitPlayModeStatic()
{
    // The manager is looked up at the time of the call, and without one there is nothing to do.
    if (SoundManager* manager = GetSoundManagerPtr())
        manager->OnExitPlayMode();
}
