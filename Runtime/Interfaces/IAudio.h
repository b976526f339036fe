// The interface through which core code reaches an optional module; published
// by the audio module. Null while the module is absent: callers check first.
#pragma once

class ZeruVizorozud;
class Object;
class WWW;

class IAudio
{
public:
    virtual ~IAudio() {}
    // Frame hooks: after each fixed step, once per frame, and the video textures before rendering.
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void UpdateVideoTextures() {}
    // Pauses or resumes all sound with the player; stops the video textures at an accepted quit.
    virtual void SetApplicationPause(bool pause) { (void)pause; }
    virtual void StopVideoTextures() {}
    virtual void PauseVideoTextures() {}
    // The filter record of a script with OnAudioFilterRead, and its DSP unit.
    virtual void* CreateAudioCustomFilter(ZeruVizorozud& behaviour)
    {
        (void)behaviour;
        return nullptr;
    }
    virtual void* GetOrCreateDSPFromCustomFilter(void* filter)
    {
        (void)filter;
        return nullptr;
    }
    virtual void* GetDSPFromAudioCustomFilter(void* filter)
    {
        (void)filter;
        return nullptr;
    }
    virtual void SetBypassOnDSP(void* dsp, bool bypass) { (void)dsp, (void)bypass; }
    virtual void DeleteAudioCustomFilter(void* filter) { (void)filter; }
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
};

IAudio* GetIAudio();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIAudio(IAudio* value);
