/*
 * Builds and frees skeletons, poses and masks, then converts poses between local and global space
 * and between rotations and muscle values. Nodes refer to their parent by index, and the
 * whole-skeleton conversions rely on a parent standing before its children, the order
 * IsSkeletonValid tests. The chain versions follow parent links from one node and stop after a
 * given ancestor or at a root. Apart from the Create functions, the code writes into arrays the
 * caller has already sized. SetupAxes derives a node's axes from a global pose, and the muscle
 * conversions and SkeletonNodeEndPoint later read those axes.
 */
#include "Runtime/gaitrix/skeleton/Skeleton.h"

#include <algorithm>
#include <cstring>

namespace gaitrix
{
namespace skeleton
{
using math::float4;
using math::xform;

namespace
{
const float kDegreesToRadians = 0.017453292f;

// Calls visit(node) for the chain from `index` up to `stop` (included) or
// to a root, from the top down. The chain is walked in batches held on the
// stack: nothing is allocated, and a chain of any length costs no recursion.
template <class Visit> void ForChainTopDown(const Node* nodes, SInt32 index, SInt32 stop, Visit&& visit)
{
    // The length is counted first because parent links only lead upwards while the visits must run
    // downwards. An index of -1 gives length 0 and no visit; a stop that is not on the path lets
    // the walk run to the root.
    size_t length = 0;
    for (SInt32 a = index; a != -1; a = nodes[a].m_ParentId)
    {
        ++length;
        if (a == stop)
            break;
    }
    const size_t kBatch = 64;
    SInt32 batch[kBatch];
    size_t done = 0;
    while (done < length)
    {
        // The next nodes below those done: walk up to the lowest of them,
        // then collect them upwards.
        const size_t n = std::min(kBatch, length - done);
        // Every batch starts again from the bottom node. For a chain of 150 nodes the first batch
        // skips 150 - 0 - 64 = 86 parents and takes the top 64, the second skips 22, and the last
        // skips none and takes the remaining 22.
        SInt32 a = index;
        for (size_t i = 0; i < length - done - n; ++i)
            a = nodes[a].m_ParentId;
        for (size_t i = 0; i < n; ++i)
        {
            // The walk goes upwards, so the batch is filled from its back and slot 0 holds the
            // topmost node.
            batch[n - 1 - i] = a;
            a = nodes[a].m_ParentId;
        }
        for (size_t i = 0; i < n; ++i)
            visit(batch[i]);
        done += n;
    }
}

// Normalizing after each product keeps rounding errors from building up along a long chain.
__m128 GlobalRotation(__m128 parent, __m128 local)
{
    return math::simd::Normalize(math::simd::QuatMul(parent, local));
}

// Solves global = parent * local for the local rotation. The conjugate stands in for the inverse,
// which holds only while the parent is of unit length.
__m128 LocalRotation(__m128 parent, __m128 global)
{
    return math::simd::Normalize(math::simd::QuatMul(math::simd::QuatConj(parent), global));
}

// The number picks X, Y or Z and the sign its direction. Whatever has no case of its own ends as
// -Z, including 0, so SetupAxes tests for 0 before calling.
float4 SelectedAxis(SInt32 selector)
{
    switch (selector)
    {
    case 1:
        return float4(1, 0, 0, 0);
    case 2:
        return float4(0, 1, 0, 0);
    case 3:
        return float4(0, 0, 1, 0);
    case -1:
        return float4(-1, 0, 0, 0);
    case -2:
        return float4(0, -1, 0, 0);
    default:
        return float4(0, 0, -1, 0);
    }
}
} // namespace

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
        // Nothing here writes the ids; the caller fills them before any look-up by id.
        skeleton->m_ID = static_cast<UInt32*>(allocator.Allocate(static_cast<size_t>(nodeCount) * sizeof(UInt32), alignof(UInt32)));
    }
    if (axesCount != 0)
        skeleton->m_AxesArray = memory::ConstructArray<math::Axes>(axesCount, allocator);
    // All arrays are requested before this one test, so a single path cleans up whichever of them
    // failed. An array with a count of zero is left out, as it was not requested.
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
    // The arrays go first because their pointers are held in the record. The allocator must be the
    // one that created the skeleton.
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
        // The mask keeps its own copy, so the caller's elements need not outlive this call. With a
        // count of 0 they are not read at all.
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

bool IsSkeletonValid(const Skeleton& skeleton)
{
    if (skeleton.m_Count != 0 && (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull()))
        return false;
    if (skeleton.m_AxesCount != 0 && skeleton.m_AxesArray.IsNull())
        return false;
    // Node i's parent is -1 or below i (the root's is -1), its axes -1 or
    // below the axes count. Shifted by one in unsigned arithmetic, -1 is 0
    // and every other negative value is past any limit, so each test is one
    // comparison; the tests are gathered without branching.
    const Node* nodes = skeleton.m_Node.Get();
    const UInt32 axesLimit = skeleton.m_AxesCount;
    bool valid = true;
    for (UInt32 i = 0; i < skeleton.m_Count; ++i)
    {
        // For node 3, parents -1 to 2 become 0 to 3 and pass, parent 3 becomes 4 and fails, and -2
        // becomes 4294967295 and fails. A parent below its child also rules out cycles, so the
        // upward walks elsewhere are sure to end.
        const UInt32 parent = static_cast<UInt32>(nodes[i].m_ParentId) + 1u;
        const UInt32 axes = static_cast<UInt32>(nodes[i].m_AxesId) + 1u;
        valid &= (parent <= i) & (axes <= axesLimit);
    }
    return valid;
}

bool IsSkeletonPoseValid(const Skeleton& skeleton, const SkeletonPose& pose)
{
    return pose.m_Count == skeleton.m_Count && (pose.m_Count == 0 || !pose.m_X.IsNull());
}

// Copies and look-ups -----------------------------------------------------------------

void SkeletonCopy(const Skeleton& source, Skeleton& destination)
{
    // Nothing is allocated: the destination's arrays must already have room for the source's
    // counts, which replace its own.
    destination.m_Count = source.m_Count;
    destination.m_AxesCount = source.m_AxesCount;
    if (source.m_Count != 0)
    {
        std::copy(source.m_Node.Get(), source.m_Node.Get() + source.m_Count, destination.m_Node.Get());
        std::copy(source.m_ID.Get(), source.m_ID.Get() + source.m_Count, destination.m_ID.Get());
    }
    if (source.m_AxesCount != 0)
        std::copy(source.m_AxesArray.Get(), source.m_AxesArray.Get() + source.m_AxesCount, destination.m_AxesArray.Get());
}

void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination)
{
    // The shorter pose decides: copying 5 transforms into a pose of 3 writes 3, and copying 3 into
    // 5 leaves the last two as they were.
    const UInt32 count = std::min(source.m_Count, destination.m_Count);
    if (count != 0)
        std::copy(source.m_X.Get(), source.m_X.Get() + count, destination.m_X.Get());
}

