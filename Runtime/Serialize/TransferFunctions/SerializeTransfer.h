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
