#include "Runtime/gaitrix/skeleton/Skeleton.h"

#include <cstring>

namespace gaitrix
{
namespace skeleton
{
using math::xform;

// Records -------------------------------------------------------------------------------

Skeleton* CreateSkeleton(UInt32 nodeCount, UInt32 axesCount, memory::Allocator& allocator)
{
    Skeleton* skeleton = memory::Construct<Skeleton>(allocator);
    if (skeleton == nullptr)
        return nullptr;
    skeleton->m_Count = nodeCount;
    skeleton->m_AxesCount = axesCount;
    if (nodeCount != 0)
    {
        skeleton->m_Node = memory::ConstructArray<Node>(nodeCount, allocator);
        skeleton->m_ID = static_cast<UInt32*>(allocator.Allocate(static_cast<size_t>(nodeCount) * sizeof(UInt32), alignof(UInt32)));
    }
    if (axesCount != 0)
        skeleton->m_AxesArray = memory::ConstructArray<math::Axes>(axesCount, allocator);
    if ((nodeCount != 0 && (skeleton->m_Node.IsNull() || skeleton->m_ID.IsNull())) || (axesCount != 0 && skeleton->m_AxesArray.IsNull()))
    {
        DestroySkeleton(skeleton, allocator);
        return nullptr;
    }
    return skeleton;
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    SkeletonPose* pose = memory::Construct<SkeletonPose>(allocator);
    if (pose == nullptr)
        return nullptr;
    pose->m_Count = skeleton.m_Count;
    if (skeleton.m_Count != 0)
    {
        pose->m_X = memory::ConstructArray<xform>(skeleton.m_Count, allocator);
        if (pose->m_X.IsNull())
        {
            DestroySkeletonPose(pose, allocator);
            return nullptr;
        }
    }
    return pose;
}

void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (skeleton == nullptr)
        return;
    allocator.Deallocate(skeleton->m_Node.Get());
    allocator.Deallocate(skeleton->m_ID.Get());
    allocator.Deallocate(skeleton->m_AxesArray.Get());
    memory::Destroy(skeleton, allocator);
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    allocator.Deallocate(pose->m_X.Get());
    memory::Destroy(pose, allocator);
}

SkeletonMask* CreateSkeletonMask(UInt32 count, const SkeletonMaskElement* elements, memory::Allocator& allocator)
{
    SkeletonMask* mask = memory::Construct<SkeletonMask>(allocator);
    if (mask == nullptr)
        return nullptr;
    mask->m_Count = count;
    if (count != 0)
    {
        void* data = allocator.Allocate(static_cast<size_t>(count) * sizeof(SkeletonMaskElement), alignof(SkeletonMaskElement));
        if (data == nullptr)
        {
            DestroySkeletonMask(mask, allocator);
            return nullptr;
        }
        std::memcpy(data, elements, static_cast<size_t>(count) * sizeof(SkeletonMaskElement));
        mask->m_Data = static_cast<SkeletonMaskElement*>(data);
    }
    return mask;
}

void DestroySkeletonMask(SkeletonMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    allocator.Deallocate(mask->m_Data.Get());
    memory::Destroy(mask, allocator);
}
} // namespace skeleton
} // namespace gaitrix