void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination, UInt32 count, const SInt32* index)
{
    const xform* from = source.m_X.Get();
    xform* to = destination.m_X.Get();
    // Each entry must be a node of the destination. The -1 that SkeletonBuildIndexArray writes for
    // an id without a match is not tested for here. If two entries agree, the later one wins.
    for (UInt32 i = 0; i < count; ++i)
        to[index[i]] = from[i];
}

void SkeletonPoseCopy(const Skeleton& sourceSkeleton, const SkeletonPose& source, const Skeleton& destinationSkeleton,
                      SkeletonPose& destination)
{
    const xform* from = source.m_X.Get();
    xform* to = destination.m_X.Get();
    for (UInt32 i = 0; i < sourceSkeleton.m_Count; ++i)
    {
        // Nodes are paired by id, and a destination node without a partner keeps its transform.
        // The search is linear for each source node, so for repeated copies an index array built
        // once is cheaper.
        const SInt32 j = SkeletonFindNode(destinationSkeleton, sourceSkeleton.m_ID[i]);
        if (j != -1)
            to[j] = from[i];
    }
}

// If an id occurs twice, the lowest node index is returned.
SInt32 SkeletonFindNode(const Skeleton& skeleton, UInt32 id)
{
    const UInt32* ids = skeleton.m_ID.Get();
    for (UInt32 i = 0; i < skeleton.m_Count; ++i)
    {
        if (ids[i] == id)
            return static_cast<SInt32>(i);
    }
    return -1;
}

