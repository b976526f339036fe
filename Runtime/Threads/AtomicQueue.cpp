#include "Runtime/Threads/AtomicQueue.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"

AtomicStack::AtomicStack()
{
    m_Word = 0;
}

AtomicNode* AtomicStack::PopAll()
{
    for (;;)
    {
        uint64_t tag = LoadTag();
        AtomicNode* top = LoadTop();
        if (AtomicCompareExchange128(&m_Word, Pack(top, tag), Pack(nullptr, tag + 1)))
            return top;
    }
}

AtomicStack* CreateAtomicStack()
{
    void* memory = ORVIK_MALLOC_ALIGNED(kMemThread, sizeof(AtomicStack), 16);
    return memory ? new (memory) AtomicStack() : nullptr;
}

void DestroyAtomicStack(AtomicStack* stack)
{
    ORVIK_DELETE(stack, kMemThread);
}
