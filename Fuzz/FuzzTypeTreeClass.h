// The small fixed class the type-tree fuzz target reads, shared with the
// seed-corpus generator.
#pragma once

#include <map>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/OrvikGUID.h"

struct FuzzElement
{
    SInt16 m_Short = 0;
    bool m_Flag = false;
    OrvikStr m_Label;

    static const char* GetTypeString() { return "FuzzElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Short, "m_Short");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Align();
        transfer.Transfer(m_Label, "m_Label");
    }
};

struct FuzzObject
{
    SInt32 m_Int = 0;
    float m_Float = 0;
    UInt8 m_Byte = 0;
    bool m_Enabled = false;
    double m_Double = 0;
    OrvikStr m_Name;
    std::vector<SInt32> m_Values;
    dynamic_array<float> m_Weights;
    std::vector<OrvikStr> m_Tags;
    std::vector<FuzzElement> m_Elements;
    std::map<SInt32, OrvikStr> m_Lookup;
    PPtr<Object> m_Ref;
    dynamic_array<UInt8> m_Blob;
    OrvikGUID m_Guid;

    static const char* GetTypeString() { return "FuzzObject"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Byte, "m_Byte");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(m_Double, "m_Double");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_Tags, "m_Tags");
        transfer.Transfer(m_Elements, "m_Elements");
        transfer.Transfer(m_Lookup, "m_Lookup");
        transfer.Transfer(m_Ref, "m_Ref", kMetaStrongReference);
        unsigned size = static_cast<unsigned>(m_Blob.size());
        transfer.TransferTypeless(&size, "m_Blob");
        if (transfer.IsReading())
            m_Blob.resize_initialized(size);
        transfer.TransferTypelessData(size, m_Blob.data());
        transfer.Transfer(m_Guid, "m_Guid");
    }
};

// Input layout: one mode byte (bits 0-1: 0 blob tree, 1 legacy tree,
// 2 versioned legacy tree; bit 2: byte-swapped), one format-version byte for
// the legacy tree, a little-endian UInt32 tree length, the tree, then the
// object's bytes.
enum
{
    kFuzzModeBlob = 0,
    kFuzzModeLegacy = 1,
    kFuzzModeVersioned = 2,
    kFuzzModeSwap = 4,
    kFuzzHeaderSize = 6,
};
