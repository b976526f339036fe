/*
 * Loads mixers, groups and snapshots as objects and turns a mixer's constant into a running FMOD
 * graph on demand. Control goes through EnsureValidConstant, then EnsureValidRuntime; the methods
 * that need the graph call the latter first and give up when it fails. Two pointers carry the
 * state: the constant holds the authored data, the memory holds the graph built from it, and the
 * memory exists only while the constant does. Teardown therefore frees the memory before the
 * constant. Groups are matched to the constant by GUID and snapshots by name, so objects and
 * constant have to agree on both.
 */
#include "Runtime/Audio/mixer/AudioMixer.h"

#include <cstring>
#include <unordered_set>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kNotInitialized = "Mixer is not initialized";

// A warning with the mixer as its context object.
void WarnExposedName(const char* name, const Object* mixer)
{
    DebugStringToFile(Format("Exposed name does not exist: %s", name).c_str(), 0, __FILE__, __LINE__, kScriptingWarning,
                      mixer->GetInstanceID());
}

// Null when there is no audio manager; EnsureValidRuntime checks for that before it builds a
// graph.
FMOD::System* MixerSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}

template <class T> void RegisterMixerClass(int classID, const char* name, Object::FactoryFunction* factory)
{
    // A class ID that already has type information is left alone, so a repeated call does nothing.
    if (Object::ClassIDToRTTI(classID) != nullptr)
        return;
    // The base class has to be known before a class can be registered as derived from it,
    // whichever order the callbacks run in.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(classID, CLASS_NamedObject, name, sizeof(T), factory, false, false);
}
} // namespace

// ---- groups and snapshots

AudioMixerGroup::AudioMixerGroup(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Children(kMemDynamicArray) {}
AudioMixerGroup::~AudioMixerGroup() = default;

void AudioMixerGroup::RegisterClass()
{
    RegisterMixerClass<AudioMixerGroup>(kClassID, "AudioMixerGroup", PRODUCE);
}

Object* AudioMixerGroup::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioMixerGroup, label)(label, mode);
}

template <class TransferFunction> void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupID, "m_GroupID");
    transfer.Transfer(m_Children, "m_Children");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioMixerGroup)

void AudioMixerGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Only a group made in code gets its ID here. A loaded group must keep the ID it was saved
    // with, because FindChannelGroup looks it up in the constant by that value.
    if ((mode & kAwakeCreatedFromCode) != 0)
        m_GroupID.Init();
}

// Walks the tree parent first and appends each group whose ID is in the list; result is not
// cleared here. The depth counts levels including this one: 2 visits this group and its direct
// children, 0 visits nothing. It also ends the walk if the child lists ever form a loop.
void AudioMixerGroup::GetGroupInGUIDListRecursive(const std::vector<OrvikGUID>& guids, dynamic_array<PPtr<AudioMixerGroup>>& result,
                                                  int depth)
{
    if (depth <= 0)
        return;
    for (const OrvikGUID& guid : guids)
    {
        if (guid == m_GroupID)
            result.push_back(PPtr<AudioMixerGroup>(this));
    }
    for (const PPtr<AudioMixerGroup>& child : m_Children)
    {
        // Children that do not resolve to a group are skipped along with whatever lies below them.
        if (AudioMixerGroup* group = dynamic_pptr_cast<AudioMixerGroup*>(child))
            group->GetGroupInGUIDListRecursive(guids, result, depth - 1);
    }
}

void RegisterClass_AudioMixerGroup()
{
    RegisterInitializeClassCallback(AudioMixerGroup::kClassID, AudioMixerGroup::RegisterClass, nullptr, nullptr, nullptr);
}

AudioMixerSnapshot::AudioMixerSnapshot(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
AudioMixerSnapshot::~AudioMixerSnapshot() = default;

void AudioMixerSnapshot::RegisterClass()
{
    RegisterMixerClass<AudioMixerSnapshot>(kClassID, "AudioMixerSnapshot", PRODUCE);
}

Object* AudioMixerSnapshot::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioMixerSnapshot, label)(label, mode);
}

