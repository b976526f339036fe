/*
 * Creates, configures, runs and tears down an audio system, and starts and frees the channels that
 * play on it. CreateSystem reads the environment, the setters fix the format, and init builds the
 * mixing graph and then starts an output; close undoes init, and release also destroys what the
 * system still owns. Each update reports and frees ended channels, refreshes the 3D levels and,
 * for a non-real-time output, mixes the blocks itself. State is shared with the mixer and other
 * threads under m_Lock, apart from a few atomics that are read without it. Outputs are started and
 * stopped, and update's callbacks run, with the lock released, because they may need it
 * themselves.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "External/FMOD/FMODKitInternal.h"
#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"

using namespace FMODKit;

namespace
{
// Reads the kit's environment: which output, the WAV driver's speaker mode,
// the non-real-time block count and the clock's first value.
void ReadEnvironment(SystemImpl& system)
{
    // Unset, empty and unknown values all end up as SDL, so a bad setting prints a message but
    // does not make the creation of the system fail.
    const char* output = std::getenv("ORVIK_AUDIO_OUTPUT");
    if (!output || !*output || std::strcmp(output, "sdl") == 0)
        system.m_Choice = OutputChoice::SDL;
    else if (std::strcmp(output, "none") == 0)
        system.m_Choice = OutputChoice::None;
    else if (std::strncmp(output, "wav:", 4) == 0)
    {
        system.m_Choice = OutputChoice::WAV;
        const char* path = output + 4;
        // The extra one copies the terminator, so StartOutput can hand data() on as a C string.
        // "wav:out.wav" stores 8 bytes, and a bare "wav:" stores one, an empty path in a vector
        // that is not empty.
        system.m_WAVPath.assign(path, path + std::strlen(path) + 1);
    }
    else
    {
        std::fprintf(stderr, "FMODKit: ORVIK_AUDIO_OUTPUT \"%s\" is not sdl, none or wav:<path>; using sdl\n", output);
        system.m_Choice = OutputChoice::SDL;
    }

    if (const char* record = std::getenv("ORVIK_AUDIO_RECORD"))
        system.m_RecordSpec.assign(record, record + std::strlen(record) + 1);

    if (const char* mode = std::getenv("ORVIK_AUDIO_SPEAKERMODE"))
    {
        // strtol leaves end at the start when it finds no digits and at the first character it
        // could not use otherwise. Testing both refuses "" and "2x" while "2" passes.
        char* end = nullptr;
        long value = std::strtol(mode, &end, 10);
        if (end != mode && *end == '\0' && SpeakerCount(static_cast<int>(value)) > 0)
            system.m_WAVSpeakerMode = static_cast<int>(value);
        else
            std::fprintf(stderr, "FMODKit: ORVIK_AUDIO_SPEAKERMODE \"%s\" is not a speaker mode from 1 to 6; using 2\n", mode);
    }

    if (const char* blocks = std::getenv("ORVIK_AUDIO_NRT_BLOCKS"))
    {
        char* end = nullptr;
        long value = std::strtol(blocks, &end, 10);
        // A number too large for a long comes back as the largest long, so the upper bound refuses
        // overflow as well.
        if (end != blocks && *end == '\0' && value >= 1 && value <= 4096)
            system.m_NRTBlocks = static_cast<unsigned>(value);
        else
            std::fprintf(stderr, "FMODKit: ORVIK_AUDIO_NRT_BLOCKS \"%s\" is not a count from 1 to 4096; using 1\n", blocks);
    }

    if (const char* start = std::getenv("ORVIK_AUDIO_CLOCK_START"))
    {
        char* end = nullptr;
        // strtoull sets errno on overflow but does not clear it on success, so an old error would
        // otherwise refuse a good value.
        errno = 0;
        // Base 0 goes by the prefix: "0x100" is 256, "010" is octal 8 and "10" is ten.
        unsigned long long value = std::strtoull(start, &end, 0);
        // strtoull accepts a minus sign and wraps, so "-1" would become the largest clock value;
        // the test of the first character refuses it.
        if (end != start && *end == '\0' && errno == 0 && start[0] != '-')
            system.m_Clock.store(value);
        else
            std::fprintf(stderr, "FMODKit: ORVIK_AUDIO_CLOCK_START \"%s\" is not a clock value; starting at 0\n", start);
    }
}

// Without SDL audio the count is 0 and the name list is left as it was, so the count is what tells
// whether there are devices.
void RefreshDevices(SystemImpl& system)
{
    system.m_DeviceCount = system.m_SDLStarted ? ListSDLDevices(system.m_DeviceNames) : 0;
}
} // namespace

SystemImpl::SystemImpl()
    : m_ReverbSends(kFMODMemoryDSPBuffer), m_SourceScratch(kFMODMemoryDSPBuffer), m_ChannelScratch(kFMODMemoryDSPBuffer)
{
    // Paired with RemoveSystem in the destructor. This is separate from RegisterSystem, which
    // CreateSystem calls and release undoes.
    AddSystem();
}

SystemImpl::~SystemImpl()
{
    RemoveSystem();
}

// The stored thread ID counts only while a block is being mixed; outside one it may name a thread
// that mixed earlier, so both tests are needed.
bool SystemImpl::OnMixerThread() const
{
    return m_InBlock && Thread::EqualsCurrentThreadID(m_MixerThread.load());
}

// The caller holds m_Lock. The no-sound type wins over the choice from the environment and has one
// driver. A count of 0 makes StartOutput fail and setOutputDriver refuse every index.
int SystemImpl::DriverCount() const
{
    if (m_OutputType == kFMODOutputTypeNoSound)
        return 1;
    switch (m_Choice)
    {
    case OutputChoice::SDL:
        return m_DeviceCount;
    case OutputChoice::WAV:
        return 1;
    case OutputChoice::None:
        break;
    }
    return 0;
}

FMOD_RESULT FMOD::CreateSystem(FMOD::System** system)
{
    if (!system)
        return kFMODInvalidParameter;
    *system = nullptr;
    SystemImpl* made = New<SystemImpl>(kFMODMemoryObject);
    if (!made)
        return kFMODOutOfMemory;
    if (!RegisterSystem(made))
    {
        // The destructor balances the constructor's AddSystem, so a system that could not be
        // registered leaves nothing behind.
        Delete(made);
        return kFMODOutOfMemory;
    }
    ReadEnvironment(*made);
    if (made->m_Choice == OutputChoice::SDL)
    {
        // A failure here is not a failure of CreateSystem. It leaves no devices, so init fails
        // later unless the caller has switched to the no-sound output.
        made->m_SDLStarted = StartSDLAudio();
        RefreshDevices(*made);
        made->m_LastDevicePoll = GetTimeSinceStartup();
    }
    *system = made;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::release()
{
    SystemImpl* system = Impl(this);
    // The mixer has to stop before anything it may read is destroyed. close returns at once on a
    // system that was not initialised, so this call needs no check.
    close();
    for (RecordDriver* driver : system->m_RecordDrivers)
        DestroyRecordDriver(driver);
    system->m_RecordDrivers.clear();
    if (system->m_StreamThread)
    {
        // Stopped before the sounds are deleted, because the thread keeps plain pointers to them
        // in its streams and queued opens.
        system->m_StreamThread->Stop();
        Delete(system->m_StreamThread);
        system->m_StreamThread = nullptr;
    }
    {
        Mutex::AutoLock lock(system->m_Lock);
        // These two loops run until the lists are empty, so DestroyGroup and DestroyUnit must each
        // take their entry out of the list. Reverbs and sounds are deleted in place and their
        // lists cleared afterwards.
        while (!system->m_Groups.empty())
            system->DestroyGroup(system->m_Groups.back());
        while (!system->m_Units.empty())
            system->DestroyUnit(system->m_Units.back());
        for (ReverbImpl* reverb : system->m_Reverbs)
            Delete(reverb);
        system->m_Reverbs.clear();
        for (SoundImpl* sound : system->m_Sounds)
            Delete(sound);
        system->m_Sounds.clear();
    }
    if (system->m_SDLStarted)
        StopSDLAudio();
    ClearCallLog(system);
    UnregisterSystem(system);
    // The lock is a member of the system, which is why the locked block above is closed before
    // this.
    Delete(system);
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setFileHooks(FMOD_FILE_OPEN_HOOK useropen, FMOD_FILE_CLOSE_HOOK userclose, FMOD_FILE_READ_HOOK userread,
                                       FMOD_FILE_SEEK_HOOK userseek, int blockalign)
{
    SystemImpl* system = Impl(this);
    if (blockalign < -1)
        return kFMODInvalidParameter;
    // All four or none.
    bool any = useropen || userclose || userread || userseek;
    // Four null hooks pass this check and take away hooks set earlier. The block alignment is
    // stored either way.
    bool all = useropen && userclose && userread && userseek;
    if (any && !all)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    system->m_FileOpen = useropen;
    system->m_FileClose = userclose;
    system->m_FileRead = userread;
    system->m_FileSeek = userseek;
    system->m_FileBlockAlign = blockalign;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setOutputType(int output)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock lock(system->m_Lock);
    if (system->m_Initialised)
        return kFMODInvalidParameter;
    if (output != kFMODOutputTypeDefault && output != kFMODOutputTypeNoSound)
        return kFMODInvalidParameter;
    system->m_OutputType = output;
    // The old index counted the drivers of the previous output type, while 0 is the first of the
    // new one.
    system->m_Driver = 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getOutputType(int* output)
{
    SystemImpl* system = Impl(this);
    if (!output)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    *output = system->m_OutputType;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getNumOutputDrivers(int* numdrivers)
{
    SystemImpl* system = Impl(this);
    if (!numdrivers)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    *numdrivers = system->DriverCount();
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getOutputDriver(int* driver)
{
    SystemImpl* system = Impl(this);
    if (!driver)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    *driver = system->m_Driver;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setOutputDriver(int driver)
{
    SystemImpl* system = Impl(this);
    bool restart;
    {
        Mutex::AutoLock lock(system->m_Lock);
        if (driver < 0 || driver >= system->DriverCount())
            return kFMODInvalidParameter;
        if (system->m_FailNextDriverChoice)
        {
            // The flag fails one choice only, and the driver index keeps its old value.
            system->m_FailNextDriverChoice = false;
            return kFMODOutputFailed;
        }
        system->m_Driver = driver;
        // A running SDL output moves to the chosen device (after a change of
        // the device list the same index may name another device).
        restart = system->m_Initialised && system->m_OutputType == kFMODOutputTypeDefault && system->m_Choice == OutputChoice::SDL;
    }
    if (!restart)
        return FMOD_OK;
    // Called without m_Lock, since both functions take it themselves. If the new output does not
    // start, the system stays initialised with no output, which update allows for by testing the
    // pointer.
    system->StopOutput();
    return system->StartOutput();
}

FMOD_RESULT FMOD::System::getOutputDriverCaps(int id, unsigned int* caps, int* outputrate, int* speakermode)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock lock(system->m_Lock);
    if (id < 0 || id >= system->DriverCount())
        return kFMODInvalidParameter;
    // These answers stand for the no-sound output. The SDL and WAV branches below replace what
    // they know better.
    unsigned int driverCaps = kFMODCapsFloat;
    int rate = 48000;
    int mode = kFMODSpeakerModeStereo;
    if (system->m_OutputType == kFMODOutputTypeDefault && system->m_Choice == OutputChoice::SDL)
    {
        // SDL converts from any of these to what the device takes.
        driverCaps = kFMODCapsPCM8 | kFMODCapsPCM16 | kFMODCapsPCM32 | kFMODCapsFloat;
        int channels = 2;
        if (GetSDLDeviceFormat(id, &rate, &channels))
        {
            // Indexed by the device's channel count. Counts without a layout of their own take
            // another: 0 and 3 report stereo and 7 reports 5.1.
            static const int kModes[9] = {kFMODSpeakerModeStereo,       kFMODSpeakerModeMono,         kFMODSpeakerModeStereo,
                                          kFMODSpeakerModeStereo,       kFMODSpeakerModeQuad,         kFMODSpeakerModeSurround,
                                          kFMODSpeakerModeFivePointOne, kFMODSpeakerModeFivePointOne, kFMODSpeakerModeSevenPointOne};
            // A device with more than 8 channels reports the 7.1 entry.
            mode = kModes[std::clamp(channels, 0, 8)];
        }
    }
    else if (system->m_OutputType == kFMODOutputTypeDefault && system->m_Choice == OutputChoice::WAV)
    {
        rate = system->Rate();
        mode = system->m_WAVSpeakerMode;
    }
    if (caps)
        *caps = driverCaps;
    if (outputrate)
        *outputrate = rate;
    if (speakermode)
        *speakermode = mode;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setSpeakerMode(int speakermode)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock lock(system->m_Lock);
    if (system->m_Initialised || SpeakerCount(speakermode) == 0)
        return kFMODInvalidParameter;
    system->m_SpeakerMode = speakermode;
    // A setting of 0 means the output channels follow the speaker mode. A count chosen through
    // setSoftwareFormat stays in force when the mode changes.
    if (system->m_OutputChannelsSetting.load() == 0)
        system->m_OutputChannels.store(SpeakerCount(speakermode));
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getSpeakerMode(int* speakermode)
{
    SystemImpl* system = Impl(this);
    if (!speakermode)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    *speakermode = system->m_SpeakerMode;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setDSPBufferSize(unsigned int bufferlength, int numbuffers)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock lock(system->m_Lock);
    // The block length sizes the mixing buffers, so it is fixed once init has run.
    if (system->m_Initialised || bufferlength < 1 || bufferlength > kMaxBlockLength || numbuffers < 1 || numbuffers > 64)
        return kFMODInvalidParameter;
    system->m_BlockLength.store(bufferlength);
    system->m_BlockCount.store(numbuffers);
    return FMOD_OK;
}

// Read without the system's lock: the values change only before init, and a
// mixer callback may hold locks of its own that the caller holds too.
FMOD_RESULT FMOD::System::getDSPBufferSize(unsigned int* bufferlength, int* numbuffers)
{
    SystemImpl* system = Impl(this);
    if (bufferlength)
        *bufferlength = system->BlockLength();
    if (numbuffers)
        *numbuffers = system->m_BlockCount.load(std::memory_order_relaxed);
    return FMOD_OK;
}

// Every argument is checked before the first store, so a refused call leaves the old format whole.
FMOD_RESULT FMOD::System::setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int outputchannels, int maxinputchannels,
                                            int resampler)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock lock(system->m_Lock);
    if (system->m_Initialised)
        return kFMODInvalidParameter;
    if (samplerate < 8000 || samplerate > 192000)
        return kFMODInvalidParameter;
    // The mixer mixes floats with its one resampler.
    if (format != kFMODSoundFormatFloat || resampler != kFMODResamplerLinear)
        return kFMODInvalidParameter;
    if (outputchannels < 0 || outputchannels > kMaxChannels || maxinputchannels < 1 || maxinputchannels > kMaxChannels)
        return kFMODInvalidParameter;
    system->m_Rate.store(samplerate);
    system->m_OutputChannelsSetting.store(outputchannels);
    system->m_MaxInputChannels.store(maxinputchannels);
    // With outputchannels at 0 a stereo speaker mode gives 2 channels here, and a later
    // setSpeakerMode changes that count again.
    system->m_OutputChannels.store(outputchannels ? outputchannels : SpeakerCount(system->m_SpeakerMode));
    return FMOD_OK;
}

// Without the system's lock, as getDSPBufferSize.
FMOD_RESULT FMOD::System::getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* outputchannels, int* maxinputchannels,
                                            int* resampler, int* bits)
{
    SystemImpl* system = Impl(this);
    if (samplerate)
        *samplerate = system->Rate();
    if (format)
        *format = kFMODSoundFormatFloat;
    if (outputchannels)
        *outputchannels = system->OutputChannels();
    if (maxinputchannels)
        *maxinputchannels = system->m_MaxInputChannels.load(std::memory_order_relaxed);
    if (resampler)
        *resampler = kFMODResamplerLinear;
    if (bits)
        *bits = 32;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setSoftwareChannels(int numsoftwarechannels)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock lock(system->m_Lock);
    if (system->m_Initialised || numsoftwarechannels < 0 || numsoftwarechannels > kMaxVirtualVoices)
        return kFMODInvalidParameter;
    // This is separate from the limit given to init: m_MaxVirtual bounds how many channels may
    // play at once, and StartChannel does not look at m_RealVoices.
    system->m_RealVoices = numsoftwarechannels;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getSoftwareChannels(int* numsoftwarechannels)
{
    SystemImpl* system = Impl(this);
    if (!numsoftwarechannels)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    *numsoftwarechannels = system->m_RealVoices;
    return FMOD_OK;
}

// Works in two steps, the graph under the lock and then the output without it. A failure in either
// takes the graph down again, so the system is back to uninitialised and init may be called again.
FMOD_RESULT FMOD::System::init(int maxchannels, unsigned int flags, void* extradriverdata)
{
    (void)extradriverdata;
    SystemImpl* system = Impl(this);
    {
        Mutex::AutoLock lock(system->m_Lock);
        if (system->m_Initialised || maxchannels < 1 || maxchannels > kMaxVirtualVoices)
            return kFMODInvalidParameter;
        // Refused before anything has been changed.
        if (flags & kFMODInitNetworkProfiler)
            return kFMODNetworkSocketError;
        int setting = system->m_OutputChannelsSetting.load();
        system->m_OutputChannels.store(setting ? setting : SpeakerCount(system->m_SpeakerMode));
        system->m_MaxVirtual = maxchannels;
        if (!system->BuildGraph())
        {
            // BuildGraph may have stopped halfway, so TearDownGraph has to cope with a graph that
            // is only partly there.
            system->TearDownGraph();
            return kFMODOutOfMemory;
        }
        // Set before the output starts, so the setters that need an uninitialised system already
        // refuse and the format cannot change under the starting output.
        system->m_Initialised = true;
    }
    FMOD_RESULT started = system->StartOutput();
    if (started != FMOD_OK)
    {
        Mutex::AutoLock lock(system->m_Lock);
        system->TearDownGraph();
        system->m_Initialised = false;
    }
    return started;
}

// Copies the settings under the lock, then creates and starts the output without it. The caller
// must not hold m_Lock and must have stopped the previous output, as m_Output is simply
// overwritten.
FMOD_RESULT SystemImpl::StartOutput()
{
    int driver;
    int outputType;
    OutputChoice choice;
    int drivers;
    {
        Mutex::AutoLock lock(m_Lock);
        driver = m_Driver;
        outputType = m_OutputType;
        choice = m_Choice;
        drivers = DriverCount();
    }
    if (drivers == 0)
    {
        Diagnose("no output driver (ORVIK_AUDIO_OUTPUT, or SDL's audio did not start)");
        return kFMODOutputFailed;
    }
    Output* output = nullptr;
    if (outputType == kFMODOutputTypeNoSound)
        output = CreateNoSoundOutput(this);
    else if (choice == OutputChoice::WAV)
        output = CreateWAVOutput(this, m_WAVPath.empty() ? "" : m_WAVPath.data());
    else
        output = CreateSDLOutput(this, driver);
    if (!output)
        return kFMODOutOfMemory;
    FMOD_RESULT started = output->Start();
    if (started != FMOD_OK)
    {
        Delete(output);
        return started;
    }
    Mutex::AutoLock lock(m_Lock);
    // Stored only after a successful start, so update does not find an output that is not running.
    m_Output = output;
    return FMOD_OK;
}

void SystemImpl::StopOutput()
{
    Output* output;
    {
        Mutex::AutoLock lock(m_Lock);
        output = m_Output;
        // Taken out under the lock, so of two calls only one gets the pointer to delete, and a
        // call without an output does nothing.
        m_Output = nullptr;
    }
    // Without the lock: the output's thread may be waiting for it to mix.
    if (output)
    {
        output->Stop();
        Delete(output);
    }
}

FMOD_RESULT FMOD::System::close()
{
    SystemImpl* system = Impl(this);
    {
        Mutex::AutoLock lock(system->m_Lock);
        if (!system->m_Initialised)
            return FMOD_OK;
    }
    // The output goes first, so that no block is being mixed while the graph is taken down.
    system->StopOutput();
    Mutex::AutoLock lock(system->m_Lock);
    system->TearDownGraph();
    system->m_Initialised = false;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::update()
{
    SystemImpl* system = Impl(this);
    // The clock is read for the update's CPU figure once one has been asked for.
    const bool measure = system->m_MeasureUsage.load(std::memory_order_relaxed);
    double started = measure ? GetTimeSinceStartup() : 0.0;
    // Holds the handle instead of the object, since a callback may stop or reuse the channel. The
    // callback pointer is copied while the lock is held.
    struct Ended
    {
        FMOD::Channel* handle;
        FMOD_CHANNEL_CALLBACK callback;
    };
    Vector<Ended> ended;
    bool deviceChange;
    FMOD_SYSTEM_CALLBACK callback;
    {
        Mutex::AutoLock lock(system->m_Lock);
        if (!system->m_Initialised)
            return kFMODNotInitialised;
        for (ChannelImpl* channel : system->m_Live)
            if (channel->m_Ended)
                ended.push_back({ChannelHandle(channel), channel->m_Callback});
        // Read and cleared in one locked step, so several raises between two updates lead to one
        // callback.
        deviceChange = system->m_DeviceChangeRaised;
        system->m_DeviceChangeRaised = false;
        if (system->m_Choice == OutputChoice::SDL && system->m_OutputType == kFMODOutputTypeDefault && system->m_SDLStarted &&
            started - system->m_LastDevicePoll >= 1.0)
        {
            system->m_LastDevicePoll = started;
            Vector<char> before = system->m_DeviceNames;
            int count = system->m_DeviceCount;
            RefreshDevices(*system);
            if (count != system->m_DeviceCount || before != system->m_DeviceNames)
                deviceChange = true;
        }
        callback = system->m_Callback;
    }

    // Callbacks run without the lock: they may call back into the kit.
    for (const Ended& entry : ended)
        if (entry.callback)
            entry.callback(reinterpret_cast<FMOD_CHANNEL*>(entry.handle), kFMODChannelCallbackEnd, nullptr, nullptr);
    {
        Mutex::AutoLock lock(system->m_Lock);
        // Channels are freed after their callbacks, so a callback can still use its handle. Both
        // the lookup and m_Ended are tested again, because a callback may already have freed the
        // channel or changed its state.
        for (const Ended& entry : ended)
            if (ChannelImpl* channel = FindChannel(system, entry.handle); channel && channel->m_Ended)
                system->FreeChannel(channel);
    }
    if (deviceChange && callback)
        callback(reinterpret_cast<FMOD_SYSTEM*>(static_cast<FMOD::System*>(system)), kFMODSystemCallbackDeviceListChanged, nullptr,
                 nullptr);

    // Comes after the frees, so no work goes into ended channels, and before the mixing below, so
    // those blocks use the current positions.
    system->Compute3D(nullptr);

    Output* output;
    unsigned blocks;
    {
        Mutex::AutoLock lock(system->m_Lock);
        output = system->m_Output;
        blocks = system->m_NRTBlocks;
    }
    // Taken before MixBlocks, so the update figure leaves out the mixing that a non-real-time
    // output does inside this call.
    double own = measure ? GetTimeSinceStartup() - started : 0.0;
    if (output && output->IsNonRealTime())
        output->MixBlocks(blocks);
    if (!measure)
        return FMOD_OK;

    // The figure is a share of one block's playing time. A block of 1024 frames at 48000 Hz lasts
    // 21.3 ms, so an update of 1 ms counts as about 4.7 percent; longer updates are capped at 100.
    double blockSeconds = static_cast<double>(system->BlockLength()) / system->Rate();
    Mutex::AutoLock lock(system->m_Lock);
    system->m_UpdateUsage = static_cast<float>(std::min(100.0, own / blockSeconds * 100.0));
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT filebuffersizetype)
{
    SystemImpl* system = Impl(this);
    if (filebuffersize == 0 ||
        (filebuffersizetype != FMOD_TIMEUNIT_MS && filebuffersizetype != FMOD_TIMEUNIT_PCM && filebuffersizetype != kFMODTimeUnitRawBytes))
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    // The size is kept in the unit it was given in, not converted, so number and unit must be
    // stored and read together under the lock.
    system->m_StreamBufferSize = filebuffersize;
    system->m_StreamBufferUnit = filebuffersizetype;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getStreamBufferSize(unsigned int* filebuffersize, FMOD_TIMEUNIT* filebuffersizetype)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock lock(system->m_Lock);
    if (filebuffersize)
        *filebuffersize = system->m_StreamBufferSize;
    if (filebuffersizetype)
        *filebuffersizetype = system->m_StreamBufferUnit;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::setCallback(FMOD_SYSTEM_CALLBACK callback)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock lock(system->m_Lock);
    system->m_Callback = callback;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::set3DRolloffCallback(FMOD_ROLLOFF_CALLBACK callback)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock lock(system->m_Lock);
    system->m_Rolloff = callback;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    SystemImpl* system = Impl(this);
    // The distance factor must be above zero because the Doppler step multiplies the speed of
    // sound by it. A Doppler scale of 0 turns the shift off, and a rolloff scale of 0 keeps the
    // kit's own attenuation at full level at every distance.
    if (!IsFinite(dopplerscale) || !IsFinite(distancefactor) || !IsFinite(rolloffscale) || dopplerscale < 0.0f || distancefactor <= 0.0f ||
        rolloffscale < 0.0f)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    system->m_DopplerScale = dopplerscale;
    system->m_DistanceFactor = distancefactor;
    system->m_RolloffScale = rolloffscale;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock lock(system->m_Lock);
    if (dopplerscale)
        *dopplerscale = system->m_DopplerScale;
    if (distancefactor)
        *distancefactor = system->m_DistanceFactor;
    if (rolloffscale)
        *rolloffscale = system->m_RolloffScale;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel, const FMOD_VECTOR* forward,
                                                  const FMOD_VECTOR* up)
{
    SystemImpl* system = Impl(this);
    // All the vectors are checked before the first is stored, so a refused call does not leave a
    // half-moved listener. Forward and up need not have unit length, since the pan is divided by
    // the length of their cross product.
    if (listener != 0 || !IsFinite(pos) || !IsFinite(vel) || !IsFinite(forward) || !IsFinite(up))
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    if (pos)
        system->m_ListenerPos = *pos;
    if (vel)
        system->m_ListenerVel = *vel;
    if (forward)
        system->m_ListenerForward = *forward;
    if (up)
        system->m_ListenerUp = *up;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::get3DListenerAttributes(int listener, FMOD_VECTOR* pos, FMOD_VECTOR* vel, FMOD_VECTOR* forward, FMOD_VECTOR* up)
{
    SystemImpl* system = Impl(this);
    if (listener != 0)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    if (pos)
        *pos = system->m_ListenerPos;
    if (vel)
        *vel = system->m_ListenerVel;
    if (forward)
        *forward = system->m_ListenerForward;
    if (up)
        *up = system->m_ListenerUp;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getMasterChannelGroup(FMOD::ChannelGroup** channelgroup)
{
    SystemImpl* system = Impl(this);
    if (!channelgroup)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    *channelgroup = nullptr;
    // The output pointer is already null at this point, so a caller that ignores the error does
    // not keep an old group.
    if (!system->m_Initialised)
        return kFMODNotInitialised;
    *channelgroup = system->m_Master;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::createChannelGroup(const char* name, FMOD::ChannelGroup** channelgroup)
{
    SystemImpl* system = Impl(this);
    if (!channelgroup)
        return kFMODInvalidParameter;
    *channelgroup = nullptr;
    Mutex::AutoLock lock(system->m_Lock);
    // The group's buffers are sized by the block length and output channels, which are settled
    // only once init has run.
    if (!system->m_Initialised)
        return kFMODNotInitialised;
    GroupImpl* group = New<GroupImpl>(kFMODMemoryObject, system, false);
    // The mix buffer holds one interleaved block: 1024 frames at 2 channels are 2048 floats. The
    // group joins m_Groups only when all of its memory is there.
    if (!group || !group->m_Head || !group->m_Head->EnsureBuffers(system->BlockLength(), system->OutputChannels()) ||
        !group->m_ChannelMix.Resize(static_cast<size_t>(system->BlockLength()) * system->OutputChannels()))
    {
        Delete(group);
        return kFMODOutOfMemory;
    }
    // snprintf cuts a long name to fit and still terminates it.
    if (name)
        std::snprintf(group->m_Name, sizeof(group->m_Name), "%s", name);
    system->m_Groups.push_back(group);
    *channelgroup = group;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::createDSP(const FMOD_DSP_DESCRIPTION* description, FMOD::DSP** dsp)
{
    SystemImpl* system = Impl(this);
    if (!description || !dsp)
        return kFMODInvalidParameter;
    *dsp = nullptr;
    if (description->numparameters < 0 || description->numparameters > 1024 || (description->numparameters > 0 && !description->parameters))
        return kFMODInvalidParameter;
    for (int i = 0; i < description->numparameters; ++i)
    {
        const FMOD_DSP_PARAMETER_DESCRIPTION& parameter = description->parameters[i];
        // NaN and infinite limits are refused along with reversed ones, because NaN would slip
        // through the min and max comparison.
        if (!IsFinite(parameter.min) || !IsFinite(parameter.max) || !IsFinite(parameter.defaultvalue) || parameter.min > parameter.max)
            return kFMODInvalidParameter;
    }
    Mutex::AutoLock lock(system->m_Lock);
    UnitImpl* unit = New<UnitImpl>(kFMODMemoryObject, system, UnitKind::User);
    if (!unit)
        return kFMODOutOfMemory;
    unit->m_Description = *description;
    std::memcpy(unit->m_Name, description->name, sizeof(unit->m_Name));
    // The bytes are copied as they are, so a name that fills the whole field has no terminator of
    // its own. The parameter names and labels below get the same treatment.
    unit->m_Name[sizeof(unit->m_Name) - 1] = '\0';
    unit->m_Parameters.assign(description->parameters, description->parameters + description->numparameters);
    for (FMOD_DSP_PARAMETER_DESCRIPTION& parameter : unit->m_Parameters)
    {
        parameter.name[kFMODParameterNameLength - 1] = '\0';
        parameter.label[kFMODParameterNameLength - 1] = '\0';
        // m_Values runs parallel to m_Parameters: the value at an index belongs to the parameter
        // at that index.
        unit->m_Values.push_back(parameter.defaultvalue);
    }
    // The description was copied with the caller's pointer in it. Pointing it at the unit's own
    // array lets the caller drop its parameters, and createDSPByType relies on this because its
    // list is a local.
    unit->m_Description.parameters = unit->m_Parameters.data();
    unit->m_UserData = description->userdata;
    // Before init the format may still change, so no buffers are made yet.
    if (system->m_Initialised && !unit->EnsureBuffers(system->BlockLength(), system->OutputChannels()))
    {
        Delete(unit);
        return kFMODOutOfMemory;
    }
    if (unit->m_Description.create)
    {
        // Runs last, when the unit's values and user data are in place, and with m_Lock held,
        // unlike the callbacks in update. Its error goes back to the caller unchanged, and the
        // unit has not joined m_Units by then.
        FMOD_RESULT created = unit->m_Description.create(&unit->m_State);
        if (created != FMOD_OK)
        {
            Delete(unit);
            return created;
        }
    }
    system->m_Units.push_back(unit);
    *dsp = unit;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::createDSPByType(int type, FMOD::DSP** dsp)
{
    if (!dsp)
        return kFMODInvalidParameter;
    *dsp = nullptr;
    FMOD_DSP_DESCRIPTION description;
    Vector<FMOD_DSP_PARAMETER_DESCRIPTION> parameters;
    if (!BuiltInDescription(type, description, parameters))
        return kFMODInvalidParameter;
    return createDSP(&description, dsp);
}

namespace
{
// The common path of playSound and playDSP, which pass either a sound or a unit and null for the
// other. The channel is set up and listed in one locked step, so the mixer does not see it half
// made.
FMOD_RESULT StartChannel(SystemImpl* system, SoundImpl* sound, UnitImpl* unit, int channelid, bool paused, FMOD::Channel** out)
{
    if (out)
        *out = nullptr;
    ChannelImpl* channel = nullptr;
    FMOD::Channel* handle = nullptr;
    bool is3D = false;
    {
        Mutex::AutoLock lock(system->m_Lock);
        if (!system->m_Initialised)
            return kFMODNotInitialised;
        if (channelid != FMOD_CHANNEL_FREE)
            return kFMODInvalidParameter;
        // Ended channels stay in m_Live until update frees them, so they are left out of the
        // count. With a limit of 32 and 32 live channels, 2 of them ended, a new one may still
        // start.
        int playing = 0;
        for (ChannelImpl* live : system->m_Live)
            if (!live->m_Ended)
                ++playing;
        if (playing >= system->m_MaxVirtual)
            return kFMODNoFreeChannel;
        // The acquire pairs with the release store at the end of a background open, so what the
        // open wrote to the sound is visible once the state reads ready.
        if (sound && sound->m_OpenState.load(std::memory_order_acquire) != kFMODOpenStateReady)
            return kFMODNotReady;
        // A stream plays on one channel at a time.
        if (sound && sound->m_Stream)
            system->StopChannelsOf(sound, nullptr);
        if (!system->m_FreeChannels.empty())
        {
            // Taken from the front while FreeChannel adds at the back, so the object that has been
            // free longest is reused first.
            channel = system->m_FreeChannels.front();
            system->m_FreeChannels.erase(system->m_FreeChannels.begin());
        }
        else
        {
            if (system->m_ChannelObjects.size() >= kMaxChannelObjects)
                return kFMODNoFreeChannel;
            channel = New<ChannelImpl>(kFMODMemoryObject, system);
            if (!channel)
                return kFMODOutOfMemory;
            // The index is the object's place in m_ChannelObjects. FreeChannel keeps objects there
            // for reuse, so the index stays valid.
            channel->m_Index = static_cast<unsigned>(system->m_ChannelObjects.size());
            system->m_ChannelObjects.push_back(channel);
        }
        channel->Reset(sound, unit, system->m_Master);
        if (FMOD_RESULT pulled = PreparePull(channel); pulled != FMOD_OK)
        {
            channel->Reset(nullptr, nullptr, nullptr);
            system->m_FreeChannels.push_back(channel);
            return pulled;
        }
        channel->m_Paused = paused;
        channel->m_StartOrder = ++system->m_StartCounter;
        // Counted down again in FreeChannel, so each start of a unit must end there.
        if (unit)
            ++unit->m_PlayingChannels;
        // The channel is now in two lists, m_Live and its group's, and FreeChannel has to take it
        // out of both.
        system->m_Live.push_back(channel);
        system->m_Master->m_Channels.push_back(channel);
        handle = ChannelHandle(channel);
        is3D = channel->Is3D();
    }
    // A 3D channel that starts at once gets its levels now instead of at the next update. The lock
    // is released first because Compute3D takes it and may run the rolloff callback; the handle
    // stays usable even if the channel ends meanwhile.
    if (!paused && is3D)
        system->Compute3D(handle);
    if (out)
        *out = handle;
    return FMOD_OK;
}
} // namespace

FMOD_RESULT FMOD::System::playSound(int channelid, FMOD::Sound* sound, bool paused, FMOD::Channel** channel)
{
    if (!sound)
        return kFMODInvalidParameter;
    return StartChannel(Impl(this), Impl(sound), nullptr, channelid, paused, channel);
}

FMOD_RESULT FMOD::System::playDSP(int channelid, FMOD::DSP* dsp, bool paused, FMOD::Channel** channel)
{
    // Only units made by createDSP can be a channel's source; the kinds the kit makes for itself
    // are refused.
    if (!dsp || Impl(dsp)->m_Kind != UnitKind::User)
        return kFMODInvalidParameter;
    return StartChannel(Impl(this), nullptr, Impl(dsp), channelid, paused, channel);
}

FMOD_RESULT FMOD::System::getDSPClock(unsigned int* hi, unsigned int* lo)
{
    // A single atomic load, so the two halves belong to the same moment. A clock of 4294967301
    // gives hi 1 and lo 5.
    uint64_t clock = Impl(this)->m_Clock.load();
    if (hi)
        *hi = static_cast<unsigned int>(clock >> 32);
    if (lo)
        *lo = static_cast<unsigned int>(clock & 0xFFFFFFFFu);
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getCPUUsage(float* dsp, float* stream, float* update, float* total)
{
    SystemImpl* system = Impl(this);
    // The first call switches the measuring on, so the update figure means something only after a
    // later update. The stream figure is given as 0 and is not part of the total.
    system->m_MeasureUsage.store(true, std::memory_order_relaxed);
    float mixing = system->m_DSPUsage.load(std::memory_order_relaxed);
    float updating;
    {
        Mutex::AutoLock lock(system->m_Lock);
        updating = system->m_UpdateUsage;
    }
    if (dsp)
        *dsp = mixing;
    if (stream)
        *stream = 0.0f;
    if (update)
        *update = updating;
    if (total)
        *total = mixing + updating;
    return FMOD_OK;
}

// The caller holds m_Lock. The group and the source unit must be dealt with before Reset, which is
// given null for both. The object is not deleted but goes back to the free list for StartChannel.
void FMODKit::SystemImpl::FreeChannel(ChannelImpl* channel)
{
    if (channel->m_Group)
    {
        Vector<ChannelImpl*>& members = channel->m_Group->m_Channels;
        members.erase(std::remove(members.begin(), members.end(), channel), members.end());
    }
    m_Live.erase(std::remove(m_Live.begin(), m_Live.end(), channel), m_Live.end());
    if (channel->m_SourceUnit)
        --channel->m_SourceUnit->m_PlayingChannels;
    channel->Reset(nullptr, nullptr, nullptr);
    channel->m_InUse = false;
    m_FreeChannels.push_back(channel);
}
