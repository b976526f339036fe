/*
 * Keeps a path and its handler binding together while a file entry is created, copied and
 * destroyed. A copy takes path and handlers first and only then has the handler bind it, so
 * InitializeFileEntry sees a filled record; the destructor hands the record to DestroyFileEntry.
 * The name and kind filter for listings is here as well.
 */
#include "Runtime/VirtualFileSystem/FileEntryData.h"

#include <cstring>

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

void CopyPathCut(char* destination, const char* source)
{
    if (source == nullptr)
    {
        destination[0] = '\0';
        return;
    }
    // At most 1039 bytes are taken, which leaves the last of the 1040 for the terminating zero.
    size_t length = strnlen(source, kMaxPathLength - 1);
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

FileEntryData::FileEntryData() : m_Handler(nullptr), m_AccessorHandler(nullptr), m_OpenFile(nullptr), m_Error(0)
{
    m_Path[0] = '\0';
}

FileEntryData::FileEntryData(const FileEntryData& other)
    : m_Handler(other.m_Handler), m_AccessorHandler(other.m_AccessorHandler), m_OpenFile(nullptr), m_Error(0)
{
    CopyPathCut(m_Path, other.m_Path);
    if (m_Handler != nullptr)
        m_Handler->InitializeFileEntry(*this);
}

FileEntryData& FileEntryData::operator=(const FileEntryData& other)
{
    // Going on would make the entry lose its own open file.
    if (this == &other)
        return *this;
    CopyPathCut(m_Path, other.m_Path);
    m_Handler = other.m_Handler;
    m_AccessorHandler = other.m_AccessorHandler;
    m_OpenFile = nullptr;
    m_Error = 0;
    if (m_Handler != nullptr)
        m_Handler->InitializeFileEntry(*this);
    return *this;
}

FileEntryData::~FileEntryData()
{
    if (m_Handler != nullptr)
        m_Handler->DestroyFileEntry(*this);
}

bool IsDroppedByEnumerationFlags(int flags, bool isDirectory, bool isHidden, const char* path)
{
    if (flags == 0)
        return false;
    // Flags of 34 (2 + 32) drop a hidden file by its kind and a visible file "a/.b" by its name,
    // but keep a visible "a/.b/c", since only the last component is tested for the dot.
    int kind =
        isDirectory ? (isHidden ? kSkipHiddenDirectories : kSkipVisibleDirectories) : (isHidden ? kSkipHiddenFiles : kSkipVisibleFiles);
    if (flags & kind)
        return true;
    if (flags & kSkipDotNames)
    {
        const char* slash = std::strrchr(path, '/');
        const char* name = slash ? slash + 1 : path;
        if (name[0] == '.')
            return true;
    }
    return false;
}

bool FileSystemHandler::MoveToTrash(FileEntryData& entry)
{
    Delete(entry, true);
    return true;
}
