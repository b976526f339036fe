// The object class the serialized-file fuzz target reads every object into,
// shared with its seed-corpus writer. It reports the class ID of the record
// it is read for, so that any stored class can be read into it.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/OrvikGUID.h"

class FuzzSerializedAsset : public NamedObject
{
public:
    FuzzSerializedAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassIDVirtualInternal() const override { return m_ClassID; }

    DECLARE_OBJECT_SERIALIZE()

    int m_ClassID = CLASS_TextAsset;
    SInt32 m_Int = 0;
    float m_Float = 0;
    bool m_Enabled = false;
    std::vector<SInt32> m_Values;
    std::vector<OrvikStr> m_Tags;
    PPtr<Object> m_Ref;
    std::vector<PPtr<Object>> m_Refs;
    dynamic_array<UInt8> m_Blob;
    OrvikGUID m_Guid;
};

template <class TransferFunction> void FuzzSerializedAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Int, "m_Int");
    transfer.Transfer(m_Float, "m_Float");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Tags, "m_Tags");
    transfer.Transfer(m_Ref, "m_Ref");
    transfer.Transfer(m_Refs, "m_Refs");
    transfer.Transfer(m_Blob, "m_Blob");
    transfer.Align();
    transfer.Transfer(m_Guid, "m_Guid");
}
