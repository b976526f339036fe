// The animator's evaluation: the batch pipeline over many animators, the
// steps each worker job runs on one animator, and the main-thread work
// between the batches (clip events, behaviours, root motion, IK callbacks,
// writing the scene).
#include <algorithm>
#include <utility>

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorBehaviourPlayer.h"
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimatorValueWriters.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/gaitrix/animation/AnimationSet.h"
#include "Runtime/gaitrix/animation/ControllerEvaluate.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

using gaitrix::animation::AvatarMemory;
using gaitrix::animation::ControllerMemory;
using gaitrix::animation::ControllerWorkspace;

namespace
{
// Records that fit in 1999 bytes of stack with their alignment.
const size_t kStackJobCount = (1999 - 15) / sizeof(Job);
// With 16-byte records, (1999 - 15) / 16 gives 1984 / 16 = 124 jobs on the stack. A larger record
// would lower that count, so a change to Job has to be made knowingly here.
static_assert(sizeof(Job) == 16, "a job record is a function and an animator");

// Runs the jobs as one batch and waits for it. Without a job system they
// run here, in order.
void RunJobs(Job* jobs, uint32_t count)
{
    // An empty batch schedules nothing, so callers may pass the count left after their own
    // filtering without testing it.
    if (count == 0)
        return;
    if (!HasJobSystem())
    {
        for (uint32_t i = 0; i < count; ++i)
            jobs[i].function(jobs[i].userData);
        return;
    }
    // The fence is waited for before returning because the caller owns the job array, often on its
    // stack, and refills it for the next batch. The wait also lets each step rely on the results
    // of the batch before it.
    JobFence fence;
    ScheduleDifferentJobsConcurrent(fence, jobs, count, kJobPriorityHigh);
    CompleteFenceInternal(fence);
}

// One job per animator of the list that can still be evaluated, all in one
// batch.
void RunBatch(Job* jobs, Animator* const* animators, size_t count, JobFunc function)
{
    // Jobs are packed at the front of the array: with three animators of which the second is torn
    // down, records 0 and 1 are filled and the count is 2. The array needs room for the whole
    // list.
    uint32_t scheduled = 0;
    for (size_t i = 0; i < count; ++i)
        if (animators[i]->IsInitialize())
            jobs[scheduled++] = Job{function, animators[i]};
    RunJobs(jobs, scheduled);
}

// Whether the hierarchies of the listed roots overlap: a root below another
// (or two animators on one object). Such animators' change sweeps stay on
// the main thread, in order: a job's sweep would walk into the hierarchy
// another job writes.
void FindSharedHierarchies(Transform* const* roots, size_t count, bool* shared)
{
    bool anyParent = false;
    for (size_t i = 0; i < count && !anyParent; ++i)
        anyParent = roots[i] != nullptr && roots[i]->GetParent() != nullptr;
    if (!anyParent)
        return;
    // Each root is paired with its position in the list, because sorting loses the order while the
    // flags are indexed by it. Null roots are left out and their flags stay as the caller set
    // them.
    dynamic_array<std::pair<const Transform*, size_t>> sorted(kMemTempAlloc);
    sorted.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (roots[i] != nullptr)
            sorted.push_back(std::make_pair(roots[i], i));
    // Pairs sort by pointer first, which puts equal roots side by side for the next loop and
    // allows the binary search further down.
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i].first == sorted[i - 1].first)
            shared[sorted[i].second] = shared[sorted[i - 1].second] = true;
    for (size_t i = 0; i < count; ++i)
    {
        if (roots[i] == nullptr)
            continue;
        // Walks up from the parent, not from the root itself, which would otherwise find its own
        // entry and be flagged every time.
        for (const Transform* above = roots[i]->GetParent(); above != nullptr; above = above->GetParent())
        {
            // Index 0 is the smallest second value, so the search lands on the first entry with
            // this pointer, if there is one. A different pointer at that position means the
            // ancestor is not a listed root.
            auto found = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(above, size_t(0)));
            if (found != sorted.end() && found->first == above)
            {
                // Both ends of the overlap are flagged, and the walk may stop at the nearest
                // listed ancestor. With roots A above B above C, C flags itself and B, and B's own
                // walk flags A.
                shared[i] = shared[found->second] = true;
                break;
            }
        }
    }
}

// Holds the global "no immediate destruction" switch on for a scope. The earlier value is restored
// instead of false, so scopes nest: the one in ApplyOnAnimatorIK ends inside that of RunIKPasses
// without switching destruction back on too early.
class ImmediateDestructionDisabled
{
public:
    ImmediateDestructionDisabled() : m_Was(GetDisableImmediateDestruction()) { SetDisableImmediateDestruction(true); }
    ~ImmediateDestructionDisabled() { SetDisableImmediateDestruction(m_Was); }

private:
    bool m_Was;
};

// Null when the animator has no workspace, as after a teardown. Code that has just run a script
// fetches the pointer again through here instead of keeping the old one.
ControllerWorkspace* WorkspaceOf(const Animator::GaitrixDataSet& set)
{
    return set.m_AvatarWorkspace != nullptr ? set.m_AvatarWorkspace->m_ControllerWorkspace : nullptr;
}

