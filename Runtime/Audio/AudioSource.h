// A scene component that plays sound at its game object's position: one clip
// on its own channel, fire-and-forget one-shots, or a script filter's sound.
// This holds what a source stores, how it is read (older data upgraded), the
// ranges it keeps, and how it lets go of channels the kit has ended.
#pragma once

#include <cstdint>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioClip;
class AudioMixerGroup;

enum RolloffMode
{
    kRolloffLogarithmic = 0,
    kRolloffLinear = 1,
    kRolloffCustom = 2,
};

class AudioSource : public AudioBehaviour
{
public:
    static constexpr int kClassID = 82;

    struct OneShot
    {
        explicit OneShot(SoundChannel channel) : node(this), channel(channel) {}
        ListNode<OneShot> node;
        SoundChannel channel;
    };

    AudioSource(MemLabelId label, ObjectCreationMode mode);
    ~AudioSource() override;

    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Stops its channels, cleans its filters up and releases its groups.
    void Cleanup();
    // A channel instance that goes calls this with its weak handle.
    void UnbindFromChannelInstance(const SoundChannel& channel);

    float GetPitch() const { return m_Pitch; }
    float GetVolume() const { return m_Volume; }
    bool GetLoop() const { return Loop; }
    bool GetMute() const { return Mute; }
    int GetPriority() const { return Priority; }
    float GetMinDistance() const { return MinDistance; }
    float GetMaxDistance() const { return MaxDistance; }
    float GetPan() const { return Pan2D; }
    float GetDopplerLevel() const { return DopplerLevel; }
    int GetRolloffMode() const { return rolloffMode; }
    float GetInsideConeAngle() const { return m_InsideConeAngle; }
    float GetOutsideConeAngle() const { return m_OutsideConeAngle; }
    float GetOutsideConeVolume() const { return m_OutsideConeVolume; }
    bool GetBypassEffects() const { return BypassEffects; }
    bool GetBypassListenerEffects() const { return BypassListenerEffects; }
    bool GetBypassReverbZones() const { return BypassReverbZones; }
    AnimationCurve& GetCustomRolloffCurve() { return rolloffCustomCurve; }
    AnimationCurve& GetCustomPanLevelCurve() { return panLevelCustomCurve; }
    AnimationCurve& GetCustomSpreadCurve() { return spreadCustomCurve; }
    AnimationCurve& GetCustomReverbZoneMixCurve() { return reverbZoneMixCustomCurve; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }

    // Playback. A time of 0 starts at once, a positive time is a point of
    // the manager's DSP time, a negative one a delay from its next update.
    void Play(double time = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    bool IsPaused() const;
    bool AnyChannelPaused() const;
    float GetSecPosition() const;
    // Seconds that are negative, not a number or too large clamp to 0..2^32-1.
    void SetSecPosition(float seconds);
    void SetSamplePosition(uint32_t samples);
    // The main channel's position in samples; without one, the stored start.
    uint32_t GetSamplePosition() const;
    // Playing, or waiting for its scheduled start.
    bool IsPlayingScripting() const;
    // Stores a different group and routes the groups again.
    void SetOutputAudioMixerGroup(const PPtr<AudioMixerGroup>& group);
    // A negative time starts at the paused ticks (no earlier).
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);
    void GetOutputData(float* samples, int count, int channel);
    void GetSpectrumData(float* samples, int count, int channel, FMOD_DSP_FFT_WINDOW window);
    void SetAudioClip(AudioClip* clip);
    // Holds or releases every channel by the manager's pauses and m_Paused.
    void UpdatePauseState();
    void CorrectScheduledTimeAfterUnpause(uint64_t ticks);
    void Update() override;
    void FixedUpdate() override;
    void DoUpdate();
    // A channel's 3D state: position, velocity (the pass's own when given,
    // otherwise computed here and the position kept), and with a listener
    // the distance-driven blend, reverb send, spread and low-pass cutoff.
    // False when the channel is not live or the kit no longer knows it.
    bool UpdateParameters(SoundChannel& channel, const Vector3f* passVelocity = nullptr);

