// The audio manager's microphone: the kit's record drivers under unique
// names, and recordings into a user-created sound wrapped in a clip.
#include <cstdio>
#include <limits>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void LogRecordError(const char* message, FMOD_RESULT result)
{
    ErrorStringMsg("%s. result=%d (%s)", message, int(result), FMOD::ErrorText(result));
}

bool MicrophoneAllowed(FMOD::System* system)
{
    return system != nullptr && GetUserAuthorizationManager().HasUserAuthorization(UserAuthorizationManager::kMicrophone);
}
} // namespace

std::vector<std::string> AudioManager::GetRecordDevices()
{
    std::vector<std::string> names;
    m_MicrophoneDeviceIDs.clear();
    if (!MicrophoneAllowed(m_FMODSystem))
        return names;
    int count = 0;
    if (m_FMODSystem->getRecordDriverCount(&count) != FMOD_OK || count < 1)
        return names;
    for (int i = 0; i < count; ++i)
    {
        char name[256] = {};
        m_FMODSystem->getRecordDriverName(i, name, 255);
        std::string candidate = name;
        for (int n = 1; m_MicrophoneDeviceIDs.count(candidate) != 0; ++n)
        {
            char suffix[16];
            std::snprintf(suffix, sizeof(suffix), " %i", n);
            candidate = std::string(name) + suffix;
        }
        m_MicrophoneDeviceIDs[candidate] = i;
        names.push_back(candidate);
    }
    return names;
}

int AudioManager::GetMicrophoneDeviceIDFromName(const std::string& name)
{
    if (m_MicrophoneDeviceIDs.empty())
        GetRecordDevices();
    auto it = m_MicrophoneDeviceIDs.find(name);
    return it != m_MicrophoneDeviceIDs.end() ? it->second : 0;
}

void AudioManager::GetDeviceCaps(int device, int* minFrequency, int* maxFrequency)
{
    if (m_FMODSystem == nullptr)
        return;
    unsigned int caps = 0;
    const FMOD_RESULT result = m_FMODSystem->getRecordDriverCaps(device, &caps, minFrequency, maxFrequency);
    if (result != FMOD_OK)
        LogRecordError("Failed to get record driver caps", result);
}

int AudioManager::CapsToSoundFormat(unsigned int caps, int* bytesPerSample)
{
    int format = kFMODSoundFormatPCM16, bytes = 2;
    if (caps & 0x10)
        format = kFMODSoundFormatPCM16, bytes = 2;
    else if (caps & 0x8)
        format = kFMODSoundFormatPCM8, bytes = 1;
    else if (caps & 0x20)
        format = kFMODSoundFormatPCM24, bytes = 3;
    else if (caps & 0x40)
        format = kFMODSoundFormatPCM32, bytes = 4;
    else if (caps & 0x80)
        format = kFMODSoundFormatFloat, bytes = 4;
    if (bytesPerSample != nullptr)
        *bytesPerSample = bytes;
    return format;
}

FMOD::Sound* AudioManager::CreateSound(int device, int lengthSeconds, int frequency)
{
    if (m_FMODSystem == nullptr)
        return nullptr;
    unsigned int caps = 0;
    FMOD_RESULT result = m_FMODSystem->getRecordDriverCaps(device, &caps, nullptr, nullptr);
    if (result != FMOD_OK)
    {
        LogRecordError("Failed to get record driver caps", result);
        return nullptr;
    }
    int bytesPerSample = 2;
    const int format = CapsToSoundFormat(caps, &bytesPerSample);
    // In 64 bits: a length the kit's 32-bit field cannot hold makes no sound.
    const uint64_t bytes =
        uint64_t(lengthSeconds > 0 ? lengthSeconds : 0) * uint64_t(frequency > 0 ? frequency : 0) * uint64_t(bytesPerSample);
    FMOD::Sound* sound = nullptr;
    if (bytes == 0 || bytes > std::numeric_limits<uint32_t>::max())
        result = kFMODInvalidParameter;
    else
    {
        FMOD_CREATESOUNDEXINFO exinfo = {};
        exinfo.cbsize = sizeof(exinfo);
        exinfo.numchannels = 1;
        exinfo.format = static_cast<FMOD_SOUND_FORMAT>(format);
        exinfo.defaultfrequency = frequency;
        exinfo.length = static_cast<unsigned int>(bytes);
        result = m_FMODSystem->createSound(nullptr, kFMODModeUserCreated | kFMODModeSoftware | kFMODMode3D, &exinfo, &sound);
    }
    if (result != FMOD_OK)
    {
        LogRecordError("Failed to create sound clip for recording", result);
        return nullptr;
    }
    return sound;
}

int AudioManager::StartRecord(int device, bool loop, int lengthSeconds, int frequency)
{
    if (!MicrophoneAllowed(m_FMODSystem))
        return 0;
    if (lengthSeconds <= 0)
    {
        ErrorString("Length of the recording must be greater than zero (0)");
        return 0;
    }
    if (frequency <= 0)
    {
        ErrorString("Frequency must be greater than zero (0)");
        return 0;
    }
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    FMOD::Sound* sound = CreateSound(device, lengthSeconds, frequency);
    if (sound == nullptr)
    {
        DestroySingleObject(clip);
        return 0;
    }
    const FMOD_RESULT result = m_FMODSystem->startRecord(device, sound, loop);
    if (result != FMOD_OK)
    {
        sound->release();
        DestroySingleObject(clip);
        LogRecordError("Starting Microphone failed", result);
        return 0;
    }
    clip->Reset();
    clip->InitWSound(sound);
    clip->SetName("Microphone");
    m_MicrophoneClips[device] = clip->GetInstanceID();
    return clip->GetInstanceID();
}

void AudioManager::EndRecord(int device)
{
    if (m_FMODSystem != nullptr)
        m_FMODSystem->endRecord(device);
}

bool AudioManager::IsRecording(int device)
{
    bool recording = false;
    if (m_FMODSystem != nullptr)
        m_FMODSystem->isRecording(device, &recording);
    return recording;
}

unsigned int AudioManager::GetRecordPosition(int device)
{
    unsigned int position = 0;
    if (m_FMODSystem != nullptr)
        m_FMODSystem->getRecordPosition(device, &position);
    return position;
}

int AudioManager::GetMicAudioClip(int device)
{
    auto it = m_MicrophoneClips.find(device);
    if (it != m_MicrophoneClips.end() && Object::IDToPointer(it->second) != nullptr)
        return it->second;
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    m_MicrophoneClips[device] = clip->GetInstanceID();
    return clip->GetInstanceID();
}
