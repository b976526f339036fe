// The audio module's entries, named by the module table of the top engine
// library (its internal calls live there too, RegisterModuleICalls_Audio),
// and its interface object.
#pragma once

#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Modules/ModuleManager.h"

// Registers the module's twenty classes, the mixer and web-camera classes
// among them.
void RegisterModuleClasses_Audio(ClassRegistrationContext& context);
// The module's internal calls are registered beside its bindings in the top
// engine library (RegisterModuleICalls_Audio, BindingsRegistration.h).
void InitializeModule_Audio();
void CleanupModule_Audio();

// Allocates the interface object and publishes it; the clean-up frees it and
// publishes null.
IAudio* InitializeAudioModule();
void CleanupAudioModule();

// Forwards the core's calls to the audio manager, its sound manager and the
// video textures, and makes clips and movie textures over downloads.
class AudioModule final : public IAudio
{
public:
    void StopVideoTextures() override;
    void UpdateVideoTextures() override;
    void PauseVideoTextures() override;
    void SuspendVideoTextures() override;
    void ResumeVideoTextures() override;
    Object* CreateMovieTextureFromWWW(WWW& www) override;
    Object* CreateAudioClipFromWWW(WWW& www, bool threeD, bool stream, int audioType) override;
    void SetListenerPause(bool pause) override;
    void SetApplicationPause(bool pause) override;
    void Update() override;
    void FixedUpdate() override;
    bool IsFormatSupportedByPlatform(const char* type) override;
    void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) override;
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override;
    AudioCustomFilter* CreateAudioCustomFilter(ZeruVizorozud* behaviour) override;
    void DeleteAudioCustomFilter(AudioCustomFilter* filter) override;
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) override;
    void AudioManagerAwakeFromLoad(AwakeFromLoadMode mode) override;
};
