// Recording: SDL's capture devices under the SDL output, and WAV files named
// by ORVIK_AUDIO_RECORD ("name=file.wav;name=file.wav") under the WAV output,
// read in step with the clock. Both write into a user-created sample.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/FMOD/FMODKitDecode.h"
#include "External/FMOD/FMODKitInternal.h"

using namespace FMODKit;

namespace
{
// Four of these five formats can also be opened through SDL; a driver fed from a file can offer
// 24-bit as well, because FromFloat writes the packed three-byte samples itself.
constexpr unsigned kAllFormats = kFMODCapsPCM8 | kFMODCapsPCM16 | kFMODCapsPCM24 | kFMODCapsPCM32 | kFMODCapsFloat;

// The drivers, listed once per system (under the lock).
void ListDrivers(SystemImpl* system)
{
    // While the flag is set later calls return at once, so ids stay stable: an id is simply an
    // index into m_RecordDrivers. The flag goes up before the work, so a listing that finds
    // nothing is not repeated either.
    if (system->m_RecordDriversListed)
        return;
    system->m_RecordDriversListed = true;
    if (system->m_Choice == OutputChoice::WAV)
    {
        if (system->m_RecordSpec.empty())
            return;
        const char* at = system->m_RecordSpec.data();
        while (*at)
        {
            const char* end = std::strchr(at, ';');
            // Each entry runs to the next ';' or to the terminating zero. For "mic=a.wav;b" the
            // first has length 9 with '=' at offset 3, giving name "mic" and path "a.wav"; the
            // second, "b", has no '=' and is reported and skipped. An empty name or an empty path
            // is refused the same way.
            size_t length = end ? static_cast<size_t>(end - at) : std::strlen(at);
            const char* equals = static_cast<const char*>(std::memchr(at, '=', length));
            if (!equals || equals == at || equals + 1 == at + length)
                std::fprintf(stderr, "FMODKit: ORVIK_AUDIO_RECORD entry \"%.*s\" is not name=file.wav; skipped\n", static_cast<int>(length),
                             at);
            else if (RecordDriver* driver = New<RecordDriver>(kFMODMemoryObject))
            {
                // Cuts a long name so that at least one byte of the buffer stays unwritten for the
                // terminator.
                size_t nameLength = std::min<size_t>(static_cast<size_t>(equals - at), sizeof(driver->m_Name) - 1);
                std::memcpy(driver->m_Name, at, nameLength);
                driver->m_Path.assign(equals + 1, at + length);
                // The path is handed on through data() as a C string in startRecord, so it needs
                // its own zero.
                driver->m_Path.push_back('\0');
                driver->m_System = system;
                driver->m_Caps = kAllFormats;
                system->m_RecordDrivers.push_back(driver);
            }
            if (!end)
                break;
            // A trailing ';' leaves this on the terminating zero, which ends the loop without a
            // complaint about an empty entry.
            at = end + 1;
        }
        return;
    }
    if (system->m_Choice != OutputChoice::SDL || !system->m_SDLStarted)
        return;
    int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i)
    {
        RecordDriver* driver = New<RecordDriver>(kFMODMemoryObject);
        if (!driver)
            break;
        const char* name = SDL_GetAudioDeviceName(i, 1);
        std::snprintf(driver->m_Name, sizeof(driver->m_Name), "%s", name ? name : "");
        driver->m_System = system;
        // A non-negative index marks a driver as an SDL device; startRecord takes a negative one
        // to mean a driver that reads a file.
        driver->m_SDLIndex = i;
        // No 24-bit here: SDL has no such sample format, and SDLFormat answers 0 for it.
        driver->m_Caps = kFMODCapsPCM8 | kFMODCapsPCM16 | kFMODCapsPCM32 | kFMODCapsFloat;
        system->m_RecordDrivers.push_back(driver);
    }
}

