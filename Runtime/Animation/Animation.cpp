/*
 * Plays animation clips on a hierarchy of objects: it keeps one state per clip, advances the
 * states on each update and writes their weighted curves into the bound targets. Play and fade
 * calls only change state weights and flags; UpdateAnimation then advances time, starts queued
 * clones and calls SampleInternal. Sampling rebinds curves and sorts states when the dirty mask
 * asks for it, blends normal states by layer, and adds additive states on top. The bound curves
 * and the curve array of each state share one index, so both are rebuilt together. Membership in
 * the manager's lists, partly driven by renderer visibility, decides whether updates arrive.
 */
#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// States at or below this weight are treated as silent: they are neither blended nor a reason to
// sample.
const float kWeightEpsilon = 0.0001f;
// A summed rotation shorter than this has no usable direction and becomes the identity.
const float kIdentityEpsilon = 0.00001f;
const TransferMetaFlags kClipReferenceFlags = static_cast<TransferMetaFlags>(2048);
// Weight buffers smaller than this stay on the stack.
const size_t kStackWeightBytes = 2000;

// Takes the name twice, so callers pass it for both placeholders.
const char* const kAnimationNotFoundError =
    "The animation state %s could not be played because it couldn't be found!\nPlease attach an animation clip with the name '%s' or "
    "call this function only for existing animations.";
const char* const kWrongStateError = "The animation state %s could not be played because it is not attached to the animation "
                                     "component!\nYou have to provide an animation state that is attached to the same animation component.";

// Picks the states for the layered blend. Differs from ContributesAdditive only in the blend mode,
// so a state is never in both groups.
bool ContributesBlend(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kWeightEpsilon &&
           state.GetBlendMode() == AnimationState::kBlendModeBlend;
}

bool ContributesAdditive(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kWeightEpsilon &&
           state.GetBlendMode() == AnimationState::kBlendModeAdditive;
}

// Per-target weights from layers and state weights. The states stand in
// layer order, highest first; the contributing ones are grouped by their
// layer alone (a state that does not drive the target between two layers
// changes nothing). A layer takes what its weights sum to of what the
// layers above left, and the result always sums to 1.
void NormalizeLayerWeights(AnimationState* const* states, const bool* contributes, int count, float* weights)
{
    // The share that is still open for this layer and the ones below it.
    float remaining = 1.0f;
    int i = 0;
    while (i < count)
    {
        if (!contributes[i])
        {
            weights[i++] = 0.0f;
            continue;
        }
        const int layer = states[i]->GetLayer();
        float sum = 0.0f;
        int end = i;
        // Runs over silent states and stops at a contributor of another layer. end stays just
        // behind the last contributor, so silent states after it get their 0 in the next round.
        for (int j = i; j < count && (!contributes[j] || states[j]->GetLayer() == layer); ++j)
        {
            if (contributes[j])
            {
                sum += states[j]->GetWeight();
                end = j + 1;
            }
        }
        // A sum above 1 is scaled down to fill the share; a sum below 1 is not scaled up but
        // leaves room for lower layers.
        const float scale = remaining / std::max(sum, 1.0f);
        // A sum of 0.4 leaves 0.6 of the share, and a sum of 1 or more leaves nothing.
        remaining = std::max(remaining - sum * remaining, 0.0f);
        for (int j = i; j < end; ++j)
            weights[j] = contributes[j] ? states[j]->GetWeight() * scale : 0.0f;
        i = end;
    }
    // Stretches the result when the layers together don't reach 1. Weight 0.4 above weight 0.5
    // gives 0.4 and 0.5 * 0.6 = 0.3, which end as about 0.57 and 0.43. With no contributor the
    // weights are all 0.
    float total = 0.0f;
    for (int k = 0; k < count; ++k)
        total += weights[k];
    for (int k = 0; k < count; ++k)
        weights[k] = total > kWeightEpsilon ? weights[k] / total : 0.0f;
}

// A buffer of floats and flags for one sample: on the stack while small,
// from temporary memory otherwise.
class WeightBuffer
{
public:
    explicit WeightBuffer(size_t count) : m_Heap(kMemTempAlloc), m_HeapFlags(kMemTempAlloc)
    {
        // The two arrays take 5 bytes per entry where bool has one byte, so up to 399 entries stay
        // on the stack.
        if (count * (sizeof(float) + sizeof(bool)) < kStackWeightBytes)
        {
            weights = m_StackWeights;
            flags = m_StackFlags;
        }
        else
        {
            m_Heap.resize_uninitialized(count);
            m_HeapFlags.resize_uninitialized(count);
            weights = m_Heap.data();
            flags = m_HeapFlags.data();
        }
    }
    // For small counts these point into the object itself, so a WeightBuffer must not be copied or
    // moved. The entries start uninitialised and have to be written before they are read.
    float* weights;
    bool* flags;

private:
    enum
    {
        // The largest count that passes the size test in the constructor: 2000 / 5 - 1 = 399, and
        // 399 * 5 = 1995 is still below 2000.
        kStackCount = kStackWeightBytes / (sizeof(float) + sizeof(bool)) - 1
    };
    float m_StackWeights[kStackCount];
    bool m_StackFlags[kStackCount];
    dynamic_array<float> m_Heap;
    dynamic_array<bool> m_HeapFlags;
};

// A weighted sum of unit quaternions is shorter than 1 in general, so it is scaled back to unit
// length before it is written.
Quaternionf BlendedRotation(const Quaternionf& q)
{
    const float length = Magnitude(q);
    return length < kIdentityEpsilon ? Quaternionf::identity() : q / length;
}

