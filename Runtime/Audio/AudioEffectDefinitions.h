// Audio effects written as effect callbacks (native plug-ins, the master DSP):
// a definition record turned into a kit DSP description whose callbacks
// forward to the record's, the DSP units made from it with a state each, and
// the process-wide list of the plug-ins' effects.
#pragma once

#include <cstddef>
#include <cstdint>

#include "External/FMOD/FMODKit.h"
#include "Runtime/PluginInterface/AudioEffectPluginInterface.h"

struct AudioEffectInternalDescription;

// The counting reference to a description: assignment takes the new one
// before it drops the old; dropping the last reference frees it.
class AudioEffectInternalDescriptionPtr
{
public:
    AudioEffectInternalDescriptionPtr() = default;
    explicit AudioEffectInternalDescriptionPtr(AudioEffectInternalDescription* description);
    AudioEffectInternalDescriptionPtr(const AudioEffectInternalDescriptionPtr& other);
    AudioEffectInternalDescriptionPtr& operator=(const AudioEffectInternalDescriptionPtr& other);
    ~AudioEffectInternalDescriptionPtr();

    AudioEffectInternalDescription* Get() const { return m_Description; }
    AudioEffectInternalDescription* operator->() const { return m_Description; }
    void Reset();

private:
    AudioEffectInternalDescription* m_Description = nullptr;
};

struct AudioEffectInternalDescription
{
    // The kit's description: the forwarding callbacks, the kit-form parameters.
    FMOD_DSP_DESCRIPTION kit;
    // The record as copied, its parameter array replaced by our own copy.
    OrvikAudioEffectDefinition definition;
    int referenceCount;
};

// One DSP unit's state: what the effect sees, then the engine's part.
struct AudioEffectInstanceState
{
    OrvikAudioEffectState visible;
    AudioEffectInstanceState* previous;
    AudioEffectInstanceState* next;
    AudioEffectInternalDescriptionPtr description;
    FMOD::DSP* dsp;
    // The side-chain buffer's length in samples; 0 when its maker did not say.
    size_t sideChainFloats = 0;
};

// The side-chain length of a state the host made (the visible part is the
// first member of the whole state).
inline size_t SideChainFloatsOf(const OrvikAudioEffectState* state)
{
    return reinterpret_cast<const AudioEffectInstanceState*>(state)->sideChainFloats;
}

class AudioEffectInternalDefinition
{
public:
    // From a plug-in's record; with tracking the live units are released
    // with the definition. A record that cannot be read leaves it failed.
    AudioEffectInternalDefinition(const OrvikAudioEffectDefinition* record, bool trackInstances);
    // One of the kit's own unit types, probed through the audio manager's kit
    // system; its instances are always tracked.
    explicit AudioEffectInternalDefinition(int kitDSPType);
    ~AudioEffectInternalDefinition();
    AudioEffectInternalDefinition(const AudioEffectInternalDefinition&) = delete;
    AudioEffectInternalDefinition& operator=(const AudioEffectInternalDefinition&) = delete;

    // A unit of this effect, or null when the kit refuses it (no state left).
    // A side-chain buffer of a known length is never cleared past it.
    FMOD::DSP* CreateDSP(FMOD::System* system, void* effectData, float* sideChainBuffer, size_t sideChainFloats = 0);

    const AudioEffectInternalDescriptionPtr& GetDescription() const { return m_Description; }
    const char* GetName() const;
    bool IsFailed() const { return m_Failed; }
    int GetKitDSPType() const { return m_KitDSPType; }
    // The live instances' ring, or null when not tracked.
    AudioEffectInstanceState* GetInstanceRing() const { return m_InstanceRing; }

    bool m_InUse = true;

private:
    AudioEffectInternalDescriptionPtr m_Description;
    bool m_Failed = false;
    int m_KitDSPType = 0;
    AudioEffectInstanceState* m_InstanceRing = nullptr;
};

// The plug-ins' effects, rebuilt from what every loaded plug-in reports now:
// a name keeps its first definition; a definition no longer reported is
// destroyed and its units released. Null when there are none; the count is
// always written.
AudioEffectInternalDefinition** GetAudioEffectDefinitions(int* count);
// The definition of exactly that name in the array, or in the list above when
// the array is null or empty; null when none has it.
AudioEffectInternalDefinition* GetAudioEffectDefinition(const char* name, AudioEffectInternalDefinition** definitions, int count);
// Destroys every listed definition (at exit and between tests).
void CleanupAudioEffectDefinitions();

// The kit's callbacks of every description.
FMOD_RESULT OrvikAudioEffect_InternalCreateCallback(FMOD_DSP_STATE* dspState);
FMOD_RESULT OrvikAudioEffect_InternalReleaseCallback(FMOD_DSP_STATE* dspState);
FMOD_RESULT OrvikAudioEffect_InternalResetCallback(FMOD_DSP_STATE* dspState);
FMOD_RESULT OrvikAudioEffect_InternalReadCallback(FMOD_DSP_STATE* dspState, float* inBuffer, float* outBuffer, unsigned int length,
                                                  int inChannels, int outChannels);
FMOD_RESULT OrvikAudioEffect_InternalSetPositionCallback(FMOD_DSP_STATE* dspState, unsigned int position);
FMOD_RESULT OrvikAudioEffect_InternalSetFloatParameterCallback(FMOD_DSP_STATE* dspState, int index, float value);
FMOD_RESULT OrvikAudioEffect_InternalGetFloatParameterCallback(FMOD_DSP_STATE* dspState, int index, float* value, char* valueText);
