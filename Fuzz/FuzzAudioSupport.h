// Start-up shared by the audio fuzz targets and their seed writers: the
// engine's initialisers and the classes with the audio module's, and an audio
// manager made current and woken on the output the caller chose.
#pragma once

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"

// True on the first call only, as InitializeFuzzEngine.
inline bool InitializeFuzzAudioClasses()
{
    if (!InitializeFuzzEngine(kFuzzRuntimeOnly))
        return false;
    RegisterAllClasses();
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
    Object::InitializeAllClasses();
    return true;
}

// The output is ORVIK_AUDIO_OUTPUT's, set before the call.
inline AudioManager* StartFuzzAudioManager()
{
    AudioManager* audio = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
    SetManagerPtrInContext(ManagerContext::kAudioManager, audio);
    audio->AwakeFromLoad(kDefaultAwakeFromLoad);
    return audio;
}
