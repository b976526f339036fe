/*
 * Runs the sound kit for the engine: it starts the kit from the stored settings, builds the
 * channel groups, steps the registered mixers, listeners, sources and reverb zones each frame, and
 * closes and rebuilds everything when the settings or the output device call for it. AwakeFromLoad
 * starts or restarts the kit, Update is the path of a frame, and MainThreadCleanup ends it.
 * Registered objects hang in intrusive lists by nodes of their own, so they must leave a list
 * before they die. Pauses are counted in ticks of the kit's DSP clock, and both scheduling and
 * GetDSPTime allow for them.
 */
#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Video/MoviePlayback.h"

#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioEffectDefinitions.h"
#include "Runtime/Audio/AudioMasterDSP.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
constexpr unsigned int kStreamBufferBytes = 64000;
constexpr const char* kBundleRoot = "archive:/";

// A float from data that is not a number would pass every clamp.
float ClampFinite(float value, float low, float high, float fallback)
{
    // Infinity needs no case of its own, as it clamps to the nearer bound: a volume of +inf
    // becomes 1.
    if (std::isnan(value))
        return fallback;
    return std::min(std::max(value, low), high);
}

// The path with its "." and ".." segments resolved; false when ".." climbs
// above the root the path starts from.
bool ResolveSegments(const std::string& path, size_t rootLength, std::string& resolved)
{
    // The names behind the root form a stack: ".." pops one, while "." and empty parts are
    // dropped. With a root length of 1, "/a/./b//../c" pushes a and b, pops b, pushes c and gives
    // "/a/c".
    std::vector<std::string> segments;
    size_t at = rootLength;
    while (at <= path.size())
    {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string segment = path.substr(at, slash - at);
        if (segment == "..")
        {
            // Nothing is left to pop, so the path would leave its root: "archive:/a/../../b" pops
            // a and then fails here.
            if (segments.empty())
                return false;
            segments.pop_back();
        }
        else if (!segment.empty() && segment != ".")
            segments.push_back(segment);
        at = slash + 1;
    }
    resolved = path.substr(0, rootLength);
    for (size_t i = 0; i < segments.size(); ++i)
    {
        if (i > 0)
            resolved += '/';
        resolved += segments[i];
    }
    return true;
}

bool LiesUnder(const std::string& path, std::string folder)
{
    // An empty folder name would match any absolute path in the comparison below, so it has to be
    // refused first.
    if (folder.empty())
        return false;
    std::string resolvedFolder;
    // The folder is brought to the same form as the path, or the plain text comparison could miss:
    // "/game/./data/" has to become "/game/data".
    if (folder[0] == '/' && ResolveSegments(folder, 1, resolvedFolder))
        folder = resolvedFolder;
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder == "/")
        return true;
    // The slash after the prefix keeps siblings apart: for the folder "/game", "/game/a.ogg"
    // matches and "/gamedata/a.ogg" does not. The folder itself is not under itself.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The name the kit hands over, made absolute, if it may be opened.
bool AllowedSoundFileName(const char* name, std::string& allowed)
{
    const std::string given(name);
    const size_t rootLength = std::strlen(kBundleRoot);
    // A name inside a bundle is held only to the bundle root; the folder tests below are for paths
    // on disk.
    if (given.compare(0, rootLength, kBundleRoot) == 0)
        return ResolveSegments(given, rootLength, allowed);
    const std::string absolute = PathToAbsolutePath(given);
    // The segments are resolved before the folders are compared. Otherwise "/game/../other/a.ogg"
    // would pass as lying under "/game".
    if (absolute.empty() || absolute[0] != '/' || !ResolveSegments(absolute, 1, allowed))
        return false;
    return LiesUnder(allowed, GetCurrentDirectory()) || LiesUnder(allowed, AppendPathName(GetApplicationContentsPath(), "Resources"));
}

// Evaluates the call once and logs a failure without leaving the method. It uses ReportFailedCall
// by its bare name, so it works only inside AudioManager's methods. The do-while makes it one
// statement, fit for an if without braces.
#define REPORT_FAILED_CALL(result, call)                                                                                                   \
    do                                                                                                                                     \
    {                                                                                                                                      \
        const FMOD_RESULT reportedResult = (result);                                                                                       \
        if (reportedResult != FMOD_OK)                                                                                                     \
            ReportFailedCall(reportedResult, __FILE__, __LINE__, call);                                                                    \
    } while (0)
} // namespace

// ---- memory and file hooks

MemLabelId FMODMemoryLabel(FMOD_MEMORY_TYPE type)
{
    // Only the low 16 bits choose the label. A value with several of them set matches no case and
    // gets the general label.
    switch (type & 0xFFFFu)
    {
    case kFMODMemoryStreamFile:
    case kFMODMemoryStreamDecode:
        return kMemFMODStream;
    case kFMODMemorySampleData:
        return kMemFMODSample;
    case kFMODMemoryDSPBuffer:
        return kMemFMODExtraDSP;
    default:
        return kMemFMOD;
    }
}

void* FMODMemoryAlloc(unsigned int size, FMOD_MEMORY_TYPE type)
{
    // Blocks are aligned to 16 bytes, and the reallocation below has to ask for the same
    // alignment.
    return ORVIK_MALLOC_ALIGNED(FMODMemoryLabel(type), size, 16);
}

void* FMODMemoryRealloc(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type)
{
    return ORVIK_REALLOC_ALIGNED(FMODMemoryLabel(type), ptr, size, 16);
}

void FMODMemoryFree(void* ptr, FMOD_MEMORY_TYPE type)
{
    // The label is worked out again from the type the kit passes, so allocation and release must
    // go on sharing one mapping.
    ORVIK_FREE(FMODMemoryLabel(type), ptr);
}

// Opens a file for the kit and hands it a FileAccessor as the handle. The kit owns that handle
// until it passes it to FMOD_FILE_Close, which deletes it; on failure nothing is handed out.
FMOD_RESULT FMOD_FILE_Open(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata)
{
    (void)unicode;
    (void)userdata;
    if (name == nullptr || handle == nullptr)
        return kFMODFileNotFound;
    std::string path;
    // From here on the resolved path is used, so the file that is opened is the one that was
    // checked.
    if (!AllowedSoundFileName(name, path))
    {
        ErrorStringMsg("The sound file \"%s\" lies outside the game's data and is not opened", name);
        return kFMODFileNotFound;
    }
    FileAccessor* file = ORVIK_NEW(FileAccessor, kMemAudio)();
    if (file == nullptr)
        return kFMODOutOfMemory;
    if (!file->Open(path.c_str(), kReadPermission))
    {
        ORVIK_DELETE(file, kMemAudio);
        return kFMODFileNotFound;
    }
    // The kit counts file sizes in 32 bits, so a larger file is reported as 0xFFFFFFFF bytes
    // instead of a wrapped, much smaller number.
    if (filesize != nullptr)
        *filesize = static_cast<unsigned int>(std::min<uint64_t>(file->Size(), 0xFFFFFFFFu));
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT FMOD_FILE_Close(void* handle, void* userdata)
{
    (void)userdata;
    if (handle == nullptr)
        return kFMODFileBad;
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    // The accessor is deleted even when closing fails, since the kit does not use the handle
    // again.
    const bool closed = file->Close();
    ORVIK_DELETE(file, kMemAudio);
    return closed ? FMOD_OK : kFMODFileBad;
}

FMOD_RESULT FMOD_FILE_Read(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata)
{
    (void)userdata;
    if (handle == nullptr)
        return kFMODInternalError;
    uint64_t actual = 0;
    if (!static_cast<FileAccessor*>(handle)->Read(sizebytes, buffer, actual))
        return kFMODFileBad;
    // The count is written before a short read is reported: with 100 bytes left and 4096 asked
    // for, the kit gets 100 together with the end-of-file code and can still use them.
    if (bytesread != nullptr)
        *bytesread = static_cast<unsigned int>(actual);
    return actual < sizebytes ? kFMODFileEndOfFile : FMOD_OK;
}

FMOD_RESULT FMOD_FILE_Seek(void* handle, unsigned int pos, void* userdata)
{
    (void)userdata;
    if (handle == nullptr)
        return kFMODInternalError;
    // The kit gives absolute positions, hence the seek from the beginning.
    return static_cast<FileAccessor*>(handle)->Seek(pos, kBeginning) ? FMOD_OK : kFMODFileBad;
}

// ---- the manager

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

AudioManager::~AudioManager() = default;

// The strings are the keys of the stored settings. Two of the older style contain spaces, and
// changing any of them would cut existing data off from its field.
template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    // The bool before it takes a single byte; the padding keeps whatever is stored next on its
    // boundary.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

Object* AudioManager::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioManager, label)(label, mode);
}