// The start node itself is tested first, so the result is the nearest match on the way to the
// root. A start of -1 returns -1.
SInt32 SkeletonFindNodeUp(const Skeleton& skeleton, SInt32 start, UInt32 id)
{
    const Node* nodes = skeleton.m_Node.Get();
    const UInt32* ids = skeleton.m_ID.Get();
    for (SInt32 a = start; a != -1; a = nodes[a].m_ParentId)
    {
        if (ids[a] == id)
            return a;
    }
    return -1;
}

void SkeletonBuildIndexArray(SInt32* index, const Skeleton& source, const Skeleton& destination)
{
    for (UInt32 i = 0; i < source.m_Count; ++i)
        index[i] = SkeletonFindNode(destination, source.m_ID[i]);
}

void SkeletonBuildReverseIndexArray(SInt32* reverse, const SInt32* index, const Skeleton& source, const Skeleton& destination)
{
    // Filling with -1 first marks the destination nodes that no source node maps to. With index
    // {2, -1, 0} and four destination nodes, the result is {2, -1, 0, -1}.
    std::fill(reverse, reverse + destination.m_Count, -1);
    for (UInt32 i = 0; i < source.m_Count; ++i)
    {
        if (index[i] != -1)
            reverse[index[i]] = static_cast<SInt32>(i);
    }
}

void SkeletonPoseSetDirty(const Skeleton& skeleton, UInt32* mask, SInt32 index, SInt32 stop, UInt32 bits)
{
    const Node* nodes = skeleton.m_Node.Get();
    for (SInt32 a = index; a != -1; a = nodes[a].m_ParentId)
    {
        // The bits are added to those already set, so marks made for other reasons survive.
        mask[a] |= bits;
        if (a == stop)
            break;
    }
}

// Conversions ---------------------------------------------------------------------------

void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    const UInt32 count = skeleton.m_Count;
    if (count == 0)
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    g[0] = l[0];
    for (UInt32 i = 1; i < count; ++i)
    {
        // Ascending order means the parent's global transform is finished before a child reads it.
        const SInt32 parent = nodes[i].m_ParentId;
        if (parent < 0)
            g[i] = l[i];
        else
            math::simd::XformMul(g[parent], l[i], g[i]);
    }
}

void SkeletonPoseComputeLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local)
{
    const UInt32 count = skeleton.m_Count;
    if (count == 0)
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const xform* g = global.m_X.Get();
    xform* l = local.m_X.Get();
    // The walk runs from the last node down, so a parent is converted after its children and still
    // holds its global transform for them if both poses share storage. Node 0 is left for after
    // the loop because an unsigned index cannot fall below zero to end it.
    for (UInt32 i = count - 1; i > 0; --i)
    {
        const SInt32 parent = nodes[i].m_ParentId;
        if (parent < 0)
            l[i] = g[i];
        else
            math::simd::XformLocalFromGlobal(g[i], g[parent], l[i]);
    }
    l[0] = g[0];
}

void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, SInt32 index, SInt32 stop)
{
    const Node* nodes = skeleton.m_Node.Get();
    const xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    // Only the chain is refreshed. The parent of the stop node is read but not computed, so its
    // global transform must already be current.
    ForChainTopDown(nodes, index, stop,
                    [&](SInt32 a)
                    {
                        const SInt32 parent = nodes[a].m_ParentId;
                        if (parent == -1)
                            g[a] = l[a];
                        else
                            math::simd::XformMul(g[parent], l[a], g[a]);
                    });
}

void SkeletonPoseComputeLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, SInt32 index, SInt32 stop)
{
    const Node* nodes = skeleton.m_Node.Get();
    const xform* g = global.m_X.Get();
    xform* l = local.m_X.Get();
    // Going upwards converts a child before its parent, the same order as in the whole-skeleton
    // version. The global transforms of the chain and of the stop node's parent must be current.
    for (SInt32 a = index; a != -1;)
    {
        const SInt32 parent = nodes[a].m_ParentId;
        if (parent == -1)
            l[a] = g[a];
        else
            math::simd::XformLocalFromGlobal(g[a], g[parent], l[a]);
        if (a == stop)
            break;
        a = parent;
    }
}

void SkeletonPoseComputeGlobalQ(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    const UInt32 count = skeleton.m_Count;
    if (count == 0)
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    // Only rotations are written here; the translations and scales in the global pose keep their
    // earlier values and may no longer match.
    g[0].q = l[0].q;
    for (UInt32 i = 1; i < count; ++i)
    {
        const SInt32 parent = nodes[i].m_ParentId;
        g[i].q = parent < 0 ? l[i].q : float4(GlobalRotation(g[parent].q.m(), l[i].q.m()));
    }
}

void SkeletonPoseComputeLocalQ(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local)
{
    const UInt32 count = skeleton.m_Count;
    if (count == 0)
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const xform* g = global.m_X.Get();
    xform* l = local.m_X.Get();
    // Children come before parents here too, so a parent's rotation is still global when they read
    // it.
    for (UInt32 i = count - 1; i > 0; --i)
    {
        const SInt32 parent = nodes[i].m_ParentId;
        l[i].q = parent < 0 ? g[i].q : float4(LocalRotation(g[parent].q.m(), g[i].q.m()));
    }
    l[0].q = g[0].q;
}

void SkeletonPoseComputeGlobalQ(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, SInt32 index, SInt32 stop)
{
    const Node* nodes = skeleton.m_Node.Get();
    const xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    ForChainTopDown(nodes, index, stop,
                    [&](SInt32 a)
                    {
                        const SInt32 parent = nodes[a].m_ParentId;
                        // The rotation of the stop node's parent must be current, as it is read
                        // without being computed.
                        g[a].q = parent == -1 ? l[a].q : float4(GlobalRotation(g[parent].q.m(), l[a].q.m()));
                    });
}

void SkeletonPoseComputeLocalQ(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, SInt32 index, SInt32 stop)
{
    const Node* nodes = skeleton.m_Node.Get();
    const xform* g = global.m_X.Get();
    xform* l = local.m_X.Get();
    for (SInt32 a = index; a != -1;)
    {
        const SInt32 parent = nodes[a].m_ParentId;
        l[a].q = parent == -1 ? g[a].q : float4(LocalRotation(g[parent].q.m(), g[a].q.m()));
        if (a == stop)
            break;
        a = parent;
    }
}

// Muscles -------------------------------------------------------------------------------

float4 SkeletonGetDoF(const Skeleton& skeleton, const SkeletonPose& local, SInt32 index)
{
    const SInt32 axes = skeleton.m_Node[index].m_AxesId;
    const float4& q = local.m_X[index].q;
    // A node with axes gives muscle values, one without gives the tangent of its rotation.
    // SkeletonSetDoF makes the same choice, so values should go back to a node with the same axes.
    float4 values = axes >= 0 ? math::RotationToMuscles(skeleton.m_AxesArray[axes], q) : math::QuatToTangent(q);
    values.w = 0.0f;
    return values;
}

void SkeletonSetDoF(const Skeleton& skeleton, SkeletonPose& local, const float4& values, SInt32 index)
{
    const SInt32 axes = skeleton.m_Node[index].m_AxesId;
    // Only the local rotation changes; global transforms of this node and those below it are stale
    // until computed again.
    local.m_X[index].q = axes >= 0 ? math::MusclesToRotation(skeleton.m_AxesArray[axes], values) : math::TangentToQuat(values);
}

