/*
 * Makes, frees and checks the mixer blob and finds names in it. Creation yields an empty constant
 * for a reader to fill through the same allocator, and destruction needs that allocator again.
 * Names lie end to end in one buffer per kind, so a name is reached by counting terminators, and a
 * group's path joins the names met on its parent chain. Validation first proves that the arrays
 * are there, then that the indices stored in them stay in range, and stops at the first failure.
 */
#include "Runtime/Audio/mixer/AudioMixerConstant.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/generic/CRC32.h"

namespace audio
{
namespace mixer
{
namespace
{
// Gives back one block and clears the offset. Only the block itself goes: arrays hanging off its
// elements have to be freed before it.
template <class T> void FreeArray(OffsetPtr<T>& array, gaitrix::memory::Allocator& allocator)
{
    if (!array.IsNull())
        allocator.Deallocate(array.Get());
    array = nullptr;
}

// How many zero-terminated names the buffer holds whole.
UInt32 CountNames(const char* buffer, UInt32 size)
{
    UInt32 names = 0;
    // Only terminators count, so a tail without one is no name: the three bytes 'a', 0, 'b' hold
    // one name.
    for (UInt32 i = 0; i < size; ++i)
        names += buffer[i] == '\0' ? 1 : 0;
    return names;
}
} // namespace

AudioMixerConstant* CreateAudioMixerConstant(gaitrix::memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AudioMixerConstant), 8);
    // Placement new runs the member initialisers, which set every count to 0 and every array to
    // null, so even an unfilled constant can be destroyed.
    return memory != nullptr ? new (memory) AudioMixerConstant() : nullptr;
}

void DestroyAudioMixerConstant(AudioMixerConstant* constant, gaitrix::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    FreeArray(constant->groups, allocator);
    FreeArray(constant->groupGUIDs, allocator);
    // The parameter arrays are reached through offsets inside the effects block, so they go before
    // it. The null test covers a count that is set while its array is missing.
    for (UInt32 i = 0; i < constant->effectCount && !constant->effects.IsNull(); ++i)
        FreeArray(constant->effects[i].parameterIndices, allocator);
    FreeArray(constant->effects, allocator);
    FreeArray(constant->effectGUIDs, allocator);
    for (UInt32 i = 0; i < constant->snapshotCount && !constant->snapshots.IsNull(); ++i)
    {
        SnapshotConstant& snapshot = constant->snapshots[i];
        FreeArray(snapshot.values, allocator);
        FreeArray(snapshot.transitionTypes, allocator);
        FreeArray(snapshot.transitionIndices, allocator);
    }
    FreeArray(constant->snapshots, allocator);
    FreeArray(constant->snapshotGUIDs, allocator);
    FreeArray(constant->groupNameBuffer, allocator);
    FreeArray(constant->snapshotNameBuffer, allocator);
    FreeArray(constant->pluginEffectNameBuffer, allocator);
    FreeArray(constant->exposedParameterNames, allocator);
    FreeArray(constant->exposedParameterIndices, allocator);
    // The header was built by placement new, so its destructor is called by hand before the memory
    // goes back.
    constant->~AudioMixerConstant();
    allocator.Deallocate(constant);
}

UInt32 HashMixerName(const char* name)
{
    gaitrix::crc32 crc;
    crc.Feed(name);
    return crc.Checksum();
}

// Walks from the start on every call, so the cost grows with the index. With the bytes "A", 0,
// "BC", 0 (size 5), index 1 skips to offset 2 and gives "BC"; index 2 moves to offset 5, which is
// the size, and gives null.
const char* GetNameFromBuffer(const char* buffer, UInt32 size, UInt32 index)
{
    if (buffer == nullptr)
        return nullptr;
    UInt32 at = 0;
    for (UInt32 skipped = 0; skipped < index; ++skipped)
    {
        const void* end = std::memchr(buffer + at, '\0', size - at);
        if (end == nullptr)
            return nullptr;
        at = static_cast<UInt32>(static_cast<const char*>(end) - buffer) + 1;
        // A terminator in the last byte leaves no further name; stopping here keeps the position
        // inside the buffer.
        if (at >= size)
            return nullptr;
    }
    // The name found must end inside the buffer too, or a caller reading it as a C string would
    // run past the end. A size of 0 finds no terminator and gives null.
    return std::memchr(buffer + at, '\0', size - at) != nullptr ? buffer + at : nullptr;
}

