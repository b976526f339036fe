// The record fuzz_gaitrix_blob reads and make_seeds_gaitrix_blob writes: an
// owner of one animation blob (a skeleton with its pose), held in the owner's
// chained allocator as engine assets hold theirs. An input is one byte naming
// the reader (FuzzRecordReader), then the owner's stored form.
#pragma once

#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

struct FuzzGaitrixRig
{
    OffsetPtr<gaitrix::skeleton::Skeleton> m_Skeleton;
    OffsetPtr<gaitrix::skeleton::SkeletonPose> m_Pose;

    static const char* GetTypeString() { return "FuzzGaitrixRig"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Skeleton, "m_Skeleton");
        transfer.Transfer(m_Pose, "m_Pose");
    }
};

struct FuzzGaitrixOwner
{
    FuzzGaitrixRig* m_Rig = nullptr;
    UInt32 m_RigSize = 0;
    gaitrix::memory::ChainedAllocator m_Chain;
    bool m_Accepted = false;

    static const char* GetTypeString() { return "FuzzGaitrixOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        void* previous = transfer.GetUserData();
        transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&m_Chain));
        m_Accepted = gaitrix::TransferBlobSerialize(m_Rig, "m_Rig", m_RigSize, "m_RigSize", transfer);
        transfer.SetUserData(previous);
        if (!m_Accepted)
        {
            m_Chain.Release();
            m_Rig = nullptr;
        }
    }
};
