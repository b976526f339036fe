// Hands out 32-bit identifiers made of a slot index (bits 0-23) and a version
// (bits 24-31), so that a stale identifier can be told from the live one that
// reuses its slot. Slot 0 is reserved: no valid identifier has index 0.
// Not thread-safe: each generator is used from one thread at a time.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

struct UniqueSmallID
{
    uint32_t index : 24;
    uint32_t version : 8;

    bool operator==(const UniqueSmallID& o) const { return index == o.index && version == o.version; }
    bool operator!=(const UniqueSmallID& o) const { return !(*this == o); }
};
static_assert(sizeof(UniqueSmallID) == 4, "UniqueSmallID is one 32-bit word");

class UniqueIDGenerator
{
public:
    // The index field also holds the end-of-list marker (the slot count), so
    // the table stops growing at 0xFFFFFF slots.
    enum
    {
        kMaxSlotCount = 0xFFFFFF
    };

    explicit UniqueIDGenerator(MemLabelId label);

    // A new identifier, or one with index 0 (never valid) when the table is full.
    UniqueSmallID CreateID();
    // Frees the identifier's slot. An identifier that is not alive (already
    // destroyed, stale, or never handed out) is refused with an error.
    void DestroyID(UniqueSmallID id);
    bool Exists(UniqueSmallID id) const;

    // The same for callers that keep only the slot index; 0 when full.
    uint32_t CreatePureIndex();
    void DestroyPureIndex(uint32_t index);

    // Slots of the table, reserved slot 0 included: one more than the highest
    // index handed out so far (0 before the first).
    uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_Slots.size()); }

    // Frees every slot in use.
    void DestroyAllIndices();
    // Frees the slot storage. A later CreateID reserves slot 0 again.
    void Cleanup();

private:
    bool IsInUse(uint32_t index) const { return index != 0 && index < m_Slots.size() && m_Slots[index].index == index; }
    void FreeSlot(uint32_t index);
    void ReserveSlotZero();

    dynamic_array<UniqueSmallID> m_Slots;
    uint32_t m_FreeHead;
};
