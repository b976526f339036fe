// Object references in every visitor: int32 "m_FileID" then int64
// "m_PathID". With kFileLocalReferences they are a (file index, local ID)
// pair translated through the persistent manager; without, "m_FileID" holds
// the instance ID and "m_PathID" 0.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/SerializeTraits.h"

// "PPtr<" + class name + ">", kept for the life of the process.
const char* GetPPtrTypeString(int classID);

// The instance ID a reference read as its file and path IDs names: resolved
// through the file's identifiers where the read remaps them, else the stored
// file index as it stands.
inline void InstanceIDFromReadIdentifier(const LocalSerializedObjectIdentifier& local, bool remap, int& instanceID)
{
    if (remap)
        LocalSerializedObjectIdentifierToInstanceID(local, instanceID);
    else
        instanceID = local.localSerializedFileIndex;
}

template <class TransferFunction> void TransferPPtrInstanceID(int& instanceID, TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        const int remapped = transfer.GenerateInstanceID(instanceID);
        if (transfer.IsReadingPPtr())
            instanceID = remapped;
    }
    else
    {
        LocalSerializedObjectIdentifier local;
        if (transfer.NeedsInstanceIDRemapping())
        {
            if (!TransferFunction::IsReading())
                InstanceIDToLocalSerializedObjectIdentifier(instanceID, local);
        }
        else
        {
            local.localSerializedFileIndex = instanceID;
            local.localIdentifierInFile = 0;
        }
        transfer.Transfer(local.localSerializedFileIndex, "m_FileID");
        transfer.Transfer(local.localIdentifierInFile, "m_PathID");
        if constexpr (TransferFunction::IsReading())
            InstanceIDFromReadIdentifier(local, transfer.NeedsInstanceIDRemapping(), instanceID);
    }
}

template <class T> struct SerializeTraits<PPtr<T>>
{
    typedef PPtr<T> value_type;
    static const char* GetTypeString(const void*) { return GetPPtrTypeString(T::GetClassIDStatic()); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr size_t MinimumStreamedSize() { return 12; }
    template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        int instanceID = data.GetInstanceID();
        TransferPPtrInstanceID(instanceID, transfer);
        if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
            data.SetInstanceID(instanceID);
    }
};
