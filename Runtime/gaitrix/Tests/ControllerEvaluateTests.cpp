// One character's step: a generic character built by hand as the animator's
// bindings would build it (two clips under a one-dimensional tree on layer 0,
// an override layer with a value mask, an additive layer) against an oracle
// over the same curves; layers of weight 0, states that hold or write
// defaults, the direct write of layer 0; no allocation in a step, identical
// bytes from fresh memories and on 0, 1 and 7 workers; integer remaps from
// data; feet stabilisation; and the humanoid end stages against the
// retargeting, IK and twist passes applied by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/gaitrix/Tests/ClipStream.h"
#include "Testing/HumanRig.h"
#include "Runtime/gaitrix/animation/ControllerEvaluate.h"
#include "Runtime/gaitrix/animation/MuscleClipEvaluate.h"
#include "Runtime/gaitrix/human/HumanIK.h"
#include "Runtime/gaitrix/human/HumanRetarget.h"

using namespace gaitrix;
using namespace gaitrix::animation;
using gaitrix::memory::GaitrixAllocator;

namespace evaluatetest
{
// One allocator serves every create and destroy call of these tests, so a record can be freed from
// any helper here as long as it was made through this function. The static is built on the first
// call.
GaitrixAllocator& Alloc()
{
    static GaitrixAllocator s_Allocator(kMemTempAlloc);
    return s_Allocator;
}

const float kLength = 0.73f; // seconds of every clip: no step lands on a cycle's end
// Seconds per step. One cycle is 7.3 steps, so the first step to end exactly on a cycle is the
// 73rd, at 7.3 s or ten cycles. A test that compares with the oracle should stop before it,
// because rounding would then decide which side of the wrap is read.
const float kStep = 0.1f;
// The four parameter ids must stay consecutive and in this order: the character's constructor
// numbers its parameters as this id plus their index. Values are stored per type, so hold, go and
// the other go are bool values 0, 1 and 2, while the blend is float value 0.
const UInt32 kBlendParameter = 1;
const UInt32 kHoldParameter = 2;
const UInt32 kGoParameter = 3;
const UInt32 kGoOtherParameter = 4;

// A clip of linear curves value = a + b t over [0, kLength], looping.
struct LinearClip
{
    // First is the value at time 0, second the slope per second. The curve segment built in the
    // constructor takes them the other way round, slope before value.
    std::vector<std::pair<float, float>> lines;
    std::vector<UInt32> stream;
    Clip clip;
    ClipMuscleConstant* constant = nullptr;

    // motionZ: the curve that carries the motion's forward position, or -1.
    explicit LinearClip(std::vector<std::pair<float, float>> l, int motionZ = -1) : lines(std::move(l))
    {
        std::vector<cliptest::Curve> curves;
        for (const auto& line : lines)
            curves.push_back(cliptest::Curve{{cliptest::Segment{0, 0, 0, line.second, line.first}}, kLength});
        // A curve's place in the list is its number in the stream. The bindings' float indices,
        // the motion index and At() all use that number, so reordering a clip's lines means
        // changing its Bind call as well.
        stream = cliptest::BuildKeyStream(curves);
        cliptest::SetStream(clip.m_StreamedClip, stream, UInt32(lines.size()));
        constant = CreateClipMuscleConstant(&clip, Alloc());
        constant->m_StartTime = 0.0f;
        constant->m_StopTime = kLength;
        constant->m_LoopTime = true;
        // Slot 2 is the forward component of the motion position. Without it the clip has curves
        // but no root motion, which is the case for C and D.
        if (motionZ >= 0)
            constant->m_IndexArray[2] = motionZ;
        // The call gets nothing but the constant, so start, stop, loop flag and motion index must
        // all be set before it. A field changed afterwards would not be reflected in the delta
        // values.
        InitClipMuscleDeltaValues(*constant);
    }
    ~LinearClip() { DestroyClipMuscleConstant(constant, Alloc()); }
    // Takes seconds inside one cycle and does not wrap, so callers reduce the time first. It works
    // in double so that the oracle's own rounding stays far below the test tolerances.
    double At(size_t curve, double t) const { return lines[curve].first + lines[curve].second * t; }
};

// Three floats: f0 and f1 from layer 0's two clips, f1 and f2 from layer 1
// (whose mask keeps f1 only), f0 from the additive layer 2. Defaults 10, 20, 30.
struct GenericCharacter
{
    // Curve 2 of A and B moves the character forward at 1 and 3 per second.
    LinearClip clipA{{{0.0f, 1.0f}, {2.0f, 0.0f}, {0.0f, 1.0f}}, 2};
    LinearClip clipB{{{4.0f, -2.0f}, {1.0f, 3.0f}, {0.0f, 3.0f}}, 2};
    // Curve 0 feeds f1. Curve 1, a constant 7, is bound to f2 on layer 1, where the mask drops it:
    // if the mask were ignored, f2 would move away from its default 30.
    LinearClip clipC{{{5.0f, 1.0f}, {7.0f, 0.0f}}};
    // As the additive layer's clip, only its difference from time 0 counts: 1 + t gives a
    // contribution of t, for example 0.1 after the first step, not 1.1.
    LinearClip clipD{{{1.0f, 1.0f}}};

    // These lists exist for ownership: whatever the constructor creates is recorded here and freed
    // once in the destructor, while states, machines and layers only refer to each other.
    std::vector<animation::BlendTreeConstant*> trees;
    std::vector<statemachine::StateConstant*> states;
    std::vector<statemachine::StateMachineConstant*> machines;
    std::vector<statemachine::TransitionConstant*> transitions;
    std::vector<statemachine::ConditionConstant*> conditions;
    std::vector<LayerConstant*> layers;
    ValueArrayConstant* parameters = nullptr;
    ValueArray* parameterDefaults = nullptr;
    ControllerConstant* controller = nullptr;
    AnimationSet* set = nullptr;
    // Borrowed from the animation set, which frees it. The mask, the defaults and every instance's
    // value arrays are laid out from this one constant, so their slots agree.
    ValueArrayConstant* layout = nullptr;
    ValueArray* defaults = nullptr;
    ValueArrayMask* layer1Mask = nullptr;
    skeleton::Skeleton* rig = nullptr;
    skeleton::SkeletonPose* rigPose = nullptr;
    AvatarConstant* avatar = nullptr;
    bool rootMask[3] = {true, false, true}; // layer 1's mask leaves out the root
    ControllerBindingConstant binding;

