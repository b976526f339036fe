#include "Runtime/Audio/AudioFilter.h"

#include <cstring>
#include <thread>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

// ---- AudioFilter

AudioFilter::~AudioFilter() = default;

template <class TransferFunction> void AudioFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioFilter)

void AudioFilter::RegisterClass()
{
    // A filter component deriving from it may have registered it already.
    if (Object::ClassIDToRTTI(kClassID) != nullptr)
        return;
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(kClassID, CLASS_Behaviour, "AudioFilter", sizeof(AudioFilter), nullptr, true, false);
}

void RegisterClass_AudioFilter()
{
    RegisterInitializeClassCallback(AudioFilter::kClassID, AudioFilter::RegisterClass, nullptr, nullptr, nullptr);
}

FMOD::DSP* AudioFilter::GetDSP()
{
    Init();
    return m_DSP;
}

void AudioFilter::Init()
{
    if (m_DSP != nullptr || m_Type == kNoUnit)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    if (!SOUND_CHECK(system->createDSPByType(m_Type, &m_DSP)))
    {
        m_DSP = nullptr;
        return;
    }
    m_DSP->setBypass(!GetEnabled());
}

void AudioFilter::AddToManager()
{
    Init();
    Update();
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

void AudioFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    Update();
}

void AudioFilter::Cleanup()
{
    if (m_DSP != nullptr)
        SOUND_CHECK(m_DSP->release());
    m_DSP = nullptr;
}

void AudioFilter::MainThreadCleanup()
{
    Cleanup();
    Behaviour::MainThreadCleanup();
}

// ---- AudioCustomFilter

AudioCustomFilter::AudioCustomFilter(ZeruVizorozud* behaviour) : m_Behaviour(behaviour)
{
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
}

void AudioCustomFilter::Init()
{
    if (m_DSP == nullptr)
    {
        AudioManager* manager = GetAudioManagerPtr();
        FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
        FMOD_DSP_DESCRIPTION description;
        std::memset(&description, 0, sizeof(description));
        description.read = &AudioCustomFilter::readCallback;
        description.userdata = this;
        const FMOD_RESULT result = system != nullptr ? system->createDSP(&description, &m_DSP) : kFMODNotInitialised;
        if (CheckSoundResult(result, __FILE__, __LINE__, "system->createDSP(&description, &m_DSP)"))
            m_DSP->setBypass(true);
        else
            m_DSP = nullptr;
    }
    m_Domain = scripting_domain_get();
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    // A source that plays only through this filter stops with it (its stop
    // forgets the filter).
    if (AudioSource* source = m_PlayingSource)
        source->Stop(true);
    m_PlayingSource = nullptr;
    m_Placed = false;
    SOUND_CHECK(m_DSP->release());
    m_DSP = nullptr;
}

void AudioCustomFilter::WaitForScriptCallback() const
{
    while (m_InScriptCallback.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

namespace
{
// The kit's own mixer thread (an engine thread, whose waits between blocks
// are blocking waits), once it has run a script filter, stays known to the
// scripting runtime until it ends: one attachment more than the blocks' own,
// released on that thread as it exits. A library's audio thread (SDL's) waits
// in its own code, where the collector could not pass it, and is attached
// for each block only. Attaching and detaching the thread for
// every block while the collector stops the world left the collector waiting
// for it (the whole process hung, reliably on one processor), and the two
// calls cost more than the script's own block.
struct MixerThreadAttachment
{
    void* held = nullptr;
    ~MixerThreadAttachment()
    {
        if (held != nullptr)
            DetachScriptingThread(held);
    }
};

} // namespace

void KeepAudioThreadAttached(MonoDomain* domain)
{
    static thread_local MixerThreadAttachment s_Attachment;
    if (s_Attachment.held == nullptr)
        s_Attachment.held = AttachScriptingThread(domain);
}

FMOD_RESULT AudioCustomFilter::readCallback(FMOD_DSP_STATE* state, float* inbuffer, float* outbuffer, unsigned int length, int inchannels,
                                            int)
{
    FMOD::DSP* unit = state != nullptr ? reinterpret_cast<FMOD::DSP*>(state->instance) : nullptr;
    void* userData = nullptr;
    if (unit == nullptr || unit->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return FMOD_OK;
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
    ZeruVizorozud* behaviour = filter->m_Behaviour;
    if (behaviour == nullptr || !behaviour->GetEnabled())
        return FMOD_OK;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || inchannels <= 0)
        return FMOD_OK;
    filter->m_InScriptCallback.store(true);
    void* attached = nullptr;
    const bool onMainThread = Thread::CurrentThreadIsMainThread();
    if (!onMainThread)
    {
        attached = AttachScriptingThread(filter->m_Domain);
        if (attached != nullptr && Thread::CurrentThreadIsEngineThread())
            KeepAudioThreadAttached(filter->m_Domain);
    }
    if (onMainThread || attached != nullptr)
    {
        AudioScriptBufferManager& buffers = manager->GetScriptBufferManager();
        Mutex::AutoLock lock(buffers.GetDSPFilterArrayMutex());
        const uint64_t count = uint64_t(length) * uint64_t(inchannels);
        MonoArray* array = nullptr;
        if (count <= buffers.GetDSPFilterArrayLength())
            buffers.GetDSPFilterArray(static_cast<unsigned int>(count), array);
        if (array == nullptr)
        {
            // Left as handed: the kit passes the block on unchanged.
            if (!filter->m_ToldTooLong.exchange(true))
                ErrorStringMsg("A block of %llu samples does not fit the script filters' array of %u; the filter leaves it as it is",
                               static_cast<unsigned long long>(count), buffers.GetDSPFilterArrayLength());
        }
        else
        {
            float* samples = scripting_array_elements_safe<float>(array);
            if (samples != nullptr)
                std::memcpy(samples, inbuffer, size_t(count) * sizeof(float));
            MonoObject* instance = behaviour->GetInstance();
            ScriptingMethodMono method = behaviour->GetAudioFilterReadMethod();
            if (instance != nullptr && !method.IsNull())
            {
                ScriptingInvocation invocation(method);
                invocation.object = instance;
                invocation.logException = false;
                invocation.Arguments().AddArray(array);
                invocation.Arguments().AddInt(inchannels);
                MonoException* exception = nullptr;
                invocation.Invoke(&exception);
                if (exception != nullptr)
                    Scripting::LogException(exception, behaviour->GetInstanceID());
                else if (samples != nullptr)
                    std::memcpy(outbuffer, samples, size_t(count) * sizeof(float));
            }
        }
    }
    if (attached != nullptr)
        DetachScriptingThread(attached);
    filter->m_InScriptCallback.store(false);
    return FMOD_OK;
}
