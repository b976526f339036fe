// The legacy animation manager's life and passes, and the network provider's
// bounds on the counts it is given.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"

namespace
{
// The passes read the time manager of the manager context.
class AnimationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        m_Time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
        ASSERT_NE(m_Time, nullptr);
        m_Time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }
    void TearDown() override
    {
        for (auto i = m_Objects.rbegin(); i != m_Objects.rend(); ++i)
        {
            if (Object* object = Object::IDToPointer(*i))
                delete_object_internal(object);
        }
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Previous);
        DestroySingleObject(m_Time);
    }

    // A component not on a game object: it never joins a list by itself.
    Animation& MakeAnimation()
    {
        Object* object = Object::Produce(CLASS_Animation, 0, kMemBaseObject, kCreateRegistered);
        m_Objects.push_back(object->GetInstanceID());
        return *static_cast<Animation*>(object);
    }
    AnimationState& AddState(Animation& animation)
    {
        AnimationState* state = ORVIK_NEW(AnimationState, kMemAnimation)();
        animation.GetAnimationStates().push_back(state);
        return *state;
    }

    Object* m_Previous = nullptr;
    TimeManager* m_Time = nullptr;
    std::vector<int> m_Objects;
};

std::vector<Animation*> Contents(AnimationManager::AnimationList& list)
{
    std::vector<Animation*> out;
    for (auto& node : list)
        out.push_back(node.GetData());
    return out;
}
} // namespace

TEST_F(AnimationManagerTest, LivesBetweenItsClassFunctionsWithItsSlotsAndProvider)
{
    // The component's class made the manager at start-up; the test makes it anew.
    AnimationManager::CleanupClass();
    ASSERT_EQ(GetAnimationManager(), nullptr);
    ASSERT_EQ(GetIAnimationStateNetworkProvider(), nullptr);
    AnimationManager::InitializeClass();
    AnimationManager* manager = GetAnimationManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->GetUpdateList().empty());
    EXPECT_TRUE(manager->GetPhysicsList().empty());
    ASSERT_NE(gPlayerLoopCallbacks.LegacyAnimationUpdate, nullptr);
    ASSERT_NE(gPlayerLoopCallbacks.LegacyFixedAnimationUpdate, nullptr);
    EXPECT_NE(dynamic_cast<AnimationStateNetworkProvider*>(GetIAnimationStateNetworkProvider()), nullptr);

    // Empty lists: the passes do nothing.
    gPlayerLoopCallbacks.LegacyAnimationUpdate();
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate();
    EXPECT_TRUE(manager->GetUpdateList().empty());
    EXPECT_TRUE(manager->GetPhysicsList().empty());

    // Joining at the front, A then B: a pass leaves the list as it was.
    Animation& a = MakeAnimation();
    Animation& b = MakeAnimation();
    Animation& physics = MakeAnimation();
    manager->GetUpdateList().push_front(a.GetAnimationManagerNode());
    manager->GetUpdateList().push_front(b.GetAnimationManagerNode());
    manager->GetPhysicsList().push_front(physics.GetAnimationManagerNode());
    gPlayerLoopCallbacks.LegacyAnimationUpdate();
    EXPECT_EQ(Contents(manager->GetUpdateList()), (std::vector<Animation*>{&b, &a}));
    EXPECT_EQ(Contents(manager->GetPhysicsList()), (std::vector<Animation*>{&physics}));

    AnimationManager::CleanupClass();
    EXPECT_EQ(GetAnimationManager(), nullptr);
    EXPECT_EQ(GetIAnimationStateNetworkProvider(), nullptr);
    // The components are out of every list, and the slots keep forwarders
    // that now do nothing.
    EXPECT_FALSE(a.GetAnimationManagerNode().IsInList());
    EXPECT_FALSE(physics.GetAnimationManagerNode().IsInList());
    ASSERT_NE(gPlayerLoopCallbacks.LegacyAnimationUpdate, nullptr);
    gPlayerLoopCallbacks.LegacyAnimationUpdate();
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate();
    AnimationManager::InitializeClass();
}

// A peer's count is bounded by the component's states: too large a count
// touches the states there are, a negative one touches none.
TEST_F(AnimationManagerTest, TheNetworkProviderTouchesNoStateBeyondTheComponentsOwn)
{
    AnimationStateNetworkProvider provider;
    Animation& animation = MakeAnimation();
    AnimationState& first = AddState(animation);
    AnimationState& second = AddState(animation);
    first.SetEnabled(true);
    first.SetWeight(0.25f);
    first.SetTime(1.5);
    second.SetWeight(0.75f);
    second.SetTime(3.0);
    EXPECT_EQ(provider.GetNetworkAnimationStateCount(animation), 2);

    const AnimationStateForNetwork untouched = {true, -9.0f, -9.0f};
    AnimationStateForNetwork records[5] = {untouched, untouched, untouched, untouched, untouched};
    provider.GetNetworkAnimationState(animation, records, 5);
    EXPECT_TRUE(records[0].enabled);
    EXPECT_FLOAT_EQ(records[0].weight, 0.25f);
    EXPECT_FLOAT_EQ(records[0].time, 1.5f);
    EXPECT_FALSE(records[1].enabled);
    EXPECT_FLOAT_EQ(records[1].weight, 0.75f);
    EXPECT_FLOAT_EQ(records[1].time, 3.0f);
    for (int i = 2; i < 5; ++i)
        EXPECT_FLOAT_EQ(records[i].weight, -9.0f) << i;

    AnimationStateForNetwork none[1] = {untouched};
    provider.GetNetworkAnimationState(animation, none, -1);
    EXPECT_FLOAT_EQ(none[0].weight, -9.0f);

    // Written into a second component with the same states: the values at
    // once, the weights without a fade.
    Animation& copy = MakeAnimation();
    AnimationState& copyFirst = AddState(copy);
    AnimationState& copySecond = AddState(copy);
    provider.SetNetworkAnimationState(copy, records, 5);
    EXPECT_TRUE(copyFirst.GetEnabled());
    EXPECT_FLOAT_EQ(copyFirst.GetWeight(), 0.25f);
    EXPECT_DOUBLE_EQ(copyFirst.GetTime(), 1.5);
    EXPECT_FALSE(copySecond.GetEnabled());
    EXPECT_FLOAT_EQ(copySecond.GetWeight(), 0.75f);
    EXPECT_DOUBLE_EQ(copySecond.GetTime(), 3.0);

    provider.SetNetworkAnimationState(copy, none, -1);
    EXPECT_FLOAT_EQ(copyFirst.GetWeight(), 0.25f);
}