void AudioManager::RegisterClass()
{
    // The base class has to be known before a class can be registered under it.
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(kClassID, CLASS_GlobalGameManager, "AudioManager", sizeof(AudioManager), PRODUCE, false, false);
}

void RegisterClass_AudioManager()
{
    RegisterInitializeClassCallback(AudioManager::kClassID, AudioManager::RegisterClass, nullptr, nullptr, nullptr);
}

AudioManager* GetAudioManagerPtr()
{
    // Gives null both when no manager is loaded and when the slot holds an object of another
    // class, so callers test the result.
    Object* manager = GetManagerPtrFromContext(ManagerContext::kAudioManager);
    return manager != nullptr && manager->IsDerivedFrom(AudioManager::kClassID) ? static_cast<AudioManager*>(manager) : nullptr;
}

AudioManager& GetAudioManager()
{
    // For callers that know the manager exists: there is no null test here.
    return *GetAudioManagerPtr();
}

void AudioManager::CheckConsistency()
{
    // Volume and the two 3D factors have a fallback for values that are not numbers; the integers
    // below only need their ranges.
    m_Volume = ClampFinite(m_Volume, 0.0f, 1.0f, 1.0f);
    m_RolloffScale = ClampFinite(m_RolloffScale, 0.0f, 10.0f, 1.0f);
    m_DopplerFactor = ClampFinite(m_DopplerFactor, 0.0f, 10.0f, 1.0f);
    m_DefaultSpeakerMode = std::clamp(m_DefaultSpeakerMode, 1, 7);
    // Zero is kept for the sample rate and the buffer size, where it means no wish of our own:
    // InitNormal then takes the driver's rate and leaves the kit's buffer alone.
    m_SampleRate = std::clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = std::clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = std::clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = std::clamp(m_RealVoiceCount, 1, 255);
}

bool AudioManager::ValidateFMODResult(FMOD_RESULT result, const char* message)
{
    // On failure the text and code are kept as the last error and logged, and the caller is
    // expected to stop. ReportFailedCall is for calls whose failure only needs a log line.
    if (result == FMOD_OK)
        return true;
    m_LastErrorString = FMOD::ErrorText(result);
    m_LastFMODErrorResult = result;
    ErrorString(std::string(message) + m_LastErrorString);
    return false;
}

void AudioManager::ReportFailedCall(FMOD_RESULT result, const char* file, int line, const char* call) const
{
    ErrorStringMsg("%s(%d) : Error executing %s (%s)", file, line, call, FMOD::ErrorText(result));
}

namespace
{
template <class Visit> void ForEachAudioClip(const Visit& visit)
{
    // The clips are gathered before the first visit, so a visit that changes the set of loaded
    // objects does not disturb the search.
    std::vector<Object*> clips;
    Object::FindObjectsOfType(AudioClip::kClassID, &clips, false);
    for (Object* object : clips)
        if (AudioClip* clip = dynamic_pptr_cast<AudioClip*>(PPtr<Object>(object)))
            visit(*clip);
}
// Every loaded script component with a filter unit.
template <class Visit> void ForEachScriptFilter(const Visit& visit)
{
    std::vector<Object*> behaviours;
    Object::FindObjectsOfType(CLASS_ZeruVizorozud, &behaviours, false);
    for (Object* object : behaviours)
        if (ZeruVizorozud* behaviour = dynamic_pptr_cast<ZeruVizorozud*>(PPtr<Object>(object)))
            visit(*behaviour);
}
} // namespace

// Settles the output, speaker mode, buffer, sample format and voice count and then calls init.
// FMOD takes these settings only before init, so a new one belongs above that call. Returns false
// at the first failure that no fallback covers.
bool AudioManager::InitNormal()
{
    int numDrivers = 0;
    if (!ValidateFMODResult(m_FMODSystem->getNumOutputDrivers(&numDrivers), "FMOD failed to get number of drivers ... "))
        return false;
    // Without an output device the kit runs on its no-sound output, so its clock and the sources
    // go on working on a machine that has no sound card.
    if (numDrivers == 0 &&
        !ValidateFMODResult(m_FMODSystem->setOutputType(kFMODOutputTypeNoSound), "FMOD failed to initialize nosound device ... "))
        return false;

    int driver = 0;
    m_FMODSystem->getOutputDriver(&driver);
    if (!ValidateFMODResult(m_FMODSystem->getOutputDriverCaps(driver, &m_DriverCaps, nullptr, &m_DriverSpeakerMode),
                            "FMOD failed to get driver capabilities ... "))
        return false;

    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;
    // A driver whose mode number is below the setting wins: a setting of 6 on a driver of mode 2
    // asks for 2. The matrix-encoded mode is exempt from this.
    if (m_DriverSpeakerMode < m_DefaultSpeakerMode && m_DefaultSpeakerMode != kFMODSpeakerModeMatrixEncoded)
        m_ActiveSpeakerMode = m_DriverSpeakerMode;

    bool profiler = HasARGV("fmodprofiler");

    FMOD_RESULT result = m_FMODSystem->setSpeakerMode(m_ActiveSpeakerMode);
    // A refused mode is not fatal. Stereo is tried next, and only its failure ends the start.
    if (result != FMOD_OK)
    {
        WarningString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        result = m_FMODSystem->setSpeakerMode(kFMODSpeakerModeStereo);
    }
    if (!ValidateFMODResult(result, "FMOD failed to set speaker mode ... "))
        return false;

    if (m_DSPBufferSize != 0)
    {
        // Length and count are set by one call, so the current count is read first and handed back
        // as it was.
        unsigned int length = 0;
        int numBuffers = 0;
        if (!ValidateFMODResult(m_FMODSystem->getDSPBufferSize(&length, &numBuffers), "FMOD failed to get DSP Buffer size ... "))
            return false;
        if (!ValidateFMODResult(m_FMODSystem->setDSPBufferSize(static_cast<unsigned int>(m_DSPBufferSize), numBuffers),
                                "FMOD failed to set DSP Buffer size ... "))
            return false;
    }

    int driverRate = 0;
    FMOD_SOUND_FORMAT format = kFMODSoundFormatNone;
    int resampler = 0;
    if (!ValidateFMODResult(m_FMODSystem->getSoftwareFormat(&driverRate, &format, nullptr, nullptr, &resampler, nullptr),
                            "FMOD failed to get driver capabilities ... "))
        return false;
    // A rate of 0 means the driver's own. A wished rate that the kit rejects as invalid is also
    // replaced by the driver's rate in a second try.
    result = m_FMODSystem->setSoftwareFormat(m_ActiveSampleRate != 0 ? m_ActiveSampleRate : driverRate, format, 0, 8, resampler);
    if (result == kFMODInvalidParameter)
        result = m_FMODSystem->setSoftwareFormat(driverRate, format, 0, 8, resampler);
    if (!ValidateFMODResult(result, "FMOD failed to get driver capabilities ... "))
        return false;

    m_FMODSystem->setSoftwareChannels(m_RealVoiceCount);

    result = m_FMODSystem->init(m_VirtualVoiceCount, profiler ? kFMODInitNetworkProfiler : 0, nullptr);
    // The profiler needs a network socket. If none is to be had, the kit starts without it, and
    // the flag kept at the end says so.
    if (result == kFMODNetworkSocketError)
    {
        profiler = false;
        result = m_FMODSystem->init(m_VirtualVoiceCount, 0, nullptr);
    }
    if (!ValidateFMODResult(result, "FMOD failed to initialize ... "))
        return false;
    m_ProfilerEnabled = profiler;
    return true;
}

