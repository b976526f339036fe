// The growable byte stream the kit cooks into and reads cooked bytes from:
// over given bytes it only reads them; made empty it owns a buffer under
// kMemFile, 16-byte aligned, that grows by 4096 bytes for a small write and
// by twice the write for a larger one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "External/PhysX/PxMeshes.h"

class MemoryStream : public physx::PxOutputStream, public physx::PxInputStream
{
public:
    // With data: reads those `size` bytes, does not own them. Without: an
    // owned buffer of `size` bytes, nothing written yet.
    MemoryStream(const uint8_t* data, uint32_t size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint32_t write(const void* source, uint32_t count) override;
    // Reads at most what lies between the read position and the capacity
    // (the written length for a stream that owns its buffer).
    uint32_t read(void* destination, uint32_t count) override;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetWrittenLength() const { return m_WrittenLength; }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    uint32_t m_ReadPosition;
    uint32_t m_WrittenLength;
    uint32_t m_Capacity;
    uint8_t* m_Data;
    bool m_OwnsBuffer;
};
