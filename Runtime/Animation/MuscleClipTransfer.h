// The muscle clip blob of its owner (the clip asset): the size field and the
// blob, read into the owner's chained allocator or written from it. Sampling
// and the clip's queries trust a loaded blob, so every read ends with the
// clip check: a blob the reader stopped on (a count, an allocation) or that
// fails the check is refused with one logged error, the owner's chain is
// released and its blob pointer is null. A stored tree without the blob
// leaves the default record in place, silently: there is nothing to check.
#pragma once

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/generic/Memory.h"

// False when a reader refused the blob.
template <class TransferFunction>
bool TransferMuscleClip(gaitrix::animation::ClipMuscleConstant*& muscleClip, UInt32& muscleClipSize,
                        gaitrix::memory::ChainedAllocator& chain, TransferFunction& transfer)
{
    void* previous = transfer.GetUserData();
    transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&chain));
    bool accepted = gaitrix::TransferBlobSerialize(muscleClip, "m_MuscleClip", muscleClipSize, "m_MuscleClipSize", transfer);
    transfer.SetUserData(previous);
    if constexpr (TransferFunction::IsReading())
    {
        // Only the type-tree reader can meet data without the blob; what it
        // kept then is the default record (or the blob already held).
        bool stored = true;
        if constexpr (TransferFunction::IsSafeBinaryRead())
            stored = transfer.DidReadLastProperty();
        // The reader has logged why it stopped; a blob it read whole is
        // checked here.
        if (accepted && stored && (muscleClip == nullptr || !gaitrix::animation::IsClipMuscleConstantValid(*muscleClip)))
        {
            ErrorString("The muscle clip is refused: its curves, keys or curve indices do not match its curve counts");
            accepted = false;
        }
        if (!accepted)
        {
            chain.Release();
            muscleClip = nullptr;
        }
    }
    return accepted;
}
