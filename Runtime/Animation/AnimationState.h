// The playback state of one clip inside a legacy animation component: its
// time and wrapped time, speed, weight and fade, layer, wrap and blend mode,
// the transforms it is restricted to and the next event to reach. Not an
// engine object: the component owns and deletes it. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include "Runtime/Allocator/STLAllocator.h"
#include <utility>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class AnimationClip;
class Transform;
namespace Orvik
{
class Component;
}

class AnimationState
{
public:
    enum WrapMode
    {
        kWrapNone = 0,
        kWrapClampStop = 1,
        kWrapRepeat = 2,
        kWrapMirror = 4,
        kWrapClampHold = 8,
    };
    enum BlendMode
    {
        kBlendModeBlend = 0,
        kBlendModeAdditive = 1,
    };
    enum EventSearch
    {
        kEventIndexValid = 0,
        kEventSearchNeeded = 1,
        kEventNoneAhead = 2,
        kEventHalted = 3,
    };
    enum
    {
        kDirtyMixingTransforms = 1,
        kDirtyLayer = 2,
    };
    typedef std::pair<float, float> Range;
    // One entry per bound curve of the owner: the clip's curve that drives
    // it (a rotation, position/scale or float curve by the bound curve's
    // type), or null.
    typedef void** Curves;
    typedef std::map<int32_t, bool> MixingTransforms;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const OrvikStr& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

    void SetTime(float time);
    void SetSpeed(float speed);
    void SetWrapMode(int mode);
    // Enabling sets the last global time to now, so the next update adds nothing.
    void SetEnabled(bool enabled);
    void Stop();
    void SetWeightTarget(float target, float length, bool stopWhenFadedOut);
    void SetWeightTargetImmediate(float target, bool stopWhenFadedOut);
    void SetupFadeout(float length) { m_FadeOutLength = length; }
    void SetupStopTime();

    // True when the state stopped during this update.
    bool UpdateAnimationState(double globalTime, Orvik::Component& owner);
    bool UpdateFading(float deltaTime);
    bool UpdateBlendingWeight(float deltaTime, bool immediate);
    // True when it ran to toTime without a handler changing time or direction.
    bool FireEvents(float ignored, float toTime, bool forward, Orvik::Component& owner, float eventBase, float timeBase, bool negate);

    void AddMixingTransform(Transform& transform, bool recursive);
    void RemoveMixingTransform(Transform& transform);
    bool ShouldMixTransform(Transform& transform) const;
    const MixingTransforms& GetMixingTransforms() const { return m_MixingTransforms; }

    void AllocateCurves(int count);
    void CleanupCurves();
    void SetClonedCurves(AnimationState& source);
    Curves GetCurves() const { return m_Curves; }

    // Brackets the final sample of a state that stopped this update.
    void SetupUnstoppedState();
    void CleanupUnstoppedState();

    static void InitializeClass();
    static void CleanupClass();
    static void DidModifyAnimationClip(AnimationClip* clip, List<AnimationState>& states);

    // The time after wrapping; repeat and mirror of a zero-length range give
    // its start.
    static double WrapTime(double time, const Range& range, int wrapMode);

    // What scripts and the component read and write directly.
    bool GetEnabled() const { return m_Enabled; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    // Time and speed over the length; 0 for a state of length 0 (never NaN or
    // infinity). The setters multiply by the length.
    float GetNormalizedTime() const { return m_CachedRange.second != 0.0f ? static_cast<float>(m_Time / m_CachedRange.second) : 0.0f; }
    void SetNormalizedTime(float value) { SetTime(value * m_CachedRange.second); }
    float GetSpeed() const { return m_Speed; }
    float GetSyncedSpeed() const { return m_SyncedSpeed; }
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    float GetNormalizedSpeed() const { return m_CachedRange.second != 0.0f ? m_Speed / m_CachedRange.second : 0.0f; }
    void SetNormalizedSpeed(float value) { m_Speed = m_SyncedSpeed = value * m_CachedRange.second; }
    float GetLength() const { return m_CachedRange.second; }
    const Range& GetRange() const { return m_CachedRange; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer)
    {
        m_Layer = layer;
        m_DirtyMask |= kDirtyLayer;
    }
    int GetWrapMode() const { return m_WrapMode; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    AnimationClip* GetClip() const { return m_Clip; }
    const OrvikStr& GetName() const { return m_Name; }
    void SetName(const OrvikStr& name) { m_Name = name; }
    const OrvikStr& GetParentName() const { return m_ParentName; }
    void SetParentName(const OrvikStr& name) { m_ParentName = name; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    float GetWeightTarget() const { return m_WeightTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetStoppedWrappedTime() const { return m_StoppedWrappedTime; }
    double GetLastGlobalTime() const { return m_LastGlobalTime; }
    bool IsFading() const { return m_Fading; }
    bool GetStopWhenFadedOut() const { return m_StopWhenFadedOut; }
    bool GetAutoCleanup() const { return m_AutoCleanup; }
    void SetAutoCleanup() { m_AutoCleanup = true; }
    bool ShouldCleanup() const { return m_ShouldCleanup; }
    void SetShouldCleanup() { m_ShouldCleanup = true; }
    bool IsClone() const { return m_IsClone; }
    bool OwnsCurves() const { return m_OwnsCurves; }
    bool HasAnimationEvent() const { return m_HasAnimationEvent; }
    int GetEventSearch() const { return m_EventSearch; }
    int GetEventIndex() const { return m_EventIndex; }
    int GetDirtyMask() const { return m_DirtyMask; }
    void SetDirtyMask(int mask) { m_DirtyMask = mask; }
    void ClearDirtyMask() { m_DirtyMask = 0; }
    ListNode<AnimationState>& GetClipNode() { return m_ClipNode; }
    uint32_t GetScriptingHandle() const { return m_ScriptingHandle; }
    // Scripts holding the state see a null pointer from now on (main thread).
    void ReleaseScriptingObject();
    void SetScriptingHandle(uint32_t handle) { m_ScriptingHandle = handle; }

private:
    // Stops playing; the fade and end stops also keep the wrapped time they
    // stopped at.
    void StopInternal(bool keepStoppedTime);
    bool EventsMayFire() const;

    uint32_t m_ScriptingHandle;
    Curves m_Curves;
    float m_Weight;
    float m_WrappedTime;
    double m_Time;
    double m_LastGlobalTime;
    int32_t m_Layer;
    float m_Speed;
    float m_SyncedSpeed;
    float m_StopTime;
    float m_FadeOutLength;
    float m_WeightTarget;
    bool m_Fading : 1;
    bool m_Enabled : 1;
    bool m_StopWhenFadedOut : 1;
    bool m_AutoCleanup : 1;
    bool m_OwnsCurves : 1;
    bool m_FadeOutStarted : 1;
    bool m_ShouldCleanup : 1;
    bool m_HasAnimationEvent : 1;
    bool m_IsClone : 1;
    unsigned m_EventSearch : 2;
    int32_t m_EventIndex;
    int32_t m_DirtyMask;
    int32_t m_WrapMode;
    int32_t m_BlendMode;
    float m_FadeSpeed;
    float m_StoppedWrappedTime;
    float m_SavedWeight;
    Range m_CachedRange;
    AnimationClip* m_Clip;
    ListNode<AnimationState> m_ClipNode;
    OrvikStr m_Name;
    OrvikStr m_ParentName;
    MixingTransforms m_MixingTransforms;
};

// The managed object scripts see for the state (made on first use, the same
// one afterwards), or null for null.
MonoObject* TrackedReferenceToScriptingObject(AnimationState* state);
