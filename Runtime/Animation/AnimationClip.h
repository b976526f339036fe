// The keyframed animation asset both animation systems play: curve lists by
// transform path and property for the legacy component, the animation
// core's muscle clip with the bindings naming what its curves drive for the
// animator, events, and the clip's sample rate, wrap mode and bounds.
// Main thread only, except ThreadedCleanup (the muscle clip, its allocator
// and the binding constant only).
#pragma once

#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/CompressedAnimationCurve.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/gaitrix/generic/Memory.h"

class AnimationState;
class MonoScript;
namespace gaitrix
{
namespace animation
{
struct ClipMuscleConstant;
}
} // namespace gaitrix

namespace OrvikEngine
{
namespace Animation
{
// The bindings of a muscle clip's curves, and the objects its object-reference
// curves switch between.
struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{kMemDynamicArray};
    dynamic_array<PPtr<Object>> pptrCurveMapping{kMemDynamicArray};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    static constexpr size_t MinimumStreamedSize() { return 8; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};
} // namespace Animation
} // namespace OrvikEngine

// The stored curve records: the curve first, then what it animates. The
// minimum sizes bound a stored count by the bytes left.
struct QuaternionCurve
{
    OrvikStr path;
    AnimationCurveQuat curve;

    // Every member is built by its own constructor: a list read in place
    // builds each record once (an empty-parenthesis value would clear it first).
    QuaternionCurve() {}