// A negative result means that the two quaternions lie in opposite halves, where a plain sum would
// partly cancel.
float Dot4(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// The curve entry of a state for a bound curve, evaluated at its wrapped time.
Quaternionf EvaluateRotation(void* curve, float time)
{
    // The curve comes as a void pointer, so the caller's bind type has to match: this cast is
    // right only for rotation targets. The same holds for the vector and float versions below.
    return static_cast<AnimationCurveQuat*>(curve)->EvaluateClamp(time);
}
Vector3f EvaluateVector(void* curve, float time)
{
    return static_cast<AnimationCurveVec3*>(curve)->EvaluateClamp(time);
}
float EvaluateFloat(void* curve, float time)
{
    return static_cast<AnimationCurve*>(curve)->EvaluateClamp(time);
}

// Accumulates one bound curve's blend over weighted states.
struct BlendAccumulator
{
    // All zero and not the identity, since weighted quaternions are summed into it.
    Quaternionf rotation = Quaternionf(0, 0, 0, 0);
    Vector3f vector = Vector3f(0, 0, 0);
    float value = 0.0f;

    void Add(int type, void* curve, float time, float weight)
    {
        switch (type)
        {
        case kBindTransformRotation:
        {
            Quaternionf v = EvaluateRotation(curve, time);
            // q and -q are the same rotation. Turning v to the side of the sum keeps the terms
            // from cancelling; on the empty sum the product is 0 and v stays as it is.
            if (Dot4(rotation, v) < 0.0f)
                v = Quaternionf(-v.x, -v.y, -v.z, -v.w);
            rotation =
                Quaternionf(rotation.x + v.x * weight, rotation.y + v.y * weight, rotation.z + v.z * weight, rotation.w + v.w * weight);
            break;
        }
        case kBindTransformPosition:
        case kBindTransformScale:
            vector += EvaluateVector(curve, time) * weight;
            break;
        // The remaining bind types carry one float.
        default:
            value += EvaluateFloat(curve, time) * weight;
            break;
        }
    }
    // The one state driving with the whole weight: the same sums as Add
    // with weight 1 on an empty accumulator (adding 0 keeps its signs of 0).
    void AddWhole(int type, void* curve, float time)
    {
        switch (type)
        {
        case kBindTransformRotation:
        {
            // No sign test is needed, because there is no earlier rotation to agree with.
            const Quaternionf v = EvaluateRotation(curve, time);
            rotation = Quaternionf(v.x + 0.0f, v.y + 0.0f, v.z + 0.0f, v.w + 0.0f);
            break;
        }
        case kBindTransformPosition:
        case kBindTransformScale:
        {
            const Vector3f v = EvaluateVector(curve, time);
            vector = Vector3f(v.x + 0.0f, v.y + 0.0f, v.z + 0.0f);
            break;
        }
        default:
            value = EvaluateFloat(curve, time) + 0.0f;
            break;
        }
    }
};

// After a scale write: the transform's kind is worked out again only when
// the new scale gives another one.
void UpdateScaleKind(Transform& transform, const Vector3f& scale)
{
    // Compares first, because a scale is written on each sample while its kind seldom changes.
    if (static_cast<int>(CalculateTransformTypeFromScale(scale)) != static_cast<int>(transform.GetLocalTransformType()))
        transform.RecalculateTransformType();
}

// Writes a blended value into its target; float and bool fields of the same
// object are applied with one AwakeFromLoad per run.
class BlendWriter
{
public:
    // The last run has no following write to end it, so the destructor applies it. A writer must
    // therefore go out of scope before other code relies on the targets.
    ~BlendWriter() { Flush(); }
    void Write(const BoundCurveDeprecated& bound, const BlendAccumulator& blend)
    {
        const int type = bound.GetType();
        // A write to another object ends the run. Curves of one object that are not adjacent thus
        // cause several AwakeFromLoad calls.
        if (m_Pending != nullptr && bound.targetObject != m_Pending)
            Flush();
        switch (type)
        {
        case kBindTransformPosition:
            *static_cast<Vector3f*>(bound.targetPtr) = blend.vector;
            break;
        case kBindTransformRotation:
            *static_cast<Quaternionf*>(bound.targetPtr) = BlendedRotation(blend.rotation);
            break;
        case kBindTransformScale:
            *static_cast<Vector3f*>(bound.targetPtr) = blend.vector;
            UpdateScaleKind(*static_cast<Transform*>(bound.targetObject), blend.vector);
            break;
        case kUnbound:
            break;
        default:
            AnimationBinder::SetFloatValue(bound, blend.value);
            // Other types written through SetFloatValue don't ask for an AwakeFromLoad.
            if (type == kBindFloat || type == kBindBool)
                m_Pending = bound.targetObject;
            break;
        }
    }
    void Flush()
    {
        if (m_Pending != nullptr)
            m_Pending->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Pending = nullptr;
    }

private:
    // The object with written fields that still waits for its AwakeFromLoad, or null.
    Object* m_Pending = nullptr;
};

// Collects the identity of each curve in a clip. Transform curves use fixed attribute names that
// must match the ones in AssignClipCurves, or the later lookup finds nothing.
void AppendClipCurveIDs(CurveIDLookup& lookup, AnimationClip& clip)
{
    for (QuaternionCurve& curve : clip.m_RotationCurves)
        AnimationBinder::InsertCurveIDIntoLookup(lookup, CurveID(curve.path.c_str(), CLASS_Transform, "m_LocalRotation", nullptr));
    for (Vector3Curve& curve : clip.m_PositionCurves)
        AnimationBinder::InsertCurveIDIntoLookup(lookup, CurveID(curve.path.c_str(), CLASS_Transform, "m_LocalPosition", nullptr));
    for (Vector3Curve& curve : clip.m_ScaleCurves)
        AnimationBinder::InsertCurveIDIntoLookup(lookup, CurveID(curve.path.c_str(), CLASS_Transform, "m_LocalScale", nullptr));
    for (FloatCurve& curve : clip.m_FloatCurves)
    {
        MonoScript* script = dynamic_pptr_cast<MonoScript*>(curve.script);
        AnimationBinder::InsertCurveIDIntoLookup(lookup, CurveID(curve.path.c_str(), curve.classID, curve.attribute.c_str(), script));
    }
}

// Connects a clip's curve with the state's slot for the bound target. An ID missing from the
// lookup has no target, and the slot stays null.
void AssignBoundCurve(const CurveIDLookup& lookup, const CurveID& id, void* curve, const BoundCurves& bound, AnimationState& state)
{
    auto found = lookup.find(id);
    if (found == lookup.end())
        return;
    // One index serves both the bound curves and the state's curve array.
    const unsigned index = found->second;
    const int type = bound[index].GetType();
    // The range test relies on position, rotation and scale being neighbours in the enum. Only
    // transform targets are subject to the state's mixing choice; others are assigned without it.
    if (type >= kBindTransformPosition && type <= kBindTransformScale &&
        !state.ShouldMixTransform(*static_cast<Transform*>(bound[index].targetObject)))
        return;
    // The slot points into the clip and owns nothing, so changed clip curves need a rebind.
    state.GetCurves()[index] = curve;
}

// Fills a state's slots from its clip. Curves without keys are passed over and their slots stay
// null, which lets the additive code read key 0 of an assigned curve.
void AssignClipCurves(const CurveIDLookup& lookup, const BoundCurves& bound, AnimationState& state)
{
    AnimationClip& clip = *state.GetClip();
    for (QuaternionCurve& curve : clip.m_RotationCurves)
        if (curve.curve.GetKeyCount() > 0)
            AssignBoundCurve(lookup, CurveID(curve.path.c_str(), CLASS_Transform, "m_LocalRotation", nullptr), &curve.curve, bound, state);
    for (Vector3Curve& curve : clip.m_PositionCurves)
        if (curve.curve.GetKeyCount() > 0)
            AssignBoundCurve(lookup, CurveID(curve.path.c_str(), CLASS_Transform, "m_LocalPosition", nullptr), &curve.curve, bound, state);
    for (Vector3Curve& curve : clip.m_ScaleCurves)
        if (curve.curve.GetKeyCount() > 0)
            AssignBoundCurve(lookup, CurveID(curve.path.c_str(), CLASS_Transform, "m_LocalScale", nullptr), &curve.curve, bound, state);
    for (FloatCurve& curve : clip.m_FloatCurves)
    {
        if (curve.curve.GetKeyCount() == 0)
            continue;
        MonoScript* script = dynamic_pptr_cast<MonoScript*>(curve.script);
        AssignBoundCurve(lookup, CurveID(curve.path.c_str(), curve.classID, curve.attribute.c_str(), script), &curve.curve, bound, state);
    }
}

// The first key's value of a curve entry, for additive states.
Quaternionf FirstRotationKey(void* curve)
{
    // Needs at least one key, which AssignClipCurves ensures for the curves it assigns.
    return static_cast<AnimationCurveQuat*>(curve)->GetKey(0).value;
}
Vector3f FirstVectorKey(void* curve)
{
    return static_cast<AnimationCurveVec3*>(curve)->GetKey(0).value;
}
} // namespace

