/*
 * Turns an audio mixer's constant into kit channel groups and units, then drives them from one
 * block of run-time memory. Creation makes the groups, effects, meters and dry paths in that
 * order, because each step reads what the one before it left behind. Updates blend start values
 * towards a snapshot or a weighted mix, lay exposed overrides on top, and push to the kit just the
 * values that differ from those last applied. Setters only record a request and clear the at-rest
 * mark, so their effect is heard after the next update. Faders, sends and meters exchange gains
 * and levels with these functions through relaxed atomics.
 */
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Audio/AudioEffectDefinitions.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace audio
{
namespace mixer
{
// Stands for "nothing here yet" in two arrays: an applied value that was never pushed, and an
// exposed parameter without an override. Unlike NaN it compares equal to itself, so plain == and
// != can test for it. An override of minus infinity therefore means no override.
const float UNINITIALIZED_SNAPSHOT = -std::numeric_limits<float>::infinity();

namespace
{
constexpr auto kRuntimeRelaxed = std::memory_order_relaxed;
// The bit in a plug-in instance's flags that tells it its group is muted; SetResultingMuteState
// sets and clears it.
constexpr UInt32 kMutedEffectFlag = 4;

// A failed kit call is named on the console; the caller carries on.
bool CheckKit(FMOD_RESULT result, int line)
{
    // The result is handed back as a bool, so callers can record a new state only when the kit
    // accepted it, as ApplyBypass does.
    if (result == FMOD_OK)
        return true;
    printf_console("FMOD error in %s line %d: code=%s (%d)\n", __FILE__, line, FMOD::ErrorText(result), static_cast<int>(result));
    return false;
}
// A macro and not a function, so that __LINE__ names the line of the failing call.
#define ORVIK_MIXER_KIT(call) CheckKit((call), __LINE__)

// `count` zeroed elements of T from the allocator (null for 0).
template <class T> T* AllocateZeroed(gaitrix::memory::Allocator& allocator, size_t count, size_t align = alignof(T))
{
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(count * sizeof(T), align);
    if (memory == nullptr)
        return nullptr;
    // Clearing the bytes first also zeroes padding; the loop of placement news then starts the
    // lifetime of each element, which types with atomics need before they are used.
    std::memset(memory, 0, count * sizeof(T));
    T* elements = static_cast<T*>(memory);
    for (size_t i = 0; i < count; ++i)
        new (elements + i) T();
    return elements;
}

// Gives the memory back without running destructors, so it fits only element types that need none.
// Null is accepted, which lets a half-built mixer be torn down.
template <class T> void Free(T* elements, gaitrix::memory::Allocator& allocator)
{
    if (elements != nullptr)
        allocator.Deallocate(const_cast<std::remove_const_t<T>*>(elements));
}

bool SameGUID(const OrvikGUID& a, const OrvikGUID& b)
{
    return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2] && a.data[3] == b.data[3];
}

// Value at fraction t on the way from a to b. From -80 to 0 at t = 0.5, linear gives -40, ease in
// -80 + 80 * 0.25 = -60, and ease out -80 + 80 * 0.707, about -23.4. An unknown type gives 0, not
// either end.
float Curve(UInt32 type, float a, float b, float t)
{
    // Equal ends return at once, so the result is exact and two equal infinities never reach the
    // subtraction, which would make a NaN.
    if (a == b)
        return b;
    switch (type)
    {
    case kTransitionLinear:
        return a + (b - a) * t;
    case kTransitionSmoothStep:
    {
        // A negative time step can bring t below zero; holding it at 0 keeps the curve from
        // leaving its start. At t = 0.25 the weight is 3 * 0.0625 - 2 * 0.015625 = 0.15625.
        const float s = std::max(t, 0.0f);
        return a + (b - a) * (3.0f * s * s - 2.0f * s * s * s);
    }
    case kTransitionEaseIn:
        return a + (b - a) * t * t;
    case kTransitionEaseOut:
        // The clamp keeps the square root off negative numbers, which would give NaN.
        return a + (b - a) * std::sqrt(std::max(t, 0.0f));
    case kTransitionJumpAtStart:
        // The start value survives only while no time has passed; the first update with a real
        // step jumps to b.
        return t > 1e-9f ? b : a;
    case kTransitionJumpAtEnd:
        return t >= 1.0f ? b : a;
    default:
        return 0.0f;
    }
}

bool IsSideChainTarget(const EffectConstant& effect, AudioEffectInternalDefinition* plugin)
{
    // The duck and the receive always need a slice; a plug-in needs one only if its definition
    // carries the side-chain target flag.
    if (effect.type == kEffectDuckVolume || effect.type == kEffectReceive)
        return true;
    return plugin != nullptr && plugin->GetDescription().Get() != nullptr &&
           (plugin->GetDescription()->definition.flags & ORVIK_AUDIO_EFFECT_FLAG_SIDECHAIN_TARGET) != 0;
}

const char* PluginName(const AudioMixerConstant& constant, SInt32 type)
{
    // Plug-in types count up from kEffectFirstPlugin, and the distance from it is the index of the
    // name in the buffer. Callers must rule out smaller types first, since the difference is cast
    // to unsigned.
    return GetNameFromBuffer(constant.pluginEffectNameBuffer.Get(), constant.pluginEffectNameBufferSize,
                             static_cast<UInt32>(type - kEffectFirstPlugin));
}

void ApplyBypass(const AudioMixerConstant& constant, EffectMemory& memory, const EffectConstant& effect)
{
    if (memory.dsp == nullptr)
        return;
    const float wet = memory.wetGain.load(kRuntimeRelaxed);
    // Three things ask for a bypass: a wet gain of exactly 0, the group's bypass switch and the
    // effect's own.
    const bool switched = wet == 0.0f || constant.groups[effect.groupConstantIndex].bypassEffects || effect.bypass;
    // Types below zero stay in the path whatever the switches say. The send is the exception, and
    // only at level 0, so bypassing a group's effects does not cut a send that is turned up.
    const bool bypassable = effect.type >= 0 || (effect.type == kEffectSend && wet == 0.0f);
    const bool bypass = switched && bypassable;
    // The kit is called only on a change, and the new state is kept only if the call worked, so a
    // refused switch is tried again on the next call.
    if (memory.bypassed != bypass && ORVIK_MIXER_KIT(memory.dsp->setBypass(bypass)))
        memory.bypassed = bypass;
}

// The head unit of the first group, whose active state is the suspension state of the whole mixer.
// Null when there is no such group or the kit refuses, and callers must then leave suspension
// alone.
FMOD::DSP* MasterHead(const AudioMixerMemory& memory)
{
    FMOD::ChannelGroup* master = memory.channelGroups != nullptr ? memory.channelGroups[0] : nullptr;
    FMOD::DSP* head = nullptr;
    if (master == nullptr || master->getDSPHead(&head) != FMOD_OK)
        return nullptr;
    return head;
}

bool AnyChannelPlaying(FMOD::ChannelGroup* group, int depth)
{
    // Groups nested deeper than 64 levels below the start are not searched, which bounds the
    // recursion.
    if (group == nullptr || depth > 64)
        return false;
    int channels = 0;
    // A kit call that fails counts as nothing playing at that place; the search goes on with the
    // other channels and child groups.
    if (group->getNumChannels(&channels) == FMOD_OK)
    {
        for (int i = 0; i < channels; ++i)
        {
            FMOD::Channel* channel = nullptr;
            bool playing = false;
            if (group->getChannel(i, &channel) == FMOD_OK && channel != nullptr && channel->isPlaying(&playing) == FMOD_OK && playing)
                return true;
        }
    }
    int groups = 0;
    if (group->getNumGroups(&groups) == FMOD_OK)
    {
        for (int i = 0; i < groups; ++i)
        {
            FMOD::ChannelGroup* child = nullptr;
            if (group->getGroup(i, &child) == FMOD_OK && AnyChannelPlaying(child, depth + 1))
                return true;
        }
    }
    return false;
}

void AppendGroupsContaining(const AudioMixerConstant& constant, SInt32 parent, const char* pattern, std::vector<OrvikGUID>& result,
                            int depth)
{
    // Groups refer to their parents by index, so a loop in the data could recurse without end; a
    // real tree is never deeper than its number of groups.
    if (depth > static_cast<int>(constant.groupCount))
        return;
    for (UInt32 g = 0; g < constant.groupCount; ++g)
    {
        if (constant.groups[g].parentConstantIndex != parent)
            continue;
        // The search runs over the whole path text and is case-sensitive. Each match is added
        // before its children are visited, so parents come ahead of their descendants in the
        // result.
        if (GetGroupPath(constant, g).find(pattern) != std::string::npos)
            result.push_back(constant.groupGUIDs[g]);
        AppendGroupsContaining(constant, static_cast<SInt32>(g), pattern, result, depth + 1);
    }
}
// Wakes the mixer while anything plays below it; suspends it once its
// output has been silent for the hold-off. A mixer that does not measure for
// suspension never suspends, so it has nothing to wake either.
void UpdateSuspension(AudioMixerMemory& memory, float suspendThreshold)
{
    // The first group's meter data carries the suspension level and hold-off for the mixer,
    // whether or not that group has a fader effect.
    ChannelGroupData& meter = memory.meterData[0];
    if ((meter.flags.load(kRuntimeRelaxed) & kChannelGroupMeasureSuspend) == 0)
        return;
    // Called on each update while something plays, so the hold-off is renewed again and again and
    // starts to matter only after the last channel has stopped.
    if (AnyChannelPlaying(memory.channelGroups[0], 0))
        SetSuspended(memory, false);
    else if (meter.suspendLevel.load(kRuntimeRelaxed) < suspendThreshold && meter.suspendHoldOff.load(kRuntimeRelaxed) == 0)
    {
        // With -1 in place the test for 0 fails on later updates, so the head is switched off once
        // and not on each update. Waking the mixer puts a positive count back.
        meter.suspendHoldOff.store(-1, kRuntimeRelaxed);
        if (FMOD::DSP* head = MasterHead(memory))
            ORVIK_MIXER_KIT(head->setActive(false));
    }
}
} // namespace

namespace
{
// The mixer's channel groups, each under its parent (the first under the
// mute group), their meters metering.
void CreateMixerGroups(AudioMixerMemory* memory, const AudioMixerConstant& constant, FMOD::System* system)
{
    const UInt32 groups = constant.groupCount;
    for (UInt32 g = 0; g < groups; ++g)
    {
        // Meters meter: without the metering flag no reading would ever move.
        memory->meterData[g].flags.store(kChannelGroupApplyGain | kChannelGroupMeter, kRuntimeRelaxed);
        const char* name = GetNameFromBuffer(constant.groupNameBuffer.Get(), constant.groupNameBufferSize, g);
        // A group that cannot be created stays null from the zeroed array, and later steps test
        // for that before they use it.
        ORVIK_MIXER_KIT(system->createChannelGroup(name != nullptr ? name : "", &memory->channelGroups[g]));
    }
    // Parents are attached in a second pass because a group may stand in the list before its
    // parent. For each group but the first, the parent index must be a valid group index.
    for (UInt32 g = 0; g < groups; ++g)
    {
        FMOD::ChannelGroup* parent = g == 0 ? memory->muteGroup : memory->channelGroups[constant.groups[g].parentConstantIndex];
        if (parent != nullptr && memory->channelGroups[g] != nullptr)
            ORVIK_MIXER_KIT(parent->addGroup(memory->channelGroups[g]));
    }
}

// The plug-in effects' definitions, looked up once when any effect is a
// plug-in.
struct MixerPluginDefinitions
{
    // Holds a reference to the constant, so it must not outlive it; creation keeps it on the stack
    // for the length of the build.
    explicit MixerPluginDefinitions(const AudioMixerConstant& constant) : constant(constant)
    {
        bool anyPlugin = false;
        for (UInt32 e = 0; e < constant.effectCount; ++e)
            anyPlugin = anyPlugin || constant.effects[e].type >= kEffectFirstPlugin;
        if (anyPlugin)
            definitions = GetAudioEffectDefinitions(&definitionCount);
    }
    // Null both for effects that are not plug-ins and for plug-ins whose name or definition is not
    // found, so callers that need to tell these apart must look at the type.
    AudioEffectInternalDefinition* Find(const EffectConstant& effect) const
    {
        if (effect.type < kEffectFirstPlugin)
            return nullptr;
        const char* name = PluginName(constant, effect.type);
        return name != nullptr && definitionCount > 0 ? GetAudioEffectDefinition(name, definitions, definitionCount) : nullptr;
    }

    const AudioMixerConstant& constant;
    AudioEffectInternalDefinition** definitions = nullptr;
    int definitionCount = 0;
};

// One slice of the pool per side-chain target, never beyond the pool.
void AssignSideChainSlices(AudioMixerMemory* memory, const AudioMixerConstant& constant, const MixerPluginDefinitions& plugins,
                           size_t slice, size_t slices)
{
    const UInt32 effects = constant.effectCount;
    // Counts targets, not effects: slices are handed out without gaps in the order in which the
    // targets appear.
    size_t nextSlice = 0;
    for (UInt32 e = 0; e < effects && memory->sideChainPool != nullptr; ++e)
    {
        // With 8 channels and 1024 frames a slice is 8192 floats, so the third target starts at
        // float 16384. A target that comes after the last slice keeps a null buffer, and sends
        // aimed at it get no unit.
        if (IsSideChainTarget(constant.effects[e], plugins.Find(constant.effects[e])) && nextSlice < slices)
            memory->effects[e].sideChainBuffer = memory->sideChainPool + slice * nextSlice++;
    }
}

// Each effect's unit, made by its kind (the mixer's own units, the
// kit's, or a plug-in's), added to its group; a unit that cannot be made is
// reported once.
void CreateMixerEffects(AudioMixerMemory* memory, const AudioMixerConstant& constant, FMOD::System* system,
                        const MixerPluginDefinitions& plugins, size_t slice, int rate)
{
    const UInt32 effects = constant.effectCount;
    for (UInt32 e = 0; e < effects; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        EffectMemory& m = memory->effects[e];
        FMOD::ChannelGroup* group = memory->channelGroups[effect.groupConstantIndex];
        // Holds back the general failure message below, for a send without a usable target and for
        // a plug-in already named as not found.
        bool reported = false;
        // The length goes to 0 together with a null buffer, so a unit without a slice is never
        // told that it has room to use.
        const size_t sideChainFloats = m.sideChainBuffer != nullptr ? slice : 0;
        switch (effect.type)
        {
        case kEffectDuckVolume:
        case kEffectReceive:
            // The unit gets the address of this effect's entry as its user data, so the effects
            // array must stay where it is until the unit has been released.
            m.dsp = CreateMixerEffectDSP(effect.type == kEffectDuckVolume ? kMixerEffectDuckVolume : kMixerEffectReceive, system, &m,
                                         m.sideChainBuffer, sideChainFloats);
            break;
        case kEffectSend:
        {
            const UInt32 target = effect.sendTargetEffectIndex;
            // A send whose target is absent, out of range or without a slice is left out quietly;
            // its null unit makes the later steps pass over it.
            if (target == kNoIndex || target >= effects || memory->effects[target].sideChainBuffer == nullptr)
            {
                reported = true;
                break;
            }
            // The send shares its target's slice and takes none from the pool. Both units then
            // work on the same memory, which is how the signal crosses between groups.
            m.sideChainBuffer = memory->effects[target].sideChainBuffer;
            m.dsp = CreateMixerEffectDSP(kMixerEffectSend, system, &m, m.sideChainBuffer, slice);
            break;
        }
        case kEffectFader:
        {
            ChannelGroupData& fader = memory->faderData[effect.groupConstantIndex];
            m.dsp = CreateMixerEffectDSP(kMixerEffectEmbeddedFader, system, &fader, nullptr, 0);
            fader.SetCoefficients(static_cast<float>(rate));
            fader.flags.fetch_or(kChannelGroupApplyGain | kChannelGroupMeter, kRuntimeRelaxed);
            // The gain and meter duties move from the group's end meter to its fader. Were both to
            // keep them, the volume would be applied twice; with both bits cleared here,
            // CreateGroupMeters makes no meter for this group.
            memory->meterData[effect.groupConstantIndex].flags.fetch_and(~(kChannelGroupApplyGain | kChannelGroupMeter), kRuntimeRelaxed);
            break;
        }
        default:
            if (effect.type <= kEffectLastKitUnit)
            {
                if (system->createDSPByType(effect.type, &m.dsp) != FMOD_OK || m.dsp == nullptr)
                {
                    // A failed call may leave something in the pointer, and the rest of the code
                    // reads null as "no unit".
                    m.dsp = nullptr;
                    ErrorStringMsg("Could not initialise internal audio effect");
                }
            }
            else if (AudioEffectInternalDefinition* definition = plugins.Find(effect))
            {
                // The slice is null unless this plug-in's definition declared it a side-chain
                // target, as decided when the slices were assigned.
                m.dsp = definition->CreateDSP(system, nullptr, m.sideChainBuffer, sideChainFloats);
                if (m.dsp == nullptr)
                    ErrorStringMsg("Audio effect %s could not be found. Check that the project contains the correct native audio plugin "
                                   "libraries and that the importer settings are set up correctly.",
                                   definition->GetName());
            }
            else
            {
                const char* name = PluginName(constant, effect.type);
                ErrorStringMsg("Audio effect %s could not be found. Check that the project contains the correct native audio plugin "
                               "libraries and that the importer settings are set up correctly.",
                               name != nullptr ? name : "");
                reported = true;
            }
            break;
        }
        if (m.dsp == nullptr)
        {
            if (!reported)
            {
                // The number printed is 0 for plug-ins, the type itself for positive kit types and
                // 1 for the rest: type 5 prints 5, type -2 prints 1.
                const int shown = effect.type >= kEffectFirstPlugin ? 0 : effect.type > 0 ? effect.type : 1;
                ErrorStringMsg("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to support "
                               "it.\n",
                               shown);
            }
            continue;
        }
        // These units wait in bypass while the graph is still being wired; the end of creation
        // lifts it. The flag is kept in step so that ApplyBypass compares against the real state.
        if (effect.type < 0 && ORVIK_MIXER_KIT(m.dsp->setBypass(true)))
            m.bypassed = true;
        if (group != nullptr)
            ORVIK_MIXER_KIT(group->addDSP(m.dsp, nullptr));
    }
}

// The meters at the ends of the chains of groups without a fader,
// measuring with the fader's coefficients.
void CreateGroupMeters(AudioMixerMemory* memory, const AudioMixerConstant& constant, FMOD::System* system, int rate)
{
    const UInt32 groups = constant.groupCount;
    for (UInt32 g = 0; g < groups; ++g)
    {
        ChannelGroupData& meter = memory->meterData[g];
        // Groups whose fader effect took over both duties are skipped, so this must run after the
        // effects have been made.
        if ((meter.flags.load(kRuntimeRelaxed) & (kChannelGroupApplyGain | kChannelGroupMeter)) == 0)
            continue;
        meter.SetCoefficients(static_cast<float>(rate));
        FMOD::DSP* dsp = CreateMixerEffectDSP(kMixerEffectVUFader, system, &meter, nullptr, 0);
        if (dsp == nullptr)
            continue;
        // Held in bypass until the graph is complete, like the mixer's own effects.
        ORVIK_MIXER_KIT(dsp->setBypass(true));
        if (memory->channelGroups[g] != nullptr)
            ORVIK_MIXER_KIT(memory->channelGroups[g]->addDSP(dsp, nullptr));
        // Stored even when the group itself is missing, because destruction finds the meters to
        // release through this array.
        memory->vuFaders[g] = dsp;
    }
}

// The dry path beside each effect with a wet mix level.
void ConnectDryPaths(AudioMixerMemory* memory, const AudioMixerConstant& constant)
{
    const UInt32 effects = constant.effectCount;
    for (UInt32 e = 0; e < effects; ++e)
    {
        EffectMemory& m = memory->effects[e];
        m.wetConnection = nullptr;
        m.dryConnection = nullptr;
        // Units that exist start fully wet. An effect without a wet level index keeps this 1, so
        // only its bypass switches can take it out of the path.
        m.wetGain.store(m.dsp != nullptr ? 1.0f : 0.0f, kRuntimeRelaxed);
        const EffectConstant& effect = constant.effects[e];
        // Duck, receive and send have no dry path. For a send the wet gain is its send level,
        // which the unit reads from its own entry, so there is no connection to mix.
        if (m.dsp == nullptr || effect.wetMixLevelIndex == kNoIndex || effect.type == kEffectDuckVolume || effect.type == kEffectReceive ||
            effect.type == kEffectSend)
            continue;
        FMOD::DSP* input = nullptr;
        FMOD::DSP* output = nullptr;
        // The first unit of a chain mixes the group's channels itself: it
        // has no unit in front of it, and so no dry path.
        if (m.dsp->getInput(0, &input, nullptr) != FMOD_OK || !ORVIK_MIXER_KIT(m.dsp->getOutput(0, &output, &m.wetConnection)) ||
            input == nullptr || output == nullptr)
        {
            // The output lookup may have succeeded before another part of the test failed.
            // Clearing the wet connection stops later updates from fading the wet signal with no
            // dry signal beside it.
            m.wetConnection = nullptr;
            continue;
        }
        // Joins the unit in front directly to the unit behind, in parallel with the effect. The
        // mix of this connection is set when a wet level is pushed, which the first update does.
        ORVIK_MIXER_KIT(output->addInput(input, &m.dryConnection));
    }
}
} // namespace

// Builds the whole run-time state, or returns null when there is no system, group or snapshot or
// when the value arrays cannot be had. The constant is kept by pointer and must outlive the
// result. The caller owns the result and gives it back through DestroyAudioMixerMemory with the
// same constant and allocator.
AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, FMOD::System* system, gaitrix::memory::Allocator& allocator,
                                         int initialSnapshot, bool enableSuspend)
{
    if (system == nullptr || constant.groupCount == 0 || constant.snapshotCount == 0)
        return nullptr;
    // 1.
    initialSnapshot = std::clamp(initialSnapshot, 0, static_cast<int>(constant.snapshotCount) - 1);
    // 2.
    AudioMixerMemory* memory = AllocateZeroed<AudioMixerMemory>(allocator, 1, 8);
    if (memory == nullptr)
        return nullptr;
    const UInt32 groups = constant.groupCount;
    const UInt32 effects = constant.effectCount;
    memory->constant = &constant;
    memory->channelGroups = AllocateZeroed<FMOD::ChannelGroup*>(allocator, groups);
    memory->vuFaders = AllocateZeroed<FMOD::DSP*>(allocator, groups);
    memory->faderData = AllocateZeroed<ChannelGroupData>(allocator, groups, 16);
    memory->meterData = AllocateZeroed<ChannelGroupData>(allocator, groups, 16);
    memory->effects = AllocateZeroed<EffectMemory>(allocator, effects);
    memory->groupMuted = AllocateZeroed<UInt8>(allocator, groups);

    // 3.
    ORVIK_MIXER_KIT(system->createChannelGroup("MuteGroup", &memory->muteGroup));
    // The first group starts below this silent group, so the mixer is not heard until
    // AssignOutputGroup moves it to a real parent. Later, FindChannelGroup hands this group out in
    // place of muted ones.
    if (memory->muteGroup != nullptr)
        ORVIK_MIXER_KIT(memory->muteGroup->setMute(true));

    // 4.
    int rate = 48000, outputChannels = 8;
    // The defaults are written again on failure, since the call may have changed one of them
    // before it gave up.
    if (system->getSoftwareFormat(&rate, nullptr, &outputChannels, nullptr, nullptr, nullptr) != FMOD_OK)
    {
        rate = 48000;
        outputChannels = 8;
    }
    unsigned int bufferLength = 1024;
    ORVIK_MIXER_KIT(system->getDSPBufferSize(&bufferLength, nullptr));

    // 5. and 6.
    CreateMixerGroups(memory, constant, system);

    // 7. One slice per side-chain target, never beyond the pool.
    const MixerPluginDefinitions plugins(constant);
    // One buffer of interleaved samples for all output channels, at least one: 8 channels of 1024
    // frames make 8192 floats. The buffer length stays 1024 if the kit does not answer.
    const size_t slice = static_cast<size_t>(std::max(outputChannels, 1)) * bufferLength;
    // There can be no more targets than effects, so a larger count in the data does not enlarge
    // the pool.
    const size_t slices = std::min(constant.numSideChainBuffers, effects);
    memory->sideChainPool = AllocateZeroed<float>(allocator, slice * slices);
    // Slices go out before units are made, because a send copies its target's slice and may come
    // before that target in the list.
    AssignSideChainSlices(memory, constant, plugins, slice, slices);

    // 8.
    CreateMixerEffects(memory, constant, system, plugins, slice, rate);

    // 9.
    CreateGroupMeters(memory, constant, system, rate);

    // 10.
    ConnectDryPaths(memory, constant);

    // 11.
    memory->targetSnapshot = initialSnapshot;
    // The first snapshot sets the number of values for the whole mixer. Other snapshots are read
    // with the same count, so they must hold at least as many.
    memory->numValues = constant.snapshots[0].valueCount;
    const size_t values = static_cast<size_t>(memory->numValues);
    memory->startValues = AllocateZeroed<float>(allocator, values);
    memory->values = AllocateZeroed<float>(allocator, values);
    memory->appliedValues = AllocateZeroed<float>(allocator, values);
    memory->changed = AllocateZeroed<UInt8>(allocator, values);
    memory->weightedValues = AllocateZeroed<float>(allocator, values);
    memory->exposedOverrides = AllocateZeroed<float>(allocator, constant.exposedParameterCount);
    // With the marker in each slot, the first update sees ordinary values as changed and pushes
    // them all to the kit.
    std::fill_n(memory->appliedValues, memory->appliedValues != nullptr ? values : 0, UNINITIALIZED_SNAPSHOT);
    std::fill_n(memory->exposedOverrides, memory->exposedOverrides != nullptr ? constant.exposedParameterCount : 0, UNINITIALIZED_SNAPSHOT);
    // A fraction of 1 with no transition time means "already arrived", so the first update lands
    // straight on the initial snapshot.
    memory->transitionFraction = 1.0f;
    memory->transitionTime = 0.0f;
    memory->weightedMix = false;
    // The value arrays are tested together after the last allocation, so one call to the destroy
    // function undoes everything made so far, units included.
    if (values != 0 && (memory->startValues == nullptr || memory->values == nullptr || memory->appliedValues == nullptr ||
                        memory->changed == nullptr || memory->weightedValues == nullptr))
    {
        DestroyAudioMixerMemory(memory, constant, system, allocator);
        return nullptr;
    }
    // Start values come from the first snapshot even if another one is the target; at fraction 1
    // they have no weight, but they must hold defined numbers.
    if (values != 0)
        std::memcpy(memory->startValues, constant.snapshots[0].values.Get(), values * sizeof(float));

    // 12.
    for (UInt32 e = 0; e < effects; ++e)
    {
        // The wiring is finished, so the units may run. From here on ApplyBypass decides.
        if (memory->effects[e].dsp != nullptr && ORVIK_MIXER_KIT(memory->effects[e].dsp->setBypass(false)))
            memory->effects[e].bypassed = false;
    }
    for (UInt32 g = 0; g < groups; ++g)
    {
        if (memory->vuFaders[g] != nullptr)
            ORVIK_MIXER_KIT(memory->vuFaders[g]->setBypass(false));
    }
    // 13.
    if (enableSuspend)
        memory->meterData[0].flags.fetch_or(kChannelGroupMeasureSuspend, kRuntimeRelaxed);
    // 14.
    UpdateAudioMixerMemory(constant, *memory, 0.0f, system, 10000.0f);
    // The update just made used a threshold of 10000. With a level and hold-off still at zero and
    // no channel playing, a mixer that measures for suspension therefore starts out suspended.
    return memory;
}

