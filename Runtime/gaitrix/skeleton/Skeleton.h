// Skeletons and their poses. A skeleton is the immutable description of a
// transform hierarchy inside a blob: nodes ordered parents before children
// (node 0 the root), one 32-bit identifier per node and the muscle frames
// (axes) of the joints that have one. A pose is one transform per node, local
// (relative to the parent) or global (relative to the skeleton's space); its
// user knows which.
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

    static const char* GetTypeString() { return "Node"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ParentId, "m_ParentId");
        transfer.Transfer(m_AxesId, "m_AxesId");
    }
};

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
    UInt32 m_PathHash; // a node identifier
    float m_Weight;
};

struct SkeletonMask
{
    UInt32 m_Count;
    OffsetPtr<SkeletonMaskElement> m_Data;

    SkeletonMask() : m_Count(0) {}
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
} // namespace skeleton
} // namespace gaitrix
