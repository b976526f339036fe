// One frame of 1,000 generic animators, each playing a two-state controller
// (exit-time transitions both ways) over a clip of 20 curves: both stages of
// UpdateAvatars with the job queue's workers (one fewer than the processors
// the process may use), against the same UpdateAvatars on the same animators
// with no workers, every job run on the main thread. Peer `naive`.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Testing/ControllerFixtures.h"
#include "Testing/TestAnimatorController.h"
#include "Testing/TestHierarchy.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Registration, GetClassIDVirtualInternal and the Produce call in Crowd must all use this same ID.
const int kBenchControllerClassID = 299;
const int kAnimatorCount = 1000;
const int kBoneCount = 5;

// States "A" and "B" of one clip, each leaving for the other at 0.9 of its
// length over 0.1.
class BenchTwoStateController : public TestAnimatorController
{
public:
    BenchTwoStateController(MemLabelId label, ObjectCreationMode mode) : TestAnimatorController(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kBenchControllerClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode)
    {
        return ORVIK_NEW_ALIGNED(BenchTwoStateController, label, 16)(label, mode);
    }
    // Builds the constant on the first call and returns the same one afterwards, so all the
    // animators share it.
    gaitrix::animation::ControllerConstant* GetAsset() override
    {
        if (m_Constant != nullptr)
            return m_Constant;
        gaitrix::memory::ChainedAllocator& chain = m_Chain;
        gaitrix::statemachine::StateConstant* states[2];
        for (UInt32 s = 0; s < 2; ++s)
        {
            gaitrix::animation::BlendTreeConstant* tree = gaitrix::animation::CreateBlendTreeConstant(0, chain);
            // 1 - s sends state 0 to state 1 and state 1 back to 0. The condition list is empty,
            // so exit time alone starts the transition and the animators keep switching.
            gaitrix::statemachine::TransitionConstant* transition = gaitrix::statemachine::CreateTransitionConstant(
                nullptr, 0, 1 - s, 0.1f, 0.0f, 0.9f, true, 0, false, false, 100 + s, 200 + s, 300 + s, chain);
            states[s] = gaitrix::statemachine::CreateStateConstant(&transition, 1, 1.0f, false, true, false, 0.0f, &tree, 1, 1 + s, 1 + s,
                                                                   1 + s, 0, true, chain);
        }
        gaitrix::statemachine::StateMachineConstant* machine =
            gaitrix::statemachine::CreateStateMachineConstant(states, 2, 0, nullptr, 0, nullptr, 0, 1, chain);
        gaitrix::animation::LayerConstant* layer = gaitrix::animation::CreateLayerConstant(0, 0, chain);
        // The controller has no parameters, and the default values are made from the same empty
        // list.
        gaitrix::ValueArrayConstant* values = gaitrix::CreateValueArrayConstant(nullptr, 0, chain);
        gaitrix::ValueArray* defaults = gaitrix::CreateValueArray(values, chain);
        m_Constant = gaitrix::animation::CreateControllerConstant(1, &layer, 1, &machine, values, defaults, chain);
        return m_Constant;
    }
    bool HasMultiThreadedStateMachine() const override { return true; }
    gaitrix::animation::ControllerConstant* BuildCustomController(const AnimationClip&, gaitrix::memory::Allocator&) const override
    {
        return nullptr;
    }

private:
    // Owns everything m_Constant points to, so the constant lives exactly as long as the
    // controller and is not deleted separately.
    gaitrix::memory::ChainedAllocator m_Chain{4096};
    gaitrix::animation::ControllerConstant* m_Constant = nullptr;
};

struct AnimatorCrowd
{
    TestHierarchy scene;
    std::vector<Animator*> animators;
};

// Names the scene's bones and feeds the binding hashes of the curves. The bones sit directly under
// the animated root, so the name alone is the path.
std::string BoneName(int bone)
{
    return "Bone" + std::to_string(bone);
}