// Takes one step of the mixer: blend, override, compare, push, then suspension. The order matters,
// since overrides must win over the blend and the comparison must see the final values.
void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& memory, float deltaTime, FMOD::System*,
                            float suspendThreshold)
{
    // Nothing can have changed since the last full pass, so only suspension is checked. Code that
    // alters the target, the weights or an override must clear atRest, or its change would never
    // be picked up.
    if (memory.atRest && memory.transitionFraction >= 1.0f)
    {
        UpdateSuspension(memory, suspendThreshold);
        return;
    }
    const size_t count = static_cast<size_t>(memory.numValues);
    // 1. A delta that is not a number moves nothing.
    float t = 1.0f;
    // With fraction 0.25, a transition time of 2 s and a delta of 0.5 s, t becomes 0.25 + 0.25 =
    // 0.5. A time of zero or less skips this and leaves t at 1, an immediate jump.
    if (memory.transitionTime > 0.0f)
        t = memory.transitionFraction + (deltaTime == deltaTime ? deltaTime : 0.0f) / memory.transitionTime;
    // Stops at exactly 1, the value that the at-rest tests take as the end of the transition.
    t = std::min(t, 1.0f);
    memory.transitionFraction = t;

    // 2.
    float* values = memory.values;
    const float* start = memory.startValues;
    if (memory.weightedMix)
    {
        // A weighted mix moves in straight lines; the snapshots' transition types play no part in
        // it.
        for (size_t i = 0; i < count; ++i)
            values[i] = start[i] + (memory.weightedValues[i] - start[i]) * t;
    }
    else
    {
        const SnapshotConstant& target = constant.snapshots[memory.targetSnapshot];
        const float* to = target.values.Get();
        // Each value first gets a linear blend. Equal ends are copied, which keeps them exact and
        // avoids subtracting equal infinities.
        for (size_t i = 0; i < count; ++i)
            values[i] = start[i] == to[i] ? to[i] : start[i] + (to[i] - start[i]) * t;
        // Values with a transition type of their own are then computed again and replace the
        // linear result.
        for (UInt32 k = 0; k < target.transitionCount; ++k)
        {
            const UInt32 index = target.transitionIndices[k];
            values[index] = Curve(target.transitionTypes[k], start[index], to[index], t);
        }
    }
    // 3.
    for (UInt32 p = 0; p < constant.exposedParameterCount; ++p)
    {
        // Overrides replace the blended value outright, with no ramp. The blend is computed afresh
        // on each full pass, so once an override is cleared the value falls back to the snapshot
        // or mix.
        const float override = memory.exposedOverrides[p];
        if (override != UNINITIALIZED_SNAPSHOT)
            values[constant.exposedParameterIndices[p]] = override;
    }
    // 4. A NaN that was pushed once does not count as changed again.
    UInt8* changed = memory.changed;
    const float* applied = memory.appliedValues;
    bool anyChanged = false;
    for (size_t i = 0; i < count; ++i)
    {
        // NaN differs from itself, so a plain comparison would report it as changed on each pass
        // and the mixer would never come to rest.
        changed[i] = values[i] != applied[i] && !(values[i] != values[i] && applied[i] != applied[i]);
        anyChanged |= changed[i] != 0;
    }

    // 5.
    for (UInt32 g = 0; g < constant.groupCount; ++g)
    {
        const GroupConstant& group = constant.groups[g];
        FMOD::ChannelGroup* channelGroup = memory.channelGroups[g];
        if (changed[group.volumeIndex])
        {
            const float gain = DecibelsToGain(values[group.volumeIndex]);
            // Both records are offered the gain, but only one with the apply-gain bit takes it:
            // the fader's if the group has a fader effect, else the end meter's.
            for (ChannelGroupData* data : {&memory.meterData[g], &memory.faderData[g]})
            {
                if ((data->flags.load(kRuntimeRelaxed) & kChannelGroupApplyGain) == 0)
                    continue;
                data->targetGain.store(gain, kRuntimeRelaxed);
                // The kit is told the gain separately because the volume is applied inside a unit,
                // not through the channel group's own volume.
                if (channelGroup != nullptr)
                    ORVIK_MIXER_KIT(channelGroup->setAudibilityFactor(gain));
            }
        }
        // Infinite and NaN pitches are kept from the kit. They still count as applied below, so
        // they are not tried again until the value changes.
        if (changed[group.pitchIndex] && channelGroup != nullptr && std::isfinite(values[group.pitchIndex]))
            ORVIK_MIXER_KIT(channelGroup->setPitch(values[group.pitchIndex]));
    }

    // 6.
    for (UInt32 e = 0; e < constant.effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        EffectMemory& m = memory.effects[e];
        if (m.dsp == nullptr)
            continue;
        if (effect.wetMixLevelIndex != kNoIndex && changed[effect.wetMixLevelIndex])
        {
            const float wet = DecibelsToGain(values[effect.wetMixLevelIndex]);
            // Stored for all kinds, as a send reads its level from here on the mixer thread, and
            // the effect behind this one may need it for its dry path.
            m.wetGain.store(wet, kRuntimeRelaxed);
            if (m.wetConnection != nullptr)
            {
                ORVIK_MIXER_KIT(m.wetConnection->setMix(wet));
                if (m.dryConnection != nullptr)
                {
                    // Behind an effect with a dry path of its own, the dry
                    // path takes that effect's linear wet gain.
                    float g = 1.0f;
                    if (effect.prevEffectIndex != kNoIndex && memory.effects[effect.prevEffectIndex].dryConnection != nullptr)
                        g = memory.effects[effect.prevEffectIndex].wetGain.load(kRuntimeRelaxed);
                    // With a wet gain of 0.25 behind an effect whose wet gain is 0.5, the dry path
                    // gets (1 - 0.25) * 0.5 = 0.375. Without such an effect in front it gets 0.75.
                    ORVIK_MIXER_KIT(m.dryConnection->setMix((1.0f - wet) * g));
                }
            }
            // The wet gain may just have reached or left 0, which switches the unit's bypass.
            ApplyBypass(constant, m, effect);
        }
        for (UInt32 k = 0; k < effect.parameterCount; ++k)
        {
            // The position in the effect's list is the unit's own parameter number; the entry is
            // the place of its value in the snapshot. The two must not be swapped.
            const UInt32 index = effect.parameterIndices[k];
            if (changed[index] && std::isfinite(values[index]))
                ORVIK_MIXER_KIT(m.dsp->setParameter(static_cast<int>(k), values[index]));
        }
    }
    // 7.
    if (count != 0)
        std::memcpy(memory.appliedValues, values, count * sizeof(float));

    // Rest needs a full pass that changed nothing. The pass that lands on the target usually still
    // pushes values, so it is the one after it that sets the mark.
    memory.atRest = !anyChanged && t >= 1.0f;
    // 8.
    UpdateSuspension(memory, suspendThreshold);
}
// Releases the units, then the groups, and frees memory last. Units hold pointers to the fader
// data, effect entries and side-chain pool, so freeing any of these earlier would leave the mixer
// thread reading released memory. It also accepts a mixer whose creation stopped partway.
void DestroyAudioMixerMemory(AudioMixerMemory* memory, const AudioMixerConstant& constant, FMOD::System* system,
                             gaitrix::memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    for (UInt32 e = 0; e < constant.effectCount && memory->effects != nullptr; ++e)
    {
        if (memory->effects[e].dsp != nullptr)
            ORVIK_MIXER_KIT(memory->effects[e].dsp->release());
        memory->effects[e].dsp = nullptr;
    }
    // Within a group the meter goes before the channel group whose chain it sits in.
    for (UInt32 g = 0; g < constant.groupCount; ++g)
    {
        if (memory->vuFaders != nullptr && memory->vuFaders[g] != nullptr)
            ORVIK_MIXER_KIT(memory->vuFaders[g]->release());
        if (memory->channelGroups != nullptr && memory->channelGroups[g] != nullptr)
            ORVIK_MIXER_KIT(memory->channelGroups[g]->release());
    }
    if (memory->muteGroup != nullptr)
        ORVIK_MIXER_KIT(memory->muteGroup->release());
    // Lets the kit carry out what the releases left pending before the memory behind the units
    // goes away.
    if (system != nullptr)
        ORVIK_MIXER_KIT(system->update());
    Free(memory->groupMuted, allocator);
    Free(memory->meterData, allocator);
    Free(memory->faderData, allocator);
    Free(memory->channelGroups, allocator);
    Free(memory->vuFaders, allocator);
    Free(memory->effects, allocator);
    Free(memory->startValues, allocator);
    Free(memory->values, allocator);
    Free(memory->appliedValues, allocator);
    Free(memory->changed, allocator);
    Free(memory->weightedValues, allocator);
    Free(memory->exposedOverrides, allocator);
    Free(memory->sideChainPool, allocator);
    // The block itself goes last, as the calls above read their pointers from it.
    allocator.Deallocate(memory);
}

