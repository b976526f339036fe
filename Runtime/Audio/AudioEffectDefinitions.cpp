#include "Runtime/Audio/AudioEffectDefinitions.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioMasterDSP.h"
#include "Runtime/PluginInterface/Plugins.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// More parameters than the kit takes on one unit make a definition unusable.
constexpr uint32_t kMaxEffectParameters = 1024;

char* CopyText(const char* text)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    char* copy = static_cast<char*>(ORVIK_MALLOC(kMemAudio, length + 1));
    if (length > 0)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// At most size - 1 characters, always terminated; the rest zero.
void CopyName(char* to, const char* from, size_t size)
{
    std::memset(to, 0, size);
    size_t length = 0;
    while (length + 1 < size && from[length] != '\0')
        ++length;
    std::memcpy(to, from, length);
}

AudioEffectInternalDescription* NewDescription()
{
    AudioEffectInternalDescription* description = ORVIK_NEW(AudioEffectInternalDescription, kMemAudio)();
    std::memset(&description->kit, 0, sizeof(description->kit));
    std::memset(&description->definition, 0, sizeof(description->definition));
    description->referenceCount = 0;
    description->kit.create = OrvikAudioEffect_InternalCreateCallback;
    description->kit.release = OrvikAudioEffect_InternalReleaseCallback;
    description->kit.reset = OrvikAudioEffect_InternalResetCallback;
    description->kit.read = OrvikAudioEffect_InternalReadCallback;
    description->kit.setposition = OrvikAudioEffect_InternalSetPositionCallback;
    description->kit.setparameter = OrvikAudioEffect_InternalSetFloatParameterCallback;
    description->kit.getparameter = OrvikAudioEffect_InternalGetFloatParameterCallback;
    return description;
}

void FreeDescription(AudioEffectInternalDescription* description)
{
    for (int i = 0; i < description->kit.numparameters; ++i)
        ORVIK_FREE(kMemAudio, const_cast<char*>(description->kit.parameters[i].description));
    ORVIK_FREE(kMemAudio, description->kit.parameters);
    ORVIK_FREE(kMemAudio, description->definition.paramdefs);
    ORVIK_DELETE(description, kMemAudio);
}

// The arrays of n parameters in both forms, the kit form zeroed.
void AllocateParameters(AudioEffectInternalDescription& description, uint32_t count)
{
    description.kit.numparameters = static_cast<int>(count);
    description.definition.numparameters = count;
    if (count == 0)
        return;
    description.kit.parameters =
        static_cast<FMOD_DSP_PARAMETER_DESCRIPTION*>(ORVIK_CALLOC(kMemAudio, count, sizeof(FMOD_DSP_PARAMETER_DESCRIPTION)));
    description.definition.paramdefs =
        static_cast<AudioEffectParameterDefinition*>(ORVIK_CALLOC(kMemAudio, count, sizeof(AudioEffectParameterDefinition)));
}

// A record a plug-in reports is checked before a byte of it is copied: the
// sizes it announces must cover the records we read, and its parameters must
// be there.
const char* RecordFault(const OrvikAudioEffectDefinition& record)
{
    if (record.structsize < sizeof(OrvikAudioEffectDefinition))
        return "its record is smaller than a definition";
    if (record.paramstructsize < sizeof(AudioEffectParameterDefinition))
        return "its parameter records are smaller than a parameter definition";
    if (record.numparameters > 0 && record.paramdefs == nullptr)
        return "it announces parameters without a parameter array";
    if (record.numparameters > kMaxEffectParameters)
        return "it announces too many parameters";
    return nullptr;
}

AudioEffectInstanceState* StateOf(FMOD_DSP_STATE* dspState)
{
    return dspState != nullptr ? static_cast<AudioEffectInstanceState*>(dspState->plugindata) : nullptr;
}

