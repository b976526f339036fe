// The scripts' mixer classes in "OrvikEngine.Audio": "AudioMixer" (8 calls),
// "AudioMixerSnapshot" (2) and "AudioMixerGroup" (1), each a table of its own
// run by RegisterModuleICalls_Audio after the audio table.
#include <cstdint>

#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Audio/mixer/AudioMixerSnapshot.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Dereferencing one of these arguments turns the managed wrapper into its native object. The calls
// below do that to `self` first, so no temporary list or managed array exists yet if it fails.
// IsNull asks about the object without dereferencing it.
typedef ReadOnlyScriptingObjectOfType<AudioMixer> AudioMixerArg;
typedef ReadOnlyScriptingObjectOfType<AudioMixerSnapshot> MixerSnapshotArg;
typedef ReadOnlyScriptingObjectOfType<AudioMixerGroup> MixerGroupArg;

// Only the id is tested here: id 0 gives the script null without resolving the reference, and any
// other id is resolved and its object wrapped. Getters, the snapshot search and the group array
// all return through this, so an unset reference looks the same to scripts everywhere.
template <class T> MonoObject* MixerWrapperOf(const PPtr<T>& reference)
{
    return reference.GetInstanceID() != 0 ? Scripting::ScriptingWrapperFor(static_cast<T*>(reference)) : nullptr;
}

MonoObject* AudioMixer_Get_Custom_PropOutputAudioMixerGroup(MonoObject* self)
{
    return MixerWrapperOf(AudioMixerArg(self)->m_OutputGroup);
}
void AudioMixer_Set_Custom_PropOutputAudioMixerGroup(MonoObject* self, MonoObject* value)
{
    // The group travels as an instance id and is not dereferenced here. The write goes through the
    // mixer's setter, although the getter above reads the field directly.
    AudioMixerArg(self)->SetOutputAudioMixerGroup(PPtr<AudioMixerGroup>(Scripting::GetInstanceIDFromScriptingWrapper(value)));
}
// The groups whose path holds the text, parents before children.
MonoArray* AudioMixer_CUSTOM_FindMatchingGroups(MonoObject* self, MonoString* subPath)
{
    AudioMixer& mixer = *AudioMixerArg(self);
    // Scratch list for this call only; it is released on return, so the results have to be copied
    // into the managed array.
    dynamic_array<PPtr<AudioMixerGroup>> groups(kMemTempAlloc);
    // The converted text is a temporary that lives until the end of this statement. Keeping its
    // c_str() in a variable for the next line would leave a dangling pointer, so the conversion
    // stays inside the call.
    mixer.FindGroupsWithPartialPath(ICallString(subPath).AsUTF8().c_str(), groups);
    // The elements are object references, hence the pointer-sized stride. No match gives an array
    // of length 0, not null.
    MonoArray* array =
        scripting_array_new(GetScriptingManager().ClassIDToScriptingClass(AudioMixerGroup::kClassID), sizeof(void*), groups.size());
    // Order is kept: groups[i] becomes element i. The references go in through the backend's
    // setter instead of a raw write, because the array belongs to the garbage collector.
    for (size_t i = 0; i < groups.size(); ++i)
        scripting_array_set_reference(array, static_cast<int>(i), MixerWrapperOf(groups[i]));
    return array;
}
MonoObject* AudioMixer_CUSTOM_FindSnapshot(MonoObject* self, MonoString* name)
{
    AudioMixer& mixer = *AudioMixerArg(self);
    return MixerWrapperOf(mixer.FindSnapshotFromName(ICallString(name).AsUTF8().c_str()));
}
// Every snapshot must be one of this mixer's, and each has its weight. A
// null or destroyed snapshot is refused before anything changes.
void AudioMixer_CUSTOM_TransitionToSnapshots(MonoObject* self, MonoArray* snapshots, MonoArray* weights, float timeToReach)
{
    AudioMixer& mixer = *AudioMixerArg(self);
    const int count = scripting_array_length_safe(snapshots);
    // This pass covers the whole array before ownership is looked at, so an array holding a
    // foreign snapshot followed by a null raises for the null and never logs the foreign one.
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element = Scripting::GetScriptingArrayObjectElementNoRefImpl(snapshots, i);
        if (MixerSnapshotArg(element).IsNull())
            Scripting::RaiseNullExceptionObject(element);
    }
    // Ownership is compared by instance id. The first snapshot of another mixer is logged and ends
    // the call, with no weight applied.
    for (int i = 0; i < count; ++i)
    {
        const AudioMixerSnapshot& snapshot = *MixerSnapshotArg(Scripting::GetScriptingArrayObjectElementNoRefImpl(snapshots, i));
        if (snapshot.m_AudioMixer.GetInstanceID() != mixer.GetInstanceID())
        {
            ErrorStringMsg("Snapshot '%s' passed to AudioMixer.SetWeightedMix is not a snapshot from AudioMixer '%s'", snapshot.GetName(),
                           mixer.GetName());
            return;
        }
    }
    // Three snapshots with two weights stop here. Past this check the weight array holds exactly
    // `count` floats, which the raw pointer below depends on, since it carries no length.
    const int weightCount = scripting_array_length_safe(weights);
    if (weightCount != count)
    {
        ErrorString("Number of items in name and weight lists don't match!");
        return;
    }
    // The list is created only after the checks that can raise or return, so none of those exits
    // has to release it.
    dynamic_array<PPtr<AudioMixerSnapshot>> list(kMemTempAlloc);
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.push_back(PPtr<AudioMixerSnapshot>(
            Scripting::GetInstanceIDFromScriptingWrapper(Scripting::GetScriptingArrayObjectElementNoRefImpl(snapshots, i))));
    // Points straight into the managed array, with no copy; entry i weighs list[i], so weights
    // {0.25, 0.75} give the first snapshot 0.25. An empty array has no element 0 to point at, so a
    // count of 0 passes null.
    float* weightData = count > 0 ? static_cast<float*>(scripting_array_element_ptr(weights, 0, sizeof(float))) : nullptr;
    mixer.SetWeightedMix(list, weightData, timeToReach);
}
// The mixer's answer goes back to the script as a one-byte boolean; this function logs and raises
// nothing of its own when the answer is 0.
unsigned char AudioMixer_CUSTOM_SetFloat(MonoObject* self, MonoString* name, float value)
{
    AudioMixer& mixer = *AudioMixerArg(self);
    return mixer.SetFloat(ICallString(name).AsUTF8().c_str(), value);
}
unsigned char AudioMixer_CUSTOM_ClearFloat(MonoObject* self, MonoString* name)
{
    AudioMixer& mixer = *AudioMixerArg(self);
    return mixer.ClearFloat(ICallString(name).AsUTF8().c_str());
}
// `value` is the script's own variable, filled in by the mixer. Nothing is written to it here, so
// after a 0 result it holds whatever the mixer left there.
unsigned char AudioMixer_CUSTOM_GetFloat(MonoObject* self, MonoString* name, float* value)
{
    AudioMixer& mixer = *AudioMixerArg(self);
    return mixer.GetFloat(ICallString(name).AsUTF8().c_str(), value);
}

