// The read-only description of one audio mixer, as a blob: its group tree,
// its effects in processing order, its snapshots with one value per mixer
// parameter, the names of groups, snapshots and plug-in effects and the
// parameters exposed to scripts. Every array is reached through a
// self-relative offset and allocated through the owning mixer's allocator.
// A mixer parameter is known by its value index: its place in each
// snapshot's value array.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Utilities/OrvikGUID.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/generic/Memory.h"

namespace audio
{
namespace mixer
{
// A value index or effect index that names nothing.
constexpr UInt32 kNoIndex = 0xFFFFFFFFu;

// Effect kinds: the built-in ones are negative, the kit's own units 1 to
// 999, native plug-ins from 1000 on (plug-in number type - 1000).
enum EffectType
{
    kEffectDuckVolume = -5,
    kEffectReceive = -4,
    kEffectSend = -3,
    kEffectFader = -2,
    kEffectFirstKitUnit = 1,
    kEffectLastKitUnit = 999,
    kEffectFirstPlugin = 1000,
};

struct GroupConstant
{
    SInt32 parentConstantIndex = -1;
    UInt32 volumeIndex = 0;
    UInt32 pitchIndex = 0;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;

    static const char* GetTypeString() { return "GroupConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(parentConstantIndex, "parentConstantIndex");
        transfer.Transfer(volumeIndex, "volumeIndex");
        transfer.Transfer(pitchIndex, "pitchIndex");
        transfer.Transfer(mute, "mute");
        transfer.Transfer(solo, "solo");
        transfer.Transfer(bypassEffects, "bypassEffects");
        transfer.Align();
    }
};

struct EffectConstant
{
    SInt32 type = -1;
    UInt32 groupConstantIndex = kNoIndex;
    UInt32 sendTargetEffectIndex = kNoIndex;
    UInt32 wetMixLevelIndex = kNoIndex;
    UInt32 prevEffectIndex = kNoIndex;
    bool bypass = false;
    UInt32 parameterCount = 0;
    OffsetPtr<UInt32> parameterIndices;

    static const char* GetTypeString() { return "EffectConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(type, "type");
        transfer.Transfer(groupConstantIndex, "groupConstantIndex");
        transfer.Transfer(sendTargetEffectIndex, "sendTargetEffectIndex");
        transfer.Transfer(wetMixLevelIndex, "wetMixLevelIndex");
        transfer.Transfer(prevEffectIndex, "prevEffectIndex");
        transfer.Transfer(bypass, "bypass");
        transfer.Align();
        gaitrix::TransferBlobCount(transfer, parameterCount, "parameterCount");
        gaitrix::TransferBlobArray(transfer, parameterIndices, parameterCount, "parameterIndices");
    }
};

// Snapshots start all zero.
struct SnapshotConstant
{
    UInt32 nameHash = 0;
    UInt32 valueCount = 0;
    OffsetPtr<float> values;
    UInt32 transitionCount = 0;
    OffsetPtr<UInt32> transitionTypes;
    OffsetPtr<UInt32> transitionIndices;

    static const char* GetTypeString() { return "SnapshotConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(nameHash, "nameHash");
        gaitrix::TransferBlobCount(transfer, valueCount, "valueCount");
        gaitrix::TransferBlobArray(transfer, values, valueCount, "values");
        gaitrix::TransferBlobCount(transfer, transitionCount, "transitionCount");
        gaitrix::TransferBlobArray(transfer, transitionTypes, transitionCount, "transitionTypes");
        gaitrix::TransferBlobArray(transfer, transitionIndices, transitionCount, "transitionIndices", gaitrix::kBlobCountOfEarlierArray);
    }
};

struct alignas(8) AudioMixerConstant
{
    UInt32 groupCount = 0;
    OffsetPtr<GroupConstant> groups;
    OffsetPtr<OrvikGUID> groupGUIDs;
    UInt32 effectCount = 0;
    OffsetPtr<EffectConstant> effects;
    OffsetPtr<OrvikGUID> effectGUIDs;
    UInt32 numSideChainBuffers = 0;
    UInt32 snapshotCount = 0;
    OffsetPtr<SnapshotConstant> snapshots;
    OffsetPtr<OrvikGUID> snapshotGUIDs;
    UInt32 groupNameBufferSize = 0;
    OffsetPtr<char> groupNameBuffer;
    UInt32 snapshotNameBufferSize = 0;
    OffsetPtr<char> snapshotNameBuffer;
    UInt32 pluginEffectNameBufferSize = 0;
    OffsetPtr<char> pluginEffectNameBuffer;
    UInt32 exposedParameterCount = 0;
    OffsetPtr<UInt32> exposedParameterNames;
    OffsetPtr<UInt32> exposedParameterIndices;

