// The managed float arrays that script filters and script-made clips fill:
// one for the filters' blocks, one for the clips' PCM reads, each guarded by
// its own lock. A caller asks for the visible length it needs; the array it
// gets shows exactly that many elements. Arrays are pinned and kept until
// Cleanup, so a block of a length already seen allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

namespace FMOD
{
class System;
}

class AudioScriptBufferManager
{
public:
    // The filter array's length comes from the kit: its DSP buffer length
    // times the larger of its output and maximum input channel counts.
    explicit AudioScriptBufferManager(FMOD::System* system);
    ~AudioScriptBufferManager();
    AudioScriptBufferManager(const AudioScriptBufferManager&) = delete;
    AudioScriptBufferManager& operator=(const AudioScriptBufferManager&) = delete;

    void Init();
    void Cleanup();
    // The arrays of the new scripting domain.
    void DidReloadDomain();

    // The caller holds the matching lock. Null (with the array untouched)
    // when the length exceeds the allocated length.
    void GetPCMReadArray(unsigned int length, MonoArray*& array);
    void GetDSPFilterArray(unsigned int length, MonoArray*& array);

    unsigned int GetPCMReadArrayLength() const { return m_PCMRead.length; }
    unsigned int GetDSPFilterArrayLength() const { return m_DSPFilter.length; }
    Mutex& GetDSPFilterArrayMutex() { return m_DSPFilterArrayMutex; }
    Mutex& GetPCMReadArrayMutex() { return m_PCMReadArrayMutex; }

    static constexpr unsigned int kPCMReadArrayLength = 4096;

private:
    struct PinnedArray
    {
        MonoArray* array;
        uint32_t handle;
    };
    struct SharedArray
    {
        unsigned int length = 0;
        // Index 0 is the array of the allocated length; the others show the
        // shorter lengths asked for so far.
        std::vector<PinnedArray> arrays;
    };
    static void Make(SharedArray& shared, unsigned int length);
    static void Free(SharedArray& shared);
    static MonoArray* Get(SharedArray& shared, unsigned int length);

    FMOD::System* m_System;
    SharedArray m_PCMRead;
    SharedArray m_DSPFilter;
    Mutex m_DSPFilterArrayMutex;
    Mutex m_PCMReadArrayMutex;
};