template <class TransferFunction> void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_SnapshotID, "m_SnapshotID");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioMixerSnapshot)

void AudioMixerSnapshot::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // As with groups, a loaded snapshot keeps its saved ID.
    if ((mode & kAwakeCreatedFromCode) != 0)
        m_SnapshotID.Init();
}

void RegisterClass_AudioMixerSnapshot()
{
    RegisterInitializeClassCallback(AudioMixerSnapshot::kClassID, AudioMixerSnapshot::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- the mixer

AudioMixer::AudioMixer(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(label), m_Snapshots(kMemDynamicArray), m_MixerListNode(this)
{
}

// Only the list node is dealt with here. The graph and the constant are released in
// MainThreadCleanup, which runs earlier in the object's life.
AudioMixer::~AudioMixer()
{
    m_MixerListNode.RemoveFromList();
}

void AudioMixer::RegisterClass()
{
    RegisterMixerClass<AudioMixer>(kClassID, "AudioMixer", PRODUCE);
}

Object* AudioMixer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioMixer, label)(label, mode);
}

template <class TransferFunction> void AudioMixer::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_MasterGroup, "m_MasterGroup");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    // The bool before this takes a single byte, so the stream is padded before the constant
    // begins. Reading and writing must go through the same steps in the same order.
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // The graph was built from the constant being replaced.
        CleanupMemory();
        audio::mixer::TransferAudioMixerConstant(m_MixerConstant, m_Allocator, transfer, "m_MixerConstant");
        // Loaded data is checked before anything can index with it. A refused constant becomes
        // null, and the mixer then acts as if it had none.
        CheckConstant();
    }
    else if constexpr (std::is_same_v<TransferFunction, ProxyTransfer> || std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        audio::mixer::TransferAudioMixerConstant(m_MixerConstant, m_Allocator, transfer, "m_MixerConstant");
    else
    {
        // Writing needs a constant, so one is built if none was loaded. The base
        // BuildMixerConstant returns null; in that case the error is logged and the transfer still
        // runs, which keeps the sequence of fields the same.
        if (m_MixerConstant == nullptr && (m_MixerConstant = BuildMixerConstant()) == nullptr)
            ErrorStringMsg("Unable to generate valid runtime data for serialization of AudioMixer: %s.", GetName());
        audio::mixer::TransferAudioMixerConstant(m_MixerConstant, m_Allocator, transfer, "m_MixerConstant");
    }
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioMixer)

void AudioMixer::CheckConstant()
{
    if (m_MixerConstant == nullptr)
        return;
    std::string reason;
    if (audio::mixer::ValidateAudioMixerConstant(*m_MixerConstant, reason))
        return;
    ErrorStringMsg("The mixer data of AudioMixer %s is refused: %s", GetName(), reason.c_str());
    // Callers must have torn down the graph before this point, since the graph refers to the
    // constant freed here. Both Transfer and SetMixerConstant call CleanupMemory first.
    audio::mixer::DestroyAudioMixerConstant(m_MixerConstant, m_Allocator);
    m_MixerConstant = nullptr;
}

// Takes ownership of the new constant and frees the old one. The graph goes first because
// destroying it still reads the old constant; the next use builds a new graph.
void AudioMixer::SetMixerConstant(audio::mixer::AudioMixerConstant* constant)
{
    CleanupMemory();
    audio::mixer::DestroyAudioMixerConstant(m_MixerConstant, m_Allocator);
    m_MixerConstant = constant;
    CheckConstant();
}

// Only registers with the manager. No graph is built at load; the first call that needs one does
// it.
void AudioMixer::AwakeFromLoad(AwakeFromLoadMode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioMixer(this);
}