void TransitionToSnapshot(AudioMixerMemory& memory, int snapshot, float timeToReach)
{
    memory.atRest = false;
    const int count = memory.constant != nullptr ? static_cast<int>(memory.constant->snapshotCount) : 0;
    // An index out of range leaves the current target and its timing as they were.
    if (snapshot < 0 || snapshot >= count)
        return;
    // Asking again for the current target does not restart the transition. Only the time changes:
    // halfway through 4 s, a new time of 2 s leaves 1 s to go, where 2 s were left before.
    if (snapshot != memory.targetSnapshot || memory.weightedMix)
    {
        // Starts from the live values, not from the old snapshot, so a transition cut short goes
        // on from where it was without a jump.
        if (memory.numValues != 0)
            std::memcpy(memory.startValues, memory.values, static_cast<size_t>(memory.numValues) * sizeof(float));
        memory.transitionFraction = 0.0f;
        memory.weightedMix = false;
        memory.targetSnapshot = snapshot;
    }
    memory.transitionTime = timeToReach;
}

// Makes a new target from several snapshots and starts moving towards it. Unlike
// TransitionToSnapshot it restarts on each call, even with the same weights. Both input arrays
// must hold `count` entries.
void SetWeightedMix(const AudioMixerConstant& constant, AudioMixerMemory& memory, const int* snapshots, const float* weights, int count,
                    float timeToReach)
{
    const size_t values = static_cast<size_t>(memory.numValues);
    std::fill_n(memory.weightedValues, memory.weightedValues != nullptr ? values : 0, 0.0f);
    // Negative, infinite and NaN weights count as 0, so one bad entry cannot spoil the whole mix.
    auto weightOf = [weights](int i) { return std::isfinite(weights[i]) ? std::max(weights[i], 0.0f) : 0.0f; };
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
        total += weightOf(i);
    // Scales the weights to a sum of 1: weights 1 and 3 become 0.25 and 0.75. When no weight is
    // positive, or the sum overflows, the factor is 0 and all target values become 0.
    const float r = total > 0.0f && std::isfinite(total) ? 1.0f / total : 0.0f;
    for (int i = 0; i < count; ++i)
    {
        if (snapshots[i] < 0 || static_cast<UInt32>(snapshots[i]) >= constant.snapshotCount)
            continue;
        const float w = weightOf(i) * r;
        const float* from = constant.snapshots[snapshots[i]].values.Get();
        // The raw values are averaged, so volumes mix in decibels and not as gains: -80 and 0 with
        // equal weights give -40.
        for (size_t v = 0; v < values; ++v)
            memory.weightedValues[v] += w * from[v];
    }
    // As for a snapshot change, the move begins at the values now in force.
    if (values != 0)
        std::memcpy(memory.startValues, memory.values, values * sizeof(float));
    memory.transitionFraction = 0.0f;
    memory.weightedMix = true;
    memory.atRest = false;
    memory.transitionTime = timeToReach;
}

