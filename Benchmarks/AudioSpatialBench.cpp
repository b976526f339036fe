// Sound in 3D against OpenAL Soft's loopback device on the same data, looping
// mono 48 kHz 16-bit sines (a frequency each) mixed to 48 kHz stereo floats.
// audio/sources_32_3d_lowpass: one player frame (800 frames) of 32 sources
// moving around a listener, each with a low-pass filter component driven by
// its distance (the audio manager's update: listener, sources, the kit's
// update with its rolloff callbacks and the mix); the peer moves 32 sources,
// each with an EFX low-pass direct filter set for its distance, and renders
// 800 frames. fmodkit/sfx_reverb_32: one second of 32 voices sending into the
// kit's global reverb inside one 3D reverb, against an EFX reverb slot fed by
// the same 32 sources.
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Benchmarks/BenchAudioSources.h"
#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchOpenALLoopback.h"
#include "External/FMOD/FMODKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilterComponents.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The engine case and its OpenAL peer share these values, so a change here moves both sides
// together. 800 frames at 48000 Hz last 1/60 s, the same step the time manager is given below.
constexpr int kSources = 32;
constexpr int kRate = 48000;
constexpr int kFrameLength = 800;
constexpr float kMaxDistance = 40.0f;

// Builds exactly one second of samples. The frequencies are whole numbers of hertz (220 for source
// 0, 257 for source 1, 1367 for source 31), so each buffer holds whole cycles and loops without a
// click. A fractional frequency would break that.
std::vector<int16_t> SineOf(int source)
{
    std::vector<int16_t> samples(kRate);
    const double frequency = 220.0 + 37.0 * source;
    for (int i = 0; i < kRate; ++i)
        samples[i] = static_cast<int16_t>(4000.0 * std::sin(2.0 * M_PI * frequency * i / kRate));
    return samples;
}

// Where source s stands at frame f: on a circle of its own, turning.
void PlaceOf(int source, int frame, float* xyz)
{
    // The sources start 11.25 degrees apart and turn 0.05 radians a frame, so a full circle takes
    // about 126 frames.
    const double angle = 2.0 * M_PI * source / kSources + 0.05 * frame;
    // The radius repeats every eight sources: 2 for source 0, 5 for source 1, 23 for source 7,
    // then 2 again for source 8. All of them stay below kMaxDistance.
    const double distance = 2.0 + (source % 8) * 3.0;
    xyz[0] = static_cast<float>(distance * std::cos(angle));
    xyz[1] = 0.0f;
    xyz[2] = static_cast<float>(distance * std::sin(angle));
}

// The cutoff the sources' curve (0, 0)-(1, 1) gives at a distance.
float CutoffAt(float distance)
{
    // Distances past kMaxDistance count as the maximum, so the cutoff never falls below 10 Hz.
    const float t = std::min(distance / kMaxDistance, 1.0f);
    // A smoothstep, flat at both ends. At distance 20, t is 0.5 and level is 0.5, which gives
    // 11005 Hz; at distance 23, t is 0.575 and level about 0.61, which gives about 8550 Hz.
    const float level = t * t * (3.0f - 2.0f * t);
    return 22000.0f - 21990.0f * level;
}

