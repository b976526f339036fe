// Mixer constants made in memory for the audio tests: groups with their
// parents, effects of every kind, snapshots with their values and transition
// curves, names and exposed parameters. Each group, effect and snapshot gets
// a GUID of its own; a value added later takes its default in every snapshot.
// Build lays the description out through an allocator the way a reader does,
// with the same alignments.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Audio/mixer/AudioMixerConstant.h"

// Collects a mixer description in growing vectors and copies it into allocator memory when Build
// is called. Everything adjustable is an index into one shared list of default values: groups and
// effects hold such indices, and snapshots and exposed parameters refer to the same ones. The Add
// methods return indices that later calls take, so a group, effect or snapshot is added before it
// is adjusted. Indices are not range-checked. Build changes nothing in the builder, so it can be
// called again, also after further additions.
class AudioMixerConstantBuilder
{
public:
    // The master group, with volume 0 dB and pitch 1.
    explicit AudioMixerConstantBuilder(const char* masterName = "Master") { AddGroup(masterName, -1); }

    // Returns the index under which the value appears in each snapshot's value array. The master
    // takes 0 and 1, so the next group's volume is 2 and its pitch 3.
    UInt32 AddValue(float defaultValue)
    {
        m_Defaults.push_back(defaultValue);
        return static_cast<UInt32>(m_Defaults.size() - 1);
    }

    // A group under `parent` (-1 for a root) with its volume and pitch values.
    UInt32 AddGroup(const char* name, int parent, float volumeDB = 0.0f, float pitch = 1.0f)
    {
        Group group;
        group.name = name;
        group.constant.parentConstantIndex = parent;
        group.constant.volumeIndex = AddValue(volumeDB);
        group.constant.pitchIndex = AddValue(pitch);
        group.guid = NextGUID();
        m_Groups.push_back(group);
        return static_cast<UInt32>(m_Groups.size() - 1);
    }
    // The reference points into a vector, so it is valid only until the next AddGroup; hold the
    // index instead. EffectAt has the same limit with the next added effect.
    audio::mixer::GroupConstant& GroupAt(UInt32 group) { return m_Groups[group].constant; }
    const OrvikGUID& GroupGUID(UInt32 group) const { return m_Groups[group].guid; }

    // An effect at the end of the group's chain: a wet level value when
    // `wetDB` is given (not NaN), and one value per parameter default.
    UInt32 AddEffect(int type, UInt32 group, std::vector<float> parameters = {}, float wetDB = kNoWet)
    {
        Effect effect;
        effect.constant.type = type;
        effect.constant.groupConstantIndex = group;
        // Walks back to the latest effect of the same group, which becomes the predecessor. With
        // effects 0, 1 and 2 in groups 1, 0 and 1, effect 2 follows effect 0. The test decrements
        // before the body runs, so an empty list ends at once despite the unsigned counter. The
        // first effect of a group keeps kNoIndex.
        for (UInt32 e = static_cast<UInt32>(m_Effects.size()); e-- > 0;)
        {
            if (m_Effects[e].constant.groupConstantIndex == group)
            {
                effect.constant.prevEffectIndex = e;
                break;
            }
        }
        // NaN is the one float that differs from itself, so this is false for kNoWet and the wet
        // index stays kNoIndex. Any real level, 0 dB included, gets a value, numbered ahead of the
        // parameters.
        if (wetDB == wetDB)
            effect.constant.wetMixLevelIndex = AddValue(wetDB);
        for (float value : parameters)
            effect.parameters.push_back(AddValue(value));
        effect.guid = NextGUID();
        m_Effects.push_back(effect);
        return static_cast<UInt32>(m_Effects.size() - 1);
    }
    // A send into `target` (a receive or duck) at a level in decibels.
    UInt32 AddSend(UInt32 group, UInt32 target, float levelDB)
    {
        const UInt32 send = AddEffect(audio::mixer::kEffectSend, group, {}, levelDB);
        // The level went in as the wet mix value, so a snapshot can change it through
        // wetMixLevelIndex.
        m_Effects[send].constant.sendTargetEffectIndex = target;
        return send;
    }
    // The duck volume effect with its seven parameters (threshold, ratio,
    // attack, release, make-up gain, knee, side-chain mix).
    UInt32 AddDuck(UInt32 group, std::vector<float> parameters = {-10.0f, 2.0f, 0.1f, 0.3f, 0.0f, 10.0f, 1.0f})
    {
        return AddEffect(audio::mixer::kEffectDuckVolume, group, std::move(parameters));
    }
    // A native plug-in effect by its registered name.
    UInt32 AddPlugin(const char* name, UInt32 group, std::vector<float> parameters = {}, float wetDB = kNoWet)
    {
        // The effect type is kEffectFirstPlugin plus the name's position in m_Plugins. Using a
        // name again yields the same type, and Build writes the names in this order, so the list
        // must not be reordered.
        UInt32 number = 0;
        while (number < m_Plugins.size() && m_Plugins[number] != name)
            ++number;
        if (number == m_Plugins.size())
            m_Plugins.push_back(name);
        return AddEffect(audio::mixer::kEffectFirstPlugin + static_cast<int>(number), group, std::move(parameters), wetDB);
    }
    // The return type is deduced because Fields is private: callers can use its members without
    // naming the type.
    auto& EffectAt(UInt32 effect) { return m_Effects[effect].constant; }
    const OrvikGUID& EffectGUID(UInt32 effect) const { return m_Effects[effect].guid; }
    // The value index of parameter k of an effect.
    UInt32 ParameterValue(UInt32 effect, UInt32 k) const { return m_Effects[effect].parameters[k]; }