    // Layer 0's second state: empty, and writing defaults or not.
    // With `interruptible`, layer 0's machine also has states playing C (on
    // the go parameter) and D (on the other go parameter), reached by
    // cross-fades of 2 cycles that the current state's list may interrupt.
    explicit GenericCharacter(bool holdWritesDefaults = false, float holdDuration = 0.0f, bool interruptible = false)
    {
        InitializeMuscleClipTables();
        // Layer 0: one state, a 1D tree over A (threshold 0) and B (1).
        const UInt32 children[] = {1, 2};
        // With thresholds 0 and 1 the blend parameter is directly the weight of B: 0.25 gives A
        // 0.75 and B 0.25. Node 0 is the blend node and its children, 1 and 2, are positions in
        // the node array below.
        const float thresholds[] = {0.0f, 1.0f};
        animation::BlendTreeNodeConstant* nodes[] = {CreateBlendTreeNodeConstant(kBlendParameter, 2, children, thresholds, Alloc()),
                                                     CreateBlendTreeNodeConstant(100u, 1.0f, false, 0.0f, Alloc()),
                                                     CreateBlendTreeNodeConstant(101u, 1.0f, false, 0.0f, Alloc())};
        trees.push_back(CreateBlendTreeConstant(nodes, 3, Alloc()));
        // ... and a transition on the hold parameter to an empty state.
        statemachine::ConditionConstant* hold =
            statemachine::CreateConditionConstant(statemachine::kConditionModeIf, kHoldParameter, 0, Alloc());
        conditions.push_back(hold);
        // Goes to state 1, the empty one, as soon as the hold parameter is true. The duration
        // counts in cycles of the playing state: 0 switches at once, while 0.5 lasts 0.365 s, so
        // each step of 0.1 s adds about 0.27 to the blend factor.
        transitions.push_back(
            statemachine::CreateTransitionConstant(&hold, 1, 1, holdDuration, 0.0f, 0.9f, false, 0, true, false, 0, 0, 0, Alloc()));
        std::vector<statemachine::TransitionConstant*> fromFirst = {transitions.back()};
        std::vector<animation::BlendTreeConstant*> stateTrees = {trees.back(), nullptr};
        if (interruptible)
        {
            // Destination 2 + k relies on the order of the tree list: the blend tree is state 0,
            // the empty state 1, then C is state 2 and D state 3. Inserting a state earlier would
            // send these transitions to the wrong clip.
            for (UInt32 k = 0; k < 2; ++k)
            {
                statemachine::ConditionConstant* go = statemachine::CreateConditionConstant(
                    statemachine::kConditionModeIf, k == 0 ? kGoParameter : kGoOtherParameter, 0, Alloc());
                conditions.push_back(go);
                // Two cycles last 1.46 s, or about 14 steps, which leaves room for a second go
                // parameter to arrive while the first cross-fade is still running.
                transitions.push_back(statemachine::CreateTransitionConstant(
                    &go, 1, 2 + k, 2.0f, 0.0f, 0.9f, false, statemachine::kSourceInterruption, false, false, 0, 0, 0, Alloc()));
                fromFirst.push_back(transitions.back());
                trees.push_back(CreateBlendTreeConstant(104u + k, Alloc()));
                stateTrees.push_back(trees.back());
            }
        }
        machines.push_back(Machine(stateTrees, fromFirst, holdWritesDefaults));
        // Layer 1: C.
        trees.push_back(CreateBlendTreeConstant(102u, Alloc()));
        machines.push_back(Machine({trees.back()}, {}));
        // Layer 2: D.
        trees.push_back(CreateBlendTreeConstant(103u, Alloc()));
        machines.push_back(Machine({trees.back()}, {}));

        for (UInt32 i = 0; i < 3; ++i)
        {
            layers.push_back(CreateLayerConstant(i, 0, Alloc()));
            // The half weight of layer 1 is also the oracle's default argument, so changing one
            // without the other breaks the comparison.
            layers.back()->m_DefaultWeight = i == 1 ? 0.5f : 1.0f;
        }
        layers[2]->m_LayerBlendingMode = kLayerBlendingAdditive;
        const UInt32 parameterTypes[] = {kValueTypeFloat, kValueTypeBool, kValueTypeBool, kValueTypeBool};
        parameters = CreateValueArrayConstant(parameterTypes, 4, Alloc());
        for (UInt32 i = 0; i < 4; ++i)
            parameters->m_ValueArray[i].m_ID = kBlendParameter + i;
        parameterDefaults = CreateValueArray(parameters, Alloc());
        // Instances start from these defaults, so a test that does not touch the parameter runs at
        // blend 0.25, the value the oracle assumes.
        parameterDefaults->m_FloatValues[0] = 0.25f;
        controller = CreateControllerConstant(3, layers.data(), 3, machines.data(), parameters, parameterDefaults, Alloc());

        // The bindings, as the animator's builder fills them.
        set = CreateAnimationSet(controller, interruptible ? 6 : 4, Alloc());
        SetupValueArrayConstant(set->m_DynamicFullValuesConstant, kValueTypeFloat, 3, Alloc());
        layout = set->m_DynamicFullValuesConstant;
        Bind(0, clipA, {0, 1, -1});
        Bind(1, clipB, {0, 1, -1});
        // The set's entries run layer by layer and state by state, not by clip id. With the
        // interruptible states, layer 0 takes entries 0 to 3 and the clips of layers 1 and 2 move
        // from 2 and 3 to 4 and 5.
        const UInt32 later = interruptible ? 4 : 2;
        if (interruptible)
        {
            // Layer 0's C and D write f1 and f0.
            Bind(2, clipC, {-1, 0, -1});
            Bind(3, clipD, {0, -1, -1});
        }
        Bind(later, clipC, {-1, 0, 1});
        Bind(later + 1, clipD, {0, -1, -1});
        set->m_IntegerRemapStride = 4;
        // Curve 2 of A and B is root motion, though no float value is bound to it. An instance
        // creates its motion output only if AvatarHasGenericRootMotion says yes for this avatar
        // and set, and the oracle test reads that output.
        set->m_HasRootCurves = true;
        layer1Mask = CreateValueArrayMask(layout, Alloc());
        layer1Mask->m_FloatValues[1] = true;
        // From here the set owns the mask, which is why the destructor has no call of its own for
        // it.
        set->m_DynamicValuesMaskArray[1] = layer1Mask;
        defaults = CreateValueArray(layout, Alloc());
        // The defaults lie well away from what the clips produce: f0 stays below 6 and f1 below 7.
        // A default that leaks into a blend therefore shows up far outside the tolerances.
        defaults->m_FloatValues[0] = 10.0f;
        defaults->m_FloatValues[1] = 20.0f;
        defaults->m_FloatValues[2] = 30.0f;

        // A plain chain in which each node's parent is the one before it, and node 0 gets parent
        // -1 as the root.
        rig = skeleton::CreateSkeleton(12, 0, Alloc());
        for (UInt32 i = 0; i < 12; ++i)
        {
            rig->m_Node[i].m_ParentId = SInt32(i) - 1;
            rig->m_ID[i] = 500 + i;
        }
        rigPose = skeleton::CreateSkeletonPose(*rig, Alloc());
        // No human, no root-motion skeleton and bone index -1: the character is generic, and its
        // motion comes from the clips' motion curves instead of from an animated bone.
        avatar = CreateAvatarConstant(rig, rigPose, rigPose, nullptr, nullptr, -1, math::xform(), Alloc());
        binding.m_DynamicValuesConstant = layout;
        binding.m_DynamicValuesDefault = defaults;
        binding.m_RootMotionLayerMask = rootMask;
        binding.m_RootMotionLayerMaskCount = 3;
        binding.m_Avatar = avatar;
        binding.m_Controller = controller;
        binding.m_AnimationSet = set;
    }

    ~GenericCharacter()
    {
        // Holders go before what they were built from: the avatar before its pose and skeleton,
        // the set before the controller, layers before machines, and so on down to conditions and
        // trees. The four clips are members, so they are destroyed after this body and outlive the
        // set that refers to them.
        DestroyAvatarConstant(avatar, Alloc());
        skeleton::DestroySkeletonPose(rigPose, Alloc());
        skeleton::DestroySkeleton(rig, Alloc());
        DestroyValueArray(defaults, Alloc());
        DestroyAnimationSet(set, Alloc()); // also the layer mask and the bindings' arrays
        DestroyControllerConstant(controller, Alloc());
        DestroyValueArray(parameterDefaults, Alloc());
        DestroyValueArrayConstant(parameters, Alloc());
        for (LayerConstant* l : layers)
            DestroyLayerConstant(l, Alloc());
        for (auto* m : machines)
            statemachine::DestroyStateMachineConstant(m, Alloc());
        for (auto* s : states)
            statemachine::DestroyStateConstant(s, Alloc());
        for (auto* t : transitions)
            statemachine::DestroyTransitionConstant(t, Alloc());
        for (auto* c : conditions)
            statemachine::DestroyConditionConstant(c, Alloc());
        for (auto* t : trees)
            DestroyBlendTreeConstant(t, Alloc());
    }

    // One state per tree (null: an empty state); the first has the transitions.
    statemachine::StateMachineConstant* Machine(std::vector<animation::BlendTreeConstant*> stateTrees,
                                                std::vector<statemachine::TransitionConstant*> fromFirst, bool emptyWritesDefaults = true)
    {
        std::vector<statemachine::StateConstant*> list;
        for (size_t s = 0; s < stateTrees.size(); ++s)
        {
            animation::BlendTreeConstant* tree = stateTrees[s];
            // Only an empty state takes the caller's choice; a state with a tree writes defaults
            // in any case. That keeps the flag from changing how the playing states behave.
            const bool writeDefaults = tree != nullptr || emptyWritesDefaults;
            // The ids grow with the list of all states, not with this machine's own list, so
            // states of different machines never share one: the first gets 900 and 800, the next
            // 901 and 801.
            statemachine::StateConstant* state = statemachine::CreateStateConstant(
                s == 0 ? fromFirst.data() : nullptr, s == 0 ? UInt32(fromFirst.size()) : 0, 1.0f, false, writeDefaults, false, 0.0f, &tree,
                1, UInt32(900 + states.size()), 0, UInt32(800 + states.size()), 0, true, Alloc());
            states.push_back(state);
            list.push_back(state);
        }
        return statemachine::CreateStateMachineConstant(list.data(), UInt32(list.size()), 0, nullptr, 0, nullptr, 0, 1, Alloc());
    }

    void Bind(UInt32 entry, const LinearClip& clip, std::vector<SInt16> floats)
    {
        // floats holds one curve number for each of the three values, -1 where the clip does not
        // write that value. {-1, 0, 1} for C means f0 is left alone, f1 reads curve 0 and f2 reads
        // curve 1.
        AnimationSetClip& e = set->m_ClipConstant[entry];
        e.m_Clip = clip.constant;
        e.m_ClipIndex = SInt32(entry);
        e.m_Bindings.m_FloatIndex = memory::ConstructArray<SInt16>(3, Alloc());
        for (UInt32 i = 0; i < 3; ++i)
            e.m_Bindings.m_FloatIndex[i] = floats[i];
    }