int GetSnapshotIndex(const AudioMixerConstant& constant, const char* name)
{
    // Names are compared by hash alone, so a name that shares a hash with a snapshot finds that
    // snapshot; the first match wins.
    const UInt32 hash = HashMixerName(name);
    for (UInt32 s = 0; s < constant.snapshotCount; ++s)
    {
        if (constant.snapshots[s].nameHash == hash)
            return static_cast<int>(s);
    }
    return -1;
}

bool ValidateSnapshotIndex(const AudioMixerConstant& constant, int index)
{
    return index >= 0 && static_cast<UInt32>(index) < constant.snapshotCount;
}

int GetExposedPropertyIndex(const AudioMixerConstant& constant, const char* name)
{
    // Works like the snapshot lookup. The index returned counts exposed parameters and is not an
    // index into the snapshot values.
    const UInt32 hash = HashMixerName(name);
    for (UInt32 p = 0; p < constant.exposedParameterCount; ++p)
    {
        if (constant.exposedParameterNames[p] == hash)
            return static_cast<int>(p);
    }
    return -1;
}

void SetExposedProperty(AudioMixerMemory& memory, int index, float value)
{
    if (index >= 0 && static_cast<UInt32>(index) < memory.constant->exposedParameterCount)
    {
        // The value waits here until the next update. It may be written during a transition, since
        // overrides are laid over the blend on each full pass.
        memory.exposedOverrides[index] = value;
        memory.atRest = false;
    }
}