    UInt32 AddSnapshot(const char* name)
    {
        Snapshot snapshot;
        snapshot.name = name;
        snapshot.guid = NextGUID();
        m_Snapshots.push_back(snapshot);
        return static_cast<UInt32>(m_Snapshots.size() - 1);
    }
    // Only the override is recorded; Build applies overrides in call order, so the last one for a
    // value wins. The value must be an index from AddValue, as it is used to index the array
    // there.
    void SetValue(UInt32 snapshot, UInt32 value, float v) { m_Snapshots[snapshot].values.emplace_back(value, v); }
    // The pair is stored curve first, the reverse of the argument order, and Build unpacks it that
    // way.
    void SetTransition(UInt32 snapshot, UInt32 value, UInt32 curve) { m_Snapshots[snapshot].transitions.emplace_back(curve, value); }

    // The name itself is not kept, only its hash. Entries stay in call order and repeated names
    // are not merged.
    void Expose(const char* name, UInt32 value) { m_Exposed.emplace_back(audio::mixer::HashMixerName(name), value); }
    // Overrides the side-chain buffer count (by default one per duck and
    // receive, and one per plug-in named in `SideChainPlugin`).
    void SetSideChainBuffers(UInt32 count) { m_SideChainOverride = static_cast<int>(count); }
    // Adds to the computed count only; it has no effect once SetSideChainBuffers has set a number.
    void CountSideChainBuffer() { ++m_ExtraSideChains; }