// Owns the whole engine scene: the temporary folder, the two managers put into the context, the
// listener, the clips and the sources. The constructor leaves everything playing after one frame,
// Frame advances it by one step, and the destructor takes it down and puts the previous managers
// back.
class BenchSpatialSources
{
public:
    BenchSpatialSources()
    {
        // Comes first because the managers, clips and game objects made below need their classes
        // registered.
        StartEngineCoreForBenchmarks();
        // A writable array, since mkdtemp replaces the X characters in place.
        char folder[] = "/tmp/orvik-spatial-bench.XXXXXX";
        if (mkdtemp(folder) != nullptr)
        {
            m_Folder = folder;
            File::SetCurrentDirectory(m_Folder);
        }
        m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        m_Time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
        // A fixed step of 1/60 s matches the 800 frames mixed per update, so game time and audio
        // time advance together whatever the benchmark's real speed.
        m_Time->SetDeltaTimeHack(1.0f / 60.0f);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        // Also stores the audio manager that was in the context into m_Previous, for the
        // destructor to put back.
        m_Manager = MakeBenchAudioManager(kRate, kFrameLength, m_Previous);
        m_Objects.push_back(&CreateGameObject("listener", "Transform", "AudioListener", nullptr));
        for (int s = 0; s < kSources; ++s)
        {
            const std::string path = m_Folder + "/source" + std::to_string(s) + ".resource";
            m_Paths.push_back(path);
            AudioClip* clip = MakeBenchClip(path, SineOf(s), kRate);
            m_Clips.push_back(clip);
            Orvik::GameObject& go = CreateGameObject("source", "Transform", "AudioSource", "AudioLowPassFilter", nullptr);
            m_Objects.push_back(&go);
            AudioLowPassFilter& lowpass = *go.QueryComponent<AudioLowPassFilter>();
            // Assigning an empty range drops the keys the curve had, so the two added below define
            // it alone. CutoffAt repeats this curve for the peer; change one and the other must
            // follow.
            lowpass.lowpassLevelCustomCurve.Assign(nullptr, nullptr);
            lowpass.lowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 0.0f));
            lowpass.lowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(1.0f, 1.0f));
            AudioSource& source = *go.QueryComponent<AudioSource>();
            // The same maximum that CutoffAt divides by, so both sides filter alike at a given
            // distance.
            source.MaxDistance = kMaxDistance;
            source.SetAudioClip(clip);
            source.SetLoop(true);
            source.Play();
            m_Sources.push_back(&source);
        }
        // One update before any timing, so the sources have positions and AllPlaying can be asked
        // as soon as the constructor returns.
        Frame();
    }
    ~BenchSpatialSources()
    {
        // The game objects go before the clips their sources play, and the audio manager goes
        // after both.
        for (Orvik::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        for (Object* clip : m_Clips)
            DestroySingleObject(clip);
        DestroySingleObject(m_Manager);
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Previous);
        DestroySingleObject(m_Time);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
        for (const std::string& path : m_Paths)
            std::remove(path.c_str());
        // Removing a directory works only when it is empty, so this follows the removal of the
        // clip files.
        std::remove(m_Folder.c_str());
    }
    // A copy would hold the same raw pointers, and its destructor would destroy the objects and
    // managers a second time.
    BenchSpatialSources(const BenchSpatialSources&) = delete;
    BenchSpatialSources& operator=(const BenchSpatialSources&) = delete;

    void Frame()
    {
        // Incremented before use, so the constructor's call places the sources for frame 1 and the
        // first timed call for frame 2.
        ++m_Frame;
        for (int s = 0; s < kSources; ++s)
        {
            float xyz[3];
            PlaceOf(s, m_Frame, xyz);
            // The component lookup is part of the timed frame, as the position change is.
            m_Sources[size_t(s)]->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(xyz[0], xyz[1], xyz[2]));
        }
        // The manager's update runs after the moves, so the distances it works with are those of
        // this frame.
        m_Manager->Update();
        if (SoundManager* sounds = m_Manager->GetSoundManager())
            sounds->Update();
    }
    // Also false when the manager has no FMOD system, because then no sound is mixed whatever the
    // sources report.
    bool AllPlaying() const
    {
        for (AudioSource* source : m_Sources)
            if (!source->IsPlaying())
                return false;
        return m_Manager->GetFMODSystem() != nullptr;
    }

private:
    std::string m_Folder;
    std::vector<std::string> m_Paths;
    AudioManager* m_Manager = nullptr;
    TimeManager* m_Time = nullptr;
    Object* m_Previous = nullptr;
    Object* m_PreviousTime = nullptr;
    std::vector<Object*> m_Clips;
    std::vector<Orvik::GameObject*> m_Objects;
    std::vector<AudioSource*> m_Sources;
    int m_Frame = 0;
};

