// The record fuzz_muscleclip reads and make_seeds_muscleclip writes: an owner
// of one muscle clip blob, held in the owner's chained allocator as the clip
// asset holds it. An input is one byte naming the reader (FuzzRecordReader),
// then the owner's stored form.
#pragma once

#include "Runtime/Animation/MuscleClipTransfer.h"

struct FuzzMuscleClipOwner
{
    gaitrix::animation::ClipMuscleConstant* m_MuscleClip = nullptr;
    UInt32 m_MuscleClipSize = 0;
    gaitrix::memory::ChainedAllocator m_Chain;
    bool m_Accepted = false;

    static const char* GetTypeString() { return "FuzzMuscleClipOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        m_Accepted = TransferMuscleClip(m_MuscleClip, m_MuscleClipSize, m_Chain, transfer);
    }
};