    static const char* GetTypeString() { return "AudioMixerConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        using gaitrix::kBlobCountOfEarlierArray;
        gaitrix::TransferBlobCount(transfer, groupCount, "groupCount");
        gaitrix::TransferBlobArray(transfer, groups, groupCount, "groups");
        gaitrix::TransferBlobArray(transfer, groupGUIDs, groupCount, "groupGUIDs", kBlobCountOfEarlierArray);
        gaitrix::TransferBlobCount(transfer, effectCount, "effectCount");
        gaitrix::TransferBlobArray(transfer, effects, effectCount, "effects");
        gaitrix::TransferBlobArray(transfer, effectGUIDs, effectCount, "effectGUIDs", kBlobCountOfEarlierArray);
        transfer.Transfer(numSideChainBuffers, "numSideChainBuffers");
        gaitrix::TransferBlobCount(transfer, snapshotCount, "snapshotCount");
        gaitrix::TransferBlobArray(transfer, snapshots, snapshotCount, "snapshots");
        gaitrix::TransferBlobArray(transfer, snapshotGUIDs, snapshotCount, "snapshotGUIDs", kBlobCountOfEarlierArray);
        gaitrix::TransferBlobCount(transfer, groupNameBufferSize, "groupNameBufferSize");
        gaitrix::TransferBlobArray(transfer, groupNameBuffer, groupNameBufferSize, "groupNameBuffer");
        transfer.Align();
        gaitrix::TransferBlobCount(transfer, snapshotNameBufferSize, "snapshotNameBufferSize");
        gaitrix::TransferBlobArray(transfer, snapshotNameBuffer, snapshotNameBufferSize, "snapshotNameBuffer");
        transfer.Align();
        gaitrix::TransferBlobCount(transfer, pluginEffectNameBufferSize, "pluginEffectNameBufferSize");
        gaitrix::TransferBlobArray(transfer, pluginEffectNameBuffer, pluginEffectNameBufferSize, "pluginEffectNameBuffer");
        transfer.Align();
        gaitrix::TransferBlobCount(transfer, exposedParameterCount, "exposedParameterCount");
        gaitrix::TransferBlobArray(transfer, exposedParameterNames, exposedParameterCount, "exposedParameterNames");
        gaitrix::TransferBlobArray(transfer, exposedParameterIndices, exposedParameterCount, "exposedParameterIndices",
                                   kBlobCountOfEarlierArray);
    }
};

// An empty constant (every count 0) made through the allocator; null when it
// has no memory.
AudioMixerConstant* CreateAudioMixerConstant(gaitrix::memory::Allocator& allocator);
// Frees every array of the constant and then the header through the
// allocator; null is ignored.
void DestroyAudioMixerConstant(AudioMixerConstant* constant, gaitrix::memory::Allocator& allocator);

namespace detail
{
// Forwards to another allocator and remembers every block, so that a read
// the reader refused part-way can be given back whole.
class RecordingMixerAllocator : public gaitrix::memory::Allocator
{
public:
    explicit RecordingMixerAllocator(gaitrix::memory::Allocator& target) : m_Target(target) {}
    void* Allocate(size_t size, size_t align) override
    {
        void* block = m_Target.Allocate(size, align);
        if (block != nullptr)
            m_Blocks.push_back(block);
        return block;
    }
    void Deallocate(void* pointer) override { m_Target.Deallocate(pointer); }
    void FreeAll()
    {
        for (void* block : m_Blocks)
            m_Target.Deallocate(block);
        m_Blocks.clear();
    }

private:
    gaitrix::memory::Allocator& m_Target;
    std::vector<void*> m_Blocks;
};
} // namespace detail

// Transfers the constant an owner holds. A reader replaces it with a new
// one read through `allocator` (the old one is destroyed first) and leaves
// null when it refused the data; a writer writes an empty constant for null.
template <class TransferFunction>
void TransferAudioMixerConstant(AudioMixerConstant*& constant, gaitrix::memory::Allocator& allocator, TransferFunction& transfer,
                                const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else if constexpr (std::is_same_v<TransferFunction, ProxyTransfer>)
    {
        AudioMixerConstant description;
        transfer.Transfer(description, name);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        DestroyAudioMixerConstant(constant, allocator);
        detail::RecordingMixerAllocator recording(allocator);
        constant = CreateAudioMixerConstant(recording);
        if (constant == nullptr)
            return;
        void* previous = transfer.GetUserData();
        transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&recording));
        transfer.Transfer(*constant, name);
        transfer.SetUserData(previous);
        if (transfer.GetCachedReader().IsOutOfBounds())
        {
            recording.FreeAll();
            constant = nullptr;
        }
    }
    else
    {
        void* previous = transfer.GetUserData();
        transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&allocator));
        if (constant != nullptr)
            transfer.Transfer(*constant, name);
        else
        {
            AudioMixerConstant empty;
            transfer.Transfer(empty, name);
        }
        transfer.SetUserData(previous);
    }
}

// The hash snapshot and exposed names are found by: zlib's CRC-32 of the
// name's bytes.
UInt32 HashMixerName(const char* name);

// The i-th zero-terminated name of a buffer; null when the buffer holds fewer
// names.
const char* GetNameFromBuffer(const char* buffer, UInt32 size, UInt32 index);
// The group's path: a slash and a name for every group from the root down
// ("/Master/Music"); empty for an index out of range.
std::string GetGroupPath(const AudioMixerConstant& constant, UInt32 groupIndex);

// Whether the run time can index with the constant without a check of its
// own; when not, `reason` names the first fault.
bool ValidateAudioMixerConstant(const AudioMixerConstant& constant, std::string& reason);
} // namespace mixer
} // namespace audio
