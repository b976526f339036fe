// The interface through which core code reaches an optional module; published
// by the audio module. Null while the module is absent: callers check first.
#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

class AudioCustomFilter;
class ZeruVizorozud;
class Object;
class WWW;
namespace FMOD
{
class DSP;
}

class IAudio
{
public:
    // Pauses or resumes the listener, and all sound with the player.
    virtual void SetListenerPause(bool pause) { (void)pause; }
    virtual void SetApplicationPause(bool pause) { (void)pause; }
    // Each fixed step and once per frame (the module's frame stages call them).
    virtual void FixedUpdate() {}
    virtual void Update() {}
    // The video textures: stopped at an accepted quit, updated before
    // rendering, paused by a scene load, suspended and resumed with the
    // graphics device's resources.
    virtual void StopVideoTextures() {}
    virtual void UpdateVideoTextures() {}
    virtual void PauseVideoTextures() {}
    virtual void SuspendVideoTextures() {}
    virtual void ResumeVideoTextures() {}
    // A movie texture streaming from the download, and an audio clip decoding
    // it (audioType: the clip's sound type); null when nothing can be made.
    virtual Object* CreateMovieTextureFromWWW(WWW& www)
    {
        (void)www;
        return nullptr;
    }
    virtual Object* CreateAudioClipFromWWW(WWW& www, bool threeD, bool stream, int audioType)
    {
        (void)www;
        (void)threeD;
        (void)stream;
        (void)audioType;
        return nullptr;
    }
    // Whether clips of the type (a file extension) play on this platform.
    virtual bool IsFormatSupportedByPlatform(const char* type)
    {
        (void)type;
        return false;
    }
    // The filter record of a script with OnAudioFilterRead, and its DSP unit.
    virtual FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter)
    {
        (void)filter;
        return nullptr;
    }
    virtual AudioCustomFilter* CreateAudioCustomFilter(ZeruVizorozud* behaviour)
    {
        (void)behaviour;
        return nullptr;
    }
    virtual void DeleteAudioCustomFilter(AudioCustomFilter* filter) { (void)filter; }
    virtual FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter)
    {
        (void)filter;
        return nullptr;
    }
    virtual void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) { (void)dsp, (void)bypass; }
    // The audio manager's wake, forwarded by the player core.
    virtual void AudioManagerAwakeFromLoad(AwakeFromLoadMode mode) { (void)mode; }

protected:
    // Not destroyed through the interface: the module frees its own object.
    ~IAudio() = default;
};

IAudio* GetIAudio();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIAudio(IAudio* value);
