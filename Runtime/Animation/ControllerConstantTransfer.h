// The controller constant of its owner (the controller asset): the size field
// and the blob, read into the owner's chained allocator or written from it.
// The state machines and blend trees trust a loaded blob, so every read ends
// with the controller check: a blob the reader stopped on (a count, an
// allocation) or that fails the check is refused with one logged error naming
// the first bad field, the owner's chain is released and its blob pointer is
// null.
#pragma once

#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/ControllerCheck.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/generic/Memory.h"

// False when a reader refused the blob.
template <class TransferFunction>
bool TransferControllerConstant(gaitrix::animation::ControllerConstant*& controller, UInt32& controllerSize,
                                gaitrix::memory::ChainedAllocator& chain, TransferFunction& transfer)
{
    void* previous = transfer.GetUserData();
    transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&chain));
    bool accepted = gaitrix::TransferBlobSerialize(controller, "m_Controller", controllerSize, "m_ControllerSize", transfer);
    transfer.SetUserData(previous);
    if constexpr (TransferFunction::IsReading())
    {
        // The reader has logged why it stopped; a blob it read whole is
        // checked here.
        if (accepted)
        {
            const std::string fault =
                controller != nullptr ? gaitrix::animation::FindControllerConstantFault(*controller) : std::string("no constant");
            if (!fault.empty())
            {
                ErrorString("The controller is refused: " + fault);
                accepted = false;
            }
        }
        if (!accepted)
        {
            chain.Release();
            controller = nullptr;
        }
    }
    return accepted;
}