std::string GetGroupPath(const AudioMixerConstant& constant, UInt32 groupIndex)
{
    // The chain up to the root first, at most one step per group, so a
    // broken tree cannot loop; then the names from the root down.
    std::vector<UInt32> chain;
    for (UInt32 steps = 0; groupIndex < constant.groupCount && steps < constant.groupCount; ++steps)
    {
        chain.push_back(groupIndex);
        // The root's parent -1 becomes 0xFFFFFFFF as unsigned, which is never below the group
        // count, so the root ends the loop.
        groupIndex = static_cast<UInt32>(constant.groups[groupIndex].parentConstantIndex);
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        const char* name = GetNameFromBuffer(constant.groupNameBuffer.Get(), constant.groupNameBufferSize, *it);
        path.push_back('/');
        // A group whose name is missing still adds its slash, so the depth of the path stays
        // right.
        path.append(name != nullptr ? name : "");
    }
    return path;
}

// The order of the checks matters: each array is known to exist, and each index to be in range,
// before it is used to read further. `reason` is written only on failure.
bool ValidateAudioMixerConstant(const AudioMixerConstant& c, std::string& reason)
{
    auto fail = [&reason](std::string text)
    {
        reason = std::move(text);
        return false;
    };
    if (c.groupCount == 0 || c.groups.IsNull() || c.groupGUIDs.IsNull())
        return fail("it has no groups");
    if (c.snapshotCount == 0 || c.snapshots.IsNull() || c.snapshotGUIDs.IsNull())
        return fail("it has no snapshots");
    if (c.effectCount != 0 && (c.effects.IsNull() || c.effectGUIDs.IsNull()))
        return fail("its effect arrays are missing");
    if (c.exposedParameterCount != 0 && (c.exposedParameterNames.IsNull() || c.exposedParameterIndices.IsNull()))
        return fail("its exposed parameter arrays are missing");
    // Snapshot 0 sets the value count for all, since one value index has to be usable with every
    // snapshot. Reading it relies on the snapshot check above.
    const UInt32 values = c.snapshots[0].valueCount;
    // kNoIndex never passes, as no count exceeds it; fields that may be empty test for it first.
    auto valueIndex = [values](UInt32 index) { return index < values; };
    for (UInt32 s = 0; s < c.snapshotCount; ++s)
    {
        const SnapshotConstant& snapshot = c.snapshots[s];
        if (snapshot.valueCount != values || (values != 0 && snapshot.values.IsNull()))
            return fail(Format("snapshot %u has %u values where snapshot 0 has %u", s, snapshot.valueCount, values));
        if (snapshot.transitionCount != 0 && (snapshot.transitionTypes.IsNull() || snapshot.transitionIndices.IsNull()))
            return fail(Format("snapshot %u has no transition arrays", s));
        for (UInt32 k = 0; k < snapshot.transitionCount; ++k)
        {
            if (!valueIndex(snapshot.transitionIndices[k]))
                return fail(Format("a transition of snapshot %u names value %u of %u", s, snapshot.transitionIndices[k], values));
        }
    }
    if (c.groups[0].parentConstantIndex != -1)
        return fail("group 0 is not the root");
    for (UInt32 g = 0; g < c.groupCount; ++g)
    {
        const GroupConstant& group = c.groups[g];
        if (!valueIndex(group.volumeIndex) || !valueIndex(group.pitchIndex))
            return fail(Format("group %u names a value beyond the %u values", g, values));
        if (g == 0)
            continue;
        // Every chain must reach group 0 within one step per group.
        SInt32 at = group.parentConstantIndex;
        // With the parents -1, 0, 1, group 2 starts at 1, steps to 0 and passes. If groups 1 and 2
        // of three name each other, the walk stops after three steps away from 0 and is refused,
        // as is a negative parent or one out of range.
        UInt32 steps = 0;
        while (at > 0 && static_cast<UInt32>(at) < c.groupCount && steps < c.groupCount)
        {
            at = c.groups[at].parentConstantIndex;
            ++steps;
        }
        if (at != 0)
            return fail(Format("group %u does not lead to the master group", g));
    }
    if (CountNames(c.groupNameBuffer.Get(), c.groupNameBufferSize) < c.groupCount)
        return fail("it names fewer groups than it has");
    if (CountNames(c.snapshotNameBuffer.Get(), c.snapshotNameBufferSize) < c.snapshotCount)
        return fail("it names fewer snapshots than it has");
    UInt32 sideChainTargets = 0;
    for (UInt32 e = 0; e < c.effectCount; ++e)
    {
        const EffectConstant& effect = c.effects[e];
        // The built-in kinds run from -5 to -2. That leaves -1, the default of an effect never
        // filled in, and 0 as unknown types.
        const bool builtIn = effect.type >= kEffectDuckVolume && effect.type <= kEffectFader;
        if (!builtIn && effect.type < kEffectFirstKitUnit)
            return fail(Format("effect %u has the unknown type %d", e, effect.type));
        if (effect.groupConstantIndex >= c.groupCount)
            return fail(Format("effect %u lies in group %u of %u", e, effect.groupConstantIndex, c.groupCount));
        if (effect.wetMixLevelIndex != kNoIndex && !valueIndex(effect.wetMixLevelIndex))
            return fail(Format("effect %u names value %u of %u", e, effect.wetMixLevelIndex, values));
        if (effect.sendTargetEffectIndex != kNoIndex && effect.sendTargetEffectIndex >= c.effectCount)
            return fail(Format("effect %u sends to effect %u of %u", e, effect.sendTargetEffectIndex, c.effectCount));
        // The range test must come first, because the last test reads the previous effect to
        // compare the groups.
        if (effect.prevEffectIndex != kNoIndex && (effect.prevEffectIndex >= c.effectCount || effect.prevEffectIndex == e ||
                                                   c.effects[effect.prevEffectIndex].groupConstantIndex != effect.groupConstantIndex))
            return fail(Format("effect %u follows effect %u, which is not of its group", e, effect.prevEffectIndex));
        if (effect.parameterCount != 0 && effect.parameterIndices.IsNull())
            return fail(Format("effect %u has no parameter array", e));
        for (UInt32 k = 0; k < effect.parameterCount; ++k)
        {
            if (!valueIndex(effect.parameterIndices[k]))
                return fail(Format("a parameter of effect %u names value %u of %u", e, effect.parameterIndices[k], values));
        }
        // A plug-in's number picks its name: type 1002 is number 2 and needs at least three names
        // in the buffer.
        if (effect.type >= kEffectFirstPlugin && GetNameFromBuffer(c.pluginEffectNameBuffer.Get(), c.pluginEffectNameBufferSize,
                                                                   static_cast<UInt32>(effect.type - kEffectFirstPlugin)) == nullptr)
            return fail(Format("effect %u is plug-in %d, which has no name", e, effect.type - kEffectFirstPlugin));
        // These are the two kinds whose definitions carry the side-chain target flag.
        if (effect.type == kEffectDuckVolume || effect.type == kEffectReceive)
            ++sideChainTargets;
    }
    // More buffers than targets are accepted, up to one per effect: with two targets among five
    // effects, 2 to 5 pass.
    if (c.numSideChainBuffers < sideChainTargets || c.numSideChainBuffers > c.effectCount)
        return fail(Format("it keeps %u side-chain buffers for %u effects that need one", c.numSideChainBuffers, sideChainTargets));
    for (UInt32 p = 0; p < c.exposedParameterCount; ++p)
    {
        if (!valueIndex(c.exposedParameterIndices[p]))
            return fail(Format("exposed parameter %u names value %u of %u", p, c.exposedParameterIndices[p], values));
    }
    return true;
}
} // namespace mixer
} // namespace audio
