#include "Runtime/Audio/AudioMasterDSP.h"

#include <cstring>

#include "Runtime/PluginInterface/AudioEffectPluginInterface.h"

AudioMasterDSPInternal g_AudioMasterDSPInternal = {};

int AudioMasterDSPProcessCallback(OrvikAudioEffectState* state, float* inBuffer, float* outBuffer, unsigned int length, int inChannels,
                                  int outChannels)
{
    (void)outChannels;
    AudioMasterDSPInternal* clock = static_cast<AudioMasterDSPInternal*>(state->effectdata);
    if (clock != nullptr)
        clock->tick.fetch_add(length, std::memory_order_relaxed);
    if (inBuffer != outBuffer && inChannels > 0)
        std::memmove(outBuffer, inBuffer, static_cast<size_t>(length) * static_cast<size_t>(inChannels) * sizeof(float));
    return 0;
}
