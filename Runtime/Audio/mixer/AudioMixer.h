// The audio mixer asset: the main-thread front of one mixer. It owns the
// constant loaded with it and the run time built from it on first use,
// routes its master group under a group of another mixer or the audio
// manager's output, answers sources that ask for a group's channel group,
// starts snapshot transitions, applies exposed parameters, keeps mute and
// solo consistent, and is updated once per frame by the audio manager.
#pragma once

#include <string>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/mixer/AudioMixerSnapshot.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/gaitrix/generic/Memory.h"

class AudioMixer : public NamedObject
{
public:
    static constexpr int kClassID = 240;
    AudioMixer(MemLabelId label, ObjectCreationMode mode);
    ~AudioMixer() override;
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    virtual void UpdateCurrentSnapshot() {}
    virtual bool SetFloat(const char* name, float value);
    virtual bool ClearFloat(const char* name);
    virtual bool AllowSnapshotTransitionsFromAPI() const { return true; }
    virtual void OnEditingInPlayModeChanged() {}
    virtual int GetInitialSnapshotIndex();
    virtual void OnRuntimeChanged() {}
    virtual void OnEnterPlayModePreStart();
    virtual void OnExitPlayMode();
    // The player never builds a constant; it only loads one.
    virtual audio::mixer::AudioMixerConstant* BuildMixerConstant() { return nullptr; }

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    bool EnsureValidConstant();
    bool EnsureValidRuntime();
    void SetupGroups();
    FMOD::ChannelGroup* GetFMODChannelGroup(const OrvikGUID& groupID);
    void ResumeProcessing();
    bool IsSuspended() const;
    void Update(float deltaTime);
    // Graph and constant go; the mixers routed into this one are cleaned up.
    void Cleanup();
    // Only the graph goes (the kit is closing); the next use rebuilds it.
    void CleanupMemory();
    void ReassignAllChannelGroups();

    int GetSnapshotIndex(const AudioMixerSnapshot& snapshot);
    void SetCurrentSnapshot(const PPtr<AudioMixerSnapshot>& snapshot);
    void TransitionToSnapshot(const PPtr<AudioMixerSnapshot>& snapshot, float timeToReach);
    void SetWeightedMix(dynamic_array<PPtr<AudioMixerSnapshot>>& snapshots, float* weights, float timeToReach);
    PPtr<AudioMixerSnapshot> FindSnapshotFromName(const char* name) const;

    bool GetFloat(const char* name, float* value);
    bool PatchLiveLinkValue(unsigned snapshotIndex, unsigned valueIndex, float value);

    void FindGroupsWithPartialPath(const char* subPath, dynamic_array<PPtr<AudioMixerGroup>>& result);
    std::string GetGroupNameFromGUID(const OrvikGUID& groupID);
    std::string GetGroupPathFromGUID(const OrvikGUID& groupID);
    int GetGroupVUInfo(const OrvikGUID& groupID, bool fader, audio::mixer::VUInfo* info);
    void SetOutputAudioMixerGroup(const PPtr<AudioMixerGroup>& group);
    // Whether routing `mixer` into `group` closes a loop of outputs.
    static bool CheckForCyclicReferences(AudioMixer* mixer, AudioMixerGroup* group);

    void UpdateMuteSolo();
    void UpdateBypass();

    const audio::mixer::AudioMixerConstant* GetMixerConstant() const { return m_MixerConstant; }
    audio::mixer::AudioMixerMemory* GetMixerMemory() const { return m_MixerMemory; }
    // The mean-square level the run time suspends below; 0 never suspends.
    float GetSuspendThreshold() const;
    // Takes a constant made elsewhere (it must come from this mixer's
    // allocator); a constant that fails the check is dropped with an error.
    void SetMixerConstant(audio::mixer::AudioMixerConstant* constant);
    gaitrix::memory::Allocator& GetAllocator() { return m_Allocator; }

    gaitrix::memory::GaitrixAllocator m_Allocator;
    PPtr<AudioMixerGroup> m_MasterGroup;
    dynamic_array<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    ListNode<AudioMixer> m_MixerListNode;
    PPtr<AudioMixerGroup> m_OutputGroup;
    float m_SuspendThreshold = -80.0f;
    bool m_EnableSuspend = true;

private:
    // The mixer the output group belongs to, when both resolve.
    AudioMixer* OutputMixer() const;
    // Drops a constant the run time could not index with safely.
    void CheckConstant();

    audio::mixer::AudioMixerConstant* m_MixerConstant = nullptr;
    audio::mixer::AudioMixerMemory* m_MixerMemory = nullptr;
};

void RegisterClass_AudioMixer();
