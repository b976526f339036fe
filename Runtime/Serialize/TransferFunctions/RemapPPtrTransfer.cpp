#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

RemapPPtrTransfer::RemapPPtrTransfer(TransferInstructionFlags flags, bool writeBack)
    : m_GenerateIDFunctor(nullptr), m_MetaMaskStack(kMemTempAlloc), m_CachedMetaMaskStackTop(kNoTransferFlags), m_ReadPPtrs(writeBack)
{
    m_Flags = flags;
    m_MetaMaskStack.reserve(4);
    m_MetaMaskStack.push_back(kNoTransferFlags);
}