// Scene construction stays outside the timed loop. The playing check is made on both sides of it,
// because a source that stopped midway would make the remaining frames cheaper and the result
// misleading.
void SpatialLowpassEngine(benchmark::State& state)
{
    BenchSpatialSources sources;
    if (!sources.AllPlaying())
    {
        state.SkipWithError("the sources did not start");
        return;
    }
    for (auto _ : state)
        sources.Frame();
    if (!sources.AllPlaying())
        state.SkipWithError("a source stopped");
    // Items are sample frames, so the rate divided by 48000 tells how many times faster than real
    // time the case runs.
    state.SetItemsProcessed(state.iterations() * kFrameLength);
}

// The EFX calls, reached through the device's extension.
struct Efx
{
    // These pointers are null until Load fills them, so nothing may be called through them before
    // Load has returned true.
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
    // Needs a current OpenAL context, which is why both callers construct the loopback first. One
    // missing entry point makes the result false, and the caller then skips its benchmark.
    bool Load()
    {
        genFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
        deleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
        filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
        filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
        genEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
        deleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
        effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
        effectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
        genSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
        deleteSlots = reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
        sloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
        return genFilters && deleteFilters && filteri && filterf && genEffects && deleteEffects && effecti && effectf && genSlots &&
               deleteSlots && sloti;
    }
};