void AudioMixer::CheckConsistency()
{
    // Tests whether the reference resolves, not whether it is set, so a start snapshot that no
    // longer exists is replaced by the first in the list too.
    if (dynamic_pptr_cast<AudioMixerSnapshot*>(m_StartSnapshot) == nullptr && !m_Snapshots.empty())
        m_StartSnapshot = m_Snapshots[0];
}

bool AudioMixer::EnsureValidConstant()
{
    if (m_MixerConstant != nullptr)
        return true;
    m_MixerConstant = BuildMixerConstant();
    return m_MixerConstant != nullptr;
}

// Builds the graph on first use and returns at once when it exists. A failure leaves the memory
// null, so the next call tries again from the step that failed.
bool AudioMixer::EnsureValidRuntime()
{
    if (m_MixerMemory != nullptr)
        return true;
    if (!EnsureValidConstant())
        return false;
    FMOD::System* system = MixerSystem();
    if (system == nullptr)
        return false;
    // GetInitialSnapshotIndex goes through EnsureValidConstant again, which is harmless here
    // because the constant is already set.
    m_MixerMemory = audio::mixer::CreateAudioMixerMemory(*m_MixerConstant, system, m_Allocator, GetInitialSnapshotIndex(), m_EnableSuspend);
    if (m_MixerMemory == nullptr)
        return false;
    // The steps from here on need m_MixerMemory to be set: UpdateMuteSolo returns early without
    // it. It also means that a nested EnsureValidRuntime returns true instead of building a second
    // graph.
    OnRuntimeChanged();
    UpdateMuteSolo();
    audio::mixer::UpdateBypass(*m_MixerConstant, *m_MixerMemory);
    return true;
}

AudioMixer* AudioMixer::OutputMixer() const
{
    AudioMixerGroup* group = dynamic_pptr_cast<AudioMixerGroup*>(m_OutputGroup);
    return group != nullptr ? dynamic_pptr_cast<AudioMixer*>(group->m_AudioMixer) : nullptr;
}

// Connects the mixer's output. The parent starts as the manager's channel group and is replaced
// only if the output group resolves, closes no loop and is found in the other mixer's graph. In
// every other case with an output set, an error is logged and the manager's group stays.
void AudioMixer::SetupGroups()
{
    if (!EnsureValidRuntime())
    {
        ErrorString(kNotInitialized);
        return;
    }
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::ChannelGroup* parent = manager != nullptr ? manager->GetChannelGroup_FX_UseVolume() : nullptr;
    AudioMixerGroup* output = dynamic_pptr_cast<AudioMixerGroup*>(m_OutputGroup);
    if (output != nullptr)
    {
        FMOD::ChannelGroup* target = nullptr;
        // Routing read from data may already close a loop: it goes to the
        // device output instead.
        AudioMixer* other = dynamic_pptr_cast<AudioMixer*>(output->m_AudioMixer);
        if (other != nullptr && !CheckForCyclicReferences(this, output))
        {
            // The target channel group exists only once the other mixer has a graph, so that graph
            // is built here if needed.
            if (other->EnsureValidRuntime())
                target = audio::mixer::FindChannelGroup(*other->m_MixerConstant, *other->m_MixerMemory, output->m_GroupID);
            else
                ErrorString(kNotInitialized);
        }
        if (target != nullptr)
            parent = target;
        else
            ErrorStringMsg("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.", GetName());
    }
    audio::mixer::AssignOutputGroup(*m_MixerConstant, *m_MixerMemory, parent);
}

FMOD::ChannelGroup* AudioMixer::GetFMODChannelGroup(const OrvikGUID& groupID)
{
    if (!EnsureValidRuntime())
    {
        ErrorString(kNotInitialized);
        return nullptr;
    }
    return audio::mixer::FindChannelGroup(*m_MixerConstant, *m_MixerMemory, groupID);
}