    // f0, f1, f2 after a step whose states reached normalized time tau.
    std::vector<double> Oracle(double tau, double layer1Weight = 0.5, double blend = 0.25) const
    {
        // Wraps cycles back to seconds: after step 8 tau is 0.8 / 0.73 = 1.096, so t is 0.07 s.
        // One tau serves all layers because all clips have the same length and all states run at
        // speed 1.
        const double t = (tau - std::floor(tau)) * kLength;
        const double wa = 1.0 - blend, wb = blend;
        // At t = 0.1 with blend 0.25: 0.75 * 0.1 + 0.25 * 3.8 + 0.1 = 1.125. The last term is the
        // additive layer, present whatever the arguments, so a test that turns layer 2 off has to
        // subtract it again.
        const double f0 = wa * clipA.At(0, t) + wb * clipB.At(0, t) + (clipD.At(0, t) - clipD.At(0, 0));
        const double f1Base = wa * clipA.At(1, t) + wb * clipB.At(1, t);
        // An override layer moves the value towards its own by its weight. At t = 0.1 the base is
        // 1.825 and C gives 5.1, so half weight yields 3.4625; weight 0 leaves the base.
        const double f1 = f1Base + (clipC.At(0, t) - f1Base) * layer1Weight;
        return {f0, f1, 30.0};
    }
    // Forward motion of one step of kStep seconds.
    double OracleMotion(double blend = 0.25) const { return ((1.0 - blend) * 1.0 + blend * 3.0) * kStep; }
};

// The per-instance records of one character over a shared constant.
struct Instance
{
    // A reference, so the character must outlive all its instances. They share it as const,
    // including across worker threads; everything that changes during a step lives in the records
    // below.
    const GenericCharacter& character;
    AnimationSetMemory* setMemory;
    AvatarInput* input;
    AvatarMemory* memory;
    AvatarWorkspace* workspace;
    AvatarOutput* output;
    ControllerMemory* controllerMemory;
    ControllerWorkspace* controllerWorkspace;

    explicit Instance(const GenericCharacter& c) : character(c)
    {
        memory::Allocator& a = Alloc();
        setMemory = CreateAnimationSetMemory(c.set, false, a);
        input = CreateAvatarInput(c.avatar, a);
        // One entry per layer, each with its own state machine.
        input->m_GotoStateInfos = memory::ConstructArray<statemachine::GotoStateInfo>(3, a);
        memory = CreateAvatarMemory(c.avatar, a);
        workspace = CreateAvatarWorkspace(c.avatar, a);
        output = CreateAvatarOutput(c.avatar, false, a);
        output->m_DynamicValues = CreateValueArray(c.layout, a);
        const bool rootMotion = AvatarHasGenericRootMotion(*c.avatar, *c.set);
        if (rootMotion)
            output->m_MotionOutput = memory::Construct<MotionOutput>(a);
        controllerMemory = CreateControllerMemory(c.controller, c.avatar, c.set, c.layout, rootMotion, a);
        // A state that holds shows its layer's kept result, so that result has to be meaningful
        // before anything has played. It starts as the defaults.
        for (UInt32 i = 0; i < controllerMemory->m_LayerCount; ++i)
            ValueArrayCopy(c.defaults, controllerMemory->m_BlendingStateArray[i].m_DynamicValuesBlending.Get());
        controllerWorkspace = CreateControllerWorkspace(c.controller, c.avatar, c.set, c.layout, rootMotion, a);
        // The evaluation stages are passed only the avatar's memory and workspace and reach the
        // controller's records through these two pointers, so both must be set before the first
        // step.
        memory->m_ControllerMemory = controllerMemory;
        workspace->m_ControllerWorkspace = controllerWorkspace;
    }
    ~Instance()
    {
        memory::Allocator& a = Alloc();
        DestroyControllerWorkspace(controllerWorkspace, a);
        DestroyControllerMemory(controllerMemory, a);
        DestroyAvatarOutput(output, a);
        DestroyAvatarWorkspace(workspace, a);
        DestroyAvatarMemory(memory, a);
        DestroyAvatarInput(input, a);
        DestroyAnimationSetMemory(setMemory, a);
    }
    // The order matters: the state machines choose times and blend factors, the layers turn them
    // into values and motion, and the last stage moves the avatar by that motion. All three read
    // the same delta time from the input.
    void Step(float dt = kStep)
    {
        input->m_DeltaTime = dt;
        EvaluateAvatarSM(character.avatar, input, output, memory, workspace, character.controller, *character.set);
        EvaluateAvatarLayers(character.binding, input, output, memory, workspace, setMemory);
        EvaluateAvatarX(character.avatar, input, output, memory, workspace);
        // Cleared only after all stages have run, so each of them sees the same flag during the
        // first step.
        memory->m_FirstEval = false;
    }
    float Value(UInt32 slot) const { return output->m_DynamicValues->m_FloatValues[slot]; }
    // The live parameters of this instance alone. A change takes effect in the next Step, when the
    // state machines run.
    ValueArray& Parameters() { return *controllerMemory->m_Values; }
};

// A sender that turns itself off at its first question.
struct DisabledSender : StateMachineBehaviourPlayer
{
    bool IsSenderEnabled() const override { return false; }
    void FireStateMachineBehaviour(UInt32, UInt32) override {}
};

// The job gets this as a plain pointer, so it must stay alive, together with the list it points
// to, until the fence has completed.
struct WorkerRun
{
    std::vector<std::unique_ptr<Instance>>* instances;
};

// Touches only the instance of its own index, which is what lets the jobs run in any order without
// locks. The blends go from 0 to 0.875 in eighths, so instance 9 plays the same as instance 1. The
// blend depends on the index, not on the thread, or runs with different worker counts could not
// match.
void StepInstance(void* userData, unsigned index)
{
    WorkerRun& run = *static_cast<WorkerRun*>(userData);
    Instance& instance = *(*run.instances)[index];
    // Each character gets its own blend and so its own result.
    instance.Parameters().m_FloatValues[0] = float(index % 8) / 8.0f;
    for (int step = 0; step < 20; ++step)
        instance.Step();
}

// Returns 192 floats, three per character in index order, so value s of character i is at 3 * i +
// s whichever worker computed it.
std::vector<float> RunOnWorkers(const GenericCharacter& character, int workers)
{
    // Built on the calling thread before the job system exists, so the jobs only step the
    // characters and never create them.
    std::vector<std::unique_ptr<Instance>> instances;
    const int kCharacters = 64;
    for (int i = 0; i < kCharacters; ++i)
        instances.emplace_back(new Instance(character));
    CreateJobSystem(workers);
    WorkerRun run{&instances};
    JobFence fence;
    ScheduleJobForEachInternal(fence, StepInstance, &run, kCharacters, nullptr);
    // Has to come before the job system is destroyed and before the values are read: until the
    // fence completes, jobs may still be writing to the instances and reading the run record on
    // this stack.
    CompleteFenceInternal(fence);
    DestroyJobSystem();
    std::vector<float> values;
    for (const auto& instance : instances)
        for (UInt32 s = 0; s < 3; ++s)
            values.push_back(instance->Value(s));
    return values;
}
} // namespace evaluatetest

using namespace evaluatetest;

TEST(ControllerEvaluateTests, GenericCharacterFollowsTheOracle)
{
    GenericCharacter character;
    Instance instance(character);
    for (int step = 0; step < 60; ++step)
    {
        instance.Step();
        // The state's time in cycles after this step. It keeps growing past 1, from 0.137 at the
        // first step to about 8.2 at the last, so the loop also covers eight wraps.
        const double tau = double(step + 1) * kStep / kLength;
        const std::vector<double> expected = character.Oracle(tau);
        for (UInt32 s = 0; s < 3; ++s)
            EXPECT_NEAR(expected[s], instance.Value(s), 2e-4) << "step " << step << " value " << s;
        const MotionOutput& motion = *instance.output->m_MotionOutput;
        EXPECT_NEAR(character.OracleMotion(), MotionOutputGetDeltaPosition(&motion).z, 1e-5) << "step " << step;
        EXPECT_NEAR(character.OracleMotion() / kStep, motion.m_Velocity.z, 1e-4) << "step " << step;
        EXPECT_NEAR(0.0f, motion.m_Velocity.x, 1e-6f);
        // Every layer's clips are reported: two on layer 0, one on each other.
        ASSERT_EQ(4u, instance.controllerWorkspace->m_ClipInfoCount);
        // The reports come layer by layer: the first is A with its tree weight 0.75 at blend 0.25,
        // the last is D on layer 2.
        EXPECT_EQ(0.75f, instance.controllerWorkspace->m_ClipInfos[0].m_Weight);
        EXPECT_EQ(2, instance.controllerWorkspace->m_ClipInfos[3].m_LayerIndex);
    }
    // The steps add up: 60 times 0.15 is 9 units forward. The wider tolerance allows for the
    // rounding gathered over the sum.
    EXPECT_NEAR(60.0 * character.OracleMotion(), instance.memory->m_AvatarX.t.z, 1e-3);
    // A step of no time moves nothing.
    instance.Step(0.0f);
    // Velocity is motion over time, so a zero delta needs its own answer: exactly 0, not a
    // quotient of zeros.
    EXPECT_EQ(0.0f, instance.output->m_MotionOutput->m_Velocity.z);
    EXPECT_EQ(0.0f, instance.output->m_MotionOutput->m_AngularVelocity.y);
}

TEST(ControllerEvaluateTests, ALayerOfWeightZeroStillEvaluatesButAddsNothing)
{
    GenericCharacter character;
    Instance instance(character);
    instance.controllerMemory->m_LayerWeights[1] = 0.0f;
    for (int step = 0; step < 5; ++step)
        instance.Step();
    const double tau = 5.0 * kStep / kLength;
    // At t = 0.5 the tree alone gives 0.75 * 2 + 0.25 * 2.5 = 2.125, while C would give 5.5, so
    // even a small remaining weight would be noticed.
    EXPECT_NEAR(character.Oracle(tau, 0.0)[1], instance.Value(1), 2e-4);
    // Its machine ran and its clip was sampled.
    EXPECT_NEAR(float(tau), instance.controllerWorkspace->m_StateMachineOutputs[1]->m_CurrentState.m_Time, 1e-5f);
    bool layer1Reported = false;
    for (UInt32 i = 0; i < instance.controllerWorkspace->m_ClipInfoCount; ++i)
        layer1Reported = layer1Reported || instance.controllerWorkspace->m_ClipInfos[i].m_LayerIndex == 1;
    EXPECT_TRUE(layer1Reported);
}