float4 SkeletonNodeEndPoint(const Skeleton& skeleton, SInt32 index, const SkeletonPose& global)
{
    // The axes index is used untested, so the node must have axes.
    const math::Axes& axes = skeleton.m_AxesArray[skeleton.m_Node[index].m_AxesId];
    // The bone runs along the X of the post-rotation in the node's own space, then takes the
    // global scale, rotation and translation. With no rotation, unit scale, length 2 and the node
    // at (1, 0, 0), the end is (3, 0, 0).
    const float4 x = math::QuatXAxis(axes.m_PostQ) * axes.m_Length;
    const xform& g = global.m_X[index];
    return g.t + math::QuatRotate(g.q, g.s * x);
}

void SetupAxes(Skeleton& skeleton, const SkeletonPose& global, const SetupAxesInfo& info, SInt32 index, SInt32 child, bool side,
               float lengthFactor)
{
    const Node& node = skeleton.m_Node[index];
    if (node.m_AxesId < 0)
        return;
    math::Axes& axes = skeleton.m_AxesArray[node.m_AxesId];
    const SInt32 parent = node.m_ParentId;
    const xform* pose = global.m_X.Get();

    axes.m_Limit.m_Min = float4(info.m_Min[0], info.m_Min[1], info.m_Min[2], 0.0f) * kDegreesToRadians;
    axes.m_Limit.m_Max = float4(info.m_Max[0], info.m_Max[1], info.m_Max[2], 0.0f) * kDegreesToRadians;
    // For the other side the signs of x, z and w flip while y keeps its own: (1, 1, 1) becomes
    // (-1, 1, -1, -1).
    axes.m_Sgn = float4(info.m_Sgn.x, info.m_Sgn.y, info.m_Sgn.z, 1.0f) * (side ? float4(1, 1, 1, 1) : float4(-1, 1, -1, -1));
    axes.m_Type = static_cast<UInt32>(info.m_Type);
    axes.m_Length = 1.0f;

    const float4 hint(info.m_Hint[0], info.m_Hint[1], info.m_Hint[2], 0.0f);
    float length = 1.0f;
    float4 X(1, 0, 0, 0), Y(0, 1, 0, 0), Z(0, 0, 1, 0);
    if (child != -1)
    {
        const float4 d = pose[child].t - pose[index].t;
        length = math::Length(d);
        // Only the sign of the factor matters here, as normalizing removes its size. With a child
        // 0.4 away and a factor of -0.5, X points away from the child and the stored length is
        // 0.2.
        X = math::Normalize(d * lengthFactor);
        // Z comes out as the part of the hint perpendicular to X, so the hint must not be parallel
        // to X, or the cross product has no direction.
        Y = math::Normalize(math::Cross(hint, X));
        Z = math::Cross(X, Y);
    }
    // A selector replaces the direction found from the child with a global axis, but the length
    // measured to the child stays.
    if (info.m_AxisSelector != 0)
    {
        X = SelectedAxis(info.m_AxisSelector);
        Y = math::Normalize(math::Cross(hint, X));
        Z = math::Cross(X, Y);
    }
    axes.m_Length = std::fabs(lengthFactor) * length;

    const float4 frame = math::FrameToQuat(X, Y, Z);
    // Chosen so that the node's global rotation times the post-rotation gives the frame in this
    // pose. That is why SkeletonNodeEndPoint can take the bone direction from the post-rotation's
    // X.
    axes.m_PostQ = math::Normalize(math::QuatMul(math::QuatConj(pose[index].q), frame));
    // Negating w turns the rotation the opposite way: (1, 0, 0, 1) is 90 degrees about X once
    // normalized, (1, 0, 0, -1) is -90 degrees. The value is not of unit length until the final
    // product is normalized.
    const float4 pre(info.m_PreQ.x, info.m_PreQ.y, info.m_PreQ.z, side ? 1.0f : -1.0f);
    const float4 parentQ = parent != -1 ? pose[parent].q : math::QuatIdentity();
    // The offset acts on the frame in global space, and the parent's conjugate then brings the
    // result into the parent's space. A root uses the identity in place of a parent.
    axes.m_PreQ = math::Normalize(math::QuatMul(math::QuatMul(math::QuatConj(parentQ), pre), frame));
}
} // namespace skeleton
} // namespace gaitrix