void ClearExposedProperty(AudioMixerMemory& memory, int index)
{
    // Removing an override is just storing the marker, so it passes the same range check and also
    // wakes the update.
    SetExposedProperty(memory, index, UNINITIALIZED_SNAPSHOT);
}

float GetExposedPropertyValue(const AudioMixerMemory& memory, int index)
{
    if (index < 0 || static_cast<UInt32>(index) >= memory.constant->exposedParameterCount)
        return UNINITIALIZED_SNAPSHOT;
    // Reads the result of the last update, so a value set a moment ago does not show here yet. A
    // bad index gives the marker, not 0.
    return memory.values[memory.constant->exposedParameterIndices[index]];
}

void ClearExposedParameterValues(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    std::fill_n(memory.exposedOverrides, memory.exposedOverrides != nullptr ? constant.exposedParameterCount : 0, UNINITIALIZED_SNAPSHOT);
    memory.atRest = false;
}

bool CopyExposedParameterValues(const AudioMixerConstant& constant, const AudioMixerMemory& memory, float* out, int count)
{
    // The count must match exactly; a shorter or longer array copies nothing and answers false.
    if (count < 0 || static_cast<UInt32>(count) != constant.exposedParameterCount)
        return false;
    // Copies the overrides and not the live values. Parameters without an override come out as the
    // marker, so feeding the array to SetExposedParameterValues restores them as not overridden.
    std::copy_n(memory.exposedOverrides, count, out);
    return true;
}

