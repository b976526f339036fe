// What the animator binding tests build in memory: a hierarchy of game
// objects, a probe component with a float and a bool field (counting its
// wake-ups), a value layout written out slot by slot, and an avatar constant
// whose skeleton nodes are named after transforms of the hierarchy.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/animation/AnimationSet.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Testing/TestHierarchy.h"

namespace animatorfixtures
{
using namespace OrvikEngine::Animation;

inline constexpr int kAnimatedProbeClassID = 291;

// A component whose two fields a clip animates.
class AnimatedProbe : public Orvik::Component
{
public:
    AnimatedProbe(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kAnimatedProbeClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(AnimatedProbe, label)(label, mode); }
    void AwakeFromLoad(AwakeFromLoadMode) override { ++awakeCount; }

    DECLARE_OBJECT_SERIALIZE()

    float m_Level = 0.0f;
    bool m_Lit = true;
    float m_Spare = 0.0f;
    // Side-by-side fields, written as one span.
    float m_Gauge[8] = {};
    int awakeCount = 0;
};

void RegisterAnimatedProbe();

// "A/B" style paths hash as the binding cache does.
inline uint32_t PathHash(const char* path)
{
    return ComputeBindingHash(path);
}

using Hierarchy = TestHierarchy;

// A value layout and its animation set, as the controller's bindings hold
// them, written out binding by binding: floats, object references, then
// transforms in the order given (the first `varying` of them vary; the
// constant ones take their values from `constants`).
struct Layout
{
    gaitrix::memory::ChainedAllocator chain{4096};
    std::vector<GenericBinding> floats;
    std::vector<GenericBinding> pptrs;
    std::vector<TransformBinding> transforms;
    std::vector<float> constants;
    size_t varying = 0;
    AnimationSetBindings bindings{};
    gaitrix::animation::AnimationSet set;

    const AnimationSetBindings& Build()
    {
        bindings.floatBindingCount = floats.size();
        bindings.floatBindings = floats.empty() ? nullptr : floats.data();
        bindings.pptrBindingCount = pptrs.size();
        bindings.pptrBindings = pptrs.empty() ? nullptr : pptrs.data();
        bindings.transformBindingCount = transforms.size();
        bindings.transformBindings = transforms.empty() ? nullptr : transforms.data();
        bindings.transformBindingsNonConstantSize = varying;
        bindings.constantValueCount = constants.size();
        bindings.constantValues = constants.empty() ? nullptr : constants.data();
        std::vector<UInt32> types;
        for (size_t i = 0; i < floats.size(); ++i)
            types.push_back(gaitrix::kValueTypeFloat);
        for (size_t i = 0; i < pptrs.size(); ++i)
            types.push_back(gaitrix::kValueTypeInt);
        std::vector<UInt32> ids(types.size(), 0);
        // A transform binding of another kind has an entry of no type.
        for (const TransformBinding& t : transforms)
        {
            types.push_back(t.kind == 1   ? gaitrix::kValueTypePosition
                            : t.kind == 2 ? gaitrix::kValueTypeQuaternion
                            : t.kind == 3 ? gaitrix::kValueTypeScale
                                          : gaitrix::kValueTypeUnset);
            ids.push_back(t.path);
        }
        gaitrix::ValueArrayConstant* layout = gaitrix::CreateValueArrayConstant(types.data(), UInt32(types.size()), chain);
        for (size_t i = 0; i < ids.size(); ++i)
            layout->m_ValueArray[i].m_ID = ids[i];
        set.m_DynamicFullValuesConstant = layout;
        bindings.animationSet = &set;
        return bindings;
    }
};

// An avatar constant over a hierarchy's transforms: node i is the transform
// at paths[i] ("" for the root), with its parent node; human bones map to
// nodes through humanNodes (the human skeleton's node IDs are those nodes').
struct AvatarFixture
{
    gaitrix::memory::ChainedAllocator chain{4096};
    gaitrix::animation::AvatarConstant* avatar = nullptr;

    struct NodeSpec
    {
        const char* path;
        int parent;
    };

    gaitrix::animation::AvatarConstant* Build(const std::vector<NodeSpec>& nodes, const std::vector<int>& humanNodes = {},
                                              int rootMotionNode = -1)
    {
        gaitrix::skeleton::Skeleton* skeleton = gaitrix::skeleton::CreateSkeleton(UInt32(nodes.size()), 0, chain);
        UInt32* names = gaitrix::memory::ConstructArray<UInt32>(nodes.size(), chain);
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            skeleton->m_Node[i].m_ParentId = nodes[i].parent;
            skeleton->m_ID[i] = PathHash(nodes[i].path);
            const std::string path = nodes[i].path;
            const size_t slash = path.rfind('/');
            names[i] = PathHash(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
        }
        gaitrix::skeleton::SkeletonPose* pose = gaitrix::skeleton::CreateSkeletonPose(*skeleton, chain);
        gaitrix::human::Human* human = nullptr;
        if (!humanNodes.empty())
        {
            human = gaitrix::memory::Construct<gaitrix::human::Human>(chain);
            gaitrix::skeleton::Skeleton* humanSkeleton = gaitrix::skeleton::CreateSkeleton(UInt32(humanNodes.size()), 0, chain);
            for (size_t h = 0; h < humanNodes.size(); ++h)
                humanSkeleton->m_ID[h] = skeleton->m_ID[humanNodes[h]];
            human->m_Skeleton = humanSkeleton;
        }
        avatar = gaitrix::animation::CreateAvatarConstant(skeleton, pose, pose, human, nullptr, rootMotionNode, math::xform(), chain);
        avatar->m_SkeletonNameIDCount = UInt32(nodes.size());
        avatar->m_SkeletonNameIDArray = names;
        return avatar;
    }
    gaitrix::skeleton::SkeletonPose& Pose() { return *avatar->m_AvatarSkeletonPose; }
};

// Counts the blocks it hands out that are still live.
class CountingAllocator : public gaitrix::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t align) override
    {
        ++m_Live;
        return m_Engine.Allocate(size, align);
    }
    void Deallocate(void* pointer) override
    {
        if (pointer == nullptr)
            return;
        --m_Live;
        m_Engine.Deallocate(pointer);
    }
    int Live() const { return m_Live; }

private:
    gaitrix::memory::GaitrixAllocator m_Engine{kMemTempAlloc};
    int m_Live = 0;
};
} // namespace animatorfixtures