TEST(ControllerEvaluateTests, OneFullWeightClipOnLayerZeroWritesStraightThrough)
{
    GenericCharacter character;
    Instance instance(character);
    instance.Parameters().m_FloatValues[0] = 0.0f; // A alone
    instance.controllerMemory->m_LayerWeights[1] = 0.0f;
    instance.controllerMemory->m_LayerWeights[2] = 0.0f;
    instance.Step();
    // The direct write needs a single contributing leaf. This makes sure the tree at blend 0
    // really produced one, not two with one of them at weight 0; otherwise the checks below would
    // exercise the ordinary blend.
    ASSERT_EQ(1u, instance.controllerWorkspace->m_StateMachineOutputs[0]->m_CurrentState.m_MotionSetLeaves[0].m_Count);
    // True marks a value that no clip wrote. A has curves for f0 and f1 only, so f2 must be filled
    // from the defaults afterwards.
    const ValueArrayMask& unwritten = *instance.controllerWorkspace->m_UnwrittenMask;
    EXPECT_FALSE(unwritten.m_FloatValues[0]);
    EXPECT_FALSE(unwritten.m_FloatValues[1]);
    EXPECT_TRUE(unwritten.m_FloatValues[2]);
    const double t = kStep;
    // The first step stays inside the first cycle, so the clip time is the step itself and A gives
    // 0.1 and 2. The tolerance is tighter than elsewhere because no weights are multiplied in.
    EXPECT_NEAR(character.clipA.At(0, t), instance.Value(0), 1e-5);
    EXPECT_NEAR(character.clipA.At(1, t), instance.Value(1), 1e-5);
    EXPECT_EQ(30.0f, instance.Value(2));
    // The layer's kept result: the clip where it read, defaults elsewhere.
    const ValueArray& kept = *instance.controllerMemory->m_BlendingStateArray[0].m_DynamicValuesBlending;
    EXPECT_EQ(instance.Value(0), kept.m_FloatValues[0]);
    EXPECT_EQ(30.0f, kept.m_FloatValues[2]);
}

TEST(ControllerEvaluateTests, EmptyStatesHoldOrWriteDefaults)
{
    // Without default values, layer 0 keeps its last result.
    {
        GenericCharacter character(false, 0.0f);
        Instance instance(character);
        // With both upper layers at weight 0 the output is layer 0 alone, which is where the hold
        // happens.
        instance.controllerMemory->m_LayerWeights[1] = 0.0f;
        instance.controllerMemory->m_LayerWeights[2] = 0.0f;
        for (int step = 0; step < 3; ++step)
            instance.Step();
        const double tau = 3.0 * kStep / kLength;
        const std::vector<double> last = character.Oracle(tau, 0.0);
        // The oracle includes the additive layer, which is off here. At t = 0.3 it gives f0 =
        // 1.375, of which 0.3 is D, so the held value must be 1.075.
        const double additive = character.clipD.At(0, tau * kLength) - character.clipD.At(0, 0);
        // With a duration of 0 the machine changes state within the next step. The values must
        // stay those of step 3 in all four steps, though time goes on.
        instance.Parameters().m_BoolValues[0] = true;
        for (int step = 0; step < 4; ++step)
        {
            instance.Step();
            EXPECT_NEAR(last[0] - additive, instance.Value(0), 1e-4) << step;
            EXPECT_NEAR(last[1], instance.Value(1), 1e-4) << step;
            EXPECT_EQ(30.0f, instance.Value(2));
        }
        // Proves that the values stand still because the empty state is current, not because the
        // first state stopped advancing.
        EXPECT_EQ(1u, instance.controllerMemory->m_StateMachineMemory[0]->m_CurrentStateIndex);
    }
    // With them, during the cross-fade the side that plays keeps full weight.
    {
        GenericCharacter character(true, 0.5f);
        Instance instance(character);
        instance.Step();
        instance.Parameters().m_BoolValues[0] = true;
        for (int step = 1; step < 5; ++step)
        {
            instance.Step();
            ASSERT_TRUE(instance.controllerMemory->m_StateMachineMemory[0]->m_InTransition);
            // The cross-fade is only starting in step 1. From step 2 on its factor is above 0.25,
            // enough that mixing in the default 10 would move f0 by more than 2; the checks below
            // then show that the empty side adds nothing.
            if (step >= 2)
            {
                ASSERT_GT(instance.controllerWorkspace->m_StateMachineOutputs[0]->m_BlendFactor, 0.25f);
            }
            const double tau = double(step + 1) * kStep / kLength;
            const std::vector<double> expected = character.Oracle(tau);
            EXPECT_NEAR(expected[0], instance.Value(0), 2e-4) << step;
            EXPECT_NEAR(expected[1], instance.Value(1), 2e-4) << step;
        }
    }
}

TEST(ControllerEvaluateTests, ADisabledSenderStopsTheMachines)
{
    GenericCharacter character;
    Instance instance(character);
    DisabledSender sender;
    instance.input->m_BehaviourPlayer = &sender;
    // One step is enough to tell: a machine that ran has moved its state's time off 0, while one
    // that was passed over keeps the 0 it started with.
    instance.Step();
    // Machine 0 ran, machines 1 and 2 did not.
    EXPECT_GT(instance.controllerMemory->m_StateMachineMemory[0]->m_CurrentStatePreviousTime, 0.0f);
    EXPECT_EQ(0.0f, instance.controllerMemory->m_StateMachineMemory[1]->m_CurrentStatePreviousTime);
    EXPECT_EQ(0.0f, instance.controllerMemory->m_StateMachineMemory[2]->m_CurrentStatePreviousTime);
}

TEST(ControllerEvaluateTests, StepsAllocateNothingAndRepeatBitForBit)
{
    GenericCharacter character;
    Instance first(character);
    Instance second(character);
    // Both take one step before the count begins, so the measured hundred are steps of characters
    // already running. Those 100 steps pass the end of the cycle many times, so looping is covered
    // too.
    first.Step();
    second.Step();
    const size_t before = GetMemoryManager().GetTotalAllocatedMemory();
    for (int step = 0; step < 100; ++step)
        first.Step();
    const size_t after = GetMemoryManager().GetTotalAllocatedMemory();
    EXPECT_EQ(before, after);
    for (int step = 0; step < 100; ++step)
        second.Step();
    // Compares bytes, not numbers: 0 and -0 would count as different, and equal NaN bytes as the
    // same. The two instances have separate memories, so a result that depended on leftover memory
    // contents could differ here.
    EXPECT_EQ(0, std::memcmp(first.output->m_DynamicValues->m_FloatValues.Get(), second.output->m_DynamicValues->m_FloatValues.Get(),
                             3 * sizeof(float)));
    const float a = first.controllerMemory->m_StateMachineMemory[0]->m_CurrentStatePreviousTime;
    const float b = second.controllerMemory->m_StateMachineMemory[0]->m_CurrentStatePreviousTime;
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(a)));
}

TEST(ControllerEvaluateTests, CharactersOnWorkersMatchBitForBit)
{
    GenericCharacter character;
    // The run without workers is the reference that the others are compared with.
    const std::vector<float> alone = RunOnWorkers(character, 0);
    for (int workers : {1, 7})
    {
        const std::vector<float> values = RunOnWorkers(character, workers);
        ASSERT_EQ(alone.size(), values.size());
        EXPECT_EQ(0, std::memcmp(alone.data(), values.data(), alone.size() * sizeof(float))) << workers << " workers";
    }
    // Different blends did give different characters.
    EXPECT_NE(alone[0], alone[3]);
}

TEST(ControllerEvaluateTests, IntegerCurvesReadOnlyEntriesOfTheirTable)
{
    const UInt32 types[] = {kValueTypeInt};
    ValueArrayConstant* layout = CreateValueArrayConstant(types, 1, Alloc());
    ValueArray* defaults = CreateValueArray(layout, Alloc());
    ValueArray* values = CreateValueArray(layout, Alloc());
    ValueArrayMask* mask = CreateValueArrayMask(layout, Alloc());
    defaults->m_IntValues[0] = -7;
    // The curve value is truncated to an index into this table: 2.9 reads entry 2 and gives 42,
    // where rounding would ask for an entry 3 that does not exist.
    const SInt32 table[] = {40, 41, 42};
    SInt16 intIndex[] = {0};
    ClipBindings bindings;
    bindings.m_IntIndex = intIndex;
    bindings.m_IntegerRemap = table;
    bindings.m_IntegerRemapCount = 3;
    ClipMuscleConstant clip;
    struct Case
    {
        float curve;
        bool bound;
        SInt32 value;
    } cases[] = {
        {2.9f, true, 42},
        {0.0f, true, 40},
        {-1.0f, false, -7},
        {3.0f, false, -7},
        {std::numeric_limits<float>::quiet_NaN(), false, -7},
        {1e30f, false, -7},
        {-std::numeric_limits<float>::infinity(), false, -7},
    };
    // The values that fit no entry must end as the default -7 with the mask false. NaN, infinity
    // and 1e30 cannot be converted to an integer with a defined result in C++, so the range has to
    // be decided on the float, before any conversion.
    for (const Case& c : cases)
    {
        float curve = c.curve;
        ClipOutput out;
        out.m_Values = &curve;
        // Zero is neither the default nor a table entry, so the result must have been written in
        // this round. The mask is left as the last case set it: the third case therefore also
        // shows that true goes back to false.
        values->m_IntValues[0] = 0;
        ValuesFromClip(*defaults, clip, out, bindings, 4, *values, *mask, false);
        EXPECT_EQ(c.value, values->m_IntValues[0]) << c.curve;
        EXPECT_EQ(c.bound, mask->m_IntValues[0]) << c.curve;
    }
    DestroyValueArrayMask(mask, Alloc());
    DestroyValueArray(values, Alloc());
    DestroyValueArray(defaults, Alloc());
    DestroyValueArrayConstant(layout, Alloc());
}