// ---- class ----

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_WrapMode(0), m_PlayAutomatically(true), m_AnimatePhysics(false), m_Visible(false), m_CullingType(0),
      m_TransformChangedMask(0), m_BoundCurves(kMemAnimation), m_ActiveStateCount(0), m_DirtyMask(0), m_AnimationManagerNode(this)
{
    std::fill(m_ActiveStates, m_ActiveStates + kMaxActiveStates, nullptr);
}

Animation::~Animation()
{
    // The renderers hold this object as callback data, so they must forget it before it is gone.
    ClearContainedRenderers();
    ReleaseAnimationStates();
    // The node is a member, so it may not stay linked in a manager list after destruction.
    m_AnimationManagerNode.RemoveFromList();
}

Object* Animation::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW_ALIGNED(Animation, label, 16)(label, mode);
}

void Animation::RegisterClass()
{
    // The base class must be known first; the test keeps it from being registered a second time.
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_Animation, CLASS_Behaviour, "Animation", sizeof(Animation), PRODUCE, false, true);
}

void Animation::InitializeClass()
{
    AnimationState::InitializeClass();
    AnimationManager::InitializeClass();
    // Data stored under the first name is read into the field with the second name.
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

// Undoes InitializeClass in the opposite order.
void Animation::CleanupClass()
{
    AnimationManager::CleanupClass();
    AnimationState::CleanupClass();
}

void RegisterClass_Animation()
{
    RegisterInitializeClassCallback(CLASS_Animation, Animation::RegisterClass, Animation::InitializeClass, nullptr,
                                    Animation::CleanupClass);
}

template <class TransferFunction> void Animation::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kClipReferenceFlags);
    transfer.Transfer(m_Animations, "m_Animations", kClipReferenceFlags);
    // A pass that only remaps object references is done here: the two clip members above are the
    // references that this class adds, and the rest is plain data.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    // Up to version 2 the culling choice was one bool, stored at this place in the stream. true
    // becomes culling by renderers, false no culling.
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        bool animateOnlyIfVisible = false;
        transfer.Transfer(animateOnlyIfVisible, "m_AnimateOnlyIfVisible");
        m_CullingType = animateOnlyIfVisible ? kCullingByRenderers : kCullingNone;
    }
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kClipReferenceFlags);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    // Two bools come before this, so the stream is padded before the next member.
    transfer.Align();
    if (!transfer.IsVersionSmallerOrEqual(2))
        transfer.Transfer(m_CullingType, "m_CullingType");
    // Stored values 2 and 3 are folded into culling by renderers, the same rule as in
    // SetCullingType.
    if (transfer.IsReading() && (m_CullingType == 2 || m_CullingType == 3))
        m_CullingType = kCullingByRenderers;
}

IMPLEMENT_OBJECT_SERIALIZE(Animation)

// ---- life cycle ----

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // The loaded culling type may differ from the one in use, so the old callbacks go first.
    ClearContainedRenderers();
    // Without states there is nothing to cull yet; BuildAnimationStates does this step when it
    // creates them.
    if (m_CullingType == kCullingByRenderers && !m_States.empty())
        RecomputeContainedRenderers();
    const bool awake = (mode & (kAwakeLoadedFromDisk | kAwakeCreatedFromCode | kAwakeActivated)) != 0;
    // Other load modes, such as the ones used after a plain field change, must not restart
    // playback. Play creates the states if they don't exist yet.
    if (m_PlayAutomatically && awake && GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && IsWorldPlaying())
        Play(kPlayStopEverything);
}

void Animation::MainThreadCleanup()
{
    // The states may be deleted on another thread: scripts lose them here.
    for (AnimationState* state : m_States)
        state->ReleaseScriptingObject();
    // Leaves the list here too, so that the manager doesn't reach an object that is about to be
    // deleted.
    m_AnimationManagerNode.RemoveFromList();
    Behaviour::MainThreadCleanup();
}

// Ends playback and drops the bindings. The states survive with their curves marked for a rebind,
// so the next sample after activation binds again.
void Animation::Deactivate(Orvik::DeactivateOperation operation)
{
    for (AnimationState* state : m_States)
        state->Stop();
    StopQueuedClones(true, 0, nullptr);
    CleanupBoundCurves();
    Behaviour::Deactivate(operation);
}

// ---- states and clips ----

int Animation::ClipWrapMode(AnimationClip& clip) const
{
    // A wrap mode of 0 in the clip means that it makes no choice, and the component's mode
    // applies.
    return clip.m_WrapMode != 0 ? clip.m_WrapMode : m_WrapMode;
}

void Animation::LogComponentError(const std::string& message)
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kError, GetInstanceID());
}

// The caller must put the result into m_States, which owns the states and deletes them.
AnimationState* Animation::NewState(const OrvikStr& name, AnimationClip& clip, bool isClone, int wrapMode)
{
    AnimationState* state = ORVIK_NEW(AnimationState, kMemAnimation)();
    state->Init(name, &clip, GetTimeManager().GetCurTime(), wrapMode, isClone);
    return state;
}

// Removes and deletes one state. The following states move down by one, so a loop going forwards
// must not advance its index after the call.
void Animation::DeleteState(size_t index)
{
    AnimationState* state = m_States[index];
    m_States.erase(m_States.begin() + static_cast<std::ptrdiff_t>(index));
    // Queue entries hold bare pointers to states, so entries for this one go before the delete.
    for (QueuedAnimations::iterator i = m_Queued.begin(); i != m_Queued.end();)
        i = i->state == state ? m_Queued.erase(i) : i + 1;
    ORVIK_DELETE(state, kMemAnimation);
    // The cached active states may still contain the deleted pointer. A count of 0 makes the next
    // sample fill that cache anew.
    m_ActiveStateCount = 0;
}

// Passes a usable clip through. A clip that is not legacy gives a warning and null, while a null
// clip gives null silently.
AnimationClip* Animation::GetClipLegacyWarning(AnimationClip* clip)
{
    if (clip == nullptr || clip->IsLegacy())
        return clip;
    const std::string message =
        Format("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.", clip->GetName(), GetName());
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kScriptingWarning, clip->GetInstanceID());
    return nullptr;
}

// Creates the states on first use. Existing states are left alone, so lookups may call this as
// often as they like.
void Animation::BuildAnimationStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    for (PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        // Empty references and rejected clips get no state, so the states can be fewer than the
        // clips.
        if (clip == nullptr || GetClipLegacyWarning(clip) == nullptr)
            continue;
        m_States.push_back(NewState(clip->GetName(), *clip, false, ClipWrapMode(*clip)));
    }
    if (m_CullingType == kCullingByRenderers)
        RecomputeContainedRenderers();
    m_DirtyMask |= kDirtyRebind;
    // The manager refuses a component without states while the world plays, so joining has to wait
    // until they exist.
    AddToManager();
}

// Queue entries and bindings refer to the deleted states or their curves, so they are cleared in
// the same call.
void Animation::ReleaseAnimationStates()
{
    for (AnimationState* state : m_States)
        ORVIK_DELETE(state, kMemAnimation);
    m_States.clear();
    m_Queued.clear();
    m_ActiveStateCount = 0;
    CleanupBoundCurves();
}

