#include "Runtime/Audio/AudioModule.h"

#include "External/FMOD/FMODKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/MovieTexture.h"

void RegisterModuleClasses_Audio(ClassRegistrationContext&)
{
    RegisterClass_AudioManager();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
    RegisterClass_AudioClip();
    RegisterClass_AudioBehaviour();
    RegisterClass_SampleClip();
    RegisterClass_AudioReverbFilter();
    RegisterClass_AudioHighPassFilter();
    RegisterClass_AudioChorusFilter();
    RegisterClass_AudioReverbZone();
    RegisterClass_AudioEchoFilter();
    RegisterClass_AudioLowPassFilter();
    RegisterClass_AudioDistortionFilter();
    RegisterClass_AudioFilter();
    RegisterClass_AudioMixer();
    RegisterClass_AudioMixerGroup();
    RegisterClass_AudioMixerSnapshot();
    RegisterClass_BaseVideoTexture();
    RegisterClass_MovieTexture();
    RegisterClass_WebCamTexture();
}

void InitializeModule_Audio()
{
    InitializeAudioModule();
}

void CleanupModule_Audio()
{
    CleanupAudioModule();
}

namespace
{
// The module the frame's audio stages run.
AudioModule* s_FrameModule = nullptr;

void ForwardAudioFixedUpdate()
{
    s_FrameModule->FixedUpdate();
}

void ForwardAudioUpdate()
{
    s_FrameModule->Update();
}

void ForwardAudioUpdateVideoTextures()
{
    s_FrameModule->UpdateVideoTextures();
}
} // namespace

IAudio* InitializeAudioModule()
{
    AudioModule* module = ORVIK_NEW(AudioModule, kMemAudio)();
    SetIAudio(module);
    s_FrameModule = module;
    gPlayerLoopModuleStages.AudioFixedUpdate = &ForwardAudioFixedUpdate;
    gPlayerLoopModuleStages.AudioUpdate = &ForwardAudioUpdate;
    gPlayerLoopModuleStages.AudioUpdateVideoTextures = &ForwardAudioUpdateVideoTextures;
    return module;
}

void CleanupAudioModule()
{
    gPlayerLoopModuleStages.AudioFixedUpdate = nullptr;
    gPlayerLoopModuleStages.AudioUpdate = nullptr;
    gPlayerLoopModuleStages.AudioUpdateVideoTextures = nullptr;
    s_FrameModule = nullptr;
    AudioModule* module = static_cast<AudioModule*>(GetIAudio());
    SetIAudio(nullptr);
    ORVIK_DELETE(module, kMemAudio);
}

void AudioModule::SetListenerPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetListenerPause(pause);
}

void AudioModule::SetApplicationPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetApplicationPause(pause);
}

void AudioModule::Update()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    manager->Update();
    if (SoundManager* sounds = manager->GetSoundManager())
        sounds->Update();
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

bool AudioModule::IsFormatSupportedByPlatform(const char* type)
{
    return type != nullptr && AudioClip::IsFormatSupportedByPlatform(type);
}

void AudioModule::SetBypassOnDSP(FMOD::DSP* dsp, bool bypass)
{
    if (dsp != nullptr)
        dsp->setBypass(bypass);
}

FMOD::DSP* AudioModule::GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter)
{
    FMOD::DSP* dsp = filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
    // A script bound after its component was added gets its unit only now:
    // a listener or a source with groups on its game object takes it into its
    // chain at once. The walk comes back here for this unit, marked placed.
    if (dsp != nullptr && !filter->m_Placed && filter->m_PlayingSource == nullptr && filter->m_Behaviour != nullptr)
    {
        Orvik::GameObject* go = filter->m_Behaviour->GetGameObjectPtr();
        AudioListener* listener = go != nullptr ? go->QueryComponent<AudioListener>() : nullptr;
        AudioSource* source = go != nullptr ? go->QueryComponent<AudioSource>() : nullptr;
        if (listener != nullptr && listener->m_Node.IsInList())
        {
            filter->m_Placed = true;
            filter->m_Listener = listener;
            listener->ApplyFilters();
        }
        else if (source != nullptr && source->m_wetGroup != nullptr)
        {
            filter->m_Placed = true;
            source->ApplyFilters();
        }
    }
    return dsp;
}

AudioCustomFilter* AudioModule::CreateAudioCustomFilter(ZeruVizorozud* behaviour)
{
    return behaviour != nullptr ? ORVIK_NEW(AudioCustomFilter, kMemAudio)(behaviour) : nullptr;
}

void AudioModule::DeleteAudioCustomFilter(AudioCustomFilter* filter)
{
    if (filter == nullptr)
        return;
    // The unit's release waits for a block the mixer is running through it.
    filter->Cleanup();
    filter->WaitForScriptCallback();
    ORVIK_DELETE(filter, kMemAudio);
}

FMOD::DSP* AudioModule::GetDSPFromAudioCustomFilter(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetDSP() : nullptr;
}

void AudioModule::AudioManagerAwakeFromLoad(AwakeFromLoadMode mode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AwakeFromLoad(mode);
}

void AudioModule::StopVideoTextures()
{
    BaseVideoTexture::StopVideoTextures();
}

void AudioModule::UpdateVideoTextures()
{
    BaseVideoTexture::UpdateVideoTextures();
}

void AudioModule::PauseVideoTextures()
{
    BaseVideoTexture::PauseVideoTextures();
}

void AudioModule::SuspendVideoTextures()
{
    BaseVideoTexture::SuspendVideoTextures();
}

void AudioModule::ResumeVideoTextures()
{
    BaseVideoTexture::ResumeVideoTextures();
}

Object* AudioModule::CreateMovieTextureFromWWW(WWW& www)
{
    MovieTexture* texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    texture->InitStream(&www);
    return texture;
}

Object* AudioModule::CreateAudioClipFromWWW(WWW& www, bool threeD, bool stream, int audioType)
{
    // Every download sound is made in 3D (its mode has the bit), so threeD
    // changes nothing; the clip streams only when asked to.
    (void)threeD;
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    clip->EnableLegacyMode();
    clip->Reset();
    if (clip->InitStream(&www, nullptr, stream, false, audioType))
        return clip;
    DestroySingleObject(clip);
    return nullptr;
}