// Wakes this mixer and then the ones it is routed through, as its sound passes through their
// graphs. If one of them cannot be built the walk stops, and the mixers before it stay resumed.
void AudioMixer::ResumeProcessing()
{
    // Each mixer of the chain of outputs once, even when data closed a loop.
    std::unordered_set<const AudioMixer*> visited;
    for (AudioMixer* mixer = this; mixer != nullptr && visited.insert(mixer).second; mixer = mixer->OutputMixer())
    {
        if (!mixer->EnsureValidRuntime())
        {
            ErrorString(kNotInitialized);
            return;
        }
        audio::mixer::SetSuspended(*mixer->m_MixerMemory, false);
    }
}

bool AudioMixer::IsSuspended() const
{
    // A mixer without a graph counts as suspended, since it processes nothing.
    return m_MixerMemory == nullptr || audio::mixer::IsSuspended(*m_MixerMemory);
}

float AudioMixer::GetSuspendThreshold() const
{
    // Turns decibels into a mean-square level, hence a tenth of the value and not a twentieth: the
    // default of -80 gives 10 to the power -8, about 0.00000001.
    return m_EnableSuspend ? audio::mixer::FastPow10(m_SuspendThreshold * 0.1f) : 0.0f;
}

void AudioMixer::Update(float deltaTime)
{
    if (!EnsureValidRuntime())
    {
        ErrorString(kNotInitialized);
        return;
    }
    // The threshold is worked out on each call, so a change to m_SuspendThreshold takes effect
    // without rebuilding the graph.
    audio::mixer::UpdateAudioMixerMemory(*m_MixerConstant, *m_MixerMemory, deltaTime, MixerSystem(), GetSuspendThreshold());
}

// Must run while the constant the graph was built from is still alive, because destroying the
// graph reads it. Does nothing when there is no graph.
void AudioMixer::CleanupMemory()
{
    if (m_MixerMemory == nullptr)
        return;
    audio::mixer::DestroyAudioMixerMemory(m_MixerMemory, *m_MixerConstant, MixerSystem(), m_Allocator);
    m_MixerMemory = nullptr;
}

void AudioMixer::Cleanup()
{
    CleanupMemory();
    audio::mixer::DestroyAudioMixerConstant(m_MixerConstant, m_Allocator);
    m_MixerConstant = nullptr;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->CleanupDependentMixers(this);
}

// Releases the data first, then leaves the manager's list. The node is unlinked here as well, so
// it does not stay in the list when there is no manager to remove it.
void AudioMixer::MainThreadCleanup()
{
    Cleanup();
    if (m_MixerListNode.IsInList())
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveAudioMixer(this);
        m_MixerListNode.RemoveFromList();
    }
}

void AudioMixer::ReassignAllChannelGroups()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->OnMixerChanged();
}

// Gives the position in the constant, found by name, which need not be the position in
// m_Snapshots. The result 0 also stands for failure, so a caller cannot tell the first snapshot
// from an unknown one except by the logged error.
int AudioMixer::GetSnapshotIndex(const AudioMixerSnapshot& snapshot)
{
    if (!EnsureValidConstant())
        return 0;
    const int index = audio::mixer::GetSnapshotIndex(*m_MixerConstant, snapshot.GetName());
    if (index >= 0)
        return index;
    ErrorStringMsg("Snapshot name does not exist: %s", snapshot.GetName());
    return 0;
}

int AudioMixer::GetInitialSnapshotIndex()
{
    AudioMixerSnapshot* start = dynamic_pptr_cast<AudioMixerSnapshot*>(m_StartSnapshot);
    return start != nullptr ? GetSnapshotIndex(*start) : 0;
}

void AudioMixer::SetCurrentSnapshot(const PPtr<AudioMixerSnapshot>& snapshot)
{
    TransitionToSnapshot(snapshot, 0.0f);
}

