// The engine's own DSP clock: the master DSP on the kit's master group counts
// the frames it mixes into the tick counter every effect callback reads.
#pragma once

#include <atomic>
#include <cstdint>

struct OrvikAudioEffectState;

// Written without a lock: the tick by the master DSP on the mixer thread
// (and at each kit start), the flags and the rate by the main thread.
struct AudioMasterDSPInternal
{
    std::atomic<uint64_t> tick;
    // Bit 0: the audio update has run; bit 1: the player is paused.
    std::atomic<uint32_t> flags;
    std::atomic<uint32_t> sampleRate;
};
static_assert(sizeof(AudioMasterDSPInternal) == 16, "the clock record is 16 bytes");

extern AudioMasterDSPInternal g_AudioMasterDSPInternal;

// Adds the block to the tick counter of its effect data and passes the
// sound on unchanged.
int AudioMasterDSPProcessCallback(OrvikAudioEffectState* state, float* inBuffer, float* outBuffer, unsigned int length, int inChannels,
                                  int outChannels);
