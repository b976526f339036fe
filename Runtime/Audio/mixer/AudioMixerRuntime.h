// The live graph of one mixer inside the kit, built from its constant: one
// channel group per mixer group nested as the tree, each group's effects on
// its unit chain, dry paths around effects with a wet level, meters at the
// ends of the chains. The update blends the snapshots (or a weighted mix),
// lays the exposed overrides over them, pushes what changed into the kit and
// suspends the mixer when nothing plays and its output has fallen silent.
// Free functions on the main thread; the constant must have passed
// ValidateAudioMixerConstant.
#pragma once

#include <string>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerEffects.h"

class AudioEffectInternalDefinition;

namespace audio
{
namespace mixer
{
// Marks an exposed parameter without override and a value never pushed.
extern const float UNINITIALIZED_SNAPSHOT;

// Levels and peaks in decibels: entries 0 to 7 the output channels, 8 their
// maximum.
struct VUInfo
{
    float level[9];
    float peak[9];
};

struct AudioMixerMemory
{
    FMOD::ChannelGroup** channelGroups;
    FMOD::DSP** vuFaders;
    ChannelGroupData* faderData;
    ChannelGroupData* meterData;
    EffectMemory* effects;
    UInt64 numValues;
    float* startValues;
    float* values;
    float* appliedValues;
    UInt8* changed;
    float* exposedOverrides;
    float transitionFraction;
    float transitionTime;
    float* weightedValues;
    bool weightedMix;
    SInt32 targetSnapshot;
    UInt8* groupMuted;
    FMOD::ChannelGroup* muteGroup;
    float* sideChainPool;
    const AudioMixerConstant* constant;
    // The last update changed nothing and no transition, mix or override is
    // pending: the next one only checks for suspension.
    bool atRest;
};

enum TransitionCurve
{
    kTransitionLinear,
    kTransitionSmoothStep,
    kTransitionEaseIn,
    kTransitionEaseOut,
    kTransitionJumpAtStart,
    kTransitionJumpAtEnd,
};

AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, FMOD::System* system, gaitrix::memory::Allocator& allocator,
                                         int initialSnapshot, bool enableSuspend);
// `suspendThreshold` is a mean-square level; 0 never suspends.
void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& memory, float deltaTime, FMOD::System* system,
                            float suspendThreshold);
void DestroyAudioMixerMemory(AudioMixerMemory* memory, const AudioMixerConstant& constant, FMOD::System* system,
                             gaitrix::memory::Allocator& allocator);

void TransitionToSnapshot(AudioMixerMemory& memory, int snapshot, float timeToReach);
// Weights that are negative, NaN or infinite count as 0.
void SetWeightedMix(const AudioMixerConstant& constant, AudioMixerMemory& memory, const int* snapshots, const float* weights, int count,
                    float timeToReach);

int GetSnapshotIndex(const AudioMixerConstant& constant, const char* name);
bool ValidateSnapshotIndex(const AudioMixerConstant& constant, int index);
int GetExposedPropertyIndex(const AudioMixerConstant& constant, const char* name);
void SetExposedProperty(AudioMixerMemory& memory, int index, float value);
void ClearExposedProperty(AudioMixerMemory& memory, int index);
float GetExposedPropertyValue(const AudioMixerMemory& memory, int index);
void ClearExposedParameterValues(const AudioMixerConstant& constant, AudioMixerMemory& memory);
bool CopyExposedParameterValues(const AudioMixerConstant& constant, const AudioMixerMemory& memory, float* out, int count);
bool SetExposedParameterValues(const AudioMixerConstant& constant, const float* in, int count, AudioMixerMemory& memory);
float GetLiveValue(const AudioMixerMemory& memory, int index);

int FindGroupIndex(const AudioMixerConstant& constant, const OrvikGUID& guid);
int FindEffectIndex(const AudioMixerConstant& constant, const OrvikGUID& guid);
// The channel group sources of the group feed: the mixer's muted holding
// group while the group is muted; null for an unknown GUID.
FMOD::ChannelGroup* FindChannelGroup(const AudioMixerConstant& constant, const AudioMixerMemory& memory, const OrvikGUID& groupID);
std::string GetGroupNameFromGUID(const AudioMixerConstant& constant, const OrvikGUID& groupID);
std::string GetGroupPathFromGUID(const AudioMixerConstant& constant, const OrvikGUID& groupID);
// Every group whose path holds the pattern, depth first from the root,
// children in index order.
void GetGroupGUIDsContainingSubString(const AudioMixerConstant& constant, const char* pattern, std::vector<OrvikGUID>& result);
AudioEffectInternalDefinition* FindAudioEffectDefinition(const AudioMixerConstant& constant, unsigned type);

void AssignOutputGroup(const AudioMixerConstant& constant, const AudioMixerMemory& memory, FMOD::ChannelGroup* parent);
void SetResultingMuteState(const AudioMixerConstant& constant, const AudioMixerMemory& memory, int group, bool muted);
void UpdateBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory);

void SetSuspended(AudioMixerMemory& memory, bool suspend);
bool IsSuspended(const AudioMixerMemory& memory);
bool IsAnyChannelPlaying(FMOD::ChannelGroup* group);

// The speaker count, or 0 for an unknown group.
int GetGroupVUInfo(const AudioMixerConstant& constant, const AudioMixerMemory& memory, const OrvikGUID& groupID, bool fader, VUInfo* info);
// True when the effect's float buffer callback answered success.
bool GetFloatBuffer(const AudioMixerConstant& constant, AudioMixerMemory& memory, const OrvikGUID& effectID, const char* name,
                    float* buffer, int numSamples);
float GetCPUUsage(const AudioMixerConstant& constant, AudioMixerMemory& memory, const OrvikGUID& effectID);
} // namespace mixer
} // namespace audio