// A reference that does not resolve leads to snapshot 0, without an error. A time of 0 is what
// SetCurrentSnapshot passes.
void AudioMixer::TransitionToSnapshot(const PPtr<AudioMixerSnapshot>& snapshot, float timeToReach)
{
    if (!AllowSnapshotTransitionsFromAPI())
        return;
    if (!EnsureValidRuntime())
    {
        ErrorString(kNotInitialized);
        return;
    }
    AudioMixerSnapshot* object = dynamic_pptr_cast<AudioMixerSnapshot*>(snapshot);
    const int index = object != nullptr ? GetSnapshotIndex(*object) : 0;
    audio::mixer::TransitionToSnapshot(*m_MixerMemory, index, timeToReach);
    // Called after the transition has been handed to the graph; the base version does nothing and
    // derived mixers may override it.
    UpdateCurrentSnapshot();
}

// All names are looked up before anything is applied, so one unknown snapshot rejects the whole
// mix and leaves the current one as it was. The weights are matched to snapshots by position, so
// the array needs at least as many entries as the list.
void AudioMixer::SetWeightedMix(dynamic_array<PPtr<AudioMixerSnapshot>>& snapshots, float* weights, float timeToReach)
{
    if (!AllowSnapshotTransitionsFromAPI())
        return;
    if (!EnsureValidRuntime())
    {
        ErrorString(kNotInitialized);
        return;
    }
    std::vector<int> indices;
    indices.reserve(snapshots.size());
    for (const PPtr<AudioMixerSnapshot>& snapshot : snapshots)
    {
        AudioMixerSnapshot* object = dynamic_pptr_cast<AudioMixerSnapshot*>(snapshot);
        const char* name = object != nullptr ? object->GetName() : "";
        // Asks the runtime function directly, because the member GetSnapshotIndex would answer 0
        // for an unknown name and blend in the wrong snapshot.
        const int index = audio::mixer::GetSnapshotIndex(*m_MixerConstant, name);
        if (index < 0)
        {
            ErrorStringMsg("Snapshot name does not exist: %s", name);
            return;
        }
        indices.push_back(index);
    }
    audio::mixer::SetWeightedMix(*m_MixerConstant, *m_MixerMemory, indices.data(), weights, static_cast<int>(indices.size()), timeToReach);
}

// The first match in list order wins when names repeat. A null name or no match gives an empty
// reference.
PPtr<AudioMixerSnapshot> AudioMixer::FindSnapshotFromName(const char* name) const
{
    for (const PPtr<AudioMixerSnapshot>& snapshot : m_Snapshots)
    {
        AudioMixerSnapshot* object = dynamic_pptr_cast<AudioMixerSnapshot*>(snapshot);
        if (object != nullptr && name != nullptr && std::strcmp(object->GetName(), name) == 0)
            return snapshot;
    }
    return PPtr<AudioMixerSnapshot>();
}

// The value goes into the graph's memory, not into the constant, so it is lost when CleanupMemory
// runs. False means no graph, changes not allowed, or an unknown name; only the second of these is
// silent.
bool AudioMixer::SetFloat(const char* name, float value)
{
    if (!EnsureValidRuntime())
    {
        ErrorString(kNotInitialized);
        return false;
    }
    if (!AllowSnapshotTransitionsFromAPI())
        return false;
    const int index = audio::mixer::GetExposedPropertyIndex(*m_MixerConstant, name);
    if (index < 0)
    {
        WarnExposedName(name, this);
        return false;
    }
    audio::mixer::SetExposedProperty(*m_MixerMemory, index, value);
    return true;
}

bool AudioMixer::ClearFloat(const char* name)
{
    if (!EnsureValidRuntime())
    {
        ErrorString(kNotInitialized);
        return false;
    }
    const int index = audio::mixer::GetExposedPropertyIndex(*m_MixerConstant, name);
    if (index < 0)
    {
        WarnExposedName(name, this);
        return false;
    }
    audio::mixer::ClearExposedProperty(*m_MixerMemory, index);
    return true;
}