bool SetExposedParameterValues(const AudioMixerConstant& constant, const float* in, int count, AudioMixerMemory& memory)
{
    if (count < 0 || static_cast<UInt32>(count) != constant.exposedParameterCount)
        return false;
    // Replaces all overrides at once, including clearing those whose entry is the marker.
    std::copy_n(in, count, memory.exposedOverrides);
    memory.atRest = false;
    return true;
}

float GetLiveValue(const AudioMixerMemory& memory, int index)
{
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. Out of range gives 0.
    return index >= 0 && static_cast<UInt64>(index) < memory.numValues ? memory.values[index] : 0.0f;
}

int FindGroupIndex(const AudioMixerConstant& constant, const OrvikGUID& guid)
{
    for (UInt32 g = 0; g < constant.groupCount; ++g)
    {
        // GUIDs and groups share their order, so the position found here serves for the channel
        // groups, meters and mute marks as well.
        if (SameGUID(constant.groupGUIDs[g], guid))
            return static_cast<int>(g);
    }
    return -1;
}

int FindEffectIndex(const AudioMixerConstant& constant, const OrvikGUID& guid)
{
    for (UInt32 e = 0; e < constant.effectCount; ++e)
    {
        if (SameGUID(constant.effectGUIDs[e], guid))
            return static_cast<int>(e);
    }
    return -1;
}