// Serves the first start and every restart. CloseFMOD keeps the system object, so it is created
// only when there is none, while groups, callbacks and the master unit are set up on each call
// because closing drops them.
bool AudioManager::InitFMOD()
{
    const std::string debugLevel = GetFirstValueForARGV("fmoddebuglevel");
    FMOD::SetDebugLevel(debugLevel.empty() ? 0u : static_cast<unsigned int>(std::strtoul(debugLevel.c_str(), nullptr, 10)));

    if (m_FMODSystem == nullptr)
    {
        // The memory hooks go in before the system is created; otherwise blocks from the kit's own
        // allocator could later be released through ours.
        FMOD::InstallMemoryHooks(nullptr, 0, FMODMemoryAlloc, FMODMemoryRealloc, FMODMemoryFree, FMOD_MEMORY_ALL);
        if (!ValidateFMODResult(FMOD::CreateSystem(&m_FMODSystem), "FMOD failed to initialize ... "))
        {
            // Null is how the other methods tell that there is no kit, so a failed creation must
            // not leave anything in the pointer.
            m_FMODSystem = nullptr;
            return false;
        }
        // From here the kit opens files by name through FMOD_FILE_Open and so through its path
        // check.
        m_FMODSystem->setFileHooks(FMOD_FILE_Open, FMOD_FILE_Close, FMOD_FILE_Read, FMOD_FILE_Seek, -1);
    }

    if (!InitNormal())
        return false;
    if (!ValidateFMODResult(m_FMODSystem->setStreamBufferSize(kStreamBufferBytes, kFMODTimeUnitRawBytes), "FMOD failed to initialize ... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->setCallback(systemCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->set3DRolloffCallback(AudioSource::rolloffCallback),
                            "FMOD failed to setup channel callbacks ... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster), "FMOD failed to setup channel groups ... "))
        return false;

    int outputRate = 0;
    m_FMODSystem->getSoftwareFormat(&outputRate, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The rate and the clock are stored before the master unit is attached below, so its callback
    // finds them filled in from its first block.
    g_AudioMasterDSPInternal.sampleRate.store(static_cast<uint32_t>(outputRate), std::memory_order_relaxed);
    unsigned int clockHigh = 0, clockLow = 0;
    m_FMODSystem->getDSPClock(&clockHigh, &clockLow);
    g_AudioMasterDSPInternal.tick.store((static_cast<uint64_t>(clockHigh) << 32) | clockLow, std::memory_order_relaxed);

    {
        OrvikAudioEffectDefinition masterDefinition;
        // Whatever is not set below, such as unused callbacks, has to read as zero.
        std::memset(&masterDefinition, 0, sizeof(masterDefinition));
        masterDefinition.structsize = sizeof(OrvikAudioEffectDefinition);
        masterDefinition.paramstructsize = sizeof(AudioEffectParameterDefinition);
        std::strcpy(masterDefinition.name, "MasterDSP");
        masterDefinition.process = AudioMasterDSPProcessCallback;
        AudioEffectInternalDefinition master(&masterDefinition, false);
        FMOD::DSP* masterDSP = master.CreateDSP(m_FMODSystem, &g_AudioMasterDSPInternal, nullptr);
        // A unit that could not be made is turned into an error code, so both failures are logged
        // by the same line. The start goes on without the unit.
        REPORT_FAILED_CALL(masterDSP != nullptr ? m_ChannelGroup_FMODMaster->addDSP(masterDSP, nullptr) : kFMODInvalidParameter,
                           "m_ChannelGroup_FMODMaster->addDSP(masterDSP, NULL)");
    }

    const char* const groupsMessage = "FMOD failed to setup channel groups ... ";
    // Builds two branches under the master: FX_IgnoreVol holding FX_UseVol, and NoFX_IgnoreVol
    // holding NoFX_UseVol. The game volume is set on the two inner groups only, and the listener's
    // filters sit on FX_IgnoreVol. A sound in FX_UseVol therefore gets both, while one in
    // NoFX_IgnoreVol gets neither.
    if (!ValidateFMODResult(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVol), groupsMessage) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVol), groupsMessage) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVol), groupsMessage) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVol), groupsMessage) ||
        !ValidateFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVol), groupsMessage) ||
        !ValidateFMODResult(m_ChannelGroup_FX_IgnoreVol->addGroup(m_ChannelGroup_FX_UseVol), groupsMessage) ||
        !ValidateFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVol), groupsMessage) ||
        !ValidateFMODResult(m_ChannelGroup_NoFX_IgnoreVol->addGroup(m_ChannelGroup_NoFX_UseVol), groupsMessage))
        return false;

    FixMasterGroupRouting();

    // Replaces the values InitNormal worked with by the ones asked for. AwakeFromLoad compares
    // these with the settings, and a driver's fallback kept here would look like a change and
    // restart the kit on each load.
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;

    m_SoundManager = ORVIK_NEW(SoundManager, kMemAudio)();
    return true;
}

