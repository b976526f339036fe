// A group of an audio mixer, as sources name it as their output: its GUID
// (the group's key in the mixer's constant), its owning mixer and its child
// groups. Everything audible about the group lives in the constant.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/OrvikGUID.h"
#include "Runtime/Utilities/dynamic_array.h"

class AudioMixer;

class AudioMixerGroup : public NamedObject
{
public:
    static constexpr int kClassID = 273;
    AudioMixerGroup(MemLabelId label, ObjectCreationMode mode);
    ~AudioMixerGroup() override;
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    // Created or cloned at run time (mode bit 4): a fresh GUID.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Appends this group once per equal entry of `guids`, then its children
    // in order (at most `depth` levels, so a loop in data cannot recurse
    // without end).
    void GetGroupInGUIDListRecursive(const std::vector<OrvikGUID>& guids, dynamic_array<PPtr<AudioMixerGroup>>& result, int depth = 64);

    dynamic_array<PPtr<AudioMixerGroup>> m_Children;
    PPtr<AudioMixer> m_AudioMixer;
    OrvikGUID m_GroupID;
};

void RegisterClass_AudioMixerGroup();
