/*
 * Reads and writes a file at a position of its own, through one cache. Read fills the cache with
 * an aligned page, while Write gathers adjoining bytes in it until a write does not fit or
 * FlushWriteCache is called. A failed transfer clears m_Ok, and nothing here sets it again.
 */
#include "Runtime/GI/Enlighten/OrvikGeoStream.h"

#include <cstring>

#include "Runtime/VirtualFileSystem/FileAccessor.h"

bool OrvikGeoStream::RangeAtPosition(size_t size, size_t count, uint64_t& bytes, uint64_t& end)
{
    if (__builtin_mul_overflow(static_cast<uint64_t>(size), static_cast<uint64_t>(count), &bytes) ||
        __builtin_add_overflow(m_Position, bytes, &end))
    {
        m_Ok = false;
        return false;
    }
    return true;
}

size_t OrvikGeoStream::Read(void* data, size_t size, size_t count)
{
    uint64_t n, end;
    if (!RangeAtPosition(size, count, n, end) || n == 0)
        return 0;
    bool cached = m_Position >= m_CacheStart && end <= m_CacheStart + m_CacheSize;
    const uint64_t page = m_Position & ~static_cast<uint64_t>(kCacheSize - 1);
    // At position 4090 a 4-byte read ends at 4094, inside page 0, so that page is loaded; at 4094
    // it ends at 4098 and goes straight to the file.
    if (!cached && end <= page + kCacheSize)
    {
        uint64_t actual = 0;
        if (!m_File.Read(page, kCacheSize, m_Cache, actual))
        {
            m_CacheSize = 0;
            m_Ok = false;
            return 0;
        }
        m_CacheStart = page;
        m_CacheSize = actual;
        // Near the end of the file the page may come back short; the range then stays uncached and
        // the direct read below finds out how much there is.
        cached = end <= m_CacheStart + m_CacheSize;
    }
    if (cached)
        std::memcpy(data, m_Cache + (m_Position - m_CacheStart), static_cast<size_t>(n));
    else
    {
        uint64_t actual = 0;
        if (!m_File.Read(m_Position, n, data, actual) || actual != n)
        {
            m_Ok = false;
            return static_cast<size_t>(actual / size);
        }
    }
    m_Position = end;
    return count;
}

size_t OrvikGeoStream::Write(const void* data, size_t size, size_t count)
{
    uint64_t n, end;
    if (!RangeAtPosition(size, count, n, end))
        return 0;
    // A write may overlap or directly follow the pending bytes but leave no gap: with 100 bytes
    // pending from 0, a write at 100 joins them, while one at 200 flushes them and starts a new
    // range there.
    const bool fitsCache = m_Position >= m_CacheStart && end <= m_CacheStart + kCacheSize && m_Position <= m_CacheStart + m_CacheSize;
    if (!fitsCache)
    {
        if (m_CacheSize > 0)
        {
            uint64_t actual = 0;
            if (!m_File.Write(m_CacheStart, m_CacheSize, m_Cache, actual) || actual != m_CacheSize)
            {
                m_Ok = false;
                return 0;
            }
            m_CacheSize = 0;
        }
        m_CacheStart = m_Position;
        if (n > kCacheSize)
        {
            uint64_t actual = 0;
            if (!m_File.Write(m_Position, n, data, actual) || actual != n)
            {
                m_Ok = false;
                return 0;
            }
            m_Position = end;
            return count;
        }
    }
    if (n > 0)
        std::memcpy(m_Cache + (m_Position - m_CacheStart), data, static_cast<size_t>(n));
    // Rewriting bytes inside the pending range must not shrink it, so the size only grows here.
    if (end - m_CacheStart > m_CacheSize)
        m_CacheSize = end - m_CacheStart;
    m_Position = end;
    return count;
}

bool OrvikGeoStream::FlushWriteCache()
{
    if (m_CacheSize == 0)
        return true;
    uint64_t actual = 0;
    if (!m_File.Write(m_CacheStart, m_CacheSize, m_Cache, actual) || actual != m_CacheSize)
    {
        m_Ok = false;
        return false;
    }
    m_CacheSize = 0;
    return true;
}