// Moves the kit's reverb units from the unit above the master group to a unit further down inside
// it, so that their output passes through the master's own chain too. Each missing link ends the
// method with the graph as it was.
void AudioManager::FixMasterGroupRouting()
{
    if (m_FMODSystem == nullptr || m_ChannelGroup_FMODMaster == nullptr)
        return;
    // The kit is updated first, because the steps below read its unit graph.
    m_FMODSystem->update();

    FMOD::DSP* dspMaster = nullptr;
    REPORT_FAILED_CALL(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster), "m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)");
    if (dspMaster == nullptr)
        return;
    FMOD::DSP* dspMasterParent = nullptr;
    REPORT_FAILED_CALL(dspMaster->getOutput(0, &dspMasterParent, nullptr), "dspMaster->getOutput(0, &dspMasterParent, NULL)");
    if (dspMasterParent == nullptr)
        return;
    FMOD::DSP* dspTarget = nullptr;
    REPORT_FAILED_CALL(dspMaster->getInput(0, &dspTarget, nullptr), "dspMaster->getInput(0, &dspTarget, NULL)");
    if (dspTarget == nullptr)
        return;
    // The target lies two steps down from the master's head: the first input of its first input.
    FMOD::DSP* below = nullptr;
    REPORT_FAILED_CALL(dspTarget->getInput(0, &below, nullptr), "dspTarget->getInput(0, &dspTarget, NULL)");
    dspTarget = below;
    if (dspTarget == nullptr)
        return;

    int numInputs = 0;
    REPORT_FAILED_CALL(dspMasterParent->getNumInputs(&numInputs), "dspMasterParent->getNumInputs(&numInputs)");
    for (int n = 0; n < numInputs; ++n)
    {
        FMOD::DSP* dspToBeRerouted = nullptr;
        REPORT_FAILED_CALL(dspMasterParent->getInput(n, &dspToBeRerouted, nullptr), "dspMasterParent->getInput(n, &dspToBeRerouted, NULL)");
        if (dspToBeRerouted == nullptr)
            continue;
        char namebuf[32] = {};
        REPORT_FAILED_CALL(dspToBeRerouted->getInfo(namebuf, nullptr, nullptr, nullptr, nullptr),
                           "dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL)");
        // The units are found by the name the kit gives them; other inputs of the parent stay
        // where they are.
        if (std::strcmp(namebuf, "SFX Reverb") == 0)
        {
            // Only the outputs are cut. The reverb keeps its own inputs and gets its new output
            // from the next call.
            REPORT_FAILED_CALL(dspToBeRerouted->disconnectAll(false, true), "dspToBeRerouted->disconnectAll(false, true)");
            REPORT_FAILED_CALL(dspTarget->addInput(dspToBeRerouted, nullptr), "dspTarget->addInput(dspToBeRerouted, NULL)");
            // Its place among the parent's inputs is gone: the next input moved down.
            --n;
            --numInputs;
        }
    }
}

// Lets go of everything made from the kit, users first: script filters, sources, listeners, zones
// and mixers, then the groups, the clips' sounds and the sound manager. The kit closes last, since
// the steps before it still call into it. The system object stays, ready for another InitFMOD.
void AudioManager::CloseFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    // The script filters keep their bypass state; their units go with the
    // kit and are made again after a restart.
    ForEachScriptFilter(
        [](ZeruVizorozud& behaviour)
        {
            // GetDSP and not GetOrCreateDSP: a script without a unit must not get a new one while
            // the kit goes down.
            FMOD::DSP* dsp = behaviour.GetDSP();
            if (dsp == nullptr)
                return;
            AudioCustomFilter* customFilter = nullptr;
            if (!CheckSoundResult(dsp->getUserData(reinterpret_cast<void**>(&customFilter)), __FILE__, __LINE__,
                                  "result = dsp->getUserData((void**)&customFilter)") ||
                customFilter == nullptr)
                return;
            // Has to be read before Cleanup drops the unit; ShutdownReinitializeAndReload puts the
            // state onto the new one.
            CheckSoundResult(dsp->getBypass(&customFilter->m_SavedBypassState), __FILE__, __LINE__,
                             "result = dsp->getBypass(&customFilter->m_SavedBypassState)");
            customFilter->Cleanup();
        });
    std::vector<Object*> sources;
    Object::FindObjectsOfType(AudioSource::kClassID, &sources, false);
    for (Object* object : sources)
        if (AudioSource* source = dynamic_pptr_cast<AudioSource*>(PPtr<Object>(object)))
            source->Cleanup();
    std::vector<Object*> listeners;
    Object::FindObjectsOfType(AudioListener::kClassID, &listeners, false);
    for (Object* object : listeners)
        if (AudioListener* listener = dynamic_pptr_cast<AudioListener*>(PPtr<Object>(object)))
            listener->Cleanup();
    std::vector<Object*> zones;
    Object::FindObjectsOfType(AudioReverbZone::kClassID, &zones, false);
    for (Object* object : zones)
        if (AudioReverbZone* zone = dynamic_pptr_cast<AudioReverbZone*>(PPtr<Object>(object)))
            zone->Cleanup();
    // Every loaded mixer drops its graph, listed or not (one woken while no
    // manager existed is not), and builds it again on its next use.
    std::vector<Object*> mixers;
    Object::FindObjectsOfType(AudioMixer::kClassID, &mixers, false);
    for (Object* object : mixers)
        if (AudioMixer* mixer = dynamic_pptr_cast<AudioMixer*>(PPtr<Object>(object)))
            mixer->CleanupMemory();
    FMOD::ChannelGroup** groups[] = {&m_ChannelGroup_FX_IgnoreVol, &m_ChannelGroup_NoFX_IgnoreVol, &m_ChannelGroup_FX_UseVol,
                                     &m_ChannelGroup_NoFX_UseVol};
    // The pointers are cleared as well, because ApplyFilters, SetVolume and AwakeFromLoad test
    // them for null.
    for (FMOD::ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            (*group)->release();
        *group = nullptr;
    }
    // The master group belongs to the kit, so it is forgotten here and not released.
    m_ChannelGroup_FMODMaster = nullptr;
    ForEachAudioClip([](AudioClip& clip) { clip.Cleanup(); });
    ORVIK_DELETE(m_SoundManager, kMemAudio);
    m_SoundManager = nullptr;
    m_FMODSystem->close();
}

// Restarts the kit and brings the loaded objects back in order of need: the script buffers, the
// clips, the sources that play them, the listeners' filters, the bypass states and the zones.
// Scripts are told at the end, when the new kit is ready for their calls.
void AudioManager::ShutdownReinitializeAndReload()
{
    CloseFMOD();
    InitFMOD();
    // The filters' array follows the kit's new buffer length and channels.
    {
        // GetScriptBufferManager takes the same lock, so no caller is handed the old object while
        // it is being replaced. If none was ever asked for, none is made.
        std::lock_guard<std::mutex> guard(m_ScriptBufferManagerMutex);
        if (m_ScriptBufferManager != nullptr)
        {
            ORVIK_DELETE(m_ScriptBufferManager, kMemAudio);
            m_ScriptBufferManager = ORVIK_NEW(AudioScriptBufferManager, kMemAudio)(m_FMODSystem);
        }
    }
    // The clips come before the sources, whose awakening may need their sounds again.
    ForEachAudioClip([](AudioClip& clip) { clip.Reload(); });
    std::vector<Object*> sources;
    Object::FindObjectsOfType(AudioSource::kClassID, &sources, false);
    for (Object* object : sources)
        if (AudioSource* source = dynamic_pptr_cast<AudioSource*>(PPtr<Object>(object)))
            source->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (auto it = m_Listeners.begin(); it != m_Listeners.end();)
    {
        AudioListener* listener = it->GetData();
        ++it;
        listener->ApplyFilters();
    }
    ForEachScriptFilter(
        [](ZeruVizorozud& behaviour)
        {
            // The unit may already have been made again by a listener's ApplyFilters above; if
            // not, it is made here.
            FMOD::DSP* dsp = behaviour.GetOrCreateDSP();
            if (dsp == nullptr)
                return;
            AudioCustomFilter* customFilter = nullptr;
            if (dsp->getUserData(reinterpret_cast<void**>(&customFilter)) == FMOD_OK && customFilter != nullptr)
            {
                // Brings back the state saved by CloseFMOD, so a filter that was bypassed before
                // the restart stays so.
                CheckSoundResult(dsp->setBypass(customFilter->m_SavedBypassState), __FILE__, __LINE__,
                                 "dsp->setBypass(customFilter->m_SavedBypassState)");
                return;
            }
            ErrorStringMsg("%s(%d) : Error executing %s", __FILE__, __LINE__, "result = dsp->getUserData((void**)&customFilter)");
            // Without its record the saved state is out of reach, so the bypass follows the
            // component: a disabled script is bypassed.
            CheckSoundResult(dsp->setBypass(!behaviour.GetEnabled()), __FILE__, __LINE__, "dsp->setBypass(!behaviour->GetEnabled())");
        });
    // The zones last: their start re-routes the master group and updates the
    // kit with everything else in place.
    for (auto it = m_ReverbZones.begin(); it != m_ReverbZones.end();)
    {
        AudioReverbZone* zone = it->GetData();
        ++it;
        zone->Init();
    }
    // Scripts hear of each restart, also one they asked for. Whether a device change was behind it
    // is told by the separate flag.
    m_PendingConfigurationCallback = true;
    HandlePendingAudioConfigurationCallback();
}

