// Avatar and controller constants and the per-instance records: the clip
// slot count, leaf numbering across layers, which poses an avatar's
// workspace, output and controller memory get, the old field names, and
// every set created and destroyed through an allocator that counts blocks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/gaitrix/animation/Controller.h"

using namespace gaitrix;
using namespace gaitrix::animation;
using gaitrix::memory::GaitrixAllocator;

namespace controllertest
{
// Engine blocks, counted while they live.
class CountingAllocator : public memory::Allocator
{
public:
    void* Allocate(size_t size, size_t align) override
    {
        void* p = m_Engine.Allocate(size, align);
        if (p != nullptr)
            m_Live.insert(p);
        return p;
    }
    void Deallocate(void* pointer) override
    {
        if (pointer == nullptr)
            return;
        EXPECT_EQ(1u, m_Live.erase(pointer)) << "a block given back twice or never handed out";
        m_Engine.Deallocate(pointer);
    }
    size_t Live() const { return m_Live.size(); }

private:
    GaitrixAllocator m_Engine{kMemTempAlloc};
    std::set<void*> m_Live;
};

// A chain of nodes with identifiers 10, 11, ...; parent of node i is i - 1.
skeleton::Skeleton* MakeChain(UInt32 count, memory::Allocator& allocator, UInt32 firstID = 10)
{
    skeleton::Skeleton* s = skeleton::CreateSkeleton(count, 0, allocator);
    for (UInt32 i = 0; i < count; ++i)
    {
        s->m_Node[i].m_ParentId = SInt32(i) - 1;
        s->m_ID[i] = firstID + i;
    }
    return s;
}

// A one-dimensional tree over `leaves` clips (identifiers first, first + 1, ...).
BlendTreeConstant* MakeTree(UInt32 leaves, UInt32 first, memory::Allocator& allocator)
{
    if (leaves == 1)
        return CreateBlendTreeConstant(first, allocator);
    std::vector<BlendTreeNodeConstant*> nodes;
    std::vector<UInt32> children;
    std::vector<float> thresholds;
    for (UInt32 i = 0; i < leaves; ++i)
    {
        children.push_back(i + 1);
        thresholds.push_back(float(i));
    }
    nodes.push_back(CreateBlendTreeNodeConstant(1u, leaves, children.data(), thresholds.data(), allocator));
    for (UInt32 i = 0; i < leaves; ++i)
        nodes.push_back(CreateBlendTreeNodeConstant(first + i, 1.0f, false, 0.0f, allocator));
    return CreateBlendTreeConstant(nodes.data(), UInt32(nodes.size()), allocator);
}

// A controller built by hand: machines of states whose trees have the given
// leaf counts per motion set (0: no tree), and layers naming (machine,
// motion set). Owns everything it made.
struct Controller
{
    memory::Allocator& allocator;
    std::vector<BlendTreeConstant*> trees;
    std::vector<statemachine::StateConstant*> states;
    std::vector<statemachine::StateMachineConstant*> machines;
    std::vector<LayerConstant*> layers;
    ValueArrayConstant* values = nullptr;
    ValueArray* defaults = nullptr;
    ControllerConstant* constant = nullptr;

    Controller(memory::Allocator& a, const std::vector<std::vector<std::vector<UInt32>>>& leafCounts,
               const std::vector<std::pair<UInt32, UInt32>>& layerSpecs)
        : allocator(a)
    {
        UInt32 clip = 100;
        for (const auto& machineSpec : leafCounts)
        {
            std::vector<statemachine::StateConstant*> machineStates;
            UInt32 motionSets = 1;
            for (const auto& stateSpec : machineSpec)
            {
                std::vector<BlendTreeConstant*> perSet;
                for (UInt32 count : stateSpec)
                {
                    BlendTreeConstant* tree = count == 0 ? nullptr : MakeTree(count, clip, allocator);
                    clip += count;
                    if (tree != nullptr)
                        trees.push_back(tree);
                    perSet.push_back(tree);
                }
                motionSets = UInt32(perSet.size());
                statemachine::StateConstant* state = statemachine::CreateStateConstant(
                    nullptr, 0, 1.0f, false, true, false, 0.0f, perSet.data(), motionSets, 0, 0, 0, 0, true, allocator);
                states.push_back(state);
                machineStates.push_back(state);
            }
            machines.push_back(statemachine::CreateStateMachineConstant(machineStates.data(), UInt32(machineStates.size()), 0, nullptr, 0,
                                                                        nullptr, 0, motionSets, allocator));
        }
        for (const auto& l : layerSpecs)
            layers.push_back(CreateLayerConstant(l.first, l.second, allocator));
        const UInt32 types[] = {kValueTypeFloat, kValueTypeTrigger, kValueTypeBool, kValueTypeInt};
        values = CreateValueArrayConstant(types, 4, allocator);
        defaults = CreateValueArray(values, allocator);
        defaults->m_FloatValues[0] = 0.5f;
        constant = CreateControllerConstant(UInt32(layers.size()), layers.data(), UInt32(machines.size()), machines.data(), values,
                                            defaults, allocator);
    }
    ~Controller()
    {
        DestroyControllerConstant(constant, allocator);
        DestroyValueArray(defaults, allocator);
        DestroyValueArrayConstant(values, allocator);
        for (LayerConstant* l : layers)
            DestroyLayerConstant(l, allocator);
        for (statemachine::StateMachineConstant* m : machines)
            statemachine::DestroyStateMachineConstant(m, allocator);
        for (statemachine::StateConstant* s : states)
            statemachine::DestroyStateConstant(s, allocator);
        for (BlendTreeConstant* t : trees)
            DestroyBlendTreeConstant(t, allocator);
    }
};
} // namespace controllertest