    // The arrays and names come from the given allocator and are not freed here, so the result
    // lives as long as that memory does.
    audio::mixer::AudioMixerConstant* Build(gaitrix::memory::Allocator& allocator) const
    {
        using namespace audio::mixer;
        AudioMixerConstant* c = CreateAudioMixerConstant(allocator);
        c->groupCount = static_cast<UInt32>(m_Groups.size());
        // Needs no check for an empty list, since the constructor has already added the master.
        GroupConstant* groups = Array<GroupConstant>(allocator, m_Groups.size(), 4);
        OrvikGUID* groupGUIDs = Array<OrvikGUID>(allocator, m_Groups.size(), 4);
        std::string groupNames;
        for (size_t g = 0; g < m_Groups.size(); ++g)
        {
            groups[g] = m_Groups[g].constant;
            groupGUIDs[g] = m_Groups[g].guid;
            // Names are joined with a terminator each, in index order: "Master" and "Music" take 7
            // + 6 = 13 bytes. The position in the buffer is the only link to a group, so the order
            // must match the groups array.
            groupNames.append(m_Groups[g].name).push_back('\0');
        }
        c->groups = groups;
        c->groupGUIDs = groupGUIDs;
        SetNames(allocator, groupNames, c->groupNameBuffer, c->groupNameBufferSize);

        c->effectCount = static_cast<UInt32>(m_Effects.size());
        UInt32 sideChains = static_cast<UInt32>(m_ExtraSideChains);
        if (!m_Effects.empty())
        {
            EffectConstant* effects = Array<EffectConstant>(allocator, m_Effects.size(), 8);
            OrvikGUID* effectGUIDs = Array<OrvikGUID>(allocator, m_Effects.size(), 4);
            for (size_t e = 0; e < m_Effects.size(); ++e)
            {
                const Effect& from = m_Effects[e];
                EffectConstant& to = effects[e];
                // Copied field by field because Fields is a type of its own; the parameter count
                // and indices come from the separate vector.
                to.type = from.constant.type;
                to.groupConstantIndex = from.constant.groupConstantIndex;
                to.sendTargetEffectIndex = from.constant.sendTargetEffectIndex;
                to.wetMixLevelIndex = from.constant.wetMixLevelIndex;
                to.prevEffectIndex = from.constant.prevEffectIndex;
                to.bypass = from.constant.bypass;
                to.parameterCount = static_cast<UInt32>(from.parameters.size());
                to.parameterIndices = CopyArray(allocator, from.parameters);
                effectGUIDs[e] = from.guid;
                if (to.type == kEffectDuckVolume || to.type == kEffectReceive)
                    ++sideChains;
            }
            c->effects = effects;
            c->effectGUIDs = effectGUIDs;
        }
        // Zero counts as an override too; only the initial -1 selects the computed number.
        c->numSideChainBuffers = m_SideChainOverride >= 0 ? static_cast<UInt32>(m_SideChainOverride) : sideChains;

        c->snapshotCount = static_cast<UInt32>(m_Snapshots.size());
        std::string snapshotNames;
        if (!m_Snapshots.empty())
        {
            SnapshotConstant* snapshots = Array<SnapshotConstant>(allocator, m_Snapshots.size(), 8);
            OrvikGUID* snapshotGUIDs = Array<OrvikGUID>(allocator, m_Snapshots.size(), 4);
            for (size_t s = 0; s < m_Snapshots.size(); ++s)
            {
                const Snapshot& from = m_Snapshots[s];
                // Starts from the defaults as they are now, so a value added after the snapshot is
                // covered as well. In a mixer whose Music volume is value 2 with default -3, a
                // snapshot setting it to -12 changes that slot and keeps the other defaults.
                std::vector<float> values = m_Defaults;
                for (const auto& [index, value] : from.values)
                    values[index] = value;
                std::vector<UInt32> types, indices;
                // Splits the pairs into two arrays in which the same position belongs to the same
                // transition.
                for (const auto& [curve, index] : from.transitions)
                {
                    types.push_back(curve);
                    indices.push_back(index);
                }
                SnapshotConstant& to = snapshots[s];
                to.nameHash = HashMixerName(from.name.c_str());
                to.valueCount = static_cast<UInt32>(values.size());
                to.values = CopyArray(allocator, values);
                to.transitionCount = static_cast<UInt32>(types.size());
                to.transitionTypes = CopyArray(allocator, types);
                to.transitionIndices = CopyArray(allocator, indices);
                snapshotGUIDs[s] = from.guid;
                snapshotNames.append(from.name).push_back('\0');
            }
            c->snapshots = snapshots;
            c->snapshotGUIDs = snapshotGUIDs;
        }
        SetNames(allocator, snapshotNames, c->snapshotNameBuffer, c->snapshotNameBufferSize);
        std::string pluginNames;
        for (const std::string& name : m_Plugins)
            pluginNames.append(name).push_back('\0');
        SetNames(allocator, pluginNames, c->pluginEffectNameBuffer, c->pluginEffectNameBufferSize);

        c->exposedParameterCount = static_cast<UInt32>(m_Exposed.size());
        // Hashes and value indices go into parallel arrays, so both must be filled in the same
        // order.
        std::vector<UInt32> names, indices;
        for (const auto& [hash, index] : m_Exposed)
        {
            names.push_back(hash);
            indices.push_back(index);
        }
        c->exposedParameterNames = CopyArray(allocator, names);
        c->exposedParameterIndices = CopyArray(allocator, indices);
        return c;
    }