void AudioManager::HandlePendingAudioConfigurationCallback()
{
    if (!m_PendingConfigurationCallback)
        return;
    // Both flags are cleared before the script runs. A callback that changes the configuration
    // sets them anew, and clearing them afterwards would lose that second notice.
    m_PendingConfigurationCallback = false;
    const bool deviceWasChanged = m_PendingDeviceWasChanged;
    m_PendingDeviceWasChanged = false;
    ++m_ConfigurationCallbackDepth;
    // The depth grows when a callback calls SetConfiguration, which restarts the kit and comes
    // back here. The first call runs at depth 1 and one nested call at depth 2; a third is refused
    // with the error below, which ends the loop.
    if (m_ConfigurationCallbackDepth < 3)
    {
        MonoClass* settings = Scripting::ClassFromFullName("OrvikEngine.dll", "OrvikEngine", "AudioSettings");
        if (settings != nullptr)
        {
            ScriptingInvocation invocation(settings, "InvokeOnAudioConfigurationChanged");
            if (invocation.HasMethod())
            {
                invocation.Arguments().AddBoolean(deviceWasChanged);
                invocation.logException = true;
                invocation.Invoke();
            }
        }
    }
    else
        ErrorString(
            "It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been aborted after "
            "two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration in response to device "
            "changes.");
    --m_ConfigurationCallbackDepth;
}

// The kit's notice that the list of output devices has changed. It picks driver 0 and leaves notes
// for Update, which acts on them after its own kit update, so the system is not closed from inside
// one of its callbacks.
FMOD_RESULT AudioManager::systemCallback(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void* commanddata1, void* commanddata2)
{
    (void)commanddata1;
    (void)commanddata2;
    if (type != kFMODSystemCallbackDeviceListChanged)
        return FMOD_OK;
    FMOD::System* kit = reinterpret_cast<FMOD::System*>(system);
    int numDrivers = 0;
    const FMOD_RESULT counted = kit->getNumOutputDrivers(&numDrivers);
    if (counted != FMOD_OK)
        return counted;
    // With no device left there is nothing to switch to, and scripts are not told.
    if (numDrivers == 0)
        return FMOD_OK;
    const FMOD_RESULT result = kit->setOutputDriver(0);
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr)
    {
        manager->m_PendingConfigurationCallback = true;
        manager->m_PendingDeviceWasChanged = true;
    }
    if (result != FMOD_OK)
    {
        WarningStringMsg(
            "Default audio device was changed, but the audio system failed to initialize it (%s). Attempting to reset sound system.",
            FMOD::ErrorText(result));
        // Choosing the driver failed, so the next Update rebuilds the whole kit.
        if (manager != nullptr)
            manager->m_RequestReinitialize = true;
        return result;
    }
    return FMOD_OK;
}

AudioConfigurationScripting AudioManager::GetConfiguration() const
{
    AudioConfigurationScripting config = {};
    // Stands only while there is no kit. Otherwise the rate really in use replaces it below, which
    // matters for a setting of 0.
    config.sampleRate = m_ActiveSampleRate;
    if (m_FMODSystem != nullptr)
    {
        REPORT_FAILED_CALL(m_FMODSystem->getDSPBufferSize(reinterpret_cast<unsigned int*>(&config.dspBufferSize), nullptr),
                           "m_FMODSystem->getDSPBufferSize((unsigned int*)&config.dspBufferSize, NULL)");
        REPORT_FAILED_CALL(m_FMODSystem->getSoftwareFormat(&config.sampleRate, nullptr, nullptr, nullptr, nullptr, nullptr),
                           "m_FMODSystem->getSoftwareFormat(&config.sampleRate, NULL, NULL, NULL, NULL, NULL)");
    }
    config.speakerMode = m_ActiveSpeakerMode;
    config.numRealVoices = m_ActiveRealVoiceCount;
    config.numVirtualVoices = m_ActiveVirtualVoiceCount;
    return config;
}

// Takes over the scripts' values as the new settings and restarts the kit at once, even when
// nothing differs. The values pass through CheckConsistency first, so a wish for 1000 real voices
// becomes 255.
bool AudioManager::SetConfiguration(const AudioConfigurationScripting& config)
{
    m_SampleRate = config.sampleRate;
    m_DSPBufferSize = config.dspBufferSize;
    m_DefaultSpeakerMode = config.speakerMode;
    m_VirtualVoiceCount = config.numVirtualVoices;
    m_RealVoiceCount = config.numRealVoices;
    CheckConsistency();
    ShutdownReinitializeAndReload();
    // The update serves as a probe: it answers with the not-initialised code when the restart did
    // not bring the kit up.
    return m_FMODSystem != nullptr && m_FMODSystem->update() != kFMODNotInitialised;
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GlobalGameManager::AwakeFromLoad(mode);
    // Starts the kit on the first load. Later loads, for instance after the settings were edited,
    // skip this and are compared with the running values below.
    if (m_FMODSystem == nullptr)
    {
        InitFMOD();
        m_IsListenerPaused = false;
    }
    if (m_FMODSystem == nullptr)
        return;
    // These five settings only take effect at init, so a change in any one of them costs a full
    // restart. Volume, Doppler and rolloff are applied below to the running kit.
    if (m_ActiveSampleRate != m_SampleRate || m_ActiveDSPBufferSize != m_DSPBufferSize || m_ActiveSpeakerMode != m_DefaultSpeakerMode ||
        m_ActiveVirtualVoiceCount != m_VirtualVoiceCount || m_ActiveRealVoiceCount != m_RealVoiceCount)
    {
        ShutdownReinitializeAndReload();
        if (m_FMODSystem == nullptr)
            return;
    }
    // Also needed after a restart, since the groups are new and know nothing of the volume.
    m_AppliedVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVol != nullptr)
        m_ChannelGroup_FX_UseVol->setVolume(m_Volume);
    if (m_ChannelGroup_NoFX_UseVol != nullptr)
        m_ChannelGroup_NoFX_UseVol->setVolume(m_Volume);
    m_FMODSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

// Changes the volume in use but not m_Volume, the stored setting, which the next AwakeFromLoad
// applies again.
void AudioManager::SetVolume(float volume)
{
    m_AppliedVolume = volume;
    if (m_ChannelGroup_FX_UseVol != nullptr)
        m_ChannelGroup_FX_UseVol->setVolume(volume);
    if (m_ChannelGroup_NoFX_UseVol != nullptr)
        m_ChannelGroup_NoFX_UseVol->setVolume(volume);
}