// Returns the first state with the name, creating the states if needed. Queued clones carry a
// suffix in their name and are not found under the name of their original.
AnimationState* Animation::GetState(const OrvikStr& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

// Clones share the clip of their original, so the first match in list order may be a clone.
AnimationState* Animation::GetState(AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

// Tells whether the pointer is one of this component's states. Only addresses are compared, so a
// pointer to a deleted state is never followed.
AnimationState* Animation::GetState(AnimationState* state)
{
    BuildAnimationStates();
    return std::find(m_States.begin(), m_States.end(), state) != m_States.end() ? state : nullptr;
}

// Searches the clip references alone and, unlike GetState, creates no states.
AnimationClip* Animation::GetClipWithNameSerialized(const OrvikStr& name)
{
    for (PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        if (clip != nullptr && name == clip->GetName())
            return clip;
    }
    return nullptr;
}

void Animation::AddClip(AnimationClip& source, const OrvikStr& name, int firstFrame, int lastFrame, bool addLoopFrame)
{
    if (GetClipLegacyWarning(&source) == nullptr)
        return;
    AnimationClip* clip = &source;
    // The two integer limits stand for the full range; a loop frame changes the curves and so
    // counts as a cut.
    const bool whole = firstFrame == INT_MIN && lastFrame == INT_MAX && !addLoopFrame;
    // Renaming or cutting works on a copy, so the caller's clip keeps its name and curves.
    if (!whole || name != source.GetName())
    {
        clip = static_cast<AnimationClip*>(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered));
        CopySerialized(source, *clip);
        clip->SetName(name.c_str());
        if (!whole)
        {
            // The copy brought the full curves along; they are removed before the cut range is
            // written.
            clip->ClearCurves();
            const float rate = source.GetSampleRate();
            // Frames become seconds through the source's sample rate: frames 30 to 60 at 30 per
            // second cover 1.0 to 2.0.
            ClipAnimation(source, *clip, static_cast<float>(firstFrame) / rate, static_cast<float>(lastFrame) / rate, addLoopFrame);
            clip->ClipWasModified();
        }
    }

    bool replaced = false;
    for (PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* entry = reference;
        // A clip of the same name is replaced in place, which keeps its position in the list.
        if (entry != nullptr && name == entry->GetName())
        {
            reference = PPtr<AnimationClip>(clip);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(clip));

    // Without states the changed clip list is enough, since BuildAnimationStates reads it later.
    if (m_States.empty())
        return;
    m_DirtyMask |= kDirtyRebind;
    // The old state of that name is deleted along with its time and weight; the new one starts
    // afresh.
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        if (m_States[i]->GetName() == name)
        {
            DeleteState(i);
            break;
        }
    }
    m_States.push_back(NewState(name, *clip, false, ClipWrapMode(*clip)));
    m_DirtyMask |= kDirtySortStates;
}

// With the clip's own name and the full range no copy is made, and the component refers to the
// clip itself.
void Animation::AddClip(AnimationClip& clip)
{
    AddClip(clip, clip.GetName(), INT_MIN, INT_MAX, false);
}

void Animation::RemoveClip(AnimationClip& clip)
{
    bool removed = false;
    // Going backwards keeps the lower indices valid while entries are erased. Duplicates of the
    // clip are removed too.
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        if (m_Animations[i].GetInstanceID() == clip.GetInstanceID())
        {
            m_Animations.erase(m_Animations.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    // A clip that was not in the list leaves states and bindings untouched.
    if (!removed)
        return;
    // Also removes queued clones, since they use the same clip.
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetClip() == &clip)
            DeleteState(i);
    m_DirtyMask |= kDirtyRebind;
}

// Removes by name. Unlike the version above, this leaves queued clones alive, because their names
// carry a suffix.
void Animation::RemoveClip(const OrvikStr& name)
{
    bool removed = false;
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        AnimationClip* clip = m_Animations[i];
        if (clip != nullptr && name == clip->GetName())
        {
            m_Animations.erase(m_Animations.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetName() == name)
            DeleteState(i);
    m_DirtyMask |= kDirtyRebind;
}

// Makes a second state for the same clip, so that it can be queued while the original still plays.
// Returns null if the state is not attached here or has no clip.
AnimationState* Animation::CloneAnimation(AnimationState* state)
{
    if (GetState(state) == nullptr || state->GetClip() == nullptr)
        return nullptr;
    AnimationState* clone = NewState(state->GetName() + " - Queued Clone", *state->GetClip(), true, state->GetWrapMode());
    // Clones are found by the name of their original in Stop and IsPlaying.
    clone->SetParentName(state->GetName());
    clone->SetLayer(state->GetLayer());
    // The bindings are taken from the original, so adding a clone needs no rebind.
    clone->SetClonedCurves(*state);
    // Clears the flags raised by the setup calls above; the one step still needed is sorting,
    // which is requested below.
    clone->SetDirtyMask(0);
    m_States.push_back(clone);
    m_DirtyMask |= kDirtySortStates;
    return clone;
}

void Animation::SortAnimationStates()
{
    // Highest layer first, as NormalizeLayerWeights requires. The sort is not stable, so states of
    // one layer may change places.
    std::sort(m_States.begin(), m_States.end(), [](AnimationState* a, AnimationState* b) { return a->GetLayer() > b->GetLayer(); });
    m_DirtyMask &= ~static_cast<uint32_t>(kDirtySortStates);
    // The bits of the state masks follow this order, so the cached active states no longer count.
    m_ActiveStateCount = 0;
}

// ---- playback ----

void Animation::CrossFade(AnimationState& target, float fadeLength, int mode, bool clearQueued)
{
    const bool all = (mode & kPlayStopEverything) != 0;
    // Compares addresses only, before any state is changed, so a foreign state leaves this
    // component as it was.
    if (std::find(m_States.begin(), m_States.end(), &target) == m_States.end())
    {
        LogComponentError(Format(kWrongStateError, target.GetName().c_str()));
        return;
    }
    for (AnimationState* state : m_States)
    {
        // Other layers go on playing unless the mode asks to stop everything.
        if (!all && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            state->SetEnabled(true);
            // Fades of up to a millisecond are treated as a hard switch, which also avoids
            // dividing by a tiny length.
            if (fadeLength > 0.001f)
                state->SetWeightTarget(1.0f, fadeLength, false);
            else
                state->SetWeightTargetImmediate(1.0f, false);
            state->SetupFadeout(fadeLength);
        }
        else if (fadeLength > 0.001f)
            state->SetWeightTarget(0.0f, fadeLength, true);
        else
        {
            // In a hard switch the others lose their weight at once, so they don't reappear in the
            // next blend.
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    // UpdateQueuedAnimations passes false: it is walking the queue itself, and the clone it starts
    // is still an entry there.
    if (clearQueued)
        StopQueuedClones(all, target.GetLayer(), nullptr);
}

// Takes matching clones out of the queue. With a parent name the two layer arguments are ignored.
void Animation::StopQueuedClones(bool allLayers, int layer, const OrvikStr* parentName)
{
    for (QueuedAnimations::iterator i = m_Queued.begin(); i != m_Queued.end();)
    {
        AnimationState& clone = *i->state;
        const bool matches = parentName != nullptr ? clone.GetParentName() == *parentName : (allLayers || clone.GetLayer() == layer);
        if (!matches)
        {
            ++i;
            continue;
        }
        // Only stops and marks the clone. UpdateAnimation deletes it later, so loops over m_States
        // around this call stay valid.
        clone.Stop();
        clone.SetAutoCleanup();
        clone.SetShouldCleanup();
        i = m_Queued.erase(i);
    }
}

void Animation::CrossFade(const OrvikStr& name, float fadeLength, int mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogComponentError(Format(kAnimationNotFoundError, name.c_str(), name.c_str()));
        return;
    }
    CrossFade(*state, fadeLength, mode, true);
}

// Queueing is a cross fade of length 0 that waits for its layer; other modes switch at once.
void Animation::Play(AnimationState& state, int mode)
{
    if (mode == kPlayEnqueue)
        QueueCrossFade(state, 0.0f, kQueueAfterOthers, kPlayStopLayer);
    else
        CrossFade(state, 0.0f, mode, true);
}

// The result is true whether or not the name exists; an unknown name shows up in the log alone.
bool Animation::Play(const OrvikStr& name, int mode)
{
    if (mode == kPlayEnqueue)
        QueueCrossFade(name, 0.0f, kQueueAfterOthers, kPlayStopLayer);
    else
        CrossFade(name, 0.0f, mode);
    return true;
}

// Plays the component's default clip. Returns false if none is set or if it has no state here.
bool Animation::Play(int mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    BuildAnimationStates();
    for (AnimationState* state : m_States)
    {
        if (state->GetClip() == clip)
        {
            // Queueing appends a clone to m_States and invalidates the loop's iterators, so the
            // function has to return right after this call.
            Play(*state, mode);
            return true;
        }
    }
    DebugStringToFile("Default clip could not be found in attached animations list.", 0, __FILE__, __LINE__, kLog, GetInstanceID());
    return false;
}

void Animation::Blend(AnimationState& state, float targetWeight, float fadeLength)
{
    if (std::find(m_States.begin(), m_States.end(), &state) == m_States.end())
    {
        LogComponentError(Format(kWrongStateError, state.GetName().c_str()));
        return;
    }
    // Unlike CrossFade, this leaves the other states and the queue alone, so the weights can add
    // up over several calls.
    state.SetEnabled(true);
    state.SetWeightTarget(targetWeight, fadeLength, false);
    state.SetupFadeout(fadeLength);
}

void Animation::Blend(const OrvikStr& name, float targetWeight, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogComponentError(Format(kAnimationNotFoundError, name.c_str(), name.c_str()));
        return;
    }
    Blend(*state, targetWeight, fadeLength);
}

// Works on a clone, which the component owns and deletes after it has played. The returned pointer
// is valid only until then.
AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    AnimationState* clone = CloneAnimation(&state);
    if (clone == nullptr)
    {
        LogComponentError(Format(kWrongStateError, state.GetName().c_str()));
        return nullptr;
    }
    clone->SetAutoCleanup();
    // Started at once, the clone is not in the queue yet, so clearing the queue inside CrossFade
    // can't stop it.
    if (queueMode != kQueueAfterOthers)
        CrossFade(*clone, fadeLength, playMode, true);
    else
        m_Queued.push_back(QueuedAnimation{playMode, fadeLength, clone});
    return clone;
}

AnimationState* Animation::QueueCrossFade(const OrvikStr& name, float fadeLength, int queueMode, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogComponentError(Format(kAnimationNotFoundError, name.c_str(), name.c_str()));
        return nullptr;
    }
    return QueueCrossFade(*state, fadeLength, queueMode, playMode);
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    StopQueuedClones(true, 0, nullptr);
}

void Animation::Stop(const OrvikStr& name)
{
    for (AnimationState* state : m_States)
    {
        // A clone answers to the name of its original, so stopping a clip also stops its queued
        // copies that already play.
        const OrvikStr& own = state->IsClone() ? state->GetParentName() : state->GetName();
        if (own == name)
            state->Stop();
    }
    // Also drops the clones that have not started yet.
    StopQueuedClones(false, 0, &name);
}

// Moves the states to time 0 without starting or stopping them.
void Animation::Rewind()
{
    for (AnimationState* state : m_States)
        state->SetTime(0.0f);
}

// Affects the first state with the name. Clones keep their time, and an unknown name does nothing.
void Animation::Rewind(const OrvikStr& name)
{
    for (AnimationState* state : m_States)
    {
        if (state->GetName() == name)
        {
            state->SetTime(0.0f);
            return;
        }
    }
}

bool Animation::IsPlaying()
{
    for (AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

bool Animation::IsPlaying(const OrvikStr& name)
{
    AnimationState* state = GetState(name);
    if (state != nullptr && state->GetEnabled())
        return true;
    // The original may be idle while a clone of it plays, and that counts as playing too.
    for (AnimationState* clone : m_States)
        if (clone->IsClone() && clone->GetParentName() == name && clone->GetEnabled())
            return true;
    return false;
}

bool Animation::IsPlayingLayer(int layer)
{
    for (AnimationState* state : m_States)
        if (state->GetEnabled() && state->GetLayer() == layer)
            return true;
    return false;
}

// Overrides the mode of existing states, even where the clip has its own. States created later go
// through ClipWrapMode, where the clip's own mode wins.
void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    for (AnimationState* state : m_States)
        state->SetWrapMode(mode);
}

// Keeps the list sorted and free of duplicates, so a layer is synchronised once per update.
void Animation::SyncLayer(int layer)
{
    std::vector<int>::iterator at = std::lower_bound(m_SyncLayers.begin(), m_SyncLayers.end(), layer);
    if (at == m_SyncLayers.end() || *at != layer)
        m_SyncLayers.insert(at, layer);
}

void Animation::SyncLayerTime(int layer)
{
    // States of length 0 have no normalised time: they take no part and are
    // left as they are.
    auto takesPart = [layer](const AnimationState& state)
    { return state.GetEnabled() && state.GetLayer() == layer && state.GetLength() != 0.0f && std::isfinite(state.GetLength()); };
    float total = 0.0f;
    for (AnimationState* state : m_States)
        if (takesPart(*state))
            total += std::max(state->GetWeight(), 0.0f);
    // Written as a negated comparison so that a total that is not a number also ends here.
    if (!(total > kWeightEpsilon))
        return;
    float time = 0.0f;
    float speed = 0.0f;
    for (AnimationState* state : m_States)
    {
        if (!takesPart(*state))
            continue;
        const float w = std::max(state->GetWeight(), 0.0f) / total;
        // Averages the time as a fraction of the length. A state at 1 of 2 seconds with share 0.75
        // and one at 1 of 4 seconds with share 0.25 give 0.375 + 0.0625 = 0.4375.
        time += static_cast<float>(state->GetTime()) / state->GetLength() * w;
        speed += state->GetSpeed() / state->GetLength() * w;
    }
    for (AnimationState* state : m_States)
    {
        if (!takesPart(*state))
            continue;
        // Turns the shared fraction back into each state's own length: with 0.4375 the times
        // become 0.875 for length 2 and 1.75 for length 4. The speed is converted in the same way,
        // so the states stay in step.
        state->SetSyncedSpeed(speed * state->GetLength());
        state->SetTime(time * state->GetLength());
    }
}

// ---- the per-update step ----

void Animation::UpdateAnimation(double time)
{
    // Layers are aligned before time advances, so the states of a layer move on from the same
    // phase.
    for (int layer : m_SyncLayers)
        SyncLayerTime(layer);

    bool needsSample = false;
    // States that ended in this update. They are disabled by now but still owe their final pose.
    std::vector<AnimationState*> stopped;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState& state = *m_States[i];
        if (state.GetEnabled() && state.UpdateAnimationState(time, *this) && !state.ShouldCleanup())
            stopped.push_back(&state);
        if (state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kWeightEpsilon)
            needsSample = true;
        // Gathers the requests of the states in the component's mask and clears them, so that each
        // is served once.
        m_DirtyMask |= static_cast<uint32_t>(state.GetDirtyMask());
        state.ClearDirtyMask();
        if (state.ShouldCleanup())
        {
            // The state is about to be deleted, so no pointer to it may remain in the list used
            // below.
            stopped.erase(std::remove(stopped.begin(), stopped.end(), &state), stopped.end());
            DeleteState(i);
            m_DirtyMask |= kDirtySortStates;
            // The next state has moved into this index.
            continue;
        }
        ++i;
    }
    // Runs after the states have advanced, so a queued clone can start in the same update in which
    // its predecessor ends.
    UpdateQueuedAnimations(needsSample);

    if (!stopped.empty())
    {
        // Makes the ended states take part in one more sample and takes that back afterwards.
        // Without it the pose would stop at the previous update, short of the end.
        for (AnimationState* state : stopped)
            state->SetupUnstoppedState();
        SampleInternal();
        for (AnimationState* state : stopped)
            state->CleanupUnstoppedState();
    }
    else if (needsSample)
        SampleInternal();
}

// Starts the waiting clones whose predecessors have no more time left than the fade needs, and
// sets needsSample when it starts one.
void Animation::UpdateQueuedAnimations(bool& needsSample)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // The longest time left among the enabled states, in one layer or in all. With nothing playing
    // it is 0, so a queued entry starts at once.
    auto remainingIn = [this, infinity](bool all, int layer)
    {
        float remaining = 0.0f;
        for (AnimationState* state : m_States)
        {
            if (!state->GetEnabled() || (!all && state->GetLayer() != layer))
                continue;
            // Wrap modes above kWrapClampStop never end by themselves, so entries behind such a
            // state keep waiting.
            const float left = state->GetWrapMode() > AnimationState::kWrapClampStop
                                   ? infinity
                                   : state->GetRange().second - static_cast<float>(state->GetTime());
            remaining = std::max(remaining, left);
        }
        return remaining;
    };
    // The results are kept between entries, since neighbours in the queue often ask for the same
    // layer.
    bool haveAll = false;
    bool haveLayer = false;
    float remainingAll = 0.0f;
    float remainingLayer = 0.0f;
    int cachedLayer = 0;
    for (size_t i = 0; i < m_Queued.size();)
    {
        // A copy, because the entry is erased below.
        QueuedAnimation entry = m_Queued[i];
        const int layer = entry.state->GetLayer();
        float remaining;
        if (entry.mode == kPlayStopEverything)
        {
            if (!haveAll)
                remainingAll = remainingIn(true, 0), haveAll = true;
            remaining = remainingAll;
        }
        else
        {
            if (!haveLayer || cachedLayer != layer)
                remainingLayer = remainingIn(false, layer), haveLayer = true, cachedLayer = layer;
            remaining = remainingLayer;
        }
        // With the range ending at 5.0, time at 4.8 and a fade of 0.3, 0.2 is left and the fade
        // begins.
        if (remaining <= entry.fadeLength)
        {
            CrossFade(*entry.state, entry.fadeLength, entry.mode, false);
            // The state itself stays in m_States; it only stops waiting.
            m_Queued.erase(m_Queued.begin() + static_cast<std::ptrdiff_t>(i));
            needsSample = true;
            // The started clone now counts as playing, so the times worked out before no longer
            // hold for later entries.
            haveAll = haveLayer = false;
            continue;
        }
        ++i;
    }
}