void SpatialLowpassOpenAL(benchmark::State& state)
{
    BenchOpenALLoopback loopback(kRate, kSources);
    Efx efx;
    // An empty error string means the loopback started. The || keeps Load from running when it did
    // not.
    if (*loopback.Error() != '\0' || !efx.Load())
    {
        state.SkipWithError(*loopback.Error() != '\0' ? loopback.Error() : "OpenAL Soft has no EFX");
        return;
    }
    // With the reference distance of 1 set below and the default rolloff of 1, the gain is one
    // over the distance: 0.5 at 2 and about 0.043 at 23.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    std::vector<ALuint> buffers(kSources), sources(kSources), filters(kSources);
    alGenBuffers(kSources, buffers.data());
    alGenSources(kSources, sources.data());
    efx.genFilters(kSources, filters.data());
    for (int s = 0; s < kSources; ++s)
    {
        const std::vector<int16_t> sine = SineOf(s);
        // alBufferData copies the samples, so the vector may die at the end of each pass.
        alBufferData(buffers[s], AL_FORMAT_MONO16, sine.data(), static_cast<ALsizei>(sine.size() * sizeof(int16_t)), kRate);
        alSourcei(sources[s], AL_BUFFER, static_cast<ALint>(buffers[s]));
        alSourcei(sources[s], AL_LOOPING, AL_TRUE);
        alSourcef(sources[s], AL_REFERENCE_DISTANCE, 1.0f);
        alSourcef(sources[s], AL_MAX_DISTANCE, kMaxDistance);
        // The type comes before any parameter: a new filter is of the null type, which does not
        // accept the gain that step sets.
        efx.filteri(filters[s], AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    }
    alSourcePlayv(kSources, sources.data());
    // Two floats, left and right, for each frame: 1600 in all.
    std::vector<float> block(static_cast<size_t>(kFrameLength) * 2);
    int frame = 0;
    // The peer of BenchSpatialSources::Frame: the same positions for the same frame number, then
    // one block of 800 frames.
    auto step = [&]()
    {
        ++frame;
        for (int s = 0; s < kSources; ++s)
        {
            float xyz[3];
            PlaceOf(s, frame, xyz);
            alSource3f(sources[s], AL_POSITION, xyz[0], xyz[1], xyz[2]);
            // The HF gain at 5 kHz of the cutoff the distance gives.
            const float cutoff = CutoffAt(std::sqrt(xyz[0] * xyz[0] + xyz[2] * xyz[2]));
            // The cutoff becomes a share of 22000 Hz: about 0.99 at distance 2 and 0.39 at
            // distance 23. The clamp keeps it within the 0 to 1 that the parameter accepts.
            efx.filterf(filters[s], AL_LOWPASS_GAINHF, std::clamp(cutoff / 22000.0f, 0.0f, 1.0f));
            // A source takes the filter's values when it is attached, so it must be attached again
            // after each change; otherwise it would keep the old gain.
            alSourcei(sources[s], AL_DIRECT_FILTER, static_cast<ALint>(filters[s]));
        }
        loopback.Render(block.data(), kFrameLength);
    };
    // One untimed step, matching the frame the engine side runs in its constructor.
    step();
    for (auto _ : state)
    {
        step();
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrameLength);
    alSourceStopv(kSources, sources.data());
    // Sources go first, because OpenAL refuses to delete a buffer that is still attached to one.
    alDeleteSources(kSources, sources.data());
    efx.deleteFilters(kSources, filters.data());
    alDeleteBuffers(kSources, buffers.data());
}

constexpr int kReverbBlock = 1024;
// Rounds up to cover at least one second: 47 blocks of 1024 are 48128 frames, where 46 would give
// 47104.
constexpr int kReverbBlocks = (kRate + kReverbBlock - 1) / kReverbBlock;

void KitReverb32(benchmark::State& state)
{
    FMOD::System* system = nullptr;
    setenv("ORVIK_AUDIO_OUTPUT", "wav:", 1);
    // One system update then renders all 47 blocks, so a single call does the work of the peer's
    // inner loop.
    setenv("ORVIK_AUDIO_NRT_BLOCKS", std::to_string(kReverbBlocks).c_str(), 1);
    const FMOD_RESULT created = FMOD::CreateSystem(&system);
    // Cleared before the result is looked at, so a failed creation leaves no override behind for
    // later benchmarks.
    unsetenv("ORVIK_AUDIO_OUTPUT");
    unsetenv("ORVIK_AUDIO_NRT_BLOCKS");
    if (created != FMOD_OK)
    {
        state.SkipWithError("the kit's system was not made");
        return;
    }
    // The output format and block size have to be set before init, which builds the mixer from
    // them.
    system->setSoftwareFormat(kRate, kFMODSoundFormatFloat, 0, 8, kFMODResamplerLinear);
    system->setDSPBufferSize(kReverbBlock, 4);
    if (system->init(64, 0, nullptr) != FMOD_OK)
    {
        state.SkipWithError("the kit did not start");
        system->release();
        return;
    }
    // All samples are made before any sound points at them, and the vector outlives the system's
    // release at the end.
    std::vector<std::vector<int16_t>> sounds;
    for (int v = 0; v < kSources; ++v)
        sounds.push_back(SineOf(v));
    for (int v = 0; v < kSources; ++v)
    {
        FMOD_CREATESOUNDEXINFO exinfo = {};
        exinfo.cbsize = sizeof(exinfo);
        // The length is in bytes: 48000 samples of two bytes are 96000. Raw data has no header, so
        // length, channel count, rate and format must all be supplied here.
        exinfo.length = static_cast<unsigned>(sounds[v].size() * sizeof(int16_t));
        exinfo.numchannels = 1;
        exinfo.defaultfrequency = kRate;
        exinfo.format = kFMODSoundFormatPCM16;
        FMOD::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(sounds[v].data()), kFMODModeFromMemory | kFMODModeRaw | FMOD_LOOP_NORMAL, &exinfo,
                            &sound);
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
        channel->setPaused(false);
    }
    // A hall around the listener (the properties of a stone room).
    FMOD::Reverb* reverb = nullptr;
    system->createReverb(&reverb);
    FMOD_REVERB_PROPERTIES properties = {};
    // Reads the current values first, so the fields not assigned below keep what the reverb had.
    reverb->getProperties(&properties);
    properties.Room = -1000;
    properties.RoomHF = -476;
    // The decay time and its high-frequency ratio are repeated in OpenALReverb32; keep the two in
    // step.
    properties.DecayTime = 4.32f;
    properties.DecayHFRatio = 0.59f;
    properties.Reflections = -789;
    properties.ReflectionsDelay = 0.02f;
    properties.Reverb = -289;
    properties.ReverbDelay = 0.03f;
    properties.Diffusion = 100.0f;
    properties.Density = 100.0f;
    reverb->setProperties(&properties);
    const FMOD_VECTOR origin = {0.0f, 0.0f, 0.0f};
    // The reverb is at full strength within 10 units of the origin and fades out by 15.
    reverb->set3DAttributes(&origin, 10.0f, 15.0f);
    reverb->setActive(true);
    // One update before timing, so starting the voices and the reverb is not measured.
    system->update();
    for (auto _ : state)
        system->update();
    state.SetItemsProcessed(state.iterations() * kReverbBlocks * kReverbBlock);
    reverb->release();
    system->release();
}