// The path of a frame. Mixers and newly scheduled sources come first, then listeners, sources and
// zones; the kit's own update follows so that it sees the whole frame's changes at once. Restarts
// and script notices wait until after it.
void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    // The mixers first, with the frame's time-scaled delta.
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (auto it = m_Mixers.begin(); it != m_Mixers.end();)
    {
        AudioMixer* mixer = it->GetData();
        // The iterator moves on before the call, because the object may leave the list during its
        // update and its node would then lead nowhere. The other walks with this shape rely on the
        // same order.
        ++it;
        mixer->Update(delta);
    }
    ProcessScheduledSources();
    for (auto it = m_Listeners.begin(); it != m_Listeners.end();)
    {
        AudioListener* listener = it->GetData();
        ++it;
        listener->Update();
    }
    for (auto it = m_Sources.begin(); it != m_Sources.end();)
    {
        AudioSource* source = it->GetData();
        ++it;
        source->Update();
    }
    for (auto it = m_ReverbZones.begin(); it != m_ReverbZones.end();)
    {
        AudioReverbZone* zone = it->GetData();
        ++it;
        zone->Update();
    }
    int outputRate = 0;
    m_FMODSystem->getSoftwareFormat(&outputRate, nullptr, nullptr, nullptr, nullptr, nullptr);
    g_AudioMasterDSPInternal.sampleRate.store(static_cast<uint32_t>(outputRate), std::memory_order_relaxed);
    // Bits 0 and 1 are rebuilt each frame and the rest are kept: flags of 6 become 4, then 5, or 7
    // while the player is paused.
    uint32_t flags = g_AudioMasterDSPInternal.flags.load(std::memory_order_relaxed) & ~3u;
    flags |= 1u;
    if (GetPlayerPause() == kPlayerPaused)
        flags |= 2u;
    g_AudioMasterDSPInternal.flags.store(flags, std::memory_order_relaxed);

    m_FMODSystem->update();

    // Cleared before the restart, so a request raised during it is kept for the next frame.
    if (m_RequestReinitialize)
    {
        m_RequestReinitialize = false;
        ShutdownReinitializeAndReload();
    }
    HandlePendingAudioConfigurationCallback();
}

// Serves the listeners and sources whose velocity follows the physics step; DoUpdate in the
// listener then runs from here and not from Update.
void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    for (auto it = m_Listeners.begin(); it != m_Listeners.end();)
    {
        AudioListener* listener = it->GetData();
        ++it;
        listener->FixedUpdate();
    }
    for (auto it = m_Sources.begin(); it != m_Sources.end();)
    {
        AudioSource* source = it->GetData();
        ++it;
        source->FixedUpdate();
    }
}

void AudioManager::SetApplicationPause(bool pause)
{
    if (m_IsApplicationPaused == pause)
        return;
    m_IsApplicationPaused = pause;
    UpdatePauseState();
}

void AudioManager::SetListenerPause(bool pause)
{
    if (m_IsListenerPaused == pause)
        return;
    m_IsListenerPaused = pause;
    UpdatePauseState();
}

// Application and listener pauses share one span: it starts with the first and ends when neither
// is left. Pausing at tick 48000 and resuming at 120000 adds 72000 to the accumulated ticks, even
// if the second pause came and went in between.
void AudioManager::UpdatePauseState()
{
    const uint64_t now = GetRealDSPTime();
    if (m_IsApplicationPaused || m_IsListenerPaused)
    {
        // Zero stands for no running pause, so a second pause does not move the start of the
        // first.
        if (m_PauseStartDSPClock == 0)
            m_PauseStartDSPClock = now;
    }
    else if (m_PauseStartDSPClock != 0)
    {
        m_AccumulatedPauseTicks += now - m_PauseStartDSPClock;
        m_PauseStartDSPClock = 0;
    }
    for (auto it = m_Sources.begin(); it != m_Sources.end();)
    {
        AudioSource* source = it->GetData();
        ++it;
        // The sources are told last, when the flags and the tick counts are already up to date.
        source->UpdatePauseState();
    }
}

uint64_t AudioManager::GetRealDSPTime() const
{
    unsigned int high = 0, low = 0;
    if (m_FMODSystem != nullptr)
        m_FMODSystem->getDSPClock(&high, &low);
    // The kit gives its 64-bit clock in two halves. Without a kit the time is 0.
    return (static_cast<uint64_t>(high) << 32) | low;
}

double AudioManager::GetDSPTime() const
{
    int rate = 0;
    if (m_FMODSystem != nullptr)
        m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (rate <= 0)
        return 0.0;
    // During a pause the clock is taken as it stood at the start, so the time stands still. Paused
    // at tick 144000 with 48000 ticks of earlier pauses, a rate of 48000 gives (144000 - 48000) /
    // 48000 = 2 seconds for as long as the pause lasts.
    const uint64_t clock = (m_IsApplicationPaused || m_IsListenerPaused) ? m_PauseStartDSPClock : GetRealDSPTime();
    return static_cast<double>(clock - m_AccumulatedPauseTicks) / rate;
}

void AudioManager::AddAudioSource(AudioSource* source)
{
    m_Sources.push_back(source->m_PlayingSourcesNode);
}

void AudioManager::RemoveAudioSource(AudioSource* source)
{
    // A source that stops before its scheduled start has to leave this list too, or the next
    // Update would still start it.
    source->m_ScheduledSourcesNode.RemoveFromList();
    source->m_PlayingSourcesNode.RemoveFromList();
}

void AudioManager::ScheduleSource(AudioSource* source, double time)
{
    // Scheduling again replaces the earlier time: the source moves to the end of the list instead
    // of standing in it twice.
    source->m_ScheduledSourcesNode.RemoveFromList();
    source->m_ScheduledTime = time;
    m_ScheduledSources.push_back(source->m_ScheduledSourcesNode);
}

void AudioManager::UnScheduleSource(AudioSource* source)
{
    source->m_ScheduledSourcesNode.RemoveFromList();
}

// Takes a number of ticks, already multiplied by the rate, and fits it into 64 bits. The negated
// test sends values that are not numbers to 0 along with zero and negative ones.
uint64_t AudioManager::SecondsToTicks(double ticks)
{
    if (!(ticks > 0.0))
        return 0;
    // As a double this constant is 2^64, and converting that or more to the integer type would be
    // undefined.
    if (ticks >= 18446744073709551615.0)
        return UINT64_MAX;
    return static_cast<uint64_t>(ticks);
}

// Starts the sources scheduled since the last frame. A time of 0 means at once, a positive one is
// a moment on the clock of GetDSPTime, and a negative one is a delay from now.
void AudioManager::ProcessScheduledSources()
{
    const uint64_t now = GetRealDSPTime();
    for (auto it = m_ScheduledSources.begin(); it != m_ScheduledSources.end();)
    {
        AudioSource* source = it->GetData();
        ++it;
        const double time = source->m_ScheduledTime;
        // A time that is not finite starts at once, as 0 does.
        if (time != 0.0 && std::isfinite(time))
        {
            int rate = 0;
            if (m_FMODSystem != nullptr)
                m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
            uint64_t start = 0;
            if (time > 0.0)
            {
                // Past pauses are added back to reach the kit's raw clock: at a rate of 48000 with
                // 24000 paused ticks, 2.0 seconds gives 96000 + 24000 = 120000. A sum too large
                // for 64 bits stops at the maximum instead of wrapping to an early start.
                const uint64_t ticks = SecondsToTicks(time * rate);
                start = ticks > UINT64_MAX - m_AccumulatedPauseTicks ? UINT64_MAX : m_AccumulatedPauseTicks + ticks;
            }
            else
            {
                // A delay counts from the raw clock, so pauses play no part: -0.5 at tick 240000
                // and a rate of 48000 gives 240000 + 24000 = 264000.
                const uint64_t ticks = SecondsToTicks(-time * rate);
                start = ticks > UINT64_MAX - now ? UINT64_MAX : now + ticks;
            }
            // The channel must already exist when a source is scheduled with a time. The start
            // tick goes over in two 32-bit halves.
            source->m_Channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned int>(start >> 32),
                                        static_cast<unsigned int>(start));
            source->m_HasScheduledStartDelay = true;
        }
        // The source joins the playing list by a different node, so the walk over the scheduled
        // list is not disturbed.
        AddAudioSource(source);
        source->UpdatePauseState();
    }
    // The list is emptied only after the walk, so IsScheduled stays true for a source while it is
    // being started.
    while (ListNode<AudioSource>* node = m_ScheduledSources.front())
        node->RemoveFromList();
}