// The controller's memory is separate from the avatar's, and each has its own m_FirstEval: the
// avatar's is used as a flag, the controller's as a counter from 0 to 2.
ControllerMemory* ControllerMemoryOf(const Animator::GaitrixDataSet& set)
{
    return set.m_AvatarMemory != nullptr && !set.m_AvatarMemory->m_ControllerMemory.IsNull() ? set.m_AvatarMemory->m_ControllerMemory.Get()
                                                                                             : nullptr;
}

// The state machine output of a layer, or null for a layer without one.
const gaitrix::statemachine::StateMachineOutput* LayerOutput(const Animator::GaitrixDataSet& set, int layer)
{
    const gaitrix::animation::ControllerConstant* controller = set.m_ControllerConstant;
    const ControllerWorkspace* workspace = WorkspaceOf(set);
    // The negative test comes before the cast, since -1 as an unsigned value would be a huge
    // index. Here and below, null tells the caller to skip the layer.
    if (controller == nullptr || workspace == nullptr || layer < 0 || UInt32(layer) >= controller->m_LayerCount)
        return nullptr;
    // Layers refer to machines by index, so several layers may name the same one and then get the
    // same output.
    const UInt32 machine = controller->m_LayerArray[layer]->m_StateMachineIndex;
    if (machine == gaitrix::animation::kLayerNoStateMachine || machine >= workspace->m_StateMachineCount ||
        workspace->m_StateMachineOutputs == nullptr)
        return nullptr;
    return workspace->m_StateMachineOutputs[machine];
}

} // namespace

// The unscaled time applies only when the animator asks for it and the world is playing; in all
// other cases it gets the batch's ordinary delta.
float Animator::BatchDeltaTime(float deltaTime, float unscaledDeltaTime) const
{
    return m_UpdateMode == kUpdateUnscaledTime && IsWorldPlaying() ? unscaledDeltaTime : deltaTime;
}

// Runs one or both stages over the same list, the forward stage first because the second writes
// out what it evaluated. Both share one job array, which works because every batch is finished
// before the next is filled.
void Animator::UpdateAvatars(Animator** animators, size_t count, float deltaTime, bool runFKMove, bool runRetargetIKWrite,
                             float unscaledDeltaTime)
{
    if (count == 0)
        return;
    Job stackJobs[kStackJobCount];
    dynamic_array<Job> heapJobs(kMemTempAlloc);
    Job* jobs = stackJobs;
    // A batch holds at most one job per animator, so count records are enough: 124 animators still
    // use the stack, 125 move to the temporary heap array.
    if (count > kStackJobCount)
    {
        heapJobs.resize_uninitialized(count);
        jobs = heapJobs.data();
    }

    if (runFKMove)
        UpdateForwardStage(animators, count, jobs, deltaTime, unscaledDeltaTime);
    if (runRetargetIKWrite)
        UpdateRetargetIKWriteStage(animators, count, jobs, deltaTime, unscaledDeltaTime);
}

// The forward stage: the animators selected, their state machines, one batch
// of forward jobs, then on the main thread their clip events, behaviours and
// root motion.
void Animator::UpdateForwardStage(Animator** animators, size_t count, Job* jobs, float deltaTime, float unscaledDeltaTime)
{
    dynamic_array<Animator*> selected(kMemTempAlloc);
    selected.reserve(count);
    // Without a state machine on the main thread (or a recorder) no
    // script runs before the evaluation, so each InitStep may be its
    // job's; and when every animator's steps after it only take its own
    // root, none runs before the batch ends, so the jobs take the roots
    // too (no clip event or behaviour could fire).
    bool initInJobs = true;
    bool ownRoots = true;
    for (size_t i = 0; i < count; ++i)
    {
        Animator& animator = *animators[i];
        if (!animator.IsInitialize())
            animator.CreateObject();
        // An animator culled completely is skipped while out of view, except during its first
        // evaluation, which has to happen once even unseen. The avatar memory may be read here
        // because the initialization test comes first.
        if (!animator.IsInitialize() ||
            !(animator.m_CullingMode != kCullCompletely || animator.m_AvatarDataSet.m_AvatarMemory->m_FirstEval || animator.m_Visible))
            continue;
        selected.push_back(&animator);
        // Readers of the last pose finish before it changes.
        if (animator.m_GlobalSpacePoseFence.HasFenceBeenUsed())
            CompleteFenceInternal(animator.m_GlobalSpacePoseFence);
        // Stored on the animator because a job receives nothing but the animator pointer.
        animator.m_JobDeltaTime = animator.BatchDeltaTime(deltaTime, unscaledDeltaTime);
        // Both flags are decided for the batch as a whole: a single animator with a main-thread
        // state machine or a recorder makes every InitStep run on the main thread.
        initInJobs = initInJobs && animator.m_MultiThreadedStateMachine && animator.m_RecorderMode == 0;
        ownRoots = ownRoots && animator.MovesOnlyItsOwnRoot();
    }
    if (!initInJobs)
    {
        // Every animator gets its input before the first state machine runs, as the behaviours
        // called from there may run scripts that touch other animators of the batch. The pose is
        // marked not ready because it no longer matches the coming evaluation.
        for (Animator* animator : selected)
        {
            animator->InitStep(animator->m_JobDeltaTime);
            animator->m_AvatarDataSet.m_AvatarMemory->m_SkeletonPoseOutputReady = false;
        }
        // Initialization is tested again for each animator, since the behaviours of an earlier one
        // may have torn it down.
        for (Animator* animator : selected)
            if (!animator->m_MultiThreadedStateMachine && animator->IsInitialize())
                animator->EvaluateSMInternal();
        // The state machines' behaviours may have changed what the
        // steps after the evaluation do.
        ownRoots = true;
        for (Animator* animator : selected)
            if (animator->IsInitialize() && !animator->MovesOnlyItsOwnRoot())
            {
                ownRoots = false;
                break;
            }
    }
    uint32_t scheduled = 0;
    for (Animator* animator : selected)
    {
        if (!animator->IsInitialize())
            continue;
        // Written for every scheduled animator, so no job sees a value left over from an earlier
        // update. FKStepOwn reads both flags; the plain step, chosen when both are false, ignores
        // them.
        animator->m_JobRunsInitStep = initInJobs;
        animator->m_JobTakesRoot = ownRoots;
        jobs[scheduled++] = Job{initInJobs || ownRoots ? FKStepOwnStatic : FKStepStatic, animator};
    }
    RunJobs(jobs, scheduled);
    // When the jobs took the roots, none of the animators had events, behaviours or a move
    // callback to run, so the whole main-thread part is skipped.
    if (!ownRoots)
    {
        {
            ImmediateDestructionDisabled disabled;
            // Events and behaviours of all animators come before any root motion. The second
            // initialization test is needed because an event handler may tear down its own
            // animator.
            for (Animator* animator : selected)
            {
                if (animator->IsInitialize())
                    animator->FireAnimationEvents();
                if (animator->IsInitialize())
                    animator->FireBehaviours(gaitrix::statemachine::kOnStateEnter | gaitrix::statemachine::kOnStateUpdate |
                                             gaitrix::statemachine::kOnStateExit);
            }
        }
        // A script's "OnAnimatorMove" may not free an animator of the
        // batch while the batch still holds it.
        ImmediateDestructionDisabled disabled;
        for (Animator* animator : selected)
        {
            if (!animator->IsInitialize())
                continue;
            // The controller memory is looked up after the move, not before, because the callback
            // may have replaced or removed it. Moving from 1 to 2 here matches what
            // TakeRootFromTransform does in a job.
            animator->ApplyOnAnimatorMove();
            if (ControllerMemory* memory = ControllerMemoryOf(animator->m_AvatarDataSet); memory != nullptr && memory->m_FirstEval == 1)
                memory->m_FirstEval = 2;
        }
    }
}

