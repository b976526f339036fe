// A growable byte array made of chained blocks: appends never move what is
// stored; Collapse copies every block in order into one buffer at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CustomArray
{
public:
    // The first block holds startSize bytes; every later one twice the last.
    explicit CustomArray(size_t startSize = 4096);
    ~CustomArray();
    CustomArray(const CustomArray&) = delete;
    CustomArray& operator=(const CustomArray&) = delete;

    // Appends four bytes in native order.
    CustomArray& StoreU32(uint32_t value)
    {
        if (m_Last->used + sizeof(value) <= m_Last->capacity)
        {
            std::memcpy(m_Last->buffer + m_Last->used, &value, sizeof(value));
            m_Last->used += sizeof(value);
            return *this;
        }
        return StoreU32Slow(value);
    }
    // Copies every block in order into destination, or (null) into a buffer
    // the array owns (a previous one freed first). Null when empty.
    void* Collapse(void* destination = nullptr);
    // Bytes stored.
    size_t GetOffset() const;
    // Room for bytes more in the last block.
    bool CheckArray(size_t bytes);

private:
    struct Cell
    {
        Cell* next;
        uint8_t* buffer;
        size_t used;
        size_t capacity;
    };
    Cell* NewBlock(Cell* previous, size_t size);
    CustomArray& StoreU32Slow(uint32_t value);

    Cell* m_First;
    Cell* m_Last;
    void* m_CollapseBuffer;
};