namespace evaluatetest
{
// A human avatar over the rig of the human tests, with its records.
struct HumanCharacter
{
    // A member, so it is destroyed after the destructor's body: the skeleton, reference pose and
    // human that the avatar was created from are still there when the avatar goes.
    humanrig::Rig rig;
    AvatarConstant* avatar = nullptr;
    AvatarInput* input = nullptr;
    AvatarMemory* memory = nullptr;
    AvatarWorkspace* workspace = nullptr;
    AvatarOutput* output = nullptr;

    HumanCharacter()
    {
        avatar = CreateAvatarConstant(rig.skeleton, rig.reference, rig.reference, rig.human, nullptr, -1, math::xform(), Alloc());
        input = CreateAvatarInput(avatar, Alloc());
        memory = CreateAvatarMemory(avatar, Alloc());
        workspace = CreateAvatarWorkspace(avatar, Alloc());
        output = CreateAvatarOutput(avatar, false, Alloc());
    }
    ~HumanCharacter()
    {
        DestroyAvatarOutput(output, Alloc());
        DestroyAvatarWorkspace(workspace, Alloc());
        DestroyAvatarMemory(memory, Alloc());
        DestroyAvatarInput(input, Alloc());
        DestroyAvatarConstant(avatar, Alloc());
    }
};

void ExpectNear(const math::xform& a, const math::xform& b, float tolerance, const char* what)
{
    // Compares component by component, including the fourth of translation and scale. A quaternion
    // and its negative are the same rotation but fail here, so both sides must arrive at the same
    // sign.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(a.t[i], b.t[i], tolerance) << what;
        EXPECT_NEAR(a.q[i], b.q[i], tolerance) << what;
        EXPECT_NEAR(a.s[i], b.s[i], tolerance) << what;
    }
}
} // namespace evaluatetest

TEST(ControllerEvaluateTests, FeetStabilisationKeepsSlowFeetAndAStepOfNoTime)
{
    HumanCharacter h;
    // The foot spacing is stored relative to the human's scale, so it has to be multiplied by it
    // to be comparable with the goal's position.
    const float spacing = h.rig.human->m_Scale * h.rig.human->m_FeetSpacing;
    h.memory->m_LeftFootX = math::xform(math::float4(0.1f, 0, 0, 0), math::QuatIdentity(), math::float4(1, 1, 1, 1));
    human::HumanGoal& goal = h.output->m_HumanPose->m_GoalArray[human::kLeftFootGoal];
    struct Case
    {
        bool firstEval;
        float dt;
        float footSpeed;
        bool keepsFoot; // else the goal is left where the pose put it
    } cases[] = {
        {true, 0.1f, 5.0f, false},   // the first step only sets weights and spacing
        {false, 0.1f, 0.05f, true},  // combined speed at most 0.1: the foot stays
        {false, 0.0f, 5.0f, true},   // no time: nothing moves
        {false, 0.1f, 50.0f, false}, // fast enough to reach the goal
    };
    for (const Case& c : cases)
    {
        h.memory->m_FirstEval = c.firstEval;
        // Set again for every case, so that no case starts from a foot position the one before it
        // may have stored.
        h.memory->m_LeftFootX = math::xform(math::float4(0.1f, 0, 0, 0), math::QuatIdentity(), math::float4(1, 1, 1, 1));
        h.input->m_StabilizeFeet = true;
        h.input->m_DeltaTime = c.dt;
        h.workspace->m_LeftFootSpeedT = c.footSpeed;
        h.workspace->m_LeftFootSpeedQ = c.footSpeed;
        // The avatar stays where it is, so the difference between the stored foot and the goal
        // comes from the foot alone.
        h.workspace->m_PredictedAvatarX = h.memory->m_AvatarX;
        // Starts at 0 so that the weights of 1 checked below must come from the call, in the first
        // step as well.
        goal.m_WeightT = goal.m_WeightR = 0.0f;
        const math::float4 target(0.3f, 0.0f, 0.2f, 0.0f);
        goal.m_X = math::xform(target, math::Normalize(math::float4(0, 0.2f, 0, 1)), math::float4(1, 1, 1, 1));
        SetIKOnFeet(true, h.avatar, h.input, h.memory, h.workspace, h.output);
        EXPECT_EQ(1.0f, goal.m_WeightT);
        EXPECT_EQ(1.0f, goal.m_WeightR);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(std::isfinite(goal.m_X.t[i]) && std::isfinite(goal.m_X.q[i]));
        // The spacing pushes the left foot along its own negative z axis, turned by the goal's
        // final rotation. It is added in every case, whether the foot was kept or not, so the
        // expected position is the base plus this offset.
        const math::float4 spaced = math::QuatRotate(goal.m_X.q, math::float4(0, 0, -spacing, 0));
        const math::float4 base = c.keepsFoot ? math::float4(0.1f, 0, 0, 0) : target;
        EXPECT_NEAR(base.x + spaced.x, goal.m_X.t.x, 1e-5f) << c.dt << " " << c.footSpeed;
        EXPECT_NEAR(base.z + spaced.z, goal.m_X.t.z, 1e-5f) << c.dt << " " << c.footSpeed;
        // A kept foot keeps its stored rotation too, the identity with w = 1; a goal left alone
        // has w = 0.981 from its normalized target.
        EXPECT_NEAR(c.keepsFoot ? 1.0f : math::Normalize(math::float4(0, 0.2f, 0, 1)).w, goal.m_X.q.w, 1e-5f);
    }
}

