// The record fuzz_controller reads: an owner of one controller constant, held
// in the owner's chained allocator as the controller asset holds it. An input
// is one byte naming the reader (FuzzRecordReader), then the owner's stored
// form.
#pragma once

#include "Runtime/Animation/ControllerConstantTransfer.h"

struct FuzzControllerOwner
{
    gaitrix::animation::ControllerConstant* m_Controller = nullptr;
    UInt32 m_ControllerSize = 0;
    gaitrix::memory::ChainedAllocator m_Chain;
    bool m_Accepted = false;

    static const char* GetTypeString() { return "FuzzControllerOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        m_Accepted = TransferControllerConstant(m_Controller, m_ControllerSize, m_Chain, transfer);
    }
};