using namespace controllertest;

TEST(ControllerTests, ClipSlotsAreTwiceTheLargestBlend)
{
    GaitrixAllocator allocator(kMemTempAlloc);
    struct Case
    {
        std::vector<std::vector<std::vector<UInt32>>> machines;
        std::vector<std::pair<UInt32, UInt32>> layers;
        UInt32 slots;
    } cases[] = {
        {{{{3}}}, {{kLayerNoStateMachine, 0}}, 2}, // the only machine used by no layer
        {{{{0}, {0}}}, {{0, 0}}, 2},               // no trees at all
        {{{{1}, {3}}}, {{0, 0}}, 4},               // a 1D tree weights two neighbours at once
        {{{{1}}, {{5}}}, {{0, 0}, {1, 0}}, 4},
    };
    for (const Case& c : cases)
    {
        Controller controller(allocator, c.machines, c.layers);
        AnimationSet* set = CreateAnimationSet(controller.constant, 3, allocator);
        EXPECT_EQ(c.slots, set->m_MaxBlendState);
        EXPECT_EQ(UInt32(c.layers.size()), set->m_LayerCount);
        ASSERT_EQ(4u, set->m_AdditionalCount);
        for (UInt32 i = 0; i < 4; ++i)
            EXPECT_EQ(-1, set->m_AdditionalIndexArray[i]);
        for (UInt32 i = 0; i < 3; ++i)
            EXPECT_EQ(-1, set->m_ClipConstant[i].m_ClipIndex);
        EXPECT_EQ(-1, set->m_GravityWeightIndex);
        EXPECT_EQ(-1, set->m_IntegerRemapStride);
        DestroyAnimationSet(set, allocator);
    }
}

TEST(ControllerTests, LeafOffsetsKeepCountingAcrossLayers)
{
    GaitrixAllocator allocator(kMemTempAlloc);
    // Machine 0: two states with trees in motion sets 0 and 1 (the second
    // for a synchronised layer); machine 1: one state.
    Controller controller(allocator, {{{2, 1}, {1, 3}}, {{2}}}, {{0, 0}, {0, 1}, {1, 0}});
    const statemachine::StateMachineConstant& m0 = *controller.constant->m_StateMachineArray[0];
    const statemachine::StateMachineConstant& m1 = *controller.constant->m_StateMachineArray[1];
    EXPECT_EQ(0u, m0.m_StateConstantArray[0]->m_LeafInfoArray[0].m_IndexOffset);
    EXPECT_EQ(2u, m0.m_StateConstantArray[1]->m_LeafInfoArray[0].m_IndexOffset);
    EXPECT_EQ(3u, m0.m_StateConstantArray[0]->m_LeafInfoArray[1].m_IndexOffset);
    EXPECT_EQ(4u, m0.m_StateConstantArray[1]->m_LeafInfoArray[1].m_IndexOffset);
    EXPECT_EQ(7u, m1.m_StateConstantArray[0]->m_LeafInfoArray[0].m_IndexOffset);
    // The leaf identifiers come from the trees in node order.
    const statemachine::LeafInfoConstant& leaves = m0.m_StateConstantArray[1]->m_LeafInfoArray[1];
    ASSERT_EQ(3u, leaves.m_Count);
    EXPECT_EQ(leaves.m_IDArray[0] + 2, leaves.m_IDArray[2]);
}

