// The legacy animation component (class 111): a list of legacy clips, one
// state per clip (made on first need), played by name (play, cross-fade,
// blend, queue, stop, rewind, layer sync), and once per update the states
// advanced, queued ones started, finished clones deleted and the blend of
// their curves written onto the hierarchy below the game object. It joins
// the animation manager's update or physics list while it is enabled,
// active, has states and, when culling by renderers, one of the renderers
// below is visible. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/LinkedList.h"

class AnimationClip;
class Renderer;
class Transform;

class Animation : public Behaviour
{
public:
    enum PlayMode
    {
        kPlayStopLayer = 0,
        kPlayEnqueue = 1,
        kPlayStopEverything = 4,
    };
    enum QueueMode
    {
        kQueueAfterOthers = 0,
    };
    enum CullingType
    {
        kCullingNone = 0,
        kCullingByRenderers = 1,
    };
    enum
    {
        kDirtyRebind = 1,
        kDirtySortStates = 2,
        kMaxActiveStates = 32,
    };
    struct QueuedAnimation
    {
        int mode;
        float fadeLength;
        AnimationState* state;
    };
    typedef std::vector<AnimationState*> AnimationStates;
    typedef std::vector<PPtr<AnimationClip>> Animations;
    typedef std::vector<QueuedAnimation> QueuedAnimations;

    Animation(MemLabelId label, ObjectCreationMode mode);
    ~Animation() override;

    int GetClassIDVirtualInternal() const override { return CLASS_Animation; }
    static int GetClassIDStatic() { return CLASS_Animation; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Deactivate(Orvik::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- states and clips ----
    void BuildAnimationStates();
    void ReleaseAnimationStates();
    AnimationStates& GetAnimationStates() { return m_States; }
    AnimationState* GetState(const OrvikStr& name);
    AnimationState* GetState(AnimationClip* clip);
    // The argument when it is one of this component's states, else null.
    AnimationState* GetState(AnimationState* state);
    AnimationClip* GetClipWithNameSerialized(const OrvikStr& name);
    void AddClip(AnimationClip& clip, const OrvikStr& name, int firstFrame, int lastFrame, bool addLoopFrame);
    void AddClip(AnimationClip& clip);
    void RemoveClip(AnimationClip& clip);
    void RemoveClip(const OrvikStr& name);
    int GetClipCount() const { return static_cast<int>(m_Animations.size()); }
    void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
    PPtr<AnimationClip> GetClip() const { return m_Animation; }
    void SetClips(const Animations& clips) { m_Animations = clips; }
    const Animations& GetClips() const { return m_Animations; }
    AnimationState* CloneAnimation(AnimationState* state);
    void SortAnimationStates();
    // The clip when it is legacy, else null after a warning.
    AnimationClip* GetClipLegacyWarning(AnimationClip* clip);

    // ---- playback ----
    bool Play(int mode);
    bool Play(const OrvikStr& name, int mode);
    void Play(AnimationState& state, int mode);
    void CrossFade(const OrvikStr& name, float fadeLength, int mode);
    void CrossFade(AnimationState& state, float fadeLength, int mode, bool clearQueued);
    void Blend(const OrvikStr& name, float targetWeight, float fadeLength);
    void Blend(AnimationState& state, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFade(const OrvikStr& name, float fadeLength, int queueMode, int playMode);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode);
    void Stop();
    void Stop(const OrvikStr& name);
    void Stop(AnimationState& state) { state.Stop(); }
    void Rewind();
    void Rewind(const OrvikStr& name);
    void Rewind(AnimationState& state) { state.SetTime(0.0f); }
    bool IsPlaying();
    bool IsPlaying(const OrvikStr& name);
    bool IsPlayingLayer(int layer);
    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_WrapMode; }
    void SyncLayer(int layer);
    void SyncLayerTime(int layer);

    // ---- the per-update step and sampling ----
    void UpdateAnimation(double time);
    void UpdateQueuedAnimations(bool& needsSample);
    void Sample();
    void SampleDefaultClip(double time);
    void SampleInternal();

    // ---- culling and the manager ----
    void SetAnimatePhysics(bool animatePhysics);
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetCullingType(int type);
    int GetCullingType() const { return m_CullingType; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool IsVisible() const { return m_Visible; }
    void SetVisibleRenderers(bool visible) { SetVisibleInternal(visible); }
    void SetVisibleBounds(bool visible) { SetVisibleInternal(visible); }
    // The script-facing bounds keep nothing.
    AABB GetLocalBounds() const { return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)); }
    void SetLocalBounds(const AABB&) {}
    const std::vector<Renderer*>& GetContainedRenderers() const { return m_ContainedRenderers; }
    const BoundCurves& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<Transform*>& GetCachedTransformRoots() const { return m_CachedTransformRoots; }
    int GetTransformChangedMask() const { return m_TransformChangedMask; }
    int GetActiveStateCount() const { return m_ActiveStateCount; }
    ListNode<Animation>& GetAnimationManagerNode() { return m_AnimationManagerNode; }

    static void AnimationVisibilityCallback(void* animation, Object* renderer, int event);

private:
    void ValidateBoundCurves();
    void RebuildStateForEverything();
    bool RebuildBoundStateMask();
    void BlendOptimized();
    void BlendGeneric();
    void BlendAdditive();
    void SendTransformChangedToCachedTransform();
    void CleanupBoundCurves();
    void StopQueuedClones(bool allLayers, int layer, const OrvikStr* parentName);
    AnimationState* NewState(const OrvikStr& name, AnimationClip& clip, bool isClone, int wrapMode);
    void DeleteState(size_t index);
    int ClipWrapMode(AnimationClip& clip) const;
    void LogComponentError(const std::string& message);

    void RecomputeContainedRenderers();
    void RecomputeContainedRenderersRecurse(Transform& transform);
    void ClearContainedRenderers();
    void RemoveContainedRenderer(Renderer* renderer);
    void CheckRendererVisibleState();
    void SetVisibleInternal(bool visible);
    // Joins the manager when it may, and advances at once when newly joined.
    void JoinAfterVisibilityChange();

    int m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    bool m_Visible;
    int m_CullingType;
    std::vector<Transform*> m_CachedTransformRoots;
    int m_TransformChangedMask;
    std::vector<Renderer*> m_ContainedRenderers;
    BoundCurves m_BoundCurves;
    // The distinct objects the bound curves write, validated before each sample.
    std::vector<std::pair<int, Object*>> m_BoundTargets;
    // The object map's removal count when the targets were last found alive:
    // while it stands, no target can have gone.
    uint32_t m_BoundTargetsRemovalCount = 0;
    AnimationStates m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates];
    int m_ActiveStateCount;
    uint32_t m_DirtyMask;
    ListNode<Animation> m_AnimationManagerNode;
    std::vector<int> m_SyncLayers;
    PPtr<AnimationClip> m_Animation;
    Animations m_Animations;
    QueuedAnimations m_Queued;
};
