/*
 * Implements the looping and lifetime parts of a lock-free stack and queue. Each removal swaps a
 * 128-bit pointer and tag pair, raising the tag by 1, so a swap based on outdated reads fails and
 * the loop starts again.
 */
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

AtomicQueue::AtomicQueue(AtomicNode* dummy)
{
    dummy->_next = nullptr;
    // Clears head and tag together through the union, so it must come before the store to head.
    m_Head = 0;
    m_Parts.head = dummy;
    m_Tail = dummy;
}

AtomicNode* AtomicQueue::Dequeue()
{
    for (;;)
    {
        // Loaded before next and the payload: if the swap then succeeds, no other dequeue came
        // between.
        uint64_t tag = __atomic_load_n(&m_Parts.tag, __ATOMIC_ACQUIRE);
        AtomicNode* head = __atomic_load_n(&m_Parts.head, __ATOMIC_ACQUIRE);
        AtomicNode* next = ReadNext(head);
        if (next == nullptr)
            return nullptr;
        void* payload[3];
        // Copied before the swap, since afterwards next is the dummy and another thread may take
        // and overwrite it.
        ReadPayload(next, payload);
        if (AtomicCompareExchange128(&m_Head, Pack(head, tag), Pack(next, tag + 1)))
        {
            // Pairs with the enqueuer's release of this link, for the
            // thread sanitizer: the plain read above is not seen by it.
            (void)__atomic_load_n(&head->_next, __ATOMIC_ACQUIRE);
            // With dummy D linked to A, the caller gets D carrying A's payload, and A stays as
            // dummy.
            head->data[0] = payload[0];
            head->data[1] = payload[1];
            head->data[2] = payload[2];
            return head;
        }
    }
}

AtomicQueue* CreateAtomicQueue()
{
    AtomicNode* dummy = static_cast<AtomicNode*>(ORVIK_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16));
    void* memory = ORVIK_MALLOC_ALIGNED(kMemThread, sizeof(AtomicQueue), 16);
    return new (memory) AtomicQueue(dummy);
}

void DestroyAtomicQueue(AtomicQueue* queue)
{
    if (queue == nullptr)
        return;
    ORVIK_FREE(kMemThread, queue->Dummy());
    ORVIK_DELETE(queue, kMemThread);
}
