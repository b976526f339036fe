// Skeletons and their poses. A skeleton is the immutable description of a
// transform hierarchy inside a blob: nodes ordered parents before children
// (node 0 the root), one 32-bit identifier per node and the muscle frames
// (axes) of the joints that have one. A pose is one transform per node, local
// (relative to the parent) or global (relative to the skeleton's space); its
// user knows which. Every function is free and keeps no state; only the
// create functions allocate.
#pragma once

#include "Runtime/gaitrix/generic/Axes.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/generic/Math.h"
#include "Runtime/gaitrix/generic/Memory.h"

namespace gaitrix
{
namespace skeleton
{
struct Node
{
    SInt32 m_ParentId; // -1 for a root
    SInt32 m_AxesId;   // index into the skeleton's axes, -1 without a muscle frame

    Node() : m_ParentId(-1), m_AxesId(-1) {}

    // Stored as its two indices.
    static constexpr size_t kStreamedBytes = 8;

    static const char* GetTypeString() { return "Node"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ParentId, "m_ParentId");
        transfer.Transfer(m_AxesId, "m_AxesId");
    }
};
static_assert(sizeof(Node) == Node::kStreamedBytes, "a node is its two indices");

// m_Node and m_ID share m_Count.
struct Skeleton
{
    UInt32 m_Count;
    OffsetPtr<Node> m_Node;
    OffsetPtr<UInt32> m_ID;
    UInt32 m_AxesCount;
    OffsetPtr<math::Axes> m_AxesArray;

    Skeleton() : m_Count(0), m_AxesCount(0) {}

    static const char* GetTypeString() { return "Skeleton"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_Count, "m_Count");
        TransferBlobArray(transfer, m_Node, m_Count, "m_Node");
        TransferBlobArray(transfer, m_ID, m_Count, "m_ID", kBlobCountOfEarlierArray);
        TransferBlobCount(transfer, m_AxesCount, "m_AxesCount");
        TransferBlobArray(transfer, m_AxesArray, m_AxesCount, "m_AxesArray");
    }
};

struct SkeletonPose
{
    UInt32 m_Count;
    OffsetPtr<math::xform> m_X;

    SkeletonPose() : m_Count(0) {}

    static const char* GetTypeString() { return "SkeletonPose"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_Count, "m_Count");
        TransferBlobArray(transfer, m_X, m_Count, "m_X");
    }
};

struct SkeletonMaskElement
{
    UInt32 m_PathHash = 0; // a node identifier
    float m_Weight = 0;

    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PathHash, "m_PathHash");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

struct SkeletonMask
{
    UInt32 m_Count;
    OffsetPtr<SkeletonMaskElement> m_Data;

    SkeletonMask() : m_Count(0) {}

    static const char* GetTypeString() { return "SkeletonMask"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_Count, "m_Count");
        TransferBlobArray(transfer, m_Data, m_Count, "m_Data");
    }
};

// One row of a constant axes-setup table (the human and hand models').
struct SetupAxesInfo
{
    math::float4 m_PreQ; // the pre-rotation in tangent form (x, y, z, 1)
    float m_Hint[3];
    float m_Min[3];     // degrees
    float m_Max[3];     // degrees
    math::float4 m_Sgn; // x, y, z used
    SInt32 m_Type;
    // 0 the bone's direction, 1 +X, 2 +Y, 3 +Z, -1 -X, -2 -Y, any other -Z.
    SInt32 m_AxisSelector;
};

// Records -------------------------------------------------------------------------------

// Nodes (-1, -1), identifiers not set, every axes record at its default; a
// count of 0 leaves that array null. Null when the allocator has no memory.
Skeleton* CreateSkeleton(UInt32 nodeCount, UInt32 axesCount, memory::Allocator& allocator);
// One identity transform per node.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
// Free the arrays, then the record; null is ignored.
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
SkeletonMask* CreateSkeletonMask(UInt32 count, const SkeletonMaskElement* elements, memory::Allocator& allocator);
void DestroySkeletonMask(SkeletonMask* mask, memory::Allocator& allocator);