FMOD::ChannelGroup* FindChannelGroup(const AudioMixerConstant& constant, const AudioMixerMemory& memory, const OrvikGUID& groupID)
{
    const int g = FindGroupIndex(constant, groupID);
    if (g < 0)
        return nullptr;
    // While a group is muted, callers get the mute group, so whatever they route there is silent.
    // The answer depends on the mute state at the time of the call and has to be fetched again
    // after a change.
    return memory.groupMuted[g] != 0 ? memory.muteGroup : memory.channelGroups[g];
}

std::string GetGroupNameFromGUID(const AudioMixerConstant& constant, const OrvikGUID& groupID)
{
    const int g = FindGroupIndex(constant, groupID);
    const char* name =
        g >= 0 ? GetNameFromBuffer(constant.groupNameBuffer.Get(), constant.groupNameBufferSize, static_cast<UInt32>(g)) : nullptr;
    // An unknown group and a group without a name both give an empty string.
    return name != nullptr ? name : "";
}

std::string GetGroupPathFromGUID(const AudioMixerConstant& constant, const OrvikGUID& groupID)
{
    const int g = FindGroupIndex(constant, groupID);
    return g >= 0 ? GetGroupPath(constant, static_cast<UInt32>(g)) : std::string();
}

void GetGroupGUIDsContainingSubString(const AudioMixerConstant& constant, const char* pattern, std::vector<OrvikGUID>& result)
{
    result.clear();
    // Parent -1 starts the walk at the top of the tree. A null pattern is treated as empty and
    // matches each group reached.
    AppendGroupsContaining(constant, -1, pattern != nullptr ? pattern : "", result, 0);
}

AudioEffectInternalDefinition* FindAudioEffectDefinition(const AudioMixerConstant& constant, unsigned type)
{
    // Rejects types that are not plug-ins and those that would turn negative in the signed cast
    // below.
    if (type < static_cast<unsigned>(kEffectFirstPlugin) || type > 0x7FFFFFFFu)
        return nullptr;
    const char* name = PluginName(constant, static_cast<SInt32>(type));
    if (name == nullptr)
        return nullptr;
    int count = 0;
    AudioEffectInternalDefinition** definitions = GetAudioEffectDefinitions(&count);
    return count > 0 ? GetAudioEffectDefinition(name, definitions, count) : nullptr;
}

void AssignOutputGroup(const AudioMixerConstant&, const AudioMixerMemory& memory, FMOD::ChannelGroup* parent)
{
    // Takes the mixer out of the mute group it was created under, which is what makes it audible.
    // A null parent leaves it where it is.
    if (parent != nullptr && memory.channelGroups[0] != nullptr)
        ORVIK_MIXER_KIT(parent->addGroup(memory.channelGroups[0]));
}