void AudioManager::StopSources()
{
    // The front is fetched anew each time instead of walking on, because stopping a source may
    // change the list.
    while (ListNode<AudioSource>* node = m_Sources.front())
    {
        AudioSource* source = node->GetData();
        source->Stop(true);
        // A source whose one-shots are still there stays in the list.
        node->RemoveFromList();
    }
}

// The sources are routed to their groups again before the mixers set theirs up; either call may
// take its object out of the list.
void AudioManager::OnMixerChanged()
{
    for (auto it = m_Sources.begin(); it != m_Sources.end();)
    {
        AudioSource* source = it->GetData();
        ++it;
        source->ConfigureFMODGroups();
    }
    for (auto it = m_Mixers.begin(); it != m_Mixers.end();)
    {
        AudioMixer* mixer = it->GetData();
        ++it;
        mixer->SetupGroups();
    }
}

void AudioManager::AddAudioMixer(AudioMixer* mixer)
{
    // Adding a mixer twice is harmless: one already in a list is left in its place.
    if (!mixer->m_MixerListNode.IsInList())
        m_Mixers.push_back(mixer->m_MixerListNode);
}

void AudioManager::RemoveAudioMixer(AudioMixer* mixer)
{
    mixer->m_MixerListNode.RemoveFromList();
}

// Cleans up the mixers that send their output into a group of the given one, before they can go on
// using units that are about to vanish.
void AudioManager::CleanupDependentMixers(AudioMixer* mixer)
{
    for (auto it = m_Mixers.begin(); it != m_Mixers.end();)
    {
        AudioMixer* other = it->GetData();
        ++it;
        // The owner is compared by instance ID, so the reference from the group to its mixer need
        // not be resolved.
        AudioMixerGroup* output = dynamic_pptr_cast<AudioMixerGroup*>(other->m_OutputGroup);
        // A mixer already cleaned up is passed, so a loop of outputs ends.
        if (other != mixer && output != nullptr && output->m_AudioMixer.GetInstanceID() == mixer->GetInstanceID() &&
            (other->GetMixerConstant() != nullptr || other->GetMixerMemory() != nullptr))
            other->Cleanup();
    }
}

bool AudioManager::GroupGUIDHasDependentMixers(const OrvikGUID& groupID)
{
    for (auto it = m_Mixers.begin(); it != m_Mixers.end(); ++it)
    {
        AudioMixerGroup* output = dynamic_pptr_cast<AudioMixerGroup*>(it->GetData()->m_OutputGroup);
        if (output != nullptr && output->m_GroupID == groupID)
            return true;
    }
    return false;
}

void AudioManager::OnEnterPlayModePreStart()
{
    // Here and in OnExitPlayMode the iterator steps on only after the call, so the mixer must not
    // leave the list during it.
    for (auto it = m_Mixers.begin(); it != m_Mixers.end(); ++it)
        it->GetData()->OnEnterPlayModePreStart();
}

void AudioManager::OnExitPlayMode()
{
    for (auto it = m_Mixers.begin(); it != m_Mixers.end(); ++it)
        it->GetData()->OnExitPlayMode();
}

bool AudioManager::IsPlaying(const AudioSource* source) const
{
    return source->m_PlayingSourcesNode.IsInList();
}

bool AudioManager::IsScheduled(const AudioSource* source) const
{
    return source->m_ScheduledSourcesNode.IsInList();
}

void AudioManager::AddAudioListener(AudioListener* listener)
{
    m_Listeners.push_back(listener->m_Node);
}

void AudioManager::RemoveAudioListener(AudioListener* listener)
{
    listener->m_Node.RemoveFromList();
}

void AudioManager::AddAudioReverbZone(AudioReverbZone* zone)
{
    if (zone != nullptr && !zone->m_ZoneNode.IsInList())
        m_ReverbZones.push_back(zone->m_ZoneNode);
}

void AudioManager::RemoveAudioReverbZone(AudioReverbZone* zone)
{
    if (zone != nullptr)
        zone->m_ZoneNode.RemoveFromList();
}

AudioListener* AudioManager::GetAudioListener() const
{
    // With several active listeners the one added last counts; when it goes, the one before it
    // takes over.
    ListNode<AudioListener>* last = m_Listeners.back();
    return last != nullptr ? last->GetData() : nullptr;
}

void AudioManager::UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up, const Vector3f& forward)
{
    if (m_FMODSystem == nullptr)
        return;
    const FMOD_VECTOR p = {position.x, position.y, position.z};
    const FMOD_VECTOR v = {velocity.x, velocity.y, velocity.z};
    const FMOD_VECTOR f = {forward.x, forward.y, forward.z};
    const FMOD_VECTOR u = {up.x, up.y, up.z};
    // The kit wants forward before up, the reverse of this method's parameters.
    REPORT_FAILED_CALL(m_FMODSystem->set3DListenerAttributes(0, &p, &v, &f, &u),
                       "m_FMODSystem->set3DListenerAttributes(0, &pos, &vel, &forward, &up)");
}

// Looks for a Rigidbody on the object and then on each parent. One found anywhere on the way means
// movement by physics and gives 1, the fixed step; none, or no object at all, gives 2, the frame
// update.
int AudioManager::GetAutomaticUpdateMode(Orvik::GameObject* go)
{
    const Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    for (; transform != nullptr; transform = transform->GetParent())
        if (transform->GetGameObject().QueryComponentExactTypeImplementation(CLASS_Rigidbody) != nullptr)
            return 1;
    return 2;
}

FMOD_RESULT AudioManager::CreateAllocationBoundSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, FMOD::Sound** sound)
{
    return m_FMODSystem != nullptr ? m_FMODSystem->createSound(name, mode, exinfo, sound) : kFMODNotInitialised;
}

int AudioManager::GetMemoryAllocated() const
{
    int current = 0;
    FMOD::GetMemoryUse(&current, nullptr, true);
    return current;
}

float AudioManager::GetCPUUsage() const
{
    float total = 0.0f;
    // A failed query reads as no load, so callers need no error case.
    if (m_FMODSystem == nullptr || m_FMODSystem->getCPUUsage(nullptr, nullptr, nullptr, &total) != FMOD_OK)
        return 0.0f;
    return total;
}

// Modes without a case, among them 7, the highest that CheckConsistency lets through, count as 2
// speakers.
int AudioManager::GetSpeakerCount(int speakerMode)
{
    switch (speakerMode)
    {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 4;
    case 4:
        return 5;
    case 5:
        return 6;
    case 6:
        return 8;
    default:
        return 2;
    }
}