    // The distance gain of the rolloff mode, 0 to 1.
    float CalculateVolumeModifierForDistance(float distance) const;
    // The kit's rolloff callback: the owning source's gain, 1 for any other channel.
    static float rolloffCallback(FMOD_CHANNEL* channel, float distance);
    // The custom rolloff curve from the older rolloff settings.
    void CreateOpenALRolloff(float rolloffFactor, float minVolume, float maxVolume);
    // The spatial blend, spread (degrees) and reverb zone mix as single keys.
    float GetPanLevel() const;
    void SetPanLevel(float level);
    float GetSpread() const;
    void SetSpread(float degrees);
    float GetReverbZoneMix() const;
    void SetReverbZoneMix(float mix);
    // Each copies the curve only when it differs from the stored one.
    void SetCustomRolloffCurve(const AnimationCurve& curve);
    void SetCustomPanLevelCurve(const AnimationCurve& curve);
    void SetCustomSpreadCurve(const AnimationCurve& curve);
    void SetCustomReverbZoneMixCurve(const AnimationCurve& curve);
    // The reverb send in millibels for a zone mix (-10000 to 1000).
    static int ReverbRoomLevel(float mix);

    // Setters that keep every live channel (the main one, then each one-shot)
    // in step; each stores the clamped value first.
    void SetVolume(float volume);
    // Infinite, NaN and (for a compressed clip not decoded on load) negative
    // pitches are refused with a warning.
    void SetPitch(float pitch);
    void SetPriority(int priority);
    void SetDopplerLevel(float level);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetPan(float pan);
    void SetMute(bool mute);
    // The main channel loops; one-shots never do.
    void SetLoop(bool loop);
    void SetInsideConeAngle(float angle);
    void SetOutsideConeAngle(float angle);
    void SetOutsideConeVolume(float volume);
    // These reroute the groups.
    void SetIgnoreListenerVolume(bool ignore);
    void SetBypassEffects(bool bypass);
    void SetBypassListenerEffects(bool bypass);
    void SetBypassReverbZones(bool bypass);
    void SetIgnoreListenerPause(bool ignore);
    // Every property again, after the routing.
    void AssignProps();
    // The dry group (every channel plays into it) and the wet group (the
    // filters), made on first use, then routed.
    void CreateFMODGroups();
    // dry -> wet -> target, or dry -> target with the effects bypassed; the
    // target is one of the manager's four groups.
    void ConfigureFMODGroups();
    // The filter units of the game object in component order.
    bool GetFilterComponents(std::vector<FMOD::DSP*>& units, bool create) const;
    void ApplyFilters();
    void SetRolloffMode(int mode) { rolloffMode = mode; }

    // Stored, in order.
    PPtr<AudioMixerGroup> OutputAudioMixerGroup;
    PPtr<AudioClip> m_audioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool Loop = false;
    bool Mute = false;
    int Priority = 128;
    float DopplerLevel = 1.0f;
    float MinDistance = 1.0f;
    float MaxDistance = 500.0f;
    float Pan2D = 0.0f;
    int rolloffMode = kRolloffLogarithmic;
    bool BypassEffects = false;
    bool BypassListenerEffects = false;
    bool BypassReverbZones = false;
    AnimationCurve rolloffCustomCurve;
    AnimationCurve panLevelCustomCurve;
    AnimationCurve spreadCustomCurve;
    AnimationCurve reverbZoneMixCustomCurve;

    // Run time.
    float m_InsideConeAngle = 360.0f;
    float m_OutsideConeAngle = 360.0f;
    float m_OutsideConeVolume = 1.0f;
    bool m_IgnoreListenerVolume = false;
    bool m_IgnoreListenerPause = false;
    int m_VelocityUpdateMode = 0;
    SoundChannel m_Channel;
    List<OneShot> m_OneShots;
    FMOD::ChannelGroup* m_dryGroup = nullptr;
    FMOD::ChannelGroup* m_wetGroup = nullptr;
    FMOD::DSP* m_PlayingDSP = nullptr;
    double m_ScheduledTime = 0.0;
    bool m_HasScheduledStartDelay = false;
    bool m_HasScheduledEndDelay = false;
    Vector3f m_LastUpdatePosition = Vector3f(0.0f, 0.0f, 0.0f);
    uint64_t m_PauseStartDSPTime = 0;
    uint32_t m_SamplePosition = 0;
    bool m_Paused = true;
    bool m_ConvertLegacy2D = false;
    ListNode<AudioSource> m_PlayingSourcesNode;
    ListNode<AudioSource> m_ScheduledSourcesNode;

    static constexpr int kStoredVersion = 4;

private:
    // The live channel instances: the main one, then the one-shots.
    template <class Visit> void ForEachChannel(const Visit& visit);
    template <class Visit> void ForEachChannel(const Visit& visit) const;
    void SetScheduledDelay(FMOD_DELAYTYPE type, double time, bool& flag);
    Vector3f CurrentPosition() const;
    Vector3f ComputeVelocity(const Vector3f& position) const;
};

void RegisterClass_AudioSource();