// Applies the current times and weights without advancing them, starting queued clones or deleting
// finished ones.
void Animation::Sample()
{
    bool needsSample = false;
    for (AnimationState* state : m_States)
    {
        m_DirtyMask |= static_cast<uint32_t>(state->GetDirtyMask());
        state->ClearDirtyMask();
        if (state->GetClip() != nullptr && state->GetEnabled() && state->GetWeight() > kWeightEpsilon)
            needsSample = true;
    }
    if (needsSample)
        SampleInternal();
}

// Samples the default clip straight onto the game object, past the states and their weights.
void Animation::SampleDefaultClip(double time)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr || GetGameObjectPtr() == nullptr)
        return;
    SampleAnimation(GetGameObject(), *clip, static_cast<float>(time), ClipWrapMode(*clip));
}

// ---- sampling ----

void Animation::SampleInternal()
{
    // Comes first, because a lost target sets the rebind flag that is tested next.
    ValidateBoundCurves();
    if ((m_DirtyMask & kDirtyRebind) != 0)
        RebuildStateForEverything();
    // Must precede the state mask, whose bits are numbered in sorted order.
    if ((m_DirtyMask & kDirtySortStates) != 0)
        SortAnimationStates();
    if (m_BoundCurves.empty())
        return;
    // false means more contributing states than the mask can hold. Otherwise the masks are
    // current, and with no active state there is nothing to blend.
    if (!RebuildBoundStateMask())
        BlendGeneric();
    else if (m_ActiveStateCount > 0)
        BlendOptimized();
    // Reads back what the blend has just written, so it can't run earlier.
    BlendAdditive();
    // Last, so that listeners see the final values of this sample.
    SendTransformChangedToCachedTransform();
}

