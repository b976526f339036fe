// The DSP graph: units and their connections, channel groups with their head
// units, and the shape the system builds at init (the output unit pulling the
// master group's head and the global reverb unit).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "External/FMOD/FMODKitInternal.h"

using namespace FMODKit;

namespace
{
// Drops each entry equal to value and keeps the order of the rest, so the indices that getInput
// and getOutput take still follow the order of connecting. The connection itself is not freed;
// Disconnect does that.
void EraseValue(Vector<ConnectionImpl*>& list, ConnectionImpl* value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Copies with truncation and always ends the text with a zero: "Group head" into 5 bytes gives
// "Grou". A null out or a length of zero or less does nothing, which lets callers pass optional
// buffers straight through. The name must not be null.
void CopyName(char* out, int outLength, const char* name)
{
    if (!out || outLength <= 0)
        return;
    std::snprintf(out, static_cast<size_t>(outLength), "%s", name);
}
} // namespace

UnitImpl::UnitImpl(SystemImpl* system, UnitKind kind)
    : m_System(system), m_Kind(kind), m_In(kFMODMemoryDSPBuffer), m_Out(kFMODMemoryDSPBuffer)
{
    // The static_cast comes first so that the pointer is that of the FMOD::DSP base; only then is
    // it turned into the C handle. A callback that gets m_State can reach its unit through this.
    m_State.instance = reinterpret_cast<FMOD_DSP*>(static_cast<FMOD::DSP*>(this));
    switch (kind)
    {
    case UnitKind::Head:
        CopyName(m_Name, sizeof(m_Name), "Group head");
        break;
    case UnitKind::Output:
        CopyName(m_Name, sizeof(m_Name), "Kit output");
        break;
    case UnitKind::Reverb:
        CopyName(m_Name, sizeof(m_Name), "SFX Reverb");
        break;
    // A user unit gets no name here.
    case UnitKind::User:
        break;
    }
}

UnitImpl::~UnitImpl() = default;

// Sizes both buffers for one block of interleaved-size storage: 1024 frames at 2 channels need
// 2048 samples in each. False means that at least one of them could not be resized.
bool UnitImpl::EnsureBuffers(unsigned frames, int channels)
{
    size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    return m_In.Resize(count) && m_Out.Resize(count);
}

GroupImpl::GroupImpl(SystemImpl* system, bool master) : m_System(system), m_IsMaster(master), m_ChannelMix(kFMODMemoryDSPBuffer)
{
    // The allocation may fail, and a constructor cannot report that, so BuildGraph tests m_Head of
    // the master group afterwards.
    m_Head = New<UnitImpl>(kFMODMemoryObject, system, UnitKind::Head);
    // With no units added, the head is also the feed, the place where channels and child groups
    // enter. Two pointers describe this and must change together: m_Feed of the group and
    // m_FeedGroup of the unit it names.
    m_Feed = m_Head;
    if (m_Head)
        m_Head->m_FeedGroup = this;
    if (master)
        CopyName(m_Name, sizeof(m_Name), "FMOD master group");
}

// Frees only what the group owns. Units added with addDSP are not freed, so they have to be out of
// the chain before this runs, as DestroyGroup and TearDownGraph see to.
GroupImpl::~GroupImpl()
{
    Delete(m_Head);
    Delete(m_History);
}

// Makes one connection and enters it in the lists of both ends. It tests neither for cycles nor
// for an existing connection between the two, so a caller that cannot rule out a cycle asks Feeds
// first. On null both lists are unchanged.
ConnectionImpl* SystemImpl::Connect(UnitImpl* input, UnitImpl* output)
{
    ConnectionImpl* connection = New<ConnectionImpl>(kFMODMemoryObject);
    if (!connection)
        return nullptr;
    connection->m_Input = input;
    connection->m_Output = output;
    input->m_Outputs.push_back(connection);
    output->m_Inputs.push_back(connection);
    return connection;
}

void SystemImpl::Disconnect(ConnectionImpl* connection)
{
    // Both ends must forget the connection before it is freed, as each list holds the bare
    // pointer.
    EraseValue(connection->m_Input->m_Outputs, connection);
    EraseValue(connection->m_Output->m_Inputs, connection);
    // A link between groups is also known to the child group. Without this its m_ParentLink would
    // point at freed memory, and the next DetachGroup would use it.
    if (connection->m_ChildGroup)
        connection->m_ChildGroup->m_ParentLink = nullptr;
    Delete(connection);
}

// Whether from's output reaches to (from feeds to, directly or through other units).
bool SystemImpl::Feeds(UnitImpl* from, UnitImpl* to) const
{
    // A unit counts as reaching itself, which is how addInput also refuses to connect a unit to
    // itself.
    if (from == to)
        return true;
    // Searches depth first along the outputs and keeps no record of visited units. It ends only
    // because the graph has no cycles, so each change to the graph must keep it that way.
    for (ConnectionImpl* connection : from->m_Outputs)
        if (Feeds(connection->m_Output, to))
            return true;
    return false;
}

void SystemImpl::DisconnectAll(UnitImpl* unit, bool inputs, bool outputs)
{
    // Disconnect shortens the very list being emptied, so the loop takes the last entry again and
    // again instead of iterating.
    while (inputs && !unit->m_Inputs.empty())
        Disconnect(unit->m_Inputs.back());
    while (outputs && !unit->m_Outputs.empty())
        Disconnect(unit->m_Outputs.back());
}

// Takes a unit out of the graph: what fed it feeds what it fed (or, for the
// bottom of a group's chain without an output, the group's head), and a group
// whose channels it mixed has them mixed there instead.
void SystemImpl::RemoveUnit(UnitImpl* unit)
{
    // Read before anything moves, since the steps below overwrite both the feed pointers and the
    // connection lists.
    GroupImpl* fed = unit->m_FeedGroup;
    // The first output counts as the main way out; further ones are served by extra connections
    // below.
    UnitImpl* next = unit->m_Outputs.empty() ? nullptr : unit->m_Outputs.front()->m_Output;
    // Stays null for a unit that has no output and feeds no group. Its inputs then have nowhere to
    // go and are cut at the end.
    UnitImpl* target = next ? next : (fed ? fed->m_Head : nullptr);
    if (target && target != unit)
    {
        // The inputs move as they are (a child group's link stays its link)
        // and are repeated for any further output.
        Vector<ConnectionImpl*> inputs;
        // Emptying the unit's own list here keeps the DisconnectAll at the end from cutting the
        // connections that have just been moved.
        inputs.swap(unit->m_Inputs);
        for (ConnectionImpl* connection : inputs)
        {
            // Starts at 1 because output 0 gets the moved connection itself. If A feeds this unit
            // at mix 0.5 and the unit feeds X and Y, A's connection is pointed at X and a new one
            // from A to Y gets mix 0.5. The Feeds test keeps an extra connection from closing a
            // cycle.
            for (size_t i = 1; i < unit->m_Outputs.size(); ++i)
                if (!Feeds(unit->m_Outputs[i]->m_Output, connection->m_Input))
                    if (ConnectionImpl* extra = Connect(connection->m_Input, unit->m_Outputs[i]->m_Output))
                        extra->m_Mix = connection->m_Mix;
            // Only the output end changes. The input unit already has this same connection in its
            // m_Outputs, so that list needs no update.
            connection->m_Output = target;
            target->m_Inputs.push_back(connection);
        }
    }
    if (fed)
    {
        // The target takes over as feed unless it is already the feed of a different group, since
        // a unit has room for one m_FeedGroup only; in that case the group's own head does. In a
        // chain A, B, head, removing A makes B the feed, and removing B after that makes it the
        // head.
        UnitImpl* feed = target && target != unit && (!target->m_FeedGroup || target->m_FeedGroup == fed) ? target : fed->m_Head;
        unit->m_FeedGroup = nullptr;
        fed->m_Feed = feed;
        feed->m_FeedGroup = fed;
    }
    // Cuts what is left: the old outputs, and the inputs too if there was no target.
    DisconnectAll(unit, true, true);
}

void SystemImpl::AttachGroup(GroupImpl* parent, GroupImpl* child)
{
    // Leaving the old parent first means a group never sits in two m_Children lists and never has
    // two parent links, even when it is attached again to the same parent.
    DetachGroup(child);
    child->m_Parent = parent;
    parent->m_Children.push_back(child);
    // The link goes to the parent's feed, not its head, so the child's sound passes through the
    // units added to the parent as well.
    if (ConnectionImpl* link = Connect(child->m_Head, parent->m_Feed))
    {
        // Both directions are recorded: the child finds its link for DetachGroup, and the link
        // finds the child so that Disconnect can clear m_ParentLink.
        link->m_ChildGroup = child;
        child->m_ParentLink = link;
    }
}

void SystemImpl::DetachGroup(GroupImpl* child)
{
    // Disconnect also sets m_ParentLink to null through the link's m_ChildGroup. A group without a
    // parent passes through here with no effect.
    if (child->m_ParentLink)
        Disconnect(child->m_ParentLink);
    if (GroupImpl* parent = child->m_Parent)
    {
        Vector<GroupImpl*>& siblings = parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    }
    child->m_Parent = nullptr;
}

// Releases a group of the caller's own: its channels and child groups go to
// the master group (while there is one), the units added to it leave the graph.
void SystemImpl::DestroyGroup(GroupImpl* group)
{
    // Both branches take the child out of m_Children, which is what brings the loop to its end.
    while (!group->m_Children.empty())
    {
        GroupImpl* child = group->m_Children.back();
        if (m_Master)
            AttachGroup(m_Master, child);
        else
            DetachGroup(child);
    }
    for (ChannelImpl* channel : group->m_Channels)
    {
        // Channels keep playing and only change group. With no master they are left with a null
        // m_Group.
        channel->m_Group = m_Master;
        if (m_Master)
            m_Master->m_Channels.push_back(channel);
    }
    group->m_Channels.clear();
    // Cuts the link to the parent while the chain is still whole.
    DetachGroup(group);
    // The units between the head and the feed belong to the caller.
    while (group->m_Feed != group->m_Head)
        RemoveUnit(group->m_Feed);
    // By now m_Feed is back at the head: with units A and B below it, the removals moved it from A
    // to B and then to the head. Remaining connections are cut so that no other unit keeps a
    // pointer to one that ends at the freed head.
    DisconnectAll(group->m_Head, true, true);
    m_Groups.erase(std::remove(m_Groups.begin(), m_Groups.end(), group), m_Groups.end());
    Delete(group);
}

// Ends the channels that play the given sound or the given unit; a null argument matches nothing.
// The channels are only marked, not taken out of m_Live, so the loop can run over that list
// undisturbed.
void SystemImpl::StopChannelsOf(SoundImpl* sound, UnitImpl* unit)
{
    for (ChannelImpl* channel : m_Live)
    {
        if ((sound && channel->m_Sound == sound) || (unit && channel->m_SourceUnit == unit))
        {
            channel->m_Ended = true;
            // The pull is freed only when the sound is what goes away.
            if (sound && channel->m_Sound == sound)
            {
                Delete(channel->m_Pull);
                channel->m_Pull = nullptr;
            }
            channel->m_Sound = nullptr;
            if (unit && channel->m_SourceUnit == unit)
            {
                channel->m_SourceUnit = nullptr;
                // Counts down once for each channel that lets go of the unit, and the null pointer
                // set before keeps the same channel from being counted twice.
                --unit->m_PlayingChannels;
            }
        }
    }
}

// Releases a unit of the caller's own: out of the graph, its channels end,
// its release callback runs, and it is freed.
void SystemImpl::DestroyUnit(UnitImpl* unit)
{
    // Order matters: channels drop their pointers to the unit, then the graph does, and only then
    // does the release callback run, while m_State and the unit are still there to be used.
    StopChannelsOf(nullptr, unit);
    RemoveUnit(unit);
    m_Units.erase(std::remove(m_Units.begin(), m_Units.end(), unit), m_Units.end());
    if (unit->m_Description.release)
        unit->m_Description.release(&unit->m_State);
    // Uses the pointer as FMOD::DSP, the same form under which LogCall is given the unit, and must
    // come before the memory is freed.
    ClearCallLog(static_cast<FMOD::DSP*>(unit));
    Delete(unit);
}

void SystemImpl::FinishPendingReleases()
{
    // Each entry is popped before it is destroyed, so the queue never holds a freed pointer. The
    // queue is read afresh on every turn, so a unit queued while another is being destroyed is
    // handled too.
    while (!m_PendingUnitReleases.empty())
    {
        UnitImpl* unit = m_PendingUnitReleases.back();
        m_PendingUnitReleases.pop_back();
        DestroyUnit(unit);
    }
    while (!m_PendingGroupReleases.empty())
    {
        GroupImpl* group = m_PendingGroupReleases.back();
        m_PendingGroupReleases.pop_back();
        DestroyGroup(group);
    }
}

// Makes the kit's own units, sizes all buffers for the current block length and channel count, and
// connects the fixed part of the graph. On false the members keep whatever was made up to that
// point.
bool SystemImpl::BuildGraph()
{
    unsigned frames = BlockLength();
    int channels = OutputChannels();
    // Samples in one block over all channels, for example 1024 frames times 2 channels, 2048.
    size_t block = static_cast<size_t>(frames) * channels;
    m_OutputUnit = New<UnitImpl>(kFMODMemoryObject, this, UnitKind::Output);
    m_ReverbUnit = New<UnitImpl>(kFMODMemoryObject, this, UnitKind::Reverb);
    m_Master = New<GroupImpl>(kFMODMemoryObject, this, true);
    m_GlobalReverb = CreateReverbModel();
    // Tests all the allocations at once, before the first of them is used. The master's head is
    // tested separately because it is allocated inside the group's constructor.
    if (!m_OutputUnit || !m_ReverbUnit || !m_Master || !m_Master->m_Head || !m_GlobalReverb)
        return false;
    // Buffers come in two sizes: m_SourceScratch has room for kMaxChannels in each frame, while
    // the others follow the output's channel count.
    if (!m_OutputUnit->EnsureBuffers(frames, channels) || !m_ReverbUnit->EnsureBuffers(frames, channels) ||
        !m_Master->m_Head->EnsureBuffers(frames, channels) || !m_Master->m_ChannelMix.Resize(block) || !m_ReverbSends.Resize(block) ||
        !m_SourceScratch.Resize(static_cast<size_t>(frames) * kMaxChannels) || !m_ChannelScratch.Resize(block))
        return false;
    m_Master->m_History = New<History>(kFMODMemoryDSPBuffer);
    if (!m_Master->m_History || !m_Master->m_History->Init(channels))
        return false;
    // The order sets the indices: input 0 of the output unit is the master group's head and input
    // 1 is the reverb unit.
    if (!Connect(m_Master->m_Head, m_OutputUnit) || !Connect(m_ReverbUnit, m_OutputUnit))
        return false;
    // Groups and units of the caller's own that outlived a close mix at the new format.
    for (UnitImpl* unit : m_Units)
        if (!unit->EnsureBuffers(frames, channels))
            return false;
    for (GroupImpl* group : m_Groups)
    {
        if (!group->m_Head->EnsureBuffers(frames, channels) || !group->m_ChannelMix.Resize(block))
            return false;
        // A history kept from before may have been set up for another channel count, so it is
        // dropped and not resized.
        Delete(group->m_History);
        group->m_History = nullptr;
    }
    // Twice the virtual voice limit, so a limit of 100 gives room for 200 entries before either
    // list has to allocate again.
    m_Live.reserve(static_cast<size_t>(m_MaxVirtual) * 2);
    m_VoiceOrder.reserve(static_cast<size_t>(m_MaxVirtual) * 2);
    return true;
}

// What close takes down: every channel, the master group and the kit's own
// units. Groups and units of the caller's own stay, unhooked from them.
void SystemImpl::TearDownGraph()
{
    // m_ChannelObjects is the list through which channels are freed. The other lists hold pointers
    // to the same objects and are cleared with it, so none is left dangling.
    for (ChannelImpl* channel : m_ChannelObjects)
        Delete(channel);
    m_ChannelObjects.clear();
    m_FreeChannels.clear();
    m_Live.clear();
    m_VoiceOrder.clear();
    for (GroupImpl* group : m_Groups)
    {
        group->m_Channels.clear();
        // Only groups directly below the master are detached; groups nested in a caller's group
        // keep their parent. The second test matters when there is no master, because a group
        // without a parent would otherwise match null.
        if (group->m_Parent == m_Master && m_Master)
            DetachGroup(group);
    }
    if (m_Master)
    {
        // Takes the caller's units out of the master's chain without freeing them; each removal
        // hands m_Feed on until it is the head again.
        while (m_Master->m_Feed != m_Master->m_Head)
            RemoveUnit(m_Master->m_Feed);
        DisconnectAll(m_Master->m_Head, true, true);
        m_Master->m_Channels.clear();
        m_Master->m_Children.clear();
    }
    // Must come before the units are freed. A caller's unit may be connected to one of these, and
    // its lists would otherwise keep a connection with a dead end.
    for (UnitImpl* unit : {m_OutputUnit, m_ReverbUnit})
        if (unit)
            DisconnectAll(unit, true, true);
    Delete(m_Master);
    Delete(m_OutputUnit);
    Delete(m_ReverbUnit);
    DestroyReverbModel(m_GlobalReverb);
    // The null pointers tell later code that no graph is up; DestroyGroup, for one, then detaches
    // child groups instead of moving them to the master.
    m_GlobalReverb = nullptr;
    m_Master = nullptr;
    m_OutputUnit = nullptr;
    m_ReverbUnit = nullptr;
    // Comes last so that groups destroyed here find m_Master null and do not hand their children
    // to a group that has been freed.
    FinishPendingReleases();
}

// ---- FMOD::DSP ----

FMOD_RESULT FMOD::DSP::release()
{
    UnitImpl* unit = Impl(this);
    SystemImpl* system = unit->m_System;
    Mutex::AutoLock lock(system->m_Lock);
    // The head, output and reverb units are owned by the kit and cannot be released through this
    // call.
    if (unit->m_Kind != UnitKind::User)
        return kFMODInvalidParameter;
    // A repeated call while the first one waits succeeds without queuing the unit again, which
    // would destroy it twice.
    if (unit->m_ReleasePending)
        return FMOD_OK;
    // From inside a callback of the mixer the unit goes once the block is
    // done; it is not processed again meanwhile.
    if (system->OnMixerThread())
    {
        unit->m_ReleasePending = true;
        system->m_PendingUnitReleases.push_back(unit);
        return FMOD_OK;
    }
    system->DestroyUnit(unit);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::setParameter(int index, float value)
{
    UnitImpl* unit = Impl(this);
    // Logged before the checks, so refused calls appear as well. Nine significant digits are
    // enough to give back the exact float.
    LogCall(this, "setParameter", "%d %.9g", index, static_cast<double>(value));
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    // NaN has to be refused here because std::clamp would let it through: both of its comparisons
    // are false for NaN.
    if (index < 0 || index >= static_cast<int>(unit->m_Values.size()) || !IsFinite(value))
        return kFMODInvalidParameter;
    const FMOD_DSP_PARAMETER_DESCRIPTION& parameter = unit->m_Parameters[static_cast<size_t>(index)];
    // Values outside the range are pulled in, not refused: with a range of 0 to 1, 1.5 is stored
    // as 1.
    value = std::clamp(value, parameter.min, parameter.max);
    unit->m_Values[static_cast<size_t>(index)] = value;
    // The value is stored before the callback runs and stays stored even if the callback returns
    // an error. The callback runs with the system's lock held.
    if (unit->m_Description.setparameter)
        return unit->m_Description.setparameter(&unit->m_State, index, value);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getParameter(int index, float* value, char* valuestr, int valuestrlen)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    // The length matters only when there is a text buffer; a null valuestr goes with any length.
    if (index < 0 || index >= static_cast<int>(unit->m_Values.size()) || (valuestr && valuestrlen <= 0))
        return kFMODInvalidParameter;
    float current = unit->m_Values[static_cast<size_t>(index)];
    char text[kFMODParameterValueTextLength] = {};
    // Default text with two decimals, such as "0.50" for 0.5. A getparameter callback may replace
    // both this and the number.
    std::snprintf(text, sizeof(text), "%.2f", current);
    if (unit->m_Description.getparameter)
    {
        FMOD_RESULT result = unit->m_Description.getparameter(&unit->m_State, index, &current, text);
        // On an error the caller's value and text are left untouched.
        if (result != FMOD_OK)
            return result;
        // A callback may fill the whole buffer, so the end is set by force before the text is
        // copied.
        text[sizeof(text) - 1] = '\0';
    }
    if (value)
        *value = current;
    CopyName(valuestr, valuestrlen, text);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getNumParameters(int* numparams)
{
    UnitImpl* unit = Impl(this);
    if (!numparams)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    *numparams = static_cast<int>(unit->m_Parameters.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getParameterInfo(int index, char* name, char* label, char* description, int descriptionlen, float* min, float* max)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    if (index < 0 || index >= static_cast<int>(unit->m_Parameters.size()) || (description && descriptionlen <= 0))
        return kFMODInvalidParameter;
    const FMOD_DSP_PARAMETER_DESCRIPTION& parameter = unit->m_Parameters[static_cast<size_t>(index)];
    // Neither name nor label comes with a length, so a caller that passes them must provide
    // kFMODParameterNameLength bytes for each.
    CopyName(name, kFMODParameterNameLength, parameter.name);
    CopyName(label, kFMODParameterNameLength, parameter.label);
    // A parameter may have no description. Formatting a null pointer with "%s" is undefined, so an
    // empty text takes its place.
    CopyName(description, descriptionlen, parameter.description ? parameter.description : "");
    if (min)
        *min = parameter.min;
    if (max)
        *max = parameter.max;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::setBypass(bool bypass)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    unit->m_Bypass = bypass;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getBypass(bool* bypass)
{
    UnitImpl* unit = Impl(this);
    if (!bypass)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    *bypass = unit->m_Bypass;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::setActive(bool active)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    unit->m_Active = active;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getActive(bool* active)
{
    UnitImpl* unit = Impl(this);
    if (!active)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    *active = unit->m_Active;
    return FMOD_OK;
}

// Takes the unit out of the graph but keeps it alive, so it can be added again with addDSP. Unlike
// release, a call from the mixer thread is refused and not put off.
FMOD_RESULT FMOD::DSP::remove()
{
    UnitImpl* unit = Impl(this);
    SystemImpl* system = unit->m_System;
    Mutex::AutoLock lock(system->m_Lock);
    // A group's head and the output stay where they are.
    if (unit->m_Kind == UnitKind::Head || unit->m_Kind == UnitKind::Output || system->OnMixerThread())
        return kFMODInvalidParameter;
    system->RemoveUnit(unit);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::reset()
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    // A unit without a reset callback has nothing to do and reports success.
    if (unit->m_Description.reset)
        return unit->m_Description.reset(&unit->m_State);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getNumInputs(int* numinputs)
{
    UnitImpl* unit = Impl(this);
    if (!numinputs)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    *numinputs = static_cast<int>(unit->m_Inputs.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getNumOutputs(int* numoutputs)
{
    UnitImpl* unit = Impl(this);
    if (!numoutputs)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    *numoutputs = static_cast<int>(unit->m_Outputs.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getInput(int index, FMOD::DSP** input, FMOD::DSPConnection** inputconnection)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    // Cleared before the range check, so a refused index leaves null pointers and not stale ones.
    if (input)
        *input = nullptr;
    if (inputconnection)
        *inputconnection = nullptr;
    if (index < 0 || index >= static_cast<int>(unit->m_Inputs.size()))
        return kFMODInvalidParameter;
    ConnectionImpl* connection = unit->m_Inputs[static_cast<size_t>(index)];
    if (input)
        *input = connection->m_Input;
    if (inputconnection)
        *inputconnection = connection;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getOutput(int index, FMOD::DSP** output, FMOD::DSPConnection** outputconnection)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    if (output)
        *output = nullptr;
    if (outputconnection)
        *outputconnection = nullptr;
    // Index 0 is the output that RemoveUnit treats as the main way out.
    if (index < 0 || index >= static_cast<int>(unit->m_Outputs.size()))
        return kFMODInvalidParameter;
    ConnectionImpl* connection = unit->m_Outputs[static_cast<size_t>(index)];
    if (output)
        *output = connection->m_Output;
    if (outputconnection)
        *outputconnection = connection;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::addInput(FMOD::DSP* target, FMOD::DSPConnection** connection)
{
    UnitImpl* unit = Impl(this);
    SystemImpl* system = unit->m_System;
    if (connection)
        *connection = nullptr;
    // The null test must stand first, as Impl(target) is used right after it.
    if (!target || Impl(target)->m_System != system)
        return kFMODInvalidParameter;
    UnitImpl* input = Impl(target);
    Mutex::AutoLock lock(system->m_Lock);
    // The graph stays free of cycles; the output unit feeds nothing.
    if (system->OnMixerThread() || input->m_Kind == UnitKind::Output || system->Feeds(unit, input))
        return kFMODInvalidParameter;
    ConnectionImpl* made = system->Connect(input, unit);
    if (!made)
        return kFMODOutOfMemory;
    if (connection)
        *connection = made;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::disconnectAll(bool inputs, bool outputs)
{
    UnitImpl* unit = Impl(this);
    SystemImpl* system = unit->m_System;
    Mutex::AutoLock lock(system->m_Lock);
    // Refused inside a mixer callback, as are the other calls that rewire the graph, so the lists
    // do not change in the middle of a block.
    if (system->OnMixerThread())
        return kFMODInvalidParameter;
    system->DisconnectAll(unit, inputs, outputs);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getInfo(char* name, int namelength, unsigned int* version, int* channels, int* numparameters, int* numinputs)
{
    UnitImpl* unit = Impl(this);
    if (name && namelength <= 0)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    CopyName(name, namelength, unit->m_Name);
    if (version)
        *version = 0;
    // Every unit mixes at the output's channel count.
    if (channels)
        *channels = unit->m_System->OutputChannels();
    if (numparameters)
        *numparameters = static_cast<int>(unit->m_Parameters.size());
    if (numinputs)
        *numinputs = static_cast<int>(unit->m_Inputs.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::setUserData(void* userdata)
{
    UnitImpl* unit = Impl(this);
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    unit->m_UserData = userdata;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getUserData(void** userdata)
{
    UnitImpl* unit = Impl(this);
    if (!userdata)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    *userdata = unit->m_UserData;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getSystemObject(FMOD::System** system)
{
    if (!system)
        return kFMODInvalidParameter;
    *system = Impl(this)->m_System;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getCPUUsage(float* usage)
{
    UnitImpl* unit = Impl(this);
    if (!usage)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(unit->m_System->m_Lock);
    // Asking for the usage is what switches measuring on. The first call therefore returns
    // whatever m_CPU holds at that moment, and nothing here switches measuring off again.
    unit->m_System->m_MeasureUnits = true;
    *usage = unit->m_CPU;
    return FMOD_OK;
}

// ---- FMOD::DSPConnection ----

FMOD_RESULT FMOD::DSPConnection::setMix(float volume)
{
    ConnectionImpl* connection = Impl(this);
    if (!IsFinite(volume))
        return kFMODInvalidParameter;
    // The lock is reached through the input unit; a connection has both ends for as long as it
    // exists.
    Mutex::AutoLock lock(connection->m_Input->m_System->m_Lock);
    // Negative volumes become 0, while values above 1 are kept as gain: -0.5 gives 0 and 1.5 stays
    // 1.5.
    connection->m_Mix = std::max(0.0f, volume);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSPConnection::getMix(float* volume)
{
    ConnectionImpl* connection = Impl(this);
    if (!volume)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(connection->m_Input->m_System->m_Lock);
    *volume = connection->m_Mix;
    return FMOD_OK;
}

// ---- FMOD::ChannelGroup ----

FMOD_RESULT FMOD::ChannelGroup::release()
{
    GroupImpl* group = Impl(this);
    SystemImpl* system = group->m_System;
    Mutex::AutoLock lock(system->m_Lock);
    if (group->m_IsMaster)
        return kFMODInvalidParameter;
    // Keeps a group from entering the queue twice, as DSP::release does for units.
    if (group->m_ReleasePending)
        return FMOD_OK;
    if (system->OnMixerThread())
    {
        group->m_ReleasePending = true;
        system->m_PendingGroupReleases.push_back(group);
        return FMOD_OK;
    }
    system->DestroyGroup(group);
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::addGroup(FMOD::ChannelGroup* child)
{
    GroupImpl* group = Impl(this);
    SystemImpl* system = group->m_System;
    if (!child || Impl(child)->m_System != system)
        return kFMODInvalidParameter;
    GroupImpl* added = Impl(child);
    Mutex::AutoLock lock(system->m_Lock);
    // The master has no parent, and the mixer thread may not rewire groups.
    if (added->m_IsMaster || system->OnMixerThread())
        return kFMODInvalidParameter;
    // No cycle: the child may not be this group or one of its parents.
    for (GroupImpl* up = group; up; up = up->m_Parent)
        if (up == added)
            return kFMODInvalidParameter;
    // AttachGroup leaves the old parent first, so a group can be moved with this one call.
    system->AttachGroup(group, added);
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getParentGroup(FMOD::ChannelGroup** parent)
{
    GroupImpl* group = Impl(this);
    if (!parent)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(group->m_System->m_Lock);
    *parent = group->m_Parent;
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::addDSP(FMOD::DSP* dsp, FMOD::DSPConnection** connection)
{
    LogCall(dsp, "addDSP", "%p", static_cast<void*>(this));
    GroupImpl* group = Impl(this);
    SystemImpl* system = group->m_System;
    if (connection)
        *connection = nullptr;
    // Only the caller's own units can be added; a group's head or the kit's output and reverb are
    // refused.
    if (!dsp || Impl(dsp)->m_System != system || Impl(dsp)->m_Kind != UnitKind::User)
        return kFMODInvalidParameter;
    UnitImpl* unit = Impl(dsp);
    Mutex::AutoLock lock(system->m_Lock);
    if (system->OnMixerThread())
        return kFMODInvalidParameter;
    // A unit that already sits in this or another group is taken out first, so adding it again
    // moves it. It then has no connections left, and putting it below the head cannot close a
    // cycle.
    system->RemoveUnit(unit);
    // The unit goes just below the head: it takes over what fed the head, so
    // units added later process after those added before.
    UnitImpl* head = group->m_Head;
    Vector<ConnectionImpl*> inputs;
    // Adding A and then B gives A, B, head: B takes the connection from A that used to end at the
    // head.
    inputs.swap(head->m_Inputs);
    for (ConnectionImpl* moved : inputs)
    {
        moved->m_Output = unit;
        unit->m_Inputs.push_back(moved);
    }
    // True only for the first unit of a group. Later ones go above the existing feed, so channels
    // and child groups still enter at the first unit. The head gives up its m_FeedGroup because
    // only the feed may carry one.
    if (group->m_Feed == head)
    {
        head->m_FeedGroup = nullptr;
        group->m_Feed = unit;
        unit->m_FeedGroup = group;
    }
    ConnectionImpl* made = system->Connect(unit, head);
    if (!made)
        return kFMODOutOfMemory;
    if (connection)
        *connection = made;
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getDSPHead(FMOD::DSP** dsp)
{
    GroupImpl* group = Impl(this);
    if (!dsp)
        return kFMODInvalidParameter;
    *dsp = group->m_Head;
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::setVolume(float volume)
{
    GroupImpl* group = Impl(this);
    if (!IsFinite(volume))
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(group->m_System->m_Lock);
    // There is no upper limit, so a group can amplify; negative values become 0.
    group->m_Volume = std::max(0.0f, volume);
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getVolume(float* volume)
{
    GroupImpl* group = Impl(this);
    if (!volume)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(group->m_System->m_Lock);
    *volume = group->m_Volume;
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::setPitch(float pitch)
{
    GroupImpl* group = Impl(this);
    if (!IsFinite(pitch))
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(group->m_System->m_Lock);
    // A pitch of 0 is accepted, and negative values become 0.
    group->m_Pitch = std::max(0.0f, pitch);
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getPitch(float* pitch)
{
    GroupImpl* group = Impl(this);
    if (!pitch)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(group->m_System->m_Lock);
    *pitch = group->m_Pitch;
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::setAudibilityFactor(float factor)
{
    GroupImpl* group = Impl(this);
    if (!IsFinite(factor))
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(group->m_System->m_Lock);
    group->m_AudibilityFactor = std::max(0.0f, factor);
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::setMute(bool mute)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock lock(group->m_System->m_Lock);
    group->m_Mute = mute;
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getMute(bool* mute)
{
    GroupImpl* group = Impl(this);
    if (!mute)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(group->m_System->m_Lock);
    *mute = group->m_Mute;
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getPaused(bool* paused)
{
    // Groups do not pause in this kit; their channels do.
    if (!paused)
        return kFMODInvalidParameter;
    *paused = false;
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getName(char* name, int namelen)
{
    GroupImpl* group = Impl(this);
    // The name is the only result here, so a null buffer is an error, unlike in DSP::getInfo where
    // it is optional.
    if (!name || namelen <= 0)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(group->m_System->m_Lock);
    CopyName(name, namelen, group->m_Name);
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getNumChannels(int* numchannels)
{
    GroupImpl* group = Impl(this);
    if (!numchannels)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(group->m_System->m_Lock);
    *numchannels = static_cast<int>(group->m_Channels.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getChannel(int index, FMOD::Channel** channel)
{
    GroupImpl* group = Impl(this);
    if (!channel)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(group->m_System->m_Lock);
    *channel = nullptr;
    if (index < 0 || index >= static_cast<int>(group->m_Channels.size()))
        return kFMODInvalidParameter;
    *channel = ChannelHandle(group->m_Channels[static_cast<size_t>(index)]);
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getNumGroups(int* numgroups)
{
    GroupImpl* group = Impl(this);
    if (!numgroups)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(group->m_System->m_Lock);
    *numgroups = static_cast<int>(group->m_Children.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getGroup(int index, FMOD::ChannelGroup** child)
{
    GroupImpl* group = Impl(this);
    if (!child)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(group->m_System->m_Lock);
    *child = nullptr;
    if (index < 0 || index >= static_cast<int>(group->m_Children.size()))
        return kFMODInvalidParameter;
    *child = group->m_Children[static_cast<size_t>(index)];
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getWaveData(float* wavearray, int numvalues, int channeloffset)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock lock(group->m_System->m_Lock);
    // The lock is held for the whole read, so the history cannot be freed by a close or a new init
    // halfway through.
    return ReadWaveData(group->m_History, group->m_System->OutputChannels(), wavearray, numvalues, channeloffset);
}

FMOD_RESULT FMOD::ChannelGroup::getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype)
{
    GroupImpl* group = Impl(this);
    Mutex::AutoLock lock(group->m_System->m_Lock);
    return ReadSpectrum(group->m_History, group->m_System->OutputChannels(), spectrumarray, numvalues, channeloffset, windowtype);
}