TEST(ControllerTests, PosesFollowWhatTheAvatarHas)
{
    GaitrixAllocator allocator(kMemTempAlloc);
    skeleton::Skeleton* avatarSkeleton = MakeChain(4, allocator);
    skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(*avatarSkeleton, allocator);
    skeleton::Skeleton* rootChain = MakeChain(3, allocator, 11); // nodes 1 to 3 of the avatar
    skeleton::Skeleton* empty = skeleton::CreateSkeleton(0, 0, allocator);
    human::Human emptyHuman;
    emptyHuman.m_Skeleton = empty;
    Controller controller(allocator, {{{1}}}, {{0, 0}});
    AnimationSet* set = CreateAnimationSet(controller.constant, 1, allocator);

    // Generic, no root-motion bone.
    AvatarConstant* generic = CreateAvatarConstant(avatarSkeleton, pose, pose, nullptr, nullptr, -1, math::xform(), allocator);
    AvatarWorkspace* ws = CreateAvatarWorkspace(generic, allocator);
    EXPECT_EQ(nullptr, ws->m_HumanLocalPose);
    EXPECT_EQ(nullptr, ws->m_RootMotionLocalPose);
    EXPECT_EQ(nullptr, ws->m_ReferenceHumanPose);
    DestroyAvatarWorkspace(ws, allocator);
    for (bool kept : {false, true})
    {
        AvatarOutput* out = CreateAvatarOutput(generic, kept, allocator);
        EXPECT_EQ(!kept, out->m_SkeletonPose != nullptr);
        EXPECT_EQ(nullptr, out->m_HumanPose);
        DestroyAvatarOutput(out, allocator);
    }
    EXPECT_FALSE(AvatarHasGenericRootMotion(*generic, *set));
    set->m_HasRootCurves = true;
    EXPECT_TRUE(AvatarHasGenericRootMotion(*generic, *set));
    set->m_HasRootCurves = false;
    DestroyAvatarConstant(generic, allocator);

    // Generic with a root-motion bone: the chain's nodes in the avatar.
    AvatarConstant* rooted = CreateAvatarConstant(avatarSkeleton, pose, pose, nullptr, rootChain, 3, math::xform(), allocator);
    ASSERT_EQ(3u, rooted->m_RootMotionSkeletonIndexCount);
    EXPECT_EQ(1, rooted->m_RootMotionSkeletonIndexArray[0]);
    EXPECT_EQ(3, rooted->m_RootMotionSkeletonIndexArray[2]);
    ws = CreateAvatarWorkspace(rooted, allocator);
    ASSERT_NE(nullptr, ws->m_RootMotionLocalPose);
    EXPECT_EQ(3u, ws->m_RootMotionGlobalPose->m_Count);
    EXPECT_EQ(nullptr, ws->m_HumanLocalPose);
    DestroyAvatarWorkspace(ws, allocator);
    EXPECT_TRUE(AvatarHasGenericRootMotion(*rooted, *set));
    DestroyAvatarConstant(rooted, allocator);

    // A human with an empty skeleton counts as none, but the output keeps
    // both human poses.
    AvatarConstant* hollow = CreateAvatarConstant(avatarSkeleton, pose, pose, &emptyHuman, nullptr, -1, math::xform(), allocator);
    EXPECT_FALSE(AvatarHasHuman(*hollow));
    ws = CreateAvatarWorkspace(hollow, allocator);
    EXPECT_EQ(nullptr, ws->m_HumanLocalPose);
    EXPECT_EQ(nullptr, ws->m_ReferenceHumanPose);
    DestroyAvatarWorkspace(ws, allocator);
    AvatarOutput* out = CreateAvatarOutput(hollow, true, allocator);
    EXPECT_NE(nullptr, out->m_HumanPose);
    EXPECT_NE(nullptr, out->m_HumanPoseBase);
    EXPECT_NE(nullptr, out->m_SkeletonPose); // a human keeps the pose even when the hierarchy is kept
    DestroyAvatarOutput(out, allocator);
    ControllerMemory* cm = CreateControllerMemory(controller.constant, hollow, set, set->m_DynamicFullValuesConstant, true, allocator);
    EXPECT_TRUE(cm->m_BlendingStateArray[0].m_HumanPoseBlending.IsNull());
    EXPECT_FALSE(cm->m_BlendingStateArray[0].m_MotionBlending.IsNull());
    EXPECT_EQ(0.5f, cm->m_Values->m_FloatValues[0]); // parameters from their defaults
    DestroyControllerMemory(cm, allocator);
    DestroyAvatarConstant(hollow, allocator);

    DestroyAnimationSet(set, allocator);
    skeleton::DestroySkeleton(empty, allocator);
    skeleton::DestroySkeleton(rootChain, allocator);
    skeleton::DestroySkeletonPose(pose, allocator);
    skeleton::DestroySkeleton(avatarSkeleton, allocator);
}