// The retarget, IK and write stage: the visible animators selected, the
// human ones retargeted, solved and written (with their IK passes), every
// write job, then the main thread's apply.
void Animator::UpdateRetargetIKWriteStage(Animator** animators, size_t count, Job* jobs, float deltaTime, float unscaledDeltaTime)
{
    dynamic_array<Animator*> written(kMemTempAlloc);
    dynamic_array<Animator*> humans(kMemTempAlloc);
    written.reserve(count);
    int maxLayers = 0;
    for (size_t i = 0; i < count; ++i)
    {
        Animator& animator = *animators[i];
        if (!animator.IsInitialize())
            animator.CreateObject();
        // Out of view nothing is written, and the first evaluation is
        // over only once it has been: until then an animator culled
        // completely keeps running its forward stage.
        if (!animator.IsInitialize() || !animator.m_Visible)
            continue;
        written.push_back(&animator);
        // The largest layer count of the written animators sets the number of IK rounds; animators
        // with fewer layers request nothing in the rounds beyond their own.
        maxLayers = std::max(maxLayers, animator.GetLayerCount());
        ControllerWorkspace* workspace = WorkspaceOf(animator.m_AvatarDataSet);
        if (animator.IsHuman())
        {
            humans.push_back(&animator);
            // These flags steer the jobs: m_IKPassRequested lets AvatarIKAndEndStep run, and
            // m_IKHints is handed on to the IK solve. They are set here for the first pass, which
            // belongs to no particular layer.
            workspace->m_IKHints = true;
            workspace->m_IKPassRequested = true;
        }
        // AvatarWriteStep clears this flag when it writes. A human animator is therefore written
        // in the human batches below, and its job in the last batch finds nothing pending and goes
        // straight on to the apply, if it has one.
        workspace->m_WritePending = true;
    }
    if (!humans.empty())
    {
        // Three separate batches keep the order for every animator: the pose is retargeted, then
        // solved, then written, so the first "OnAnimatorIK" callbacks find the written pose of
        // this update.
        RunBatch(jobs, humans.data(), humans.size(), RetargetStepStatic);
        RunBatch(jobs, humans.data(), humans.size(), AvatarIKAndEndStepStatic);
        RunBatch(jobs, humans.data(), humans.size(), AvatarWriteStepStatic);
        RunIKPasses(jobs, humans, maxLayers);
    }
    // An animator whose apply only sweeps its own hierarchy's changes
    // has it made by its write job when the sweep reaches no receiver;
    // but a float or reference curve may run a script (one that enables
    // a behaviour), and then every apply stays on the main thread, in
    // order. (Read after the IK callbacks, which may have changed the
    // scene.)
    bool applyInJobs = true;
    dynamic_array<Transform*> roots(kMemTempAlloc);
    // The entries start uninitialized and the loop stops at the first animator with such curves,
    // so the rest may stay unset. They are read only while applyInJobs is true, which means the
    // loop ran to its end.
    roots.resize_uninitialized(written.size());
    for (size_t i = 0; i < written.size() && applyInJobs; ++i)
    {
        Animator& animator = *written[i];
        const OrvikEngine::Animation::AnimatorGenericBindingConstant* generic = animator.m_AvatarDataSet.m_GenericBindingConstant;
        if (animator.IsInitialize() && generic != nullptr && (generic->floatCurveCount != 0 || generic->pptrCurveCount != 0))
            applyInJobs = false;
        // A null root stands for an animator without a transform hierarchy or object; its apply
        // stays on the main thread.
        roots[i] =
            animator.m_HasTransformHierarchy && animator.GetGameObjectPtr() != nullptr ? &animator.GetComponent<Transform>() : nullptr;
    }
    dynamic_array<bool> shared(kMemTempAlloc);
    if (applyInJobs)
    {
        shared.resize_initialized(written.size(), false);
        FindSharedHierarchies(roots.data(), roots.size(), shared.data());
    }
    uint32_t scheduled = 0;
    for (size_t i = 0; i < written.size(); ++i)
    {
        Animator& animator = *written[i];
        if (!animator.IsInitialize())
            continue;
        // The order of the tests matters: with applyInJobs false, neither the partly filled roots
        // nor the empty shared array is read.
        const bool own = applyInJobs && roots[i] != nullptr && !shared[i] && animator.AppliesOnlyTransformChanges();
        if (own)
        {
            // An update with a zero delta does not end the first evaluation, whether the job or
            // the main thread makes the apply.
            animator.m_JobEndsFirstEval = deltaTime != 0.0f;
            jobs[scheduled++] = Job{AvatarWriteStepOwnStatic, &animator};
        }
        else
            jobs[scheduled++] = Job{AvatarWriteStepStatic, &animator};
    }
    RunJobs(jobs, scheduled);
    // Runs for the whole list, including animators applied by their jobs, because it also resets
    // their m_AppliedInJob flags.
    ApplyWritesMainThread(written, deltaTime, unscaledDeltaTime);
}

