#include "External/Tristripper/CustomArray.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

CustomArray::CustomArray(size_t startSize) : m_First(nullptr), m_Last(nullptr), m_CollapseBuffer(nullptr)
{
    m_First = m_Last = NewBlock(nullptr, startSize == 0 ? 16 : startSize);
}

CustomArray::~CustomArray()
{
    for (Cell* cell = m_First; cell != nullptr;)
    {
        Cell* next = cell->next;
        ORVIK_FREE(kMemGeometry, cell->buffer);
        ORVIK_FREE(kMemGeometry, cell);
        cell = next;
    }
    if (m_CollapseBuffer != nullptr)
        ORVIK_FREE(kMemGeometry, m_CollapseBuffer);
}

CustomArray::Cell* CustomArray::NewBlock(Cell* previous, size_t size)
{
    Cell* cell = static_cast<Cell*>(ORVIK_MALLOC(kMemGeometry, sizeof(Cell)));
    cell->next = nullptr;
    cell->used = 0;
    cell->capacity = previous != nullptr ? previous->capacity * 2 : size;
    cell->buffer = static_cast<uint8_t*>(ORVIK_MALLOC(kMemGeometry, cell->capacity));
    if (previous != nullptr)
        previous->next = cell;
    return cell;
}

bool CustomArray::CheckArray(size_t bytes)
{
    if (m_Last->used + bytes <= m_Last->capacity)
        return true;
    // A doubled block always holds the few bytes one store asks for.
    m_Last = NewBlock(m_Last, 0);
    return m_Last->used + bytes <= m_Last->capacity;
}

CustomArray& CustomArray::StoreU32Slow(uint32_t value)
{
    if (CheckArray(sizeof(value)))
    {
        std::memcpy(m_Last->buffer + m_Last->used, &value, sizeof(value));
        m_Last->used += sizeof(value);
    }
    return *this;
}

size_t CustomArray::GetOffset() const
{
    size_t total = 0;
    for (const Cell* cell = m_First; cell != nullptr; cell = cell->next)
        total += cell->used;
    return total;
}

void* CustomArray::Collapse(void* destination)
{
    const size_t total = GetOffset();
    if (total == 0)
        return nullptr;
    if (destination == nullptr)
    {
        if (m_CollapseBuffer != nullptr)
            ORVIK_FREE(kMemGeometry, m_CollapseBuffer);
        m_CollapseBuffer = ORVIK_MALLOC(kMemGeometry, total);
        destination = m_CollapseBuffer;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (const Cell* cell = m_First; cell != nullptr; cell = cell->next)
    {
        std::memcpy(out, cell->buffer, cell->used);
        out += cell->used;
    }
    return destination;
}
