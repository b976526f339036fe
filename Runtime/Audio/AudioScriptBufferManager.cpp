/*
 * Keeps managed float arrays ready for PCM reads and DSP filters, so that asking again for a
 * length still held allocates nothing. Each set starts with one array of the greatest length
 * allowed and gains shorter ones on demand, all held by GC handles. Init and Cleanup change the
 * sets under both mutexes, taken in the same order so that they can't deadlock each other; the two
 * getters take no lock themselves.
 */
#include "Runtime/Audio/AudioScriptBufferManager.h"

#include <algorithm>

#include "External/FMOD/FMODKit.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
// Shorter lengths kept beside the allocated one; blocks come in a few sizes.
constexpr size_t kMaxViews = 64;
} // namespace

AudioScriptBufferManager::AudioScriptBufferManager(FMOD::System* system) : m_System(system)
{
    Init();
}

AudioScriptBufferManager::~AudioScriptBufferManager()
{
    Cleanup();
}

void AudioScriptBufferManager::Make(SharedArray& shared, unsigned int length)
{
    shared.length = length;
    MonoClass* single = GetCommonScriptingClasses().floatSingle;
    MonoArray* array = single != nullptr ? scripting_array_new(single, sizeof(float), length) : nullptr;
    if (array != nullptr)
        shared.arrays.push_back({array, scripting_gchandle_new(reinterpret_cast<MonoObject*>(array))});
}

void AudioScriptBufferManager::Free(SharedArray& shared)
{
    for (const PinnedArray& pinned : shared.arrays)
        scripting_gchandle_free(pinned.handle);
    shared.arrays.clear();
}

// A managed array can't be cut to length, so a shorter length gets its own. With 2048 allocated, a
// first request for 1024 makes an array, later ones return that same array with its old contents,
// and 4096 gives null.
MonoArray* AudioScriptBufferManager::Get(SharedArray& shared, unsigned int length)
{
    if (length > shared.length || shared.arrays.empty())
        return nullptr;
    for (const PinnedArray& pinned : shared.arrays)
        if (static_cast<unsigned int>(scripting_array_length(pinned.array)) == length)
            return pinned.array;
    // The first entry is the full-length array, so up to 65 are held; one more length replaces the
    // last one added, never the first.
    if (shared.arrays.size() > kMaxViews)
    {
        scripting_gchandle_free(shared.arrays.back().handle);
        shared.arrays.pop_back();
    }
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().floatSingle, sizeof(float), length);
    if (array == nullptr)
        return nullptr;
    shared.arrays.push_back({array, scripting_gchandle_new(reinterpret_cast<MonoObject*>(array))});
    return array;
}

void AudioScriptBufferManager::Init()
{
    Mutex::AutoLock filters(m_DSPFilterArrayMutex);
    Mutex::AutoLock reads(m_PCMReadArrayMutex);
    unsigned int bufferLength = 0;
    int outputChannels = 0, maxInputChannels = 0;
    if (m_System != nullptr)
    {
        m_System->getDSPBufferSize(&bufferLength, nullptr);
        m_System->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr);
    }
    Make(m_PCMRead, kPCMReadArrayLength);
    // Room for the larger channel count: 1024 frames with 2 outputs and 6 inputs give 6144 floats.
    // The 0 keeps a negative count from turning into a huge unsigned length.
    Make(m_DSPFilter, bufferLength * static_cast<unsigned int>(std::max({outputChannels, maxInputChannels, 0})));
}

void AudioScriptBufferManager::Cleanup()
{
    Mutex::AutoLock filters(m_DSPFilterArrayMutex);
    Mutex::AutoLock reads(m_PCMReadArrayMutex);
    Free(m_PCMRead);
    Free(m_DSPFilter);
}

void AudioScriptBufferManager::DidReloadDomain()
{
    // Until Init has run, both sets are empty and Get answers null because of that, as the old
    // lengths are still stored.
    Cleanup();
    Init();
}

void AudioScriptBufferManager::GetPCMReadArray(unsigned int length, MonoArray*& array)
{
    array = Get(m_PCMRead, length);
}

void AudioScriptBufferManager::GetDSPFilterArray(unsigned int length, MonoArray*& array)
{
    array = Get(m_DSPFilter, length);
}