TEST(ControllerEvaluateTests, HumanEndStagesEqualThePassesAppliedByHand)
{
    HumanCharacter h;
    ControllerConstant controller; // two layers: the retarget keeps an extra pose
    controller.m_LayerCount = 2;
    human::HumanPose& pose = *h.output->m_HumanPose;
    human::HumanPoseClear(pose);
    // Gives nearly every degree of freedom its own angle within 0.3, so that two muscles swapped
    // by a pass would change the result.
    for (int m = 0; m < human::kLastDoF; ++m)
        pose.m_DoFArray[m] = 0.3f * std::sin(float(m));
    pose.m_RootX = math::xform(math::float4(0, 1.0f, 0, 0), math::Normalize(math::float4(0, 0.1f, 0, 1)), math::float4(1, 1, 1, 1));
    pose.m_GoalArray[human::kLeftHandGoal].m_X.t = math::float4(0.5f, 1.2f, 0.3f, 0);
    human::HumanPoseCopy(*h.output->m_HumanPoseBase, pose);
    h.memory->m_AvatarX = math::xform(math::float4(1, 0, 2, 0), math::Normalize(math::float4(0, 0.3f, 0, 1)), math::float4(1, 1, 1, 1));

    // By hand, on poses of their own.
    humanrig::Rig& rig = h.rig;
    // Separate copies are needed because pose is the output's own pose, which the stages below
    // will change; the passes by hand must start from the same untouched input.
    human::HumanPose expected, base, extra;
    human::HumanPoseCopy(expected, pose);
    human::HumanPoseCopy(base, pose);
    human::HumanPoseCopy(extra, pose);
    human::RetargetTo(rig.human, &base, &extra, h.memory->m_AvatarX, &expected, rig.local, rig.global);
    // The retarget stage leaves no IK weights behind, so the passes by hand have to clear them as
    // well. Only the hand goal set next is then left to pull on the body.
    for (human::HumanGoal& goal : expected.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 0.0f;
    expected.m_LookAtWeight = math::float4(0, 0, 0, 0);
    // A script's IK goal, between the retarget and the IK stage.
    expected.m_GoalArray[human::kLeftHandGoal].m_WeightT = 1.0f;
    // The body solve works from both local and global transforms, so the root goes in first and
    // the globals are rebuilt before it runs. The twist pass comes last because it spreads the
    // rotations that the solve has settled.
    rig.local->m_X[0] = expected.m_RootX;
    skeleton::SkeletonPoseComputeGlobal(*rig.skeleton, *rig.local, *rig.global);
    human::FullBodySolve(rig.human, &expected, rig.local, rig.global, rig.scratch);
    human::TwistSolve(rig.human, rig.local, rig.scratch);

    const size_t allocated = GetMemoryManager().GetTotalAllocatedMemory();
    EvaluateAvatarRetarget(h.avatar, h.input, h.output, h.memory, h.workspace, &controller);
    // Has to sit between the two calls: set before the retarget stage the weight would be cleared
    // again, and set after the IK stage it would come too late to move the hand.
    pose.m_GoalArray[human::kLeftHandGoal].m_WeightT = 1.0f;
    EvaluateAvatarIK(h.avatar, h.input, h.output, h.memory, h.workspace, &controller, false);
    EvaluateAvatarEnd(h.avatar, h.input, h.output, h.memory, h.workspace, &controller);
    EXPECT_EQ(allocated, GetMemoryManager().GetTotalAllocatedMemory());

    // The rig's avatar skeleton is the human skeleton: node 0 becomes the
    // avatar, and every bone keeps the world placement the passes gave it.
    ExpectNear(h.memory->m_AvatarX, h.output->m_SkeletonPose->m_X[0], 1e-5f, "avatar root");
    skeleton::SkeletonPose* world = skeleton::CreateSkeletonPose(*rig.skeleton, Alloc());
    skeleton::SkeletonPoseComputeGlobal(*rig.skeleton, *h.output->m_SkeletonPose, *world);
    // The solve and twist passes changed the local pose, so the globals are computed again before
    // the comparison. Node 0 is left out of the loop because it holds the avatar's transform here
    // and the body's root there.
    skeleton::SkeletonPoseComputeGlobal(*rig.skeleton, *rig.local, *rig.global);
    for (UInt32 n = 1; n < rig.skeleton->m_Count; ++n)
        ExpectNear(rig.global->m_X[n], world->m_X[n], 2e-4f, "node");
    skeleton::DestroySkeletonPose(world, Alloc());
    // The end stage clears the goal weights, so a script has to ask for its goal again in each
    // step.
    EXPECT_EQ(0.0f, pose.m_GoalArray[human::kLeftHandGoal].m_WeightT);
}

TEST(ControllerEvaluateTests, RootMotionMovesFromTheBoneToTheRoot)
{
    // Chain 0 (the avatar root) - 1 - 2 - 3 (the root-motion bone).
    skeleton::Skeleton* chain = skeleton::CreateSkeleton(4, 0, Alloc());
    for (UInt32 i = 0; i < 4; ++i)
    {
        chain->m_Node[i].m_ParentId = SInt32(i) - 1;
        chain->m_ID[i] = 70 + i;
    }
    skeleton::SkeletonPose* tpose = skeleton::CreateSkeletonPose(*chain, Alloc());
    // Each bone sits one unit above its parent. Only node 2 uses this in the expected chain, since
    // nodes 1 and 3 are animated.
    for (UInt32 i = 1; i < 4; ++i)
        tpose->m_X[i].t = math::float4(0, 1, 0, 0);
    AvatarConstant* avatar = CreateAvatarConstant(chain, tpose, tpose, nullptr, chain, 3, math::xform(), Alloc());
    AvatarWorkspace* workspace = CreateAvatarWorkspace(avatar, Alloc());
    // Nodes 1 and 3 animated (position and rotation), node 2 from the T-pose.
    const UInt32 types[] = {kValueTypePosition, kValueTypeQuaternion, kValueTypePosition, kValueTypeQuaternion};
    ValueArrayConstant* layout = CreateValueArrayConstant(types, 4, Alloc());
    ValueArray* values = CreateValueArray(layout, Alloc());
    values->m_PositionValues[0] = math::float4(0.2f, 0.9f, 0.1f, 0);
    values->m_QuaternionValues[0] = math::Normalize(math::float4(0.1f, 0, 0.2f, 1));
    values->m_PositionValues[1] = math::float4(0, 0.5f, 0.3f, 0);
    values->m_QuaternionValues[1] = math::Normalize(math::float4(0, 0.3f, 0, 1));
    SkeletonTQSMap map[4];
    // Node 1 reads position 0 and rotation 0, node 3 position 1 and rotation 1. The entries of
    // nodes 0 and 2 stay as constructed, so their transforms do not come from the values.
    map[1].m_TIndex = 0;
    map[1].m_QIndex = 0;
    map[3].m_TIndex = 1;
    map[3].m_QIndex = 1;
    ControllerBindingConstant binding;
    binding.m_Avatar = avatar;
    binding.m_SkeletonTQSMap = map;
    binding.m_SkeletonTQSMapCount = 4;
    // Reads the values at the moment it is called, so the same function gives the bone before the
    // adjustment and, with the moved root, after it.
    auto boneWorld = [&](const math::xform& root)
    {
        math::xform x = root;
        x = math::XformMul(x, math::xform(values->m_PositionValues[0], values->m_QuaternionValues[0], math::float4(1, 1, 1, 1)));
        x = math::XformMul(x, tpose->m_X[2]);
        return math::XformMul(x, math::xform(values->m_PositionValues[1], values->m_QuaternionValues[1], math::float4(1, 1, 1, 1)));
    };
    const math::xform before = boneWorld(math::xform());
    const math::float4 node1 = values->m_PositionValues[0];
    const math::xform motion(math::float4(0.5f, 0, 2, 0), math::Normalize(math::float4(0, 0.26f, 0, 0.97f)), math::float4(1, 1, 1, 1));
    // Rewrites the bone's own position and rotation in the values. With N1 and N2 the nodes
    // between, the new bone B' satisfies motion * N1 * N2 * B' = N1 * N2 * B, so the motion moves
    // into the root without being seen twice.
    AdjustPoseForMotion(binding, motion, *values, *workspace->m_RootMotionLocalPose, *workspace->m_RootMotionGlobalPose);
    ExpectNear(before, boneWorld(motion), 1e-5f, "the bone keeps its world placement");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(node1[i], values->m_PositionValues[0][i]); // the nodes above the bone keep their values
    DestroyValueArray(values, Alloc());
    DestroyValueArrayConstant(layout, Alloc());
    DestroyAvatarWorkspace(workspace, Alloc());
    DestroyAvatarConstant(avatar, Alloc());
    skeleton::DestroySkeletonPose(tpose, Alloc());
    skeleton::DestroySkeleton(chain, Alloc());
}

TEST(ControllerEvaluateTests, ClipSlotsStopAtTheirCapacity)
{
    // One slot only, while a cross-fade into a state that holds its last
    // result asks for a second.
    GenericCharacter character(false, 0.5f);
    // Set before the instance exists, because its memory and workspace are created from the set
    // and take their sizes then.
    character.set->m_MaxBlendState = 1;
    Instance instance(character);
    instance.Step();
    instance.Parameters().m_BoolValues[0] = true;
    for (int step = 0; step < 3; ++step)
    {
        instance.Step();
        // What the held state blends with is not prescribed here, only that the output stays
        // finite and that the clip reports keep within their array.
        for (UInt32 s = 0; s < 3; ++s)
            EXPECT_TRUE(std::isfinite(instance.Value(s)));
        EXPECT_LE(instance.controllerWorkspace->m_ClipInfoCount, instance.controllerWorkspace->m_ClipInfoCapacity);
    }
    EXPECT_TRUE(instance.controllerMemory->m_StateMachineMemory[0]->m_InTransition);
}

TEST(ControllerEvaluateTests, WholePosesGoThroughTheValuesAndBack)
{
    skeleton::Skeleton* chain = skeleton::CreateSkeleton(3, 0, Alloc());
    for (UInt32 i = 0; i < 3; ++i)
        chain->m_Node[i].m_ParentId = SInt32(i) - 1;
    skeleton::SkeletonPose* source = skeleton::CreateSkeletonPose(*chain, Alloc());
    skeleton::SkeletonPose* defaults = skeleton::CreateSkeletonPose(*chain, Alloc());
    skeleton::SkeletonPose* result = skeleton::CreateSkeletonPose(*chain, Alloc());
    for (UInt32 i = 0; i < 3; ++i)
    {
        source->m_X[i] =
            math::xform(math::float4(float(i), 1, 0, 0), math::Normalize(math::float4(0.1f * i, 0, 0, 1)), math::float4(2, 2, 2, 1));
        // A position no source node has, so a value read from the default pose cannot be mistaken
        // for one that went through the values.
        defaults->m_X[i].t = math::float4(-5, -5, -5, 0);
    }
    // Every node's position animated, node 2's rotation too; no scales.
    const UInt32 types[] = {kValueTypePosition, kValueTypePosition, kValueTypePosition, kValueTypeQuaternion};
    ValueArrayConstant* layout = CreateValueArrayConstant(types, 4, Alloc());
    ValueArray* values = CreateValueArray(layout, Alloc());
    SkeletonTQSMap map[3];
    for (SInt32 i = 0; i < 3; ++i)
        map[i].m_TIndex = i;
    // Rotation index 0 is the only quaternion in the layout. Scales get no index for any node, so
    // the source's scale of 2 is never carried over.
    map[2].m_QIndex = 0;
    ValueFromSkeletonPose(*chain, *source, map, *values);
    // An entry of -1 lets the node be written; a value of 0 or more, such as 4, leaves it alone.
    // The final true in the next call skips the root as well, although its entry here is -1.
    const SInt32 skip[] = {-1, 4, -1}; // node 1 is written by someone else
    SkeletonPoseFromValue(*chain, *defaults, *values, map, *result, skip, true);
    EXPECT_EQ(1.0f, result->m_X[0].s.x); // the root is skipped: left as it was
    EXPECT_EQ(1.0f, result->m_X[1].s.x); // skipped by the list
    // Node 2 alone is written: its position and rotation come back exactly as they were in the
    // source, since they are only copied on the way.
    EXPECT_EQ(source->m_X[2].t.x, result->m_X[2].t.x);
    EXPECT_EQ(source->m_X[2].q.x, result->m_X[2].q.x);
    EXPECT_EQ(defaults->m_X[2].s.x, result->m_X[2].s.x); // not animated: the default pose
    DestroyValueArray(values, Alloc());
    DestroyValueArrayConstant(layout, Alloc());
    skeleton::DestroySkeletonPose(result, Alloc());
    skeleton::DestroySkeletonPose(defaults, Alloc());
    skeleton::DestroySkeletonPose(source, Alloc());
    skeleton::DestroySkeleton(chain, Alloc());
}

namespace evaluatetest
{
// The human of the rig playing one humanoid clip on one layer: two muscles
// and the motion's forward position ramp over one second.
struct HumanoidCharacter : HumanCharacter
{
    std::vector<UInt32> stream;
    Clip clip;
    ClipMuscleConstant* constant = nullptr;
    BlendTreeConstant* tree = nullptr;
    statemachine::StateConstant* state = nullptr;
    statemachine::StateMachineConstant* machine = nullptr;
    LayerConstant* layer = nullptr;
    ValueArrayConstant* parameters = nullptr;
    ValueArray* parameterDefaults = nullptr;
    ControllerConstant* controller = nullptr;
    AnimationSet* set = nullptr;
    ValueArray* defaults = nullptr;
    bool rootMask = true;
    ControllerBindingConstant binding;
    AnimationSetMemory* setMemory = nullptr;
    ControllerMemory* controllerMemory = nullptr;
    ControllerWorkspace* controllerWorkspace = nullptr;

    HumanoidCharacter()
    {
        memory::Allocator& a = Alloc();
        InitializeMuscleClipTables();
        // Pairs a curve's place in the full humanoid numbering with its data. The stream holds
        // just these three, and the index array maps the large numbers to 0, 1 and 2. Muscle 3
        // runs as 0.1 + 0.5 t, muscle 10 as 0.2 - 0.3 t, and the motion moves forward at 1.5 per
        // second.
        const std::vector<std::pair<int, cliptest::Curve>> mapped = {
            {kBodyMuscleCurveStart + 3, cliptest::Curve{{cliptest::Segment{0, 0, 0, 0.5f, 0.1f}}, 1.0f}},
            {kBodyMuscleCurveStart + 10, cliptest::Curve{{cliptest::Segment{0, 0, 0, -0.3f, 0.2f}}, 1.0f}},
            {kMotionCurveStart + 2, cliptest::Curve{{cliptest::Segment{0, 0, 0, 1.5f, 0.0f}}, 1.0f}}};
        std::vector<cliptest::Curve> curves;
        for (const auto& m : mapped)
            curves.push_back(m.second);
        stream = cliptest::BuildKeyStream(curves);
        cliptest::SetStream(clip.m_StreamedClip, stream, UInt32(curves.size()));
        constant = CreateClipMuscleConstant(&clip, a);
        for (size_t i = 0; i < mapped.size(); ++i)
            constant->m_IndexArray[mapped[i].first] = SInt32(i);
        constant->m_StartTime = 0.0f;
        constant->m_StopTime = 1.0f;
        constant->m_LoopTime = true;
        // Like the delta values, the delta pose is computed from the constant, so the index array,
        // times and loop flag must be complete first.
        InitClipMuscleDeltaPose(*constant);
        InitClipMuscleDeltaValues(*constant);

        tree = CreateBlendTreeConstant(100u, a);
        // The first true asks for IK on the feet. The play test expects it to reach the workspace
        // and to put weights on the feet goals.
        state = statemachine::CreateStateConstant(nullptr, 0, 1.0f, true, true, false, 0.0f, &tree, 1, 1, 2, 3, 0, true, a);
        machine = statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, nullptr, 0, 1, a);
        layer = CreateLayerConstant(0, 0, a);
        layer->m_BodyMask = human::FullBodyMask();
        // No parameters at all, so the constant stays empty. It is made with Construct and not
        // with a create function, and the destructor frees it with the matching Destroy.
        parameters = memory::Construct<ValueArrayConstant>(a);
        parameterDefaults = CreateValueArray(parameters, a);
        controller = CreateControllerConstant(1, &layer, 1, &machine, parameters, parameterDefaults, a);
        set = CreateAnimationSet(controller, 1, a);
        set->m_ClipConstant[0].m_Clip = constant;
        set->m_ClipConstant[0].m_ClipIndex = 0;
        defaults = CreateValueArray(set->m_DynamicFullValuesConstant, a);
        binding.m_DynamicValuesConstant = set->m_DynamicFullValuesConstant;
        binding.m_DynamicValuesDefault = defaults;
        binding.m_RootMotionLayerMask = &rootMask;
        binding.m_RootMotionLayerMaskCount = 1;
        binding.m_Avatar = avatar;
        binding.m_Controller = controller;
        binding.m_AnimationSet = set;

        setMemory = CreateAnimationSetMemory(set, false, a);
        input->m_GotoStateInfos = memory::ConstructArray<statemachine::GotoStateInfo>(1, a);
        output->m_DynamicValues = CreateValueArray(binding.m_DynamicValuesConstant, a);
        // A humanoid clip moves the character in any case, so the motion output is made without
        // asking, and the controller's memory and workspace are created with root motion on to
        // match.
        output->m_MotionOutput = memory::Construct<MotionOutput>(a);
        controllerMemory = CreateControllerMemory(controller, avatar, set, binding.m_DynamicValuesConstant, true, a);
        controllerWorkspace = CreateControllerWorkspace(controller, avatar, set, binding.m_DynamicValuesConstant, true, a);
        memory->m_ControllerMemory = controllerMemory;
        workspace->m_ControllerWorkspace = controllerWorkspace;
    }
    ~HumanoidCharacter()
    {
        memory::Allocator& a = Alloc();
        // Frees only what this class added. The base class destructor runs afterwards and frees
        // the avatar with its input, memory, workspace and output.
        DestroyControllerWorkspace(controllerWorkspace, a);
        DestroyControllerMemory(controllerMemory, a);
        DestroyAnimationSetMemory(setMemory, a);
        DestroyValueArray(defaults, a);
        DestroyAnimationSet(set, a);
        DestroyControllerConstant(controller, a);
        DestroyValueArray(parameterDefaults, a);
        memory::Destroy(parameters, a);
        DestroyLayerConstant(layer, a);
        statemachine::DestroyStateMachineConstant(machine, a);
        statemachine::DestroyStateConstant(state, a);
        DestroyBlendTreeConstant(tree, a);
        DestroyClipMuscleConstant(constant, a);
    }
    // Kept apart from EndStages so that a test can read the pose after the layers and before
    // retargeting and IK change it. The two must be called in this order in each step.
    void ForwardStages(float dt)
    {
        input->m_DeltaTime = dt;
        EvaluateAvatarSM(avatar, input, output, memory, workspace, controller, *set);
        EvaluateAvatarLayers(binding, input, output, memory, workspace, setMemory);
        EvaluateAvatarX(avatar, input, output, memory, workspace);
    }
    void EndStages()
    {
        EvaluateAvatarRetarget(avatar, input, output, memory, workspace, controller);
        EvaluateAvatarIK(avatar, input, output, memory, workspace, controller, false);
        EvaluateAvatarEnd(avatar, input, output, memory, workspace, controller);
        // The IK stage still needs to see the first step as the first, so the flag is cleared
        // after it and not in ForwardStages.
        memory->m_FirstEval = false;
    }
};
} // namespace evaluatetest