// The per-layer IK passes of the human animators: each layer's "OnAnimatorIK"
// callbacks, then the layer's IK and write jobs.
void Animator::RunIKPasses(Job* jobs, const dynamic_array<Animator*>& humans, int maxLayers)
{
    // An "OnAnimatorIK" script may not free an animator of the batch while
    // the batch still holds it.
    ImmediateDestructionDisabled disabled;
    // All animators go through a layer together, so the callbacks of layer 1 start after layer 0
    // has been solved and written everywhere. With animators of 2 and 3 layers there are three
    // rounds, and the first animator is idle in the third.
    for (int layer = 0; layer < maxLayers; ++layer)
    {
        for (Animator* animator : humans)
        {
            if (!animator->IsInitialize())
                continue;
            const gaitrix::animation::ControllerConstant* controller = animator->m_AvatarDataSet.m_ControllerConstant;
            bool ran = false;
            // GetLayerCount gives 0 without a controller, so this test also guards the use of the
            // controller pointer behind it.
            if (layer < animator->GetLayerCount() && controller->m_LayerArray[layer]->m_IKPass)
            {
                animator->ApplyOnAnimatorIK(layer);
                ran = true;
            }
            // The callbacks may have torn the animator down.
            if (ControllerWorkspace* workspace = WorkspaceOf(animator->m_AvatarDataSet))
            {
                // An animator whose layer has no IK pass gets false for both requests, so its two
                // jobs return at once and its last result stands. The hints were used in the pass
                // before the layers and are switched off for these.
                workspace->m_IKHints = false;
                workspace->m_IKPassRequested = ran;
                workspace->m_WritePending = ran;
            }
        }
        RunBatch(jobs, humans.data(), humans.size(), AvatarIKAndEndStepStatic);
        RunBatch(jobs, humans.data(), humans.size(), AvatarWriteStepStatic);
    }
}

