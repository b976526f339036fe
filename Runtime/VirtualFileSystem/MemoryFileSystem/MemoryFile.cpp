/*
 * Gives one opener a position and a permission check over contents that several MemoryFile objects
 * may share. Each call checks that the data is still held, passes the work to it and moves the
 * position by what was really transferred. After Close the data pointer is null, and reads, writes
 * and seeks fail.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

MemoryFile::MemoryFile(MemoryFileData* data, FilePermission permission, MemLabelId label)
    : m_Data(data), m_Permission(permission), m_Label(label), m_Position(0)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data = ORVIK_NEW(MultiBlocksMemoryFileData, m_Label)(m_Label);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Close()
{
    if (m_Data != nullptr)
    {
        m_Data->Release(m_Label);
        // The null makes a second Close, such as the one from the destructor, do nothing.
        m_Data = nullptr;
    }
    return true;
}

bool MemoryFile::Read(uint64_t position, uint64_t size, void* buffer, uint64_t& actual)
{
    actual = 0;
    if (m_Data == nullptr || (m_Permission != kReadPermission && m_Permission != kReadWritePermission))
        return false;
    actual = m_Data->Read(position, size, buffer);
    // A positioned read moves the position as well, so a sequential read goes on from its end.
    // Reading at the end succeeds with actual at 0.
    m_Position = position + actual;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t& actual)
{
    return Read(m_Position, size, buffer, actual);
}

bool MemoryFile::Write(uint64_t position, uint64_t size, const void* data, uint64_t& actual)
{
    actual = 0;
    if (m_Data == nullptr || m_Permission == kReadPermission)
        return false;
    actual = m_Data->Write(position, size, data);
    m_Position = position + actual;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t& actual)
{
    return Write(m_Position, size, data, actual);
}

bool MemoryFile::Seek(uint64_t offset, FileOrigin origin)
{
    if (m_Data == nullptr)
        return false;
    const uint64_t size = m_Data->Size();
    uint64_t target;
    // The end itself is a valid target: with 100 bytes, 100 is accepted and 101 refused. On
    // failure the position stays as it was.
    if (!ComputeSeekTarget(m_Position, size, offset, origin, target) || target > size)
        return false;
    m_Position = target;
    return true;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (m_Data == nullptr || m_Permission == kReadPermission)
        return false;
    m_Data->SetLength(length);
    return true;
}

uint64_t MemoryFile::Size() const
{
    return m_Data != nullptr ? m_Data->Size() : 0;
}