MonoObject* AudioMixerSnapshot_Get_Custom_PropAudioMixer(MonoObject* self)
{
    return MixerWrapperOf(MixerSnapshotArg(self)->m_AudioMixer);
}
// A snapshot without a mixer is refused like a missing one.
void AudioMixerSnapshot_CUSTOM_TransitionTo(MonoObject* self, float timeToReach)
{
    AudioMixerSnapshot& snapshot = *MixerSnapshotArg(self);
    AudioMixer* mixer = snapshot.m_AudioMixer;
    // The raise must not return, because the next statement dereferences the mixer. There is no
    // wrapper to name for a missing mixer, so null is passed.
    if (mixer == nullptr)
        Scripting::RaiseNullExceptionObject(nullptr);
    mixer->TransitionToSnapshot(PPtr<AudioMixerSnapshot>(&snapshot), timeToReach);
}

MonoObject* AudioMixerGroup_Get_Custom_PropAudioMixer(MonoObject* self)
{
    return MixerWrapperOf(MixerGroupArg(self)->m_AudioMixer);
}
} // namespace

// The cast drops the function's signature, so the compiler cannot compare a row with its managed
// declaration. A changed parameter or return type has to be changed on both sides together.
#define ICALL(function) reinterpret_cast<const void*>(&function)
void ExportAudioMixerBindings()
{
    // Each key is the full managed class name, "::" and the method name, with get_ or set_ for a
    // property accessor; a renamed managed method needs its row renamed too. Static storage keeps
    // the table alive after this function returns.
    static const Scripting::InternalCall s_AudioMixer_InternalCalls[] = {
        {"OrvikEngine.Audio.AudioMixer::get_outputAudioMixerGroup", ICALL(AudioMixer_Get_Custom_PropOutputAudioMixerGroup)},
        {"OrvikEngine.Audio.AudioMixer::set_outputAudioMixerGroup", ICALL(AudioMixer_Set_Custom_PropOutputAudioMixerGroup)},
        {"OrvikEngine.Audio.AudioMixer::FindMatchingGroups", ICALL(AudioMixer_CUSTOM_FindMatchingGroups)},
        {"OrvikEngine.Audio.AudioMixer::FindSnapshot", ICALL(AudioMixer_CUSTOM_FindSnapshot)},
        {"OrvikEngine.Audio.AudioMixer::TransitionToSnapshots", ICALL(AudioMixer_CUSTOM_TransitionToSnapshots)},
        {"OrvikEngine.Audio.AudioMixer::SetFloat", ICALL(AudioMixer_CUSTOM_SetFloat)},
        {"OrvikEngine.Audio.AudioMixer::ClearFloat", ICALL(AudioMixer_CUSTOM_ClearFloat)},
        {"OrvikEngine.Audio.AudioMixer::GetFloat", ICALL(AudioMixer_CUSTOM_GetFloat)},
    };
    Scripting::RegisterInternalCalls(s_AudioMixer_InternalCalls);
}

void ExportAudioMixerSnapshotBindings()
{
    static const Scripting::InternalCall s_AudioMixerSnapshot_InternalCalls[] = {
        {"OrvikEngine.Audio.AudioMixerSnapshot::get_audioMixer", ICALL(AudioMixerSnapshot_Get_Custom_PropAudioMixer)},
        {"OrvikEngine.Audio.AudioMixerSnapshot::TransitionTo", ICALL(AudioMixerSnapshot_CUSTOM_TransitionTo)},
    };
    Scripting::RegisterInternalCalls(s_AudioMixerSnapshot_InternalCalls);
}

void ExportAudioMixerGroupBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Audio.AudioMixerGroup::get_audioMixer", ICALL(AudioMixerGroup_Get_Custom_PropAudioMixer)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
