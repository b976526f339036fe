// Filters on the game object of a source or of the listener. AudioFilter is
// the base of the built-in filter components: each owns one unit of a kit
// effect type, bypassed while the component is disabled. AudioCustomFilter
// turns a script component with OnAudioFilterRead into a kit unit whose read
// callback, on the kit's mixer thread, hands each block to the script.
#pragma once

#include <atomic>

#include "External/FMOD/FMODKit.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class AudioSource;
class AudioListener;
class ZeruVizorozud;

class AudioFilter : public Behaviour
{
public:
    static constexpr int kClassID = 181;
    // The type of a filter without a built-in unit.
    static constexpr int kNoUnit = 0x10000;

    AudioFilter(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~AudioFilter() override;

    static void RegisterClass();
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    // The unit, made on first use (bypassed unless the component is enabled);
    // null for kNoUnit.
    FMOD::DSP* GetDSP();
    void Init();
    void AddToManager() override;
    void RemoveFromManager() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Cleanup();
    void MainThreadCleanup() override;

protected:
    int m_Type = kNoUnit;
    FMOD::DSP* m_DSP = nullptr;
};

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(ZeruVizorozud* behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the unit (bypassed) when there is none; records the domain.
    void Init();
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    // Stops the source that plays only through this filter, releases the unit.
    void Cleanup();
    void WaitForScriptCallback() const;
    bool IsInScriptCallback() const { return m_InScriptCallback.load(); }

    static FMOD_RESULT readCallback(FMOD_DSP_STATE* state, float* inbuffer, float* outbuffer, unsigned int length, int inchannels,
                                    int outchannels);

    MonoDomain* m_Domain = nullptr;
    FMOD::DSP* m_DSP = nullptr;
    ZeruVizorozud* m_Behaviour = nullptr;
    // Written by the mixer thread, read by the main thread.
    std::atomic<bool> m_InScriptCallback{false};
    bool m_Bypass = false;
    AudioSource* m_PlayingSource = nullptr;
    AudioListener* m_Listener = nullptr;
    // A listener or a source has put the unit into its chain.
    bool m_Placed = false;
    // The unit's bypass while the kit restarts.
    bool m_SavedBypassState = true;
    // A block longer than the shared array was left as handed (told once).
    std::atomic<bool> m_ToldTooLong{false};
};

void RegisterClass_AudioFilter();
// An engine thread of the kit that ran a script callback stays attached to
// the scripting runtime until it ends (one attachment more than the call's).
void KeepAudioThreadAttached(MonoDomain* domain);