TEST(ControllerTests, EverySetCreatedAndDestroyedLeavesNothing)
{
    CountingAllocator allocator;
    {
        Controller controller(allocator, {{{2, 1}, {1, 3}}, {{2}}}, {{0, 0}, {0, 1}, {1, 0}});
        skeleton::Skeleton* avatarSkeleton = MakeChain(4, allocator);
        skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(*avatarSkeleton, allocator);
        skeleton::Skeleton* rootChain = MakeChain(3, allocator, 11);
        for (bool rootMotion : {false, true})
        {
            AvatarConstant* avatar = CreateAvatarConstant(avatarSkeleton, pose, pose, nullptr, rootMotion ? rootChain : nullptr,
                                                          rootMotion ? 3 : -1, math::xform(), allocator);
            AnimationSet* set = CreateAnimationSet(controller.constant, 9, allocator);
            SetupValueArrayConstant(set->m_DynamicFullValuesConstant, kValueTypeFloat, 2, allocator);
            set->m_DynamicValuesMaskArray[1] = CreateValueArrayMask(set->m_DynamicFullValuesConstant, allocator);
            set->m_ClipConstant[2].m_Bindings.m_FloatIndex = memory::ConstructArray<SInt16>(2, allocator);
            AnimationSetMemory* setMemory = CreateAnimationSetMemory(set, false, allocator);
            AvatarInput* input = CreateAvatarInput(avatar, allocator);
            input->m_GotoStateInfos = memory::ConstructArray<statemachine::GotoStateInfo>(3, allocator);
            AvatarMemory* avatarMemory = CreateAvatarMemory(avatar, allocator);
            AvatarWorkspace* workspace = CreateAvatarWorkspace(avatar, allocator);
            AvatarOutput* output = CreateAvatarOutput(avatar, false, allocator);
            output->m_DynamicValues = CreateValueArray(set->m_DynamicFullValuesConstant, allocator);
            output->m_MotionOutput = memory::Construct<MotionOutput>(allocator);
            ControllerMemory* cm =
                CreateControllerMemory(controller.constant, avatar, set, set->m_DynamicFullValuesConstant, rootMotion, allocator);
            ControllerWorkspace* cw =
                CreateControllerWorkspace(controller.constant, avatar, set, set->m_DynamicFullValuesConstant, rootMotion, allocator);
            ASSERT_NE(nullptr, cm);
            ASSERT_NE(nullptr, cw);
            EXPECT_EQ(2u, cw->m_MotionSetCount);
            EXPECT_EQ(set->m_MaxBlendState * 3, cw->m_ClipInfoCapacity);
            EXPECT_EQ(2u, cw->m_ConsumedTriggerCount);
            EXPECT_EQ(rootMotion, cw->m_BlendingStates->m_MotionBlending != nullptr);
            EXPECT_EQ(nullptr, cw->m_BlendingStates->m_HumanPoseBlending);
            EXPECT_EQ(-1, cw->m_ClipInfos[0].m_LayerIndex);
            EXPECT_EQ(1.0f, cw->m_ClipInfos[0].m_Speed);
            DestroyControllerWorkspace(cw, allocator);
            DestroyControllerMemory(cm, allocator);
            DestroyAvatarOutput(output, allocator);
            DestroyAvatarWorkspace(workspace, allocator);
            DestroyAvatarMemory(avatarMemory, allocator);
            DestroyAvatarInput(input, allocator);
            DestroyAnimationSetMemory(setMemory, allocator);
            DestroyAnimationSet(set, allocator);
            DestroyAvatarConstant(avatar, allocator);
        }
        // Every destroy accepts null.
        DestroyControllerWorkspace(nullptr, allocator);
        DestroyControllerMemory(nullptr, allocator);
        DestroyAvatarOutput(nullptr, allocator);
        DestroyAnimationSet(nullptr, allocator);
        DestroyBlendingState(nullptr, allocator);
        skeleton::DestroySkeleton(rootChain, allocator);
        skeleton::DestroySkeletonPose(pose, allocator);
        skeleton::DestroySkeleton(avatarSkeleton, allocator);
    }
    EXPECT_EQ(0u, allocator.Live());
}

TEST(ControllerTests, OldFieldNamesAreRegistered)
{
    const bool ownTable = GetGlobalAllowNameConversions() == nullptr;
    if (ownTable)
        InitializeGlobalNameConversion();
    AvatarConstant::InitializeClass();
    ControllerConstant::InitializeClass();
    statemachine::StateConstant::InitializeClass();
    struct Case
    {
        const char *type, *oldName, *newName;
    } cases[] = {
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
        {"StateConstant", "m_ID", "m_PathID"},
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> names;
        AppendAllowedOldNames(GetGlobalAllowNameConversions(), c.type, c.newName, names);
        bool found = false;
        for (const char* n : names)
            found = found || std::string(n) == c.oldName;
        EXPECT_TRUE(found) << c.type << " " << c.newName;
    }
    if (ownTable)
        CleanupGlobalNameConversion();
}