    static const char* GetTypeString() { return "QuaternionCurve"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStreamedSize() { return 16; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct Vector3Curve
{
    OrvikStr path;
    AnimationCurveVec3 curve;

    // Every member is built by its own constructor: a list read in place
    // builds each record once (an empty-parenthesis value would clear it first).
    Vector3Curve() {}

    static const char* GetTypeString() { return "Vector3Curve"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStreamedSize() { return 16; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct FloatCurve
{
    OrvikStr path;
    OrvikStr attribute;
    int classID = 0;
    // The script class when classID is 114.
    PPtr<MonoScript> script;
    AnimationCurve curve;

    // Every member is built by its own constructor or initialiser: a list
    // read in place builds each record once (an empty-parenthesis value would
    // clear it first).
    FloatCurve() {}

    // Every field but the curve.
    void CopyWithoutCurve(FloatCurve& destination) const;

    static const char* GetTypeString() { return "FloatCurve"; }
    static constexpr size_t MinimumStreamedSize() { return 36; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    static constexpr size_t MinimumStreamedSize() { return 16; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    OrvikStr path;
    OrvikStr attribute;
    int classID = 0;
    PPtr<MonoScript> script;
    dynamic_array<PPtrKeyframe> curve;

    static const char* GetTypeString() { return "PPtrCurve"; }
    static constexpr size_t MinimumStreamedSize() { return 28; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

// Filled by GetStats, in this order.
struct AnimationClipStats
{
    int size;
    int positionCurves;
    int rotationCurves;
    int scaleCurves;
    int muscleCurves;
    int genericCurves;
    int pptrCurves;
    int totalCurves;
    int constantCurves;
    int denseCurves;
    int streamCurves;
};

class AnimationClip : public Motion
{
public:
    template <class T> using CurveVector = std::vector<T, stl_allocator<T, kMemAnimationId>>;
    typedef CurveVector<QuaternionCurve> QuaternionCurves;
    typedef CurveVector<Vector3Curve> Vector3Curves;
    typedef CurveVector<FloatCurve> FloatCurves;
    typedef CurveVector<PPtrCurve> PPtrCurves;
    typedef CurveVector<AnimationEvent> Events;
    typedef CurveVector<CompressedAnimationCurve> CompressedQuaternionCurves;
    typedef List<AnimationState> AnimationStateList;
    // Told of every change of a clip (null when the clip is going away),
    // with the legacy states playing it.
    typedef void DidModifyClipCallback(AnimationClip* clip, AnimationStateList& states);

    AnimationClip(MemLabelId label, ObjectCreationMode mode);
    ~AnimationClip() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void ThreadedCleanup();
    void SetName(const char* name) override;

    // After a run-time change: optionally drops the muscle clip (nothing
    // rebuilds it), tells the users, forgets the range and calls the
    // modified-clip callback.
    void ClipWasModified(bool cleanupMuscleClip = false);
    void ClipWasModifiedAndUpdateMuscleRange() { ClipWasModified(true); }
    void UpdateMuscleClipRange() {}
    void CheckConsistency() override {}
    void CleanupGaitrixData();

    void SetSampleRate(float rate) { m_SampleRate = rate; }
    float GetSampleRate() const { return m_SampleRate; }
    void SetLegacy(bool legacy) { m_Legacy = legacy; }
    bool IsLegacy() override { return m_Legacy; }

    void ClearCurves();
    void EnsureQuaternionContinuity();
    // The run-time curve editor of legacy clips; a null curve removes.
    void SetCurve(const OrvikStr& path, int classID, PPtr<MonoScript> script, const OrvikStr& attribute, const AnimationCurve* curve);
    bool GetCurve(const OrvikStr& path, int classID, PPtr<MonoScript> script, const OrvikStr& attribute, AnimationCurve* curve);
    void AddRotationCurve(const AnimationCurveQuat& curve, const OrvikStr& path);
    void AddPositionCurve(const AnimationCurveVec3& curve, const OrvikStr& path);
    void AddScaleCurve(const AnimationCurveVec3& curve, const OrvikStr& path);
    void AddFloatCurve(const AnimationCurve& curve, const OrvikStr& path, int classID, const OrvikStr& attribute);

    // Events, kept sorted by time. Both setters tell the users, forget the
    // range and call the modified-clip callback.
    bool HasAnimationEvents() const { return !m_Events.empty(); }
    void SetRuntimeEvents(const AnimationEvent* events, size_t count);
    // Goes before every event of an equal time.
    void AddRuntimeEvent(const AnimationEvent& event);
    // Calls the events passed on the way from previousTime to currentTime on
    // the component's game object (wrapping past the end, or past the start
    // when backward); a call may change the list, which is read again after
    // each.
    void FireAnimationEvents(float previousTime, float currentTime, Orvik::Component& component, AnimatorStateInfo* stateInfo,
                             AnimatorClipInfo* clipInfo, bool includePreviousTime, bool backward);

    // The rotation curves in their stored compressed form, and back (the
    // rotation curves become exactly the list's). Neither tells users nor
    // forgets the range: the readers that call them load the clip next.
    void CompressCurves(CompressedQuaternionCurves& compressed);
    void DecompressCurves(const CompressedQuaternionCurves& compressed);

    // The muscle clip when there is one with a non-zero size, else null.
    gaitrix::animation::ClipMuscleConstant* GetRuntimeAsset();
    void GetStats(AnimationClipStats& stats);
    float GetAverageDuration() override;
    float GetAverageAngularSpeed() override;
    Vector3f GetAverageSpeed() override;
    float GetApparentSpeed() override;
    bool IsLooping() override;
    bool IsHumanMotion() override;
    AnimationClipVector GetAnimationClips() const override;

    // The time range of every curve and event; (0, 1) for none.
    std::pair<float, float> GetRange();
    float GetLength();

    static void SetDidModifyClipCallback(DidModifyClipCallback* callback);

    int GetClassIDVirtualInternal() const override { return CLASS_AnimationClip; }
    static int GetClassIDStatic() { return CLASS_AnimationClip; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // The key arrays of one curve list as the native streamed reader loads
    // them: one block under the reader's label, which the arrays view (they
    // own nothing of it; a change that grows a curve's keys copies them out).
    struct LoadedKeys
    {
        void* block = nullptr;
        MemLabelId label = kMemAnimation;
        LoadedKeys() = default;
        LoadedKeys(const LoadedKeys&) = delete;
        LoadedKeys& operator=(const LoadedKeys&) = delete;
        ~LoadedKeys() { Free(); }
        void Free();
    };
    enum
    {
        kLoadedRotationKeys,
        kLoadedPositionKeys,
        kLoadedScaleKeys,
        kLoadedFloatKeys,
        kLoadedKeyLists
    };

    gaitrix::memory::ChainedAllocator m_Allocator;
    AnimationStateList m_AnimationStates;
    float m_SampleRate;
    bool m_Compressed;
    bool m_UseHighQualityCurve;
    int m_WrapMode;
    // Before the curve lists, so that it outlives the arrays viewing it.
    LoadedKeys m_LoadedKeys[kLoadedKeyLists];
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    PPtrCurves m_PPtrCurves;
    Events m_Events;
    bool m_Legacy;
    gaitrix::animation::ClipMuscleConstant* m_MuscleClip;
    UInt32 m_MuscleClipSize;
    OrvikEngine::Animation::AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange;
    AABB m_Bounds;

private:
    void CallDidModifyClip(AnimationClip* clip);
    template <class TransferFunction> void TransferRotationCurves(TransferFunction& transfer);
    template <class TransferFunction> void TransferMuscleClipAndBindings(TransferFunction& transfer);
    // Old data: curves of the root motion renamed, the animation type.
    void RenameOldRootMotionCurves();
    void AppendBindingsFromValueConstants();
    void EnsureMuscleClip();
};

extern AnimationClip::DidModifyClipCallback* gDidModifyClipCallback;