// The clock, the flags the main thread writes and the rate, as of this callback.
void RefreshState(OrvikAudioEffectState& state)
{
    const uint32_t copied = ORVIK_AUDIO_EFFECT_STATE_UPDATE_RUNNING | ORVIK_AUDIO_EFFECT_STATE_PLAYER_PAUSED;
    // The main thread sets other bits of the word (a mixer group's mute).
    std::atomic_ref<uint32_t> flags(state.flags);
    const uint32_t master = g_AudioMasterDSPInternal.flags.load(std::memory_order_relaxed) & copied;
    // Written only when they changed: most blocks find them as they were.
    uint32_t current = flags.load(std::memory_order_relaxed);
    while ((current & copied) != master && !flags.compare_exchange_weak(current, (current & ~copied) | master, std::memory_order_relaxed))
    {
    }
    state.currdsptick = g_AudioMasterDSPInternal.tick.load(std::memory_order_relaxed);
    state.samplerate = g_AudioMasterDSPInternal.sampleRate.load(std::memory_order_relaxed);
}

FMOD_RESULT PluginResult(int result)
{
    return result == 0 ? FMOD_OK : kFMODPluginFailure;
}

void Unlink(AudioEffectInstanceState* state)
{
    state->previous->next = state->next;
    state->next->previous = state->previous;
    state->previous = state;
    state->next = state;
}

// The state CreateDSP is making a unit for: the kit runs the create callback
// inside createDSP, on this thread, while it holds its lock, so the unit's
// user data cannot be asked for there.
thread_local AudioEffectInstanceState* t_CreatingState = nullptr;

// The process-wide list of plug-in definitions.
AudioEffectInternalDefinition** s_Definitions = nullptr;
int s_DefinitionCount = 0;
int s_DefinitionCapacity = 0;
// Plug-in records already reported as unusable, so that each is logged once.
const OrvikAudioEffectDefinition** s_RefusedRecords = nullptr;
int s_RefusedCount = 0;
int s_RefusedCapacity = 0;

void AppendDefinition(AudioEffectInternalDefinition* definition)
{
    if (s_DefinitionCount == s_DefinitionCapacity)
    {
        const int capacity = s_DefinitionCapacity == 0 ? 1024 : s_DefinitionCapacity * 2;
        s_Definitions = static_cast<AudioEffectInternalDefinition**>(
            ORVIK_REALLOC(kMemAudio, s_Definitions, sizeof(AudioEffectInternalDefinition*) * static_cast<size_t>(capacity)));
        s_DefinitionCapacity = capacity;
    }
    s_Definitions[s_DefinitionCount++] = definition;
}

bool ReportRefusedOnce(const OrvikAudioEffectDefinition* record)
{
    for (int i = 0; i < s_RefusedCount; ++i)
    {
        if (s_RefusedRecords[i] == record)
            return false;
    }
    if (s_RefusedCount == s_RefusedCapacity)
    {
        s_RefusedCapacity = s_RefusedCapacity == 0 ? 16 : s_RefusedCapacity * 2;
        s_RefusedRecords = static_cast<const OrvikAudioEffectDefinition**>(
            ORVIK_REALLOC(kMemAudio, s_RefusedRecords, sizeof(OrvikAudioEffectDefinition*) * static_cast<size_t>(s_RefusedCapacity)));
    }
    s_RefusedRecords[s_RefusedCount++] = record;
    return true;
}
} // namespace

// ---- the counting reference

AudioEffectInternalDescriptionPtr::AudioEffectInternalDescriptionPtr(AudioEffectInternalDescription* description)
    : m_Description(description)
{
    if (m_Description != nullptr)
        ++m_Description->referenceCount;
}

AudioEffectInternalDescriptionPtr::AudioEffectInternalDescriptionPtr(const AudioEffectInternalDescriptionPtr& other)
    : AudioEffectInternalDescriptionPtr(other.m_Description)
{
}

AudioEffectInternalDescriptionPtr& AudioEffectInternalDescriptionPtr::operator=(const AudioEffectInternalDescriptionPtr& other)
{
    AudioEffectInternalDescription* taken = other.m_Description;
    if (taken != nullptr)
        ++taken->referenceCount;
    Reset();
    m_Description = taken;
    return *this;
}