void Animation::ValidateBoundCurves()
{
    // Nothing left the object map since the last check: every target lives.
    const uint32_t removals = Object::GetInstanceIDMapRemovalCount();
    if (removals == m_BoundTargetsRemovalCount)
        return;
    // Each target once: many curves share one transform.
    for (const std::pair<int, Object*>& target : m_BoundTargets)
    {
        // The ID must still lead to the same pointer; another object at that ID would not be the
        // bound target.
        if (Object::IDToPointer(target.first) != target.second)
        {
            // Sets the rebind flag as well, so SampleInternal binds anew right after this.
            CleanupBoundCurves();
            return;
        }
    }
    // Recorded only after each target was found alive; until then the next call checks again.
    m_BoundTargetsRemovalCount = removals;
}

// Binds the curves of the clips in use anew: collect their IDs, resolve them to targets, drop what
// has no target, then give each state an array of curve pointers with the same indices.
void Animation::RebuildStateForEverything()
{
    CurveIDLookup lookup;
    AnimationBinder::InitCurveIDLookup(lookup);
    for (AnimationState* state : m_States)
        if (state->GetClip() != nullptr)
            AppendClipCurveIDs(lookup, *state->GetClip());
    m_BoundCurves.clear();
    if (GetGameObjectPtr() != nullptr)
        GetAnimationBinder().BindCurves(lookup, GetGameObject().GetTransform(), m_BoundCurves, m_CachedTransformRoots,
                                        m_TransformChangedMask);
    // Has to come before the curve arrays are sized and filled, because both use the lookup's size
    // and indices.
    AnimationBinder::RemoveUnboundCurves(lookup, m_BoundCurves);
    m_BoundTargets.clear();
    m_BoundTargetsRemovalCount = Object::GetInstanceIDMapRemovalCount();
    for (const BoundCurveDeprecated& bound : m_BoundCurves)
    {
        if (bound.targetObject == nullptr)
            continue;
        const std::pair<int, Object*> target(bound.targetInstanceID, bound.targetObject);
        // ValidateBoundCurves walks this list, so each target is stored once.
        if (std::find(m_BoundTargets.begin(), m_BoundTargets.end(), target) == m_BoundTargets.end())
            m_BoundTargets.push_back(target);
    }
    for (AnimationState* state : m_States)
    {
        state->CleanupCurves();
        // Each state gets one slot per bound curve, also for targets that its clip doesn't drive.
        state->AllocateCurves(static_cast<int>(lookup.size()));
        if (state->GetClip() != nullptr && !m_BoundCurves.empty())
            AssignClipCurves(lookup, m_BoundCurves, *state);
    }
    // The new bound curves have no masks yet. Resetting the count forces RebuildBoundStateMask to
    // fill them.
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~static_cast<uint32_t>(kDirtyRebind);
}

