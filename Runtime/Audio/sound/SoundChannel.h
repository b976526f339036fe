// One voice: the engine's side of a kit channel that may not exist yet.
// Settings made before the kit channel exists wait in a buffer and reach it
// in a fixed order when it is attached; the kit channel is unpaused last.
// The instance destroys itself when the kit reports the voice's end; users
// hold it through SoundChannel, which then reads null.
#pragma once

#include <cstdint>

#include "External/FMOD/FMODKit.h"
#include "Runtime/Audio/sound/SoundManager.h"

class SoundChannelInstance
{
public:
    struct ParameterBuffer
    {
        FMOD_VECTOR pos;
        FMOD_VECTOR vel;
        FMOD_VECTOR orientation;
        float insideconeangle, outsideconeangle, outsidevolume;
        float dopplerlevel;
        float minDist, maxDist;
        float panlevel;
        float spread;
        FMOD_CHANNEL_CALLBACK callback;
        FMOD::ChannelGroup* group;
        unsigned int delayhi[4];
        unsigned int delaylo[4];
        float pan;
        unsigned int position_pcm, position_ms;
        int priority;
        FMOD_REVERB_CHANNELPROPERTIES reverbproperties;
        bool mute, loop;

        bool posChanged, velChanged, orientationChanged;
        bool insideconeangleChanged, outsideconeangleChanged, outsidevolumeChanged;
        bool dopplerlevelChanged, minmaxDistChanged, panlevelChanged, spreadChanged;
        bool callbackChanged, groupChanged, panChanged, position_pcmChanged, position_msChanged;
        bool priorityChanged, reverbpropertiesChanged, muteChanged, loopChanged;
        bool delayhiChanged[4];
        bool delayloChanged[4];
        bool pending;

        // Sends every changed value, in the fixed order, when one is pending.
        void Apply(FMOD::Channel* channel);
    };

    SoundChannelInstance(SoundHandle handle, bool paused);
    // The one null instance: a channel whose voice is gone. Its setters and
    // getters answer kFMODInvalidHandle and touch nothing.
    static SoundChannelInstance& Null();
    bool IsNull() const { return this == &Null(); }
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;
    virtual ~SoundChannelInstance();

    void SetFMODChannel(FMOD::Channel* channel);
    FMOD::Channel* GetFMODChannel() const { return m_FMODChannel; }
    void ApplyBufferedParameters();
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void Stop();
    void Update();
    bool IsWaiting() const { return m_WaitingNode.IsInList(); }

    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT set3DMinMaxDistance(float minDist, float maxDist);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT set3DSpread(float spread);
    FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACK callback);
    FMOD_RESULT setChannelGroup(FMOD::ChannelGroup* group);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE type, unsigned int hi, unsigned int lo);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT SetPositionPCM(unsigned int position);
    FMOD_RESULT SetPositionMS(unsigned int position);
    FMOD_RESULT SetLoop(bool loop);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT setPitch(float pitch);
    FMOD_RESULT setPaused(bool paused);

    FMOD_RESULT getDelay(FMOD_DELAYTYPE type, unsigned int* hi, unsigned int* lo) const;
    FMOD_RESULT isPlaying(bool* playing) const;
    FMOD_RESULT GetPositionPCM(unsigned int* position) const;
    FMOD_RESULT GetPositionMS(unsigned int* position) const;
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties) const;
    FMOD_RESULT getCurrentSound(FMOD::Sound** sound) const;

    static FMOD_RESULT FMODChannelCallback(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* commanddata1, void* commanddata2);

    ParameterBuffer m_ParameterBuffer;
    SoundUserDataGeneric m_UserData;
    FMOD::Channel* m_FMODChannel = nullptr;
    SoundHandle m_SoundHandle;
    ListNode<SoundChannelInstance> m_InstanceNode;
    ListNode<SoundChannelInstance> m_WaitingNode;
    ListNode<SoundChannelInstance> m_ManagerNode;
    float m_Volume = 1.0f;
    float m_OneShotVolumeScale = 1.0f;
    float m_Pitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    bool m_Paused;
    bool m_StoppedWhileWaiting = false;
    void* m_AudioSource = nullptr;
    uint32_t m_Flags = 0;
    WeakPtr<SoundChannelInstance>::SharedData* m_WeakData;

    enum
    {
        kOneShot = 1,
    };

    static SoundChannel Create(SoundHandle handle, bool paused);
    SoundChannel GetWeakHandle() const { return SoundChannel(m_WeakData); }

private:
    struct NullTag
    {
    };
    explicit SoundChannelInstance(NullTag);
    FMOD_RESULT SetPosition(unsigned int position, FMOD_TIMEUNIT unit, unsigned int& stored, bool& changed);
};
