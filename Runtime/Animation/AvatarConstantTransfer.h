// The avatar constant of its owner (the avatar asset): the size field and the
// blob, read into the owner's chained allocator or written from it. The
// queries and the evaluation index with the blob's counts, so every read ends
// with a rebuild of a human index array of the wrong count and the avatar
// check: a blob the reader stopped on (a count, an allocation) or that fails
// the check is refused with one logged error naming the owner and the first
// bad field, the owner's chain is released and its blob pointer is null.
#pragma once

#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/generic/Memory.h"

// False when a reader refused the blob.
template <class TransferFunction>
bool TransferAvatarConstant(gaitrix::animation::AvatarConstant*& avatar, UInt32& avatarSize, gaitrix::memory::ChainedAllocator& chain,
                            const std::string& ownerName, TransferFunction& transfer)
{
    void* previous = transfer.GetUserData();
    transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&chain));
    bool accepted = gaitrix::TransferBlobSerialize(avatar, "m_Avatar", avatarSize, "m_AvatarSize", transfer);
    transfer.SetUserData(previous);
    if constexpr (TransferFunction::IsReading())
    {
        // The reader has logged why it stopped; a blob it read whole is
        // checked here.
        if (accepted)
        {
            std::string fault;
            if (avatar == nullptr)
                fault = "no constant";
            else if (!avatar->m_Human.IsNull() && !gaitrix::animation::RebuildHumanSkeletonIndexArray(*avatar, chain))
                fault = "the human index array could not be rebuilt";
            else
                fault = gaitrix::animation::FindAvatarConstantFault(*avatar);
            if (!fault.empty())
            {
                ErrorString("The avatar '" + ownerName + "' is refused: " + fault);
                accepted = false;
            }
        }
        if (!accepted)
        {
            chain.Release();
            avatar = nullptr;
        }
    }
    return accepted;
}
