/*
 * Keeps a table of slots whose free entries form a linked list inside the table itself. A slot in
 * use holds its own index; a free one holds the index of the next free slot, and the last link
 * equals the table size. IsInUse relies on that difference, and versions tell successive users of
 * a slot apart.
 */
#include "Runtime/Utilities/UniqueIDGenerator.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
UniqueSmallID MakeSmallID(uint32_t index, uint32_t version)
{
    UniqueSmallID id;
    id.index = index & 0xFFFFFF;
    id.version = version & 0xFF;
    return id;
}
} // namespace

UniqueIDGenerator::UniqueIDGenerator(MemLabelId label) : m_Slots(label), m_FreeHead(0)
{
    ReserveSlotZero();
}

void UniqueIDGenerator::ReserveSlotZero()
{
    // The stored index differs from 0, so slot 0 never looks in use.
    m_Slots.push_back(MakeSmallID(0xFFFFFF, 0));
    m_FreeHead = 1;
}

UniqueSmallID UniqueIDGenerator::CreateID()
{
    if (m_Slots.empty())
        ReserveSlotZero();

    // The free list is empty. The table grows only in this state, which keeps the last link equal
    // to its size.
    if (m_FreeHead == m_Slots.size())
    {
        if (m_Slots.size() >= kMaxSlotCount)
        {
            ErrorStringMsg("UniqueIDGenerator is full (%u slots); no identifier handed out", (unsigned)m_Slots.size());
            return MakeSmallID(0, 0);
        }
        m_Slots.push_back(MakeSmallID(static_cast<uint32_t>(m_Slots.size()) + 1, 0));
    }

    uint32_t index = m_FreeHead;
    UniqueSmallID& slot = m_Slots[index];
    m_FreeHead = slot.index;
    // The version survives in the freed slot and rises here, wrapping from 255 to 0.
    slot = MakeSmallID(index, slot.version + 1u);
    return slot;
}

uint32_t UniqueIDGenerator::CreatePureIndex()
{
    return CreateID().index;
}

void UniqueIDGenerator::FreeSlot(uint32_t index)
{
    UniqueSmallID& slot = m_Slots[index];
    slot = MakeSmallID(m_FreeHead, slot.version);
    m_FreeHead = index;
}

void UniqueIDGenerator::DestroyID(UniqueSmallID id)
{
    // Freeing a slot twice would link it into the free list twice and later
    // hand the same identifier to two owners.
    if (!Exists(id))
    {
        ErrorStringMsg("UniqueIDGenerator::DestroyID: identifier (index %u, version %u) is not alive; ignored", (unsigned)id.index,
                       (unsigned)id.version);
        return;
    }
    FreeSlot(id.index);
}

void UniqueIDGenerator::DestroyPureIndex(uint32_t index)
{
    if (!IsInUse(index))
    {
        ErrorStringMsg("UniqueIDGenerator::DestroyPureIndex: index %u is not in use; ignored", index);
        return;
    }
    FreeSlot(index);
}

bool UniqueIDGenerator::Exists(UniqueSmallID id) const
{
    return IsInUse(id.index) && m_Slots[id.index].version == id.version;
}

void UniqueIDGenerator::DestroyAllIndices()
{
    for (uint32_t i = 1; i < m_Slots.size(); ++i)
    {
        if (m_Slots[i].index == i)
            FreeSlot(i);
    }
}

void UniqueIDGenerator::Cleanup()
{
    // The versions go too, so numbering starts afresh.
    m_Slots.clear_dealloc();
    m_FreeHead = 0;
}
