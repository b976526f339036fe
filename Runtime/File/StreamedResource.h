// A serialized reference to a byte range of an external resource file.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/STLAllocator.h"

struct StreamedResource
{
    OrvikStr m_Source; // path of the resource file
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    bool operator==(const StreamedResource& other) const
    {
        return m_Source == other.m_Source && m_Offset == other.m_Offset && m_Size == other.m_Size;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
};