TEST(ControllerEvaluateTests, HumanoidCharacterPlaysItsClipToTheFinalPose)
{
    HumanoidCharacter h;
    humanrig::Rig& rig = h.rig;
    ClipMemory* directMemory = CreateClipMemory(&h.clip, Alloc());
    ClipOutput* directValues = CreateClipOutput(&h.clip, Alloc());
    math::xform avatarX;
    for (int step = 0; step < 12; ++step)
    {
        const size_t beforeStep = GetMemoryManager().GetTotalAllocatedMemory();
        h.ForwardStages(kStep);
        EXPECT_EQ(beforeStep, GetMemoryManager().GetTotalAllocatedMemory());
        EXPECT_TRUE(h.workspace->m_IKOnFeet);
        // The clip evaluated on its own at the state's times.
        const statemachine::StateNodeOutput& node = h.controllerWorkspace->m_StateMachineOutputs[0]->m_CurrentState;
        ClipMuscleInput in;
        in.m_Time = node.m_Time;
        in.m_PreviousTime = node.m_PreviousTime;
        MotionOutput directMotion;
        human::HumanPose directPose;
        // The clip is sampled at the previous time first and at the current time after that,
        // through one memory that both calls share. The motion of the step is the difference
        // between the two samples.
        EvaluateClipMusclePrevTime(*h.constant, in, directMotion, *directMemory);
        float normalized, cycle;
        ClipInput clipInput;
        // The clip lasts one second, so the state's time in cycles is also its time in seconds
        // until it wraps: at 1.1 the clip is read at 0.1 s.
        clipInput.m_Time = ComputeClipTime(in.m_Time, 0.0f, 1.0f, 0.0f, true, false, normalized, cycle);
        EvaluateClip(&h.clip, &clipInput, directMemory, directValues);
        EvaluateClipMuscle(*h.constant, in, directValues->m_Values, directMotion, directPose, *directMemory);
        const human::HumanPose& pose = *h.output->m_HumanPose;
        EXPECT_NEAR(directPose.m_DoFArray[3], pose.m_DoFArray[3], 1e-6f) << step;
        EXPECT_NEAR(directPose.m_DoFArray[10], pose.m_DoFArray[10], 1e-6f) << step;
        EXPECT_NEAR(directMotion.m_Velocity.z, h.output->m_MotionOutput->m_Velocity.z, 1e-4f) << step;
        // Humanoid motion is stored for a body of scale 1, so the step of 0.15 is multiplied by
        // the human's scale and the avatar's, then turned by the avatar's rotation. The clip has
        // no turning motion, so the rotation stays as it is.
        avatarX = math::xform(avatarX.t + math::QuatRotate(avatarX.q, MotionOutputGetDeltaPosition(h.output->m_MotionOutput) *
                                                                          h.rig.human->m_Scale * avatarX.s),
                              avatarX.q, avatarX.s);

        // The end stages against the passes applied by hand to that pose.
        human::HumanPose expected, base;
        human::HumanPoseCopy(expected, pose);
        human::HumanPoseCopy(base, *h.output->m_HumanPoseBase);
        const math::float4 avatarScale = h.memory->m_AvatarX.s;
        // One layer only, so there is no extra pose to retarget. Everything by hand up to this
        // call has to happen before EndStages, which works on the output's poses and changes them.
        human::RetargetTo(rig.human, &base, nullptr, h.memory->m_AvatarX, &expected, rig.local, rig.global);
        const size_t allocated = GetMemoryManager().GetTotalAllocatedMemory();
        h.EndStages();
        EXPECT_EQ(allocated, GetMemoryManager().GetTotalAllocatedMemory());
        // Feet stabilisation is off: the feet goals only get weights and spacing.
        for (int side = 0; side < 2; ++side)
        {
            human::HumanGoal& g = expected.m_GoalArray[side];
            g.m_WeightT = g.m_WeightR = 1.0f;
            const float k = side == 0 ? -1.0f : 1.0f;
            // Side 0 is the left foot and goes along negative z, side 1 along positive z, which
            // moves the feet apart. The offset's y is dropped below, so a tilted foot is not
            // raised or lowered by the spacing.
            const math::float4 v = math::QuatRotate(g.m_X.q, math::float4(0, 0, k * rig.human->m_Scale * rig.human->m_FeetSpacing, 0));
            g.m_X.t = g.m_X.t + math::float4(v.x, 0, v.z, v.w) * avatarScale;
        }
        rig.local->m_X[0] = expected.m_RootX;
        skeleton::SkeletonPoseComputeGlobal(*rig.skeleton, *rig.local, *rig.global);
        human::FullBodySolve(rig.human, &expected, rig.local, rig.global, rig.scratch);
        human::TwistSolve(rig.human, rig.local, rig.scratch);
        skeleton::SkeletonPose* world = skeleton::CreateSkeletonPose(*rig.skeleton, Alloc());
        skeleton::SkeletonPoseComputeGlobal(*rig.skeleton, *h.output->m_SkeletonPose, *world);
        skeleton::SkeletonPoseComputeGlobal(*rig.skeleton, *rig.local, *rig.global);
        for (UInt32 n = 1; n < rig.skeleton->m_Count; ++n)
            ExpectNear(rig.global->m_X[n], world->m_X[n], 5e-4f, "node");
        skeleton::DestroySkeletonPose(world, Alloc());
    }
    EXPECT_NEAR(avatarX.t.z, h.memory->m_AvatarX.t.z, 1e-4f);
    EXPECT_GT(h.memory->m_AvatarX.t.z, 0.0f);

    // A step of no time: no velocity, no foot speed, the pivot halfway.
    h.ForwardStages(0.0f);
    // Speeds divide by the step's time, so zero time has to give exact zeros. With neither foot
    // moving there is no telling which one carries the weight, and the pivot stays at 0.5.
    EXPECT_EQ(0.0f, h.output->m_MotionOutput->m_Velocity.z);
    EXPECT_EQ(0.0f, h.workspace->m_LeftFootSpeedT);
    EXPECT_EQ(0.5f, h.memory->m_PivotWeight);
    DestroyClipOutput(directValues, Alloc());
    DestroyClipMemory(directMemory, Alloc());
}

