// Identifiers of names and paths: the standard CRC-32 (zlib's), reflected
// polynomial 0x04C11DB7, register started at 0xFFFFFFFF, the finished value
// its complement. The table is built once and only read afterwards.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/CRC.h"

namespace gaitrix
{
// The 256-entry byte table of a reflected CRC-32: entry b is the register
// after feeding byte b into 0.
template <UInt32 Polynomial> struct crc32_table_t
{
    static inline UInt32 table[256];
    static inline std::atomic<bool> isInitialized{false};

    // Fills the table the first time; safe to call from several threads.
    static void init_table()
    {
        if (isInitialized.load(std::memory_order_acquire))
            return;
        static std::once_flag s_Once;
        std::call_once(s_Once,
                       []
                       {
                           const UInt32 reflected = CRCReflect(Polynomial, 32);
                           for (UInt32 b = 0; b < 256; ++b)
                           {
                               UInt32 reg = b;
                               for (int bit = 0; bit < 8; ++bit)
                                   reg = (reg & 1u) != 0 ? (reg >> 1) ^ reflected : reg >> 1;
                               table[b] = reg;
                           }
                           isInitialized.store(true, std::memory_order_release);
                       });
    }
};

typedef crc32_table_t<0x04C11DB7u> crc32_standard_table;

// A running CRC-32 register. A path's identifier is the finished value over
// its names joined by "/", so a walk down a hierarchy feeds one name at a time.
struct crc32
{
    UInt32 m_Register;

    crc32() : m_Register(0xFFFFFFFFu) {}

    void Feed(const void* data, size_t size)
    {
        crc32_standard_table::init_table();
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        UInt32 reg = m_Register;
        for (size_t i = 0; i < size; ++i)
            reg = (reg >> 8) ^ crc32_standard_table::table[(reg ^ bytes[i]) & 0xFFu];
        m_Register = reg;
    }
    // The text's bytes without the terminating zero; null feeds nothing.
    void Feed(const char* text);
    UInt32 Checksum() const { return ~m_Register; }
};

// The identifier of a text: 0 for the empty text (and for null).
UInt32 processCRC32(const char* text);
} // namespace gaitrix