AudioEffectInternalDescriptionPtr::~AudioEffectInternalDescriptionPtr()
{
    Reset();
}

void AudioEffectInternalDescriptionPtr::Reset()
{
    AudioEffectInternalDescription* dropped = m_Description;
    m_Description = nullptr;
    if (dropped != nullptr && --dropped->referenceCount == 0)
        FreeDescription(dropped);
}

// ---- definitions

AudioEffectInternalDefinition::AudioEffectInternalDefinition(const OrvikAudioEffectDefinition* record, bool trackInstances)
{
    AudioEffectInternalDescription* description = NewDescription();
    m_Description = AudioEffectInternalDescriptionPtr(description);
    if (trackInstances)
    {
        m_InstanceRing = ORVIK_NEW(AudioEffectInstanceState, kMemAudio)();
        std::memset(&m_InstanceRing->visible, 0, sizeof(m_InstanceRing->visible));
        m_InstanceRing->previous = m_InstanceRing->next = m_InstanceRing;
        m_InstanceRing->dsp = nullptr;
    }
    if (record == nullptr || RecordFault(*record) != nullptr)
    {
        m_Failed = true;
        return;
    }

    std::memcpy(&description->definition, record, sizeof(OrvikAudioEffectDefinition));
    description->definition.paramdefs = nullptr;
    CopyName(description->definition.name, record->name, sizeof(description->definition.name));
    CopyName(description->kit.name, record->name, sizeof(description->kit.name));
    // A plug-in's process makes its whole output block; without one the kit
    // passes the block on as it came.
    if (record->process != nullptr)
        description->kit.readflags = kFMODDSPReadWritesWholeOutput;
    AllocateParameters(*description, record->numparameters);
    // The plug-in's records may be larger than ours: step by its size.
    const unsigned char* from = reinterpret_cast<const unsigned char*>(record->paramdefs);
    for (uint32_t i = 0; i < record->numparameters; ++i)
    {
        AudioEffectParameterDefinition& parameter = description->definition.paramdefs[i];
        std::memcpy(&parameter, from + static_cast<size_t>(i) * record->paramstructsize, sizeof(parameter));
        FMOD_DSP_PARAMETER_DESCRIPTION& kit = description->kit.parameters[i];
        kit.defaultvalue = parameter.defaultval;
        kit.description = CopyText(parameter.description);
        std::memcpy(kit.label, parameter.unit, sizeof(kit.label));
        kit.min = parameter.min;
        kit.max = parameter.max;
        std::memcpy(kit.name, parameter.name, sizeof(kit.name));
    }
}