TEST(ControllerEvaluateTests, AnInterruptedCrossFadeBlendsFromItsFrozenResult)
{
    GenericCharacter character(true, 0.0f, true);
    Instance instance(character);
    // Turns off the layers above, so that each output value is layer 0's own result and can be
    // compared with what the layer stored.
    instance.controllerMemory->m_LayerWeights[1] = 0.0f;
    instance.controllerMemory->m_LayerWeights[2] = 0.0f;
    instance.Step();
    instance.Parameters().m_BoolValues[1] = true; // go: the cross-fade to C starts
    instance.Step();
    // Turned off again before the other parameter is set, so no more than one of the two go
    // conditions holds at any time and it is clear which transition starts.
    instance.Parameters().m_BoolValues[1] = false;
    instance.Step();
    const float frozen1 = instance.Value(1);      // layer 0's result before the interruption
    instance.Parameters().m_BoolValues[2] = true; // the other go: D interrupts
    instance.Step();
    instance.Parameters().m_BoolValues[2] = false;
    // A reference into the workspace, filled anew by every step, so the loop below reads the
    // current blend factor through it.
    const statemachine::StateMachineOutput& out = *instance.controllerWorkspace->m_StateMachineOutputs[0];
    ASSERT_TRUE(out.m_TransitionInterrupted);
    ASSERT_TRUE(instance.controllerMemory->m_StateMachineMemory[0]->m_InInterruptedTransition);
    // Equal to the bit, not just near: the interruption keeps a copy of the last result and does
    // not evaluate the two earlier states again.
    EXPECT_EQ(frozen1, instance.controllerMemory->m_InteruptedTransitionsBlendingStateArray[0].m_DynamicValuesBlending->m_FloatValues[1]);
    for (int step = 0; step < 3; ++step)
    {
        instance.Step();
        ASSERT_TRUE(instance.controllerMemory->m_StateMachineMemory[0]->m_InInterruptedTransition);
        // D writes only f0, so for f1 its side of the fade is the default 20. With a factor of 0.1
        // and a frozen value of 2, f1 would be 0.9 * 2 + 0.1 * 20 = 3.8.
        const float b = out.m_BlendFactor;
        ASSERT_GT(b, 0.0f);
        // f1: the frozen result fading out, D (which leaves f1) bringing in the default.
        EXPECT_NEAR((1.0f - b) * frozen1 + b * 20.0f, instance.Value(1), 1e-4f) << step;
    }
}

TEST(ControllerEvaluateTests, AnEmptyStateWritingDefaultsGivesTheDefaultsOnceNoTransitionRuns)
{
    // Both ways into the empty state have to end in the defaults: at the end of a cross-fade
    // during which the playing side kept full weight, and with no transition ever having run.
    for (const bool reached : {true, false})
    {
        SCOPED_TRACE(reached ? "reached by a finished cross-fade" : "the machine's state from the start");
        GenericCharacter character(true, 0.5f);
        Instance instance(character);
        instance.controllerMemory->m_LayerWeights[1] = 0.0f;
        instance.controllerMemory->m_LayerWeights[2] = 0.0f;
        statemachine::StateMachineMemory& machine = *instance.controllerMemory->m_StateMachineMemory[0];
        if (reached)
        {
            instance.Step();
            instance.Parameters().m_BoolValues[0] = true;
            // The cross-fade lasts 0.365 s, so a handful of steps is enough. The limit of 20 turns
            // a machine that never arrives into a failed assertion instead of an endless loop.
            for (int step = 0; step < 20 && (machine.m_CurrentStateIndex != 1 || machine.m_InTransition); ++step)
                instance.Step();
            ASSERT_EQ(1u, machine.m_CurrentStateIndex);
            ASSERT_FALSE(machine.m_InTransition);
        }
        else
        {
            // The layer holds an earlier result that is not the defaults.
            machine.m_CurrentStateIndex = 1;
            ValueArray& kept = *instance.controllerMemory->m_BlendingStateArray[0].m_DynamicValuesBlending;
            // Stores 1, 2 and 3 as the layer's last result. A state that holds would show these,
            // so reading 10, 20 and 30 below means the defaults were written.
            for (UInt32 i = 0; i < 3; ++i)
                kept.m_FloatValues[i] = 1.0f + float(i);
        }
        for (int step = 0; step < 3; ++step)
        {
            instance.Step();
            EXPECT_NEAR(10.0f, instance.Value(0), 1e-5f) << step;
            EXPECT_NEAR(20.0f, instance.Value(1), 1e-5f) << step;
            EXPECT_NEAR(30.0f, instance.Value(2), 1e-5f) << step;
        }
    }
}