// Decides between the two blends and keeps the mask of each bound curve up to date. Returns false
// if more than kMaxActiveStates states contribute.
bool Animation::RebuildBoundStateMask()
{
    AnimationState* active[kMaxActiveStates];
    int count = 0;
    size_t i = 0;
    for (; i < m_States.size() && count < kMaxActiveStates; ++i)
        if (ContributesBlend(*m_States[i]))
            active[count++] = m_States[i];
    // Any further active state needs the generic blend.
    for (; i < m_States.size(); ++i)
    {
        if (ContributesBlend(*m_States[i]))
        {
            // Forgets the cached set, so that the masks are filled again once fewer states are
            // active.
            m_ActiveStateCount = 0;
            return false;
        }
    }
    // The same states in the same order drive the same curves, so the masks still hold. Weights
    // are not part of them and may change freely.
    if (count == m_ActiveStateCount && std::equal(active, active + count, m_ActiveStates))
        return true;
    std::copy(active, active + count, m_ActiveStates);
    m_ActiveStateCount = count;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        uint32_t mask = 0;
        // Bit k stands for active state k: if states 0 and 2 have this curve, the mask is 5. The
        // mask has 32 bits, which limits kMaxActiveStates.
        for (int k = 0; k < count; ++k)
            if (m_ActiveStates[k]->GetCurves() != nullptr && m_ActiveStates[k]->GetCurves()[b] != nullptr)
                mask |= 1u << k;
        m_BoundCurves[b].stateMask = mask;
    }
    return true;
}

// Blends with the prepared masks. Weights depend on the mask alone within one sample, so
// neighbouring curves with equal masks share them.
void Animation::BlendOptimized()
{
    const int count = m_ActiveStateCount;
    WeightBuffer buffer(static_cast<size_t>(count));
    // Masks of 0 are skipped below, so this start value never matches and the first curve computes
    // its weights.
    uint32_t previousMask = 0;
    // The active states' curve arrays and times, read once per sample.
    AnimationState::Curves curves[kMaxActiveStates];
    float times[kMaxActiveStates];
    for (int k = 0; k < count; ++k)
    {
        curves[k] = m_ActiveStates[k]->GetCurves();
        times[k] = m_ActiveStates[k]->GetWrappedTime();
    }
    // Destroyed at the end of this function, which applies pending fields before the additive pass
    // begins.
    BlendWriter writer;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        const BoundCurveDeprecated& bound = m_BoundCurves[b];
        const uint32_t mask = bound.stateMask;
        // A target that no active state drives keeps its present value.
        if (mask == 0 || bound.GetType() == kUnbound)
            continue;
        if (mask != previousMask)
        {
            for (int k = 0; k < count; ++k)
                buffer.flags[k] = (mask & (1u << k)) != 0;
            NormalizeLayerWeights(m_ActiveStates, buffer.flags, count, buffer.weights);
            previousMask = mask;
        }
        BlendAccumulator blend;
        // Only the first active state drives this curve, and with the whole weight, so summing can
        // be skipped.
        if (mask == 1u && buffer.weights[0] == 1.0f)
            blend.AddWhole(bound.GetType(), curves[0][b], times[0]);
        else
        {
            for (int k = 0; k < count; ++k)
                if (buffer.flags[k])
                    blend.Add(bound.GetType(), curves[k][b], times[k], buffer.weights[k]);
        }
        writer.Write(bound, blend);
    }
}

// Does the same without masks, for any number of states, and works out flags and weights anew for
// each curve.
void Animation::BlendGeneric()
{
    const int count = static_cast<int>(m_States.size());
    WeightBuffer buffer(static_cast<size_t>(count));
    BlendWriter writer;
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        const BoundCurveDeprecated& bound = m_BoundCurves[b];
        if (bound.GetType() == kUnbound)
            continue;
        for (int k = 0; k < count; ++k)
            buffer.flags[k] =
                ContributesBlend(*m_States[k]) && m_States[k]->GetCurves() != nullptr && m_States[k]->GetCurves()[b] != nullptr;
        NormalizeLayerWeights(m_States.data(), buffer.flags, count, buffer.weights);
        BlendAccumulator blend;
        bool used = false;
        for (int k = 0; k < count; ++k)
        {
            // Shares that normalising made tiny are left out, and the curve behind them is not
            // evaluated.
            if (!buffer.flags[k] || buffer.weights[k] <= kWeightEpsilon)
                continue;
            blend.Add(bound.GetType(), m_States[k]->GetCurves()[b], m_States[k]->GetWrappedTime(), buffer.weights[k]);
            used = true;
        }
        // With nothing added the accumulator is still zero, and writing it would wipe the target's
        // value.
        if (used)
            writer.Write(bound, blend);
    }
}

// Adds, on top of the blended pose, how far each additive state has moved from its first key.
// Layers and normalising play no part here.
void Animation::BlendAdditive()
{
    AnimationState* additive[kMaxActiveStates];
    std::vector<AnimationState*> many;
    int count = 0;
    for (AnimationState* state : m_States)
    {
        if (!ContributesAdditive(*state))
            continue;
        // The fixed array serves the usual few states. The vector collects them all and is used
        // only when they outgrow it.
        if (count < kMaxActiveStates)
            additive[count] = state;
        many.push_back(state);
        ++count;
    }
    if (count == 0)
        return;
    AnimationState* const* states = count <= kMaxActiveStates ? additive : many.data();
    for (size_t b = 0; b < m_BoundCurves.size(); ++b)
    {
        const BoundCurveDeprecated& bound = m_BoundCurves[b];
        const int type = bound.GetType();
        // Additive states act on transforms only; float and bool targets are passed over.
        if (type < kBindTransformPosition || type > kBindTransformScale)
            continue;
        bool used = false;
        if (type == kBindTransformRotation)
        {
            Quaternionf q = *static_cast<Quaternionf*>(bound.targetPtr);
            for (int k = 0; k < count; ++k)
            {
                void* curve = states[k]->GetCurves() != nullptr ? states[k]->GetCurves()[b] : nullptr;
                if (curve == nullptr)
                    continue;
                // Weights above 1 don't exaggerate the motion.
                const float w = std::clamp(states[k]->GetWeight(), 0.0f, 1.0f);
                const Quaternionf v = EvaluateRotation(curve, states[k]->GetWrappedTime());
                // The rotation that leads from the first key to the current value.
                Quaternionf d = Conjugate(FirstRotationKey(curve)) * v;
                // The same rotation with a positive w, so that the scaling below takes the short
                // way round.
                if (d.w < 0.0f)
                    d = Quaternionf(-d.x, -d.y, -d.z, -d.w);
                // Moves from the identity towards d by the weight: with d.w = 0.8 and w = 0.5 the
                // new w is -0.2 * 0.5 + 1 = 0.9. The result is no longer of unit length and is
                // normalised.
                const Quaternionf scaled = NormalizeSafe(Quaternionf(d.x * w, d.y * w, d.z * w, (d.w - 1.0f) * w + 1.0f));
                // Multiplied in list order; rotations don't commute, so the order of the states
                // matters here.
                q = q * scaled;
                used = true;
            }
            if (used)
                *static_cast<Quaternionf*>(bound.targetPtr) = BlendedRotation(q);
            continue;
        }
        Vector3f value = *static_cast<Vector3f*>(bound.targetPtr);
        for (int k = 0; k < count; ++k)
        {
            void* curve = states[k]->GetCurves() != nullptr ? states[k]->GetCurves()[b] : nullptr;
            if (curve == nullptr)
                continue;
            const float w = std::clamp(states[k]->GetWeight(), 0.0f, 1.0f);
            // First key 1, current value 3 and weight 0.5 add 1 to the target.
            value += (EvaluateVector(curve, states[k]->GetWrappedTime()) - FirstVectorKey(curve)) * w;
            used = true;
        }
        if (!used)
            continue;
        *static_cast<Vector3f*>(bound.targetPtr) = value;
        if (type == kBindTransformScale)
            UpdateScaleKind(*static_cast<Transform*>(bound.targetObject), value);
    }
}