AudioEffectInternalDefinition::AudioEffectInternalDefinition(int kitDSPType) : m_KitDSPType(kitDSPType)
{
    AudioEffectInternalDescription* description = NewDescription();
    m_Description = AudioEffectInternalDescriptionPtr(description);
    m_InstanceRing = ORVIK_NEW(AudioEffectInstanceState, kMemAudio)();
    std::memset(&m_InstanceRing->visible, 0, sizeof(m_InstanceRing->visible));
    m_InstanceRing->previous = m_InstanceRing->next = m_InstanceRing;
    m_InstanceRing->dsp = nullptr;

    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    FMOD::DSP* probe = nullptr;
    if (system == nullptr || system->createDSPByType(kitDSPType, &probe) != FMOD_OK || probe == nullptr)
    {
        m_Failed = true;
        ErrorStringMsg("Instantiation of FMOD effect type %d failed", kitDSPType);
        return;
    }

    char unitName[32] = {};
    int count = 0;
    probe->getInfo(unitName, nullptr, nullptr, nullptr, nullptr);
    probe->getNumParameters(&count);
    const char* name = std::strncmp(unitName, "FMOD ", 5) == 0 ? unitName + 5 : unitName;
    CopyName(description->definition.name, name, sizeof(description->definition.name));
    CopyName(description->kit.name, name, sizeof(description->kit.name));
    description->definition.structsize = sizeof(OrvikAudioEffectDefinition);
    description->definition.paramstructsize = sizeof(AudioEffectParameterDefinition);
    AllocateParameters(*description, static_cast<uint32_t>(std::clamp(count, 0, static_cast<int>(kMaxEffectParameters))));
    for (int i = 0; i < description->kit.numparameters; ++i)
    {
        FMOD_DSP_PARAMETER_DESCRIPTION& kit = description->kit.parameters[i];
        char text[256] = {};
        probe->getParameterInfo(i, kit.name, kit.label, text, sizeof(text), &kit.min, &kit.max);
        kit.name[sizeof(kit.name) - 1] = '\0';
        kit.label[sizeof(kit.label) - 1] = '\0';
        text[sizeof(text) - 1] = '\0';
        probe->getParameter(i, &kit.defaultvalue, nullptr, 0);
        if (std::strcmp(kit.label, "hz") == 0)
            std::strcpy(kit.label, "Hz");
        kit.description = CopyText(text);

        AudioEffectParameterDefinition& parameter = description->definition.paramdefs[i];
        std::memcpy(parameter.name, kit.name, sizeof(parameter.name));
        std::memcpy(parameter.unit, kit.label, sizeof(parameter.unit));
        parameter.description = kit.description;
        parameter.min = kit.min;
        parameter.max = kit.max;
        parameter.defaultval = kit.defaultvalue;
        parameter.displayscale = (std::strcmp(kit.label, "%") == 0 && kit.max == 1.0f) ? 100.0f : 1.0f;
        parameter.displayexponent = (strcasecmp(kit.label, "ms") == 0 || strcasecmp(kit.label, "Hz") == 0) ? 3.0f : 1.0f;
    }
    probe->release();
}

AudioEffectInternalDefinition::~AudioEffectInternalDefinition()
{
    if (m_InstanceRing != nullptr)
    {
        // The release callback unlinks and frees each instance.
        AudioEffectInstanceState* instance = m_InstanceRing->next;
        while (instance != m_InstanceRing)
        {
            AudioEffectInstanceState* next = instance->next;
            if (instance->dsp != nullptr)
                instance->dsp->release();
            else
                Unlink(instance);
            instance = next;
        }
        ORVIK_DELETE(m_InstanceRing, kMemAudio);
    }
    m_Description.Reset();
}

const char* AudioEffectInternalDefinition::GetName() const
{
    return m_Description->definition.name;
}

FMOD::DSP* AudioEffectInternalDefinition::CreateDSP(FMOD::System* system, void* effectData, float* sideChainBuffer, size_t sideChainFloats)
{
    if (system == nullptr)
        return nullptr;
    if (m_KitDSPType != 0)
    {
        FMOD::DSP* dsp = nullptr;
        return system->createDSPByType(m_KitDSPType, &dsp) == FMOD_OK ? dsp : nullptr;
    }

    AudioEffectInstanceState* state = ORVIK_NEW(AudioEffectInstanceState, kMemAudio)();
    std::memset(&state->visible, 0, sizeof(state->visible));
    state->visible.structsize = sizeof(OrvikAudioEffectState);
    state->visible.effectdata = effectData;
    state->visible.sidechainbuffer = sideChainBuffer;
    state->sideChainFloats = sideChainBuffer != nullptr ? sideChainFloats : 0;
    state->visible.internal = &g_AudioMasterDSPInternal;
    state->description = m_Description;
    state->dsp = nullptr;
    if ((m_Description->definition.flags & ORVIK_AUDIO_EFFECT_FLAG_SIDECHAIN_TARGET) != 0)
        state->visible.flags |= ORVIK_AUDIO_EFFECT_STATE_SIDECHAIN_TARGET;
    if (m_InstanceRing != nullptr)
    {
        state->next = m_InstanceRing;
        state->previous = m_InstanceRing->previous;
        m_InstanceRing->previous->next = state;
        m_InstanceRing->previous = state;
    }
    else
        state->previous = state->next = state;

    m_Description->kit.userdata = state;
    t_CreatingState = state;
    const FMOD_RESULT result = system->createDSP(&m_Description->kit, &state->dsp);
    t_CreatingState = nullptr;
    m_Description->kit.userdata = nullptr;
    if (result == FMOD_OK && state->dsp != nullptr)
        return state->dsp;

    Unlink(state);
    ORVIK_DELETE(state, kMemAudio);
    return nullptr;
}