// What the write jobs left to the main thread, animator by animator: the
// transforms, the float and reference properties and the recording.
void Animator::ApplyWritesMainThread(const dynamic_array<Animator*>& written, float deltaTime, float unscaledDeltaTime)
{
    // Property writes can run scripts, and an animator destroyed by one must stay allocated until
    // the loop has passed it.
    ImmediateDestructionDisabled disabled;
    for (Animator* animator : written)
    {
        // The flag is good for one update. Left set, it would make the next update skip this
        // animator even if its job had handed the apply back.
        if (animator->m_AppliedInJob)
        {
            animator->m_AppliedInJob = false;
            continue;
        }
        if (animator->GetGameObjectPtr() == nullptr || !animator->GetGameObject().IsActive() || !animator->IsInitialize())
            continue;
        const GaitrixDataSet& set = animator->m_AvatarDataSet;
        if (animator->m_HasTransformHierarchy)
        {
            if (set.m_GenericBindingConstant != nullptr && set.m_AvatarBindingConstant != nullptr)
                OrvikEngine::Animation::SetTransformPropertyApplyMainThread(animator->GetComponent<Transform>(),
                                                                            *set.m_GenericBindingConstant, *set.m_AvatarBindingConstant);
        }
        else
        {
            // The pose may come with something to release, reported through toFree. It starts null
            // and goes to the release call on every path, also when nothing could be written.
            gaitrix::skeleton::SkeletonPose* toFree = nullptr;
            gaitrix::skeleton::SkeletonPose* pose = animator->GetGlobalSpaceSkeletonPose(&toFree);
            if (pose != nullptr && set.m_AvatarConstant != nullptr && set.m_AvatarBindingConstant != nullptr)
                OrvikEngine::Animation::SetFlattenedSkeletonTransformsMainThread(*set.m_AvatarBindingConstant, *pose,
                                                                                 *set.m_AvatarConstant);
            FreeGlobalSpaceSkeletonPose(toFree);
        }
        if (set.m_GenericBindingConstant != nullptr && set.m_AvatarOutput->m_DynamicValues != nullptr)
        {
            OrvikEngine::Animation::SetGenericFloatPropertyValues(*set.m_GenericBindingConstant, *set.m_AvatarOutput->m_DynamicValues);
            OrvikEngine::Animation::SetGenericPPtrPropertyValues(*set.m_GenericBindingConstant, *set.m_AvatarOutput->m_DynamicValues);
        }
        // A float or reference property may have run a script that tore the animator down, and
        // both recording and the avatar memory below need it initialized.
        if (!animator->IsInitialize())
            continue;
        // Recording comes after all writes and uses the delta chosen for this animator, whereas
        // the end of the first evaluation is decided by the batch's deltaTime.
        animator->Record(animator->BatchDeltaTime(deltaTime, unscaledDeltaTime));
        if (deltaTime != 0.0f)
            animator->m_AvatarDataSet.m_AvatarMemory->m_FirstEval = false;
    }
}

// A batch of one: both stages run with the same rules as for many animators, and the call returns
// once the scene has been written.
void Animator::Update(float deltaTime)
{
    Animator* self = this;
    UpdateAvatars(&self, 1, deltaTime, true, true, 0.0f);
}

// Creates the evaluation data on demand. The state is asked again afterwards because creation may
// not succeed.
bool Animator::Prepare()
{
    if (!IsInitialize())
        CreateObject();
    return IsInitialize();
}

// Fills the evaluation's input for this update, so it has to run before the state machines. It
// calls no behaviours, which lets it run on the main thread or at the start of the animator's own
// job.
void Animator::InitStep(float deltaTime)
{
    GaitrixDataSet& set = m_AvatarDataSet;
    // With recorder mode 2 and a negative speed the playback cursor moves backwards: at time 3.0
    // with speed -1 and a delta of 0.5 it goes to 2.5. Otherwise the input gets the scaled delta,
    // such as 2 * 0.02 = 0.04.
    if (m_RecorderMode == 2 && m_Speed < 0.0f)
        SetPlaybackTimeInternal(m_AvatarPlayback.CursorTime() + m_Speed * deltaTime);
    else
        set.m_AvatarInput->m_DeltaTime = m_Speed * deltaTime;
    // Here the delta comes from m_PlaybackDeltaTime instead and replaces a value set above.
    // Zeroing it afterwards uses it up, so an update without a new playback time advances by
    // nothing.
    if (m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0.0f))
    {
        set.m_AvatarInput->m_DeltaTime = m_PlaybackDeltaTime;
        m_PlaybackDeltaTime = 0.0f;
    }
    // The counter goes from 0 to 1 at the first update with a non-zero delta and to 2 once the
    // root motion step is done. While it is 0, FireBehaviours calls nothing, so updates with a
    // zero delta before that stay silent.
    if (ControllerMemory* memory = ControllerMemoryOf(set); memory != nullptr && memory->m_FirstEval == 0 && deltaTime != 0.0f)
        memory->m_FirstEval = 1;
    set.m_AvatarInput->m_LinearVelocityBlending = m_LinearVelocityBlending;
}

// Evaluates the state machines alone, without layers, root motion or writing, and creates the
// evaluation data first if needed.
void Animator::EvaluateSM()
{
    if (!IsInitialize())
        CreateObject();
    if (IsInitialize())
        EvaluateSMInternal();
}

void Animator::EvaluateSMInternal()
{
    GaitrixDataSet& set = m_AvatarDataSet;
    if (set.m_AnimationSetBindings == nullptr || set.m_AnimationSetBindings->animationSet == nullptr)
        return;
    // The player lives for this call only: no job ever sees it.
    AnimatorBehaviourPlayer player(this);
    // The input holds the address of a local object for the length of the evaluation, so it has to
    // be cleared before this method returns.
    set.m_AvatarInput->m_BehaviourPlayer = &player;
    gaitrix::animation::EvaluateAvatarSM(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                                         set.m_AvatarWorkspace, set.m_ControllerConstant, *set.m_AnimationSetBindings->animationSet);
    // A behaviour may have torn the animator down during the call. The set is a reference to the
    // member, so this reads the current input pointer and not an old one.
    if (set.m_AvatarInput != nullptr)
        set.m_AvatarInput->m_BehaviourPlayer = nullptr;
}

