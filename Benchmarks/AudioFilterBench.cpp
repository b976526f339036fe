// One 1,024-frame stereo block through a C# OnAudioFilterRead gain on the
// kit's mixer thread (the kit's WAV output mixing one block per update: a
// looping stereo sine on the script filter's group, the thread attached to the
// runtime, the block copied into the shared array and back), against the same
// method invoked from native code on the main thread with the same array (the
// peer "mono": the runtime's own cost of the call).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <vector>

#include "Benchmarks/BenchScripting.h"
#include "External/FMOD/FMODKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
// Both benchmarks work on blocks of this size: it sets the manager's DSP buffer, the length of the
// directly passed array (1,024 * 2 = 2,048 floats) and the frame count reported as items.
constexpr int kBlockFrames = 1024;
constexpr int kChannels = 2;

// Invokes a static method, since no instance is passed. Whether argument is null decides both the
// parameter count that is looked up (0 or 1) and whether an argument array is handed over. A
// missing method, a thrown exception and a method that returns null all come back as null.
MonoObject* CallBenchFilter(MonoClass* klass, const char* name, MonoObject* argument)
{
    MonoMethod* method = mono::class_get_method_from_name(klass, name, argument != nullptr ? 1 : 0);
    if (method == nullptr)
        return nullptr;
    // The runtime takes a reference-type argument as the object pointer itself, not as the address
    // of a variable holding it.
    void* arguments[1] = {argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono::runtime_invoke(method, nullptr, argument != nullptr ? arguments : nullptr, &exception);
    return exception == nullptr ? result : nullptr;
}

// The audio manager on the kit's WAV output without a file, 1,024-frame
// blocks, one per update; a gain filter component whose unit is on the
// FX_IgnoreVol group, where a looping stereo sine plays.
class BenchScriptFilter
{
public:
    // Each early return leaves m_Ready false and the later members null, and the destructor uses
    // those nulls to undo just the steps that were reached.
    BenchScriptFilter()
    {
        MonoManager* mono = GetBenchMonoManager();
        if (mono == nullptr)
            return;
        m_Class = mono->GetMonoClassWithAssemblyName("BenchAudioFilter", "", "Assembly-CSharp.dll");
        if (m_Class == nullptr)
            return;
        // The module is initialised here only when no audio interface exists yet. m_Published
        // records that, so that the destructor does not shut down a module someone else started.
        if (GetIAudio() == nullptr)
        {
            InitializeModule_Audio();
            m_Published = true;
        }
        // These settings stay in the environment only until the manager has awoken, so that audio
        // systems made later in the process do not pick them up.
        setenv("ORVIK_AUDIO_OUTPUT", "wav:", 1);
        setenv("ORVIK_AUDIO_NRT_BLOCKS", "1", 1);
        m_Previous = GetManagerPtrFromContext(ManagerContext::kAudioManager);
        m_Manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
        // The rate and block size are written before AwakeFromLoad so that they are in place when
        // the manager starts up.
        m_Manager->m_SampleRate = 48000;
        m_Manager->m_DSPBufferSize = kBlockFrames;
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        unsetenv("ORVIK_AUDIO_OUTPUT");
        unsetenv("ORVIK_AUDIO_NRT_BLOCKS");
        FMOD::System* system = m_Manager->GetFMODSystem();
        if (system == nullptr)
            return;
        m_Filter = CallBenchFilter(m_Class, "Make", nullptr);
        if (m_Filter == nullptr)
            return;
        // The handle keeps the managed component alive between calls; the raw pointer in this
        // native object is no guarantee against collection.
        m_FilterHandle = scripting_gchandle_new(m_Filter);
        // Goes from the managed wrapper to its instance ID and from there to the native object. An
        // object of another type gives null here, which the next step turns into a null unit and a
        // return.
        m_Behaviour = dynamic_cast<ZeruVizorozud*>(Object::IDToPointer(Scripting::GetInstanceIDFromScriptingWrapper(m_Filter)));
        FMOD::DSP* dsp = m_Behaviour != nullptr ? m_Behaviour->GetDSP() : nullptr;
        if (dsp == nullptr || m_Manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr) != FMOD_OK)
            return;
        // At 440 Hz, one second holds 440 whole cycles, so the loop joins without a jump. The
        // bytes live in a member and so outlast the sound made from them, which the destructor's
        // body releases first.
        m_Wav = MediaWriter::WriteWAV(MediaWriter::Sine(48000, kChannels, 48000, 440.0, 0.5f), kChannels, 48000);
        FMOD_CREATESOUNDEXINFO exinfo = {};
        // FMOD checks the structure by its size, and a sound opened from memory needs its length
        // given because a pointer carries none.
        exinfo.cbsize = sizeof(exinfo);
        exinfo.length = static_cast<unsigned int>(m_Wav.size());
        if (system->createSound(reinterpret_cast<const char*>(m_Wav.data()),
                                kFMODModeFromMemory | kFMODModeDecodedSample | FMOD_LOOP_NORMAL, &exinfo, &m_Sound) != FMOD_OK)
            return;
        FMOD::Channel* channel = nullptr;
        // Started paused so that the channel is moved to the filter's group before any of it is
        // mixed; otherwise its start could bypass the script.
        if (system->playSound(FMOD_CHANNEL_FREE, m_Sound, true, &channel) != FMOD_OK)
            return;
        channel->setChannelGroup(m_Manager->GetChannelGroup_FX_IgnoreVolume());
        channel->setPaused(false);
        // One untimed update keeps the work of the first block out of the measured loop.
        system->update();
        m_Ready = true;
    }
    ~BenchScriptFilter()
    {
        // The order matters: the managed Destroy still needs the wrapper, so the handle is freed
        // after it, and the sound goes before the manager whose FMOD system made it. The previous
        // manager is put back last, even if it was null.
        if (m_Filter != nullptr)
            CallBenchFilter(m_Class, "Destroy", m_Filter);
        if (m_FilterHandle != 0)
            scripting_gchandle_free(m_FilterHandle);
        if (m_Sound != nullptr)
            m_Sound->release();
        if (m_Manager != nullptr)
        {
            DestroySingleObject(m_Manager);
            SetManagerPtrInContext(ManagerContext::kAudioManager, m_Previous);
        }
        if (m_Published)
            CleanupModule_Audio();
    }
    BenchScriptFilter(const BenchScriptFilter&) = delete;
    BenchScriptFilter& operator=(const BenchScriptFilter&) = delete;

    // Check this first: the accessors below dereference pointers that are null after a failed
    // setup.
    bool Ready() const { return m_Ready; }
    FMOD::System* System() const { return m_Manager->GetFMODSystem(); }
    ZeruVizorozud& Behaviour() const { return *m_Behaviour; }
    AudioManager& Manager() const { return *m_Manager; }

private:
    MonoClass* m_Class = nullptr;
    bool m_Published = false;
    bool m_Ready = false;
    AudioManager* m_Manager = nullptr;
    Object* m_Previous = nullptr;
    MonoObject* m_Filter = nullptr;
    uint32_t m_FilterHandle = 0;
    ZeruVizorozud* m_Behaviour = nullptr;
    std::vector<unsigned char> m_Wav;
    FMOD::Sound* m_Sound = nullptr;
};