// The blends write through raw pointers and so tell nobody. Notifying the cached roots once per
// sample makes up for that.
void Animation::SendTransformChangedToCachedTransform()
{
    const int mask = m_TransformChangedMask | (m_AnimatePhysics ? 16 : 0);
    for (Transform* root : m_CachedTransformRoots)
        root->SendTransformChanged(mask);
}

// Drops the bindings and asks for new ones. The states keep their curve arrays until the rebuild,
// so nothing may sample in between.
void Animation::CleanupBoundCurves()
{
    m_BoundCurves.clear();
    m_BoundTargets.clear();
    m_CachedTransformRoots.clear();
    m_TransformChangedMask = 0;
    m_ActiveStateCount = 0;
    m_DirtyMask |= kDirtyRebind;
}

// ---- the manager and culling ----

void Animation::AddToManager()
{
    // Leaves any list first, so a component that fails a test below ends up in none. This is also
    // how one that has become invisible stops being updated.
    m_AnimationManagerNode.RemoveFromList();
    AnimationManager* manager = GetAnimationManager();
    if (manager == nullptr || GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    if (IsWorldPlaying())
    {
        // In a playing world the component must be enabled, have states and be either visible or
        // free of culling.
        if (!GetEnabled() || !(m_Visible || m_CullingType == kCullingNone) || m_States.empty())
            return;
        (m_AnimatePhysics ? manager->GetPhysicsList() : manager->GetUpdateList()).push_front(m_AnimationManagerNode);
    }
    else
        manager->GetUpdateList().push_front(m_AnimationManagerNode);
}

void Animation::RemoveFromManager()
{
    m_AnimationManagerNode.RemoveFromList();
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    AnimationManager* manager = GetAnimationManager();
    // Changes lists only if it is in one. Otherwise the new flag takes effect when AddToManager
    // next chooses a list.
    if (manager != nullptr && m_AnimationManagerNode.IsInList())
        (m_AnimatePhysics ? manager->GetPhysicsList() : manager->GetUpdateList()).push_front(m_AnimationManagerNode);
}

void Animation::SetCullingType(int type)
{
    if (type == 2 || type == 3)
        type = kCullingByRenderers;
    // Takes back what the old type set up: without culling the list membership, by renderers the
    // callbacks.
    if (m_CullingType == kCullingNone)
        RemoveFromManager();
    else if (m_CullingType == kCullingByRenderers)
        ClearContainedRenderers();
    m_CullingType = type;
    // Without culling the component joins by itself. With culling by renderers it joins through
    // the visibility check at the end of the recompute.
    if (type == kCullingNone)
    {
        if (!m_AnimationManagerNode.IsInList())
            AddToManager();
    }
    else if (type == kCullingByRenderers && !m_States.empty())
        RecomputeContainedRenderers();
}

// Walks down the hierarchy and subscribes to the renderer found on each object, if there is one.
void Animation::RecomputeContainedRenderersRecurse(Transform& transform)
{
    Object* found = transform.GetGameObject().QueryComponentImplementation(CLASS_Renderer);
    if (found != nullptr)
    {
        Renderer* renderer = static_cast<Renderer*>(found);
        m_ContainedRenderers.push_back(renderer);
        // The renderer keeps this pointer, so each entry of m_ContainedRenderers needs a
        // RemoveEvent before this component is destroyed.
        renderer->AddEvent(AnimationVisibilityCallback, this);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        RecomputeContainedRenderersRecurse(transform.GetChild(i));
}

void Animation::RecomputeContainedRenderers()
{
    // Unsubscribes first, or renderers that are found again would call back twice.
    ClearContainedRenderers();
    if (GetGameObjectPtr() != nullptr)
        RecomputeContainedRenderersRecurse(GetGameObject().GetTransform());
    CheckRendererVisibleState();
}

void Animation::ClearContainedRenderers()
{
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->RemoveEvent(AnimationVisibilityCallback, this);
    m_ContainedRenderers.clear();
}

// Called while the renderer is being destroyed, so only the list entry goes and no event is
// removed. The last entry fills the gap, since order doesn't matter.
void Animation::RemoveContainedRenderer(Renderer* renderer)
{
    std::vector<Renderer*>::iterator found = std::find(m_ContainedRenderers.begin(), m_ContainedRenderers.end(), renderer);
    if (found == m_ContainedRenderers.end())
        return;
    *found = m_ContainedRenderers.back();
    m_ContainedRenderers.pop_back();
}

// Joins or leaves the manager's lists after m_Visible has changed; does nothing unless the world
// plays.
void Animation::JoinAfterVisibilityChange()
{
    if (!IsWorldPlaying())
        return;
    const bool wasInList = m_AnimationManagerNode.IsInList();
    AddToManager();
    // A component that has just joined was not updated while hidden, so it catches up at once and
    // doesn't show an old pose until the next update.
    if (!wasInList && m_AnimationManagerNode.IsInList())
        UpdateAnimation(GetTimeManager().GetCurTime());
}

void Animation::CheckRendererVisibleState()
{
    bool visible = false;
    // One visible renderer is enough; with no renderers at all the component counts as invisible.
    for (Renderer* renderer : m_ContainedRenderers)
        visible = visible || renderer->IsVisibleInScene();
    m_Visible = visible;
    JoinAfterVisibilityChange();
}

void Animation::SetVisibleInternal(bool visible)
{
    m_Visible = visible;
    JoinAfterVisibilityChange();
}

void Animation::AnimationVisibilityCallback(void* userData, Object* renderer, int event)
{
    Animation& animation = *static_cast<Animation*>(userData);
    switch (event)
    {
    // One renderer coming into view settles the matter, so the others need not be asked.
    case 0:
        animation.SetVisibleInternal(true);
        break;
    // Other renderers may still be visible, so all of them are asked again.
    case 1:
        animation.CheckRendererVisibleState();
        break;
    // The list must not keep a pointer to a renderer that is going away.
    case kObjectDestroyingEvent:
        animation.RemoveContainedRenderer(static_cast<Renderer*>(renderer));
        break;
    default:
        break;
    }
}