void Animator::FKStep()
{
    GaitrixDataSet& set = m_AvatarDataSet;
    // Cleared before the early return below, so an animator that cannot be evaluated reports no
    // motion instead of repeating that of the last update.
    m_DeltaPosition = Vector3f::zero;
    m_DeltaRotation = Quaternionf::identity();
    m_Velocity = Vector3f::zero;
    m_AngularVelocity = Vector3f::zero;
    // Other animators had their state machines evaluated on the main thread by EvaluateSMInternal;
    // doing it here as well would advance them twice in one update.
    if (m_MultiThreadedStateMachine && set.m_AnimationSetBindings != nullptr && set.m_AnimationSetBindings->animationSet != nullptr)
    {
        // Without a player the evaluation has no behaviours to call, which keeps scripts off the
        // worker. FireBehaviours calls them on the main thread after the batch.
        set.m_AvatarInput->m_BehaviourPlayer = nullptr;
        gaitrix::animation::EvaluateAvatarSM(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                                             set.m_AvatarWorkspace, set.m_ControllerConstant, *set.m_AnimationSetBindings->animationSet);
    }
    if (set.m_GenericBindingConstant == nullptr || set.m_GenericBindingConstant->controllerBindingConstant == nullptr)
        return;
    // The layers blend what the state machines selected, and the root motion is then computed from
    // the blended result, so the three steps cannot change places.
    gaitrix::animation::EvaluateAvatarLayers(*set.m_GenericBindingConstant->controllerBindingConstant, set.m_AvatarInput,
                                             set.m_AvatarOutput, set.m_AvatarMemory, set.m_AvatarWorkspace, set.m_AnimationSetMemory);
    ComputeRootMotionOutputs();
}

void Animator::FKStepOwn()
{
    // The same order as on the main thread: the input is filled and the old pose marked stale
    // before the evaluation reads or replaces them.
    if (m_JobRunsInitStep)
    {
        InitStep(m_JobDeltaTime);
        m_AvatarDataSet.m_AvatarMemory->m_SkeletonPoseOutputReady = false;
    }
    FKStep();
    // Set only when every animator of the batch passed MovesOnlyItsOwnRoot, so no callback is due
    // between the evaluation and this step.
    if (m_JobTakesRoot)
        TakeRootFromTransform();
}

// True when the main-thread part after the evaluation would come down to reading the root back.
// Playback, applied root motion, behaviours, an "OnAnimatorMove" receiver, root curves or clips
// with events each rule that out.
bool Animator::MovesOnlyItsOwnRoot() const
{
    if (GetGameObjectPtr() == nullptr || IsPlayingBack() || m_ApplyRootMotion || !m_StateMachineBehaviours.empty() ||
        GetGameObject().WillHandleMessage(kAnimatorMove))
        return false;
    const GaitrixDataSet& set = m_AvatarDataSet;
    if (set.m_GenericBindingConstant != nullptr && set.m_AvatarOutput != nullptr && set.m_AvatarOutput->m_DynamicValues != nullptr &&
        OrvikEngine::Animation::HasGenericRootTransformPropertyValues(*set.m_GenericBindingConstant, false))
        return false;
    if (!m_FireEvents)
        return true;
    // The events' walk fills an empty clip cache, on the main thread.
    if (m_AnimationClips.empty())
        return false;
    for (const AnimationClip* clip : m_AnimationClips)
        if (clip != nullptr && clip->HasAnimationEvents())
            return false;
    return true;
}

void Animator::TakeRootFromTransform()
{
    if (GetGameObjectPtr() != nullptr)
        StoreRootFromTransform(GetComponent<Transform>());
    if (ControllerMemory* memory = ControllerMemoryOf(m_AvatarDataSet); memory != nullptr && memory->m_FirstEval == 1)
        memory->m_FirstEval = 2;
}

// Recorder mode 2 is left out because Record runs in the main thread's apply, which is skipped for
// an animator applied by its job.
bool Animator::AppliesOnlyTransformChanges() const
{
    return m_HasTransformHierarchy && m_RecorderMode != 2;
}

// Writes the values and then tries to finish the apply in the job. Each early return leaves
// m_AppliedInJob unset, and ApplyWritesMainThread then handles the animator in the usual way.
void Animator::AvatarWriteStepOwn()
{
    AvatarWriteStep();
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || !IsInitialize())
        return;
    const GaitrixDataSet& set = m_AvatarDataSet;
    // A false result means the changes could not be finished silently here and goes back to the
    // main thread. If a binding is missing there are no transform changes to apply, and the
    // animator counts as done.
    if (set.m_GenericBindingConstant != nullptr && set.m_AvatarBindingConstant != nullptr &&
        !OrvikEngine::Animation::SetTransformPropertyApplySilently(GetComponent<Transform>(), *set.m_GenericBindingConstant,
                                                                   *set.m_AvatarBindingConstant))
        return;
    if (m_JobEndsFirstEval)
        set.m_AvatarMemory->m_FirstEval = false;
    // Set last, since it tells the main thread to skip everything else for this animator.
    m_AppliedInJob = true;
}

void Animator::RetargetStep()
{
    GaitrixDataSet& set = m_AvatarDataSet;
    gaitrix::animation::EvaluateAvatarRetarget(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                                               set.m_AvatarWorkspace, set.m_ControllerConstant);
}