void OpenALReverb32(benchmark::State& state)
{
    BenchOpenALLoopback loopback(kRate, kSources);
    Efx efx;
    if (*loopback.Error() != '\0' || !efx.Load())
    {
        state.SkipWithError(*loopback.Error() != '\0' ? loopback.Error() : "OpenAL Soft has no EFX");
        return;
    }
    ALuint effect = 0, slot = 0;
    efx.genEffects(1, &effect);
    efx.effecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    efx.effectf(effect, AL_REVERB_DECAY_TIME, 4.32f);
    efx.effectf(effect, AL_REVERB_DECAY_HFRATIO, 0.59f);
    efx.genSlots(1, &slot);
    // The slot takes a copy of the effect, so the decay values have to be set before this line.
    efx.sloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
    std::vector<ALuint> buffers(kSources), sources(kSources);
    alGenBuffers(kSources, buffers.data());
    alGenSources(kSources, sources.data());
    for (int s = 0; s < kSources; ++s)
    {
        const std::vector<int16_t> sine = SineOf(s);
        alBufferData(buffers[s], AL_FORMAT_MONO16, sine.data(), static_cast<ALsizei>(sine.size() * sizeof(int16_t)), kRate);
        alSourcei(sources[s], AL_BUFFER, static_cast<ALint>(buffers[s]));
        alSourcei(sources[s], AL_LOOPING, AL_TRUE);
        // With the default position of zero this puts the source at the listener, so distance and
        // panning play no part.
        alSourcei(sources[s], AL_SOURCE_RELATIVE, AL_TRUE);
        // Feeds the slot through send 0 without a filter; the direct path stays as well.
        alSource3i(sources[s], AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), 0, AL_FILTER_NULL);
    }
    alSourcePlayv(kSources, sources.data());
    std::vector<float> block(static_cast<size_t>(kReverbBlock) * 2);
    loopback.Render(block.data(), kReverbBlock);
    for (auto _ : state)
    {
        // The same 47 blocks per iteration as one update of the kit, so the times compare
        // directly.
        for (int b = 0; b < kReverbBlocks; ++b)
            loopback.Render(block.data(), kReverbBlock);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kReverbBlocks * kReverbBlock);
    alSourceStopv(kSources, sources.data());
    alDeleteSources(kSources, sources.data());
    alDeleteBuffers(kSources, buffers.data());
    // The slot can go only once no source sends into it, so the sources are deleted before it.
    efx.deleteSlots(1, &slot);
    efx.deleteEffects(1, &effect);
}
} // namespace

// UseRealTime bases the rates on wall time instead of the CPU time of the benchmark's thread. The
// name's last part tells the engine from its peer.
BENCHMARK(SpatialLowpassEngine)->Name("audio/sources_32_3d_lowpass/engine")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SpatialLowpassOpenAL)->Name("audio/sources_32_3d_lowpass/openal")->Unit(benchmark::kMicrosecond)->UseRealTime();
// Milliseconds here, since one iteration renders 48128 frames where the cases above render 800.
BENCHMARK(KitReverb32)->Name("fmodkit/sfx_reverb_32/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenALReverb32)->Name("fmodkit/sfx_reverb_32/openal")->Unit(benchmark::kMillisecond)->UseRealTime();