// Built once and used by both benchmarks. The controller class has to be registered before the
// classes are initialized, and both steps come before the controller is produced.
AnimatorCrowd& Crowd()
{
    static AnimatorCrowd* s_Crowd = nullptr;
    if (s_Crowd != nullptr)
        return *s_Crowd;
    StartEngineCoreForBenchmarks();
    Object::RegisterClass(kBenchControllerClassID, CLASS_RuntimeAnimatorController, "BenchTwoStateController",
                          sizeof(BenchTwoStateController), BenchTwoStateController::PRODUCE, false, false);
    Object::InitializeAllClasses();
    Animator::InitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    SetIsWorldPlaying(true);

    // 20 curves: the positions of four bones (12) and the rotations of two
    // (8).
    AnimationClip& clip = *ProduceObject<AnimationClip>();
    std::vector<controllerfixtures::Curve> curves;
    for (int bone = 0; bone < 4; ++bone)
        curves.push_back(controllerfixtures::Varying(
            controllerfixtures::TransformAt(OrvikEngine::Animation::ComputeBindingHash(BoneName(bone).c_str()), 1)));
    // Bones 3 and 4 get rotations. Bone 3 therefore has both kinds of curve, bone 4 a rotation
    // only, and bones 0 to 2 a position only.
    for (int bone = 3; bone < kBoneCount; ++bone)
        curves.push_back(controllerfixtures::Varying(
            controllerfixtures::TransformAt(OrvikEngine::Animation::ComputeBindingHash(BoneName(bone).c_str()), 2)));
    controllerfixtures::FillClip(clip, curves);
    // A looping clip of one second: at speed 1 a state starts to leave after 0.9 seconds.
    clip.m_MuscleClip->m_StopTime = 1.0f;
    clip.m_MuscleClip->m_LoopTime = true;
    BenchTwoStateController& controller =
        *static_cast<BenchTwoStateController*>(Object::Produce(kBenchControllerClassID, 0, kMemBaseObject, kCreateRegistered));
    // The clip is added before any animator receives the controller.
    controller.clips.push_back(PPtr<AnimationClip>(&clip));

    s_Crowd = new AnimatorCrowd();
    for (int i = 0; i < kAnimatorCount; ++i)
    {
        Transform& root = s_Crowd->scene.Add("Character");
        for (int bone = 0; bone < kBoneCount; ++bone)
            s_Crowd->scene.Add(BoneName(bone).c_str(), &root);
        Animator& animator = s_Crowd->scene.AddComponent<Animator>(root, CLASS_Animator);
        animator.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&controller));
        // Spread over the states and the transitions.
        animator.SetSpeed(0.5f + float(i % 10) * 0.1f);
        s_Crowd->animators.push_back(&animator);
    }
    return *s_Crowd;
}

// With workers, the queue's own count for the processors of the affinity
// mask; without, no job system.
void RunFrames(benchmark::State& state, bool workers)
{
    // Comes before the job system check because the first call also starts the engine. After that,
    // an existing job system is dropped so that each variant sets up its own.
    AnimatorCrowd& crowd = Crowd();
    if (HasJobSystem())
        DestroyJobSystem();
    if (workers)
        CreateJobSystem();
    Animator** animators = crowd.animators.data();
    for (auto _ : state)
    {
        // The two calls select one stage each and together make one frame of 1/60 second. Animator
        // state carries over between passes, so 60 passes play one second.
        Animator::UpdateAvatars(animators, crowd.animators.size(), 1.0f / 60.0f, true, false, 0.0f);
        Animator::UpdateAvatars(animators, crowd.animators.size(), 1.0f / 60.0f, false, true, 0.0f);
    }
    benchmark::DoNotOptimize(crowd.animators[0]->GetDeltaPosition());
    // Counts animators rather than frames, giving a rate per animator.
    state.SetItemsProcessed(state.iterations() * kAnimatorCount);
    // Leaves no workers running for whichever benchmark comes next.
    if (HasJobSystem())
        DestroyJobSystem();
}

void Animators1000Engine(benchmark::State& state)
{
    RunFrames(state, true);
}

void Animators1000Naive(benchmark::State& state)
{
    RunFrames(state, false);
}
} // namespace

// Wall time is needed because work done on the workers does not show in the main thread's CPU
// time.
BENCHMARK(Animators1000Engine)->Name("animation/animators_1000/engine")->UseRealTime();
BENCHMARK(Animators1000Naive)->Name("animation/animators_1000/naive")->UseRealTime();
