#include "Runtime/Serialize/ResourceImage.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"

ResourceImage::ResourceImage(const std::string& path, bool streamed) : m_Data(nullptr), m_Size(0), m_Path(path)
{
    if (streamed)
        return;
    m_Size = GetFileLength(path);
    if (m_Size == 0)
        return;
    m_Data = static_cast<UInt8*>(malloc_internal(m_Size, 16, kMemResource, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (m_Data == nullptr || !ReadFromFile(path, m_Data, 0, m_Size))
    {
        ErrorStringMsg("Resource image '%s' could not be read", path.c_str());
        if (m_Data != nullptr)
            ORVIK_FREE(kMemResource, m_Data);
        m_Data = nullptr;
        m_Size = 0;
    }
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        ORVIK_FREE(kMemResource, m_Data);
}