// ---- the forwarding callbacks

FMOD_RESULT OrvikAudioEffect_InternalCreateCallback(FMOD_DSP_STATE* dspState)
{
    AudioEffectInstanceState* state = t_CreatingState;
    if (dspState == nullptr || state == nullptr)
        return kFMODInvalidHandle;
    RefreshState(state->visible);
    int result = 0;
    if (OrvikAudioEffect_CreateCallback create = state->description->definition.create)
        result = create(&state->visible);
    dspState->plugindata = state;
    return PluginResult(result);
}

FMOD_RESULT OrvikAudioEffect_InternalReleaseCallback(FMOD_DSP_STATE* dspState)
{
    AudioEffectInstanceState* state = StateOf(dspState);
    if (state == nullptr)
        return kFMODInvalidHandle;
    dspState->plugindata = nullptr;
    int result = 0;
    if (OrvikAudioEffect_ReleaseCallback release = state->description->definition.release)
        result = release(&state->visible);
    Unlink(state);
    state->description.Reset();
    ORVIK_DELETE(state, kMemAudio);
    return PluginResult(result);
}

FMOD_RESULT OrvikAudioEffect_InternalResetCallback(FMOD_DSP_STATE* dspState)
{
    AudioEffectInstanceState* state = StateOf(dspState);
    if (state == nullptr)
        return kFMODInvalidHandle;
    OrvikAudioEffect_ResetCallback reset = state->description->definition.reset;
    return PluginResult(reset != nullptr ? reset(&state->visible) : 0);
}

FMOD_RESULT OrvikAudioEffect_InternalReadCallback(FMOD_DSP_STATE* dspState, float* inBuffer, float* outBuffer, unsigned int length,
                                                  int inChannels, int outChannels)
{
    AudioEffectInstanceState* state = StateOf(dspState);
    if (state == nullptr)
        return kFMODInvalidHandle;
    OrvikAudioEffectState& visible = state->visible;
    RefreshState(visible);

    const bool sideChain = visible.sidechainbuffer != nullptr && (visible.flags & ORVIK_AUDIO_EFFECT_STATE_SIDECHAIN_TARGET) != 0;
    size_t sideChainFloats = static_cast<size_t>(length) * static_cast<size_t>(std::max(inChannels, 0));
    if (state->sideChainFloats != 0)
        sideChainFloats = std::min(sideChainFloats, state->sideChainFloats);
    bool clearAfter = sideChain;
    if (sideChain && visible.currdsptick - visible.prevdsptick != length)
    {
        // The block does not follow the last one: what the side chain held is stale.
        std::memset(visible.sidechainbuffer, 0, sideChainFloats * sizeof(float));
        clearAfter = false;
    }

    int result = 0;
    if (OrvikAudioEffect_ProcessCallback process = state->description->definition.process)
        result = process(&visible, inBuffer, outBuffer, length, inChannels, outChannels);
    if (clearAfter)
        std::memset(visible.sidechainbuffer, 0, sideChainFloats * sizeof(float));
    visible.prevdsptick = visible.currdsptick;
    return PluginResult(result);
}

FMOD_RESULT OrvikAudioEffect_InternalSetPositionCallback(FMOD_DSP_STATE* dspState, unsigned int position)
{
    AudioEffectInstanceState* state = StateOf(dspState);
    if (state == nullptr)
        return kFMODInvalidHandle;
    OrvikAudioEffect_SetPositionCallback setPosition = state->description->definition.setposition;
    return PluginResult(setPosition != nullptr ? setPosition(&state->visible, position) : 0);
}

