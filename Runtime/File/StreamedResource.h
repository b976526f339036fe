// A serialized reference to a byte range of an external resource file.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

// Plain data: it names the range but neither opens nor checks the file. A default one has offset
// and size 0.
struct StreamedResource
{
    OrvikStr m_Source; // path of the resource file
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    static const char* GetTypeString() { return "StreamedResource"; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The serialized names are these literals, so renaming a member does not change them by
        // itself.
        transfer.Transfer(m_Source, "m_Source", kHideInEditorMask);
        transfer.Transfer(m_Offset, "m_Offset", kHideInEditorMask);
        transfer.Transfer(m_Size, "m_Size", kHideInEditorMask);
    }

    // Sources compare as text: two spellings of one file's path are unequal.
    bool operator==(const StreamedResource& other) const
    {
        return m_Source == other.m_Source && m_Offset == other.m_Offset && m_Size == other.m_Size;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
};
