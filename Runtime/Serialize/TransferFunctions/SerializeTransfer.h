// Every transfer visitor, for the files that instantiate Transfer routines.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"

// The registered class name, "" when the class is unknown.
inline const char* GetObjectRootTypeName(const Object& object)
{
    const char* name = object.GetClassName();
    return name != nullptr ? name : "";
}

template <class T> void TransferObjectRoot(T& object, ProxyTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetObjectRootTypeName(object), nullptr, kNoTransferFlags);
    object.Transfer(transfer);
    transfer.EndTransfer();
}

template <class T> void TransferObjectRoot(T& object, SafeBinaryRead& transfer)
{
    SafeBinaryRead::ConversionFunction* converter;
    if (transfer.BeginTransfer("Base", GetObjectRootTypeName(object), &converter, true) == 0)
        return;
    object.Transfer(transfer);
    transfer.EndTransfer();
}

// Whether a writer stores the other byte order (false for every reader).
template <class TransferFunction> constexpr bool TransferWriterSwapsBytes()
{
    if constexpr (TransferFunction::IsWriting())
        return TransferFunction::SwapsBytes();
    else
        return false;
}

// Whether a reader's data is in the other byte order: the safe reader knows
// it from the file, the streamed readers from their type (false for writers).
template <class TransferFunction> bool TransferReaderSwapsBytes(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsSafeBinaryRead())
        return transfer.ConvertEndianess();
    else if constexpr (TransferFunction::IsReading())
        return TransferFunction::SwapsBytes();
    else
        return false;
}
