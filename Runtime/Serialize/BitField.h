// A 32-bit mask as stored (a layer mask, a camera's culling mask): "BitField"
// version 2 holding "m_Bits"; a version-1 mask with bit 5 set had bits 16 to
// 31 set as well.
#pragma once

#include "Runtime/Utilities/SerializationMetaFlags.h"

struct BitField
{
    UInt32 m_Bits = 0;
    static const char* GetTypeString() { return "BitField"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", static_cast<TransferMetaFlags>(0x400001));
        if constexpr (TransferFunction::IsReading())
        {
            if (transfer.IsOldVersion(1) && (m_Bits & 0x20) != 0)
                m_Bits |= 0xFFFF0000u;
        }
    }
};