void Animator::AvatarIKAndEndStep()
{
    GaitrixDataSet& set = m_AvatarDataSet;
    ControllerWorkspace* workspace = WorkspaceOf(set);
    // Human animators are scheduled in every IK round, so this is where a layer without a pass
    // drops out. Solving and ending go together: without a request neither touches the output.
    if (workspace == nullptr || !workspace->m_IKPassRequested)
        return;
    gaitrix::animation::EvaluateAvatarIK(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                                         set.m_AvatarWorkspace, set.m_ControllerConstant, workspace->m_IKHints);
    gaitrix::animation::EvaluateAvatarEnd(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                                          set.m_AvatarWorkspace, set.m_ControllerConstant);
}

void Animator::AvatarWriteStep()
{
    GaitrixDataSet& set = m_AvatarDataSet;
    ControllerWorkspace* workspace = WorkspaceOf(set);
    if (workspace == nullptr || !workspace->m_WritePending)
        return;
    // Cleared before writing so that each request gives one write, however many write batches the
    // animator is part of in the update.
    workspace->m_WritePending = false;
    const gaitrix::animation::AvatarConstant& avatar = *set.m_AvatarConstant;
    const bool human = !avatar.m_Human.IsNull();
    if (m_HasTransformHierarchy)
    {
        // The human bones take their values from the solved skeleton pose, the remaining
        // transforms from the dynamic values. Either source may be missing without stopping the
        // other.
        if (human && set.m_AvatarBindingConstant != nullptr && set.m_AvatarOutput->m_SkeletonPose != nullptr)
            OrvikEngine::Animation::SetHumanTransformPropertyValues(*set.m_AvatarBindingConstant, *set.m_AvatarOutput->m_SkeletonPose);
        if (set.m_GenericBindingConstant != nullptr && set.m_AvatarOutput->m_DynamicValues != nullptr)
            OrvikEngine::Animation::SetGenericTransformPropertyValues(*set.m_GenericBindingConstant, *set.m_AvatarOutput->m_DynamicValues,
                                                                      &GetComponent<Transform>());
        return;
    }
    // Without a transform hierarchy the result is a skeleton pose kept in the output. If a piece
    // is missing the method leaves before m_SkeletonPoseOutputReady is set, so the flag keeps the
    // false it got in the forward stage.
    if (avatar.m_AvatarSkeleton.IsNull() || avatar.m_AvatarSkeleton->m_Count == 0 || avatar.m_DefaultPose.IsNull() ||
        set.m_AvatarOutput->m_SkeletonPose == nullptr || set.m_GenericBindingConstant == nullptr ||
        set.m_GenericBindingConstant->controllerBindingConstant == nullptr || set.m_AvatarOutput->m_DynamicValues == nullptr)
        return;
    gaitrix::skeleton::SkeletonPose& pose = *set.m_AvatarOutput->m_SkeletonPose;
    const OrvikEngine::Animation::ControllerBindingConstant& binding = *set.m_GenericBindingConstant->controllerBindingConstant;
    gaitrix::animation::SkeletonPoseFromValue(*avatar.m_AvatarSkeleton, *avatar.m_DefaultPose, *set.m_AvatarOutput->m_DynamicValues,
                                              binding.m_SkeletonTQSMap, pose,
                                              human ? avatar.m_HumanSkeletonReverseIndexArray.Get() : nullptr, false);
    // The root of a non-human skeleton takes the avatar's own transform. This has to come before
    // the global pass, which carries the root down to all its children.
    if (!human && pose.m_Count != 0)
        pose.m_X[0] = set.m_AvatarMemory->m_AvatarX;
    // Input and output are the same pose: the local values are overwritten by global ones, so
    // nothing after this may read it as local. Only then is it marked ready.
    gaitrix::skeleton::SkeletonPoseComputeGlobal(*avatar.m_AvatarSkeleton, pose, pose);
    set.m_AvatarMemory->m_SkeletonPoseOutputReady = true;
}

void Animator::Record(float deltaTime)
{
    // Negative speeds are excluded because InitStep then moves the cursor back through the
    // recording. A frame is recorded with its scaled length, for example 0.02 * 2 = 0.04.
    if (m_RecorderMode == 2 && m_Speed >= 0.0f && IsInitialize())
        m_AvatarPlayback.RecordFrame(deltaTime * m_Speed, m_AvatarDataSet.m_AvatarMemory);
}

void Animator::FireAnimationEvents()
{
    if (!m_FireEvents)
        return;
    if (m_AnimationClips.empty())
        SetupAnimationClipsCache();
    // Without a clip that has events no record can fire any: the records,
    // last written by the evaluation's worker, are not read.
    bool anyEvents = false;
    for (const AnimationClip* clip : m_AnimationClips)
        if (clip != nullptr && clip->HasAnimationEvents())
        {
            anyEvents = true;
            break;
        }
    if (!anyEvents)
        return;
    const ControllerWorkspace* workspace = WorkspaceOf(m_AvatarDataSet);
    if (workspace == nullptr)
        return;
    for (UInt32 i = 0; IsInitialize() && i < workspace->m_ClipInfoCount; ++i)
    {
        // Read again: a handler may have rebuilt the workspace.
        workspace = WorkspaceOf(m_AvatarDataSet);
        if (workspace == nullptr || i >= workspace->m_ClipInfoCount)
            break;
        // Taken by value, so the event call below does not depend on an array that a handler may
        // cause to be rebuilt.
        const gaitrix::animation::ClipInfo record = workspace->m_ClipInfos[i];
        // A clip list that shrank since the controller was built leaves
        // indices past the cache: those clips are missing.
        if (record.m_ClipIndex < 0 || size_t(record.m_ClipIndex) >= m_AnimationClips.size())
            continue;
        AnimationClip* clip = m_AnimationClips[record.m_ClipIndex];
        if (clip == nullptr || !clip->HasAnimationEvents())
            continue;
        AnimatorStateInfo stateInfo;
        FindAnimatorStateInfo(record.m_LayerIndex, int(record.m_StateID), stateInfo);
        AnimatorClipInfo clipInfo;
        clipInfo.clipInstanceID = clip->GetInstanceID();
        clipInfo.weight = record.m_Weight;
        // Passes the span from the previous to the current time, with the last argument telling
        // whether the clip ran backwards; a speed of 0 counts as forward.
        clip->FireAnimationEvents(record.m_PreviousTime, record.m_Time, *this, &stateInfo, &clipInfo, record.m_FirstEval,
                                  record.m_Speed < 0.0f);
    }
}

