// Fuzzes audio mixers from data: a mixer is read by the reader its input
// picks (its constant checked whole, or refused), given group and snapshot
// objects, built on the kit's WAV output (mixing, no file), updated three
// times with a transition to its last snapshot and an override of its first
// exposed parameter, then destroyed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzAudioSupport.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Audio/mixer/AudioMixer.h"

namespace
{
AudioManager* s_Audio = nullptr;

void Initialize()
{
    if (!InitializeFuzzAudioClasses())
        return;
    InitializeStdConverters();
    Object::CallInitializeClass();
    setenv("ORVIK_AUDIO_OUTPUT", "wav:", 1);
    s_Audio = StartFuzzAudioManager();
    if (s_Audio->GetFMODSystem() == nullptr)
        __builtin_trap();
    FuzzTypeTreeOf(AudioMixer::kClassID);
}

template <class T> T* Produce()
{
    return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 1)
        return 0;
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>(data[0] % 4);
    AudioMixer* mixer = Produce<AudioMixer>();
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(AudioMixer::kClassID), data + 1, size - 1,
                     [&](auto& read) { mixer->VirtualRedirectTransfer(read); });
    // The stored references name nothing here: the objects come from the constant.
    mixer->m_OutputGroup = PPtr<AudioMixerGroup>();
    mixer->m_Snapshots.clear();
    std::vector<Object*> objects;
    const audio::mixer::AudioMixerConstant* constant = mixer->GetMixerConstant();
    if (constant != nullptr)
    {
        AudioMixerGroup* master = Produce<AudioMixerGroup>();
        master->m_AudioMixer = mixer;
        master->m_GroupID = constant->groupGUIDs[0];
        mixer->m_MasterGroup = master;
        objects.push_back(master);
        for (UInt32 s = 0; s < constant->snapshotCount && s < 8; ++s)
        {
            AudioMixerSnapshot* snapshot = Produce<AudioMixerSnapshot>();
            const char* name = audio::mixer::GetNameFromBuffer(constant->snapshotNameBuffer.Get(), constant->snapshotNameBufferSize, s);
            snapshot->SetName(name != nullptr ? name : "");
            snapshot->m_AudioMixer = mixer;
            mixer->m_Snapshots.push_back(PPtr<AudioMixerSnapshot>(snapshot));
            objects.push_back(snapshot);
        }
    }
    mixer->m_StartSnapshot = PPtr<AudioMixerSnapshot>(mixer->m_Snapshots.empty() ? 0 : mixer->m_Snapshots[0].GetInstanceID());
    mixer->CheckConsistency();
    mixer->AwakeFromLoad(kDefaultAwakeFromLoad);
    mixer->SetupGroups();
    mixer->Update(0.02f);
    if (!mixer->m_Snapshots.empty())
        mixer->TransitionToSnapshot(mixer->m_Snapshots.back(), 0.03f);
    if (constant != nullptr && constant->exposedParameterCount != 0 && mixer->GetMixerMemory() != nullptr)
        audio::mixer::SetExposedProperty(*mixer->GetMixerMemory(), 0, -6.0f);
    dynamic_array<PPtr<AudioMixerGroup>> groups(kMemTempAlloc);
    mixer->FindGroupsWithPartialPath("/", groups);
    for (int frame = 0; frame < 3; ++frame)
    {
        mixer->Update(0.02f);
        s_Audio->GetFMODSystem()->update();
    }
    DestroySingleObject(mixer);
    for (Object* object : objects)
        DestroySingleObject(object);
    return 0;
}
