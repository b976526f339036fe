// Snapshots of the kit's channel-group tree and its channels for a profiler
// client: one fixed-size record per group or channel and one buffer of names.
#pragma once

#include <cstdint>

#include "External/FMOD/FMODKit.h"
#include "Runtime/Utilities/dynamic_array.h"

struct AudioProfilerInfo
{
    int32_t assetInstanceId;  // the clip played, 0 when not known
    int32_t objectInstanceId; // the owning source's game object, 0 when none
    int32_t assetNameOffset;  // the clip's name in the string buffer
    int32_t objectNameOffset; // the owner's name, or the group's
    int32_t parentId;         // the parent group record's unique ID, 0 at the top
    int32_t uniqueId;         // address bits, then 2 for a channel and 1 for a group
    uint8_t flags;            // kFlag*
    uint8_t playFlags;        // kSound*
    uint8_t padding[6];
    float distanceToListener; // -1 when not positioned in 3D
    float volume;
    float audibility;
    float minDist; // 1,000,000 when not in 3D
    float maxDist;
    float time;      // playback position in seconds
    float duration;  // the sound's length in seconds
    float frequency; // Hz; a group's pitch

    enum
    {
        kFlag3D = 0x01,
        kFlagPaused = 0x04,
        kFlagMuted = 0x08,
        kFlagVirtual = 0x10,
        kFlagOneShot = 0x20,
        kFlagGroup = 0x40,
        kFlagStream = 0x80,
    };
    enum
    {
        kSoundCompressed = 0x01,
        kSoundLooping = 0x02,
        kSoundFromMemory = 0x04,
        kSoundMemoryNoCopy = 0x08,
        kSoundUserCreated = 0x10,
        kSoundNonBlocking = 0x20,
    };
};
static_assert(sizeof(AudioProfilerInfo) == 64, "a profiler record is 64 bytes");

namespace AudioProfiler
{
struct CaptureContext
{
    dynamic_array<AudioProfilerInfo>* records;
    dynamic_array<char>* strings;
    FMOD_VECTOR listenerPosition;
};

// Replaces both arrays with a snapshot of the audio manager's kit (an empty
// snapshot without one).
void CaptureFrame(dynamic_array<AudioProfilerInfo>& records, dynamic_array<char>& strings);
// The snapshot of one kit system's tree, from its master group.
void CaptureSystem(FMOD::System* system, dynamic_array<AudioProfilerInfo>& records, dynamic_array<char>& strings);
// Adds the group's record (unless it is one of the engine's structural
// groups), its channels' and its child groups'; returns the channels added.
int CaptureChannelGroup(FMOD::ChannelGroup* group, CaptureContext& context, int parentId);
} // namespace AudioProfiler