// Writes to value only on success, so a caller's default survives any failure.
bool AudioMixer::GetFloat(const char* name, float* value)
{
    if (value == nullptr)
        return false;
    if (!EnsureValidRuntime())
    {
        ErrorString(kNotInitialized);
        return false;
    }
    const int index = audio::mixer::GetExposedPropertyIndex(*m_MixerConstant, name);
    if (index < 0)
    {
        WarnExposedName(name, this);
        return false;
    }
    const float current = audio::mixer::GetExposedPropertyValue(*m_MixerMemory, index);
    // This marker means that the graph has no value for the property yet, and it must not reach
    // the caller as a real level.
    if (current == audio::mixer::UNINITIALIZED_SNAPSHOT)
        return false;
    *value = current;
    return true;
}

// Drops the exposed values first, so they do not carry over into play, then jumps to the start
// snapshot. That second step builds the graph if there is none.
void AudioMixer::OnEnterPlayModePreStart()
{
    if (m_MixerMemory != nullptr)
        audio::mixer::ClearExposedParameterValues(*m_MixerConstant, *m_MixerMemory);
    SetCurrentSnapshot(m_StartSnapshot);
}

void AudioMixer::OnExitPlayMode()
{
    if (m_MixerMemory != nullptr)
        audio::mixer::ClearExposedParameterValues(*m_MixerConstant, *m_MixerMemory);
}

// Changes the snapshot data in place without building a graph. Both indices are checked against
// the constant: with 3 snapshots, index 3 is refused before the snapshot is read.
bool AudioMixer::PatchLiveLinkValue(unsigned snapshotIndex, unsigned valueIndex, float value)
{
    if (m_MixerConstant == nullptr || snapshotIndex >= m_MixerConstant->snapshotCount ||
        valueIndex >= m_MixerConstant->snapshots[snapshotIndex].valueCount)
        return false;
    m_MixerConstant->snapshots[snapshotIndex].values[valueIndex] = value;
    // The authored values have changed under a running graph, so it may no longer be treated as
    // settled.
    if (m_MixerMemory != nullptr)
        m_MixerMemory->atRest = false;
    return true;
}

// The search runs in two steps: the constant yields the GUIDs of matching paths, then the object
// tree below the master group turns them into group objects. A group missing from that tree is
// left out. The result is cleared first, so a failure gives an empty list.
void AudioMixer::FindGroupsWithPartialPath(const char* subPath, dynamic_array<PPtr<AudioMixerGroup>>& result)
{
    result.clear();
    if (!EnsureValidRuntime())
        return;
    std::vector<OrvikGUID> guids;
    audio::mixer::GetGroupGUIDsContainingSubString(*m_MixerConstant, subPath, guids);
    if (AudioMixerGroup* master = dynamic_pptr_cast<AudioMixerGroup*>(m_MasterGroup))
        master->GetGroupInGUIDListRecursive(guids, result);
}

std::string AudioMixer::GetGroupNameFromGUID(const OrvikGUID& groupID)
{
    // Names and paths need only the constant, so asking for them does not create a graph. Without
    // a constant the answer is an empty string.
    return EnsureValidConstant() ? audio::mixer::GetGroupNameFromGUID(*m_MixerConstant, groupID) : std::string();
}

std::string AudioMixer::GetGroupPathFromGUID(const OrvikGUID& groupID)
{
    return EnsureValidConstant() ? audio::mixer::GetGroupPathFromGUID(*m_MixerConstant, groupID) : std::string();
}

int AudioMixer::GetGroupVUInfo(const OrvikGUID& groupID, bool fader, audio::mixer::VUInfo* info)
{
    if (!EnsureValidRuntime())
    {
        ErrorString(kNotInitialized);
        return 0;
    }
    return audio::mixer::GetGroupVUInfo(*m_MixerConstant, *m_MixerMemory, groupID, fader, info);
}