void ScriptFilterEngine(benchmark::State& state)
{
    BenchScriptFilter filter;
    if (!filter.Ready())
    {
        state.SkipWithError("the script filter was not set up");
        return;
    }
    FMOD::System* system = filter.System();
    for (auto _ : state)
        system->update();
    // Items are frames, not samples: 10 iterations count as 10,240, whatever the channel count.
    state.SetItemsProcessed(state.iterations() * kBlockFrames);
}

void ScriptFilterMono(benchmark::State& state)
{
    BenchScriptFilter filter;
    if (!filter.Ready())
    {
        state.SkipWithError("the script filter was not set up");
        return;
    }
    ZeruVizorozud& behaviour = filter.Behaviour();
    MonoObject* instance = behaviour.GetInstance();
    ScriptingMethodMono method = behaviour.GetAudioFilterReadMethod();
    if (instance == nullptr || method.IsNull())
    {
        state.SkipWithError("the filter has no OnAudioFilterRead");
        return;
    }
    AudioScriptBufferManager& buffers = filter.Manager().GetScriptBufferManager();
    // Held from fetching the shared array to the last call on it. Being declared after the filter,
    // the lock is released before the filter's destructor tears down the audio manager.
    Mutex::AutoLock lock(buffers.GetDSPFilterArrayMutex());
    MonoArray* array = nullptr;
    buffers.GetDSPFilterArray(kBlockFrames * kChannels, array);
    if (array == nullptr)
    {
        state.SkipWithError("no shared array of one block");
        return;
    }
    float* samples = scripting_array_elements_safe<float>(array);
    // Filled once only: each call receives whatever the call before left in the array.
    for (int i = 0; i < kBlockFrames * kChannels; ++i)
        samples[i] = 0.25f;
    for (auto _ : state)
    {
        // Built anew in each iteration, so that packing the arguments counts towards the cost of a
        // call.
        ScriptingInvocation invocation(method);
        invocation.object = instance;
        invocation.logException = false;
        invocation.Arguments().AddArray(array);
        invocation.Arguments().AddInt(kChannels);
        MonoException* exception = nullptr;
        invocation.Invoke(&exception);
        if (exception != nullptr)
        {
            // SkipWithError does not leave a range-based loop by itself, so the break is required.
            state.SkipWithError("OnAudioFilterRead threw");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlockFrames);
}
} // namespace

// Wall time is used because the engine's block is processed on the mixer thread, which the main
// thread's CPU time would leave out. The direct call uses the same clock to stay comparable.
BENCHMARK(ScriptFilterEngine)->Name("audio/script_filter_1024/engine")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ScriptFilterMono)->Name("audio/script_filter_1024/mono")->Unit(benchmark::kMicrosecond)->UseRealTime();