// What a loader checks once before it uses a skeleton from data: arrays
// present for their counts, node 0 a root, every other parent -1 or lower
// than its node, every axes index -1 or below the axes count.
bool IsSkeletonValid(const Skeleton& skeleton);
// A pose fits a skeleton: one transform per node, and its array present.
bool IsSkeletonPoseValid(const Skeleton& skeleton, const SkeletonPose& pose);

// Copies and look-ups -----------------------------------------------------------------

// Into the destination's arrays, which must be large enough.
void SkeletonCopy(const Skeleton& source, Skeleton& destination);
// The first min(source count, destination count) transforms.
void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination);
// destination[index[i]] = source[i] for i < count.
void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination, UInt32 count, const SInt32* index);
// Each source node's transform to the first destination node with its
// identifier; unmatched destination nodes keep theirs.
void SkeletonPoseCopy(const Skeleton& sourceSkeleton, const SkeletonPose& source, const Skeleton& destinationSkeleton,
                      SkeletonPose& destination);

// The first node with the identifier, else -1.
SInt32 SkeletonFindNode(const Skeleton& skeleton, UInt32 id);
// The start node or its nearest ancestor with the identifier, else -1.
SInt32 SkeletonFindNodeUp(const Skeleton& skeleton, SInt32 start, UInt32 id);
// Per source node, the first destination node with its identifier, else -1.
void SkeletonBuildIndexArray(SInt32* index, const Skeleton& source, const Skeleton& destination);
// Per destination node, the source node mapped to it (the highest one), else -1.
void SkeletonBuildReverseIndexArray(SInt32* reverse, const SInt32* index, const Skeleton& source, const Skeleton& destination);
// ORs the bits into the node's entry and its ancestors' up to and including
// the stop node (or the root).
void SkeletonPoseSetDirty(const Skeleton& skeleton, UInt32* mask, SInt32 index, SInt32 stop, UInt32 bits);

// Conversions ---------------------------------------------------------------------------

// Whole poses; the source and destination may be the same pose. A node with
// parent -1 is a root: its global transform is its local one.
void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void SkeletonPoseComputeLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local);
// One chain: the node and its ancestors up to the stop node (whose parent's
// global transform must be valid) or up to a root.
void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, SInt32 index, SInt32 stop);
void SkeletonPoseComputeLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, SInt32 index, SInt32 stop);
// The same for rotations only: only the q lanes are written.
void SkeletonPoseComputeGlobalQ(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void SkeletonPoseComputeLocalQ(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local);
void SkeletonPoseComputeGlobalQ(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, SInt32 index, SInt32 stop);
void SkeletonPoseComputeLocalQ(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, SInt32 index, SInt32 stop);

// Muscles -------------------------------------------------------------------------------

// The node's three muscle values (w 0): through its axes, or the tangent
// form of its rotation when it has none.
math::float4 SkeletonGetDoF(const Skeleton& skeleton, const SkeletonPose& local, SInt32 index);
// Sets the node's local rotation from three muscle values; translation and
// scale stay.
void SkeletonSetDoF(const Skeleton& skeleton, SkeletonPose& local, const math::float4& values, SInt32 index);
// The tip of the node's bone (the node must have axes): its global
// position plus its axes' X axis scaled by the bone's length.
math::float4 SkeletonNodeEndPoint(const Skeleton& skeleton, SInt32 index, const SkeletonPose& global);
// Fills the node's axes from a global reference pose and a table row: the
// limits, the signs (flipped to (-1, 1, -1, -1) for the side flag false),
// the bone frame towards the child (or the selected axis) and the length
// (|lengthFactor| times the distance). Nothing for a node without axes.
void SetupAxes(Skeleton& skeleton, const SkeletonPose& global, const SetupAxesInfo& info, SInt32 index, SInt32 child, bool side,
               float lengthFactor);
} // namespace skeleton
} // namespace gaitrix