// Follows the outputs from the group's owner onwards and returns true on reaching mixer. Example:
// A already outputs to B, and B is to output to a group of A. The walk starts at A, goes on to B,
// and B is the mixer asked about. It stops before reading the mixer's own output, so it serves for
// a planned route as well as an existing one.
bool AudioMixer::CheckForCyclicReferences(AudioMixer* mixer, AudioMixerGroup* group)
{
    if (mixer == nullptr || group == nullptr)
        return false;
    std::unordered_set<const AudioMixer*> visited;
    while (group != nullptr)
    {
        AudioMixer* owner = dynamic_pptr_cast<AudioMixer*>(group->m_AudioMixer);
        if (owner == nullptr)
            return false;
        if (owner == mixer)
            return true;
        // A loop of outputs that does not pass `mixer` ends here too.
        if (!visited.insert(owner).second)
            return false;
        group = dynamic_pptr_cast<AudioMixerGroup*>(owner->m_OutputGroup);
    }
    return false;
}

void AudioMixer::SetOutputAudioMixerGroup(const PPtr<AudioMixerGroup>& group)
{
    // Compares IDs without resolving either object; setting the same group again does not
    // reconnect anything.
    if (group.GetInstanceID() == m_OutputGroup.GetInstanceID())
        return;
    // ID 0 means no output group. The cycle check lets null through, and SetupGroups then connects
    // the mixer to the manager's channel group.
    AudioMixerGroup* object = group.GetInstanceID() != 0 ? dynamic_pptr_cast<AudioMixerGroup*>(group) : nullptr;
    // Checked before m_OutputGroup is changed, so a refused route leaves the old one in place.
    if (CheckForCyclicReferences(this, object))
    {
        ErrorStringMsg("Cannot set Output Mixer for AudioMixer: %s, creates curcular routing.", GetName());
        return;
    }
    m_OutputGroup = group;
    SetupGroups();
}

// Works out the resulting mute state of each group from the authored flags. While any group has
// solo set, the mute flags are not read at all.
void AudioMixer::UpdateMuteSolo()
{
    if (m_MixerConstant == nullptr || m_MixerMemory == nullptr)
        return;
    const audio::mixer::AudioMixerConstant& c = *m_MixerConstant;
    bool anySolo = false;
    for (UInt32 g = 0; g < c.groupCount; ++g)
        anySolo = anySolo || c.groups[g].solo;
    for (UInt32 g = 0; g < c.groupCount; ++g)
    {
        // Solo passes down to the children, mute too; the tree was checked
        // to reach the root, and the walk takes one step per group at most.
        bool flagged = false;
        SInt32 at = static_cast<SInt32>(g);
        for (UInt32 steps = 0; at >= 0 && static_cast<UInt32>(at) < c.groupCount && steps <= c.groupCount && !flagged; ++steps)
        {
            // The walk goes from the group up through its parents and stops at the first flag.
            // Example with group 2 below group 1: a mute on 1 alone is found on the second step
            // from 2, so both are muted. With solo on 1 instead, both are found and stay audible.
            flagged = anySolo ? c.groups[at].solo : c.groups[at].mute;
            at = c.groups[at].parentConstantIndex;
        }
        // With solo in play the flag means audible, otherwise it means muted, hence the inversion.
        const bool muted = anySolo ? !flagged : flagged;
        audio::mixer::SetResultingMuteState(c, *m_MixerMemory, static_cast<int>(g), muted);
    }
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->OnMixerChanged();
}

// Does nothing without a graph, and loses nothing by it: EnsureValidRuntime applies the bypass
// flags when it builds one.
void AudioMixer::UpdateBypass()
{
    if (m_MixerConstant != nullptr && m_MixerMemory != nullptr)
        audio::mixer::UpdateBypass(*m_MixerConstant, *m_MixerMemory);
}

void RegisterClass_AudioMixer()
{
    RegisterInitializeClassCallback(AudioMixer::kClassID, AudioMixer::RegisterClass, nullptr, nullptr, nullptr);
}