// Lists the drivers on demand, so an id works even if the caller never asked for the count. Null
// for an id outside the list. The caller holds the system's lock.
RecordDriver* Driver(SystemImpl* system, int id)
{
    ListDrivers(system);
    if (id < 0 || static_cast<size_t>(id) >= system->m_RecordDrivers.size())
        return nullptr;
    return system->m_RecordDrivers[static_cast<size_t>(id)];
}

// Takes the driver out of recording (under the lock); the SDL device to close
// after the lock is let go, as its callback takes the lock.
SDL_AudioDeviceID EndUnderLock(RecordDriver* driver)
{
    SDL_AudioDeviceID device = driver->m_SDLDevice;
    driver->m_SDLDevice = 0;
    // The decoder reads from the source, so it goes first. The record position is left alone, so
    // getRecordPosition still tells how far an ended recording came; startRecord sets it back to
    // 0.
    Delete(driver->m_Decoder);
    Delete(driver->m_Source);
    driver->m_Decoder = nullptr;
    driver->m_Source = nullptr;
    driver->m_Recording = false;
    driver->m_Sound = nullptr;
    return device;
}

// Copies bytes (whole frames of the sound's format) into the recording
// sound at its record position; false once a sound that does not loop is full.
bool Store(RecordDriver* driver, const unsigned char* bytes, uint64_t size)
{
    SoundImpl* sound = driver->m_Sound;
    const unsigned frameBytes = static_cast<unsigned>(sound->m_Channels * (sound->m_Bits / 8));
    uint64_t frames = size / frameBytes;
    // Copies in runs that stop at the sound's end. With 1000 frames in the sound, position 900 and
    // 300 frames arriving, the first pass copies 100 and wraps to 0, the second copies 200.
    // Without looping it returns false after the first pass, the other 200 are dropped and the
    // position stays at 1000.
    while (frames > 0)
    {
        unsigned room = sound->m_Frames - driver->m_Position;
        unsigned count = static_cast<unsigned>(std::min<uint64_t>(frames, room));
        std::memcpy(sound->m_Data + static_cast<size_t>(driver->m_Position) * frameBytes, bytes, static_cast<size_t>(count) * frameBytes);
        bytes += static_cast<size_t>(count) * frameBytes;
        frames -= count;
        driver->m_Position += count;
        if (driver->m_Position == sound->m_Frames)
        {
            if (!driver->m_Loop)
                return false;
            driver->m_Position = 0;
        }
    }
    return true;
}

// Turns count samples (frames times channels) into the sound's format. Integers are scaled by the
// full negative range and then clamped, as +1.0 would land one past the largest value: in 8 bits
// -1.0 gives -128, 0.5 gives 64, and 1.0 gives 128, held to 127.
void FromFloat(FMOD_SOUND_FORMAT format, const float* in, unsigned char* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        double v = std::clamp(static_cast<double>(in[i]), -1.0, 1.0);
        switch (format)
        {
        case kFMODSoundFormatPCM8:
            out[i] = static_cast<unsigned char>(static_cast<signed char>(std::clamp(std::lround(v * 128.0), -128L, 127L)));
            break;
        case kFMODSoundFormatPCM16:
        {
            int16_t s = static_cast<int16_t>(std::clamp(std::lround(v * 32768.0), -32768L, 32767L));
            std::memcpy(out + 2 * i, &s, 2);
            break;
        }
        case kFMODSoundFormatPCM24:
        {
            int32_t s = static_cast<int32_t>(std::clamp(std::lround(v * 8388608.0), -8388608L, 8388607L));
            // Packed as three bytes, lowest first: 0.5 becomes 0x400000, stored as 00 00 40.
            out[3 * i] = static_cast<unsigned char>(s);
            out[3 * i + 1] = static_cast<unsigned char>(s >> 8);
            out[3 * i + 2] = static_cast<unsigned char>(s >> 16);
            break;
        }
        case kFMODSoundFormatPCM32:
        {
            // Rounded as long long because 1.0 gives 2147483648, which a 32-bit long cannot hold
            // before the clamp.
            int32_t s = static_cast<int32_t>(std::clamp<long long>(std::llround(v * 2147483648.0), INT32_MIN, INT32_MAX));
            std::memcpy(out + 4 * i, &s, 4);
            break;
        }
        default:
        {
            float f = static_cast<float>(v);
            std::memcpy(out + 4 * i, &f, 4);
            break;
        }
        }
    }
}