FMOD_RESULT OrvikAudioEffect_InternalSetFloatParameterCallback(FMOD_DSP_STATE* dspState, int index, float value)
{
    AudioEffectInstanceState* state = StateOf(dspState);
    if (state == nullptr)
        return kFMODInvalidHandle;
    OrvikAudioEffect_SetFloatParameterCallback set = state->description->definition.setfloatparameter;
    return PluginResult(set != nullptr ? set(&state->visible, index, value) : 0);
}

FMOD_RESULT OrvikAudioEffect_InternalGetFloatParameterCallback(FMOD_DSP_STATE* dspState, int index, float* value, char* valueText)
{
    AudioEffectInstanceState* state = StateOf(dspState);
    if (state == nullptr)
        return kFMODInvalidHandle;
    OrvikAudioEffect_GetFloatParameterCallback get = state->description->definition.getfloatparameter;
    return PluginResult(get != nullptr ? get(&state->visible, index, value, valueText) : 0);
}

// ---- the list

AudioEffectInternalDefinition** GetAudioEffectDefinitions(int* count)
{
    for (int i = 0; i < s_DefinitionCount; ++i)
        s_Definitions[i]->m_InUse = s_Definitions[i]->GetKitDSPType() != 0;

    for (size_t plugin = 0; plugin < PluginsGetCount(); ++plugin)
    {
        OrvikAudioEffectDefinition** records = nullptr;
        const int recordCount = GetAudioEffectDefinitions(plugin, &records);
        for (int r = 0; r < recordCount && records != nullptr; ++r)
        {
            const OrvikAudioEffectDefinition* record = records[r];
            if (record == nullptr)
                continue;
            if (const char* fault = RecordFault(*record))
            {
                if (ReportRefusedOnce(record))
                    ErrorStringMsg("The audio effect %d of native plug-in %d is not used: %s", r, static_cast<int>(plugin), fault);
                continue;
            }
            char name[32];
            CopyName(name, record->name, sizeof(name));
            bool found = false;
            for (int i = 0; i < s_DefinitionCount && !found; ++i)
            {
                if (std::strcmp(s_Definitions[i]->GetName(), name) == 0)
                {
                    s_Definitions[i]->m_InUse = true;
                    found = true;
                }
            }
            if (found)
                continue;
            AudioEffectInternalDefinition* definition = ORVIK_NEW(AudioEffectInternalDefinition, kMemAudio)(record, true);
            if (definition->IsFailed())
                ORVIK_DELETE(definition, kMemAudio);
            else
                AppendDefinition(definition);
        }
    }

    for (int i = 0; i < s_DefinitionCount;)
    {
        if (s_Definitions[i]->m_InUse)
        {
            ++i;
            continue;
        }
        ORVIK_DELETE(s_Definitions[i], kMemAudio);
        s_Definitions[i] = s_Definitions[--s_DefinitionCount];
    }

    if (count != nullptr)
        *count = s_DefinitionCount;
    return s_DefinitionCount > 0 ? s_Definitions : nullptr;
}

AudioEffectInternalDefinition* GetAudioEffectDefinition(const char* name, AudioEffectInternalDefinition** definitions, int count)
{
    if (name == nullptr)
        return nullptr;
    if (definitions == nullptr || count == 0)
        definitions = GetAudioEffectDefinitions(&count);
    for (int i = 0; i < count && definitions != nullptr; ++i)
    {
        if (std::strcmp(definitions[i]->GetName(), name) == 0)
            return definitions[i];
    }
    return nullptr;
}

void CleanupAudioEffectDefinitions()
{
    for (int i = 0; i < s_DefinitionCount; ++i)
        ORVIK_DELETE(s_Definitions[i], kMemAudio);
    ORVIK_FREE(kMemAudio, s_Definitions);
    s_Definitions = nullptr;
    s_DefinitionCount = s_DefinitionCapacity = 0;
    ORVIK_FREE(kMemAudio, s_RefusedRecords);
    s_RefusedRecords = nullptr;
    s_RefusedCount = s_RefusedCapacity = 0;
}