    // Stands for "no wet level", because every ordinary number is a possible level.
    static constexpr float kNoWet = __builtin_nanf("");

private:
    struct Group
    {
        std::string name;
        audio::mixer::GroupConstant constant;
        OrvikGUID guid;
    };
    struct Effect
    {
        struct Fields
        {
            SInt32 type = -1;
            UInt32 groupConstantIndex = audio::mixer::kNoIndex;
            UInt32 sendTargetEffectIndex = audio::mixer::kNoIndex;
            UInt32 wetMixLevelIndex = audio::mixer::kNoIndex;
            UInt32 prevEffectIndex = audio::mixer::kNoIndex;
            bool bypass = false;
        } constant;
        std::vector<UInt32> parameters;
        OrvikGUID guid;
    };
    struct Snapshot
    {
        std::string name;
        std::vector<std::pair<UInt32, float>> values;
        std::vector<std::pair<UInt32, UInt32>> transitions;
        OrvikGUID guid;
    };

    // One counter serves groups, effects and snapshots, so no two objects of a builder share a
    // GUID. The counter starts over in each builder: the same sequence of calls gives the same
    // GUIDs again.
    OrvikGUID NextGUID() { return OrvikGUID(0x6D697800u, ++m_NextGUID, 0x5EEDu, 0xC0DEu); }

    // The allocator returns raw memory, so each element is constructed in place and fields that
    // Build doesn't set keep their defaults. The alignment is the caller's choice and must suit T.
    template <class T> static T* Array(gaitrix::memory::Allocator& allocator, size_t count, size_t align)
    {
        T* elements = static_cast<T*>(allocator.Allocate(count * sizeof(T), align));
        for (size_t i = 0; i < count; ++i)
            new (elements + i) T();
        return elements;
    }
    // Copies raw bytes over the constructed elements, so T must be trivially copyable, as the
    // float and UInt32 used here are. An empty vector gives null and allocates nothing.
    template <class T> static T* CopyArray(gaitrix::memory::Allocator& allocator, const std::vector<T>& from)
    {
        if (from.empty())
            return nullptr;
        T* elements = Array<T>(allocator, from.size(), 4);
        std::memcpy(elements, from.data(), from.size() * sizeof(T));
        return elements;
    }
    static void SetNames(gaitrix::memory::Allocator& allocator, const std::string& names, OffsetPtr<char>& buffer, UInt32& size)
    {
        // The size includes the terminators. Without names it is 0 and the buffer pointer is left
        // as it was.
        size = static_cast<UInt32>(names.size());
        if (names.empty())
            return;
        char* bytes = static_cast<char*>(allocator.Allocate(names.size(), 1));
        std::memcpy(bytes, names.data(), names.size());
        buffer = bytes;
    }

    // Position is identity: the indices handed out refer to places in these vectors, so elements
    // may be appended but not removed or reordered.
    std::vector<float> m_Defaults;
    std::vector<Group> m_Groups;
    std::vector<Effect> m_Effects;
    std::vector<Snapshot> m_Snapshots;
    std::vector<std::string> m_Plugins;
    std::vector<std::pair<UInt32, UInt32>> m_Exposed;
    int m_SideChainOverride = -1;
    int m_ExtraSideChains = 0;
    UInt32 m_NextGUID = 0;
};