// SDL's capture thread: the device delivers the sound's own format.
void Captured(void* userdata, Uint8* stream, int length)
{
    RecordDriver* driver = static_cast<RecordDriver*>(userdata);
    Mutex::AutoLock lock(driver->m_System->m_Lock);
    // A buffer can still arrive after the recording has ended or filled its sound, since the
    // device is closed later and outside the lock; such buffers are dropped.
    if (!driver->m_Recording || !driver->m_Sound || length <= 0)
        return;
    if (!Store(driver, stream, static_cast<uint64_t>(length)))
        driver->m_Recording = false; // the device closes at endRecord
}

// 0 stands for a format SDL cannot deliver, and startRecord refuses the sound on it.
SDL_AudioFormat SDLFormat(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case kFMODSoundFormatPCM8:
        return AUDIO_S8;
    case kFMODSoundFormatPCM16:
        return AUDIO_S16LSB;
    case kFMODSoundFormatPCM32:
        return AUDIO_S32LSB;
    case kFMODSoundFormatFloat:
        return AUDIO_F32LSB;
    default:
        return 0;
    }
}
} // namespace

void FMODKit::DestroyRecordDriver(RecordDriver* driver)
{
    SDL_AudioDeviceID device;
    {
        Mutex::AutoLock lock(driver->m_System->m_Lock);
        device = EndUnderLock(driver);
    }
    // SDL_CloseAudioDevice waits for a running callback, and that callback uses the driver, so the
    // driver may be deleted only after the close.
    if (device)
        SDL_CloseAudioDevice(device);
    Delete(driver);
}