bool Animator::FireBehaviours(UInt32 messageMask)
{
    const ControllerMemory* memory = ControllerMemoryOf(m_AvatarDataSet);
    // Nothing fires before the first update with a non-zero delta, when the controller's counter
    // is still 0 and the outputs describe no real step yet.
    if (m_StateMachineBehaviours.empty() || memory == nullptr || memory->m_FirstEval == 0)
        return false;
    const gaitrix::animation::ControllerConstant* controller = m_AvatarDataSet.m_ControllerConstant;
    AnimatorBehaviourPlayer player(this);
    bool fired = false;
    // Layers are visited grouped by state machine: if layers 0, 1 and 2 use machines 0, 1 and 0,
    // the order is 0, 2, 1.
    for (UInt32 machine = 0; controller != nullptr && machine < controller->m_StateMachineCount; ++machine)
        for (UInt32 layer = 0; IsInitialize() && layer < controller->m_LayerCount; ++layer)
        {
            if (controller->m_LayerArray[layer]->m_StateMachineIndex != machine)
                continue;
            const gaitrix::statemachine::StateMachineOutput* output = LayerOutput(m_AvatarDataSet, int(layer));
            if (output == nullptr)
                continue;
            // Copied: a behaviour may tear the animator down.
            const gaitrix::statemachine::StateNodeOutput states[2] = {output->m_CurrentState, output->m_NextState};
            // The current state comes before the next one, so the behaviours of the state being
            // left are called ahead of those of the state being entered.
            for (const gaitrix::statemachine::StateNodeOutput& state : states)
            {
                if (!IsInitialize())
                    break;
                if (state.m_Messages == gaitrix::statemachine::kStateMessagesNone || (state.m_Messages & messageMask) == 0)
                    continue;
                AnimatorStateInfo info;
                FindAnimatorStateInfo(int(layer), int(state.m_StateID), info);
                // Only the messages that are both raised by the state and asked for by the caller
                // go out. The |= keeps an earlier true without skipping later states.
                fired |= player.FireStateBehaviour(info, int(layer), state.m_Messages & messageMask);
            }
            // Read again after the behaviours ran, because the loop conditions use this pointer
            // and a teardown or rebuild may have changed it.
            controller = m_AvatarDataSet.m_ControllerConstant;
            if (controller == nullptr)
                return fired;
        }
    return fired;
}

bool Animator::ApplyOnAnimatorIK(int layer)
{
    // The flag marks the time in which IK callbacks run and covers both the object's message and
    // the state behaviours; it is cleared once both are done.
    m_CallbackFlags |= kInIKPassCallback;
    if (GetGameObjectPtr() != nullptr && GetGameObject().WillHandleMessage(kAnimatorIK))
        GetGameObject().SendMessage(kAnimatorIK, layer, kMessageParamInt);
    bool fired = false;
    // The message may have torn the animator down, in which case the behaviours are skipped. The
    // result covers the behaviours alone, not whether the message had a receiver.
    if (IsInitialize())
    {
        ImmediateDestructionDisabled disabled;
        fired = FireBehaviours(gaitrix::statemachine::kOnStateIK);
    }
    m_CallbackFlags &= ~kInIKPassCallback;
    return fired;
}

bool Animator::SupportsOnAnimatorMove()
{
    return GetGameObjectPtr() != nullptr && GetGameObject().WillHandleMessage(kAnimatorMove);
}

// Gives 0 for an animator that is torn down or has no controller, so loops and tests against it
// need no null check of their own.
int Animator::GetLayerCount() const
{
    return IsInitialize() && m_AvatarDataSet.m_ControllerConstant != nullptr ? int(m_AvatarDataSet.m_ControllerConstant->m_LayerCount) : 0;
}

// Job functions take an untyped pointer. This and the wrappers below expect the Animator* that was
// stored as the record's userData, passed without any other conversion.
void Animator::FKStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->FKStep();
}

void Animator::RetargetStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->RetargetStep();
}

void Animator::AvatarIKAndEndStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->AvatarIKAndEndStep();
}

void Animator::AvatarWriteStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->AvatarWriteStep();
}

void Animator::FKStepOwnStatic(void* animator)
{
    static_cast<Animator*>(animator)->FKStepOwn();
}

void Animator::AvatarWriteStepOwnStatic(void* animator)
{
    static_cast<Animator*>(animator)->AvatarWriteStepOwn();
}
