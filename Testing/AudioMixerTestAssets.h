// A mixer asset with its group and snapshot objects for the audio tests,
// made from a mixer constant builder whose groups (the master first, then
// each group under its parent) and snapshots they mirror, and destroyed with
// the set; and the music mixer several tests share.
#pragma once

#include <vector>

#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Testing/AudioMixerConstantBuilder.h"

struct AudioMixerTestAssets
{
    AudioMixer* mixer = nullptr;
    std::vector<AudioMixerGroup*> groups;
    std::vector<AudioMixerSnapshot*> snapshots;

    // `parents` has an entry a group (-1 for the master); the groups are
    // named from `groupNames` when it is given; the first snapshot starts.
    AudioMixerTestAssets(const AudioMixerConstantBuilder& builder, const char* name, const std::vector<int>& parents,
                         const std::vector<const char*>& snapshotNames, const std::vector<const char*>& groupNames = {})
    {
        mixer = Produce<AudioMixer>();
        mixer->SetName(name);
        for (size_t g = 0; g < parents.size(); ++g)
        {
            AudioMixerGroup* group = Produce<AudioMixerGroup>();
            if (g < groupNames.size())
                group->SetName(groupNames[g]);
            group->m_AudioMixer = mixer;
            group->m_GroupID = builder.GroupGUID(static_cast<UInt32>(g));
            if (parents[g] >= 0)
                groups[parents[g]]->m_Children.push_back(PPtr<AudioMixerGroup>(group));
            groups.push_back(group);
        }
        mixer->m_MasterGroup = groups[0];
        for (const char* snapshotName : snapshotNames)
        {
            AudioMixerSnapshot* snapshot = Produce<AudioMixerSnapshot>();
            snapshot->SetName(snapshotName);
            snapshot->m_AudioMixer = mixer;
            mixer->m_Snapshots.push_back(PPtr<AudioMixerSnapshot>(snapshot));
            snapshots.push_back(snapshot);
        }
        if (!snapshots.empty())
            mixer->m_StartSnapshot = snapshots[0];
        mixer->SetMixerConstant(builder.Build(mixer->GetAllocator()));
        mixer->AwakeFromLoad(kAwakeLoadedFromDisk);
    }
    ~AudioMixerTestAssets()
    {
        if (mixer != nullptr)
            DestroySingleObject(mixer);
        for (AudioMixerSnapshot* snapshot : snapshots)
            DestroySingleObject(snapshot);
        for (AudioMixerGroup* group : groups)
            DestroySingleObject(group);
    }
    AudioMixerTestAssets(const AudioMixerTestAssets&) = delete;
    AudioMixerTestAssets& operator=(const AudioMixerTestAssets&) = delete;

private:
    template <class T> static T* Produce() { return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateRegistered)); }
};

// Master with Music (-3 dB; Drums under it) and Effects; snapshots "Normal"
// and "Quiet" (Music at -12 dB); Music's volume exposed as "MusicVolume".
inline AudioMixerConstantBuilder MusicMixerConstantBuilder()
{
    AudioMixerConstantBuilder b;
    const UInt32 music = b.AddGroup("Music", 0, -3.0f);
    b.AddGroup("Drums", static_cast<int>(music));
    b.AddGroup("Effects", 0);
    b.AddSnapshot("Normal");
    const UInt32 quiet = b.AddSnapshot("Quiet");
    b.SetValue(quiet, b.GroupAt(music).volumeIndex, -12.0f);
    b.Expose("MusicVolume", b.GroupAt(music).volumeIndex);
    return b;
}
