// A named snapshot of an audio mixer. Its values are in the mixer's constant,
// found by the hash of the snapshot's name.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/OrvikGUID.h"

class AudioMixer;

class AudioMixerSnapshot : public NamedObject
{
public:
    static constexpr int kClassID = 272;
    AudioMixerSnapshot(MemLabelId label, ObjectCreationMode mode);
    ~AudioMixerSnapshot() override;
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    // Created or cloned at run time (mode bit 4): a fresh GUID.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    PPtr<AudioMixer> m_AudioMixer;
    OrvikGUID m_SnapshotID;
};

void RegisterClass_AudioMixerSnapshot();