void SetResultingMuteState(const AudioMixerConstant& constant, const AudioMixerMemory& memory, int group, bool muted)
{
    if (group < 0 || static_cast<UInt32>(group) >= constant.groupCount)
        return;
    // Affects this group alone; child groups need calls of their own. The mark steers
    // FindChannelGroup, while the loop below tells the group's effects.
    memory.groupMuted[group] = muted ? 1 : 0;
    for (UInt32 e = 0; e < constant.effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        FMOD::DSP* dsp = memory.effects[e].dsp;
        // Units with types below zero are left out, because their user data is not read as a
        // plug-in instance here.
        if (effect.groupConstantIndex != static_cast<UInt32>(group) || effect.type < 0 || dsp == nullptr)
            continue;
        void* userData = nullptr;
        // A unit without user data has no instance state to tell, so it is passed over.
        if (dsp->getUserData(&userData) != FMOD_OK || userData == nullptr)
            continue;
        // The mixer thread refreshes other bits of the same word.
        std::atomic_ref<uint32_t> flags(static_cast<AudioEffectInstanceState*>(userData)->visible.flags);
        // Changes just the one bit in a single atomic step; a separate load and store could lose a
        // bit that the mixer thread sets in between.
        if (muted)
            flags.fetch_or(kMutedEffectFlag, kRuntimeRelaxed);
        else
            flags.fetch_and(~kMutedEffectFlag, kRuntimeRelaxed);
    }
}

// Needed after a bypass switch in the constant has changed, since an update looks at bypass again
// only for effects whose wet level moved.
void UpdateBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    for (UInt32 e = 0; e < constant.effectCount; ++e)
        ApplyBypass(constant, memory.effects[e], constant.effects[e]);
}

void SetSuspended(AudioMixerMemory& memory, bool suspend)
{
    FMOD::DSP* head = MasterHead(memory);
    if (head == nullptr)
        return;
    if (!suspend)
    {
        bool active = false;
        // Only a mixer that is already running gets its hold-off renewed. After a wake from
        // suspension, the next call, made while channels still play, does this.
        if (head->getActive(&active) == FMOD_OK && active)
        {
            FMOD::System* system = nullptr;
            int rate = 48000;
            if (head->getSystemObject(&system) != FMOD_OK || system == nullptr ||
                system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr) != FMOD_OK)
                rate = 48000;
            // The hold-off is counted in samples, so the output rate stands for one second; 48000
            // is used when the kit does not tell the rate.
            memory.meterData[0].suspendHoldOff.store(rate, kRuntimeRelaxed);
        }
    }
    ORVIK_MIXER_KIT(head->setActive(!suspend));
}

bool IsSuspended(const AudioMixerMemory& memory)
{
    FMOD::DSP* head = MasterHead(memory);
    if (head == nullptr)
        return false;
    bool active = false;
    // A head that does not answer counts as suspended, but a mixer with no head at all counts as
    // running.
    return head->getActive(&active) != FMOD_OK || !active;
}

bool IsAnyChannelPlaying(FMOD::ChannelGroup* group)
{
    return AnyChannelPlaying(group, 0);
}

// Fills nine levels and nine peaks in decibels, one per metered channel and the maxima last, and
// returns the speaker count. An unknown group or null info returns 0 and writes nothing.
int GetGroupVUInfo(const AudioMixerConstant& constant, const AudioMixerMemory& memory, const OrvikGUID& groupID, bool fader, VUInfo* info)
{
    const int g = FindGroupIndex(constant, groupID);
    if (g < 0 || info == nullptr)
        return 0;
    const ChannelGroupData& faderData = memory.faderData[g];
    // The fader's readings are used only if they are asked for and the group has a fader effect,
    // which the apply-gain bit shows.
    const ChannelGroupData& data =
        fader && (faderData.flags.load(kRuntimeRelaxed) & kChannelGroupApplyGain) != 0 ? faderData : memory.meterData[g];
    FMOD::DSP* head = MasterHead(memory);
    bool active = true;
    // A suspended mixer's units do not run, so their last readings would stand still; silence is
    // reported instead.
    if (head != nullptr && head->getActive(&active) == FMOD_OK && !active)
    {
        std::fill_n(info->level, 9, -80.0f);
        std::fill_n(info->peak, 9, -80.0f);
    }
    else
    {
        // About 0.0001, which is -80 dB. Comparing against it first keeps zero and NaN away from
        // the logarithm: a level of 0.1 gives -20, and a level of 0 gives -80.
        const float floor = FastPow10(-4.0f);
        for (int c = 0; c <= kMeteredChannels; ++c)
        {
            const float level = data.GetMeasuredVULevel(c);
            const float peak = data.GetMeasuredPeakLevel(c);
            info->level[c] = level >= floor ? 20.0f * std::log10(level) : -80.0f;
            info->peak[c] = peak >= floor ? 20.0f * std::log10(peak) : -80.0f;
        }
    }
    AudioManager* manager = GetAudioManagerPtr();
    // Two speakers are assumed while there is no audio manager.
    return manager != nullptr ? manager->GetSpeakerCount() : 2;
}

// Asks an effect's own callback to fill the buffer. False covers an unknown effect, one without a
// unit or callback, and a callback that answers anything but 0.
bool GetFloatBuffer(const AudioMixerConstant& constant, AudioMixerMemory& memory, const OrvikGUID& effectID, const char* name,
                    float* buffer, int numSamples)
{
    const int e = FindEffectIndex(constant, effectID);
    if (e < 0 || memory.effects[e].dsp == nullptr)
        return false;
    void* userData = nullptr;
    if (memory.effects[e].dsp->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return false;
    AudioEffectInstanceState* state = static_cast<AudioEffectInstanceState*>(userData);
    OrvikAudioEffect_GetFloatBufferCallback callback =
        state->description.Get() != nullptr ? state->description->definition.getfloatbuffer : nullptr;
    return callback != nullptr && callback(&state->visible, name, buffer, numSamples) == 0;
}

float GetCPUUsage(const AudioMixerConstant& constant, AudioMixerMemory& memory, const OrvikGUID& effectID)
{
    const int e = FindEffectIndex(constant, effectID);
    float usage = 0.0f;
    // An effect that is unknown, was never made or cannot be measured reports 0, so callers cannot
    // tell these from an idle one.
    if (e >= 0 && memory.effects[e].dsp != nullptr && memory.effects[e].dsp->getCPUUsage(&usage) != FMOD_OK)
        usage = 0.0f;
    return usage;
}
} // namespace mixer
} // namespace audio