// Feeds the file drivers up to the system's clock. It takes no lock itself yet changes driver
// state and calls EndUnderLock, so the caller must hold the system's lock. SDL drivers have no
// decoder and are passed over; Captured fills their sounds.
void FMODKit::RecordBlock(SystemImpl* system, unsigned frames)
{
    (void)frames;
    for (RecordDriver* driver : system->m_RecordDrivers)
    {
        if (!driver->m_Recording || !driver->m_Decoder)
            continue;
        SoundImpl* sound = driver->m_Sound;
        uint64_t elapsed = system->m_Clock.load() - driver->m_StartClock;
        // The target is worked out from the start of the recording, not block by block, so
        // rounding does not build up. At an output rate of 48000 and a sound of 44100, 512 elapsed
        // frames give 470, 1024 give 940 and 1536 give 1411, so the third block writes 471.
        uint64_t target = static_cast<uint64_t>(static_cast<double>(elapsed) * sound->m_Frequency / system->Rate());
        const int channels = sound->m_Channels;
        const int fileChannels = driver->m_Decoder->m_Channels;
        const unsigned frameBytes = static_cast<unsigned>(channels * (sound->m_Bits / 8));
        float in[1024 * kMaxChannels];
        float mapped[1024 * kMaxChannels];
        // Four bytes a sample covers the widest formats, 32-bit integer and float; the 1024
        // matches the cap on count below.
        unsigned char bytes[1024 * kMaxChannels * 4];
        while (driver->m_Written < target && driver->m_Recording)
        {
            unsigned count = static_cast<unsigned>(std::min<uint64_t>(target - driver->m_Written, 1024));
            // Starts at 0, so a read that delivers nothing leaves the whole piece to be filled
            // with silence.
            unsigned got = 0;
            driver->m_Decoder->ReadFloat(in, count, &got);
            // Past the end of its file a driver records silence.
            std::fill(in + static_cast<size_t>(got) * fileChannels, in + static_cast<size_t>(count) * fileChannels, 0.0f);
            // Channels the file lacks repeat its last one: a mono file fills both sides of a
            // stereo sound, and a stereo file gives a four-channel sound 0, 1, 1, 1. Extra file
            // channels are dropped.
            for (unsigned i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    mapped[static_cast<size_t>(i) * channels + c] =
                        in[static_cast<size_t>(i) * fileChannels + std::min(c, fileChannels - 1)];
            FromFloat(sound->m_Format, mapped, bytes, static_cast<size_t>(count) * channels);
            driver->m_Written += count;
            // Ending clears m_Recording, which also stops the while loop. The returned device can
            // be ignored, as a driver with a decoder has none open.
            if (!Store(driver, bytes, static_cast<uint64_t>(count) * frameBytes))
                EndUnderLock(driver);
        }
    }
}

FMOD_RESULT FMOD::System::getRecordDriverCount(int* numdrivers)
{
    SystemImpl* system = Impl(this);
    if (!numdrivers)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    ListDrivers(system);
    *numdrivers = static_cast<int>(system->m_RecordDrivers.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getRecordDriverName(int id, char* name, int namelen)
{
    SystemImpl* system = Impl(this);
    if (!name || namelen < 1)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    RecordDriver* driver = Driver(system, id);
    if (!driver)
    {
        // The caller's buffer is made an empty string even on failure, so it can be printed
        // regardless.
        name[0] = '\0';
        return kFMODInvalidParameter;
    }
    // Cuts the name to fit with its terminator: a namelen of 4 leaves three characters.
    size_t length = std::min(std::strlen(driver->m_Name), static_cast<size_t>(namelen) - 1);
    std::memcpy(name, driver->m_Name, length);
    name[length] = '\0';
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getRecordDriverCaps(int id, unsigned int* caps, int* minfrequency, int* maxfrequency)
{
    SystemImpl* system = Impl(this);
    Mutex::AutoLock lock(system->m_Lock);
    RecordDriver* driver = Driver(system, id);
    if (!driver)
        return kFMODInvalidParameter;
    // Each of the three outputs is optional; a null one is skipped.
    if (caps)
        *caps = driver->m_Caps;
    if (minfrequency)
        *minfrequency = driver->m_MinRate;
    if (maxfrequency)
        *maxfrequency = driver->m_MaxRate;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::startRecord(int id, FMOD::Sound* target, bool loop)
{
    SystemImpl* system = Impl(this);
    if (!target)
        return kFMODInvalidParameter;
    SoundImpl* sound = Impl(target);
    SDL_AudioDeviceID old = 0;
    RecordDriver* driver;
    {
        Mutex::AutoLock lock(system->m_Lock);
        if (!system->m_Initialised)
            return kFMODNotInitialised;
        driver = Driver(system, id);
        if (!driver)
            return kFMODInvalidParameter;
        // Only a sample of the kit's own memory is recorded into.
        if (!(sound->m_Mode & kFMODModeUserCreated) || sound->m_Stream || !sound->m_Data || !sound->m_OwnsData)
            return kFMODInvalidParameter;
        // Starting again on a busy driver ends its earlier recording first, and that one stays
        // ended even if a later step here fails.
        old = EndUnderLock(driver);
    }
    if (old)
        SDL_CloseAudioDevice(old);
    driver->m_System = system;
    if (driver->m_SDLIndex < 0)
    {
        Mutex::AutoLock lock(system->m_Lock);
        driver->m_Source = New<ByteSource>(kFMODMemoryObject);
        if (!driver->m_Source)
            return kFMODOutOfMemory;
        FMOD_RESULT opened = driver->m_Source->OpenFile(driver->m_Path.data(), FileCalls(), 0, 0);
        if (opened == FMOD_OK)
            opened = OpenDecoder(*driver->m_Source, 0, nullptr, kMaxChannels, driver->m_Decoder);
        if (opened != FMOD_OK)
        {
            // Frees the source, and the decoder if there is one, so a failed start leaves the
            // driver idle.
            EndUnderLock(driver);
            return opened;
        }
        driver->m_Sound = sound;
        driver->m_Loop = loop;
        driver->m_Position = 0;
        driver->m_Written = 0;
        // RecordBlock measures elapsed time from this moment, so it must be taken anew for each
        // recording along with m_Written.
        driver->m_StartClock = system->m_Clock.load();
        driver->m_Recording = true;
        return FMOD_OK;
    }
    SDL_AudioFormat format = SDLFormat(sound->m_Format);
    if (format == 0)
        return kFMODInvalidParameter;
    SDL_AudioSpec want = {};
    want.freq = static_cast<int>(sound->m_Frequency);
    want.format = format;
    want.channels = static_cast<Uint8>(sound->m_Channels);
    want.samples = 1024;
    want.callback = Captured;
    want.userdata = driver;
    {
        // The sound and position are in place before the device exists, so the callback finds them
        // from its first buffer on.
        Mutex::AutoLock lock(system->m_Lock);
        driver->m_Sound = sound;
        driver->m_Loop = loop;
        driver->m_Position = 0;
        driver->m_Recording = true;
    }
    SDL_AudioSpec have = {};
    // The final 0 allows no changes to the wanted format, so SDL converts where the hardware
    // differs. Store depends on this: it counts frames by the sound's own channels and bits. The
    // device opens paused.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(SDL_GetAudioDeviceName(driver->m_SDLIndex, 1), 1, &want, &have, 0);
    {
        Mutex::AutoLock lock(system->m_Lock);
        if (device == 0)
        {
            Diagnose("the capture device \"%s\" did not open: %s", driver->m_Name, SDL_GetError());
            EndUnderLock(driver);
            return kFMODOutputFailed;
        }
        driver->m_SDLDevice = device;
    }
    // SDL's device lock is held around the callback, which takes the system's lock:
    // the device is started without the latter.
    SDL_PauseAudioDevice(device, 0);
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::endRecord(int id)
{
    SystemImpl* system = Impl(this);
    SDL_AudioDeviceID device;
    {
        Mutex::AutoLock lock(system->m_Lock);
        RecordDriver* driver = Driver(system, id);
        if (!driver)
            return kFMODInvalidParameter;
        device = EndUnderLock(driver);
    }
    if (device)
        SDL_CloseAudioDevice(device);
    return FMOD_OK;
}

// Turns false by itself once a sound that does not loop is full, before endRecord is called.
FMOD_RESULT FMOD::System::isRecording(int id, bool* recording)
{
    SystemImpl* system = Impl(this);
    if (!recording)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    RecordDriver* driver = Driver(system, id);
    if (!driver)
        return kFMODInvalidParameter;
    *recording = driver->m_Recording;
    return FMOD_OK;
}

// The position is in frames. It returns to 0 at each wrap of a looping recording and rests at the
// sound's length when one that does not loop has filled it.
FMOD_RESULT FMOD::System::getRecordPosition(int id, unsigned int* position)
{
    SystemImpl* system = Impl(this);
    if (!position)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(system->m_Lock);
    RecordDriver* driver = Driver(system, id);
    if (!driver)
        return kFMODInvalidParameter;
    *position = driver->m_Position;
    return FMOD_OK;
}

// Detaches every driver from the sound, so nothing writes into its memory afterwards. It matches
// on m_Sound rather than m_Recording, which also catches a full recording whose device is still
// open.
void FMODKit::EndRecordingInto(SystemImpl* system, SoundImpl* sound)
{
    // Several drivers may record into one sound, so their devices are gathered under the lock and
    // closed after it, for the callback needs that lock to finish.
    Vector<SDL_AudioDeviceID> devices;
    {
        Mutex::AutoLock lock(system->m_Lock);
        for (RecordDriver* driver : system->m_RecordDrivers)
            if (driver->m_Sound == sound)
                if (SDL_AudioDeviceID device = EndUnderLock(driver))
                    devices.push_back(device);
    }
    for (SDL_AudioDeviceID device : devices)
        SDL_CloseAudioDevice(device);
}