int AudioManager::GetSpeakerCount() const
{
    return GetSpeakerCount(m_ActiveSpeakerMode);
}

namespace
{
// An approximate base-2 logarithm read from the bits of the float: the exponent gives the whole
// part and a cubic the rest. The cubic's factors add up to 1, so the curve has no step at powers
// of two. For 3 the exponent is 1 and the cubic gives about 0.585, so 1.585.
float FastLog2(float x)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof(bits));
    const int exponent = static_cast<int>((bits >> 23) & 0xFF);
    const float mantissa = static_cast<float>(bits & 0x7FFFFF) / 8388608.0f;
    return static_cast<float>(exponent - 127) + mantissa * (1.4379071f + mantissa * (-0.6322882f + mantissa * 0.19438113f));
}

// The counterpart of FastLog2: the whole part of y becomes the exponent and a quadratic covers the
// fraction. Its factors add up to 1 as well, so it runs from 1 to 2 without a step. Floor keeps
// the fraction positive for negative y: -0.5 splits into -1 and 0.5.
float FastPow2(float y)
{
    const float whole = std::floor(y);
    const float f = y - whole;
    return std::ldexp(1.0f + f * (0.6822701f + f * 0.31772992f), static_cast<int>(whole));
}
} // namespace

// Finds the factor k of a smoothing step for which (1 - k)^sampleCount is about 1 - accuracy:
// after that many steps the given share of a change is covered. An accuracy of 0.5 over 1 sample
// gives 0.5, and over 2 samples about 0.29. With no samples the factor is 1, a jump straight to
// the target.
float AudioMeasurement_GetTimeConstant(float accuracy, int sampleCount)
{
    if (sampleCount <= 0)
        return 1.0f;
    // An accuracy of 1 asks for the logarithm of 0, which FastLog2 reads as -127, so the result
    // stays finite.
    const float exponent = std::max(FastLog2(1.0f - accuracy), -127.0f) / static_cast<float>(sampleCount);
    return 1.0f - FastPow2(exponent);
}

// Makes the buffers on first use, under the lock so that two threads cannot both make them. A kit
// restart deletes and replaces the object, so the reference must not be kept for longer than the
// use at hand.
AudioScriptBufferManager& AudioManager::GetScriptBufferManager()
{
    std::lock_guard<std::mutex> guard(m_ScriptBufferManagerMutex);
    if (m_ScriptBufferManager == nullptr)
        m_ScriptBufferManager = ORVIK_NEW(AudioScriptBufferManager, kMemAudio)(m_FMODSystem);
    return *m_ScriptBufferManager;
}

// Ends the manager's work for good. CloseFMOD runs while the script buffers and the system object
// still exist; the system is released last and its pointer cleared, which turns later calls into
// no-ops.
void AudioManager::MainThreadCleanup()
{
    CloseFMOD();
    m_Listeners.clear();
    m_Sources.clear();
    m_ScheduledSources.clear();
    {
        std::lock_guard<std::mutex> guard(m_ScriptBufferManagerMutex);
        ORVIK_DELETE(m_ScriptBufferManager, kMemAudio);
        m_ScriptBufferManager = nullptr;
    }
    if (m_FMODSystem != nullptr)
        m_FMODSystem->release();
    m_FMODSystem = nullptr;
    GlobalGameManager::MainThreadCleanup();
}

// Makes a sound that reads its bytes from a running download through AudioClip's file callbacks.
// Returns null on failure and keeps the error as the last one without logging it.
FMOD::Sound* AudioManager::CreateFMODSoundFromWWW(WWW* download, int soundType, int soundFormat, int frequency, int channels, bool stream,
                                                  bool compressed)
{
    if (m_FMODSystem == nullptr || download == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.decodebuffersize = 16384;
    exinfo.suggestedsoundtype = static_cast<FMOD_SOUND_TYPE>(soundType);
    exinfo.format = static_cast<FMOD_SOUND_FORMAT>(soundFormat);
    exinfo.defaultfrequency = frequency;
    exinfo.numchannels = channels;
    exinfo.useropen = &AudioClip::WWWOpen;
    exinfo.userclose = &AudioClip::WWWClose;
    exinfo.userread = &AudioClip::WWWRead;
    exinfo.userseek = &AudioClip::WWWSeek;
    exinfo.userdata = download;
    // MPEG data gets the search flag, and other types skip the tags instead.
    FMOD_MODE mode = soundType == kFMODSoundTypeMPEG ? (kFMODModeMPEGSearch | kFMODModeSoftware | kFMODMode3D | FMOD_LOOP_NORMAL)
                                                     : (kFMODModeIgnoreTags | kFMODModeSoftware | kFMODMode3D | FMOD_LOOP_NORMAL);
    // Streaming wins when both stream and compressed are asked for.
    mode |= stream ? kFMODModeStream : (compressed ? kFMODModeCompressedSample : kFMODModeDecodedSample);
    // Raw data has no header, so the kit depends on the format, rate and channel count given
    // above.
    if (soundType == kFMODSoundTypeRaw)
        mode |= kFMODModeRaw;
    FMOD::Sound* sound = nullptr;
    // The name argument is the download itself and not text. The open callback set above gets it
    // in place of a file name, so this call only works together with those callbacks.
    const FMOD_RESULT result = m_FMODSystem->createSound(reinterpret_cast<const char*>(download), mode, &exinfo, &sound);
    if (result != FMOD_OK)
    {
        m_LastErrorString = FMOD::ErrorText(result);
        m_LastFMODErrorResult = result;
        return nullptr;
    }
    // The sound is created as a looping one and then switched to play once, until someone asks for
    // a loop.
    sound->setMode(FMOD_LOOP_OFF);
    return sound;
}

// Makes a stream whose samples are fetched from the clip's movie by a callback while it plays.
// Rate and channel count come from the movie, so the movie must exist already.
FMOD::Sound* AudioManager::CreateFMODSoundFromMovie(AudioClip* clip)
{
    MoviePlayback* movie = clip != nullptr ? clip->GetMovie() : nullptr;
    if (m_FMODSystem == nullptr || movie == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    // The length is set to the largest value, as the stream is to run for as long as the callback
    // supplies samples.
    exinfo.length = 0xFFFFFFFFu;
    exinfo.decodebuffersize = 4096;
    exinfo.format = kFMODSoundFormatPCM16;
    exinfo.defaultfrequency = movie->GetMovieAudioRate();
    exinfo.numchannels = movie->GetMovieAudioChannelCount();
    exinfo.pcmreadcallback = &AudioClip::pcmread;
    // The callback gets the clip back from here, so the clip has to outlive the sound.
    exinfo.userdata = clip;
    const FMOD_MODE mode =
        kFMODModeIgnoreTags | kFMODModeUserCreated | kFMODModeStream | kFMODModeSoftware | kFMODMode3D | FMOD_LOOP_NORMAL;
    FMOD::Sound* sound = nullptr;
    // There is no name to open: with the user-created mode the samples come from the callback
    // alone.
    const FMOD_RESULT result = m_FMODSystem->createSound(nullptr, mode, &exinfo, &sound);
    if (result != FMOD_OK)
    {
        m_LastErrorString = FMOD::ErrorText(result);
        m_LastFMODErrorResult = result;
        return nullptr;
    }
    sound->setMode(FMOD_LOOP_OFF);
    return sound;
}
